// The farm scene's input: the pop-up counter, the touch locks (the lock rectangles and the
// shop's map lock), the touch states (the touched object, the one-finger pan, the last tap),
// the hit test under a finger and the gesture handlers of "MainScene".
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Common/functions.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "User/UserInfo.h"
#include "View/ChatPanel.h"
#include "View/FriendPanel.h"
#include "View/MainMenu.h"
#include "View/MainSceneState.h"
#include "View/SceneLoadingWindow.h"
#include "View/ShopPanel.h"
#include "platform/SceneTweens.h"
#include "platform/TouchManager.h"
#include "platform/UiWidgets.h"

using namespace MainSceneState;

namespace {

int m_popWindowIndex = 0;

// ---- the touch states ----------------------------------------------------------------------
ModelCtrl::ModelRef m_touchModel;  // under the finger since touch start, tinted
bool isDragging = false;
bool startSingFinger = true;
Vec2 gestureMovePos;
Vec2 gestureSimpleTap;
std::uint64_t m_touchSerial = 0;  // counts touch starts; a ring task shows only for its own touch

}  // namespace

namespace MainSceneState {

ModelCtrl::ModelRef m_selectModel;
ModelCtrl::ModelRef dragModel;
std::optional<CellCoord> curDragModelCell;

}  // namespace MainSceneState

Vec2 MainSceneState::LastTapPoint() { return gestureSimpleTap; }

// ---- the pop-up counter and the touch lock ------------------------------------------------------

void MainScene::IncreasePopWindowIndex() { ++m_popWindowIndex; }

void MainScene::DecreasePopWindowIndex() {
    if (m_popWindowIndex <= 0) {
        // A negative count would let the farm take touches under an open pop-up.
        logWarn("MainScene: pop-up closed without a matching open");
        m_popWindowIndex = 0;
        return;
    }
    --m_popWindowIndex;
}

int MainScene::GetPopWindowIndex() { return m_popWindowIndex; }

namespace {
std::map<std::string, MainScene::LockArea, std::less<>> m_lockAreas;  // by the panel holding it
bool isMapLock = false;
}  // namespace

bool MainScene::IsLock(Vec2 screenPoint) {
    // The loading screen of a farm switch is not a counted pop-up, but the farm under it is on its
    // way out: a tap there would act on it after its look-up has gone.
    return m_popWindowIndex > 0 || SceneLoadingWindow::IsUp() || SectorPanelCtrl::GetSelectedItem() ||
           ShopPanel::IsDragging() || isMapLock || IsInLockArea(screenPoint) || CommonUtils::IsUIButtonPress();
}

void MainScene::LockMap(bool isLock) { isMapLock = isLock; }

bool MainScene::IsMapLock() { return isMapLock; }

void MainScene::LockTouchArea(std::string_view owner, float x, float y, float width, float height) {
    auto it = m_lockAreas.find(owner);
    if (it == m_lockAreas.end()) it = m_lockAreas.emplace(std::string(owner), LockArea{}).first;
    it->second = {x, y, width, height};
}

void MainScene::UnLockArea(std::string_view owner) {
    if (auto it = m_lockAreas.find(owner); it != m_lockAreas.end()) it->second = {};
}

MainScene::LockArea MainScene::GetLockArea(std::string_view owner) {
    auto it = m_lockAreas.find(owner);
    return it == m_lockAreas.end() ? LockArea{} : it->second;
}

void MainScene::LockTouchArea(float x, float y, float width, float height) { LockTouchArea({}, x, y, width, height); }

void MainScene::UnLockArea() { UnLockArea(std::string_view{}); }

MainScene::LockArea MainScene::GetLockArea() { return GetLockArea(std::string_view{}); }

bool MainScene::InTouchLockArea(Vec2 p) { return IsInLockArea(p); }

bool MainScene::IsInLockArea(Vec2 p) {
    for (const auto& [owner, a] : m_lockAreas) {
        if (a.width <= 0 && a.height <= 0) continue;
        if (p.x >= a.x && p.x <= a.x + a.width && p.y >= a.y && p.y <= a.y + a.height) return true;
    }
    return false;
}

// ---- the touch states ----------------------------------------------------------------------------

namespace {

MapRect UnitRect(CellCoord cell) { return MapRect::New(cell.x, cell.y, 1, 1); }

struct Hit {
    BaseModel* model = nullptr;
    bool byClickArea = false;   // found by the last step, the click areas
    bool buyer = false;         // a visiting buyer, found by its click area
    std::optional<Vec2> point;  // the map point under the screen point
};

// The one hit test of the farm: the object under a screen point, a visiting buyer (when asked
// for), then the footprint at the cell, then the click areas. Nothing, and no map point,
// without a camera to read the point through.
Hit HitTest(Vec2 screenPos, bool withBuyers) {
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(screenPos);
    if (!point) return {};
    if (withBuyers)
        if (BaseModel* buyer = ModelCtrl::FindNpcModelByClickArea(*point)) return {buyer, false, true, point};
    const CellCoord cell = MapCtrl::GetClosestCellCoord(*point);
    if (BaseModel* model = ModelCtrl::FindModelByCell(UnitRect(cell))) return {model, false, false, point};
    return {ModelCtrl::FindModelByClickArea(cell, *point), true, false, point};
}

}  // namespace

void MainSceneState::ForgetTouchModel() {
    if (BaseModel* touched = m_touchModel.Get()) ModelCtrl::ClearModelTouchColor(touched);
    m_touchModel = {};
}

namespace {

void HideRing() {
    if (SceneObject* ring = m_longTapRing.Get()) ring->SetActive(false);
}

// A second finger makes the touch a pinch or a two-finger pan: what the first finger touched
// is no longer tapped, and its release opens nothing.
void ForgetSecondFingerTouch() {
    HideRing();
    ForgetTouchModel();
}

}  // namespace

void MainScene::On_TouchStart(const Gesture& g) {
    // A new touch: what the last one left behind goes first, also under a lock. A release a
    // lock dropped left its object tinted, and a sweep's last cell would make the next sweep
    // skip the field it starts on.
    ++m_touchSerial;
    curDragModelCell.reset();
    ForgetTouchModel();
    if (IsLock(g.position) || !m_SceneEnterEnd) return;
    KillCameraFixMove();
    BaseModel* hit = HitTest(g.position, true).model;
    if (dragModel.Get() && dragModel.Get() != hit) CloseDraggingStatus();
    if (!hit || dragModel.Get()) return;
    if (!UserInfo::IsHomeFarm() && !IsVisitable(hit)) return;
    m_touchModel = ModelCtrl::ModelRef(hit);
    ModelCtrl::SetModelTouchColor(hit);
    if (UserInfo::IsTutorialModelCanDrag())
        CoroutineRunner::Start(&m_taskOwner, DelayShowModelTouchProgress(g.position));
}

Coroutine MainScene::DelayShowModelTouchProgress(Vec2 screenPos) {
    const std::uint64_t touch = m_touchSerial;
    co_await WaitSeconds(0.1);
    const BaseModel* model = m_touchModel.Get();
    if (touch != m_touchSerial || !model || !model->info) co_return;
    if (model->info->is_move != 1 && model->info->is_rotate != 1 && model->mType != ModelType::Decorate) co_return;
    SceneObject* ring = m_longTapRing.Get();
    if (!ring) co_return;
    const Vec2 at = GetWindowPosByScreenPos(screenPos);
    ring->SetLocalPosition({at.x, at.y, 0});
    const float k = GetCameraState().curZoom;
    ring->SetLocalScale({k, k, k});
    ring->SetActive(true);
    if (SceneObject* mask = ring->Find("Mask")) {
        if (auto* image = mask->GetComponent<Image>()) image->fillAmount = 1;
        SceneTweens::Fill(*mask, 0, 0.5);
    }
}

void MainScene::On_TouchDown(const Gesture&) {}

void MainScene::On_TouchUp(const Gesture& g) {
    if (IsLock(g.position) || !m_SceneEnterEnd) return;
    HideRing();
    BaseModel* touched = m_touchModel.Get();
    if (!touched) return;
    Hit hit = HitTest(g.position, true);
    // A parcel's obstacle is picked by its click area: the shown wasteland under it is what
    // the release opens.
    if (hit.byClickArea && hit.model == touched && hit.model->mType == ModelType::Obstacle) {
        if (BaseModel* land = ModelCtrl::FindModelByCellAndType(hit.model->rect, ModelType::Wasteland)) {
            ModelCtrl::ClearModelTouchColor(touched);
            m_touchModel = ModelCtrl::ModelRef(land);
            touched = hit.model = land;
        }
    }
    if (hit.model == touched) TouchUpDispatch(hit.model, g.position);
    ForgetTouchModel();
}

void MainScene::On_LongTapStart(const Gesture& g) {
    HideRing();
    if (!UserInfo::IsHomeFarm() || IsLock(g.position)) return;
    HideProductStatus();
    SectorPanelCtrl::CloseSectorPanel();
    if (!UserInfo::IsTutorialModelCanDrag()) return;
    BaseModel* model = HitTest(g.position, false).model;
    // Stopping here keeps the touched object: the release still opens it as a tap would.
    if (!model || !model->info || model->info->is_move == 0) return;
    dragModel = ModelCtrl::ModelRef(model);
    StartPickUp(model, g.position);
    curDragModelCell = CellCoord{static_cast<int>(model->rect.x), static_cast<int>(model->rect.y)};
    // The pick-up's own tint takes over. A buyer touched in front of the lifted object is not
    // lifted: its tint goes with the touch.
    if (BaseModel* touched = m_touchModel.Get(); touched && touched != model)
        ModelCtrl::ClearModelTouchColor(touched);
    m_touchModel = {};
}

void MainScene::On_LongTap(const Gesture&) {}

void MainScene::On_LongTapEnd(const Gesture&) { MainMenu::HideMainMenuUI(); }

void MainScene::On_DragStart(const Gesture& g) {
    if (!UserInfo::IsTutorialSceneCanDrag() || IsLock(g.position)) return;
    isDragging = true;
    gestureMovePos = g.position;
    startSingFinger = true;
    if (dragModel.Get())
        LiftPickedUpModel();
    else
        HideRing();
    ForgetTouchModel();
}

void MainScene::On_Drag(const Gesture& g) {
    if (!isDragging || isMapLock || SectorPanelCtrl::GetSelectedItem()) return;
    if (dragModel.Get()) {
        MovePickedUpModel(g.position);
        return;
    }
    if (!startSingFinger) {
        On_DragStart(g);  // after a pinch or two fingers the first move re-arms the pan
        return;
    }
    const Vec2 d = g.position - gestureMovePos;
    const float k = GetCameraState().curZoom;
    MovePostion({d.x * k, d.y * k}, false);
    gestureMovePos = g.position;
}

void MainScene::On_DragEnd(const Gesture& g) {
    isDragging = false;
    if (SectorPanelCtrl::GetSelectedItem()) return;
    if (dragModel.Get()) DropPickedUpModel(g.position);
}

void MainScene::On_DragStart2Fingers(const Gesture& g) {
    ForgetSecondFingerTouch();
    if (SectorPanelCtrl::GetSelectedItem() || isMapLock || IsInLockArea(g.position)) return;
    startSingFinger = false;
    gestureMovePos = g.position;
}

void MainScene::On_Drag2Fingers(const Gesture& g) {
    if (IsLock(g.position) || !UserInfo::IsTutorialSceneCanDrag()) return;
    MovePostion(g.position - gestureMovePos, false);
    gestureMovePos = g.position;
}

void MainScene::On_DragEnd2Fingers(const Gesture& g) {
    if (IsLock(g.position)) return;
    CullFarm(false);
}

void MainScene::On_PinchIn(const Gesture& g) {
    ForgetSecondFingerTouch();
    if (!UserInfo::IsTutorialSceneCanDrag() || IsLock(g.position)) return;
    startSingFinger = false;
    MapZoom(g.deltaPinch, g.position, 2);
}

void MainScene::On_PinchOut(const Gesture& g) {
    ForgetSecondFingerTouch();
    if (!UserInfo::IsTutorialSceneCanDrag() || IsLock(g.position)) return;
    startSingFinger = false;
    MapZoom(g.deltaPinch, g.position, 1);
}

void MainScene::On_PinchEnd(const Gesture&) {}

void MainScene::On_DoubleTap(const Gesture&) {}

void MainScene::On_SimpleTap(const Gesture& g) {
    if (IsLock(g.position) || !m_SceneEnterEnd) return;
    gestureSimpleTap = g.position;
    HideProductStatus();
    SectorPanelCtrl::CloseSectorPanel();
    CloseDraggingStatus();
    if (ShopPanel::IsOpen()) ShopPanel::CloseShopPanel();
    if (FriendPanel::IsOpen()) {
        if (!UserInfo::IsTutorialEnd()) return;
        MainMenu::CloseFriendPanel();
    }
    if (ChatPanel::IsOpen()) ChatPanel::CloseChatPanel();
    const Hit hit = HitTest(g.position, true);
    if (!hit.point || hit.buyer) return;  // a buyer: the touch up opens it
    m_selectModel = ModelCtrl::ModelRef(hit.model);
    BaseModel* selected = m_selectModel.Get();
    if (!selected) return;
    if (!UserInfo::IsHomeFarm() && !IsVisitable(selected)) {
        const ReviveTree* help =
            selected->mType == ModelType::FruitTree ? UserInfo::GetReviveTreeByObjId(selected->objId) : nullptr;
        if (!help || help->state != 0) {
            m_selectModel = {};
            return;
        }
    }
    SimpleTapDispatch(selected, g.position, *hit.point);
}

BaseModel* MainScene::GetTouchModel() { return m_touchModel.Get(); }

BaseModel* MainScene::GetDragModel() { return dragModel.Get(); }

bool MainScene::IsDragging() { return isDragging; }

bool MainScene::IsSingleFingerPanArmed() { return startSingFinger; }

std::optional<CellCoord> MainScene::GetCurDragModelCell() { return curDragModelCell; }

void MainScene::SetCurDragModelCell(std::optional<CellCoord> cell) { curDragModelCell = cell; }

BaseModel* MainScene::GetSelectedModel() {
    return m_selectModel.Get();  // none once cleared or dug out
}

void MainScene::ReTriggerClick() {
    Gesture g;
    g.position = gestureSimpleTap;
    On_SimpleTap(g);
}

Coroutine MainScene::ClickScaleEffect(SceneObject* transform) {
    ObjectRef target(transform);
    if (!transform) co_return;
    const float z = transform->LocalScale().z;
    SceneTweens::Scale(*transform, {1.05f, 1.2f, z}, 0.05);
    co_await WaitSeconds(0.1);
    if (!target.Get()) co_return;
    SceneTweens::Scale(*target.Get(), {0.975f, 0.975f, z}, 0.05);
    co_await WaitSeconds(0.1);
    if (!target.Get()) co_return;
    SceneTweens::Scale(*target.Get(), {1, 1, z}, 0.05);
}
