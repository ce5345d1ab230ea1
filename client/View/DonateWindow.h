#pragma once
// The community's donation window: two tabs, the community's needs ("CommunityNeedsTab") and
// last week's donations ("DonateLastTab", which asks the server for the donation data each time
// it is chosen). What the rows hold is not settled yet, so both lists show no rows; no screen or
// building opens the window. Its close button closes it. While open it counts once in the farm
// scene's pop-up counter.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "DonateWindow", layer PopUp; nodes
// under "Window": "CloseBtn", "Tab" (the two tabs, each with "Focus"), "CommunityNeeds" ("Top/Count",
// "Top/RequestBtn", "Top/ReplaceBtn", the list "ScrollRect" with content "ScrollRect/Mask/Content",
// and the item tip "Tip" with "Bg" and the row template "Grid/Item") and "DonateLast" ("Time" and
// the list "ScrollRect").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

// One line of the item tip: a member and the member's level.
struct DonateTipEntry {
    std::string name;
    std::int64_t level = 0;
};

class DonateWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "DonateWindow";
    static constexpr float kTipWidth = 290, kTipPadding = 25, kTipRowHeight = 35;

    DonateWindow();
    static std::unique_ptr<DonateWindow> New();
    static DonateWindow* Instance();
    static bool IsActive();

    static void LoadFinish(UIPage& page);
    void TabItemClick(SceneObject* tab);
    void ShowCommunityNeeds();
    // The reply to command 18, while the window is open.
    static void Donatedate(const farm_pb::community_donatedate_rsp& data);
    void ShowDonateLast(const farm_pb::community_donatedate_rsp& data);
    void ClickRequestBtn();
    void ClickReplaceBtn();
    // The item tip of a needs row's "LookBtn": one row per entry over a background 290 wide and
    // 25 + 35 per row high, at the button; the release hides it.
    void ProductIconPress(SceneObject& button, const std::vector<DonateTipEntry>& entries);
    void ProductIconRelease();
    void UpdateCallback(SceneObject& list, int index, SceneObject& row);
    void HidePanel();

private:
    SceneObject* Node(std::string_view path) const;
    void OnShow();
    void Bind();
    void HideObj();
    void SetCommunityNeedsItem(SceneObject& row, bool own);
    void SetDonateLastItem(SceneObject& row);
    static void LayOut(SceneObject* list);

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    ObjectRef m_content, m_curTab, m_needsList, m_lastList;
};
