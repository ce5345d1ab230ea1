#pragma once
// The settings window. Until it is built it is never shown (each call is logged).
class SystemSetWindow {
public:
    static bool IsActive();
    // Shows the player's own farm name, shortened to fit its label.
    static void SetPlayerName();
};
