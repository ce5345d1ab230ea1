#pragma once
// The ship loading window. Until it is built it is never shown: what the ship replies hand it
// has nothing to redraw or complete (each call is logged).
#include <cstdint>

#include "User/UserData.h"

// The box action the window sent and waits to complete.
enum class BoatUpdateType {
    AskHelp = 1,    // ask friends to load the box
    LoadGoods = 2,  // load the box (own, or a friend's box that asked for help)
};

// What the window noted when it sent a box request; the reply completes exactly this.
struct BoatBoxAction {
    BoatUpdateType type = BoatUpdateType::LoadGoods;
    std::int64_t uid = 0;    // the ship's owner
    std::int64_t objid = 0;  // the box
};

class ShipLoadWindow {
public:
    static bool IsActive();
    // Redraws the window from the ship data of the farm on screen.
    static void SetInfo();
    // Completes a box action: asking for help puts the box in state 1 and raises the help count;
    // loading puts it in state 2 (or 3 with the player as helper) and pays the box's rewards.
    static void UpdateItem(const BoatBoxAction& action);
    // The departure after the set-sail reply, judged on the ship data stored at the call.
    static void SetSailPlay();
    // A friend loaded box `boxid`: it turns to state 3 with that helper.
    static void BoatHelpBoxEvent(std::int64_t boxid, const UserBase& helper);
};
