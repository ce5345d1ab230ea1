// The build shop's drag to place: the touch handlers and their listeners, the press on a row's
// icon, the preview carried over the farm (its cell, its validity tint and the fence and water
// joins it makes on the way), the drop (the guide's field rule, payment or the buy pop-up, the
// placement with a fresh operation index, the count and the place request) and the redraw of
// the placed product's row. The panel itself (tabs, rows, badges, carousel, the guide's arrow)
// lives in ShopPanel.cpp; what both use is in ShopPanelShared.h.
#include "View/ShopPanel.h"

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "Common/functions.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Model/AnimalModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/DecorateJoins.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/PaidSubject.h"
#include "View/ShopPanelShared.h"
#include "platform/GestureService.h"
#include "platform/SceneGraph.h"
#include "platform/TouchManager.h"

namespace ShopPanel {
namespace {

using std::int64_t;

constexpr int64_t kGuideField = 2101001;
constexpr float kLeavePanel = 30;  // pixels to the right before a drag leaves the panel
const char* const kGuideSlotRefusal = "请摆放到指定位置";

// ---- module state --------------------------------------------------------------------------
bool isPlace = false;  // a drag left the panel: reopened after its drop or buy pop-up, it keeps its list
int m_touchRegistrations = 0;
ObjectRef selectProduct;
// The product whose icon was pressed, read from its row at the press: the list may scroll under
// the held finger and give that row object to another product.
std::optional<int64_t> m_pressedId;
bool isDragging = false;
Vec2 startPosition;
std::optional<Vec2> curContentPosition;
bool isOutOfPanel = false;
ObjectRef m_tDragProduct;
int64_t selectItemId = 0;
int moveStyle = 1;
std::optional<CellCoord> curDragModelCell;
std::optional<CellCoord> m_lastCheckedCell;  // the cell the validity was last computed for
int64_t refreshProduct = 0;  // the dragged product, whose row is redrawn after its placement

std::optional<int64_t> ParseId(std::string_view text) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// ---- drag helpers ------------------------------------------------------------------------------

void PlaceAt(SceneObject* obj, Vec2 mapPos) {
    if (!obj) return;
    if (obj->HasRect())
        obj->SetAnchoredPosition(mapPos);
    else
        obj->SetLocalPosition({mapPos.x, mapPos.y, obj->LocalPosition().z});
}

Vec2 CellCentre(CellCoord c, Vec2 fallback) { return MapCtrl::GetPosByCellCoord(c.x, c.y).value_or(fallback); }

MapRect RectAt(CellCoord cell, const BuildingRecord& r) { return MapRect::New(cell.x, cell.y, r.width, r.height); }

// The whole footprint lies on the grid.
bool OnGrid(const MapRect& r) {
    return r.width > 0 && r.height > 0 && MapCtrl::IsOnGrid(r.x, r.y) && MapCtrl::IsOnGrid(r.left, r.top);
}

bool IsFence(const BuildingRecord& r) { return r.kind == DataKind::Decorate && r.connect_type == 1; }
bool IsWater(const BuildingRecord& r) { return r.kind == DataKind::Decorate && r.connect_type == 2; }

void TakeBackJoins(const BuildingRecord& r, SceneObject* preview) {
    if (IsFence(r)) ProcessDecorateWall(nullptr, r.id, curDragModelCell, std::nullopt);
    if (IsWater(r)) ProcessDecorateWater(preview, r.id, curDragModelCell, std::nullopt);
}

bool HasStock(const BuildingRecord& r) {
    const DecorateEntry* e = DecorateEntryOf(r);
    return e && e->amount > 0;
}

ConsumeList Missing(const BuildingRecord& r) {
    if (HasStock(r)) return {};
    return CommonUtils::CheckConsumeEnough(r.consume).value_or(ConsumeList{});
}

// Pays for a land object: a decoration from stock is free; every decoration records the
// placement (a piece less in stock, or a purchase more and the next price).
void PayLand(const BuildingRecord& r) {
    if (r.kind == DataKind::Decorate) {
        if (!HasStock(r)) CommonUtils::DeductionConsume(r.consume);
        UserInfo::DecoratePurchases(r.page, r.id);
        return;
    }
    CommonUtils::DeductionConsume(r.consume);
}

bool IsPen(const BaseModel* m) {
    for (const BaseModel* p : ModelCtrl::GetList(ModelCtrl::List::Habitat))
        if (p == m) return true;
    return false;
}

// Why an animal may not go into that pen: none, the wrong kind, full, or not confirmed yet.
bool PenRefuses(const BuildingRecord& animal, BaseModel* pen) {
    if (!pen || !IsPen(pen) || !pen->info || pen->id != animal.v1_id) return true;
    const auto* habitat = static_cast<HabitatModel*>(pen);
    if (static_cast<int64_t>(habitat->GetDependModels().size()) >= pen->info->slot_min) return true;
    if (pen->objId == 0) {
        logWarn("ShopPanel: the pen at (" + std::to_string(pen->rect.x) + ", " + std::to_string(pen->rect.y) +
                ") is not confirmed by the server yet; the animal is not placed");
        return true;
    }
    return false;
}

void SceneToast(CellCoord cell, Vec2 fallback, std::string_view text) {
    MainScene::ShowSceneToast(CellCentre(cell, fallback), text);
}

SceneObject* NewObjectFor(const BuildingRecord& r) {
    SceneObject* o = PoolCtrl::GetPoolObject(r.model, MainScene::GetWorldContent());
    if (!o) {
        logWarn("ShopPanel: no pooled object \"" + r.model + "\" for " + std::to_string(r.id));
        return nullptr;
    }
    o->SetActive(true);
    o->SetName(std::to_string(r.id));
    return o;
}

// The buy pop-up for what the drop lacks; its callback places with the pending drop's record.
template <class CbData>
void OpenBuyPopUp(ConsumeList missing, CbData pending, PaidSubject subject) {
    MaterialBuyData data;
    data.type = 2;
    data.materials = std::move(missing);
    data.cbdata = std::move(pending);
    data.subject = std::move(subject);
    data.callback = [](const std::any& d) {
        if (const auto* cb = std::any_cast<CbData>(&d)) {
            if constexpr (std::is_same_v<CbData, BuildingCbData>)
                BuildingCreateCB(*cb);
            else
                ParasiteCreateCB(*cb);
        }
    };
    data.cancelCb = &ConsumeBuyCancel;
    MaterialBuyWindow::Show(std::move(data));
}

void ReopenAfterPlacement() {
    // The shop is the own farm's: on another farm the HUD hides it, and open it would lock the
    // screen's left part from that farm.
    if (UserInfo::IsHomeFarm()) OpenShopPanel();
    isPlace = false;
}

// What the buy pop-up of a land drop pays for: the drop's land, still free on the own farm. A
// farm build while the pop-up stands open rebuilds the farm from its record, which may hold an
// object there, or shows another farm; then nothing is bought, the land shows as taken and the
// shop comes back.
PaidSubject LandSubject(const MapRect& rect, CellCoord cell, Vec2 at) {
    PaidSubject subject;
    subject.check = PaidSubject::While(
        [rect] { return UserInfo::IsHomeFarm() && OnGrid(rect) && ModelCtrl::CheckLandAvailable(rect); });
    subject.gone = [cell, at] {
        if (UserInfo::IsHomeFarm()) SceneToast(cell, at, StringConfig::GetStringByKey("scene_land_occupied"));
        ReopenAfterPlacement();
    };
    return subject;
}

// What the buy pop-up of an animal drop pays for: room in the pen it was dropped on, which a
// farm build takes away with the pen's model.
PaidSubject PenSubject(int64_t animalId, ModelCtrl::ModelRef pen) {
    PaidSubject subject;
    subject.check = PaidSubject::While([animalId, pen] {
        const BuildingRecord* r = BuildingInfo::GetItemInfoById(animalId);
        return r && !PenRefuses(*r, pen.Get());
    });
    subject.gone = &ReopenAfterPlacement;
    return subject;
}

// Lets go of the held icon: shown again, and forgotten with the product it was pressed for.
void LetGoIcon() {
    if (SceneObject* icon = selectProduct.Get()) icon->SetActive(true);
    selectProduct = ObjectRef();
    m_pressedId.reset();
}

// The carried preview is carried no longer: its tint stops and, unless it became the placed
// object, it goes back to its pool.
void EndPreview(SceneObject* preview, bool placed) {
    if (preview) {
        ModelCtrl::StopModelDraggingAnim();
        if (!placed) PoolCtrl::DespawnObject(preview, 0);
    }
    m_tDragProduct = ObjectRef();
}

// The last steps of every drag, dropped or cut off by a farm build: the map unlocked when the
// drag held it, out of the panel no longer, no cell carried over, and the list back where it
// stood at the drag's start.
void EndDrag(bool unlockMap) {
    if (unlockMap) MainScene::LockMap(false);
    isOutOfPanel = false;
    curDragModelCell.reset();
    m_lastCheckedCell.reset();
    if (curContentPosition) {
        SetContent(*curContentPosition);
        curContentPosition.reset();
    }
}

}  // namespace

// ---- the touch handlers --------------------------------------------------------------------

void Load() {
    GestureHandlers h;
    h.On_TouchUp = &On_TouchUp;
    h.On_DragStart = &On_DragStart;
    h.On_Drag = &On_Drag;
    h.On_DragEnd = &On_DragEnd;
    TouchManager::DefineModule(std::string(kModule), std::move(h));
}

// ---- drag to place ---------------------------------------------------------------------------

void AddTouchEventListener() {
    if (m_touchRegistrations > 0) return;
    TouchManager::addTouchEventListener(kModule);
    TouchManager::add2FingersEventListener(kModule);
    m_touchRegistrations = 1;
}

void RemoveTouchEventListener() {
    if (m_touchRegistrations == 0) return;
    TouchManager::removeTouchEventListener(kModule);
    TouchManager::remove2FingersEventListener(kModule);
    m_touchRegistrations = 0;
}

bool IsDragging() { return isDragging; }

bool IsIconHeld() { return selectProduct.Get() != nullptr; }

void ItemSelected(SceneObject& icon) {
    selectProduct = ObjectRef(&icon);
    const SceneObject* row = icon.Parent();
    m_pressedId = row ? ParseId(row->Name()) : std::nullopt;
    MainScene::LockMap(true);
}

void On_TouchUp(const Gesture&) {
    LetGoIcon();
    MainScene::LockMap(false);
}

void On_DragStart(const Gesture& g) {
    if (!selectProduct.Get()) return;
    curContentPosition = ListContentPosition();
    startPosition = g.position;
    isDragging = true;
    isOutOfPanel = false;
    curDragModelCell.reset();
    m_lastCheckedCell.reset();
}

void On_Drag(const Gesture& g) {
    SceneObject* icon = selectProduct.Get();
    if (!icon) return;
    if (!isOutOfPanel) {
        const float dx = g.position.x - startPosition.x, dy = g.position.y - startPosition.y;
        if (dx < kLeavePanel || dx < std::abs(dy)) return;
        // The first step out of the panel: the panel goes and the preview comes.
        isPlace = isOutOfPanel = true;
        CloseShopPanel();
        ClearUnLockInfo(GetCurOperType(), false);
        icon->SetActive(false);
        const BuildingRecord* r = m_pressedId ? BuildingInfo::GetItemInfoById(*m_pressedId) : nullptr;
        if (!r) {
            logWarn("ShopPanel: the dragged product " + (m_pressedId ? std::to_string(*m_pressedId) : std::string("(none)")) +
                    " names no product");
            return;
        }
        selectItemId = r->id;
        SceneObject* preview = PoolCtrl::GetPoolObject(r->model, MainScene::GetWorldContent());
        if (!preview) {
            logWarn("ShopPanel: no pooled object \"" + r->model + "\" for " + std::to_string(r->id));
            return;
        }
        if (r->kind == DataKind::Animal)
            for (std::size_t i = 0; i < preview->ChildCount(); ++i)
                preview->Child(i)->SetActive(preview->Child(i)->Name() == "model_1");
        preview->SetActive(true);
        preview->SetName(std::to_string(r->id));
        m_tDragProduct = ObjectRef(preview);
        moveStyle = r->kind == DataKind::Animal ? 2 : 1;
        ModelCtrl::PlayModelDraggingAnim(preview, nullptr);
    }
    SceneObject* preview = m_tDragProduct.Get();
    const BuildingRecord* r = preview ? BuildingInfo::GetItemInfoById(selectItemId) : nullptr;
    if (!r) return;
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(g.position);
    if (!point) return;
    MainScene::CameraMoveByDrag(g.position);
    const CellCoord cell = MapCtrl::GetClosestCellCoord(*point);
    if (moveStyle == 1) {
        const MapRect rect = RectAt(cell, *r);
        if (!OnGrid(rect)) {  // off the grid: the preview stays at its last cell
            ModelCtrl::SetDraggingLandAvailable(false);
            m_lastCheckedCell.reset();
            return;
        }
        if (m_lastCheckedCell && *m_lastCheckedCell == cell) return;  // the same cell: nothing changes
        PlaceAt(preview, CellCentre(cell, *point));
        if (IsFence(*r)) ProcessDecorateWall(preview, r->id, curDragModelCell, cell);
        if (IsWater(*r)) ProcessDecorateWater(preview, r->id, curDragModelCell, cell);
        curDragModelCell = cell;
        m_lastCheckedCell = cell;
        ModelCtrl::SetDraggingLandAvailable(ModelCtrl::CheckMoveLandAvailable(rect, nullptr));
    } else {
        PlaceAt(preview, *point);
        if (m_lastCheckedCell && *m_lastCheckedCell == cell) return;
        m_lastCheckedCell = cell;
        const BaseModel* pen = ModelCtrl::FindModelByCellAndType(RectAt(cell, *r), ModelType::Habitat);
        ModelCtrl::SetDraggingLandAvailable(pen && pen->id == r->v1_id);
    }
}

void On_DragEnd(const Gesture& g) {
    isDragging = false;
    if (selectProduct.Get()) refreshProduct = m_pressedId.value_or(0);
    LetGoIcon();
    bool rerunGuide = false;
    // The drag held the map from the step it left the panel.
    const bool heldMap = m_tDragProduct.Get() || isOutOfPanel;
    if (SceneObject* preview = m_tDragProduct.Get()) {
        const std::optional<int64_t> id = ParseId(preview->Name());
        const BuildingRecord* r = id ? BuildingInfo::GetItemInfoById(*id) : nullptr;
        const CellCoord cell = MainScene::GetCellPosByScreenPos(g.position);
        const Vec2 at = MainScene::GetMapPosByScreenPos(g.position).value_or(Vec2{});
        bool placed = false, popUp = false;
        if (!r) {
            logWarn("ShopPanel: the carried object \"" + preview->Name() + "\" names no product");
        } else if (r->kind != DataKind::Animal) {
            const MapRect rect = RectAt(cell, *r);
            if (!OnGrid(rect) || !ModelCtrl::CheckLandAvailable(rect)) {
                TakeBackJoins(*r, preview);
                SceneToast(cell, at, StringConfig::GetStringByKey("scene_land_occupied"));
            } else if (ConsumeList missing = Missing(*r); !missing.empty()) {
                OpenBuyPopUp(std::move(missing), BuildingCbData{r, rect, curDragModelCell},
                             LandSubject(rect, cell, at));
                popUp = true;
                TakeBackJoins(*r, preview);
            } else {
                rerunGuide = r->id == kGuideField && UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) == 1;
                if (TutorialFieldDropAllowed(r->id, cell)) {
                    PlaceAt(preview, CellCentre(cell, at));
                    BuildingCreate(preview, r, rect, TimerCtrl::GetCurTime());
                    placed = true;
                }
            }
        } else {
            BaseModel* pen = ModelCtrl::FindModelByCellAndType(MapRect::New(cell.x, cell.y, 1, 1), ModelType::Habitat);
            if (PenRefuses(*r, pen)) {
                SceneToast(cell, at, StringConfig::GetStringByKey("scene_land_animal_put_wrong"));
            } else if (ConsumeList missing = CommonUtils::CheckConsumeEnough(r->consume).value_or(ConsumeList{});
                       !missing.empty()) {
                OpenBuyPopUp(std::move(missing), ParasiteCbData{r->id, ModelCtrl::ModelRef(pen)},
                             PenSubject(r->id, ModelCtrl::ModelRef(pen)));
                popUp = true;
            } else {
                PlaceAt(preview, CellCentre(cell, at));
                ParasiteCreate(r, preview, r->id, pen);
                placed = true;
            }
        }
        EndPreview(preview, placed);
        if (!popUp) ReopenAfterPlacement();
        if (rerunGuide) MainScene::StartGuide();
    } else if (isOutOfPanel) {  // out of the panel without a preview (a row naming no product)
        ReopenAfterPlacement();
    }
    EndDrag(heldMap);
}

void ForgetDrag() {
    SceneObject* preview = m_tDragProduct.Get();
    const bool held = selectProduct.Get() || preview || isOutOfPanel;
    if (preview || isOutOfPanel) isPlace = false;  // no drop comes to open the panel again
    LetGoIcon();
    isDragging = false;
    EndPreview(preview, false);
    EndDrag(held);
    if (!IsOpen()) RemoveTouchEventListener();  // as the panel's close leaves them without a held icon
}

void BuildingCreate(SceneObject* object, const BuildingRecord* record, MapRect rect, int64_t buildTime) {
    if (!object || !record) return;
    const int64_t opIndex = UserInfo::GetOpIndex();
    const int64_t id = record->id;
    BaseModel* model = nullptr;
    SceneObject* standsOn = object;  // the object the new model stands on
    if (record->kind == DataKind::Mill && record->production_time > 0) {
        // A construction site until the workshop's building time has passed.
        SceneObject* site = PoolCtrl::GetPoolObject("BuildingCD", MainScene::GetWorldContent());
        standsOn = site;
        if (site) {
            site->SetActive(true);
            PageNodes::SetActive(site->Find("Building"), true);
            PageNodes::SetActive(site->Find("BuildingEnd"), false);
            PlaceAt(site, object->HasRect() ? object->AnchoredPosition()
                                            : Vec2{object->LocalPosition().x, object->LocalPosition().y});
            const float s = static_cast<float>(record->width) / 2;
            site->SetLocalScale({s, s, 1});
            site->SetName(std::to_string(id));
            model = ModelCtrl::CreateModel(site, id, rect, 0, opIndex, true, 0);
            if (auto* mill = dynamic_cast<MillModel*>(model)) mill->SetBuildTime(buildTime);
        } else {
            logWarn("ShopPanel: no construction site in the pools");
        }
        PoolCtrl::DespawnObject(object, 0);
        SoundCtrl::PlayMusic("sound_building");
    } else if (record->kind == DataKind::FruitTree) {
        model = FruitTreeModel::CreateFruitTreeModel(object, id, buildTime, 0, opIndex, rect.x, rect.y, nullptr, true,
                                                     false, true, 0, nullptr);
    } else {
        model = ModelCtrl::CreateModel(object, id, rect, 0, opIndex, true, 0);
    }
    if (!model) {
        logError("ShopPanel: " + std::to_string(id) + " could not be placed at (" + std::to_string(rect.x) + ", " +
                 std::to_string(rect.y) + ")");
        if (standsOn) PoolCtrl::DespawnObject(standsOn, 0);
        return;  // nothing stands: nothing is paid
    }
    PayLand(*record);
    if (FarmData* farm = UserInfo::GetFarmData()) UserInfo::IncreaseBuildingCount(*farm, id);
    switch (record->kind) {
        case DataKind::Mill: Network::PlaceWorkshopReq(opIndex, id, rect.x, rect.y); break;
        case DataKind::Habitat: Network::PlaceHabitatReq(opIndex, id, rect.x, rect.y); break;
        case DataKind::FruitTree: Network::PlantFruitTreeReq(opIndex, id, rect.x, rect.y); break;
        case DataKind::Decorate: Network::PlaceAdorningReq(opIndex, id, rect.x, rect.y); break;
        default: logWarn("ShopPanel: no place request for " + std::to_string(id)); break;
    }
    RefreshItemInfo();
}

void ParasiteCreate(const BuildingRecord* record, SceneObject* object, int64_t id, BaseModel* pen) {
    if (!record || !object || !pen || record->kind != DataKind::Animal) return;
    // The animal draws its own fresh operation index.
    AnimalModel* animal = AnimalModel::CreateAnimalModel(object, id, 0, 0, 0, pen->rect.x, pen->rect.y, false);
    if (!animal || !static_cast<HabitatModel*>(pen)->AddDependModel(animal, 0)) {
        logError("ShopPanel: the animal " + std::to_string(id) + " found no place in its pen");
        if (animal) ModelCtrl::RemoveModel(animal);
        PoolCtrl::DespawnObject(object, 0);
        return;  // nothing stands: nothing is paid
    }
    CommonUtils::DeductionConsume(record->consume);
    if (FarmData* farm = UserInfo::GetFarmData()) UserInfo::IncreaseBuildingCount(*farm, id);
    Network::PlantAnimalReq(animal->index, pen->objId, id);
    RefreshItemInfo();
}

void BuildingCreateCB(const BuildingCbData& data) {
    const BuildingRecord* r = data.info;
    if (r && !UserInfo::IsHomeFarm()) {  // the drop's land was on the own farm
        logWarn("ShopPanel: the bought " + std::to_string(r->id) + " is not placed on a visited farm");
        r = nullptr;
    }
    SceneObject* object = r ? NewObjectFor(*r) : nullptr;
    if (object) {
        PlaceAt(object, CellCentre({data.rect.x, data.rect.y}, {}));
        BuildingCreate(object, r, data.rect, TimerCtrl::GetCurTime());
        if (IsFence(*r)) ProcessDecorateWall(object, r->id, std::nullopt, data.cell);
        if (IsWater(*r)) ProcessDecorateWater(object, r->id, std::nullopt, data.cell);
    }
    ReopenAfterPlacement();
}

void ParasiteCreateCB(const ParasiteCbData& data) {
    const BuildingRecord* r = BuildingInfo::GetItemInfoById(data.itemid);
    BaseModel* pen = data.habitatModel.Get();
    if (r && !PenRefuses(*r, pen)) {
        if (SceneObject* object = NewObjectFor(*r)) ParasiteCreate(r, object, r->id, pen);
    } else {
        logWarn("ShopPanel: the bought animal " + std::to_string(data.itemid) + " has no pen to go into");
    }
    ReopenAfterPlacement();
}

void ConsumeBuyCancel() { ReopenAfterPlacement(); }

void RefreshItemInfo() {
    if (refreshProduct != 0) RedrawPlacedRow(refreshProduct);
    refreshProduct = 0;
}

// ---- the guide's rule for a drop --------------------------------------------------------------

bool TutorialFieldDropAllowed(int64_t id, CellCoord cell) {
    if (id != kGuideField || UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) != 1 ||
        MainScene::IsOnAssignPos(cell))
        return true;
    SceneToast(cell, {}, kGuideSlotRefusal);
    return false;
}

// ---- joins of fences and water ----------------------------------------------------------------

void ShowDecorateWallPart(SceneObject* object, int part, bool show) {
    DecorateJoins::ShowFenceJoint(object, part, show);
}

void ProcessDecorateWall(SceneObject* object, int64_t id, std::optional<CellCoord> previous,
                         std::optional<CellCoord> current) {
    DecorateJoins::MoveFence(DecorateJoins::Preview(id, object), previous, current);
}

void ProcessDecorateWater(SceneObject* object, int64_t id, std::optional<CellCoord> previous,
                          std::optional<CellCoord> current) {
    DecorateJoins::MoveWater(DecorateJoins::Preview(id, object), previous, current);
}

// ---- reading the state --------------------------------------------------------------------------

bool IsPlace() { return isPlace; }
SceneObject* GetDragProduct() { return m_tDragProduct.Get(); }

}  // namespace ShopPanel
