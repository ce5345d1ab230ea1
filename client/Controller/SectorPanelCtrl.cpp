// The action panel itself: its layouts, pages and badges, the held and the dragged icon, the touch
// handlers with the sweep's step for each kind (planting, crop and animal harvests, feeding,
// clearing, blasting, the fruit trees) and the buy pop-up's callbacks. It holds the panel's one
// state, its kind and object among it. The workshop queue part is in SectorPanelMillQueue.cpp and
// reads the panel's workshop through SectorPanelState.h.
#include "Controller/SectorPanelCtrl.h"

#include <algorithm>
#include <array>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/IconCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SectorPanelState.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Logic/Network.h"
#include "Model/AnimalModel.h"
#include "Model/CropTreeModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "Model/MineModel.h"
#include "Model/ObstacleModel.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "Utils/JsonReader.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/ProductInfoTips.h"
#include "platform/CoroutineRunner.h"
#include "platform/GestureService.h"
#include "platform/SceneGraph.h"
#include "platform/TouchManager.h"
#include "platform/TweenService.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace SectorPanelCtrl {
namespace {

// ShowPanel clamps its panel type to 1..5 with this, and `m_layouts` has one element more so that
// a size indexes it directly.
constexpr int kMaxSlots = 5;
constexpr float kDragDeadZone = 4;  // screen pixels from the drag start before a move acts
// Its address serves as the owner key of the coroutines started here; the value has no meaning.
const int m_taskOwner = 0;

// The nodes of one panel size as found by InitPanel. They are held as references, so code asks
// `Get()` at each use and copes with null when a node was not in the prefab or has gone.
struct Layout {
    ObjectRef root, pageTurn, dots;
    std::vector<ObjectRef> slots;
};

// ---- nodes --------------------------------------------------------------------------------------
ObjectRef m_sectorItems, m_millPanel;
ObjectRef m_dragIcon, m_dragIconImage, m_dragCount, m_dragNum;
std::array<Layout, kMaxSlots + 1> m_layouts;  // by size, [1] to [5]

// ---- state ----------------------------------------------------------------------------------------
SectorOperType m_operType = SectorOperType::None;
int curPanelType = 0;
SectorPages m_allPageInfo;
int m_iCurPage = 1;
ModelCtrl::ModelRef selectModel;  // the object the panel was opened for, gone with its farm
Layout* goCurPanel = nullptr;  // the shown layout
ObjectRef goSlectItem;         // the held slot
// Parsed from the held slot's name at the press, 0 when the name is no number. It stays set after
// the release, so `goSlectItem`, not this id, tells whether something is held.
std::int64_t selectItemId = 0;
DataKind selectItemType = DataKind::None;
// The answer of HeldAvailable at the press. While it is false On_Drag returns at once, so a locked
// or useless icon neither moves nor acts.
bool m_isDragAvailable = false;
// Set by the first accepted On_Drag, even inside the dead zone. It keeps the slot button's own
// release from clearing the held slot during a drag.
bool m_isDragging = false;
Vec2 startPosition;
// Window position of the running touch, empty once the finger is up. The delayed tip uses it both
// as its place and as the sign that the press still lasts.
std::optional<Vec2> m_curTouchPos;
// Units left in the current hold: loaded from the backpack at the press, then replaced by the
// amount that each feeding returns.
std::int64_t m_dragProductAmout = 0;
// Notes that this drag picked at least one fruit, so the touch up triggers the scene's click once
// more.
bool isHarvestFruit = false;
// 1 while the handlers are registered, 0 otherwise; with it a repeated add or remove has no
// effect.
int touchListenerIndex = 0;
std::uint64_t m_releaseSerial = 0;  // a newer press or release cancels a pending release clear
// The arguments of the last ShowPanel call without place and zoom, noted before the panel type is
// clamped, so the size is the one asked for.
std::optional<ShowRequest> g_lastShow;

// ---- small helpers ----------------------------------------------------------------------------------

DataKind KindOf(const ConfigRecord* r) { return r ? r->kind : DataKind::None; }

const BuildingRecord* BuildingOf(std::int64_t id) {
    const ConfigRecord* r = DataCtrl::GetDataInfoById(id);
    return r ? r->AsBuilding() : nullptr;
}

// IsItemUnlock answers with an optional, and an empty one differs from false: an item without an
// answer does not count as locked.
bool IsLocked(std::int64_t id) { return DataCtrl::IsItemUnlock(id) == std::optional<bool>(false); }

void SetGrey(SceneObject* node, bool grey) {
    if (!node) return;
    if (Image* img = node->GetComponent<Image>())
        img->material = grey ? MainScene::GetGrayImgMaterial() : MainScene::GetDefaultImgMaterial();
}

void SetNum(SceneObject* node, std::int64_t amount) {
    if (!node) return;
    if (Text* t = node->GetComponent<Text>()) t->text = std::to_string(amount);
}

// `selectModel` may refer to any kind of object, so the type is tested before the static_cast.
// Null also when the object is gone.
HabitatModel* PanelPen() {
    BaseModel* model = selectModel.Get();
    return model && model->mType == ModelType::Habitat ? static_cast<HabitatModel*>(model) : nullptr;
}

// The backpack amount a seed's or an item's count badge shows.
std::int64_t BadgeAmount(const ConfigRecord* info) {
    // A seed's badge counts the product its record names, while any other kind is counted under
    // its own id. Without a record, or without a building part, the amount of id 0 is asked for.
    if (KindOf(info) == DataKind::CropTree) {
        const BuildingRecord* b = info->AsBuilding();
        return UserInfo::GetAmountInBackpack(b ? b->product_id : 0);
    }
    return UserInfo::GetAmountInBackpack(info ? info->id : 0);
}

// Uid of the farm whose data is current, or 0 with no data loaded. It is noted when a buy pop-up
// opens and compared again when the purchase comes back.
std::int64_t FarmUid() {
    const UserDataPtr data = UserInfo::GetCurUserData();
    return data ? data->userbase.uid : 0;
}

// A noted object is still the one on the farm on screen: the farm is the one it was noted on
// and the object is still registered in its list under the same server id.
bool StillOnFarm(const BaseModel* model, ModelCtrl::List list, std::int64_t objId, std::int64_t farmUid) {
    if (!model || farmUid != FarmUid() || !UserInfo::IsHomeFarm()) return false;
    const ModelCtrl::ModelList& models = ModelCtrl::GetList(list);
    // The pointer may be stale by now, so it is first searched for in the list by value and
    // dereferenced for its id after that; the order of the two tests matters. Comparing the id as
    // well rules out a new object that got the same address.
    return std::ranges::find(models, model) != models.end() && model->objId == objId;
}

std::vector<HarvestItem> AsHarvestItems(const std::vector<RewardItem>& rewards) {
    std::vector<HarvestItem> items;
    for (const RewardItem& r : rewards) items.push_back({r.id, r.count});
    return items;
}

bool GuideBelow(TutorialIndex stage, std::int64_t step) { return UserInfo::GetTutorialDataIndex(stage) < step; }

// ---- the listener ------------------------------------------------------------------------------------

void AddTouchEventListener() {
    if (touchListenerIndex == 1) return;
    GestureHandlers handlers;
    handlers.On_TouchStart = On_TouchStart;
    handlers.On_DragStart = On_DragStart;
    handlers.On_Drag = On_Drag;
    handlers.On_DragEnd = On_DragEnd;
    handlers.On_TouchUp = On_TouchUp;
    TouchManager::DefineModule(kListener, std::move(handlers));
    TouchManager::addTouchEventListener(kListener);
    touchListenerIndex = 1;
}

void RemoveTouchEventListener() {
    if (touchListenerIndex == 0) return;
    TouchManager::removeTouchEventListener(kListener);
    touchListenerIndex = 0;
}

// ---- drawing ------------------------------------------------------------------------------------

void HideLayout() {
    // The kind, the held slot and the listener are left as they are: a layout can be hidden in
    // mid-drag, and the touch handlers still carry that drag to its end.
    if (goCurPanel)
        if (SceneObject* root = goCurPanel->root.Get()) root->SetActive(false);
    goCurPanel = nullptr;
    m_iCurPage = 1;
}

void ShowCurPageDots() {
    if (!goCurPanel) return;
    SceneObject* row = goCurPanel->dots.Get();
    if (!row) return;
    const std::size_t pages = m_allPageInfo.size();
    for (std::size_t i = 0; i < row->ChildCount(); ++i) {
        SceneObject* dot = row->Child(i);
        const bool shown = i < pages;
        dot->SetActive(shown);
        if (!shown) continue;
        // Dots count from 0 and pages from 1, hence the + 1: on page 2 of 3, dot 1 shows its Focus
        // node while dots 0 and 2 show Normal.
        const bool focus = static_cast<int>(i) + 1 == m_iCurPage;
        if (SceneObject* n = dot->Find("Normal")) n->SetActive(!focus);
        if (SceneObject* f = dot->Find("Focus")) f->SetActive(focus);
    }
}

// Wraps round after the last page: with 3 pages, 1 goes to 2, 2 to 3 and 3 back to 1. An empty
// page list gives 1 as well.
int GetNextPageIndex() {
    const int pages = static_cast<int>(m_allPageInfo.size());
    return m_iCurPage >= pages ? 1 : m_iCurPage + 1;
}

// Whether the held icon may act: feed while an animal of the pen is hungry, the pen's harvest
// entry while one is full, a seed or recipe once unlocked.
bool HeldAvailable() {
    if (m_operType == SectorOperType::Habitat) {
        const HabitatModel* pen = PanelPen();
        if (selectItemType == DataKind::Processed) return pen && pen->IsExistHungryAnimal();
        // `kSickle` is let through without asking the pen, so it can be dragged even when no
        // animal is full.
        if (selectItemId != kSickle) return pen && pen->IsExistFullAnimal();
        return true;
    }
    // Locks matter for recipes in a workshop and seeds on a field; tools and the remaining panel
    // kinds fall through to true.
    if ((selectItemType == DataKind::Processed && m_operType == SectorOperType::Mill) ||
        (selectItemType == DataKind::CropTree && m_operType == SectorOperType::Field))
        return !IsLocked(selectItemId);
    return true;
}

// Clears the held slot 0.1 s after a button release if the serial is still the one noted at the
// start. Started with 4 while a new press has since made it 5, it does nothing, so an old timer
// cannot drop a newly held slot.
Coroutine DelayReleaseSelectItem(std::uint64_t serial) {
    co_await WaitSeconds(0.1);
    if (serial == m_releaseSerial) goSlectItem = ObjectRef();
}

Coroutine DelayShowProductInfoTips() {
    co_await WaitSeconds(0.04);
    // The press may have ended during the wait, so both the touch and the held slot are looked at
    // again; kind and id are also read now rather than passed in.
    if (!m_curTouchPos || !goSlectItem) co_return;
    const bool recipe = selectItemType == DataKind::Processed && m_operType == SectorOperType::Mill;
    const bool seed = selectItemType == DataKind::CropTree && m_operType == SectorOperType::Field;
    if (!recipe && !seed) co_return;
    ProductTipData data;
    // For the two kinds that get this far HeldAvailable depends on the lock alone, so "not
    // available" means "locked" here and the tip tells about the unlocking.
    data.type = !m_isDragAvailable ? ProductTipType::UnlockInfo
                                   : (recipe ? ProductTipType::ProcessMaterialInfo : ProductTipType::CropPlantInfo);
    data.id = selectItemId;
    data.pos = {m_curTouchPos->x, m_curTouchPos->y, 0};
    ProductInfoTips::Show(std::move(data));
}

Coroutine CloseAfter(double seconds) {
    co_await WaitSeconds(seconds);
    ClosePanel();
}

// One axis of the count badge's flight onto the dragged icon (each axis has its own easing).
void BadgeAxisTween(SceneObject& badge, int axis, float end, TweenService::Ease ease) {
    // Two static addresses serve as the tween keys, one for each axis, so that the flights along x
    // and y carry different keys.
    static const char keys[2] = {};
    TweenService::TweenTarget target;
    target.key = &keys[axis];
    // The closures hold an ObjectRef instead of a pointer: a badge destroyed in mid-flight reads
    // as zero, is not written to and is reported as no longer alive.
    target.get = [ref = ObjectRef(&badge), axis] {
        const SceneObject* o = ref.Get();
        const Vec2 p = o ? o->AnchoredPosition() : Vec2{};
        return TweenService::Floats{axis == 0 ? p.x : p.y};
    };
    target.set = [ref = ObjectRef(&badge), axis](const TweenService::Floats& v) {
        if (SceneObject* o = ref.Get()) {
            // The position is read afresh at each step and one axis replaced, because the other
            // tween is moving the other axis of the same node at the same time. Writing back a
            // position kept from the start would undo its progress.
            Vec2 p = o->AnchoredPosition();
            (axis == 0 ? p.x : p.y) = v[0];
            o->SetAnchoredPosition(p);
        }
    };
    target.alive = [ref = ObjectRef(&badge)] { return ref.Get() != nullptr; };
    TweenService::To(std::move(target), {end}, 0.14, ease);
}

// ---- the steps of a sweep --------------------------------------------------------------------------

MapRect UnitRect(CellCoord cell) { return MapRect::New(cell.x, cell.y, 1, 1); }

// The buy pop-up for what an action lacks; `target` tells whether the object of the action is
// still there to act on (asked at the press: nothing is bought for an object gone meanwhile).
void OpenBuyWindow(ConsumeList materials, void (*callback)(const std::any&), std::any cbdata,
                   BaseModel* (*target)(const std::any&)) {
    MaterialBuyData data;
    data.type = 2;
    data.materials = std::move(materials);
    data.callback = callback;
    // The check takes its own copy of `cbdata` here; this has to come before the move below, which
    // leaves the local value unusable.
    data.subject.check = PaidSubject::While([cbdata, target] { return target(cbdata) != nullptr; });
    data.cbdata = std::move(cbdata);
    MaterialBuyWindow::Show(std::move(data));
}

// Plants the seed on the empty field: the cost paid, the crop standing, the request sent.
void Plant(const BuildingRecord* seed, HabitatModel* field, Vec2 touch) {
    // The cost is taken before the crop is built and given back if planting fails. The operation
    // index drawn next goes both into the new model and into the request, so the two belong to one
    // operation.
    CommonUtils::DeductionConsume(seed->consume);
    const std::int64_t index = UserInfo::GetOpIndex();
    CropTreeModel* crop = CropTreeModel::CreateCropTreeModel(seed->id, TimerCtrl::GetCurTime(), 0, index, 0, 0,
                                                             false, field);
    // Either no crop was created or the field did not take it. In the second case the crop already
    // exists, so it is unregistered and its object returned to the pool before the goods are put
    // back.
    if (!crop || !field->AddDependModel(crop, 0)) {
        logError("SectorPanelCtrl: crop " + std::to_string(seed->id) + " could not be planted on field " +
                 std::to_string(field->objId));
        if (crop) {
            // The object pointer is taken before RemoveModel, after which the model is not touched
            // again. The harvest, the obstacle and the fruit tree keep the same order: copy what
            // is needed, remove the model, despawn the object.
            SceneObject* object = crop->m_tObj;
            ModelCtrl::RemoveModel(crop);
            PoolCtrl::DespawnObject(object);
        }
        CommonUtils::AddConsume(seed->consume);
        return;
    }
    MainMenu::ShowFeedAnim(seed->id, touch);
    Network::PlantCropsReq(index, field->objId, seed->id);
    SoundCtrl::PlayMusic("sound_crops");
}

// Acts on the field under the finger: a held seed is planted if the field is empty, a held tool
// harvests the crop if it is ripe. Whatever else is under the finger or in the hand is passed over
// without a message.
void FieldStep(CellCoord cell, Vec2 touch) {
    ProductInfoTips::HideObj();
    BaseModel* found = ModelCtrl::FindModelByCellAndType(UnitRect(cell), ModelType::Habitat);
    // Fields share `ModelType::Habitat` with the animal pens, so the id tells a field from the
    // others.
    if (!found || found->id != 2101001) return;
    auto* field = static_cast<HabitatModel*>(found);
    if (selectItemType == DataKind::CropTree) {
        if (!field->GetDependModels().empty()) return;
        const BuildingRecord* seed = BuildingOf(selectItemId);
        if (!seed) return;
        // An empty optional and an empty list both mean that nothing is lacking.
        const std::optional<ConsumeList> missing = CommonUtils::CheckConsumeEnough(seed->consume);
        if (missing && !missing->empty()) {
            // The whole panel ends before the pop-up opens. Seed, field and touch are locals, so
            // clearing the panel's state does not affect the data handed to the pop-up.
            ClosePanel();
            OpenBuyWindow(*missing, &BuyCropCb, BuyCropData{seed, field, touch, field->objId, FarmUid()}, &FieldToPlant);
            return;
        }
        // The layout is hidden but the hold and the listener remain, so the same drag goes on to
        // plant the next fields it crosses.
        CloseSectorPanel();
        Plant(seed, field, touch);
        if (GuideBelow(TutorialIndex::PlantCrop, 2)) MainScene::StartGuide();
        return;
    }
    if (selectItemType != DataKind::Tool || field->GetDependModels().empty()) return;
    // The crop is taken to be the first dependent of the field; a dependent of another class gives
    // null and ends the step.
    auto* crop = dynamic_cast<CropTreeModel*>(field->GetDependModels().front());
    if (!crop || !crop->info) return;
    const std::vector<HarvestItem> rewards = crop->info->harvest_items.value_or(std::vector<HarvestItem>{});
    // This and the ripeness test come before any change, so with a full storage or an unripe crop
    // the field stays as it was.
    if (!CheckOverflow(rewards)) return;
    // The grown time must exceed the total: with a total of 60, a crop at 60 is refused and one at
    // 61 is harvested.
    if (crop->growtime <= crop->info->total_grow_time) return;
    crop->ShowHarvestAction();
    // Index, extra reward and object are copied out because the request and the reward effects
    // below run after the model has been removed.
    const std::int64_t index = crop->index;
    const std::optional<std::vector<RewardItem>> extra = crop->m_extraReward;
    SceneObject* object = crop->m_tObj;
    field->RemoveDependModel(crop);
    ModelCtrl::RemoveModel(crop);
    // The object outlives its model by 3 seconds, which leaves time for the harvest action started
    // above.
    PoolCtrl::DespawnObject(object, 3);
    CloseSectorPanel();
    Network::HarvestCropsReq(index, field->objId);
    CommonUtils::ShowRewardEffect(rewards, touch);
    if (extra && !extra->empty()) CommonUtils::ShowRewardEffect(AsHarvestItems(*extra), touch, true);
    SoundCtrl::PlayMusic("sound_harvest");
    if (GuideBelow(TutorialIndex::HarvestCrop, 3)) MainScene::StartGuide();
}

// Decides what the held icon means for the animal under the finger: feed if it equals the first
// `consume_1` item of the animal's record, the harvest entry if it equals the record's own id.
// On_Drag calls this on every move past the dead zone, so the stage tests decide whether a
// repeated call over one animal acts again.
void PenStep(const Gesture& g, CellCoord cell) {
    BaseModel* found = ModelCtrl::FindModelByCellAndType(UnitRect(cell), ModelType::Habitat);
    if (!found) return;
    auto* pen = static_cast<HabitatModel*>(found);
    auto* animal = dynamic_cast<AnimalModel*>(pen->GetDependModelByCellPos(cell));
    if (!animal || !animal->info) return;
    const BuildingRecord* record = animal->info;
    if (record->kind != DataKind::Animal) return;
    const bool isFeed = record->consume_1 && !record->consume_1->empty() &&
                        record->consume_1->front().itemid == selectItemId;
    if (isFeed) {
        if (animal->Stage() != AnimalStage::Hungry) return;
        // The count was loaded at the press and is renewed by FeedAnimal, so a sweep that uses the
        // last unit on one animal offers to buy a single unit at the next hungry one.
        if (m_dragProductAmout > 0) {
            FeedAnimal(pen->objId, animal, record, selectItemId, g.position);
            return;
        }
        // The hold is ended as if the finger had been lifted, so further moves are ignored while
        // the pop-up is open. The id is copied first, so that the pop-up's data does not hang on
        // the panel's state.
        const std::int64_t feed = selectItemId;
        On_TouchUp(g);
        OpenBuyWindow({{feed, 1}}, &BuyFeedCb,
                      BuyFeedData{pen->objId, animal, record, feed, g.position, animal->objId, FarmUid()}, &AnimalToFeed);
        return;
    }
    if (record->harvest_tool != 0 && record->id == selectItemId && animal->Stage() == AnimalStage::Full) {
        const std::vector<HarvestItem> rewards = record->harvest_items.value_or(std::vector<HarvestItem>{});
        if (!CheckOverflow(rewards)) return;
        // Unlike a harvested crop the animal stays registered, so its index and id can still be
        // read after the harvest for the request.
        const std::optional<std::vector<RewardItem>> extra = animal->Harvest();
        CommonUtils::ShowRewardEffect(rewards, g.position);
        Network::HarvestAnimalReq(animal->index, pen->objId, animal->objId);
        if (extra && !extra->empty()) CommonUtils::ShowRewardEffect(AsHarvestItems(*extra), g.position, true);
    }
    // Also reached when the held item was neither feed nor a matching harvest entry; the animal's
    // shown status is then refreshed without any other change.
    MainScene::UpdateModelStatus(animal);
}

// The touch is on the object the panel was opened for (its footprint or clear rectangle).
BaseModel* SelectedInClearArea(ModelType kind, CellCoord cell, Vec2 touch) {
    BaseModel* model = MainScene::GetSelectedModel();
    // This test is what allows the callers to static_cast the result to the class of the kind they
    // asked for; a null result stays null through the cast.
    if (!model || model->mType != kind) return nullptr;
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(touch);
    return point && model->IsInClearArea(cell, *point) ? model : nullptr;
}

// Shared by the drag step and the buy pop-up's callback. It takes one tool out of the backpack
// without checking the stock, so the caller must have made sure of it: the step by its count, the
// callback by the purchase.
void ClearObstacle(ObstacleModel* obstacle, std::int64_t tool) {
    obstacle->ShowClearModel();
    SceneObject* object = obstacle->m_tObj;
    const std::int64_t objId = obstacle->objId;
    ModelCtrl::RemoveModel(obstacle);
    PoolCtrl::DespawnObject(object, 5);
    Network::RemoveObstacleReq(UserInfo::GetOpIndex(), objId);
    UserInfo::InsertItemToBackpack(tool, -1);
}

void ObstacleStep(const Gesture& g, CellCoord cell) {
    auto* obstacle = static_cast<ObstacleModel*>(SelectedInClearArea(ModelType::Obstacle, cell, g.position));
    if (!obstacle) return;
    if (UserInfo::GetAmountInBackpack(selectItemId) >= 1) {
        ClearObstacle(obstacle, selectItemId);
        // The panel closes 0.2 s later, but the kind becomes None at once. Further moves of the
        // same drag then reach On_Drag's default case, so the tool is not used a second time
        // during the wait.
        DelayHideToolIcon();
        m_operType = SectorOperType::None;
        return;
    }
    // The layout stays open under the pop-up; the callback closes it once the purchase is through.
    // The mine and the fruit tree follow the same course.
    const std::int64_t tool = selectItemId;
    EndDrag();
    OpenBuyWindow({{tool, 1}}, &BuyObsClearToolCb, BuyToolData{tool, obstacle, obstacle->objId, FarmUid()},
                  &ObstacleToClear);
}

// No model is removed here, in contrast to a cleared obstacle: the mine plays its effect and stays
// registered, while the request goes out and one tool is booked off.
void Blast(MineModel* mine, std::int64_t tool) {
    mine->PlayMineEffect();
    Network::FireOreReq(UserInfo::GetOpIndex(), tool);
    UserInfo::InsertItemToBackpack(tool, -1);
}

void MineStep(CellCoord cell) {
    BaseModel* found = ModelCtrl::FindModelByCellAndType(UnitRect(cell), ModelType::SceneBuilding);
    // The mine is found by the cell under the finger, not by the selected model. The id picks it
    // out among the scene buildings, and the dynamic_cast confirms the class before use.
    auto* mine = found && found->id == 2301005 ? dynamic_cast<MineModel*>(found) : nullptr;
    if (!mine) return;
    if (UserInfo::GetAmountInBackpack(selectItemId) >= 1) {
        Blast(mine, selectItemId);
        DelayHideToolIcon();
        m_operType = SectorOperType::None;
        return;
    }
    const std::int64_t tool = selectItemId;
    EndDrag();
    OpenBuyWindow({{tool, 1}}, &BuyMineToolCb, BuyToolData{tool, mine, mine->objId, FarmUid()}, &MineToBlast);
}

void FruitTreeStep(const Gesture& g, CellCoord cell) {
    // The kind is derived from the held id itself, not from `selectItemType`. A consumable tool
    // clears the selected tree, a fruit tree id picks fruit, and a plain tool asks for the tree's
    // revival.
    switch (DataType::KindOfId(selectItemId)) {
        case DataKind::ConsumeTool: {
            auto* tree = static_cast<FruitTreeModel*>(SelectedInClearArea(ModelType::FruitTree, cell, g.position));
            if (!tree) return;
            if (UserInfo::GetAmountInBackpack(selectItemId) >= 1) {
                DelayHideToolIcon();
                ClearFruitTree(tree);
                m_operType = SectorOperType::None;
                return;
            }
            const std::int64_t tool = selectItemId;
            EndDrag();
            OpenBuyWindow({{tool, 1}}, &BuyFruitClearToolCb, BuyToolData{tool, tree, tree->objId, FarmUid()},
                          &TreeToClear);
            return;
        }
        case DataKind::FruitTree: {
            const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(g.position);
            if (!point) return;
            // The tree comes from this lookup by map point and held id, not from the selection. As
            // the kind is left unchanged afterwards, one drag can pick several fruits.
            const std::optional<ModelCtrl::HarvestFruit> fruit = ModelCtrl::GetHarvestFruit(*point, selectItemId);
            if (!fruit || !fruit->fruitTree || !fruit->fruitTree->info) return;
            FruitTreeModel* tree = fruit->fruitTree;
            const std::vector<HarvestItem> rewards = tree->info->harvest_items.value_or(std::vector<HarvestItem>{});
            // Room is checked for all rewards of the record before any is handed out, so a refused
            // harvest leaves the fruit on the tree.
            if (!CheckOverflow(rewards)) return;
            ShowHarvestItems(tree->info, g.position);
            tree->HarvestFruit(fruit->fruitIndex);
            isHarvestFruit = true;
            return;
        }
        case DataKind::Tool: {
            auto* tree = static_cast<FruitTreeModel*>(SelectedInClearArea(ModelType::FruitTree, cell, g.position));
            if (!tree) return;
            DelayHideToolIcon();
            HelpFruitTree(tree);
            m_operType = SectorOperType::None;
            return;
        }
        default: return;
    }
}

}  // namespace

// ---- what the workshop queue part reads (SectorPanelState.h) ---------------------------------------

MillModel* PanelMill() {
    // The kind is asked before the object, so after ClosePanel the queue part sees no workshop.
    // The type test covers a workshop panel that was opened with another object.
    BaseModel* model = m_operType == SectorOperType::Mill ? selectModel.Get() : nullptr;
    return model && model->mType == ModelType::Mill ? static_cast<MillModel*>(model) : nullptr;
}

SceneObject* MillRoot() { return m_millPanel.Get(); }

// ---- the panel ----------------------------------------------------------------------------------

void InitPanel(SceneObject* root) {
    // With no cell noted, the first field a drag reaches differs from the stored value and is
    // acted on.
    MainScene::SetCurDragModelCell(std::nullopt);
    if (!root) return;
    // A missing node is warned about once: its children are then looked up from a null base, which
    // returns null without a further message. Code that uses these nodes tests for null.
    auto need = [](SceneObject* base, std::string_view path) {
        SceneObject* found = base ? base->Find(path) : nullptr;
        if (!found && base)
            logWarn("SectorPanelCtrl: the panel has no node \"" + std::string(path) + "\", its part is left out");
        return found;
    };
    SceneObject* dragIcon = need(root, "DragIcon");
    m_dragIcon = ObjectRef(dragIcon);
    m_dragIconImage = ObjectRef(need(dragIcon, "Icon"));
    m_dragCount = ObjectRef(need(dragIcon, "CountPanel"));
    m_dragNum = ObjectRef(need(dragIcon, "CountPanel/Num"));
    if (dragIcon) dragIcon->SetActive(false);
    SceneObject* items = need(root, "SectorItems");
    m_sectorItems = ObjectRef(items);
    m_millPanel = ObjectRef(need(items, "MillPanel"));
    // The index is the layout's size, so element 0 stays unused. Each layout is reset first,
    // because a second call would otherwise append its slots to the old list.
    for (int size = 1; size <= kMaxSlots; ++size) {
        Layout& layout = m_layouts[size];
        layout = {};
        SceneObject* node = need(items, "SectorItem" + std::to_string(size));
        if (!node) continue;
        layout.root = ObjectRef(node);
        node->SetActive(false);
        if (SceneObject* slots = need(node, "Items"))
            for (std::size_t i = 0; i < slots->ChildCount(); ++i) {
                SceneObject* slot = slots->Child(i);
                layout.slots.emplace_back(slot);
                // The listeners are attached once and receive the pressed slot itself. What the
                // slot stands for is read from its name at the press, so turning pages needs no
                // new listeners.
                if (auto* button = slot->GetComponent<DragButton>()) {
                    button->AddPointDownListener([](SceneObject& s) { ItemSelected(s); });
                    button->AddReleaseLister([](SceneObject& s) { ReleaseSelectedItem(s); });
                }
            }
        // Too few slots are just reported; ShowCurPageInfo later skips the entries that have no
        // slot.
        if (static_cast<int>(layout.slots.size()) < size)
            logWarn("SectorPanelCtrl: layout " + std::to_string(size) + " has " + std::to_string(layout.slots.size()) +
                    " slots");
        SceneObject* pageTurn = need(node, "PageTurn");
        layout.pageTurn = ObjectRef(pageTurn);
        layout.dots = ObjectRef(need(pageTurn, "Dots"));
        if (SceneObject* button = need(pageTurn, "PageTurnBtn"))
            UiFuncUtil::AddUIButtonOnclick(button, [](SceneObject&) { PageTurnClick(); });
    }
}

SceneObject* ShowPanel(int panelType, SectorOperType operateType, Vec2 pos, BaseModel* model, SectorPages allPageInfo,
                       float curZoom) {
    // The pages are copied here because the argument is moved into the panel's state further down.
    g_lastShow = ShowRequest{panelType, operateType, model, allPageInfo};
    if (panelType < 1 || panelType > kMaxSlots) {
        logWarn("SectorPanelCtrl: a panel of " + std::to_string(panelType) + " slots is drawn with " +
                std::to_string(std::clamp(panelType, 1, kMaxSlots)));
        // The number indexes `m_layouts`, so it is forced into range: 7 is drawn with 5 slots and
        // 0 with 1.
        panelType = std::clamp(panelType, 1, kMaxSlots);
    }
    // Must run before the new layout is chosen: `goCurPanel` can name a single layout, so a size 5
    // still on screen would stay visible behind a newly opened size 3.
    HideLayout();
    selectItemId = 0;
    m_allPageInfo = std::move(allPageInfo);
    selectModel = ModelCtrl::ModelRef(model);
    m_operType = operateType;
    curPanelType = panelType;
    m_iCurPage = 1;
    Layout& layout = m_layouts[panelType];
    SceneObject* root = layout.root.Get();
    // Without a root node `goCurPanel` stays null and the result is null. No page is drawn then,
    // although the kind, the object and the listener are set.
    if (root) {
        goCurPanel = &layout;
        root->SetActive(true);
    }
    AddTouchEventListener();
    if (SceneObject* items = m_sectorItems.Get()) {
        items->SetLocalPosition({pos.x, pos.y, 0});
        items->SetLocalScale({curZoom, curZoom, 1});
    }
    if (operateType == SectorOperType::Mill) {
        ShowMillPart(model && model->mType == ModelType::Mill ? static_cast<MillModel*>(model) : nullptr);
        m_isDragging = false;
    } else {
        // A workshop part left from the panel shown before is ended for any other kind.
        EndMillPart();
    }
    ShowCurPageInfo();
    if (SceneObject* pageTurn = layout.pageTurn.Get()) {
        const bool paged = m_allPageInfo.size() > 1;
        pageTurn->SetActive(paged);
        SceneObject* row = layout.dots.Get();
        if (paged && row && row->ChildCount() > 0) {
            // The first dot is cloned until there is one for each page: with 2 dots and 4 pages,
            // two are added. They stay for later panels, and ShowCurPageDots hides those beyond
            // the page count.
            while (row->ChildCount() < m_allPageInfo.size()) {
                SceneObject& dot = SceneGraph::Clone(*row->Child(0), row);
                dot.SetActive(true);
                dot.SetLocalScale({1, 1, 1});
                dot.SetLocalPosition({});
            }
            ShowCurPageDots();
        }
    }
    if (operateType == SectorOperType::Mill && GuideBelow(TutorialIndex::ProduceFeed, 3))
        MainScene::StartGuide();
    return root;
}

const std::optional<ShowRequest>& LastShowRequest() { return g_lastShow; }

void ShowCurPageInfo() {
    if (!goCurPanel || m_iCurPage < 1 || m_iCurPage > static_cast<int>(m_allPageInfo.size())) return;
    const std::vector<SectorPageEntry>& page = m_allPageInfo[m_iCurPage - 1];
    const HabitatModel* pen = PanelPen();
    for (const SectorPageEntry& entry : page) {
        // Entry indexes count from 1. They must fit both the panel's size and the number of slots
        // found in the prefab, since either can be the smaller.
        if (entry.index < 1 || entry.index > curPanelType ||
            entry.index > static_cast<int>(goCurPanel->slots.size())) {
            logWarn("SectorPanelCtrl: entry " + entry.name + " names slot " + std::to_string(entry.index) +
                    " of a panel of " + std::to_string(curPanelType) + ": skipped");
            continue;
        }
        SceneObject* slot = goCurPanel->slots[entry.index - 1].Get();
        if (!slot) continue;
        // This name is what ties the slot to its entry: ItemSelected parses it as the item id when
        // the slot is pressed.
        slot->SetName(entry.name);
        slot->SetActive(true);
        SceneObject* content = slot->Find("Content");
        SceneObject* icon = content ? content->Find("Icon") : nullptr;
        if (icon)
            if (Image* img = icon->GetComponent<Image>()) {
                const Sprite* sprite = IconCtrl::GetIconById(entry.iconId);
                // A missing icon gives an empty sprite name, so a slot reused from another page
                // does not keep its earlier picture.
                img->sprite = sprite ? sprite->name : std::string();
            }
        CommonUtils::IconShakeEffect(content);
        const DataKind kind = KindOf(entry.info);
        if (SceneObject* badge = content ? content->Find("CountPanel") : nullptr) {
            const bool counted = kind == DataKind::CropTree || kind == DataKind::ConsumeTool || kind == DataKind::Processed;
            badge->SetActive(counted);
            if (counted) SetNum(badge->Find("Num"), BadgeAmount(entry.info));
        }
        bool grey = false;
        // The greying follows the rules that HeldAvailable applies to feed, harvest entries, seeds
        // and recipes. Change the two together, or an icon that looks usable will refuse to be
        // dragged.
        if (m_operType == SectorOperType::Habitat) {
            if (kind == DataKind::Processed) grey = !pen || !pen->IsExistHungryAnimal();
            // `entry.info` cannot be null here, because KindOf gives None for a null record.
            if (kind == DataKind::Tool && entry.info->id != kSickle) grey = !pen || !pen->IsExistFullAnimal();
        } else if (m_operType == SectorOperType::Mill ||
                   (m_operType == SectorOperType::Field && kind == DataKind::CropTree)) {
            grey = entry.info && IsLocked(entry.info->id);
        }
        SetGrey(icon, grey);
    }
    const int shown = static_cast<int>(page.size());
    // Slots above the number of entries are hidden: with 3 entries in a panel of 5, slots 4 and 5
    // go. A page is therefore expected to fill its slots from 1 upwards without gaps.
    for (int k = shown + 1; k <= curPanelType && k <= static_cast<int>(goCurPanel->slots.size()); ++k)
        if (SceneObject* slot = goCurPanel->slots[k - 1].Get()) slot->SetActive(false);
}

void PageTurnClick() {
    if (!goCurPanel || m_allPageInfo.empty()) return;
    m_iCurPage = GetNextPageIndex();
    ShowCurPageInfo();
    ShowCurPageDots();
}

void ItemSelected(SceneObject& slot) {
    ++m_releaseSerial;
    goSlectItem = ObjectRef(&slot);
    selectItemId = JsonReader::ParseInt(slot.Name()).value_or(0);
    selectItemType = KindOf(DataCtrl::GetDataInfoById(selectItemId));
    m_isDragAvailable = true;
    // The slot is hidden while the dragged icon stands in for it; EndDrag, On_TouchUp and
    // ClosePanel show it again.
    slot.SetActive(false);
    SceneObject* dragIcon = m_dragIcon.Get();
    if (dragIcon) {
        // Taking over the slot's place and the items' scale lets the dragged icon start where the
        // pressed one was, and being the last sibling it is drawn above the others.
        dragIcon->SetWorldPosition(slot.WorldPosition());
        dragIcon->SetAsLastSibling();
        if (SceneObject* items = m_sectorItems.Get()) dragIcon->SetLocalScale(items->LocalScale());
        dragIcon->SetName(std::to_string(selectItemId));
        dragIcon->SetActive(true);
        SceneObject* from = slot.Find("Content/Icon");
        if (SceneObject* image = m_dragIconImage.Get()) {
            Image* to = image->GetComponent<Image>();
            const Image* src = from ? from->GetComponent<Image>() : nullptr;
            if (to) to->sprite = src ? src->sprite : std::string();
            SetGrey(image, false);
        }
    }
    // Unlike the slot badges, a processed item is counted in a pen alone, where it is feed that
    // gets used up; a workshop recipe is dragged without a number.
    const bool counted = selectItemType == DataKind::CropTree || selectItemType == DataKind::ConsumeTool ||
                         (m_operType == SectorOperType::Habitat && selectItemType == DataKind::Processed);
    if (SceneObject* badge = m_dragCount.Get()) {
        badge->SetActive(counted);
        if (counted) {
            // The badge starts at (-30, -50) and reaches (0, 60) in 0.14 s. With y slowing down
            // and x speeding up, it flies along a curve rather than a straight line.
            badge->SetAnchoredPosition({-30, -50});
            BadgeAxisTween(*badge, 1, 60, TweenService::Ease::OutQuad);
            BadgeAxisTween(*badge, 0, 0, TweenService::Ease::InCubic);
        }
    }
    // Reset first, so that an item without a count does not inherit the stock of an earlier hold.
    m_dragProductAmout = 0;
    if (counted) {
        m_dragProductAmout = BadgeAmount(DataCtrl::GetDataInfoById(selectItemId));
        SetNum(m_dragNum.Get(), m_dragProductAmout);
    }
    // HeldAvailable reads the id and the kind set above, so it has to come after them. The greying
    // that follows replaces the plain look given to the icon while its picture was copied.
    m_isDragAvailable = HeldAvailable();
    SetGrey(m_dragIconImage.Get(), !m_isDragAvailable);
    CoroutineRunner::Start(&m_taskOwner, DelayShowProductInfoTips());
}

void ReleaseSelectedItem(SceneObject&) {
    // A real drag is ended by On_TouchUp, which still needs the held slot to recognise a dropped
    // recipe. The delayed clear serves a press that was let go without a drag.
    if (m_isDragging) return;
    CoroutineRunner::Start(&m_taskOwner, DelayReleaseSelectItem(++m_releaseSerial));
}

// Lets go of the held icon and leaves the layout, the kind and the listener alone. With
// `goSlectItem` empty, On_Drag ignores the rest of the finger's movement.
void EndDrag() {
    if (SceneObject* slot = goSlectItem.Get()) slot->SetActive(true);
    goSlectItem = ObjectRef();
    if (SceneObject* dragIcon = m_dragIcon.Get()) dragIcon->SetActive(false);
    m_isDragging = false;
}

void CloseSectorPanel() {
    // Noted before HideLayout clears the pointer. A field sweep calls this method for each field
    // it plants or harvests, and from the second call on the guide is not started again here.
    const bool wasShown = goCurPanel != nullptr;
    HideLayout();
    HideMillPart();
    if (wasShown && (UserInfo::GetTutorialDataIndex(TutorialIndex::ProduceFeed) == 1 ||
                     UserInfo::GetTutorialDataIndex(TutorialIndex::ProduceFeedQuicken) == 1))
        MainScene::StartGuide();
}

void ClosePanel() {
    HideLayout();
    // Runs while the kind and the object are still set, because PanelMill reads both; after the
    // resets below the queue part could no longer reach its workshop.
    EndMillPart();
    if (SceneObject* dragIcon = m_dragIcon.Get()) dragIcon->SetActive(false);
    if (SceneObject* slot = goSlectItem.Get()) slot->SetActive(true);
    goSlectItem = ObjectRef();
    m_isDragging = false;
    // From here on comes what CloseSectorPanel leaves standing: the kind, the object and the touch
    // listener.
    m_operType = SectorOperType::None;
    selectModel = ModelCtrl::ModelRef();
    RemoveTouchEventListener();
}

// Asks for a visible layout as well: after CloseSectorPanel the kind still stands, but the answer
// is false.
bool IsCurPanelType(SectorOperType kind) { return goCurPanel && m_operType == kind; }

SceneObject* GetSelectedItem() { return goSlectItem.Get(); }

SectorOperType GetOperType() { return m_operType; }

int GetCurPage() { return m_iCurPage; }

SceneObject* GetCurPanel() { return goCurPanel ? goCurPanel->root.Get() : nullptr; }

std::int64_t GetSelectItemId() { return selectItemId; }

bool IsDragAvailable() { return m_isDragAvailable; }

// ---- the touch handlers ------------------------------------------------------------------------

void On_TouchStart(const Gesture& g) { m_curTouchPos = MainMenu::GetWindowPosByScreenPos(g.position); }

void On_DragStart(const Gesture& g) {
    // A drag that did not begin on a slot has no held item and is left to others, here as in
    // On_Drag.
    if (!goSlectItem) return;
    if (m_operType == SectorOperType::Mill && GuideBelow(TutorialIndex::ProduceFeed, 3))
        MainScene::StartGuide();
    // A locked recipe never queues (its drag moves and its touch up are refused): the queue hears
    // no drag of it, so the slots do not preview it.
    if (m_operType == SectorOperType::Mill && selectItemType == DataKind::Processed && m_isDragAvailable)
        MillDragStart(selectItemId);
    startPosition = g.position;
}

void On_Drag(const Gesture& g) {
    if (!goSlectItem || !m_isDragAvailable) return;
    m_isDragging = true;
    // The distance is measured from the start of the drag, not from the last move: (3, 2) is about
    // 3.6 pixels and does nothing, (3, 3) is about 4.2 and acts. Coming back close to the start
    // pauses the action again.
    if ((g.position - startPosition).Length() < kDragDeadZone) return;
    const CellCoord cell = MainScene::GetCellPosByScreenPos(g.position);
    const Vec2 window = MainScene::GetWindowPosByScreenPos(g.position);
    if (m_operType == SectorOperType::Mill && selectItemType == DataKind::Processed)
        ProductInfoTips::SetPos(MainMenu::GetWindowPosByScreenPos(g.position));
    if (SceneObject* dragIcon = m_dragIcon.Get()) dragIcon->SetLocalPosition({window.x, window.y, 0});
    switch (m_operType) {
        case SectorOperType::Field:
            // Remembering the cell makes a field act once each time the finger enters it. The
            // other kinds are called on every move and rely on their own tests.
            if (MainScene::GetCurDragModelCell() == cell) return;
            MainScene::SetCurDragModelCell(cell);
            FieldStep(cell, g.position);
            return;
        case SectorOperType::Habitat: PenStep(g, cell); return;
        case SectorOperType::Obstacle: ObstacleStep(g, cell); return;
        case SectorOperType::Mine: MineStep(cell); return;
        case SectorOperType::FruitTree: FruitTreeStep(g, cell); return;
        case SectorOperType::Mill:  // a recipe drops on the workshop's queue at the touch up
            if (selectItemType == DataKind::Processed) MillDragMove(g.position);
            return;
        default: return;
    }
}

void On_DragEnd(const Gesture&) {
    // The queue's drag ends with every drag, also under a layout hidden mid-drag.
    if (m_operType == SectorOperType::Mill) MillDragEnd();
    if (!goCurPanel || !m_isDragAvailable || !m_isDragging) return;
    // The held slot is kept for On_TouchUp, which drops the recipe and shows the slot again.
    m_isDragging = false;
}

void On_TouchUp(const Gesture& g) {
    ProductInfoTips::HideObj();
    m_curTouchPos.reset();
    // Worked out before the slot is released. The queue part then hears of the recipe when
    // GetSelectedItem already gives null, with the id and the availability passed as values.
    const bool heldRecipe = goSlectItem && m_operType == SectorOperType::Mill && selectItemType == DataKind::Processed;
    if (SceneObject* slot = goSlectItem.Get()) slot->SetActive(true);
    goSlectItem = ObjectRef();
    if (heldRecipe) MillRecipeTouchUp(selectItemId, m_isDragAvailable, g.position);
    ++m_releaseSerial;
    if (SceneObject* dragIcon = m_dragIcon.Get()) dragIcon->SetActive(false);
    m_isDragging = false;
    // Feeding and harvesting change the stock and the animals' stages, so the badges and the
    // greying of the pen's page are drawn anew.
    if (m_operType == SectorOperType::Habitat) ShowCurPageInfo();
    if (isHarvestFruit) {
        // Cleared before the call, so that one harvest sweep triggers a single click even if the
        // call leads back here.
        isHarvestFruit = false;
        MainScene::ReTriggerClick();
    }
}

// ---- operations --------------------------------------------------------------------------------

bool CheckOverflow(const std::vector<HarvestItem>& rewards) {
    // Counts the units that need room: 2 of a crop together with 50 of id 10001 ask for 2.
    std::int64_t units = 0;
    for (const HarvestItem& r : rewards)
        if (r.id != 10001 && r.id != 10002 && r.id != 10003) units += r.count;
    // Currencies and experience take no room: they pass also a storage already over full.
    return units == 0 || UserInfo::CheckStorageOverflow(units);
}

void FeedAnimal(std::int64_t habitatObjid, AnimalModel* animalModel, const ConfigRecord*, std::int64_t feedId,
                Vec2 screenPos) {
    // Feed() can refuse, and then nothing is sent and no feed is taken from the backpack.
    if (!animalModel || !animalModel->Feed()) return;
    Network::FeedingAnimalReq(animalModel->index, habitatObjid, animalModel->objId);
    // The returned amount becomes the held stock, which PenStep looks at for the next animal.
    m_dragProductAmout = UserInfo::InsertItemToBackpack(feedId, -1);
    SetNum(m_dragNum.Get(), m_dragProductAmout);
    MainMenu::ShowFeedAnim(feedId, screenPos);
    MainScene::UpdateModelStatus(animalModel);
}

// Besides flying the icons this books the goods into the backpack, so it must run once for each
// harvest.
void ShowHarvestItems(const ConfigRecord* info, Vec2 position) {
    const BuildingRecord* record = info ? info->AsBuilding() : nullptr;
    if (!record || !record->harvest_items) return;
    for (const HarvestItem& r : *record->harvest_items) {
        MainMenu::ShowFlyIcon(position, r.id, r.count, false);
        UserInfo::InsertItemToBackpack(r.id, r.count);
    }
}

void ClearFruitTree(FruitTreeModel* model) {
    if (!model) return;
    // Both badges are hidden first, as the object stays in the scene for 5 seconds after the tree
    // has been removed.
    if (SceneObject* obj = model->m_tObj) {
        if (SceneObject* badge = obj->Find("Player")) badge->SetActive(false);
        if (SceneObject* help = obj->Find("Help")) help->SetActive(false);
    }
    model->ShowClearAction();
    SceneObject* object = model->m_tObj;
    const std::int64_t objId = model->objId;
    const BuildingRecord* record = model->info;
    ModelCtrl::RemoveModel(model);
    PoolCtrl::DespawnObject(object, 5);
    Network::WeedoutFruitTreeReq(UserInfo::GetOpIndex(), objId);
    // The tool booked off is the first `consume_1` item of the tree's own record, not the held id.
    // The record pointer was copied before the model's removal.
    if (record && record->consume_1 && !record->consume_1->empty())
        UserInfo::InsertItemToBackpack(record->consume_1->front().itemid, -1);
}

void HelpFruitTree(FruitTreeModel* model) {
    if (!model) return;
    // The tree stays on the farm: the request is noted in the user data and sent, and the tree
    // then shows its help icon.
    UserInfo::AddRevivetreesData(model->objId);
    Network::FruitTreeReviveReq(UserInfo::GetOpIndex(), model->objId);
    model->ShowHelpIcon();
}

// Closes the whole panel after the delay, not just the icon. It returns at once, so callers can
// still change the kind during the wait.
void DelayHideToolIcon() { CoroutineRunner::Start(&m_taskOwner, CloseAfter(0.2)); }

// ---- the buy pop-up's callbacks ----------------------------------------------------------------

BaseModel* FieldToPlant(const std::any& cbdata) {
    // Asked when the buy button is pressed and again by the callback, since the field may have
    // been planted or the farm left in between. The pointer form of any_cast gives null for data
    // of another type instead of throwing.
    const auto* d = std::any_cast<BuyCropData>(&cbdata);
    if (!d || !d->info || !StillOnFarm(d->fieldModel, ModelCtrl::List::Habitat, d->fieldObjId, d->farmUid)) return nullptr;
    auto* field = static_cast<HabitatModel*>(d->fieldModel);
    return field->GetDependModels().empty() ? field : nullptr;
}

BaseModel* AnimalToFeed(const std::any& cbdata) {
    // Hunger is not tested here: an animal fed in the meantime is left for Feed() to refuse.
    const auto* d = std::any_cast<BuyFeedData>(&cbdata);
    return d && StillOnFarm(d->animalModel, ModelCtrl::List::Animal, d->animalObjId, d->farmUid) ? d->animalModel : nullptr;
}

BaseModel* ObstacleToClear(const std::any& cbdata) {
    const auto* d = std::any_cast<BuyToolData>(&cbdata);
    return d && StillOnFarm(d->model, ModelCtrl::List::Obstacle, d->objId, d->farmUid) ? d->model : nullptr;
}

BaseModel* MineToBlast(const std::any& cbdata) {
    const auto* d = std::any_cast<BuyToolData>(&cbdata);
    // The mine is compared with the one model that GetMineModel returns instead of being searched
    // for in a list; the farm tests are those of StillOnFarm.
    BaseModel* mine = ModelCtrl::GetMineModel();
    return d && mine && mine == d->model && UserInfo::IsHomeFarm() && d->farmUid == FarmUid() ? mine : nullptr;
}

BaseModel* TreeToClear(const std::any& cbdata) {
    const auto* d = std::any_cast<BuyToolData>(&cbdata);
    return d && StillOnFarm(d->model, ModelCtrl::List::FruitTree, d->objId, d->farmUid) ? d->model : nullptr;
}

void BuyCropCb(const std::any& cbdata) {
    BaseModel* field = FieldToPlant(cbdata);
    if (!field) {
        log("SectorPanelCtrl: the field to plant is no longer on the farm; the bought goods stay");
        return;
    }
    // The cast and `d->info` cannot be null here, because FieldToPlant has just accepted the same
    // data.
    const auto* d = std::any_cast<BuyCropData>(&cbdata);
    if (const BuildingRecord* seed = d->info->AsBuilding()) Plant(seed, static_cast<HabitatModel*>(field), d->position);
}

void BuyFeedCb(const std::any& cbdata) {
    if (!AnimalToFeed(cbdata)) {
        log("SectorPanelCtrl: the animal to feed is no longer on the farm; the bought feed stays");
        return;
    }
    const auto* d = std::any_cast<BuyFeedData>(&cbdata);
    // The same step a drag takes, so a bought unit is booked, sent and shown in the same way.
    FeedAnimal(d->habitatObjid, d->animalModel, d->info, d->feedId, d->screenPos);
}

void BuyObsClearToolCb(const std::any& cbdata) {
    if (BaseModel* obstacle = ObstacleToClear(cbdata))
        ClearObstacle(static_cast<ObstacleModel*>(obstacle), std::any_cast<BuyToolData>(&cbdata)->itemid);
    else
        log("SectorPanelCtrl: the obstacle is no longer on the farm; the bought tool stays");
    // Runs in both cases, because the panel stayed open under the pop-up when the drag was ended.
    ClosePanel();
}

void BuyMineToolCb(const std::any& cbdata) {
    if (BaseModel* mine = MineToBlast(cbdata))
        Blast(static_cast<MineModel*>(mine), std::any_cast<BuyToolData>(&cbdata)->itemid);
    else
        log("SectorPanelCtrl: the mine is not on the farm on screen; the bought tool stays");
    ClosePanel();
}

void BuyFruitClearToolCb(const std::any& cbdata) {
    // No tool id is passed on, as ClearFruitTree takes it from the tree's record.
    if (BaseModel* tree = TreeToClear(cbdata))
        ClearFruitTree(static_cast<FruitTreeModel*>(tree));
    else
        log("SectorPanelCtrl: the tree is no longer on the farm; the bought tool stays");
    ClosePanel();
}

}  // namespace SectorPanelCtrl
