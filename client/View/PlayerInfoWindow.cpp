#include "View/PlayerInfoWindow.h"

#include <string>

#include "Common/functions.h"

bool PlayerInfoWindow::IsActive() { return false; }

void PlayerInfoWindow::SetPlayerName() { log("PlayerInfoWindow.SetPlayerName: the profile is not shown"); }

void PlayerInfoWindow::ChangPlayerIcon(std::int64_t iconid) {
    // No icon was picked in a profile that is not shown.
    log("PlayerInfoWindow.ChangPlayerIcon(" + std::to_string(iconid) + "): the profile is not shown");
}
