#pragma once
// The advert newspaper. Until it is built it is never shown (each call is logged).
class MailBoxWindow {
public:
    // Redraws the pages from the player's advert data.
    static void UpdateData();
};
