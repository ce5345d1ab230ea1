#pragma once
// The roadside stall of the farm on screen (page "RoadsideStallWindow"). Stand-in until the
// stall screen is built: no page class is registered under the name, so showing it shows
// nothing (the screen stays closed) and its show callback does nothing. The stall replies have
// no tile to redraw and no pending operation to complete (each call is logged); what they
// change in the player's own stall record the handlers have already stored.
#include <cstdint>
#include <string_view>

#include "User/UserData.h"

class UIPage;

// The change of a shelf the screen sent and waits to complete.
enum class StallOperationType {
    Withdraw = 1,   // empty the shelf
    Advertise = 2,  // the goods' advert time and the stall's last advert time become now
    Buy = 3,        // buy another player's goods
    Collect = 4,    // collect the money of sold goods
};

// What the screen noted when it sent a shelf request; the reply completes exactly this.
struct StallAction {
    StallOperationType op = StallOperationType::Withdraw;
    std::int64_t shelfid = 0;
    std::int64_t uid = 0;    // Buy: the stall's owner
    std::int64_t objId = 0;  // Buy: the goods
};

class RoadsideStallWindow {
public:
    static constexpr std::string_view kPageName = "RoadsideStallWindow";
    // The show callback of the stall page.
    static void LoadFinish(UIPage& page);

    // Redraws the tile of the entry's shelf.
    static void GoodsUpUpdate(const RoadsideShelf& entry);
    // Applies a shelf change that the server accepted, then redraws the tile.
    static void GoodsChangUpdate(const StallAction& action);
    // Goods of the player's shelf `shelfid` were sold to `buyer`.
    static void GoodsChangUpdateEvent(std::int64_t shelfid, const UserBase& buyer);
    // A shelf bought with diamonds: deducts the price the dialog showed and adds its tile.
    static void OpenRoadsideshelf(std::int64_t shelfid);
    // A shelf opened by friends: adds the tile of the newest shelf.
    static void RoadsideshopOpenshelvesEvent(std::int64_t opencount);
    // Redraws one tile per shelf of the stall on screen.
    static void ShowStallCommodity();
};
