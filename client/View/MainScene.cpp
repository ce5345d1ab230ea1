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
#include "View/DialogPanel.h"
#include "View/CommunityWindow.h"
#include "View/FriendPanel.h"
#include "View/MailBoxWindow.h"
#include "View/MainMenu.h"
#include "View/MainSceneState.h"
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

namespace MainSceneState {

const int m_taskOwner = 0;
ObjectRef m_page;
ObjectRef m_world;
ObjectRef m_modelsParent;
ObjectRef m_statusPanel;
Props m_props;
bool m_SceneEnterEnd = false;
std::int64_t m_orderCancelCd = 0;
BaseModel* m_selectModel = nullptr;
BaseModel* dragModel = nullptr;
std::optional<CellCoord> curDragModelCell;

SceneObject* Need(SceneObject* base, std::string_view path) {
    SceneObject* found = base ? base->Find(path) : nullptr;
    if (!found)
        logWarn("MainScene: the scene has no node \"" + std::string(path) + "\", its part is left out");
    return found;
}

}  // namespace MainSceneState

using namespace MainSceneState;

namespace {

constexpr std::string_view kModule = "MainScene";

// ---- page state --------------------------------------------------------------------------
int m_popWindowIndex = 0;
bool m_setUp = false;
bool m_isLoadEnd = false;       // the set-up's first farm build has run
ObjectRef m_longTapRing, m_sectorOperPanel;
std::string m_grayMaterial = UiFuncUtil::kGreyMaterial, m_defaultMaterial;

ObjectRef m_achievementIcon;
BaseModel* m_cartModel = nullptr;  // fixed models live for the run
BaseModel* m_shipModel = nullptr;

// ---- the buyers' road ---------------------------------------------------------------------
ObjectRef m_walkParent, m_walkOutPos, m_walkOutPos2, m_walkInPos;
std::vector<std::pair<std::int64_t, ObjectRef>> m_npcNodes;

// ---- the touch states ----------------------------------------------------------------------
BaseModel* m_touchModel = nullptr;   // under the finger since touch start, tinted
bool isDragging = false;
bool startSingFinger = true;
Vec2 gestureMovePos;
Vec2 gestureSimpleTap;
std::uint64_t m_touchSerial = 0;  // counts touch starts; a ring task shows only for its own touch

}  // namespace

Vec2 MainSceneState::LastTapPoint() { return gestureSimpleTap; }

namespace {

void ForgetFarmObjects() {
    SectorPanelCtrl::ClosePanel();  // a held icon would go on acting on the next farm
    MainScene::CloseDraggingStatus();
    MainScene::HideProductStatus();
    if (m_touchModel) ModelCtrl::ClearModelTouchColor(m_touchModel);  // not greyed back into its pool
    m_touchModel = dragModel = m_selectModel = nullptr;
    ForgetStatusObjects();
}

// ---- the toast ----------------------------------------------------------------------------
TweenService::TweenId m_twSceneToast = 0;
std::uint64_t m_toastGeneration = 0;

Vec2 Anchored(SceneObject* node) { return node ? node->AnchoredPosition() : Vec2{}; }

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
    const ModelCtrl::Neighbours n = ModelCtrl::FindDecorateModelByCell(piece.id, piece.objId, piece.rect, 1);
    if (n[ModelCtrl::LeftBack]) n[ModelCtrl::LeftBack]->ShowConnect1Part(1, true);
    if (n[ModelCtrl::RightBack]) n[ModelCtrl::RightBack]->ShowConnect1Part(2, true);
    piece.ShowConnect1Part(2, n[ModelCtrl::LeftFront] != nullptr);
    piece.ShowConnect1Part(1, n[ModelCtrl::RightFront] != nullptr);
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
    if (SceneObject* icon = m_achievementIcon.Get()) icon->SetActive(false);
    CollectReviveTrees();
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
    ResetCountdownCount();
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
    CoroutineRunner::Start(&m_taskOwner, UpdateTutorialStatus());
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
    const float k = GetCameraState().curZoom;
    MovePostion({d.x * k, d.y * k}, false);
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
    const float scale = 16 * GetCameraState().curZoom;
    effect->SetLocalScale({scale, scale, scale});
    effect->SetSiblingIndex(siblingIndex);
    effect->SetActive(true);
}

// ---- later parts: a closed panel and idle props --------------------------------------------------
