#pragma once
// What the split files of the farm scene share (client/View/MainScene*.cpp include it, nothing
// else does): the scene's task owner, the nodes the set-up binds, and the steps one concern asks
// of another, each under the file that defines it. MainScene.h says which concern lives where.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/UIRoot.h"
#include "View/MainScene.h"
#include "platform/SceneGraph.h"

struct BuildingRecord;

namespace MainSceneState {

inline constexpr float kDesignWidth = UIRoot::screenWidth, kDesignHeight = UIRoot::screenHeight;
extern const int m_taskOwner;  // owner of the scene's own timed tasks

// ---- bound by the set-up (MainScene.cpp) ---------------------------------------------------
extern ObjectRef m_page;          // the page's own rectangle
extern ObjectRef m_world;         // "WorldContent"
extern ObjectRef m_modelsParent;  // where pooled farm objects are taken (the world map)
extern ObjectRef m_statusPanel;   // "GrowProgressPanel"
// Bound props: the carts, the ship, the tips, the guide's figure and arrow, the clouds.
struct Tip {
    ObjectRef tip, icon, bg;
};
struct Props {
    ObjectRef otherCart, ownCart, ship, shipIn, shipOut, shipEmptyOut;
    Tip wharfTip, stallTip;
    ObjectRef toast, tutorialNpc, tutorialSay, tutorialText, tutorialNpcModel, tutorialArrow, tutorialPlantField;
    std::vector<Vec2> cartIn, shipIn_;
    Vec2 cartStop, cartOut, shipStop, shipOut_;
    std::vector<ObjectRef> cloudTemplates, cloudLanes;
};
extern Props m_props;
// The enter sequence has ended (set by it, or by a test): touches and the guide wait for it.
extern bool m_SceneEnterEnd;
extern std::int64_t m_orderCancelCd;  // "order_system_cancel_cd": a given-up order's card waits so long
extern ObjectRef m_longTapRing;   // "LongTapProgress"

// The node at `path` below `base`, or null with the path logged: the prefab lacks it and its
// part of the scene is left out.
SceneObject* Need(SceneObject* base, std::string_view path);
// The visited farm's build: the home's achievement icon hidden.
void HideAchievementIcon();

// ---- MainSceneFarmBuild.cpp ----------------------------------------------------------------
// The building record of a config id, or null.
const BuildingRecord* BuildingConfig(std::int64_t id);

// ---- MainSceneCamera.cpp -------------------------------------------------------------------
// The scene camera once the set-up has placed it (and the UI root is built), and its lens.
SceneObject* SceneCamera();
const Camera* SceneCameraLens();
// The culling pass over the farm for the camera's view.
void CullFarm(bool force);
// Step 7 of the set-up: the camera at its start pose, its view from there.
void InitCamera();
// The camera target of the enter sequence, by the own guide stages.
Vec3 EnterTarget();

// ---- MainSceneOrders.cpp -------------------------------------------------------------------
// A bound node shown or hidden, scaled alike on all axes (nothing for an empty reference).
void SetActive(const ObjectRef& ref, bool on);
void SetScale(const ObjectRef& ref, float scale);
// A farm build: the ship not animating, the cart back to normal unless it is on its run.
void ResetOrderAndShipStatus();

// ---- MainSceneAmbient.cpp ------------------------------------------------------------------
// The four pulses of a tip (its "Icon" and "Bg"), kept so that they can be stopped.
struct TipPulse {
    MainScene::TipTweens icon, bg;
};
void StartTip(const Tip& tip, TipPulse& pulse);
void StopTip(TipPulse& pulse, int tipKind);
// The help-tree list of a farm build: emptied, then (a visited farm) filled with the trees whose
// owner asked for help, and their pulse started when it does not run.
void ForgetReviveTrees();
void CollectReviveTrees();
// The cloud drift, started by the first farm build.
void StartCloudsOnce();

// ---- MainSceneInput.cpp --------------------------------------------------------------------
// The object chosen by the last simple tap (none when it hit nothing), the object lifted by a
// long press, and the last cell a sweep or a drag acted on.
extern ModelCtrl::ModelRef m_selectModel;
extern ModelCtrl::ModelRef dragModel;
extern std::optional<CellCoord> curDragModelCell;
// The screen point of the last simple tap (the screen origin before any).
Vec2 LastTapPoint();
// The touched object forgotten, its tint cleared.
void ForgetTouchModel();

// ---- MainSceneMove.cpp ---------------------------------------------------------------------
// The lifted object's steps: the pick-up display, the drag start that carries it above the
// layers, one drag move, the drop.
void StartPickUp(BaseModel* model, Vec2 screenPos);
void LiftPickedUpModel();
void MovePickedUpModel(Vec2 screenPos);
void DropPickedUpModel(Vec2 screenPos);

// ---- MainSceneStatus.cpp -------------------------------------------------------------------
// A farm build: the status object and its field or pen forgotten.
void ForgetStatusObjects();
// The set-up: no countdown task counted.
void ResetCountdownCount();

// ---- MainSceneTaps.cpp ---------------------------------------------------------------------
// The buildings a visitor of another farm may tap.
bool IsVisitable(const BaseModel* model);
// What a release over the touched object opens (the object under the release is the touched one).
void TouchUpDispatch(BaseModel* model, Vec2 screenPos);
// What a simple tap on the selected object opens, at a screen point and its map point.
void SimpleTapDispatch(BaseModel* model, Vec2 screenPos, Vec2 mapPos);
// An entry of the action panel: its slot, icon, name and config record.
SectorPageEntry Entry(int index, std::int64_t iconId, std::int64_t nameId);
// The object's action panel opened at its anchor, the camera fitting it into view.
void OpenPanel(BaseModel* model, SectorOperType kind, SectorPages pages, int slots);

}  // namespace MainSceneState
