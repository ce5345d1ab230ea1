#pragma once
// The delivery of a store purchase: the HUD shows this pop-up when the server's exchange push
// names an offer. It shows the offer's amount and currency, adds the amount to the own
// backpack and flies it to the HUD counter, once per delivery; a delivery while it is open
// redraws it for the new offer (it still counts once in the farm scene's pop-up counter). An
// id of no offer, or an offer of no currency, draws and credits nothing. Deliveries that come
// while the page is still loading wait for it: each is credited once, the last one is shown.
//
// Page name "TopUpRewardView", asset "TopUpRewardWindow" (folder "UIView/popup", bundle
// "popup_common", layer PopUp); page data: the offer id. Nodes under "Content": "Reward/Num",
// "Reward/Icon", "Button" and "CloseBtn" (both close it).
#include <cstdint>
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

class TopUpRewardView : public UIPage {
public:
    static constexpr std::string_view kPageName = "TopUpRewardView";

    TopUpRewardView();
    static std::unique_ptr<TopUpRewardView> New();
    static TopUpRewardView* Instance();

    // Shows the pop-up for a delivered offer (the exchange push, through the HUD).
    static void Show(std::int64_t id);
    // The show callback; page data: the delivered offer's id.
    static void LoadFinish(UIPage& page);
    void HidePanel();

private:
    SceneObject* Node(std::string_view path) const;
    void ShowUI();
    void Deliver(std::int64_t id);
    void HideObj();

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    ObjectRef m_content;
};
