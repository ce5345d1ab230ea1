#pragma once
// The ship loading window: the ship at the wharf (boat state 11), the own or a visited farm's.
// The owner loads boxes for their gold and experience, asks friends to load single boxes and
// sends the ship off, with the full-load totals (and a time bonus for an early full departure)
// credited when it leaves; a visitor loads the boxes whose owner asked for help and earns ship
// points as well. Nothing changes before the server confirms.
//
// Every confirmation completes what its own request named (owner, box), in that owner's record,
// whether the window is shown, hidden or shows another ship by then: a box already in the
// confirmed state moves nothing, so goods leave and rewards arrive once. The departure always
// reads the own ship as it was loaded and credits its totals exactly once.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "ShipLoadWindow", layer PopUp;
// nodes under "Content": "CloseBtn", "Boxes" ("Template", a tile; "List", where tiles are
// cloned), "Time" (Text), "Detail" ("GoodsIcon", "GoodsCount", "Gold", "Exp", "Points",
// "LoadBtn", "HelpBtn" with "Text"), "Totals" ("Gold", "Exp", "Points"), "SetSailBtn". A tile:
// "Empty", "Help", "Full", "FullHelped", "HelpMark", "Helper" ("Icon", "Level"), "Goods"
// ("Icon", "Count").
#include <cstdint>
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "User/UserData.h"

class SceneObject;

// The box operation the window last asked for.
enum class BoatUpdateType {
    Idle = 0,
    AskHelp = 1,     // ask friends to load the box: it turns to state 1
    LoadOwn = 2,     // load a box in state 0: it turns to state 2
    LoadHelped = 3,  // load a box in state 1: it turns to state 3, the player its helper
};

// What a box request named when it was sent; its reply completes exactly this. A load reply
// carries LoadOwn: it applies as LoadHelped to a box in state 1.
struct BoatBoxAction {
    BoatUpdateType type = BoatUpdateType::LoadOwn;
    std::int64_t uid = 0;    // the ship's owner
    std::int64_t objid = 0;  // the box
};

// Gold, experience and ship points of a fully loaded ship.
struct ShipTotals {
    std::int64_t gold = 0, exp = 0, points = 0;
    bool operator==(const ShipTotals&) const = default;
};

class ShipLoadWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "ShipLoadWindow";
    ShipLoadWindow();
    static std::unique_ptr<ShipLoadWindow> New();

    // The show callback: counts the pop-up once per opening, binds the widgets on the first
    // show, scales the content in and asks for the ship of the farm on screen.
    static void LoadFinish(UIPage& page);
    // False before the first show, else whether the window is shown.
    static bool IsActive();
    // Redraws the boxes, the countdown and the totals from the ship of the farm on screen.
    static void SetInfo();
    // A box request was confirmed (see BoatBoxAction).
    static void UpdateItem(const BoatBoxAction& action);
    // The own ship's departure was confirmed; runs before the new ship data is stored.
    static void SetSailPlay();
    // A friend loaded box `boxid` (the own record has it already): its tile is drawn again.
    static void BoatHelpBoxEvent(std::int64_t boxid, const UserBase& helper);

    // ---- the player's taps -----------------------------------------------------------------
    static void ClickItem(SceneObject& tile);
    static void ClickLoad();
    static void ClickHelp();
    static void ClickSetSail();
    static void HidePanel();

    // ---- the arithmetic --------------------------------------------------------------------
    // The totals over every box, loaded or not: gold and experience are the box rewards' sums
    // divided by "boat_order_full_load_reward_param", the points the gold total divided by
    // "boat_order_point_param", each rounded up. A missing or zero divisor gives 0.
    static ShipTotals FullLoadTotals(const BoatOrderData& ship);
    // The bonus of an early full departure with `secondsLeft` of loading time: every started
    // hour times "boat_order_time_reward_param" times each total, rounded up; none at 0.
    static ShipTotals TimeBonus(const ShipTotals& totals, std::int64_t secondsLeft);

    // ---- state, for the screen's tests -------------------------------------------------------
    static BoatUpdateType PendingOperation();
    static std::int64_t Deadline();
    static bool IsSetSail();
};
