// The farm build: the whole farm on screen rebuilt from a farm record (every farm object
// recycled and made anew from its pool, the fixed parts reset and re-placed), with the objects
// the other concerns hold forgotten first, in one place.
#include <algorithm>
#include <string>
#include <string_view>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/WorkShopInfo.h"
#include "Model/AnimalModel.h"
#include "Model/CropTreeModel.h"
#include "Model/DecorateModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "Model/ObstacleModel.h"
#include "User/UserInfo.h"
#include "View/DecorateJoins.h"
#include "View/MainSceneState.h"
#include "View/SceneLoadingWindow.h"
#include "View/ShopPanel.h"
#include "platform/SkeletonAnimator.h"

using namespace MainSceneState;

namespace {

// Everything the other concerns hold of the farm on screen, before its models are recycled.
void ForgetFarmObjects() {
    SectorPanelCtrl::ClosePanel();  // a held icon would go on acting on the next farm
    ShopPanel::ForgetDrag();        // and a product carried from the shop be placed on it
    MainScene::CloseDraggingStatus();
    MainScene::HideProductStatus();
    ForgetTouchModel();  // its tint cleared: not greyed back into its pool
    dragModel = m_selectModel = {};
    ForgetStatusObjects();
}

// Step 2 of a build: every buyer hidden and unbound.
void RecycleBuyerModels() { ModelCtrl::RecycleAllNpcModel(); }

// ---- the farm build pieces ---------------------------------------------------------------------

std::string RecordName(const PlacedBuilding& r) {
    return "objId " + std::to_string(r.base.objId) + " id " + std::to_string(r.base.buildingId);
}

void Skip(const PlacedBuilding& r, std::string_view why) {
    logWarn("MainScene: farm record " + RecordName(r) + " " + std::string(why) + ", skipped");
}

// A fixed building takes the record's server id and, when movable, its place and rotation.
void PlaceSceneBuilding(const PlacedBuilding& r, const BuildingRecord& config) {
    BaseModel* building = ModelCtrl::FindSceneModelById(config.id);
    if (!building) return Skip(r, "names a fixed building the scene lacks");
    if (config.is_move == 1 && !MapCtrl::IsOnGrid(static_cast<int>(r.x), static_cast<int>(r.y)))
        return Skip(r, "stands off the grid");
    building->objId = r.base.objId;
    if (config.is_move != 1) return;
    building->MoveTo(static_cast<int>(r.x), static_cast<int>(r.y));
    building->SetModelRotate(r.rotate == 1 ? 1 : 0);
    if (auto pos = MapCtrl::GetPosByCellCoord(building->rect.x, building->rect.y)) building->m_tObj->SetAnchoredPosition(*pos);
    ModelCtrl::SetModelParent(building);
}

void ShowParcel(const PlacedBuilding& r) {
    const auto& parcels = ModelCtrl::GetList(ModelCtrl::List::Wasteland);
    const bool known = std::any_of(parcels.begin(), parcels.end(),
                                   [&](const BaseModel* m) { return m->objId == r.base.objId; });
    if (!known) return Skip(r, "names a parcel the scene lacks");
    ModelCtrl::EnableWasteland(r.base.objId);
}

// A pooled object under the world map, shown and named after its config id.
SceneObject* TakeObject(const std::string& pool, std::int64_t id) {
    SceneObject* object = PoolCtrl::GetPoolObject(pool, MainScene::GetModelsParent());
    if (!object) return nullptr;
    object->SetActive(true);
    object->SetName(std::to_string(id));
    return object;
}

// A new fence piece joins its same-id neighbours: those behind it show their joint toward it,
// it shows its own joints toward those in front of it.
void JoinFence(DecorateModel& piece) {
    DecorateJoins::MoveFence(DecorateJoins::Placed(piece), std::nullopt, CellCoord{piece.rect.x, piece.rect.y});
}

void AddCrop(HabitatModel* field, const PlacedBuilding& r, const Parasite& p) {
    CropTreeModel* crop = CropTreeModel::CreateCropTreeModel(p.buildingId, p.buildtime, p.objId, 0, r.x, r.y, true, field);
    if (!crop) return;
    if (!field->AddDependModel(crop, 0)) {
        logWarn("MainScene: field " + RecordName(r) + " has no room for crop " + std::to_string(p.objId) + ", skipped");
        SceneObject* object = crop->m_tObj;
        ModelCtrl::RemoveModel(crop);
        PoolCtrl::DespawnObject(object);
        return;
    }
    if (p.materials) crop->SetCropTreeExtraReward(*p.materials);
}

// An animal of a pen (kind 2202): a pooled object fed at the record's build time, then a
// dependant of the pen; one the pen cannot take goes back to its pool.
void AddAnimal(HabitatModel* pen, const PlacedBuilding& r, const Parasite& p) {
    const BuildingRecord* config = BuildingConfig(p.buildingId);
    SceneObject* object = config ? TakeObject(config->model, p.buildingId) : nullptr;
    if (!object) return;
    AnimalModel* animal = AnimalModel::CreateAnimalModel(object, p.buildingId, p.buildtime, p.objId, 0,
                                                         static_cast<int>(r.x), static_cast<int>(r.y), true);
    if (!animal) return PoolCtrl::DespawnObject(object);
    if (!pen->AddDependModel(animal, 0)) {
        logWarn("MainScene: pen " + RecordName(r) + " has no room for animal " + std::to_string(p.objId) + ", skipped");
        ModelCtrl::RemoveModel(animal);
        PoolCtrl::DespawnObject(object);
    }
}

void AddDependants(HabitatModel* habitat, const PlacedBuilding& r) {
    for (const auto& p : r.parasites) {
        switch (BuildingConfig(p->buildingId) ? DataType::KindOfId(p->buildingId) : DataKind::None) {
            case DataKind::CropTree: AddCrop(habitat, r, *p); break;
            case DataKind::Animal: AddAnimal(habitat, r, *p); break;
            default:
                logWarn("MainScene: dependant objId " + std::to_string(p->objId) + " id " + std::to_string(p->buildingId) +
                        " of " + RecordName(r) + " is no crop or animal, skipped");
        }
    }
}

void BuildMill(const PlacedBuilding& r, const BuildingRecord& config, std::int64_t now) {
    const bool site = r.base.buildtime > 0 && config.production_time > 0;
    SceneObject* object = TakeObject(site ? MillModel::kSitePool : config.model, config.id);
    if (!object) return;
    if (site) {
        const float half = static_cast<float>(config.width) / 2;
        object->SetLocalScale({half, half, 1});
        MillModel::ShowSiteLook(object, now - r.base.buildtime > config.production_time);
    }
    auto* mill = static_cast<MillModel*>(ModelCtrl::CreateModel(
        object, config.id, MapRect::New(r.x, r.y, config.width, config.height), r.base.objId, 0, false,
        static_cast<int>(r.rotate)));
    if (!mill) {
        if (site) object->SetName(MillModel::kSitePool);
        PoolCtrl::DespawnObject(object);
        return;
    }
    mill->SetBuildTime(r.base.buildtime);
    std::int64_t slots = r.maxobjects;
    if (slots < 0 || slots > config.slot_max) {
        slots = std::clamp<std::int64_t>(slots, 0, std::max<std::int64_t>(config.slot_max, 0));
        logWarn("MainScene: workshop " + RecordName(r) + " has " + std::to_string(r.maxobjects) + " queue slots, kept " +
                std::to_string(slots));
    }
    mill->m_slotAmount = slots;
    for (const auto& task : r.parasites) {
        if (task->buildingId <= 0) continue;
        const WorkShopRecord* recipe = WorkShopInfo::GetItemById(task->buildingId);
        const std::int64_t time = recipe ? recipe->time : 0;
        if (now - task->buildtime < time)
            mill->AddProcessItem(task->buildtime, task->buildingId, time, task->objId, 0);
        else
            mill->AddDepositItem(task->buildingId, task->objId);
    }
    if (!r.parasites.empty()) mill->RefreshDepositIcons();
    if (mill->processing.empty()) {
        mill->SetIdleStatus();
        mill->RefreshDepositIcons();
    }
}

void BuildFruitTree(const PlacedBuilding& r, const BuildingRecord& config) {
    SceneObject* object = TakeObject(config.model, config.id);
    if (!object) return;
    FruitList fruits;
    for (const auto& f : r.parasites) fruits.push_back({f->objId, f->buildingId, f->buildtime});
    if (!FruitTreeModel::CreateFruitTreeModel(object, config.id, r.base.buildtime, r.base.objId, 0, static_cast<int>(r.x),
                                              static_cast<int>(r.y), &fruits, false, true, false,
                                              static_cast<int>(r.rotate), UserInfo::GetReviveTreeByObjId(r.base.objId)))
        PoolCtrl::DespawnObject(object);
}

// Pens and fields, decorations and obstacles: a pooled object and its model, then the kind's steps.
void BuildPlaced(const PlacedBuilding& r, const BuildingRecord& config) {
    SceneObject* object = TakeObject(config.model, config.id);
    if (!object) return;
    BaseModel* model = ModelCtrl::CreateModel(object, config.id, MapRect::New(r.x, r.y, config.width, config.height),
                                              r.base.objId, 0, false, static_cast<int>(r.rotate));
    if (!model) {
        PoolCtrl::DespawnObject(object);
        return;
    }
    if (config.kind == DataKind::Habitat) AddDependants(static_cast<HabitatModel*>(model), r);
    if (config.kind == DataKind::Obstacle) MainScene::DelayNormalModel(static_cast<ObstacleModel*>(model));
    if (config.kind == DataKind::Decorate && config.connect_type == 1) JoinFence(*static_cast<DecorateModel*>(model));
}

// Step 4 for one record, by the kind of its config record.
void BuildRecord(const PlacedBuilding& r, std::int64_t now) {
    const BuildingRecord* config = BuildingConfig(r.base.buildingId);
    if (!config) return Skip(r, "has no building record");
    if (config->kind == DataKind::SceneBuilding) return PlaceSceneBuilding(r, *config);
    if (config->kind == DataKind::Wasteland) return ShowParcel(r);
    if (!MapCtrl::IsOnGrid(static_cast<int>(r.x), static_cast<int>(r.y))) return Skip(r, "stands off the grid");
    switch (config->kind) {
        case DataKind::Mill: return BuildMill(r, *config, now);
        case DataKind::FruitTree: return BuildFruitTree(r, *config);
        case DataKind::Habitat:
        case DataKind::Decorate:
        case DataKind::Obstacle: return BuildPlaced(r, *config);
        default: return Skip(r, "is of a kind the farm does not place");
    }
}

// Step 14: the own farm's achievement icon, or the visited farm's help-tree list.
void OwnOrVisited() {
    ForgetReviveTrees();
    if (UserInfo::IsHomeFarm()) {
        MainScene::RefreshAchievementIcon();
        return;
    }
    HideAchievementIcon();
    CollectReviveTrees();
}

}  // namespace

const BuildingRecord* MainSceneState::BuildingConfig(std::int64_t id) {
    const ConfigRecord* found = DataCtrl::GetDataInfoById(id);
    return found ? found->AsBuilding() : nullptr;
}

void MainScene::CreateUserScene(const FarmData& farm) {
    log("MainScene.CreateUserScene: " + std::to_string(farm.buildings.size()) + " records");
    ForgetFarmObjects();  // the models they point at are about to be recycled
    SceneLoadingWindow::ShowLoadingTips();
    ModelCtrl::ResetAllModelLayers();
    ModelCtrl::RecycleAllSceneModel();
    ModelCtrl::DisableAllWasteland();
    RecycleBuyerModels();
    const std::int64_t now = TimerCtrl::GetCurTime();
    for (const auto& record : farm.buildings) BuildRecord(*record, now);
    ModelCtrl::SetAllModelSibiling();
    RefreshOrderPanel();
    ResetOrderAndShipStatus();
    RefreshRabbitCar();
    if (const BoatOrderData* boat = UserInfo::GetBoatorderdata(); boat && boat->boatstate == 11)
        if (SceneObject* in = m_props.shipIn.Get())
            if (auto* skeleton = in->GetComponent<SkeletonAnimator>()) skeleton->SetAnimation(0, "action_idle", true);
    ModelCtrl::ProcessAllWaterDecorate();
    CoroutineRunner::Start(&m_taskOwner, delayAnimationFreezeCheck());
    SetShipPlay();
    SetBoatorderdataCDTime();
    SetRoadsideTip();
    SceneLoadingWindow::CloseWindow();
    StartGuide();
    OwnOrVisited();
    StartCloudsOnce();
}

void MainScene::DelayNormalModel(ObstacleModel* model) {
    const double delay = CommonUtils::RandomInt(0, 10000) / 10000.0;
    model->StartTask([model, delay]() -> Coroutine {
        co_await WaitSeconds(delay);
        model->ShowNormalModel();
    });
}

Coroutine MainScene::delayAnimationFreezeCheck() {
    co_await WaitSeconds(2);
    CullFarm(false);
}
