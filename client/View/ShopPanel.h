#pragma once
// The build shop. Until the shop is built it is never open: what other modules call of it
// has nothing to redraw.
class ShopPanel {
public:
    // Makes the shop forget its current tab (after a level-up unlocked new goods).
    static void RefreshTabInfo();
};
