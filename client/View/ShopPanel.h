#pragma once
// The build shop. Until the shop is built it is never open: the HUD sets it up on its holder
// node, and what other modules call of it has nothing to redraw or close.
#include <cstdint>

class SceneObject;

class ShopPanel {
public:
    // Sets up the shop panel on the HUD's "ShopPanel" holder (at every HUD set-up).
    static void Init(SceneObject* holder);
    // True once the HUD has set the shop up.
    static bool IsLoaded();
    // True while the shop panel is slid in: never, until the shop is built.
    static bool IsOpen();
    // True while an item of the shop is dragged over the farm: never, until the shop is built.
    static bool IsDragging();
    // Opens the shop at the item `id`, highlighted when asked: nothing, until the shop is built.
    static void SlideTarget(std::int64_t id, bool highlight);
    // Slides the shop out when it is open.
    static void CloseShopPanel();
    // Makes the shop forget its current tab (after a level-up unlocked new goods).
    static void RefreshTabInfo();
    // Shows or hides the shop's switch button (the chat panel hides it while open).
    static void SetButtonShow(bool show);
    static bool IsButtonShown();
};
