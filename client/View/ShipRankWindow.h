#pragma once
// The ship-point ranking: players by ship points (item 10005) among the friends (tab "Friend",
// ranking type 0) or the whole world (tab "World", type 1), and the player's own row. A first
// tap marks a row, a second tap on the marked row visits that farm; closing shakes the
// ranking board. Other players' farm names are shown as plain text.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "ShipRankWindow", layer PopUp;
// nodes under "Content": "CloseBtn", "Tabs" ("Friend", "World", each with "Focus"), "Title",
// "List" (a scroll view whose "Mask/Content" is the recycled list; its row "Item"), "OwnItem".
// A row: "Bg", "MyBg", "Look", "Rank", "Level", "Name", "Points".
#include <cstdint>
#include <memory>
#include <string_view>

#include "Common/farm_pb.h"
#include "Controller/UIPage.h"

class SceneObject;

class ShipRankWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "ShipRankWindow";
    ShipRankWindow();
    static std::unique_ptr<ShipRankWindow> New();

    // The show callback: counts the pop-up once per opening, binds the widgets on the first
    // show, selects the first tab (which asks for its ranking) and scales the content in.
    static void LoadFinish(UIPage& page);
    static bool IsActive();
    // Fills the list of ranking `type` (0 friends, 1 world) with the nodes in order; a list of
    // another type than the tab now shown (a late reply) is not shown.
    static void SetRankData(std::int64_t type, const google::protobuf::RepeatedPtrField<farm_pb::boat_toprank_node>& nodes);

    static void TabItemClick(SceneObject& tab);
    static void OnClickItem(SceneObject& row);
    static void HidePanel();
};
