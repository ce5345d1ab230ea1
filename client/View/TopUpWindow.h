#pragma once
// The currency store (page "TopUpWindow"): a diamond tab and a gold tab, each listing the
// offers of the exchange table for its currency with name, icon, badge, amount and price. A
// buy button hands the offer to the phone's payment service and credits nothing: the server
// delivers a purchase later with its exchange push (see TopUpRewardView). While open it counts
// once in the farm scene's pop-up counter; closing hides it at once.
//
// Page data 1 opens the diamond tab, 2 the gold tab; any other value selects no tab.
// Page: folder "UIView/popup", bundle "popup_common", asset "TopUpWindow", layer PopUp; nodes
// under "Content": "CloseBtn", "Tab" (its children in order: "Diamond", "Gold", each with
// "Focus"), the row template "Panel/Scroll/Mask/Content/Item" ("Text", "Icon", "BuyBtn/Text",
// the badges "Recommend", "SpecialOffer", "MostPopular", "GetCount/Num" with its image "Type")
// and the token-payment entry "Ambrix", which stays hidden.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

struct ExchangeRecord;

class TopUpWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "TopUpWindow";
    static constexpr int kDiamondTab = 1;
    static constexpr int kGoldTab = 2;
    // The fixed description of every purchase start.
    static constexpr const char* kPayDescription = "产品描述";

    TopUpWindow();
    static std::unique_ptr<TopUpWindow> New();
    static TopUpWindow* Instance();

    // The show callback of the store page.
    static void LoadFinish(UIPage& page);
    // The price label of an offer: with the payment-token flag "topup_ambrix" and the yuan
    // price; on a Chinese device "topup_cny" and the yuan price; otherwise "topup_usd" and the
    // dollar price.
    static std::string PriceText(const ExchangeRecord& offer);

    void TabItemClick(SceneObject* tab);
    // Draws the rows of the offers of that currency (an item id), in table order.
    void SetItemInfo(std::int64_t currency);
    void ClickBuy(SceneObject& button);
    void HidePanel();

    // The current tab's node, or null (tests).
    SceneObject* CurrentTab() const { return m_curTab.Get(); }

private:
    SceneObject* Node(std::string_view path) const;
    void ShowPanel();
    void Bind();
    void HideObj();
    void SetRow(SceneObject& row, const ExchangeRecord& offer, std::int64_t currency);

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    ObjectRef m_content, m_curTab, m_template;
    std::vector<ObjectRef> m_tabs;
};
