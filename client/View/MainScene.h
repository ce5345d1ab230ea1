#pragma once
// The farm scene page (layer FarmScene, bundle "mainscene"). Until the farm scene is built it
// shows no farm; what other modules call of it keeps the behaviour they rely on: the pop-up
// counter and the touch lock; the toasts and the order panel have nothing to draw.
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "platform/VectorMath.h"

class MainScene : public UIPage {
public:
    static constexpr std::string_view kPageName = "MainScene";
    MainScene();
    static std::unique_ptr<MainScene> New();
    static MainScene* Instance();

    // The pop-up counter: while it is above 0 the farm scene ignores every gesture. Each
    // counted pop-up adds one when it opens and takes one away when it closes. A close without
    // a matching open is logged and leaves the counter at 0.
    static void IncreasePopWindowIndex();
    static void DecreasePopWindowIndex();
    static int GetPopWindowIndex();
    // The farm scene's touch lock at a screen point.
    static bool IsLock(Vec2 screenPoint);

    // The rising toast over the farm at a map position.
    static void ShowSceneToast(Vec2 position, std::string_view text);
    // Redraws the small order panel on the order-board building.
    static void RefreshOrderPanel();
    // Sets up the ship's countdown from the ship data of the farm on screen.
    static void SetBoatorderdataCDTime();
    // Plays the ship's first arrival after the level-up that unlocked it.
    static void ShowShipInAnim();

    void OnDisable() override {}
    void OnApplicationPause(bool) override {}
};
