// Moving objects of the own farm: the pick-up of a long press, the rotate and recycle panel
// over the lifted object, its drag cell by cell and its drop, the rotate and the recycle, and
// the joins of fence and water pieces as they move or leave.
#include <optional>
#include <string_view>

#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Model/DecorateModel.h"
#include "Model/MillModel.h"
#include "User/UserInfo.h"
#include "View/DecorateJoins.h"
#include "View/MainSceneState.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

using namespace MainSceneState;

namespace {

// The rotate and recycle panel and its three variants, in the order the variant rule names them.
enum Variant { RotateRecycle, RotateOnly, RecycleOnly, kVariants };
constexpr std::string_view kVariantNames[kVariants] = {"RotateRecyclePanel", "RotatePanel", "RecyclePanel"};
ObjectRef m_rotateRecycleOperate;
ObjectRef m_variants[kVariants];
bool m_isDragStatusShow = false;
bool m_rotateActive = false;  // the shown rotate button turns the object
bool m_carried = false;       // a drag carries the lifted object above the layers

CellCoord AnchorCell(const BaseModel& m) { return {m.rect.x, m.rect.y}; }

bool MayTurn(const BaseModel& m) { return m.info && m.info->is_rotate == 1; }

bool IsDecoration(const BaseModel& m) { return m.mType == ModelType::Decorate; }

int ConnectType(const BaseModel& m) { return IsDecoration(m) && m.info ? static_cast<int>(m.info->connect_type) : 0; }

// A square footprint always turns; another only onto a free turned footprint.
bool TurnFits(const BaseModel& m) {
    if (m.rect.width == m.rect.height) return true;
    return ModelCtrl::CheckMoveLandAvailable(MapRect::New(m.rect.x, m.rect.y, m.rect.height, m.rect.width), &m);
}

bool PanelApplies(const BaseModel& m) {
    if (m.mType == ModelType::Mill && static_cast<const MillModel&>(m).m_buildtime > 0) return false;
    return MayTurn(m) || IsDecoration(m);
}

void PlaceRotatePanel(const BaseModel& m) {
    SceneObject* panel = m_rotateRecycleOperate.Get();
    if (!panel || !m.m_tObj) return;
    panel->SetLocalPosition(m.m_tObj->LocalPosition() + m.m_sectorPos.value_or(Vec3{}));
}

// The lifted object shown at a map position (its footprint stays).
void ShowAt(BaseModel& m, CellCoord cell) {
    if (!m.m_tObj) return;
    if (const std::optional<Vec2> pos = MapCtrl::GetPosByCellCoord(cell.x, cell.y)) m.m_tObj->SetAnchoredPosition(*pos);
}

// A decoration's joins from one cell to another, by its join kind.
void MoveJoins(BaseModel& m, std::optional<CellCoord> from, std::optional<CellCoord> to) {
    switch (ConnectType(m)) {  // 0 for anything but a decoration
        case 1: MainScene::ProcessDecorateWall(static_cast<DecorateModel*>(&m), from, to); break;
        case 2: MainScene::ProcessDecorateWater(static_cast<DecorateModel*>(&m), from, to); break;
        default: break;
    }
}

// The lifted object back on its own cell and in its layer, its joins back from the last cell
// it was shown at.
void PutBack(BaseModel& m) {
    const CellCoord anchor = AnchorCell(m);
    ShowAt(m, anchor);
    ModelCtrl::SetModelParent(&m);
    if (curDragModelCell && *curDragModelCell != anchor) MoveJoins(m, curDragModelCell, anchor);
    curDragModelCell = anchor;
    m_carried = false;
}

}  // namespace

namespace MainSceneState {

void StartPickUp(BaseModel*, Vec2 screenPos) { MainScene::ShowDraggingModelStatus(screenPos); }

void LiftPickedUpModel() {
    BaseModel* m = dragModel.Get();
    if (!m || !m->m_tObj) return;
    // A touch start forgot the last cell (it belongs to the sweeps): the drag starts from the
    // object's own cell.
    if (!curDragModelCell) curDragModelCell = AnchorCell(*m);
    if (m_carried) return;
    SceneObject* world = MainScene::GetWorldContent();
    if (!world) return;
    m->SaveSiblingIndex();
    m->m_tObj->SetParent(world, false);
    m_carried = true;
}

void MovePickedUpModel(Vec2 screenPos) {
    BaseModel* m = dragModel.Get();
    if (!m) return;
    MainScene::CameraMoveByDrag(screenPos);
    const CellCoord cell = MainScene::GetCellPosByScreenPos(screenPos);
    if (curDragModelCell && cell == *curDragModelCell) return;
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(screenPos);
    const std::optional<Vec2> pos = point ? MapCtrl::GetClosestCoord(*point) : std::nullopt;
    if (!pos) return;  // off the grid: it stays at its last cell
    ModelCtrl::SetDraggingLandAvailable(
        ModelCtrl::CheckMoveLandAvailable(MapRect::New(cell.x, cell.y, m->rect.width, m->rect.height), m));
    if (m->m_tObj) m->m_tObj->SetAnchoredPosition(*pos);
    if (m_isDragStatusShow) PlaceRotatePanel(*m);
    MoveJoins(*m, curDragModelCell, cell);
    curDragModelCell = cell;
}

void DropPickedUpModel(Vec2 screenPos) {
    BaseModel* m = dragModel.Get();
    if (!m) return;
    const CellCoord cell = MainScene::GetCellPosByScreenPos(screenPos);
    // A release off the grid has no place to stand on: it counts as occupied.
    const bool free = MapCtrl::IsOnGrid(cell.x, cell.y) &&
                      ModelCtrl::CheckMoveLandAvailable(MapRect::New(cell.x, cell.y, m->rect.width, m->rect.height), m);
    if (free) {
        m->MoveTo(cell.x, cell.y);
        ShowAt(*m, cell);
        ModelCtrl::SetModelParent(m);
        Network::MoveHabitatReq(UserInfo::GetOpIndex(), m->objId, cell.x, cell.y);
        curDragModelCell = cell;
        m_carried = false;
    } else {
        PutBack(*m);
        // At the release cell; off the grid, where the finger left the map.
        std::optional<Vec2> at = MapCtrl::GetPosByCellCoord(cell.x, cell.y);
        if (!at) at = MainScene::GetMapPosByScreenPos(screenPos);
        if (at) MainScene::ShowSceneToast(*at, StringConfig::GetStringByKey("scene_land_occupied"));
    }
    if (m_isDragStatusShow) {
        PlaceRotatePanel(*m);
        MainScene::UpdateDraggingModelStatus();
    }
    ModelCtrl::SetDraggingLandAvailable(true);
}

}  // namespace MainSceneState

void MainScene::InitRotateRecycleOperate() {
    SceneObject* world = GetWorldContent();
    SceneObject* panel = world ? Need(world, "RotateRecycleOperate") : nullptr;
    m_rotateRecycleOperate = ObjectRef(panel);
    m_isDragStatusShow = false;
    if (!panel) return;
    panel->SetActive(false);
    for (int v = 0; v < kVariants; ++v) {
        SceneObject* variant = Need(panel, kVariantNames[v]);
        m_variants[v] = ObjectRef(variant);
        if (!variant) continue;
        if (SceneObject* rotate = variant->Find("RotateBtn"))
            UiFuncUtil::AddUIButtonOnclick(rotate, [](SceneObject&) {
                if (m_rotateActive) RotateModelClick();
            });
        if (SceneObject* recycle = variant->Find("RecycleBtn"))
            UiFuncUtil::AddUIButtonOnclick(recycle, [](SceneObject&) { RecycleModelClick(); });
    }
}

void MainScene::ShowDraggingModelStatus(Vec2) {
    BaseModel* m = dragModel.Get();
    if (!m) return;
    ModelCtrl::PlayModelDraggingAnim(nullptr, m);
    SceneObject* panel = m_rotateRecycleOperate.Get();
    if (!panel || !PanelApplies(*m)) return;
    m_isDragStatusShow = true;
    panel->SetActive(true);
    panel->SetAsLastSibling();
    UpdateDraggingModelStatus();
    PlaceRotatePanel(*m);
    const float k = GetCameraState().curZoom;
    panel->SetLocalScale({k, k, k});
}

void MainScene::UpdateDraggingModelStatus() {
    const BaseModel* m = dragModel.Get();
    if (!m || !m_isDragStatusShow) return;
    const bool turns = MayTurn(*m), decoration = IsDecoration(*m);
    const int shown = decoration && turns ? RotateRecycle : turns ? RotateOnly : RecycleOnly;
    m_rotateActive = turns && TurnFits(*m);
    for (int v = 0; v < kVariants; ++v) {
        SceneObject* variant = m_variants[v].Get();
        if (!variant) continue;
        variant->SetActive(v == shown);
        if (v != shown) continue;
        if (SceneObject* rotate = variant->Find("RotateBtn"))
            if (auto* image = rotate->GetComponent<Image>())
                image->material = m_rotateActive ? GetDefaultImgMaterial() : GetGrayImgMaterial();
    }
}

void MainScene::CloseDraggingStatus() {
    m_isDragStatusShow = false;
    if (SceneObject* panel = m_rotateRecycleOperate.Get()) panel->SetActive(false);
    BaseModel* m = dragModel.Get();
    if (!m) return;
    // Ended while a drag still carries it (HideSceneUI, a farm rebuild): the object goes back to
    // its own cell and layer. A second finger does not end a pick-up: the gesture service ends
    // the one-finger drag first, and that drag end drops the object where it is shown.
    if (m_carried) PutBack(*m);
    ModelCtrl::StopModelDraggingAnim();
    dragModel = {};
}

bool MainScene::IsDragStatusShow() { return m_isDragStatusShow; }

void MainScene::RotateModelClick() {
    BaseModel* m = dragModel.Get();
    if (!m || !MayTurn(*m)) return;
    m->RotateModel();
    Network::RotateHabitatReq(UserInfo::GetOpIndex(), m->objId);
}

void MainScene::RecycleModelClick() {
    BaseModel* m = dragModel.Get();
    if (!m || !IsDecoration(*m)) return;
    auto* piece = static_cast<DecorateModel*>(m);
    if (m_carried) PutBack(*m);
    switch (ConnectType(*m)) {
        case 1: ProcessDecorateWall(piece, AnchorCell(*m), std::nullopt); break;
        case 2: RecycleWaterDecorate(piece); break;
        default: break;
    }
    Network::ReclaimAdorningReq(UserInfo::GetOpIndex(), m->objId);
    UserInfo::RecycleDecorate(m->info ? m->info->page : 0, m->id);
    ModelCtrl::StopModelDraggingAnim();
    dragModel = {};  // forgotten before it goes: the close below finds nothing to put back
    SceneObject* object = m->m_tObj;
    ModelCtrl::RemoveModel(m);
    PoolCtrl::DespawnObject(object);
    CloseDraggingStatus();
}

void MainScene::ProcessDecorateWall(DecorateModel* piece, std::optional<CellCoord> previous,
                                    std::optional<CellCoord> current) {
    if (piece) DecorateJoins::MoveFence(DecorateJoins::Placed(*piece), previous, current);
}

void MainScene::ProcessDecorateWater(DecorateModel* piece, std::optional<CellCoord> previous,
                                     std::optional<CellCoord> current) {
    if (piece) DecorateJoins::MoveWater(DecorateJoins::Placed(*piece), previous, current);
}

void MainScene::RecycleWaterDecorate(DecorateModel* piece) {
    if (piece) DecorateJoins::LeaveWater(DecorateJoins::Placed(*piece), AnchorCell(*piece));
}
