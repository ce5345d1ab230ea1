#pragma once
// The roadside stall of the farm on screen: one tile per shelf, and on the own farm the two
// ways to open further shelves (friends, diamonds). At home the player lists goods on idle
// shelves (the listing popup), opens a listing to advertise or withdraw it (the change popup)
// and collects the gold of sold goods; on a friend's farm the player buys, and steps with two
// arrows from one friend's stall to the next.
//
// The screen is also where the stall's replies and pushes are applied to the player state,
// whether it is shown, hidden or was never built: every entry point changes the record and
// the money first and then redraws only the tiles that exist. A reply completes what its
// request noted (the shelf, the owner, the listing bought), never the tile tapped last: the
// collect, withdraw and advert replies act on the own stall's noted shelf, also during a
// visit; a purchase moves the gold and goods of the listing it bought and marks that shelf
// sold only while the noted owner's stall is on screen. The pending operation is kept for the
// record only.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "RoadsideStallWindow", layer
// PopUp; nodes under "Content": "Title", "CloseBtn", "LeftArrow" and "RightArrow" (Icon,
// Level, Name), "TileTemplate" (see DrawTile), "ShelfList" (the tiles, then "FriendSlot"
// with Notice and AddBtn, then "DiamondSlot" with Price).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Controller/UIPage.h"
#include "User/UserData.h"

class SceneObject;

// The stall's pending operation: what the screen last asked the server to do with a shelf.
enum class StallOperationType {
    None = 0,
    Delete = 1,         // withdraw the goods (change popup)
    Advertise = 2,      // advertise them (change popup)
    Buy = 3,            // buy a friend's goods
    CollectIncome = 4,  // collect the gold of sold goods
};

// What a stall request noted when it left; its reply completes exactly this.
struct StallAction {
    StallOperationType op = StallOperationType::None;
    std::int64_t shelfid = 0;
    std::int64_t uid = 0;    // Buy: the stall's owner
    std::int64_t objId = 0;  // Buy: the listing bought
};

class RoadsideStallWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "RoadsideStallWindow";
    RoadsideStallWindow();
    static std::unique_ptr<RoadsideStallWindow> New();

    // The show callback: counts the pop-up once per opening, binds the widgets on the first
    // show, scales the content in, draws the shelves, the arrows and the title.
    static void LoadFinish(UIPage& page);
    // True while the page exists and is shown.
    static bool IsActive();

    // Redraws every tile and the two unlock slots (only once the page is built).
    static void ShowStallCommodity();
    // The button handlers. The diamond slot's confirm asks for the shelf it named only while
    // that shelf is still the next one to open (a shelf opened by friends meanwhile takes it).
    static void ClickStallCommodityItem(SceneObject& tile);
    static void ClickLeftArrow();
    static void ClickRightArrow();
    static void ClickFriendAdd();
    static void ClickDiamondAdd();
    // Settles the friend position and draws the friends the arrows lead to.
    static void SetArrowIndex();
    static void SetOperationType(StallOperationType type);
    static StallOperationType GetOperationType();

    // ---- replies and pushes (called by Network on success) ------------------------------
    // A listing of the own stall was accepted: `entry` is its shelf in the own record.
    static void GoodsUpUpdate(const RoadsideShelf& entry);
    // A withdrawal, advert, purchase or collection was accepted.
    static void GoodsChangUpdate(const StallAction& action);
    // A purchase was refused: the listing is no longer in flight.
    static void GoodsBuyFailed(std::int64_t objId);
    // Shelf `shelfid` of the own stall was sold to `buyer` (the record has it already).
    static void GoodsChangUpdateEvent(std::int64_t shelfid, const UserBase& buyer);
    // Shelf `shelfid` (0: the newest) bought with diamonds was added to the own stall: its
    // price is paid and its tile added.
    static void OpenRoadsideshelf(std::int64_t shelfid);
    // Friends opened a shelf of the own stall (added to the record already).
    static void RoadsideshopOpenshelvesEvent(std::int64_t opencount);

    static void ShowPanel();
    // Closes the stall: hidden at once, its pop-up count given back.
    static void HidePanel();
    static void HideObj();

    // ---- the rules, for the screen and its tests -----------------------------------------
    // Where the two arrows lead among `friends` friends (the built-in friend counted), from
    // friend position `position` (0: the own stall), and the position that drawing settles.
    // `home`: the own farm is on screen; `onFirst`: friend 1's farm is on screen.
    struct ArrowPlan {
        int left = 0, right = 0, position = 0;
        bool operator==(const ArrowPlan&) const = default;
    };
    static ArrowPlan PlanArrows(int friends, int position, bool home, bool onFirst);
    // Friends still needed for the next friend-opened shelf: `opened` shelves opened by friends,
    // `friends` friends besides the built-in one, `perShelf` friends per shelf.
    static std::int64_t FriendsNeeded(std::int64_t opened, std::int64_t friends, std::int64_t perShelf);
    // A whole-number stall setting ("adtime:i", "adcdtime:i", ...); 0, reported, when it is
    // absent or no whole number.
    static std::int64_t Setting(std::string_view key);
    // "roadsidestall_advertisement_time" with the advert's hours ("adtime:i" / 3600, without
    // decimals when whole).
    static std::string AdvertDurationText();
    // The diamond price of shelf n from "openslot" (nothing beyond its last entry).
    static std::optional<std::int64_t> ShelfPrice(std::int64_t shelf);
    // A tile's name read back: the shelf number and whether it is idle ("3_Idel"); nothing for
    // a name that is neither.
    struct TileName {
        std::int64_t shelf = 0;
        bool idle = false;
    };
    static std::optional<TileName> ParseTileName(std::string_view name);
    // Whether shelf `shelfid` of the own stall still holds goods on sale (not sold meanwhile).
    static bool OnSale(std::int64_t shelfid);
    // The diamond price of an advert now: the clearing price of what is left of the advert
    // cool-down of the stall on screen, 0 once it is over.
    static std::int64_t AdvertPriceNow();
    // The friend position (0: the own stall) and the friends the arrows lead to.
    static int FriendPosition();
    static std::pair<int, int> ArrowTargets();
};
