#pragma once
// The farm scene page (layer FarmScene, bundle "mainscene"). Until the farm scene is built it
// shows no farm; what other modules call of it keeps the behaviour they rely on: its show
// starts the sounds, the pop-up counter and the touch lock work, a pause on a phone goes back
// to the own farm; the toasts and the order panel have nothing to draw.
#include <cstdint>
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "Model/FruitTreeModel.h"
#include "platform/CoroutineRunner.h"
#include "platform/VectorMath.h"

struct FarmData;

class MainScene : public UIPage {
public:
    static constexpr std::string_view kPageName = "MainScene";
    MainScene();
    static std::unique_ptr<MainScene> New();
    static MainScene* Instance();

    // Every show: starts the sounds (SoundCtrl::InitSound, which loads them once per run).
    void Refresh() override;

    // The pop-up counter: while it is above 0 the farm scene ignores every gesture. Each
    // counted pop-up adds one when it opens and takes one away when it closes. A close without
    // a matching open is logged and leaves the counter at 0.
    static void IncreasePopWindowIndex();
    static void DecreasePopWindowIndex();
    static int GetPopWindowIndex();
    // The farm scene's touch lock at a screen point: true while a pop-up is counted open or a
    // UI button is pressed (CommonUtils::IsUIButtonPress).
    static bool IsLock(Vec2 screenPoint);

    // The rising toast over the farm at a map position.
    static void ShowSceneToast(Vec2 position, std::string_view text);
    // Redraws the small order panel on the order-board building.
    static void RefreshOrderPanel();
    // Sets up the ship's countdown from the ship data of the farm on screen.
    static void SetBoatorderdataCDTime();
    // Plays the ship's first arrival after the level-up that unlocked it.
    static void ShowShipInAnim();

    // ---- what the farm switch and the reply handlers call ------------------------------
    // Until the farm scene is built no farm is on screen: these have nothing to rebuild, show
    // or act on (each call is logged).

    // Rebuilds the whole farm on screen from a farm record and closes the scene-loading screen
    // (its last stage at the start, its close at the end).
    static void CreateUserScene(const FarmData& farm);
    // Shows the ship of the farm on screen (in port, away, or hidden while locked).
    static void SetShipPlay();
    // A visitor's help with the withered tree `objid` of the farm on screen (the tree the
    // request named) succeeded: the tree's revival entry turns to state 1, the owner leaves the
    // need-help list and the visitor gets the tree's experience. No such tree: nothing.
    static void HelpReviveTreeSuccess(std::int64_t objid);
    // The owner revived the helped tree `objid`: its revival entry turns to state 2 and the
    // tree starts over with the fruits. No such tree: nothing.
    static void ReviveTreeSuccess(std::int64_t objid, FruitList fruits);

    // ---- what the trading screens call (stall, phone booth) -----------------------------
    // The collect tip over the stall building: shown on the own farm while a shelf of the own
    // stall holds sold goods, hidden otherwise. Until the farm scene is built there is no
    // building to show it over: the call only logs what the tip would show.
    static void SetRoadsideTip();
    // The shared grey image material of a disabled control, and the default one that gives it
    // its normal look back (the empty name does the same).
    static std::string_view GetGrayImgMaterial();
    static std::string_view GetDefaultImgMaterial();
    // The guide's step machine, run as a coroutine after the player's acts. Until the guide is
    // built it has no step to take and ends at once.
    static Coroutine UpdateTutorialStatus();

    void OnDisable() override {}
    // Paused on a mobile device: back to the player's own farm (its reply re-sets the clock).
    void OnApplicationPause(bool paused) override;
};
