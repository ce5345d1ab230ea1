#pragma once
// The farm scene page (layer FarmScene, bundle "mainscene"). Until the farm scene is built it
// shows no farm; what other modules call of it keeps the behaviour they rely on: its show
// starts the sounds, the pop-up counter and the touch lock work, a pause on a phone goes back
// to the own farm; the toasts, the order panel and the open effect have nothing to draw.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Controller/UIPage.h"
#include "Model/FruitTreeModel.h"
#include "platform/CoroutineRunner.h"
#include "platform/VectorMath.h"

class SceneObject;
struct FarmData;
class SceneObject;

class MainScene : public UIPage {
public:
    static constexpr std::string_view kPageName = "MainScene";
    MainScene();
    static std::unique_ptr<MainScene> New();
    static MainScene* Instance();

    // Every show: starts the sounds (SoundCtrl::InitSound, which loads them once per run) and
    // the enter sequence.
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
    // Drops the tree from the visited farm's help-tree list (its help pulse stops). No list on
    // screen: nothing.
    static void RemoveReviveTree(std::int64_t objId);
    // The loaded open effect of an opened wasteland or workshop: placed under the farm's world
    // map at the world position, at that sibling index. No farm scene: the effect is dropped
    // (logged with its place).
    static void ShowOpenEffect(SceneObject* effect, Vec3 position, int siblingIndex);
    // One run of the new-player guide's step function, always started as a timed task. No
    // farm scene: the run has nothing to show and ends at once.
    static Coroutine UpdateTutorialStatus();

    // ---- what the HUD calls ------------------------------------------------------------
    // True once the first farm is built: for the empty farm, from the scene's first show.
    static bool IsLoadEnd();
    // The enter sequence of every show, a timed task: waits until the login screen has
    // closed, then 0.6 s, then starts the HUD's cloud opening (MainMenu::ShowOpenClould).
    static Coroutine ShowEnterSceneEffect();
    // Hides the scene's status and action panels and ends a pick-up: none is up on an empty farm.
    static void HideSceneUI();
    // The material that greys an image; an image with no material looks normal.
    static std::string GetGrayImgMaterial();

    // ---- the world map and its sounds --------------------------------------------------
    // The node under which farm objects are taken from their pools: the world map
    // "WorldContent", once the scene that holds it has named it (SetModelsParent); null before.
    static SceneObject* GetModelsParent();
    static void SetModelsParent(SceneObject* worldContent);
    // A pen's animal sound when the pen comes into view (isClick false) or is tapped. The farm
    // scene has no camera yet to tell its zoom: nothing plays (logged).
    static void PlayAnimalSound(std::int64_t id, bool isClick);

    // ---- what the trading screens call (stall, phone booth) -----------------------------
    // The collect tip over the stall building: shown on the own farm while a shelf of the own
    // stall holds sold goods, hidden otherwise. Until the farm scene is built there is no
    // building to show it over: the call only logs what the tip would show.
    static void SetRoadsideTip();
    // The default image material that gives a greyed control its normal look back (the empty
    // name does the same; the grey one is GetGrayImgMaterial).
    static std::string GetDefaultImgMaterial();

    void OnDisable() override {}
    // Paused on a mobile device: back to the player's own farm (its reply re-sets the clock).
    void OnApplicationPause(bool paused) override;

    // ---- the side panels' touch lock -----------------------------------------------------
    // The one lock rectangle (x, y, width, height in screen pixels) a slid-in side panel sets;
    // UnLockArea sets it to (0, 0, 0, 0). Until the farm scene takes touches nothing reads it
    // but GetLockArea.
    struct LockArea {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const LockArea&) const = default;
    };
    static void LockTouchArea(float x, float y, float width, float height);
    static void UnLockArea();
    static LockArea GetLockArea();
};
