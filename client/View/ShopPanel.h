#pragma once
// The build shop. Until the shop is built it is never open: the HUD sets it up on its holder
// node, and what other modules call of it has nothing to redraw or close.
#include <cstdint>

#include "Common/MapRect.h"
#include "platform/CoroutineRunner.h"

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
    // The guide's pointer at the shop switch or its first product while PlantField is below 2:
    // nothing, until the shop is built.
    static Coroutine TutorialStatusUpdate();
    // The guide's rule for a field (2101001) dropped on `cell` while PlantField is 1: refused,
    // with the scene toast "请摆放到指定位置" at the cell, unless the cell is one of the guide's
    // field slots (MainScene::IsOnAssignPos). Every other drop is allowed. The drag-to-place asks
    // it before it places a field, and starts the guide after every field drop in that stage.
    static bool TutorialFieldDropAllowed(std::int64_t id, CellCoord cell);
    // A level gain unlocked `count` more of the item: the shop's new-items badges. Logged only,
    // until the shop is built.
    static void AddUpgradeUnLockInfo(std::int64_t itemId, std::int64_t count);
    // Makes the shop forget its current tab (after a level-up unlocked new goods).
    static void RefreshTabInfo();
    // Shows or hides the shop's switch button (the chat panel hides it while open).
    static void SetButtonShow(bool show);
    static bool IsButtonShown();
};
