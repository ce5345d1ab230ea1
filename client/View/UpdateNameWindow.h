#pragma once
// The farm rename window. Until it is built it is never shown; the accepted name is still
// stored (each call is logged).
#include <string>

class UpdateNameWindow {
public:
    // The rename to `name` (the name the window sent) was accepted: stores it as the player's
    // farm name (UserInfo::ChangUserName) and closes the window.
    static void ChangPlayerName(std::string name);
};
