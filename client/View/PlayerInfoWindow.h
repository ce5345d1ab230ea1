#pragma once
// The profile window. Until it is built it is never shown (each call is logged).
#include <cstdint>

class PlayerInfoWindow {
public:
    static bool IsActive();
    // Shows the player's own farm name in the profile.
    static void SetPlayerName();
    // The icon change `iconid` that the profile's icon picker sent was accepted: the profile
    // shows it, closes the icon window and stores it in the player's record. An icon the
    // profile did not pick (the one the record decoder drew) changes nothing.
    static void ChangPlayerIcon(std::int64_t iconid);
};
