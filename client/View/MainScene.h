#pragma once
// The farm scene page (layer FarmScene, bundle "mainscene"): the world map "WorldContent" in
// whose local space (map space: origin at the map's centre, x right, y up, 6400 x 3700) every
// farm object stands, its seven render layers, the fixed buildings, the buyers' road, the
// locked parcels with their walls, the scene toast, and the perspective scene camera that pans
// and zooms over it. Shown once by TouchRootPanel; its set-up builds the own farm behind the
// login screen and opens the scene to touches 2.3 s after that screen closes.
//
// This header is the scene's one public surface. Its implementation is split by concern into
// files beside it, which share MainSceneState.h (included by them alone):
//   MainScene.cpp            the page and its set-up, the scene toast and notices, the buyers' road,
//                            the materials and the open effect
//   MainSceneFarmBuild.cpp   the farm build from a farm record, forgetting what is held first
//   MainSceneCamera.cpp      the scene camera: pose and view, pan, pinch, fits, screen and map points
//   MainSceneInput.cpp       input: the pop-up counter, the touch locks, the touch states, the
//                            hit test under a finger and the gesture handlers
//   MainSceneTaps.cpp        the tap dispatch: touch-up rows and simple-tap rows, the action panel
//   MainSceneMove.cpp        moving objects: pick-up, drag, drop, rotate, recycle, the joins
//   MainSceneStatus.cpp      the status panel: growth, countdown, animal hints, the speed-up
//   MainSceneOrders.cpp      the order board, the order cart and the ship
//   MainSceneAmbient.cpp     ambient effects: tip pulses, help trees, clouds, animal sounds
//   MainSceneGuide.cpp       the new-player guide: its runs, its stages one step each, the field slots
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Common/MapRect.h"
#include "Controller/UIPage.h"
#include "Model/FruitTreeModel.h"
#include "Utils/CommonUtils.h"
#include "platform/CoroutineRunner.h"
#include "platform/TweenService.h"
#include "platform/VectorMath.h"

class BaseModel;
class DecorateModel;
struct Gesture;
class ObstacleModel;
class SceneObject;
struct FarmData;

class MainScene : public UIPage {
public:
    static constexpr std::string_view kPageName = "MainScene";
    MainScene();
    static std::unique_ptr<MainScene> New();
    static MainScene* Instance();

    // ---- set-up ----------------------------------------------------------------------------
    // The set-up, once (the page is shown once): gesture settings and the five gesture groups
    // of "MainScene", the three scene notices, the nodes bound by name, the camera's start
    // pose, the fixed objects (InitSceneModel, which builds the own farm and starts the enter
    // sequence), then the rotate panel and the action panel. A node the prefab lacks is logged
    // by its path and its part left out.
    void Refresh() override;
    // Steps 5, 6 and 8 to 12 of the set-up over the page's root: the nodes bound by name (the
    // world map, the panels, the materials, the path points and props) and the seven layers
    // handed to the registry. The camera (step 7) is placed by Refresh.
    static void BindScene(SceneObject* page);
    // The no-build areas, the fixed objects, the own farm's build, then the enter sequence.
    static void InitSceneModel();
    // The fixed buildings: each child of "Layer_2", "Layer_3" and "Layer_4" (listed before the
    // container's turn: making a model may move a node to another layer) whose name is a scene
    // building's name, renamed to its config id and made at the cell it stands on.
    static void InitSceneBuilding();
    // The walls and locked parcels of "ReclaimWasteland", by their SceneModelObjId tags.
    static void InitWastelandBuilding();
    // The buyers' road points and buyers ("model_npc_<id>") of "Layer_6".
    static void InitNpcModel();
    // True once the set-up's first farm build has run (SetLoadEnd: the set-up, or a test that
    // runs the set-up's steps itself).
    static bool IsLoadEnd();
    static void SetLoadEnd();
    // True once the enter sequence has ended: touch start, touch up and taps wait for it.
    static bool IsSceneEnterEnd();
    static void SetSceneEnterEnd();  // a test that does not run the login road
    // The enter sequence, a timed task: waits for the login screen to close, 0.6 s, the HUD's
    // cloud opening, 0.2 s, then the camera's 1.5 s move to the guide's target.
    static Coroutine ShowEnterSceneEffect();
    // Removes the five gesture registrations of "MainScene" for good (the notices stay).
    void OnDisable() override;
    // Paused on a mobile device: back to the player's own farm, also when it is on screen.
    void OnApplicationPause(bool paused) override;

    // ---- the farm build ----------------------------------------------------------------------
    // Rebuilds the whole farm on screen from a farm record: every farm object recycled and made
    // anew from its pool, the fixed parts reset and re-placed; the camera stays. A record with
    // an unknown config id, a fixed building or parcel the scene lacks, or an anchor off the
    // grid is skipped with a warning naming its objId and id.
    static void CreateUserScene(const FarmData& farm);
    // The obstacle's normal look after a random 0 to 1 s (the obstacle's own task).
    static void DelayNormalModel(ObstacleModel* model);
    // 2 s after a build, the culling pass over the farm for the camera's view.
    static Coroutine delayAnimationFreezeCheck();
    // The help-tree list of the visited farm: (tree object id, tree object) of each tree whose
    // owner asked for help. Empty on the own farm.
    struct ReviveEntry {
        std::int64_t objId = 0;
        SceneObject* tree = nullptr;
    };
    static std::vector<ReviveEntry> GetReviveModelTable();

    // ---- the scene camera --------------------------------------------------------------------
    static constexpr float mapWidth = 6400, mapHeight = 3700;
    static constexpr float m_cameraMaxDist = -325;       // nearest z
    static constexpr float m_cameraMinDist = -1000;      // farthest z, also the start
    static constexpr float m_cameraTutorialDist = -500;  // z of the guide's moves
    static constexpr Vec3 kCameraStart{-900, 640, -1000};
    struct CameraState {
        float distanceX = -900, distanceY = 640;  // the tracked position, which the pan bounds test
        float m_cameraCurDist = -500;             // the z a pinch continues from
        CommonUtils::ViewRect m_curFov;                        // the map area in view
        float curZoom = 0.9f;                     // view width / 1334
        float m_curMaxX = 2213, m_curMinX = -2213, m_curMaxY = 1290, m_curMinY = -1290;
    };
    static const CameraState& GetCameraState();
    // The camera's anchored 3D position (x, y in map space); (0, 0, 0) before the set-up.
    static Vec3 GetCameraPosition();
    static void SetCameraPosition(Vec3 position);
    // The pan: the camera moves against the finger's motion `offset` (map units), clamped by
    // the tracked position to the pan bounds; then the culling pass. Closes the action panel
    // and hides the status panel first.
    static void MovePostion(Vec2 offset, bool isZoomMove);
    // The pinch: direction 1 zooms in, 2 out, by frame time x deltaPinch x 20 within z -1000 to
    // -325, keeping the map point under the pinch centre (a device screen point) where it is.
    // A deltaPinch that is not a finite number changes nothing.
    static void MapZoom(float deltaPinch, Vec2 gestureScreenPos, int forward);
    // Fits the action panel's box (anchor in map space, slots, the status panel's x) into view
    // with a 1 s camera move; nothing while the guide runs. A touch start may kill the move.
    static void CameraMoveFixSector(Vec2 sectorPos, int slotNum, std::optional<float> statusBarPosX = std::nullopt);
    static void KillCameraFixMove();
    // The edge scroll while an object is dragged: within 200 design pixels of an edge the
    // camera moves toward it by up to 2 map units per call.
    static void CameraMoveByDrag(Vec2 screenPos);
    // Re-reads the camera every 0.04 s for `durTime` seconds (and once a frame later) during a
    // camera tween: tracked position, view, curZoom, bounds, culling pass.
    static Coroutine CheckModelInScreen(double durTime);
    // The world map: its rectangle (GetMap), the node (GetWorldContent) and the parent of farm
    // objects taken from the pools (GetModelsParent; a test without the page names it with
    // SetModelsParent).
    static SceneObject* GetMap();
    static SceneObject* GetWorldContent();
    static SceneObject* GetModelsParent();
    static void SetModelsParent(SceneObject* worldContent);
    // A device screen point in map space (through the scene camera), and its closest cell.
    static std::optional<Vec2> GetMapPosByScreenPos(Vec2 screenPos);
    static CellCoord GetCellPosByScreenPos(Vec2 screenPos);
    // A device screen point in the local space of the page's own rectangle.
    static Vec2 GetWindowPosByScreenPos(Vec2 screenPos);
    // A map point on the device screen (the inverse of GetMapPosByScreenPos).
    static Vec2 GetScreenPosByMapPos(Vec2 mapPos);
    // A device screen point in design pixels of the 1334 x 750 screen.
    static Vec2 ToDesignPixels(Vec2 screenPos);

    // ---- the scene toast and the scene notices -----------------------------------------------
    // The rising toast over the farm at a map point: a newer toast takes the text over and
    // restarts the rise; each toast keeps its full 2 s (an older toast's timer never hides a
    // newer one).
    static void ShowSceneToast(Vec2 position, std::string_view text);
    static Coroutine CorShowSceneToast(Vec2 position, std::string text);
    // Before a HUD panel opens: the status panel hidden, the action panel closed, the pick-up
    // ended.
    static void HideSceneUI();
    // "11001": the level rose; the action panel closes completely.
    static void LevelUpgrade();
    // "11002": an achievement was completed; the home's icon shows and the achievement is
    // announced ("achievement_complete_tips" with its name and level numeral).
    static void AchiementCompleteNotify(std::int64_t achievementId);
    // "11003" (and the own farm's build): the home's icon shows while an achievement reward waits.
    static void RefreshAchievementIcon();

    // ---- the buyers' road --------------------------------------------------------------------
    // World positions of "WalkOutPos", "WalkOutPos2" and "WalkInPos" of "Layer_6", and that
    // layer (the buyers' walk parent).
    static Vec3 GetNpcWalkOutPos();
    static Vec3 GetNpcWalkOutPos2();
    static Vec3 GetNpcWalkInPos();
    static SceneObject* GetNpcWalkParent();
    // The buyer nodes the set-up found, in child order: (buyer id, node).
    struct NpcNode {
        std::int64_t npcId = 0;
        SceneObject* node = nullptr;
    };
    static std::vector<NpcNode> GetNpcNodes();
    // A buyer's bubble was tapped: the buyer window ("NpcBuyWindow") opens with that buyer as
    // its page data; no such buyer: nothing (logged).
    static void NpcClick(std::int64_t npcId);

    // ---- the pop-up counter and the touch lock ------------------------------------------------
    // While the counter is above 0 the farm scene ignores every gesture. Each counted pop-up
    // adds one when it opens and takes one away when it closes. A close without a matching
    // open is logged and leaves the counter at 0.
    static void IncreasePopWindowIndex();
    static void DecreasePopWindowIndex();
    static int GetPopWindowIndex();
    // The farm scene's touch lock at a screen point: true while a pop-up is counted open, the
    // loading screen of a farm switch is up, an icon of the action panel is held, the build shop
    // drags an item or has locked the map, the point lies in one of the side panels' lock
    // rectangles, or a UI button is pressed (or was released less than 0.16 s ago,
    // CommonUtils::IsUIButtonPress).
    static bool IsLock(Vec2 screenPoint);
    // The side panels' lock rectangles in screen pixels, one held by each panel under its name
    // ("FriendPanel", "ChatPanel", "ShopPanel"): a touch inside any of them, borders included, is
    // not the farm's. A panel's UnLockArea sets its own to (0, 0, 0, 0), which locks nothing, and
    // leaves the others. The forms without a name work on one unnamed rectangle of their own.
    struct LockArea {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const LockArea&) const = default;
    };
    static void LockTouchArea(std::string_view owner, float x, float y, float width, float height);
    static void UnLockArea(std::string_view owner);
    static LockArea GetLockArea(std::string_view owner);
    static void LockTouchArea(float x, float y, float width, float height);
    static void UnLockArea();
    static LockArea GetLockArea();
    static bool IsInLockArea(Vec2 screenPoint);
    static bool InTouchLockArea(Vec2 screenPoint);  // the same as IsInLockArea
    // The build shop's map lock: from the press on one of its items until that touch or the
    // item's drag ends, the farm neither pans nor takes touches.
    static void LockMap(bool isLock);
    static bool IsMapLock();

    // ---- the touch states ----------------------------------------------------------------------
    // The handlers of "MainScene" (TouchManager calls them by name). Each tests its own guards
    // first; an ignored gesture changes nothing. Touch start, touch up and the simple tap wait
    // for the enter sequence. The simple tap comes before the touch up of the same release.
    static void On_TouchStart(const Gesture& g);
    static void On_TouchDown(const Gesture& g);
    static void On_TouchUp(const Gesture& g);
    static void On_LongTapStart(const Gesture& g);
    static void On_LongTap(const Gesture& g);
    static void On_LongTapEnd(const Gesture& g);
    static void On_DragStart(const Gesture& g);
    static void On_Drag(const Gesture& g);
    static void On_DragEnd(const Gesture& g);
    static void On_DragStart2Fingers(const Gesture& g);
    static void On_Drag2Fingers(const Gesture& g);
    static void On_DragEnd2Fingers(const Gesture& g);
    static void On_PinchIn(const Gesture& g);
    static void On_PinchOut(const Gesture& g);
    static void On_PinchEnd(const Gesture& g);
    static void On_DoubleTap(const Gesture& g);  // not registered
    static void On_SimpleTap(const Gesture& g);
    // The long-press ring 0.1 s after a touch start, when the object under the finger is still
    // touched and can move, mirror or is a decoration: at the touch point, emptying in 0.5 s.
    static Coroutine DelayShowModelTouchProgress(Vec2 screenPos);
    // The object under the finger since touch start (tinted), the object lifted by a long press,
    // and whether a one-finger drag is running and the one-finger pan armed.
    static BaseModel* GetTouchModel();
    static BaseModel* GetDragModel();
    static bool IsDragging();
    static bool IsSingleFingerPanArmed();
    // The last cell a sweep over the farm acted on (the action panel's sweep reads and sets it);
    // forgotten at every touch start, so a new sweep acts on the field where the last one ended.
    static std::optional<CellCoord> GetCurDragModelCell();
    static void SetCurDragModelCell(std::optional<CellCoord> cell);
    // The object chosen by the last simple tap (none when it hit nothing); a tap on a buyer
    // leaves it. Forgotten, with the touched and lifted objects, when the farm is rebuilt.
    static BaseModel* GetSelectedModel();
    // Runs the simple tap again at the last tap's screen point (the screen origin before any).
    static void ReTriggerClick();
    // The squash effect on a tapped object: x 1.05 / y 1.2 in 0.05 s; 0.1 s after its start both
    // 0.975 in 0.05 s; 0.1 s later both 1 in 0.05 s.
    static Coroutine ClickScaleEffect(SceneObject* transform);

    // ---- materials ---------------------------------------------------------------------------
    // The materials of "GrayImage" and "DefaultImage" ("grey" and "" before the set-up).
    static std::string GetGrayImgMaterial();
    static std::string GetDefaultImgMaterial();

    // ---- what the farm's objects and the replies call ----------------------------------------
    // The loaded open effect of an opened wasteland or workshop: under the models' parent at
    // the world position, at that sibling index, scaled 16 x curZoom. No scene: dropped.
    static void ShowOpenEffect(SceneObject* effect, Vec3 position, int siblingIndex);

    // ---- moving objects ------------------------------------------------------------------------
    // A long press lifts a movable object of the own farm; it pulses, may show the rotate and
    // recycle panel "RotateRecycleOperate" (one of "RotateRecyclePanel", "RotatePanel",
    // "RecyclePanel"), follows the finger cell by cell while dragged and, released, settles on a
    // free footprint (MoveHabitatReq) or goes back to its own cell. Its footprint moves only on a
    // successful drop. It stays lifted until CloseDraggingStatus.
    //
    // Binds the panel's variants and their buttons (the page's set-up, once).
    static void InitRotateRecycleOperate();
    // The pick-up display of the lifted object: its pulse and, for an object that may turn or a
    // decoration (not a workshop under construction), the panel over it.
    static void ShowDraggingModelStatus(Vec2 screenPos);
    // The panel's variant and whether its rotate button is active, for the current footprint: a
    // square footprint may always turn, another only when the turned one is free.
    static void UpdateDraggingModelStatus();
    // Ends the pick-up: the panel hidden, the pulse stopped, the object forgotten. An object a
    // drag still carries (HideSceneUI, a farm rebuild) goes back to its own cell and layer
    // first; a second finger is no such end, its drag end drops the object as a release does.
    static void CloseDraggingStatus();
    static bool IsDragStatusShow();
    // The rotate button: turns the lifted object (when its record lets it) and sends
    // RotateHabitatReq. The recycle button: a lifted decoration goes back to storage
    // (ReclaimAdorningReq), its joins undone.
    static void RotateModelClick();
    static void RecycleModelClick();
    // The joins of a fence piece or a water piece moving from `previous` to `current` (either
    // may be none), and of a water piece leaving the farm.
    static void ProcessDecorateWall(DecorateModel* piece, std::optional<CellCoord> previous,
                                    std::optional<CellCoord> current);
    static void ProcessDecorateWater(DecorateModel* piece, std::optional<CellCoord> previous,
                                     std::optional<CellCoord> current);
    static void RecycleWaterDecorate(DecorateModel* piece);

    // ---- the status panel -----------------------------------------------------------------------
    // "GrowProgressPanel" at a tap: the name of what grows, a bar and a countdown with its
    // speed-up price, or the hungry or full hint of an animal.
    enum class GrowStatus { None = 0, Hungry = 1, Growing = 2, Harvest = 3 };
    // Shows the panel in `mode` at a device screen point (None hides it). Growing stores the
    // seconds and starts the countdown (one runs at most; a running one takes the new values at
    // its next step).
    static void ShowProductStatus(GrowStatus mode, Vec2 screenPos, std::string_view name, std::int64_t remaining,
                                  std::int64_t total);
    // The tap dispatch's form: `model` (a crop, animal, fruit tree or workshop site) becomes the
    // status object and the panel shows its name; mode "Growing" with the seconds given, "Animal"
    // by the animal's stage. The selected object (the field or pen) is kept with it.
    static void ShowProductStatus(std::string_view mode, Vec2 screenPos, std::int64_t remaining, std::int64_t total,
                                  BaseModel* model);
    static void HideProductStatus();
    // The panel follows a change of the status object: an animal changes mode, anything else
    // hides the panel. Another object, or no panel, changes nothing.
    static void UpdateModelStatus(BaseModel* model);
    // The countdown task; a second one started while one runs ends at once.
    static Coroutine UpdateGrowCDTime();
    // The speed-up button: the confirm dialog for the price of the remaining seconds (diamonds at
    // least the price), else the store's diamond tab. The confirm acts only while the status
    // object (and its field or pen) still stands on the farm on screen.
    static void ClearCDClick();
    static GrowStatus GetGrowStatus();
    static BaseModel* GetStatusModel();

    // ---- the new-player guide --------------------------------------------------------------
    // One run of the guide, always started as a timed task: it handles the first stage whose
    // progress is below its finish value (the NPC and its bubble, the map arrow, the UI arrow,
    // camera moves, talk windows, progress writes) and may ask for another run. Runs go one at
    // a time: a start during a run asks for one more run, begun when that run ends. With every
    // stage finished a run does nothing.
    static Coroutine UpdateTutorialStatus();
    // The one start of a run, as a timed task of the scene: the farm build, the guide's own
    // steps, the action panel, the workshops, the shop and the windows of the guide's stages
    // start the guide through it.
    static void StartGuide();
    // True while a run is under way (it may be waiting).
    static bool IsTutorialRunning();
    // A talk window of the guide was closed: the next run starts.
    static void TutorialNpcTalkCb(const std::any& cbData);
    // True when the cell is one of the field slots marked by "TutorialPlantField" (the list is
    // built by the first PlantField run; false before).
    static bool IsOnAssignPos(CellCoord cell);

    // ---- the order board, the order cart and the ship -------------------------------------------
    // The board's cards for the farm on screen: card k shows the k-th order on the board unless
    // it was given up less than the give-up cool-down ago; its "Avalable" mark shows when the own
    // backpack holds the order's materials (an order without materials leaves the mark).
    static void RefreshOrderPanel();
    // The carts of the farm on screen: the own cart waits with a reward or stands (not touched
    // during a delivery run); a visited farm shows its own cart.
    static void RefreshRabbitCar();
    // The delivery run (RabbitRunOutIn): a waiting reward is collected first, then the cart
    // drives out and comes back with the order's reward 51.5 s later ("11004").
    static void ShowOrderDeliverAnim();
    static Coroutine RabbitRunOutIn();
    // 0 normal, 1 the cart is away, 2 back with a reward waiting.
    static int GetOrderStatus();
    static bool IsPlayRabbitCar();
    // Collects the waiting reward: IncomeOrderReq, the entry leaves the own order list, each
    // reward is credited and flies from `screenPos`. Callers make sure a reward waits.
    static void CollectOrderReward(Vec2 screenPos);
    // The cart's 2 s stop after a collection (a timed task).
    static Coroutine SetRabbitNormalStatus();
    // The ship of the farm on screen: idle in port, arriving, or hidden; the running move paused.
    static void SetShipPlay();
    static void SetShipInState();
    // The wharf's help tip: on a visited farm whose ship has a box asking for help.
    static void SetShipHelpTip();
    // (Re)starts the ship countdown to the next arrival or departure; the poll is ShipCDTime.
    static void SetBoatorderdataCDTime();
    static Coroutine ShipCDTime();
    // The arrival (ShipRunIn) and the departure (ShipRunOut), 8 s each.
    static void ShowShipInAnim();
    static Coroutine ShipRunIn();
    static void ShowShipOutAnim();
    static Coroutine ShipRunOut();
    // The ranking board the player tapped shakes once (the ranking window closed).
    static void ShipRankShake();
    // 0 normal, 1 the ship is animating (its buildings ignore taps).
    static int GetShipStatus();
    // The countdown's due time in game-clock seconds, 0 when none runs.
    static std::int64_t GetShipCDTime();

    // ---- ambient effects ----------------------------------------------------------------------
    // A tip's pulse on one image: scale 1.15 and a white of alpha 0.9 in 0.3 s, back and forth.
    struct TipTweens {
        TweenService::TweenId scale = 0, colour = 0;
    };
    static TipTweens SetTipEffect(SceneObject* image);
    // Stops a pulse and puts the tip's "Icon" and "Bg" back: tip kind 1 the stall's, any other
    // the wharf's.
    static void RestTipEffect(TweenService::TweenId scaleTween, TweenService::TweenId colourTween, int tipKind);
    // The stall's tip: pulses on the own farm while sold goods wait to be cashed.
    static void SetRoadsideTip();
    // The help-tree pulse: each listed tree squashes once a second while the list is not empty.
    static Coroutine ReviveTreeEffect();
    // Drops the tree from the visited farm's help-tree list.
    static void RemoveReviveTree(std::int64_t objId);
    // A visitor's help with the withered tree `objid` of `ownerUid`'s farm succeeded: the owner
    // leaves the need-help list, the tree shows the help and the visitor's experience flies from
    // the last tap. Nothing when that tree, or that farm, is no longer on screen.
    static void HelpReviveTreeSuccess(std::int64_t objid, std::int64_t ownerUid);
    // The owner revived the helped tree `objid`: it starts over with `fruits`.
    static void ReviveTreeSuccess(std::int64_t objid, FruitList fruits);
    // The cloud drift, for the life of the scene: a cloud every 90 to 300 s, each crossing the
    // map in 300 s.
    static Coroutine PlayCloud();
    static std::vector<SceneObject*> GetLiveClouds();
    // A pen's animal sound when the pen comes into view (isClick false) or is tapped: only at z
    // -650 or nearer, and 2 s after the last one unless tapped.
    static void PlayAnimalSound(std::int64_t id, bool isClick);
};
