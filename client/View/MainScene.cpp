#include "View/MainScene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIRoot.h"
#include "Controller/UnLockCtrl.h"
#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ItemInfo.h"
#include "Data/StringConfig.h"
#include "Data/WastelandInfo.h"
#include "Data/WorkShopInfo.h"
#include "Logic/Network.h"
#include "Model/AnimalModel.h"
#include "Model/CropTreeModel.h"
#include "Model/DecorateModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "Model/MineModel.h"
#include "Model/NpcModel.h"
#include "Model/ObstacleModel.h"
#include "Model/SceneBuildingModel.h"
#include "Model/WastelandModel.h"
#include "User/FriendInfo.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/AchievementCompleteTips.h"
#include "View/LoginWindow.h"
#include "View/ChatPanel.h"
#include "View/DecorateJoins.h"
#include "View/DialogPanel.h"
#include "View/CommunityWindow.h"
#include "View/FriendPanel.h"
#include "View/MailBoxWindow.h"
#include "View/MainMenu.h"
#include "View/NpcBuyWindow.h"
#include "View/OrderBoard.h"
#include "View/PlayerInfoWindow.h"
#include "View/RoadsideStallWindow.h"
#include "View/ShipLoadWindow.h"
#include "View/ShipRankWindow.h"
#include "View/ShipWaitWindow.h"
#include "View/ShopPanel.h"
#include "View/StorageWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "View/WastelandOpenWindow.h"
#include "View/SceneLoadingWindow.h"
#include "View/TopUpWindow.h"
#include "View/TutorialNpcTalkWindow.h"
#include "View/TutorialRewardWindow.h"
#include "View/TutorialUIArrow.h"
#include "View/UpdateNameWindow.h"
#include "platform/AppEnvironment.h"
#include "platform/EventHub.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/SkeletonAnimator.h"
#include "platform/TouchManager.h"
#include "platform/TweenService.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

constexpr std::string_view kModule = "MainScene";
constexpr float kDesignWidth = UIRoot::screenWidth, kDesignHeight = UIRoot::screenHeight;
const int m_taskOwner = 0;  // owner of the scene's own timed tasks

// ---- page state --------------------------------------------------------------------------
int m_popWindowIndex = 0;
bool m_setUp = false;
bool m_isLoadEnd = false;       // the set-up's first farm build has run
bool m_SceneEnterEnd = false;   // the enter sequence has ended
ObjectRef m_page;               // the page's own rectangle
ObjectRef m_world;              // "WorldContent"
ObjectRef m_modelsParent;       // where pooled farm objects are taken (the world map)
ObjectRef m_statusPanel, m_longTapRing, m_sectorOperPanel;
std::string m_grayMaterial = UiFuncUtil::kGreyMaterial, m_defaultMaterial;
std::int64_t m_orderCancelCd = 0;
int m_cdCorIndex = 0;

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
} m_props;
ObjectRef m_achievementIcon;
BaseModel* m_cartModel = nullptr;  // fixed models live for the run
BaseModel* m_shipModel = nullptr;

// ---- the buyers' road ---------------------------------------------------------------------
ObjectRef m_walkParent, m_walkOutPos, m_walkOutPos2, m_walkInPos;
std::vector<std::pair<std::int64_t, ObjectRef>> m_npcNodes;

// ---- the farm build ---------------------------------------------------------------------------
int m_orderStatus = 0, m_shipStatus = 0;
bool m_cartRunning = false;  // the cart's delivery run (isPlayRabbitCar)
bool m_cloudPlaying = false;
std::vector<std::pair<std::int64_t, ObjectRef>> m_reviveModelTable;
bool m_reviveEffectRunning = false;  // the help-tree pulse task runs

// ---- the camera ---------------------------------------------------------------------------
MainScene::CameraState m_cam;
bool m_cameraReady = false;  // the set-up has placed the camera
TweenService::TweenId m_fixMove = 0;

// ---- the touch states ----------------------------------------------------------------------
BaseModel* m_touchModel = nullptr;   // under the finger since touch start, tinted
BaseModel* dragModel = nullptr;      // lifted by a long press
BaseModel* m_selectModel = nullptr;  // chosen by the last simple tap
bool isDragging = false;
bool startSingFinger = true;
Vec2 gestureMovePos;
Vec2 gestureSimpleTap;
std::optional<CellCoord> curDragModelCell;
std::uint64_t m_touchSerial = 0;  // counts touch starts; a ring task shows only for its own touch

BaseModel* m_selectStatusModel = nullptr;  // what the status panel counts down for
BaseModel* m_statusHolder = nullptr;       // the field or pen it stands in (none for the others)

void ForgetFarmObjects() {
    SectorPanelCtrl::ClosePanel();  // a held icon would go on acting on the next farm
    ShopPanel::ForgetDrag();        // and a product carried from the shop be placed on it
    MainScene::CloseDraggingStatus();
    MainScene::HideProductStatus();
    if (m_touchModel) ModelCtrl::ClearModelTouchColor(m_touchModel);  // not greyed back into its pool
    m_touchModel = dragModel = m_selectModel = m_selectStatusModel = m_statusHolder = nullptr;
}

// ---- the toast ----------------------------------------------------------------------------
TweenService::TweenId m_twSceneToast = 0;
std::uint64_t m_toastGeneration = 0;

// The node at `path` below `base`, or null with the path logged: the prefab lacks it and its
// part of the scene is left out.
SceneObject* Need(SceneObject* base, std::string_view path) {
    SceneObject* found = base ? base->Find(path) : nullptr;
    if (!found)
        logWarn("MainScene: the scene has no node \"" + std::string(path) + "\", its part is left out");
    return found;
}

Vec2 Anchored(SceneObject* node) { return node ? node->AnchoredPosition() : Vec2{}; }

SceneObject* SceneCamera() {
    if (!m_cameraReady || !UIRoot::IsBuilt()) return nullptr;
    return UIRoot::Instance().rectSceneCam;
}

const Camera* SceneCameraLens() {
    SceneObject* cam = SceneCamera();
    return cam ? cam->GetComponent<Camera>() : nullptr;
}

// ---- set-up pieces ---------------------------------------------------------------------------

void DefineGestureHandlers() {
    GestureHandlers h;
    h.On_TouchStart = &MainScene::On_TouchStart;
    h.On_TouchDown = &MainScene::On_TouchDown;
    h.On_TouchUp = &MainScene::On_TouchUp;
    h.On_DragStart = &MainScene::On_DragStart;
    h.On_Drag = &MainScene::On_Drag;
    h.On_DragEnd = &MainScene::On_DragEnd;
    h.On_PinchIn = &MainScene::On_PinchIn;
    h.On_PinchOut = &MainScene::On_PinchOut;
    h.On_PinchEnd = &MainScene::On_PinchEnd;
    h.On_DragStart2Fingers = &MainScene::On_DragStart2Fingers;
    h.On_Drag2Fingers = &MainScene::On_Drag2Fingers;
    h.On_DragEnd2Fingers = &MainScene::On_DragEnd2Fingers;
    h.On_LongTapStart = &MainScene::On_LongTapStart;
    h.On_LongTap = &MainScene::On_LongTap;
    h.On_LongTapEnd = &MainScene::On_LongTapEnd;
    h.On_SimpleTap = &MainScene::On_SimpleTap;
    h.On_DoubleTap = &MainScene::On_DoubleTap;
    TouchManager::DefineModule(std::string(kModule), std::move(h));
}

void AddGestureListeners() {
    TouchManager::addTouchEventListener(kModule);
    TouchManager::addPinchEventListener(kModule);
    TouchManager::add2FingersEventListener(kModule);
    TouchManager::addLongTapEventListener(kModule);
    TouchManager::addSampleTapEventListener(kModule);
}

void AddSceneListeners() {
    EventHub::AddListener(CustomMsgId::cmdLevelUpgrade, [](const EventArgs&) { MainScene::LevelUpgrade(); });
    EventHub::AddListener(CustomMsgId::cmdAchievementComplete, [](const EventArgs& args) {
        MainScene::AchiementCompleteNotify(EventHub::Arg<std::int64_t>(args, 0));
    });
    EventHub::AddListener(CustomMsgId::cmdRefreshAchievementIcon,
                          [](const EventArgs&) { MainScene::RefreshAchievementIcon(); });
}

std::string MaterialOf(SceneObject* node) {
    const Image* image = node ? node->GetComponent<Image>() : nullptr;
    return image ? image->material : std::string();
}

}  // namespace

void MainScene::BindScene(SceneObject* page) {
    m_page = ObjectRef(page);
    SceneObject* world = Need(page, "WorldContent");
    m_world = ObjectRef(world);
    m_modelsParent = ObjectRef(world);
    if (world) world->SetLocalScale(Vec3::One());

    if ((m_statusPanel = ObjectRef(Need(page, "GrowProgressPanel"))).Get()) {
        m_statusPanel.Get()->SetActive(false);
        if (SceneObject* clear = Need(m_statusPanel.Get(), "CdClearPanel/ClearBtn"))
            UiFuncUtil::AddUIButtonOnclick(clear, [](SceneObject&) { MainScene::ClearCDClick(); });
    }
    if ((m_longTapRing = ObjectRef(Need(page, "LongTapProgress"))).Get()) m_longTapRing.Get()->SetActive(false);
    if (SceneObject* grey = Need(page, "GrayImage")) m_grayMaterial = MaterialOf(grey);
    m_defaultMaterial = MaterialOf(Need(page, "DefaultImage"));
    m_sectorOperPanel = ObjectRef(Need(page, "SectorOperPanel"));
    if (!world) return;

    // The path points of the cart and the ship.
    auto pathPoints = [&](std::string_view root, std::vector<Vec2>& in, Vec2& stop, Vec2& out) {
        in.clear();
        if (SceneObject* ins = Need(world, std::string(root) + "/InPoints")) {
            for (std::size_t i = 0; i < ins->ChildCount(); ++i)
                in.push_back(ins->AnchoredPosition() + ins->Child(i)->AnchoredPosition());
            if (in.empty()) in.push_back(ins->AnchoredPosition());
        }
        stop = Anchored(Need(world, std::string(root) + "/StopPoint"));
        out = Anchored(Need(world, std::string(root) + "/OutPoint"));
    };
    pathPoints("RabbitCarRunPoints", m_props.cartIn, m_props.cartStop, m_props.cartOut);
    pathPoints("ShipRunPoints", m_props.shipIn_, m_props.shipStop, m_props.shipOut_);

    // Bound by path before the fixed buildings are made: making one renames its node.
    if (SceneObject* other = Need(world, "Layer_4/building_name_scene_other_rabbit_car")) {
        m_props.otherCart = ObjectRef(other);
        if (SceneObject* model = Need(other, "model"))
            if (auto* skeleton = model->GetComponent<SkeletonAnimator>()) {
                skeleton->ClearTracks();
                skeleton->SetAnimation(0, "action_normal", true);
            }
        other->SetActive(false);
    }
    m_props.ownCart = ObjectRef(Need(world, "Layer_4/building_name_scene_rabbit_car"));
    if (SceneObject* ship = Need(world, "Layer_4/building_name_scene_ship")) {
        m_props.ship = ObjectRef(ship);
        m_props.shipIn = ObjectRef(Need(ship, "model_in"));
        m_props.shipOut = ObjectRef(Need(ship, "model_out"));
        m_props.shipEmptyOut = ObjectRef(Need(ship, "model_empty_out"));
    }
    auto bindTip = [&](std::string_view path, Tip& into) {
        if (SceneObject* tip = Need(world, path)) into = {ObjectRef(tip), ObjectRef(Need(tip, "Icon")), ObjectRef(Need(tip, "Bg"))};
    };
    bindTip("Layer_4/building_name_scene_wharf/Tip", m_props.wharfTip);
    bindTip("Layer_3/building_name_scene_canteen/Tip", m_props.stallTip);
    m_props.toast = ObjectRef(Need(world, "SceneToast"));
    if (SceneObject* npc = Need(world, "TutorialNpc")) {
        m_props.tutorialNpc = ObjectRef(npc);
        m_props.tutorialSay = ObjectRef(Need(npc, "SayContent"));
        m_props.tutorialText = ObjectRef(Need(npc, "SayContent/Text"));
        m_props.tutorialNpcModel = ObjectRef(Need(npc, "model_npc"));
    }
    m_props.tutorialArrow = ObjectRef(Need(world, "TutorialArrow"));
    m_props.tutorialPlantField = ObjectRef(Need(world, "TutorialPlantField"));

    const ConfigValue* cancelCd = GolbalDataInfo::GetValueByKey("order_system_cancel_cd");
    m_orderCancelCd = cancelCd ? cancelCd->AsInt().value_or(0) : 0;

    std::vector<SceneObject*> layers;
    for (int i = 1; i <= ModelCtrl::kLayerCount; ++i) layers.push_back(Need(world, "Layer_" + std::to_string(i)));
    m_props.cloudTemplates.clear();
    m_props.cloudLanes.clear();
    if (SceneObject* cloud = Need(world, "Cloud")) {
        auto collect = [&](std::string_view name, std::vector<ObjectRef>& into) {
            if (SceneObject* holder = Need(cloud, name))
                for (std::size_t i = 0; i < holder->ChildCount(); ++i) into.emplace_back(holder->Child(i));
        };
        collect("Effect", m_props.cloudTemplates);
        collect("Panel", m_props.cloudLanes);
    }
    ModelCtrl::SetAllLayerModelParent(layers);
}

namespace {

// The view, curZoom and the pan bounds from the camera where it stands.
void Recompute() {
    const Camera* lens = SceneCameraLens();
    if (!lens) return;
    m_cam.m_curFov = CommonUtils::CalcCameraFov(MainScene::GetCameraPosition(), lens->Aspect());
    m_cam.curZoom = m_cam.m_curFov.width / kDesignWidth;
    m_cam.m_curMaxX = (MainScene::mapWidth - m_cam.m_curFov.width) / 2;
    m_cam.m_curMinX = -m_cam.m_curMaxX;
    m_cam.m_curMaxY = (MainScene::mapHeight - m_cam.m_curFov.height) / 2;
    m_cam.m_curMinY = -m_cam.m_curMaxY;
}

void CullFarm(bool force) {
    if (!SceneCamera()) return;
    const Vec3 at = MainScene::GetCameraPosition();
    ModelCtrl::ModelInScreenCheck({at.x, at.y}, {m_cam.m_curFov.width, m_cam.m_curFov.height}, force);
}

// Step 7: the camera at its start pose, its view from there.
void InitCamera() {
    if (!UIRoot::IsBuilt()) return;
    m_cameraReady = true;
    m_cam = MainScene::CameraState{};
    MainScene::SetCameraPosition(MainScene::kCameraStart);
    const Camera* lens = SceneCameraLens();
    if (lens) m_cam.m_curFov = CommonUtils::CalcCameraFov(MainScene::kCameraStart, lens->Aspect());
}

// The camera target of the enter sequence, by the own guide stages.
Vec3 EnterTarget() {
    auto stage = [](TutorialIndex i) { return UserInfo::GetTutorialDataIndex(i); };
    const std::int64_t mill = stage(TutorialIndex::OpenMill), order = stage(TutorialIndex::OrderPanel);
    if (mill == 1 || mill == 2 || stage(TutorialIndex::ProduceFeed) == 1 || stage(TutorialIndex::ProduceFeedQuicken) == 1 ||
        stage(TutorialIndex::ModifyName) == 1 || stage(TutorialIndex::VisitOther) == 1)
        return {-400, 920, MainScene::m_cameraTutorialDist};
    if (order == 1 || order == 2) {
        m_cam.distanceX = 80;
        m_cam.distanceY = 740;
        ModelCtrl::ShowLayer3Model();
        return {80, 740, MainScene::m_cameraTutorialDist};
    }
    const Vec3 at = MainScene::GetCameraPosition();
    return {at.x, at.y, MainScene::m_cameraTutorialDist};
}

// ---- the buyers ------------------------------------------------------------------------------

// Registers one buyer node with the registry as its buyer model.
void MakeBuyerModel(std::int64_t npcId, SceneObject* node) { ModelCtrl::CreateNpcModel(node, npcId, MapRect::New(0, 0, 1, 1)); }

// Step 2 of a build: every buyer hidden and unbound.
void RecycleBuyerModels() { ModelCtrl::RecycleAllNpcModel(); }

// ---- the farm build pieces ---------------------------------------------------------------------

const BuildingRecord* BuildingConfig(std::int64_t id) {
    const ConfigRecord* found = DataCtrl::GetDataInfoById(id);
    return found ? found->AsBuilding() : nullptr;
}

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
    m_reviveModelTable.clear();
    if (UserInfo::IsHomeFarm()) {
        MainScene::RefreshAchievementIcon();
        return;
    }
    if (SceneObject* icon = m_achievementIcon.Get()) icon->SetActive(false);
    if (auto* revives = UserInfo::GetReviveTreeData())
        for (const auto& rec : *revives)
            if (rec->state == 0)
                if (BaseModel* tree = ModelCtrl::GetFruitTreeByObjId(rec->objid))
                    m_reviveModelTable.emplace_back(rec->objid, ObjectRef(tree->m_tObj));
    if (!m_reviveModelTable.empty() && !m_reviveEffectRunning)
        CoroutineRunner::Start(&m_taskOwner, MainScene::ReviveTreeEffect());
}

std::string LevelNumeral(std::int64_t level) {
    switch (level) {
        case 1: return "I";
        case 2: return "II";
        case 3: return "III";
        default: return {};
    }
}

}  // namespace

MainScene::MainScene()
    : UIPage("UIView/fullscreen", "mainscene", "MainScene", UIType::FarmScene, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<MainScene> MainScene::New() { return std::make_unique<MainScene>(); }

MainScene* MainScene::Instance() { return UIPage::FindPage<MainScene>(kPageName); }

// ---- set-up ------------------------------------------------------------------------------------

void MainScene::Refresh() {
    if (m_setUp) return;  // the page is shown once; a second show sets nothing up again
    m_setUp = true;
    log("Refresh UI--->>" + (rootObject ? rootObject->Name() : std::string()));
    GestureService::SetLongTapTime(0.7);
    GestureService::SetDoubleTapTime(0.15);
    DefineGestureHandlers();
    AddGestureListeners();
    AddSceneListeners();
    if (rootObject) {
        rootObject->SetLocalPosition(Vec3{});
        rootObject->SetAsFirstSibling();
    }
    SoundCtrl::InitSound();
    BindScene(rootObject);
    InitCamera();
    InitSceneModel();
    m_cdCorIndex = 0;
    InitRotateRecycleOperate();
    SectorPanelCtrl::InitPanel(m_sectorOperPanel.Get());
}

void MainScene::InitSceneModel() {
    ModelCtrl::CreateInvalidAreaRect();
    InitSceneBuilding();
    InitWastelandBuilding();
    InitNpcModel();
    if (const FarmData* farm = UserInfo::GetFarmData())
        CreateUserScene(*farm);
    else
        CreateUserScene(FarmData{});
    SetLoadEnd();
    CoroutineRunner::Start(&m_taskOwner, ShowEnterSceneEffect());
}

void MainScene::InitSceneBuilding() {
    for (int layer : {2, 3, 4}) {
        SceneObject* container = ModelCtrl::GetLayerModelParent(layer);
        if (!container) continue;
        std::vector<ObjectRef> children;  // making a model may move a node to another layer
        for (std::size_t i = 0; i < container->ChildCount(); ++i) children.emplace_back(container->Child(i));
        for (const ObjectRef& ref : children) {
            SceneObject* child = ref.Get();
            const BuildingRecord* config = child ? BuildingInfo::GetSceneBuildindInfoByName(child->Name()) : nullptr;
            if (!config) continue;
            if (config->id == 2301001) {
                m_achievementIcon = ObjectRef(Need(child, "AchievementIcon"));
                if (SceneObject* icon = m_achievementIcon.Get()) icon->SetActive(UserInfo::IsExistWaitRewardAchi());
            }
            const std::string name = child->Name();
            child->SetName(std::to_string(config->id));
            const CellCoord cell = MapCtrl::GetClosestCellCoord(child->AnchoredPosition());
            BaseModel* model = ModelCtrl::CreateModel(child, config->id,
                                                      MapRect::New(cell.x, cell.y, config->width, config->height), 0, 0, false);
            if (!model) {
                logWarn("MainScene: fixed building \"" + name + "\" could not be made, left as a plain node");
                child->SetName(name);
                continue;
            }
            if (config->id == 2301004) m_cartModel = model;
            if (config->id == 2301007) m_shipModel = model;
            if (config->id == 2301001) static_cast<SceneBuildingModel*>(model)->PlayLoopAction("home_idle", true, 4.2);
        }
    }
}

void MainScene::InitWastelandBuilding() {
    SceneObject* world = GetWorldContent();
    SceneObject* reclaim = world ? world->Find("ReclaimWasteland") : nullptr;
    if (!reclaim) return;
    if (SceneObject* walls = reclaim->Find("EnclosingWall"))
        for (std::size_t i = 0; i < walls->ChildCount(); ++i)
            if (auto* tag = walls->Child(i)->GetComponent<SceneModelObjId>()) ModelCtrl::InsertWallObj(tag->objId, walls->Child(i));
    SceneObject* lands = reclaim->Find("Wasteland");
    for (std::size_t i = 0; lands && i < lands->ChildCount(); ++i) {
        SceneObject* land = lands->Child(i);
        auto* tag = land->GetComponent<SceneModelObjId>();
        const BuildingRecord* config = tag ? BuildingConfig(tag->buildingId) : nullptr;
        if (!config) continue;
        const WastelandRecord* relation = WastelandInfo::GetItemById(tag->buildingId);
        if (!relation) {  // no anchor to stand at
            logWarn("MainScene: parcel " + std::to_string(tag->buildingId) + " has no wasteland record, skipped");
            continue;
        }
        ModelCtrl::CreateWastelandModel(land, tag->buildingId, MapRect::New(relation->x, relation->y, config->width, config->height),
                                        tag->objId, config, relation);
    }
}

void MainScene::InitNpcModel() {
    constexpr std::string_view kBuyer = "model_npc_";
    SceneObject* world = GetWorldContent();
    SceneObject* walk = world ? world->Find("Layer_6") : nullptr;
    m_walkParent = ObjectRef(walk);
    m_npcNodes.clear();
    if (!walk) return;
    for (std::size_t i = 0; i < walk->ChildCount(); ++i) {
        SceneObject* child = walk->Child(i);
        const std::string& name = child->Name();
        if (name == "WalkOutPos") m_walkOutPos = ObjectRef(child);
        if (name == "WalkOutPos2") m_walkOutPos2 = ObjectRef(child);
        if (name == "WalkInPos") m_walkInPos = ObjectRef(child);
        const std::size_t at = name.find(kBuyer);
        if (at == std::string::npos) continue;
        const std::string_view digits = std::string_view(name).substr(at + kBuyer.size());
        std::int64_t npcId = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), npcId);
        if (ec != std::errc{} || end != digits.data() + digits.size() || npcId <= 0) {
            logWarn("MainScene: buyer node \"" + name + "\" has no buyer number, skipped");
            continue;
        }
        m_npcNodes.emplace_back(npcId, ObjectRef(child));
        MakeBuyerModel(npcId, child);
    }
    const std::pair<const ObjectRef*, const char*> road[] = {
        {&m_walkOutPos, "WalkOutPos"}, {&m_walkOutPos2, "WalkOutPos2"}, {&m_walkInPos, "WalkInPos"}};
    for (const auto& [ref, name] : road)
        if (!ref->Get()) logWarn(std::string("MainScene: the scene has no node \"Layer_6/") + name + "\", its part is left out");
}

bool MainScene::IsLoadEnd() { return m_isLoadEnd; }

void MainScene::SetLoadEnd() { m_isLoadEnd = true; }

void MainScene::SetSceneEnterEnd() { m_SceneEnterEnd = true; }

bool MainScene::IsSceneEnterEnd() { return m_SceneEnterEnd; }

Coroutine MainScene::ShowEnterSceneEffect() {
    while (!LoginWindow::IsClose()) co_await WaitFrame();
    co_await WaitSeconds(0.6);
    MainMenu::ShowOpenClould();
    co_await WaitSeconds(0.2);
    const Vec3 target = EnterTarget();
    constexpr double kMove = 1.5;
    if (SceneObject* cam = SceneCamera()) {
        CoroutineRunner::Start(&m_taskOwner, CheckModelInScreen(kMove));
        SceneTweens::AnchorPos3D(*cam, target, kMove);
    }
    co_await WaitSeconds(kMove);
    m_SceneEnterEnd = true;
}

void MainScene::OnDisable() {
    TouchManager::removeTouchEventListener(kModule);
    TouchManager::removePinchEventListener(kModule);
    TouchManager::remove2FingersEventListener(kModule);
    TouchManager::removeLongTapEventListener(kModule);
    TouchManager::removeSampleTapEventListener(kModule);
}

void MainScene::OnApplicationPause(bool paused) {
    if (paused && AppEnvironment::Get().isMobile) CommonUtils::BackToHomeFarm();
}

// ---- the farm build -------------------------------------------------------------------------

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
    m_shipStatus = 0;
    if (!m_cartRunning) m_orderStatus = 0;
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
    CoroutineRunner::Start(&m_taskOwner, UpdateTutorialStatus());
    OwnOrVisited();
    if (!m_cloudPlaying) {
        m_cloudPlaying = true;
        CoroutineRunner::Start(&m_taskOwner, PlayCloud());
    }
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

std::vector<MainScene::ReviveEntry> MainScene::GetReviveModelTable() {
    std::vector<ReviveEntry> out;
    for (const auto& [objId, ref] : m_reviveModelTable) out.push_back({objId, ref.Get()});
    return out;
}

// ---- the camera ---------------------------------------------------------------------------------

const MainScene::CameraState& MainScene::GetCameraState() { return m_cam; }

Vec3 MainScene::GetCameraPosition() {
    SceneObject* cam = SceneCamera();
    return cam ? cam->AnchoredPosition3D() : Vec3{};
}

void MainScene::SetCameraPosition(Vec3 position) {
    if (SceneObject* cam = SceneCamera()) cam->SetAnchoredPosition3D(position);
}

void MainScene::MovePostion(Vec2 offset, bool isZoomMove) {
    SectorPanelCtrl::CloseSectorPanel();
    HideProductStatus();
    const Vec3 at = GetCameraPosition();
    Vec2 move{-offset.x, -offset.y};
    if (m_cam.distanceX + move.x >= m_cam.m_curMaxX)
        move.x = m_cam.m_curMaxX - at.x;
    else if (m_cam.distanceX + move.x <= m_cam.m_curMinX)
        move.x = m_cam.m_curMinX - at.x;
    m_cam.distanceX += move.x;
    if (m_cam.distanceY + move.y >= m_cam.m_curMaxY)
        move.y = m_cam.m_curMaxY - at.y;
    else if (m_cam.distanceY + move.y <= m_cam.m_curMinY)
        move.y = m_cam.m_curMinY - at.y;
    m_cam.distanceY += move.y;
    SetCameraPosition({at.x + move.x, at.y + move.y, at.z});
    CullFarm(isZoomMove);
}

void MainScene::MapZoom(float deltaPinch, Vec2 gestureScreenPos, int forward) {
    if (!std::isfinite(deltaPinch) || !std::isfinite(gestureScreenPos.x) || !std::isfinite(gestureScreenPos.y)) {
        logWarn("MainScene.MapZoom: a pinch that is not a number, ignored");
        return;
    }
    SectorPanelCtrl::CloseSectorPanel();
    const float step = static_cast<float>(HostLoop::FrameInterval()) * deltaPinch * 20;
    const float preZoom = m_cam.m_curFov.width / kDesignWidth;
    float& z = m_cam.m_cameraCurDist;
    float amount = step;
    if (forward == 1) {
        if (z >= m_cameraMaxDist || z + step >= m_cameraMaxDist) amount = m_cameraMaxDist - z;
        z += amount;
    } else {
        if (z <= m_cameraMinDist || z - step <= m_cameraMinDist) amount = z - m_cameraMinDist;
        z -= amount;
    }
    SetCameraPosition({m_cam.distanceX, m_cam.distanceY, z});
    Recompute();
    if (std::fabs(amount) > 0.01f) {
        const Vec2 point = ToDesignPixels(gestureScreenPos);
        const float dx = point.x - kDesignWidth / 2, dy = point.y - kDesignHeight / 2;
        const float shiftX = dx == 0 ? 0 : dx * (preZoom - m_cam.curZoom);
        const float shiftY = std::fabs(dy) < 0.1f ? 0 : dy * (preZoom - m_cam.curZoom);
        if (shiftX == 0 && shiftY == 0)
            CullFarm(true);
        else
            MovePostion({-shiftX, -shiftY}, true);
    } else {
        CullFarm(true);
    }
    // Keep the badges of helping friends readable.
    const float r = std::fabs(z) / 650;
    if (auto* revives = UserInfo::GetReviveTreeData())
        for (const auto& rec : *revives)
            if (rec->state == 1)
                if (BaseModel* tree = ModelCtrl::GetFruitTreeByObjId(rec->objid))
                    if (SceneObject* badge = tree->m_tObj->Find("Player")) badge->SetLocalScale({r, r, r});
}

void MainScene::CameraMoveFixSector(Vec2 sectorPos, int slotNum, std::optional<float> statusBarPosX) {
    if (!UserInfo::IsTutorialEnd()) return;
    SceneObject* cam = SceneCamera();
    if (!cam) return;
    const float k = m_cam.curZoom;
    const float left = sectorPos.x - 250 * k;
    const int n = std::min(slotNum + 1, 5);
    float right = sectorPos.x + static_cast<float>(n) * 90 * k;
    if (statusBarPosX) right = std::max(right, *statusBarPosX + 260 * k);
    const float top = sectorPos.y + 300 * k, bottom = sectorPos.y - 300 * k;
    const Vec3 at = GetCameraPosition();
    const float viewLeft = at.x - m_cam.m_curFov.width / 2, viewRight = at.x + m_cam.m_curFov.width / 2;
    const float viewTop = at.y + m_cam.m_curFov.height / 2, viewBottom = at.y - m_cam.m_curFov.height / 2;
    float offX = 0, offY = 0;
    if (left < viewLeft)
        offX = left - viewLeft;
    else if (right > viewRight)
        offX = right - viewRight;
    if (top > viewTop)
        offY = top - viewTop;
    else if (bottom < viewBottom)
        offY = bottom - viewBottom;
    if (offX == 0 && offY == 0) return;
    m_fixMove = SceneTweens::AnchorPos3D(*cam, {at.x + offX, at.y + offY, at.z}, 1.0);
    CoroutineRunner::Start(&m_taskOwner, CheckModelInScreen(1.0));
}

void MainScene::KillCameraFixMove() {
    if (m_fixMove) TweenService::Kill(m_fixMove);
    m_fixMove = 0;
}

void MainScene::CameraMoveByDrag(Vec2 screenPos) {
    constexpr float kBand = 200;
    const Vec2 p = ToDesignPixels(screenPos);
    auto step = [&](float v, float size) {
        if (v > size - kBand) return (kBand - (size - v)) / 100;
        if (v < kBand) return (v - kBand) / 100;
        return 0.0f;
    };
    const float sx = step(p.x, kDesignWidth), sy = step(p.y, kDesignHeight);
    if (sx != 0 || sy != 0) MovePostion({-sx, -sy}, false);
}

Coroutine MainScene::CheckModelInScreen(double durTime) {
    auto resync = [] {
        const Vec3 at = GetCameraPosition();
        m_cam.distanceX = at.x;
        m_cam.distanceY = at.y;
        Recompute();
        CullFarm(true);
    };
    constexpr double kEvery = 0.04;
    for (double t = 0; t < durTime; t += kEvery) {
        co_await WaitSeconds(kEvery);
        resync();
    }
    co_await WaitFrame();
    resync();
}

SceneObject* MainScene::GetMap() { return m_world.Get(); }

SceneObject* MainScene::GetWorldContent() { return m_world.Get() ? m_world.Get() : m_modelsParent.Get(); }

SceneObject* MainScene::GetModelsParent() { return m_modelsParent.Get(); }

void MainScene::SetModelsParent(SceneObject* worldContent) { m_modelsParent = ObjectRef(worldContent); }

std::optional<Vec2> MainScene::GetMapPosByScreenPos(Vec2 screenPos) {
    const Camera* lens = SceneCameraLens();
    SceneObject* map = GetMap();
    if (!lens || !map) return std::nullopt;
    return lens->ScreenPointToLocalPointInRectangle(*map, screenPos);
}

CellCoord MainScene::GetCellPosByScreenPos(Vec2 screenPos) {
    return MapCtrl::GetClosestCellCoord(GetMapPosByScreenPos(screenPos).value_or(Vec2{}));
}

Vec2 MainScene::GetWindowPosByScreenPos(Vec2 screenPos) {
    const Camera* lens = SceneCameraLens();
    SceneObject* page = m_page.Get();
    if (!lens || !page) return {};
    return lens->ScreenPointToLocalPointInRectangle(*page, screenPos).value_or(Vec2{});
}

Vec2 MainScene::GetScreenPosByMapPos(Vec2 mapPos) {
    const Camera* lens = SceneCameraLens();
    SceneObject* map = GetMap();
    if (!lens || !map) return {};
    const Vec3 screen = lens->WorldToScreenPoint(map->TransformPoint({mapPos.x, mapPos.y, 0}));
    return {screen.x, screen.y};
}

Vec2 MainScene::ToDesignPixels(Vec2 screenPos) {
    const auto& env = AppEnvironment::Get();
    const float w = env.screenWidth > 0 ? static_cast<float>(env.screenWidth) : kDesignWidth;
    const float h = env.screenHeight > 0 ? static_cast<float>(env.screenHeight) : kDesignHeight;
    return {screenPos.x * kDesignWidth / w, screenPos.y * kDesignHeight / h};
}

// ---- the scene toast and the scene notices ------------------------------------------------------

void MainScene::ShowSceneToast(Vec2 position, std::string_view text) {
    CoroutineRunner::Start(&m_taskOwner, CorShowSceneToast(position, std::string(text)));
}

Coroutine MainScene::CorShowSceneToast(Vec2 position, std::string text) {
    SceneObject* toast = m_props.toast.Get();
    if (!toast) co_return;
    if (m_twSceneToast) TweenService::Kill(m_twSceneToast);
    const std::uint64_t generation = ++m_toastGeneration;
    toast->SetAsLastSibling();
    if (auto* label = toast->GetComponent<Text>()) {
        label->color = Color{1, 1, 1, 1};
        label->text = text;
    }
    toast->SetActive(true);
    toast->SetLocalPosition({position.x, position.y, 0});
    m_twSceneToast = SceneTweens::LocalMove(*toast, {position.x, position.y + 120, 0}, 2.5);
    co_await WaitSeconds(2);
    // Only the newest toast's timer hides the shared text.
    if (generation == m_toastGeneration)
        if (SceneObject* still = m_props.toast.Get()) still->SetActive(false);
}

void MainScene::HideSceneUI() {
    HideProductStatus();
    SectorPanelCtrl::CloseSectorPanel();
    CloseDraggingStatus();
}

void MainScene::LevelUpgrade() { SectorPanelCtrl::ClosePanel(); }

void MainScene::AchiementCompleteNotify(std::int64_t achievementId) {
    if (SceneObject* icon = m_achievementIcon.Get()) icon->SetActive(true);
    const AchievementRecord* record = AchievementInfo::GetItemById(achievementId);
    if (!record) {
        logWarn("MainScene: completed achievement " + std::to_string(achievementId) + " has no record, not announced");
        return;
    }
    const std::string numeral = LevelNumeral(record->level);
    if (numeral.empty())
        logWarn("MainScene: achievement " + std::to_string(achievementId) + " has level " + std::to_string(record->level) +
                ", announced without a numeral");
    std::string tips = StringConfig::GetStringByKey("achievement_complete_tips");
    const std::string name = StringConfig::GetStringByKey(record->name) + numeral;
    if (const auto at = tips.find("{1}"); at != std::string::npos) tips.replace(at, 3, name);
    AchievementCompleteTips::ShowTips(tips);
}

void MainScene::RefreshAchievementIcon() {
    if (SceneObject* icon = m_achievementIcon.Get()) icon->SetActive(UserInfo::IsExistWaitRewardAchi());
}

// ---- the buyers' road --------------------------------------------------------------------------

Vec3 MainScene::GetNpcWalkOutPos() { return m_walkOutPos.Get() ? m_walkOutPos.Get()->WorldPosition() : Vec3{}; }

Vec3 MainScene::GetNpcWalkOutPos2() { return m_walkOutPos2.Get() ? m_walkOutPos2.Get()->WorldPosition() : Vec3{}; }

Vec3 MainScene::GetNpcWalkInPos() { return m_walkInPos.Get() ? m_walkInPos.Get()->WorldPosition() : Vec3{}; }

SceneObject* MainScene::GetNpcWalkParent() { return m_walkParent.Get(); }

std::vector<MainScene::NpcNode> MainScene::GetNpcNodes() {
    std::vector<NpcNode> out;
    for (const auto& [id, ref] : m_npcNodes) out.push_back({id, ref.Get()});
    return out;
}

void MainScene::NpcClick(std::int64_t npcId) {
    BaseModel* npc = ModelCtrl::GetNpcModelById(npcId);
    if (!npc) {
        logWarn("MainScene.NpcClick(" + std::to_string(npcId) + "): no such buyer");
        return;
    }
    UIPage::ShowPage(NpcBuyWindow::kPageName, &NpcBuyWindow::LoadFinish, std::any(static_cast<NpcModel*>(npc)));
}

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
    return m_popWindowIndex > 0 || SectorPanelCtrl::GetSelectedItem() || ShopPanel::IsDragging() || isMapLock ||
           IsInLockArea(screenPoint) || CommonUtils::IsUIButtonPress();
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

constexpr std::int64_t kVisitableBuildings[] = {2301006, 2301007, 2301008, 2301009, 2301012};

bool IsVisitable(const BaseModel* model) {
    return std::ranges::find(kVisitableBuildings, model->id) != std::end(kVisitableBuildings);
}

MapRect UnitRect(CellCoord cell) { return MapRect::New(cell.x, cell.y, 1, 1); }

struct Hit {
    BaseModel* model = nullptr;
    bool byClickArea = false;  // found by the last step, the click areas
};

// The object under a screen point: a visiting buyer (when asked for), then the footprint at
// the cell, then the click areas. Nothing without a camera to read the point through.
Hit HitTest(Vec2 screenPos, bool withBuyers) {
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(screenPos);
    if (!point) return {};
    if (withBuyers)
        if (BaseModel* buyer = ModelCtrl::FindNpcModelByClickArea(*point)) return {buyer, false};
    const CellCoord cell = MapCtrl::GetClosestCellCoord(*point);
    if (BaseModel* model = ModelCtrl::FindModelByCell(UnitRect(cell))) return {model, false};
    return {ModelCtrl::FindModelByClickArea(cell, *point), true};
}

void HideRing() {
    if (SceneObject* ring = m_longTapRing.Get()) ring->SetActive(false);
}

void ForgetTouchModel() {
    if (m_touchModel) ModelCtrl::ClearModelTouchColor(m_touchModel);
    m_touchModel = nullptr;
}

// A second finger makes the touch a pinch or a two-finger pan: what the first finger touched
// is no longer tapped, and its release opens nothing.
void ForgetSecondFingerTouch() {
    HideRing();
    ForgetTouchModel();
}

// The lifted object's steps (under "moving objects" below): the pick-up display, the drag
// start that carries it above the layers, one drag move, the drop.
void StartPickUp(BaseModel* model, Vec2 screenPos);
void LiftPickedUpModel();
void MovePickedUpModel(Vec2 screenPos);
void DropPickedUpModel(Vec2 screenPos);

// ---- the touch-up dispatch ------------------------------------------------------------------------
// What a release over the touched object opens: the scene buildings, the buyers, obstacles and
// wastelands. Each row of a locked system shows the system's hint at the map point.

Vec2 PanelAnchor(const BaseModel* model);
void OpenPanel(BaseModel* model, SectorOperType kind, SectorPages pages, int slots);
SectorPageEntry Entry(int index, std::int64_t iconId, std::int64_t nameId);

bool Unlocked(std::int64_t system, Vec2 mapPos) {
    return UnLockCtrl::CheckUnLock(system, true, UnlockHintKind::SceneHint, Vec3{mapPos.x, mapPos.y, 0});
}

void GuideToast(Vec2 mapPos) { MainScene::ShowSceneToast(mapPos, StringConfig::GetStringByKey("guide_desc_26")); }

void PlayOnce(BaseModel* model, std::string_view action) { model->PlayAction(action, false); }

void OrderBoardTap(BaseModel* model, Vec2 screenPos, Vec2 mapPos) {
    if (!UserInfo::IsTutorialOrderBoardCanOpen()) return GuideToast(mapPos);
    const int cart = MainScene::GetOrderStatus();
    if (UserInfo::IsExistRewardOrder() && cart != 1) {
        MainScene::CollectOrderReward(screenPos);
        CoroutineRunner::Start(&m_taskOwner, MainScene::SetRabbitNormalStatus());
        return;
    }
    if (model->id == 2301004 && cart == 1) return;  // the cart is away
    UIPage::ShowPage(OrderBoard::kPageName, &OrderBoard::LoadFinish);
}

void MineTap(BaseModel* model, Vec2 screenPos) {
    auto* mine = dynamic_cast<MineModel*>(model);
    if (mine && !mine->m_allMinerals.empty()) {
        mine->CollectMineral(screenPos);
    } else if (model->info) {
        std::vector<SectorPageEntry> tools;
        for (const std::optional<std::int64_t>& id : model->info->product_ids)
            if (id) tools.push_back(Entry(static_cast<int>(tools.size()) + 1, *id, *id));
        if (!tools.empty()) {
            SectorPages pages(1);
            pages[0] = std::move(tools);
            OpenPanel(model, SectorOperType::Mine, std::move(pages), 1);
        }
    }
    PlayOnce(model, "action_click");
    SoundCtrl::PlayMusic("sound_building");
}

void ShipTap(BaseModel* model, Vec2 mapPos) {
    const UserDataPtr shown = UserInfo::GetCurUserData();
    const std::optional<std::int64_t> npc = FriendInfo::SystemNpcFriend();
    if (shown && npc && shown->userbase.uid == *npc) return;
    const bool home = UserInfo::IsHomeFarm();
    if (!home && model->id == 2301007 && !UnLockCtrl::CheckUnLock(6)) return;
    if (!Unlocked(6, mapPos) || m_shipStatus != 0) return;
    const BoatOrderData* boat = UserInfo::GetBoatorderdata();
    const std::int64_t state = boat ? boat->boatstate : 0;
    if (state == 10 && home) UIPage::ShowPage(ShipWaitWindow::kPageName, &ShipWaitWindow::LoadFinish);
    if (state == 11) UIPage::ShowPage(ShipLoadWindow::kPageName, &ShipLoadWindow::LoadFinish);
}

void ObstacleTap(BaseModel* obstacle, Vec2 mapPos) {
    if (!UserInfo::IsTutorialCanClearObstacle()) return GuideToast(mapPos);
    if (!obstacle->info || !obstacle->info->consume || obstacle->info->consume->empty()) {
        logWarn("MainScene: obstacle " + std::to_string(obstacle->id) + " names no clearing tool");
        return;
    }
    const std::int64_t tool = obstacle->info->consume->front().itemid;
    m_selectModel = obstacle;
    OpenPanel(obstacle, SectorOperType::Obstacle, {{Entry(1, tool, tool)}}, 1);
    const std::int64_t id = obstacle->id;
    SoundCtrl::PlayMusic(id == 2302009 || id == 2302012 ? "sound_obs_stone"
                         : id == 2302010                ? "sound_obs_pool"
                                                        : "sound_obs_tree");
    if (id != 2302010) CoroutineRunner::Start(&m_taskOwner, MainScene::ClickScaleEffect(obstacle->m_tObj));
}

void WastelandTap(BaseModel* model, Vec2 mapPos) {
    const auto* land = static_cast<WastelandModel*>(model);
    bool open = !land->m_front || land->m_front->empty();
    if (!open)
        open = std::ranges::any_of(*land->m_front, [](std::int64_t id) { return ModelCtrl::IsWastelandOpen(id); });
    if (open)
        UIPage::ShowPage(WastelandOpenWindow::kPageName, &WastelandOpenWindow::LoadFinish, std::any(model->id));
    else
        MainScene::ShowSceneToast(mapPos, StringConfig::GetStringByKey("wasteland_not_connect_farm"));
}

void TouchUpDispatch(BaseModel* model, Vec2 screenPos) {
    if (!UserInfo::IsHomeFarm() && !IsVisitable(model)) return;
    log("MainScene: released over " + std::to_string(model->id));
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(screenPos);
    if (!point) return;
    const Vec2 at = *point;
    const std::int64_t id = model->id;
    const bool guideEnded = UserInfo::IsTutorialEnd();
    if ((id == 2301003 || id == 2301004) && Unlocked(1, at)) return OrderBoardTap(model, screenPos, at);
    if (id == 2301001) {
        if (!guideEnded) return GuideToast(at);
        PlayOnce(model, "home_click");
        return UIPage::ShowPage(PlayerInfoWindow::kPageName, &PlayerInfoWindow::LoadFinish);
    }
    if (id == 2301002) {
        if (!guideEnded) return GuideToast(at);
        PlayOnce(model, "storage_click");
        return UIPage::ShowPage(StorageWindow::kPageName, &StorageWindow::LoadFinish, std::any(1));
    }
    if (id == 2301005 && Unlocked(5, at)) return MineTap(model, screenPos);
    if (id == 2301006 || id == 2301007) {
        const BoatOrderData* boat = UserInfo::GetBoatorderdata();
        if (id == 2301006 || (boat && boat->boatstate == 11)) return ShipTap(model, at);
        return;
    }
    if (id == 2301012 && Unlocked(12, at)) {
        PlayOnce(model, "scene_static_building_click");
        return UIPage::ShowPage(ShipRankWindow::kPageName, &ShipRankWindow::LoadFinish);
    }
    if (id == 2301008 && Unlocked(3, at)) {
        if (!UserInfo::IsTutorialCanOpenCanteen()) return GuideToast(at);
        return UIPage::ShowPage(RoadsideStallWindow::kPageName, &RoadsideStallWindow::LoadFinish);
    }
    if (model->mType == ModelType::Npc && Unlocked(2, at))
        return UIPage::ShowPage(NpcBuyWindow::kPageName, &NpcBuyWindow::LoadFinish,
                                std::any(static_cast<NpcModel*>(model)));
    if (id == 2301009 && Unlocked(4, at)) {
        PlayOnce(model, "scene_static_building_click");
        if (!UserInfo::IsTutorialCanOpenCanteen()) return GuideToast(at);
        return UIPage::ShowPage(MailBoxWindow::kPageName, &MailBoxWindow::LoadFinish);
    }
    if (id == 2301010 && Unlocked(9, at)) {
        PlayOnce(model, "action_click");
        return UIPage::ShowPage(TelephoneBoothWindow::kPageName, &TelephoneBoothWindow::LoadFinish);
    }
    if (id == 2301013 && Unlocked(13, at)) {
        PlayOnce(model, "action_click");
        return UIPage::ShowPage(CommunityWindow::kPageName, &CommunityWindow::LoadFinish);
    }
    if ((id == 2301014 && Unlocked(14, at)) || (id == 2301015 && Unlocked(15, at))) return;
    if (model->mType == ModelType::Obstacle) return ObstacleTap(model, at);
    if (model->mType == ModelType::Wasteland && Unlocked(7, at)) return WastelandTap(model, at);
}

// Where an object's action panel stands: its position on the map plus its sector anchor.
Vec2 PanelAnchor(const BaseModel* model) {
    const Vec3 local = model->m_tObj ? model->m_tObj->LocalPosition() : Vec3{};
    const Vec3 sector = model->m_sectorPos.value_or(Vec3{});
    return {local.x + sector.x, local.y + sector.y};
}

const ConfigRecord* Record(std::int64_t id) { return DataCtrl::GetDataInfoById(id); }

SectorPageEntry Entry(int index, std::int64_t iconId, std::int64_t nameId) {
    return {index, iconId, std::to_string(nameId), Record(iconId)};
}

void OpenPanel(BaseModel* model, SectorOperType kind, SectorPages pages, int slots) {
    const Vec2 anchor = PanelAnchor(model);
    const int type = std::clamp(static_cast<int>(pages.empty() ? 0 : pages.front().size()), 1, 5);
    MainScene::CameraMoveFixSector(anchor, slots);
    SectorPanelCtrl::ShowPanel(type, kind, anchor, model, std::move(pages), m_cam.curZoom);
}

// A field: the seeds of the player's level when empty; the sickle over a ripe crop, else the
// crop's countdown.
void FieldTap(HabitatModel* field, Vec2 screenPos, Vec2 mapPos) {
    SoundCtrl::PlayMusic("sound_click_field");
    const auto& crops = field->GetDependModels();
    if (crops.empty()) {
        if (!UserInfo::IsTutorialCanPlantCrop()) return;
        SectorPages pages;
        for (const auto& [page, records] : BuildingInfo::FindAllPageCropTree(UserInfo::GetLevel())) {
            std::vector<SectorPageEntry> entries;
            for (const BuildingRecord* r : records)
                entries.push_back({static_cast<int>(r->index), r->id, std::to_string(r->id), r});
            pages.push_back(std::move(entries));
        }
        if (pages.empty()) return;
        OpenPanel(field, SectorOperType::Field, std::move(pages), 1);
        return;
    }
    if (!UserInfo::IsTutorialCanHarvest()) return;
    auto* crop = dynamic_cast<CropTreeModel*>(crops.front());
    if (!crop || !crop->info) return;
    const std::int64_t total = crop->info->total_grow_time;
    if (crop->growtime > total) {
        const std::int64_t tool = crop->info->harvest_tool;
        OpenPanel(field, SectorOperType::Field, {{Entry(1, tool, tool)}}, 1);
        return;
    }
    MainScene::ShowProductStatus("Growing", screenPos, total - crop->growtime, total, crop);
    MainScene::CameraMoveFixSector(PanelAnchor(field), 1, mapPos.x);
}

// A pen: feed and basket over its animals; an empty pen opens the shop at its animal.
void PenTap(HabitatModel* pen, Vec2 screenPos, Vec2 mapPos) {
    if (pen->id == 2301011 || !pen->info) return;  // the buyers' area: its buyers are hit first
    const auto& animals = pen->GetDependModels();
    if (animals.empty()) {
        ShopPanel::SlideTarget(pen->info->product_id, true);
        MainScene::CameraMoveFixSector(PanelAnchor(pen), 4);
        return;
    }
    const ConfigRecord* record = Record(pen->info->product_id);
    const auto* animal = record && record->table == ConfigRecord::Table::Building
                             ? static_cast<const BuildingRecord*>(record)
                             : nullptr;
    if (!animal || !animal->consume_1 || animal->consume_1->empty()) {
        logWarn("MainScene: pen " + std::to_string(pen->id) + " has no animal record with a feed");
        return;
    }
    const std::int64_t feed = animal->consume_1->front().itemid;
    const std::int64_t tool = pen->info->harvest_tool;
    SectorPages pages(1);
    pages[0] = {Entry(1, feed, feed), Entry(2, tool, animal->id)};
    const Vec2 anchor = PanelAnchor(pen);
    SectorPanelCtrl::ShowPanel(2, SectorOperType::Habitat, anchor, pen, std::move(pages), m_cam.curZoom);
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(screenPos);
    BaseModel* standing = point ? pen->GetDependModelByCellPos(MapCtrl::GetClosestCellCoord(*point)) : nullptr;
    if (!standing) {
        MainScene::CameraMoveFixSector(anchor, 2);
        return;
    }
    MainScene::PlayAnimalSound(pen->id, true);
    MainScene::ShowProductStatus("Animal", screenPos, 0, 0, standing);
    MainScene::CameraMoveFixSector(anchor, 2, mapPos.x);
}

// A withered tree: a visitor answers its owner's call for help, the owner revives a helped
// tree; otherwise the panel offers asking for help (when not asked yet) and digging it out.
void WitheredTreeTap(FruitTreeModel* tree, const ReviveTree* help) {
    const bool home = UserInfo::IsHomeFarm();
    if (help && help->state == 0 && !home) {
        const UserDataPtr owner = UserInfo::GetCurUserData();
        Network::FruitTreeHelpReviveReq(UserInfo::GetOpIndex(), tree->objId, owner ? owner->userbase.uid : 0);
        return;
    }
    if (help && help->state == 1 && home) {
        Network::FruitTreeActiveReviveReq(UserInfo::GetOpIndex(), tree->objId);
        return;
    }
    if (!home) return;  // a friend's tree is only helped
    std::vector<SectorPageEntry> entries;
    if (!help) entries.push_back(Entry(1, 3104006, 3104006));
    if (tree->info && tree->info->consume_1 && !tree->info->consume_1->empty()) {
        const std::int64_t tool = tree->info->consume_1->front().itemid;
        entries.push_back(Entry(static_cast<int>(entries.size()) + 1, tool, tool));
    }
    if (entries.empty()) return;
    SectorPages pages(1);
    pages[0] = std::move(entries);
    OpenPanel(tree, SectorOperType::FruitTree, std::move(pages), 1);
}

// A fruit tree: the basket over ripe fruit, the withered tree's offers, else its countdown. On
// a visited farm a tree reacts only to the help its owner asked for.
void FruitTreeTap(FruitTreeModel* tree, Vec2 screenPos) {
    CoroutineRunner::Start(&m_taskOwner, MainScene::ClickScaleEffect(tree->m_tObj));
    const ReviveTree* help = UserInfo::GetReviveTreeByObjId(tree->objId);
    if (tree->IsWithered) return WitheredTreeTap(tree, help);
    if (!UserInfo::IsHomeFarm()) return;
    if (tree->IsRipe() && tree->info) {
        SectorPages pages(1);
        pages[0] = {SectorPageEntry{1, tree->info->harvest_tool, std::to_string(tree->id), tree->info}};
        OpenPanel(tree, SectorOperType::FruitTree, std::move(pages), 1);
        return;
    }
    MainScene::ShowProductStatus("Growing", screenPos, tree->GetRemainTime(), tree->GetStageTotalTime(), tree);
}

// A workshop: a site's tap comes with the construction countdown; a built workshop collects
// its newest deposit, else opens its recipes (the queue part of the panel draws the rest).
void MillTap(MillModel* mill, Vec2 screenPos, Vec2 mapPos) {
    if (!UserInfo::IsTutorialCanProduce()) return GuideToast(mapPos);
    if (mill->IsUnderConstruction()) {
        const std::int64_t total = mill->info->production_time;
        const std::int64_t elapsed = TimerCtrl::GetCurTime() - mill->m_buildtime;
        if (elapsed > total) return mill->OpenSite();
        MillModel::PlayBuildAction(1, mill->m_tObj, "scene_static_building_click", false);
        MainScene::ShowProductStatus("Growing", screenPos, total - elapsed, total, mill);
        SoundCtrl::PlayMusic("sound_building");
        return;
    }
    mill->PlayAction("action_click", false);
    mill->CheckWorking();  // a working workshop takes its working loop back after the click
    if (mill->CollectDeposit(screenPos)) return;
    SectorPages pages;
    for (const auto& [page, records] : ItemInfo::FindAllPageMillProcessed(UserInfo::GetLevel(), mill->id)) {
        std::vector<SectorPageEntry> entries;
        for (const ItemRecord* r : records) entries.push_back({static_cast<int>(r->page_index), r->id, std::to_string(r->id), r});
        pages.push_back(std::move(entries));
    }
    if (pages.empty()) return;
    OpenPanel(mill, SectorOperType::Mill, std::move(pages), static_cast<int>(mill->m_slotAmount));
}

// What a tap on the selected object opens: fields, pens, workshops and fruit trees.
void SimpleTapDispatch(BaseModel* model, Vec2 screenPos, Vec2 mapPos) {
    if (model->mType == ModelType::FruitTree) return FruitTreeTap(static_cast<FruitTreeModel*>(model), screenPos);
    if (model->mType == ModelType::Mill) return MillTap(static_cast<MillModel*>(model), screenPos, mapPos);
    if (model->mType == ModelType::Habitat) {
        auto* habitat = static_cast<HabitatModel*>(model);
        if (model->id == 2101001)
            FieldTap(habitat, screenPos, mapPos);
        else
            PenTap(habitat, screenPos, mapPos);
    }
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
    if (dragModel && dragModel != hit) CloseDraggingStatus();
    if (!hit || dragModel) return;
    if (!UserInfo::IsHomeFarm() && !IsVisitable(hit)) return;
    m_touchModel = hit;
    ModelCtrl::SetModelTouchColor(hit);
    if (UserInfo::IsTutorialModelCanDrag())
        CoroutineRunner::Start(&m_taskOwner, DelayShowModelTouchProgress(g.position));
}

Coroutine MainScene::DelayShowModelTouchProgress(Vec2 screenPos) {
    const std::uint64_t touch = m_touchSerial;
    co_await WaitSeconds(0.1);
    const BaseModel* model = m_touchModel;
    if (touch != m_touchSerial || !model || !model->info) co_return;
    if (model->info->is_move != 1 && model->info->is_rotate != 1 && model->mType != ModelType::Decorate) co_return;
    SceneObject* ring = m_longTapRing.Get();
    if (!ring) co_return;
    const Vec2 at = GetWindowPosByScreenPos(screenPos);
    ring->SetLocalPosition({at.x, at.y, 0});
    ring->SetLocalScale({m_cam.curZoom, m_cam.curZoom, m_cam.curZoom});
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
    if (!m_touchModel) return;
    Hit hit = HitTest(g.position, true);
    // A parcel's obstacle is picked by its click area: the shown wasteland under it is what
    // the release opens.
    if (hit.byClickArea && hit.model == m_touchModel && hit.model->mType == ModelType::Obstacle) {
        if (BaseModel* land = ModelCtrl::FindModelByCellAndType(hit.model->rect, ModelType::Wasteland)) {
            ModelCtrl::ClearModelTouchColor(m_touchModel);
            m_touchModel = hit.model = land;
        }
    }
    if (hit.model == m_touchModel) TouchUpDispatch(hit.model, g.position);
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
    dragModel = model;
    StartPickUp(model, g.position);
    curDragModelCell = CellCoord{static_cast<int>(model->rect.x), static_cast<int>(model->rect.y)};
    m_touchModel = nullptr;  // the pick-up's own tint takes over
}

void MainScene::On_LongTap(const Gesture&) {}

void MainScene::On_LongTapEnd(const Gesture&) { MainMenu::HideMainMenuUI(); }

void MainScene::On_DragStart(const Gesture& g) {
    if (!UserInfo::IsTutorialSceneCanDrag() || IsLock(g.position)) return;
    isDragging = true;
    gestureMovePos = g.position;
    startSingFinger = true;
    if (dragModel)
        LiftPickedUpModel();
    else
        HideRing();
    ForgetTouchModel();
}

void MainScene::On_Drag(const Gesture& g) {
    if (!isDragging || isMapLock || SectorPanelCtrl::GetSelectedItem()) return;
    if (dragModel) {
        MovePickedUpModel(g.position);
        return;
    }
    if (!startSingFinger) {
        On_DragStart(g);  // after a pinch or two fingers the first move re-arms the pan
        return;
    }
    const Vec2 d = g.position - gestureMovePos;
    MovePostion({d.x * m_cam.curZoom, d.y * m_cam.curZoom}, false);
    gestureMovePos = g.position;
}

void MainScene::On_DragEnd(const Gesture& g) {
    isDragging = false;
    if (SectorPanelCtrl::GetSelectedItem()) return;
    if (dragModel) DropPickedUpModel(g.position);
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
    const std::optional<Vec2> point = GetMapPosByScreenPos(g.position);
    if (!point || ModelCtrl::FindNpcModelByClickArea(*point)) return;  // a buyer: the touch up opens it
    const CellCoord cell = MapCtrl::GetClosestCellCoord(*point);
    m_selectModel = ModelCtrl::FindModelByCell(UnitRect(cell));
    if (!m_selectModel) m_selectModel = ModelCtrl::FindModelByClickArea(cell, *point);
    if (!m_selectModel) return;
    if (!UserInfo::IsHomeFarm() && !IsVisitable(m_selectModel)) {
        const ReviveTree* help = m_selectModel->mType == ModelType::FruitTree
                                     ? UserInfo::GetReviveTreeByObjId(m_selectModel->objId)
                                     : nullptr;
        if (!help || help->state != 0) {
            m_selectModel = nullptr;
            return;
        }
    }
    SimpleTapDispatch(m_selectModel, g.position, *point);
}

BaseModel* MainScene::GetTouchModel() { return m_touchModel; }

BaseModel* MainScene::GetDragModel() { return dragModel; }

bool MainScene::IsDragging() { return isDragging; }

bool MainScene::IsSingleFingerPanArmed() { return startSingFinger; }

std::optional<CellCoord> MainScene::GetCurDragModelCell() { return curDragModelCell; }

void MainScene::SetCurDragModelCell(std::optional<CellCoord> cell) { curDragModelCell = cell; }

BaseModel* MainScene::GetSelectedModel() {
    if (m_selectModel && !ModelCtrl::IsRegistered(m_selectModel)) m_selectModel = nullptr;  // cleared or dug out
    return m_selectModel;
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

// ---- materials -----------------------------------------------------------------------------------

std::string MainScene::GetGrayImgMaterial() { return m_grayMaterial; }

std::string MainScene::GetDefaultImgMaterial() { return m_defaultMaterial; }

// ---- what the farm's objects and the replies call -----------------------------------------------

void MainScene::ShowOpenEffect(SceneObject* effect, Vec3 position, int siblingIndex) {
    if (!effect) return;
    SceneObject* parent = GetModelsParent();
    log("MainScene.ShowOpenEffect(" + std::to_string(std::lround(position.x)) + ", " +
        std::to_string(std::lround(position.y)) + ", sibling " + std::to_string(siblingIndex) +
        (parent ? ")" : "): no farm scene"));
    if (!parent) {
        SceneGraph::Destroy(effect);
        return;
    }
    effect->SetParent(parent);
    effect->SetWorldPosition(position);
    effect->SetLocalEulerAngles(Vec3{});
    const float scale = 16 * m_cam.curZoom;
    effect->SetLocalScale({scale, scale, scale});
    effect->SetSiblingIndex(siblingIndex);
    effect->SetActive(true);
}

// ---- later parts: a closed panel and idle props --------------------------------------------------


// ---- the order board, the order cart and the ship --------------------------------------------

namespace {

constexpr std::int64_t kShipSystem = 6;          // the unlock of the ship
constexpr std::int64_t kOrderBoardId = 2301003;

std::int64_t GlobalInt(std::string_view key) {
    const ConfigValue* v = GolbalDataInfo::GetValueByKey(key);
    return v ? v->AsInt().value_or(0) : 0;
}

bool OnSystemNpcFarm() {
    const std::optional<std::int64_t> npc = FriendInfo::SystemNpcFriend();
    const UserDataPtr shown = UserInfo::GetCurUserData();
    return npc && shown && shown->userbase.uid == *npc;
}

bool ShipUnlocked() { return UnLockCtrl::CheckUnLock(kShipSystem); }

std::int64_t OwnUid() { return UserInfo::GetUID().value_or(0); }

SkeletonAnimator* SkeletonOf(SceneObject* node) { return node ? node->GetComponent<SkeletonAnimator>() : nullptr; }

// Clears the skeleton's tracks and loops one animation on track 0.
void Loop(SceneObject* node, std::string_view animation) {
    if (SkeletonAnimator* skeleton = SkeletonOf(node)) {
        skeleton->ClearTracks();
        skeleton->SetAnimation(0, std::string(animation), true);
    }
}

void SetActive(const ObjectRef& ref, bool on) {
    if (SceneObject* node = ref.Get()) node->SetActive(on);
}

void SetScale(const ObjectRef& ref, float scale) {
    if (SceneObject* node = ref.Get()) node->SetLocalScale({scale, scale, scale});
}

void PlaceAt(const ObjectRef& ref, Vec2 point) {
    if (SceneObject* node = ref.Get()) node->SetAnchoredPosition(point);
}

// A linear move of the node's anchored position; an earlier (paused) move of it goes first.
void MoveLinear(const ObjectRef& ref, Vec2 to, double seconds) {
    SceneObject* node = ref.Get();
    if (!node) return;
    TweenService::KillTarget(node, TweenService::Property::AnchoredPosition);
    SceneTweens::AnchorPos(*node, to, seconds, TweenService::Ease::Linear);
}

// Waits until `at` seconds after `start` (loop time), so that a timeline's steps keep their
// times from its start.
WaitSeconds Until(double start, double at) { return WaitSeconds(start + at - HostLoop::Time()); }

SceneObject* CartSkeleton() { return m_props.ownCart.Get() ? m_props.ownCart.Get()->Find("model") : nullptr; }

Vec2 FirstOr(const std::vector<Vec2>& points) { return points.empty() ? Vec2{} : points.front(); }

// The board's cards and their ready marks, bound on first use.
struct OrderCard {
    ObjectRef card, mark;
};
std::vector<OrderCard> m_orderCards;
bool m_orderCardsBound = false;

void BindOrderCards() {
    if (m_orderCardsBound) return;
    BaseModel* board = ModelCtrl::GetModelById(kOrderBoardId);
    if (!board || !board->m_tObj) return;  // the scene is not set up yet: bound on a later call
    m_orderCardsBound = true;
    SceneObject* panel = Need(board->m_tObj, "OrderPanel");
    for (std::size_t i = 0; panel && i < panel->ChildCount(); ++i) {
        SceneObject* card = panel->Child(i);
        card->SetName(std::to_string(i + 1));
        m_orderCards.push_back({ObjectRef(card), ObjectRef(card->Find("Avalable"))});
    }
}

ConsumeList MaterialsOf(const OrderEntry& order) {
    ConsumeList out;
    for (const ItemCount& m : order.materials) out.push_back({m.itemid, m.count});
    return out;
}

bool m_shipLookOut = true;  // the running departure's look: "model_out", else "model_empty_out"
std::int64_t shipCDTime = 0;
CoroutineRunner::CoroutineId m_shipCDTask = 0;  // the watch of shipCDTime

// Exactly that one of the ship's three looks shows (none for an empty reference).
void ShowShipLook(const ObjectRef& look) {
    for (const ObjectRef* each : {&m_props.shipIn, &m_props.shipOut, &m_props.shipEmptyOut})
        SetActive(*each, each == &look);
}

void HideShip() {
    SetScale(m_props.ship, 0);
    ShowShipLook(ObjectRef());
}

// The start of an arrival or a departure: the look shown and animating at `from`, the ship
// animating (its buildings ignore taps) and drawn above the rest of its layer.
void StartShipRun(const ObjectRef& look, Vec2 from, std::string_view animation) {
    ShowShipLook(look);
    SetScale(m_props.ship, 1);
    m_shipStatus = 1;
    PlaceAt(m_props.ship, from);
    Loop(look.Get(), animation);
    if (SceneObject* ship = m_props.ship.Get()) ship->SetAsLastSibling();
}

// ---- the tips' pulses, the clouds, the animal sounds ----

constexpr float kAnimalSoundDist = -650;  // camera z: the normal size or nearer
std::int64_t m_lastAnimalSound = 0;       // game-clock time

// The four pulses of a tip (its "Icon" and "Bg"), kept so that they can be stopped.
struct TipPulse {
    MainScene::TipTweens icon, bg;
};
TipPulse m_stallPulse, m_wharfPulse;

void StartTip(const Tip& tip, TipPulse& pulse) {
    pulse = {MainScene::SetTipEffect(tip.icon.Get()), MainScene::SetTipEffect(tip.bg.Get())};
}

void StopTip(TipPulse& pulse, int tipKind) {
    MainScene::RestTipEffect(pulse.icon.scale, pulse.icon.colour, tipKind);
    MainScene::RestTipEffect(pulse.bg.scale, pulse.bg.colour, tipKind);
    pulse = {};
}

std::vector<ObjectRef> m_liveClouds;  // in spawn order

// A copy of cloud template `pick` (1 first) drifts along the lane across the map in 300 s and
// is destroyed at the end; templates 1 and 2 come in two sizes, mirrored or not.
void SpawnCloud(const SceneObject* cloudTemplate, SceneObject* lane, int pick) {
    if (!cloudTemplate || !lane) return;
    SceneObject& cloud = SceneGraph::Clone(*cloudTemplate, lane);
    cloud.SetActive(true);
    cloud.SetLocalScale(Vec3::One());
    cloud.SetLocalPosition(Vec3{});
    m_liveClouds.emplace_back(&cloud);
    const float sign = CommonUtils::RandomInt(0, 1) == 0 ? 1.0f : -1.0f;
    if (pick == 1 || pick == 2) {
        const float factor = CommonUtils::RandomInt(0, 1) == 0 ? 0.8f : 1.8f;
        cloud.SetLocalScale({factor * sign, factor, factor});
    }
    const Vec3 at = cloud.AnchoredPosition3D();
    // Every drift lasts as long, so the one ending is the oldest.
    TweenService::To(SceneTweens::AnchoredPositionOf(cloud), {MainScene::mapWidth + cloud.RectSize().x, at.y, at.z}, 300,
                     TweenService::Ease::Linear, [] {
                         if (m_liveClouds.empty()) return;
                         if (SceneObject* oldest = m_liveClouds.front().Get()) SceneGraph::Destroy(oldest);
                         m_liveClouds.erase(m_liveClouds.begin());
                     });
}

}  // namespace

void MainScene::RefreshOrderPanel() {
    BindOrderCards();
    const OrderList* orders = UserInfo::GetOrderData();
    const std::int64_t now = TimerCtrl::GetCurTime();
    std::size_t card = 0;
    for (std::size_t i = 0; orders && i < orders->size() && card < m_orderCards.size(); ++i) {
        const OrderEntry& order = *(*orders)[i];
        if (order.objId <= 0) continue;
        const OrderCard& at = m_orderCards[card++];
        const bool shown = order.starttime == 0 || order.starttime + m_orderCancelCd < now;
        SetActive(at.card, shown);
        if (shown && !order.materials.empty()) SetActive(at.mark, CommonUtils::CheckConsumeEnough(MaterialsOf(order)).empty());
    }
    for (; card < m_orderCards.size(); ++card) SetActive(m_orderCards[card].card, false);
}

void MainScene::RefreshRabbitCar() {
    if (!UserInfo::IsHomeFarm()) {
        SetScale(m_props.ownCart, 0);
        SetActive(m_props.otherCart, true);
        return;
    }
    SetActive(m_props.otherCart, false);
    SetActive(m_props.ownCart, true);
    SetScale(m_props.ownCart, 1);
    if (m_cartRunning) return;
    const bool waiting = UserInfo::IsExistRewardOrder();
    Loop(CartSkeleton(), waiting ? "action_waitcollect" : "action_normal");
    m_orderStatus = waiting ? 2 : 0;
}

void MainScene::ShowOrderDeliverAnim() {
    if (UserInfo::IsExistRewardOrder()) {
        SceneObject* cart = m_props.ownCart.Get();
        CollectOrderReward(GetScreenPosByMapPos(cart ? cart->AnchoredPosition() : Vec2{}));
    }
    m_orderStatus = 1;
    Loop(CartSkeleton(), "action_deliver");
    m_cartRunning = true;
    CoroutineRunner::Start(&m_taskOwner, RabbitRunOutIn());
}

Coroutine MainScene::RabbitRunOutIn() {
    const double start = HostLoop::Time();
    co_await Until(start, 1);
    MoveLinear(m_props.ownCart, m_props.cartOut, 25);
    SoundCtrl::PlayMusic("sound_bell");
    co_await Until(start, 26.5);
    PlaceAt(m_props.ownCart, FirstOr(m_props.cartIn));
    Loop(CartSkeleton(), "action_return");
    MoveLinear(m_props.ownCart, m_props.cartStop, 25);
    co_await Until(start, 49.5);
    SoundCtrl::PlayMusic("sound_bell");
    co_await Until(start, 51.5);
    m_orderStatus = 2;
    EventHub::Broadcast(CustomMsgId::cmdOrderStatusChange);
    Loop(CartSkeleton(), "action_waitcollect");
    m_cartRunning = false;
}

int MainScene::GetOrderStatus() { return m_orderStatus; }

bool MainScene::IsPlayRabbitCar() { return m_cartRunning; }

void MainScene::CollectOrderReward(Vec2 screenPos) {
    m_orderStatus = 0;
    Network::IncomeOrderReq(UserInfo::GetOpIndex());
    const std::shared_ptr<OrderEntry> reward = UserInfo::RemoveRewardOrder();
    if (!reward) return;
    for (const ItemAmount& item : reward->rewards) {
        UserInfo::InsertItemToBackpack(item.itemid, item.amount);
        MainMenu::ShowFlyIcon(screenPos, item.itemid, item.amount, false);
    }
}

Coroutine MainScene::SetRabbitNormalStatus() {
    Loop(CartSkeleton(), "action_stop");
    co_await WaitSeconds(2);
    if (m_orderStatus == 0) Loop(CartSkeleton(), "action_normal");
}

void MainScene::SetShipPlay() {
    SetActive(m_props.wharfTip.tip, false);
    if (SceneObject* ship = m_props.ship.Get()) TweenService::PauseTarget(ship);
    if (OnSystemNpcFarm()) {
        SetShipInState();
        return;
    }
    if (!ShipUnlocked()) {
        HideShip();
        return;
    }
    const BoatOrderData* boat = UserInfo::GetBoatorderdata();
    const std::int64_t state = boat ? boat->boatstate : 0;
    if (state == 11) {
        const std::int64_t since = TimerCtrl::GetCurTime() - boat->starttime;
        if (since >= -5 && since <= 5) {
            ShowShipInAnim();
        } else {
            SetShipInState();
            SetShipHelpTip();
        }
    } else if (state == 0 || state == 10) {
        HideShip();
        if (UserInfo::IsHomeFarm()) Network::LookupBoatorderdataReq(OwnUid());
    }
}

void MainScene::SetShipInState() {
    SetScale(m_props.ship, 1);
    ShowShipLook(m_props.shipIn);
    Loop(m_props.shipIn.Get(), "action_idle");
    PlaceAt(m_props.ship, m_props.shipStop);
}

void MainScene::SetShipHelpTip() {
    log("MainScene.SetShipHelpTip");
    Tip& tip = m_props.wharfTip;
    if (UserInfo::IsHomeFarm()) {
        SetActive(tip.tip, false);
        return;
    }
    StopTip(m_wharfPulse, 2);
    if (UserInfo::GetCurUserShipHelpCount() < 1) {
        SetActive(tip.tip, false);
        return;
    }
    SetActive(tip.tip, true);
    StartTip(tip, m_wharfPulse);
}

void MainScene::SetBoatorderdataCDTime() {
    shipCDTime = 0;
    if (OnSystemNpcFarm() || !ShipUnlocked()) return;
    const BoatOrderData* boat = UserInfo::GetBoatorderdata();
    if (!boat) return;
    if (boat->boatstate == 10) {
        if (m_shipStatus != 1) SetScale(m_props.ship, 0);
        shipCDTime = boat->starttime + GlobalInt("boat_order_arrival_time") + 1;
    } else {
        shipCDTime = boat->starttime + GlobalInt("boat_order_loading_goods_time") + 1;
    }
    // One watch at a time: a running one reads the new time on its next second.
    if (shipCDTime > TimerCtrl::GetCurTime() && !CoroutineRunner::IsRunning(m_shipCDTask))
        m_shipCDTask = CoroutineRunner::Start(&m_taskOwner, ShipCDTime());
}

Coroutine MainScene::ShipCDTime() {
    while (shipCDTime != 0) {
        if (shipCDTime < TimerCtrl::GetCurTime()) {
            shipCDTime = 0;
            const BoatOrderData* boat = UserInfo::GetBoatorderdata();
            if (boat && boat->boatstate == 11) {
                ShowShipOutAnim();
                Network::LookupBoatorderdataReq(OwnUid());
            } else if (UserInfo::IsHomeFarm()) {
                ShowShipInAnim();
                Network::LookupBoatorderdataReq(OwnUid());
            }
        }
        co_await WaitSeconds(1);
    }
}

void MainScene::ShowShipInAnim() {
    log("MainScene.ShowShipInAnim");
    StartShipRun(m_props.shipIn, FirstOr(m_props.shipIn_), "action_in");
    CoroutineRunner::Start(&m_taskOwner, ShipRunIn());
}

Coroutine MainScene::ShipRunIn() {
    const double start = HostLoop::Time();
    co_await Until(start, 1);
    MoveLinear(m_props.ship, m_props.shipStop, 7);
    co_await Until(start, 3.5);
    SoundCtrl::PlayMusic("sound_shipsetoff");
    co_await Until(start, 6);
    SoundCtrl::PlayMusic("sound_Steamwhistle");
    co_await Until(start, 8);
    PlaceAt(m_props.ship, m_props.shipStop);
    Loop(m_props.shipIn.Get(), "action_idle");
    m_shipStatus = 0;
}

void MainScene::ShowShipOutAnim() {
    log("MainScene.ShowShipOutAnim");
    SetActive(m_props.shipIn, false);
    const auto [allowed, notLoaded] = UserInfo::IsClickSetSail();
    if (!allowed) return;  // no look shows until the next SetShipPlay
    const BoatOrderData* boat = UserInfo::GetBoatorderdata();
    const auto boxes = static_cast<std::int64_t>(boat ? boat->orders.size() : 0);
    m_shipLookOut = notLoaded < boxes;
    StartShipRun(m_shipLookOut ? m_props.shipOut : m_props.shipEmptyOut, m_props.shipStop, "action_out");
    SoundCtrl::PlayMusic("sound_Steamwhistle");
    CoroutineRunner::Start(&m_taskOwner, ShipRunOut());
}

Coroutine MainScene::ShipRunOut() {
    const double start = HostLoop::Time();
    co_await Until(start, 1);
    MoveLinear(m_props.ship, m_props.shipOut_, 7);
    co_await Until(start, 1.5);
    SoundCtrl::PlayMusic("sound_shipsetoff");
    co_await Until(start, 8);
    PlaceAt(m_props.ship, m_props.shipOut_);
    SetScale(m_props.ship, 0);
    SetActive(m_shipLookOut ? m_props.shipOut : m_props.shipEmptyOut, false);
    m_shipStatus = 0;
}

void MainScene::ShipRankShake() {
    log("MainScene.ShipRankShake");
    if (m_selectModel) m_selectModel->PlayAction("scene_static_building_Shake", false);
}

int MainScene::GetShipStatus() { return m_shipStatus; }

std::int64_t MainScene::GetShipCDTime() { return shipCDTime; }

// ---- ambient effects ------------------------------------------------------------------------

MainScene::TipTweens MainScene::SetTipEffect(SceneObject* image) {
    if (!image) return {};
    TweenService::TweenOptions pulse;
    pulse.ease = TweenService::Ease::OutSine;
    pulse.yoyo = true;
    return {TweenService::To(SceneTweens::ScaleOf(*image), {1.15f, 1.15f, 1.15f}, 0.3, pulse),
            TweenService::To(SceneTweens::ColorOf(*image), {1, 1, 1, 0.9f}, 0.3, pulse)};
}

void MainScene::RestTipEffect(TweenService::TweenId scaleTween, TweenService::TweenId colourTween, int tipKind) {
    const Tip& tip = tipKind == 1 ? m_props.stallTip : m_props.wharfTip;
    if (scaleTween) {
        TweenService::Kill(scaleTween, true);
        SetScale(tip.icon, 1);
        SetScale(tip.bg, 1);
    }
    if (colourTween) {
        TweenService::Kill(colourTween, true);
        for (const ObjectRef* ref : {&tip.icon, &tip.bg})
            if (SceneObject* node = ref->Get())
                if (auto* image = node->GetComponent<Image>()) image->color = Color::White();
    }
}

void MainScene::SetRoadsideTip() {
    Tip& tip = m_props.stallTip;
    if (!UserInfo::IsHomeFarm()) {
        SetActive(tip.tip, false);
        return;
    }
    StopTip(m_stallPulse, 1);
    const bool waiting = UserInfo::ReceiveRoadsideShopCount() > 0;
    SetActive(tip.tip, waiting);
    if (!waiting) return;
    log("MainScene.SetRoadsideTip: sold goods wait");
    StartTip(tip, m_stallPulse);
}

Coroutine MainScene::ReviveTreeEffect() {
    m_reviveEffectRunning = true;
    while (!m_reviveModelTable.empty()) {
        for (const auto& [objId, ref] : m_reviveModelTable)
            if (SceneObject* tree = ref.Get()) CoroutineRunner::Start(&m_taskOwner, ClickScaleEffect(tree));
        co_await WaitSeconds(1);
    }
    m_reviveEffectRunning = false;
}

void MainScene::RemoveReviveTree(std::int64_t objId) {
    auto it = std::ranges::find_if(m_reviveModelTable, [&](const auto& e) { return e.first == objId; });
    if (it != m_reviveModelTable.end()) m_reviveModelTable.erase(it);
}

// ---- moving objects ------------------------------------------------------------------------------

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

void StartPickUp(BaseModel*, Vec2 screenPos) { MainScene::ShowDraggingModelStatus(screenPos); }

void LiftPickedUpModel() {
    BaseModel* m = dragModel;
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
    BaseModel* m = dragModel;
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
    BaseModel* m = dragModel;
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

}  // namespace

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
    BaseModel* m = dragModel;
    if (!m) return;
    ModelCtrl::PlayModelDraggingAnim(nullptr, m);
    SceneObject* panel = m_rotateRecycleOperate.Get();
    if (!panel || !PanelApplies(*m)) return;
    m_isDragStatusShow = true;
    panel->SetActive(true);
    panel->SetAsLastSibling();
    UpdateDraggingModelStatus();
    PlaceRotatePanel(*m);
    const float k = m_cam.curZoom;
    panel->SetLocalScale({k, k, k});
}

void MainScene::UpdateDraggingModelStatus() {
    const BaseModel* m = dragModel;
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
    BaseModel* m = dragModel;
    if (!m) return;
    // Ended mid-drag (a second finger, a HUD panel): the object goes back to where it stands.
    if (m_carried) PutBack(*m);
    ModelCtrl::StopModelDraggingAnim();
    dragModel = nullptr;
}

bool MainScene::IsDragStatusShow() { return m_isDragStatusShow; }

void MainScene::RotateModelClick() {
    BaseModel* m = dragModel;
    if (!m || !MayTurn(*m)) return;
    m->RotateModel();
    Network::RotateHabitatReq(UserInfo::GetOpIndex(), m->objId);
}

void MainScene::RecycleModelClick() {
    BaseModel* m = dragModel;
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
    dragModel = nullptr;  // forgotten before it goes: the close below finds nothing to put back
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

// ---- the status panel ----------------------------------------------------------------------------

namespace {

constexpr std::int64_t kDiamond = 10001;
using GrowStatus = MainScene::GrowStatus;
GrowStatus m_iGrowStatus = GrowStatus::None;
std::int64_t m_iGrowCDTime = 0, m_iGrowTotalTime = 0;

SceneObject* StatusNode(std::string_view path) {
    SceneObject* panel = m_statusPanel.Get();
    return panel ? panel->Find(path) : nullptr;
}

void SetStatusText(std::string_view path, std::string_view text) {
    if (SceneObject* node = StatusNode(path))
        if (auto* label = node->GetComponent<Text>()) label->text = std::string(text);
}

void SetStatusBar(float value) {
    if (SceneObject* node = StatusNode("Slider"))
        if (auto* bar = node->GetComponent<Slider>()) bar->SetValue(value);
}

void ShowClearPart(bool show) {
    if (SceneObject* node = StatusNode("CdClearPanel")) node->SetActive(show);
}

void ShowHint(float bar, std::string_view key) {
    SetStatusText("CDTime", StringConfig::GetStringByKey(key));
    SetStatusBar(bar);
    ShowClearPart(false);
}

// The panel shown at a device screen point with a name.
void PlaceStatusPanel(Vec2 screenPos, std::string_view name) {
    if (SceneObject* panel = m_statusPanel.Get()) {
        const Vec2 at = MainScene::GetWindowPosByScreenPos(screenPos);
        panel->SetLocalPosition({at.x, at.y, 0});
        panel->SetActive(true);
        const float k = m_cam.curZoom;
        panel->SetLocalScale({k, k, k});
    }
    SetStatusText("Name", name);
}

// Growing values of the countdown, and the task when none runs.
void StartCountdown(std::int64_t remaining, std::int64_t total) {
    m_iGrowCDTime = remaining;
    m_iGrowTotalTime = total;
    ShowClearPart(true);
    CoroutineRunner::Start(&m_taskOwner, MainScene::UpdateGrowCDTime());
}

std::string NameText(const ConfigRecord* record) { return record ? StringConfig::GetStringByKey(record->name) : std::string(); }

// What the panel names for a status object: an animal its product, the others themselves.
std::string StatusName(const BaseModel& m) {
    if (m.mType == ModelType::Animal && m.info) return NameText(DataCtrl::GetDataInfoById(m.info->product_id));
    return NameText(m.info);
}

bool Holds(const BaseModel* holder, const BaseModel* m) {
    if (!holder || holder->mType != ModelType::Habitat) return false;
    const auto& depends = static_cast<const HabitatModel*>(holder)->GetDependModels();
    return std::ranges::find(depends, m) != depends.end();
}

// The speed-up confirmed: the price taken, the time cleared and the kind's request.
void ClearStatusCd(const ModelCtrl::ModelRef& statusRef, const ModelCtrl::ModelRef& holderRef, std::int64_t price) {
    BaseModel* m = statusRef.Get();
    BaseModel* holder = holderRef.Get();
    const bool needsHolder = m && (m->mType == ModelType::CropTree || m->mType == ModelType::Animal);
    if (!m || (needsHolder && !Holds(holder, m))) {
        logWarn("MainScene: the speed-up's object left the farm on screen, nothing cleared");
        return;
    }
    UserInfo::InsertItemToBackpack(kDiamond, -price);
    m->ClearCd();
    switch (m->mType) {
        case ModelType::CropTree: {
            Network::CropsClearcdReq(UserInfo::GetOpIndex(), holder->objId);
            const std::int64_t tool = m->info ? m->info->harvest_tool : 0;
            OpenPanel(holder, SectorOperType::Field, {{Entry(1, tool, tool)}}, 1);
            break;
        }
        case ModelType::Animal:
            m->UpdateStatus(TimerCtrl::GetCurTime());
            Network::AnimalClearcdReq(UserInfo::GetOpIndex(), holder->objId, m->objId);
            SectorPanelCtrl::ShowCurPageInfo();
            break;
        case ModelType::FruitTree: Network::FruitTreeClearcdReq(UserInfo::GetOpIndex(), m->objId); break;
        case ModelType::Mill: Network::WorkshopClearBuildcdReq(UserInfo::GetOpIndex(), m->objId); break;
        default: break;
    }
    SoundCtrl::PlayMusic("sound_speedup");
}

}  // namespace

void MainScene::ShowProductStatus(GrowStatus mode, Vec2 screenPos, std::string_view name, std::int64_t remaining,
                                  std::int64_t total) {
    m_iGrowStatus = mode;
    if (mode == GrowStatus::None) {
        if (SceneObject* panel = m_statusPanel.Get()) panel->SetActive(false);
        return;
    }
    PlaceStatusPanel(screenPos, name);
    switch (mode) {
        case GrowStatus::Hungry: ShowHint(0, "animal_hungry_tips"); break;
        case GrowStatus::Growing: StartCountdown(remaining, total); break;
        case GrowStatus::Harvest: ShowHint(1, "animal_harvest_tips"); break;
        case GrowStatus::None: break;
    }
}

void MainScene::ShowProductStatus(std::string_view mode, Vec2 screenPos, std::int64_t remaining, std::int64_t total,
                                  BaseModel* model) {
    if (!model) return;
    m_selectStatusModel = model;
    const bool dependant = model->mType == ModelType::CropTree || model->mType == ModelType::Animal;
    m_statusHolder = dependant ? m_selectModel : nullptr;
    if (mode != "Animal" || model->mType != ModelType::Animal) {
        ShowProductStatus(GrowStatus::Growing, screenPos, StatusName(*model), remaining, total);
        return;
    }
    // The panel placed, its mode by the animal's stage.
    m_iGrowStatus = GrowStatus::Hungry;
    PlaceStatusPanel(screenPos, StatusName(*model));
    UpdateModelStatus(model);
}

void MainScene::HideProductStatus() {
    if (m_iGrowStatus == GrowStatus::None) return;
    m_iGrowStatus = GrowStatus::None;
    if (SceneObject* panel = m_statusPanel.Get()) panel->SetActive(false);
}

void MainScene::UpdateModelStatus(BaseModel* model) {
    if (m_iGrowStatus == GrowStatus::None || !m_selectStatusModel || model != m_selectStatusModel) return;
    if (!ModelCtrl::IsRegistered(model) || model->mType != ModelType::Animal) {
        HideProductStatus();
        return;
    }
    auto* animal = static_cast<AnimalModel*>(model);
    const std::int64_t total = animal->info ? animal->info->production_time : 0;
    const std::int64_t remaining = std::min(total - animal->growtime, total);
    switch (animal->Stage()) {
        case AnimalStage::Hungry:
            m_iGrowStatus = GrowStatus::Hungry;
            ShowHint(0, "animal_hungry_tips");
            break;
        case AnimalStage::Normal:
            // Time up shows full (the tick makes it so within the second): a countdown of 0
            // would end at once and come back here.
            if (remaining > 0) {
                m_iGrowStatus = GrowStatus::Growing;
                StartCountdown(remaining, total);
                break;
            }
            [[fallthrough]];
        case AnimalStage::Full:
            m_iGrowStatus = GrowStatus::Harvest;
            ShowHint(1, "animal_harvest_tips");
            break;
    }
}

Coroutine MainScene::UpdateGrowCDTime() {
    if (++m_cdCorIndex != 1) {
        --m_cdCorIndex;  // the running task serves the panel
        co_return;
    }
    while (m_iGrowStatus == GrowStatus::Growing && 0 < m_iGrowCDTime && m_iGrowCDTime <= m_iGrowTotalTime) {
        SetStatusBar(static_cast<float>(m_iGrowTotalTime - m_iGrowCDTime) / static_cast<float>(m_iGrowTotalTime));
        SetStatusText("CDTime", StringConfig::GetCDTimeStr(m_iGrowCDTime));
        --m_iGrowCDTime;
        SetStatusText("CdClearPanel/Price", std::to_string(GolbalDataInfo::CalcCDClearPrice(static_cast<double>(m_iGrowCDTime))));
        co_await WaitSeconds(1);
    }
    --m_cdCorIndex;
    UpdateModelStatus(m_selectStatusModel);
}

void MainScene::ClearCDClick() {
    HideProductStatus();
    const std::int64_t price = GolbalDataInfo::CalcCDClearPrice(static_cast<double>(m_iGrowCDTime));
    if (UserInfo::GetAmountInBackpack(kDiamond) >= price && ModelCtrl::IsRegistered(m_selectStatusModel)) {
        const ModelCtrl::ModelRef status(m_selectStatusModel), holder(m_statusHolder);
        DialogData dialog;
        dialog.type = 2;
        dialog.title = StringConfig::GetStringByKey("cd_clear_ask_title");
        dialog.content =
            StringConfig::ReplaceAll(StringConfig::GetStringByKey("cd_clear_ask_content"), "{0}", std::to_string(price));
        dialog.submitCB = [status, holder, price] { ClearStatusCd(status, holder, price); };
        DialogPanel::Show(std::move(dialog));
    } else {
        UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab);
    }
    HideProductStatus();
}

MainScene::GrowStatus MainScene::GetGrowStatus() { return m_iGrowStatus; }

BaseModel* MainScene::GetStatusModel() { return m_selectStatusModel; }

void MainScene::HelpReviveTreeSuccess(std::int64_t objid) {
    auto* tree = static_cast<FruitTreeModel*>(ModelCtrl::GetFruitTreeByObjId(objid));
    log("MainScene.HelpReviveTreeSuccess(" + std::to_string(objid) + ")" + (tree ? "" : ": the tree is not on screen"));
    if (!tree) return;
    if (const UserDataPtr owner = UserInfo::GetCurUserData()) FriendInfo::RemoveNeedHelp(owner->userbase.uid);
    MainMenu::ShowUserInfo();
    UserInfo::SetReviveTreeState(objid, 1);
    tree->SetHelpReviveTreeSuccessAction();
    if (!tree->info || !tree->info->harvest_items) return;
    for (const HarvestItem& item : *tree->info->harvest_items) {
        if (item.id != MoneyType::Exp) continue;
        CommonUtils::AddConsume(ConsumeList{{item.id, item.count}});
        MainMenu::ShowFlyIcon(gestureSimpleTap, item.id, item.count, false);
        break;
    }
}

void MainScene::ReviveTreeSuccess(std::int64_t objid, FruitList fruits) {
    auto* tree = static_cast<FruitTreeModel*>(ModelCtrl::GetFruitTreeByObjId(objid));
    log("MainScene.ReviveTreeSuccess(" + std::to_string(objid) + ", " + std::to_string(fruits.size()) + " fruits)" +
        (tree ? "" : ": the tree is not on screen"));
    if (!tree) return;
    UserInfo::SetReviveTreeState(objid, 2);
    tree->ReviveTreeSuccessAction(std::move(fruits));
}

Coroutine MainScene::PlayCloud() {
    const std::vector<ObjectRef> templates = m_props.cloudTemplates, lanes = m_props.cloudLanes;
    if (templates.empty() || lanes.empty()) {
        logWarn("MainScene: the scene has no cloud templates or lanes, no cloud drifts");
        co_return;
    }
    std::optional<int> previousLane;
    while (true) {
        const int pick = CommonUtils::RandomInt(1, static_cast<int>(templates.size()));
        for (int draw = 0; draw < 100; ++draw) {
            const int lane = CommonUtils::RandomInt(1, static_cast<int>(lanes.size()));
            if (lane == previousLane) continue;
            SpawnCloud(templates[pick - 1].Get(), lanes[lane - 1].Get(), pick);
            previousLane = lane;
            break;
        }
        co_await WaitSeconds(CommonUtils::RandomInt(90, 300));
    }
}

std::vector<SceneObject*> MainScene::GetLiveClouds() {
    std::vector<SceneObject*> out;
    for (const ObjectRef& ref : m_liveClouds) out.push_back(ref.Get());
    return out;
}

void MainScene::PlayAnimalSound(std::int64_t id, bool isClick) {
    if (GetCameraPosition().z < kAnimalSoundDist) return;
    const std::int64_t now = TimerCtrl::GetCurTime();
    if (!isClick && now - m_lastAnimalSound < 2) return;
    m_lastAnimalSound = now;
    switch (id) {
        case 2101002: SoundCtrl::PlayMusic("sound_animal_cow"); break;
        case 2101003: SoundCtrl::PlayMusic("sound_animal_chicken"); break;
        case 2101004: SoundCtrl::PlayMusic("sound_animal_pig"); break;
        case 2101005: SoundCtrl::PlayMusic("sound_animal_sheep"); break;
        default: break;
    }
}

// ---- the new-player guide -------------------------------------------------------------------

namespace {

using Stage = TutorialIndex;

// The guide's runs go one at a time: a start while a run is under way asks for one more run,
// begun when that run ends (two runs side by side would open the talk window twice and write
// stages twice).
bool m_guideRunning = false;
bool m_guideAgain = false;

struct FieldSlot {
    ObjectRef marker;
    CellCoord cell;
};
std::optional<std::vector<FieldSlot>> m_TutorialFieldPosTips;  // built by the first PlantField run

constexpr std::int64_t kGuideMill = 2102003, kGuideStall = 2301008, kGuideBoard = 2301003;
constexpr Vec2 kNpcAtMill{-280, 810}, kNpcAtBoard{240, 580}, kNpcAtStall{-440, 400};

std::int64_t Progress(Stage s) { return UserInfo::GetTutorialDataIndex(s); }
void Write(Stage s, std::int64_t v) { UserInfo::UpdateTutorialData(s, v); }

void ShowNpc(bool on) {
    if (SceneObject* npc = m_props.tutorialNpc.Get()) npc->SetActive(on);
}
void PutNpc(Vec2 at) {
    if (SceneObject* npc = m_props.tutorialNpc.Get()) npc->SetAnchoredPosition(at);
}
AutoRecoverAction* NpcAction() {
    SceneObject* model = m_props.tutorialNpcModel.Get();
    return model ? model->GetComponent<AutoRecoverAction>() : nullptr;
}
void NpcIdle() {
    if (AutoRecoverAction* action = NpcAction()) action->playAction("action_idle", true);
}
void NpcWave() {
    if (AutoRecoverAction* action = NpcAction()) action->playAutoRecoverAction("action_hello");
}
void ShowBubble(bool on) {
    if (SceneObject* say = m_props.tutorialSay.Get()) say->SetActive(on);
}
void BubbleText(std::string_view key) {
    if (SceneObject* text = m_props.tutorialText.Get())
        if (Text* t = text->GetComponent<Text>()) t->text = StringConfig::GetStringByKey(key);
}
void Bubble(std::string_view key) {
    ShowBubble(true);
    BubbleText(key);
}
void HideMapArrow() {
    if (SceneObject* arrow = m_props.tutorialArrow.Get()) arrow->SetActive(false);
}
// The map arrow at a farm object plus an offset; nothing (logged) without the object.
void MapArrowAt(const BaseModel* model, Vec2 offset) {
    SceneObject* arrow = m_props.tutorialArrow.Get();
    if (!arrow) return;
    if (!model) {
        logWarn("MainScene guide: the object to point at is not on the farm");
        return;
    }
    arrow->SetActive(true);
    arrow->SetAnchoredPosition(model->AnchoredPos() + offset);
}
// The map arrow moved under `parent` as its last child, scale 1.
void MoveMapArrow(SceneObject* parent) {
    SceneObject* arrow = m_props.tutorialArrow.Get();
    if (!arrow || !parent) return;
    arrow->SetParent(parent, false);
    arrow->SetAsLastSibling();
    arrow->SetLocalScale(Vec3::One());
}
BaseModel* GuideMill() { return ModelCtrl::GetModelById(kGuideMill); }

void TalkWindow(std::string_view key, int index) {
    TutorialTalkData data;
    data.sayContent = StringConfig::GetStringByKey(key);
    data.index = index;
    data.cbFun = [](const std::any& cbData) { MainScene::TutorialNpcTalkCb(cbData); };
    TutorialNpcTalkWindow::Show(std::move(data));
}

void StartGuide() { CoroutineRunner::Start(&m_taskOwner, MainScene::UpdateTutorialStatus()); }

// The guide's camera move: 1 s to (x, y) at the guide's depth, the culling following it.
void GuideCameraMove(Vec2 to) {
    SceneObject* cam = SceneCamera();
    if (!cam) return;
    constexpr double kMove = 1;
    TweenService::KillTarget(cam, TweenService::Property::AnchoredPosition);
    SceneTweens::AnchorPos3D(*cam, Vec3{to.x, to.y, MainScene::m_cameraTutorialDist}, kMove);
    CoroutineRunner::Start(&m_taskOwner, MainScene::CheckModelInScreen(kMove));
}

// The field slots: each child of "TutorialPlantField" and the cell its marker stands on.
void BuildFieldSlots() {
    std::vector<FieldSlot> slots;
    if (SceneObject* holder = m_props.tutorialPlantField.Get()) {
        holder->SetActive(true);
        for (std::size_t i = 0; i < holder->ChildCount(); ++i) {
            SceneObject* marker = holder->Child(i);
            slots.push_back({ObjectRef(marker), MapCtrl::GetClosestCellCoord(marker->AnchoredPosition())});
        }
    }
    m_TutorialFieldPosTips = std::move(slots);
}

// Clears the running mark however the run ends (also when its owner stops it).
struct GuideRunMark {
    GuideRunMark() { m_guideRunning = true; }
    ~GuideRunMark() { m_guideRunning = false; }
    GuideRunMark(const GuideRunMark&) = delete;
    GuideRunMark& operator=(const GuideRunMark&) = delete;
};

}  // namespace

bool MainScene::IsOnAssignPos(CellCoord cell) {
    if (!m_TutorialFieldPosTips) return false;
    for (const FieldSlot& slot : *m_TutorialFieldPosTips)
        if (slot.cell == cell) return true;
    return false;
}

void MainScene::TutorialNpcTalkCb(const std::any&) { StartGuide(); }

bool MainScene::IsTutorialRunning() { return m_guideRunning; }

Coroutine MainScene::UpdateTutorialStatus() {
    if (m_guideRunning) {
        m_guideAgain = true;
        co_return;
    }
    GuideRunMark mark;
    do {
        m_guideAgain = false;
        // Nothing to guide before the own record has come, or once the guide has ended (a
        // stage left unfinished in an ended guide stays so).
        if (!UserInfo::GetUserData() || UserInfo::IsTutorialEnd()) break;
        // The first unfinished stage; none: the guide has ended and the run does nothing.
        constexpr std::pair<Stage, std::int64_t> kStages[] = {
            {Stage::HarvestCrop, 3}, {Stage::PlantField, 2}, {Stage::PlantCrop, 2}, {Stage::OpenMill, 3},
            {Stage::ProduceFeed, 2}, {Stage::ProduceFeedQuicken, 2}, {Stage::ModifyName, 2}, {Stage::VisitOther, 6},
            {Stage::OrderPanel, 3}, {Stage::TutorialReward, 1}};
        std::optional<Stage> stage;
        for (const auto& [s, finish] : kStages)
            if (Progress(s) < finish) {
                stage = s;
                break;
            }
        if (!stage) break;
        // What stands on a friend's farm is the friend's: only the visit stage is played there.
        if (*stage != Stage::VisitOther && !UserInfo::IsHomeFarm()) break;
        const std::int64_t v = Progress(*stage);
        switch (*stage) {
            case Stage::HarvestCrop: {
                ShowNpc(true);
                NpcIdle();
                while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
                if (v == 0) {
                    HideMapArrow();
                    ShowBubble(false);
                    NpcWave();
                    Write(Stage::HarvestCrop, 1);
                    co_await WaitSeconds(1.5);
                    TalkWindow("guide_desc_01", 1);
                } else if (v == 1) {
                    ShowBubble(true);
                    Write(Stage::HarvestCrop, 2);
                    co_await WaitSeconds(0.2);
                    NpcWave();
                    Bubble("guide_desc_03");
                    if (BaseModel* field = ModelCtrl::GetHarvestField()) MapArrowAt(field, {0, 120});
                } else if (BaseModel* field = ModelCtrl::GetHarvestField()) {
                    Bubble("guide_desc_03");
                    MapArrowAt(field, {0, 120});
                } else {
                    // Every crop is in: the next start (the level panel's close) begins PlantField.
                    Write(Stage::HarvestCrop, 3);
                    HideMapArrow();
                }
                break;
            }
            case Stage::PlantField: {
                ShowNpc(true);
                while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
                if (!m_TutorialFieldPosTips) BuildFieldSlots();
                int empty = 0;
                for (const FieldSlot& slot : *m_TutorialFieldPosTips) {
                    const bool taken = ModelCtrl::FindModelByCell(MapRect::New(slot.cell.x, slot.cell.y, 1, 1)) != nullptr;
                    if (SceneObject* marker = slot.marker.Get()) marker->SetActive(!taken);
                    if (!taken) ++empty;
                }
                if (empty == 0) {
                    Write(Stage::PlantField, 2);
                    co_await WaitSeconds(0.5);
                    ShopPanel::CloseShopPanel();
                    StartGuide();
                } else {
                    ShowNpc(true);
                    NpcWave();
                    Write(Stage::PlantField, 1);
                    HideMapArrow();
                    CoroutineRunner::Start(&m_taskOwner, ShopPanel::TutorialStatusUpdate());
                    Bubble("guide_desc_04");
                }
                break;
            }
            case Stage::PlantCrop: {
                ShowNpc(true);
                while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
                if (v == 0) {
                    Write(Stage::PlantCrop, 1);
                    NpcWave();
                }
                Bubble("guide_desc_05");
                if (BaseModel* field = ModelCtrl::GetEmptyField()) {
                    MapArrowAt(field, {0, 70});
                } else {
                    Write(Stage::PlantCrop, 2);
                    co_await WaitSeconds(1);
                    TalkWindow("guide_desc_06", 1);
                    co_await WaitSeconds(0.5);
                    ShowNpc(false);
                    HideMapArrow();
                }
                break;
            }
            case Stage::OpenMill: {
                PutNpc(kNpcAtMill);
                while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
                MapArrowAt(GuideMill(), {10, 220});
                ShowNpc(true);
                if (v == 0) {
                    co_await WaitSeconds(0.5);
                    ShowNpc(true);
                    BubbleText("guide_desc_08");
                    GuideCameraMove({-330, 920});
                    co_await WaitSeconds(1.2);
                    ShowBubble(true);
                    Write(Stage::OpenMill, 1);
                    co_await WaitSeconds(1);
                }
                if (v <= 1) {
                    Bubble("guide_desc_08");
                } else {
                    Bubble("guide_desc_09");
                    Write(Stage::OpenMill, 3);
                    co_await WaitSeconds(1);
                    StartGuide();
                }
                break;
            }
            case Stage::ProduceFeed: {
                PutNpc(kNpcAtMill);
                ShowNpc(true);
                while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
                MapArrowAt(GuideMill(), {0, 200});
                if (v == 0) Write(Stage::ProduceFeed, 1);
                ShowBubble(true);
                if (!SectorPanelCtrl::IsCurPanelType(SectorOperType::Mill)) {
                    BubbleText("guide_desc_09");
                    MapArrowAt(GuideMill(), {0, 200});
                } else {
                    BubbleText("guide_desc_11");
                    co_await WaitSeconds(0.2);
                    MapArrowAt(GuideMill(), SectorPanelCtrl::GetSelectedItem() ? Vec2{0, 200} : Vec2{-80, 330});
                }
                break;
            }
            case Stage::ProduceFeedQuicken: {
                PutNpc(kNpcAtMill);
                ShowNpc(true);
                while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
                BaseModel* mill = GuideMill();
                MapArrowAt(mill, {-24, 190});
                if (v == 0) {
                    Write(Stage::ProduceFeedQuicken, 1);
                    Bubble("guide_desc_12");
                }
                ShowBubble(true);
                const auto* workshop = dynamic_cast<const MillModel*>(mill);
                const bool waiting = workshop && !workshop->alldeposit.empty();
                if (!SectorPanelCtrl::IsCurPanelType(SectorOperType::Mill)) {
                    BubbleText(waiting ? "guide_desc_14" : "guide_desc_12");
                    MapArrowAt(mill, {-24, 190});
                } else if (!waiting) {
                    // Over the open panel: the arrow goes above the farm, under the page's root.
                    MoveMapArrow(m_page.Get());
                    if (SceneObject* arrow = m_props.tutorialArrow.Get(); arrow && mill)
                        arrow->SetAnchoredPosition(mill->AnchoredPos() + Vec2{-40, 0});
                    BubbleText("guide_desc_12");
                } else {
                    MoveMapArrow(m_world.Get());
                    MapArrowAt(mill, {-24, 190});
                    BubbleText("guide_desc_14");
                }
                break;
            }
            case Stage::ModifyName: {
                ShowNpc(true);
                HideMapArrow();
                while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
                co_await WaitSeconds(0.3);
                if (v == 0) {
                    Write(Stage::ModifyName, 1);
                } else {
                    UIPage::ShowPage(UpdateNameWindow::kPageName, &UpdateNameWindow::LoadFinish);
                    Write(Stage::ModifyName, 2);
                }
                break;
            }
            case Stage::VisitOther: {
                if (v == 0) Write(Stage::VisitOther, 1);
                if (UserInfo::IsHomeFarm()) {
                    if (v < 2) {
                        PutNpc(kNpcAtMill);
                        ShowNpc(true);
                        ShowBubble(false);
                        while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
                        CoroutineRunner::Start(&m_taskOwner, MainMenu::TutorialStatusUpdate());
                        ShowNpc(true);
                        HideMapArrow();
                        Bubble("guide_desc_15");
                    } else {
                        // Home not by the home button (a pause, a new login): its arrow goes too.
                        TutorialUIArrow::HideObj();
                        Write(Stage::VisitOther, 6);
                        StartGuide();
                    }
                } else if (v == 1) {
                    TutorialUIArrow::HideObj();
                    ShowNpc(false);
                    Write(Stage::VisitOther, 2);
                    co_await WaitSeconds(1);
                    TalkWindow("guide_desc_16", 2);
                } else if (v == 2) {
                    co_await WaitSeconds(10);
                    Write(Stage::VisitOther, 3);
                    TalkWindow("guide_desc_20", 1);
                } else if (v == 3) {
                    GuideCameraMove({-500, 500});
                    PutNpc(kNpcAtStall);
                    ShowNpc(true);
                    Bubble("guide_desc_21");
                    MoveMapArrow(m_world.Get());
                    MapArrowAt(ModelCtrl::GetModelById(kGuideStall), {-20, 200});
                } else if (v == 4) {
                    HideMapArrow();
                    Bubble("guide_desc_22");
                    CoroutineRunner::Start(&m_taskOwner, MainMenu::TutorialStatusUpdate());
                }
                break;
            }
            case Stage::OrderPanel: {
                co_await WaitSeconds(0.5);
                if (v == 0) {
                    Write(Stage::OrderPanel, 1);
                    GuideCameraMove({80, 740});
                }
                if (v < 2) {
                    PutNpc(kNpcAtBoard);
                    ShowNpc(true);
                    while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
                    MapArrowAt(ModelCtrl::GetModelById(kGuideBoard), {20, 200});
                    Bubble("guide_desc_23");
                } else {
                    HideMapArrow();
                    ShowNpc(false);
                    TutorialUIArrow::HideObj();
                    Write(Stage::OrderPanel, 3);
                    co_await WaitSeconds(3);
                    StartGuide();
                }
                break;
            }
            case Stage::TutorialReward: {
                HideMapArrow();
                ShowNpc(false);
                TutorialUIArrow::HideObj();
                PutNpc(kNpcAtBoard);
                Write(Stage::TutorialReward, 1);
                UIPage::ShowPage(TutorialRewardWindow::kPageName, &TutorialRewardWindow::LoadFinish);
                const ConfigValue* gift = GolbalDataInfo::GetValueByKey("guide_gift");
                for (const ConsumeEntry& item : CommonUtils::ReadItemCounts(gift ? gift->AsText() : "", "global guide_gift"))
                    UserInfo::InsertItemToBackpack(item.itemid, item.count);
                break;
            }
        }
    } while (m_guideAgain);
}
