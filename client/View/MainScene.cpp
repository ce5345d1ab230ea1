/*
 * Sets up the farm scene once and then serves calls on its nodes. Refresh registers the gesture
 * and event handlers, binds the nodes by path, turns the fixed buildings, parcels and buyers into
 * registered models, builds the farm and starts the entrance coroutine. The bound nodes are kept
 * as object references in namespace-level state, which the static methods look up again at each
 * use and skip when null. Binding has to come before model making, because fixed buildings are
 * found by node name and then renamed to their ids. A node that is absent costs only its own part
 * of the scene: a warning is logged and set-up goes on.
 */
#include "View/MainScene.h"

#include <charconv>
#include <cmath>
#include <string>

#include "Common/functions.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/UIRoot.h"
#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Data/WastelandInfo.h"
#include "Logic/Network.h"
#include "Model/NpcModel.h"
#include "Model/SceneBuildingModel.h"
#include "Model/WastelandModel.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/AchievementCompleteTips.h"
#include "View/LoginWindow.h"
#include "View/MainMenu.h"
#include "View/MainSceneState.h"
#include "View/NpcBuyWindow.h"
#include "platform/AppEnvironment.h"
#include "platform/EventHub.h"
#include "platform/GestureService.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/SkeletonAnimator.h"
#include "platform/TouchManager.h"
#include "platform/TweenService.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace MainSceneState {

// Only the address of this constant is used here: it is the owner passed to CoroutineRunner::Start
// for the entrance, the model check and the toast.
const int m_taskOwner = 0;
ObjectRef m_page;
ObjectRef m_world;
ObjectRef m_modelsParent;
ObjectRef m_statusPanel;
ObjectRef m_longTapRing;
Props m_props;
// Becomes true when the entrance camera move has had its time, or through SetSceneEnterEnd;
// nothing here sets it back.
bool m_SceneEnterEnd = false;
std::int64_t m_orderCancelCd = 0;

// Returns null after logging, also for a null base, so lookups can be chained but each result
// needs a check before use.
SceneObject* Need(SceneObject* base, std::string_view path) {
    SceneObject* found = base ? base->Find(path) : nullptr;
    if (!found)
        logWarn("MainScene: the scene has no node \"" + std::string(path) + "\", its part is left out");
    return found;
}

}  // namespace MainSceneState

using namespace MainSceneState;

namespace {

// The key that ties the handler set to its listeners: definition, adding and removal all have to
// pass this same name.
constexpr std::string_view kModule = "MainScene";

// ---- page state --------------------------------------------------------------------------
bool m_setUp = false;
bool m_isLoadEnd = false;       // the set-up's first farm build has run
ObjectRef m_sectorOperPanel;
// The grey material has a built-in fallback for a scene without "GrayImage"; the default material
// has none and is then empty.
std::string m_grayMaterial = UiFuncUtil::kGreyMaterial, m_defaultMaterial;

ObjectRef m_achievementIcon;

// ---- the buyers' road ---------------------------------------------------------------------
ObjectRef m_walkParent, m_walkOutPos, m_walkOutPos2, m_walkInPos;
// Buyer number and node, in child order of "Layer_6". A vector, so two nodes with the same number
// both stay listed.
std::vector<std::pair<std::int64_t, ObjectRef>> m_npcNodes;

// ---- the toast ----------------------------------------------------------------------------
TweenService::TweenId m_twSceneToast = 0;
// Counts toasts started; each toast coroutine compares its own number with this one to learn
// whether a newer toast has taken over the text.
std::uint64_t m_toastGeneration = 0;

// A missing node counts as position (0, 0), so a path whose stop or out point is absent uses the
// origin.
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

// OnDisable removes these same five kinds; a kind added here needs its counterpart there.
void AddGestureListeners() {
    TouchManager::addTouchEventListener(kModule);
    TouchManager::addPinchEventListener(kModule);
    TouchManager::add2FingersEventListener(kModule);
    TouchManager::addLongTapEventListener(kModule);
    TouchManager::addSampleTapEventListener(kModule);
}

// Called only from Refresh behind its m_setUp guard, so each handler is registered once. A second
// registration would, for example, announce one achievement twice.
void AddSceneListeners() {
    EventHub::AddListener(CustomMsgId::cmdLevelUpgrade, [](const EventArgs&) { MainScene::LevelUpgrade(); });
    EventHub::AddListener(CustomMsgId::cmdAchievementComplete, [](const EventArgs& args) {
        MainScene::AchiementCompleteNotify(EventHub::Arg<std::int64_t>(args, 0));
    });
    EventHub::AddListener(CustomMsgId::cmdRefreshAchievementIcon,
                          [](const EventArgs&) { MainScene::RefreshAchievementIcon(); });
}

// Gives an empty string both for a null node and for a node without an Image.
std::string MaterialOf(SceneObject* node) {
    const Image* image = node ? node->GetComponent<Image>() : nullptr;
    return image ? image->material : std::string();
}

}  // namespace

// Fills m_props and the page references from the scene tree. It tolerates a null page: each lookup
// then warns, and the method returns at the world check.
void MainScene::BindScene(SceneObject* page) {
    m_page = ObjectRef(page);
    SceneObject* world = Need(page, "WorldContent");
    m_world = ObjectRef(world);
    m_modelsParent = ObjectRef(world);
    if (world) world->SetLocalScale(Vec3::One());

    // Assigns and tests in one step: the reference is stored even when null, and the body runs
    // only for a node that exists. The panel starts hidden.
    if ((m_statusPanel = ObjectRef(Need(page, "GrowProgressPanel"))).Get()) {
        m_statusPanel.Get()->SetActive(false);
        if (SceneObject* clear = Need(m_statusPanel.Get(), "CdClearPanel/ClearBtn"))
            UiFuncUtil::AddUIButtonOnclick(clear, [](SceneObject&) { MainScene::ClearCDClick(); });
    }
    if ((m_longTapRing = ObjectRef(Need(page, "LongTapProgress"))).Get()) m_longTapRing.Get()->SetActive(false);
    // Assigned only when the node exists, so that the fallback set at the declaration survives a
    // scene without it.
    if (SceneObject* grey = Need(page, "GrayImage")) m_grayMaterial = MaterialOf(grey);
    m_defaultMaterial = MaterialOf(Need(page, "DefaultImage"));
    m_sectorOperPanel = ObjectRef(Need(page, "SectorOperPanel"));
    // All further nodes hang under the world, so without it the rest of m_props stays as it was
    // and no layers are handed to ModelCtrl.
    if (!world) return;

    // The path points of the cart and the ship.
    auto pathPoints = [&](std::string_view root, std::vector<Vec2>& in, Vec2& stop, Vec2& out) {
        in.clear();
        if (SceneObject* ins = Need(world, std::string(root) + "/InPoints")) {
            // The points are placed relative to their holder, so both positions are added: a
            // holder at (100, 50) with a child at (20, -10) gives (120, 40).
            for (std::size_t i = 0; i < ins->ChildCount(); ++i)
                in.push_back(ins->AnchoredPosition() + ins->Child(i)->AnchoredPosition());
            // A holder without children serves as the single entry point, so the list is empty
            // only when the holder itself is missing.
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
                // Old tracks are cleared before the looping animation is set on track 0. The
                // visiting cart is then hidden until it is wanted.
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
        // The braces fill Tip in member order: the tip node, its icon, its background. Without the
        // tip node the target keeps its earlier value.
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
    // A missing key and a value that is not an integer both end as 0.
    m_orderCancelCd = cancelCd ? cancelCd->AsInt().value_or(0) : 0;

    std::vector<SceneObject*> layers;
    // A missing layer is pushed as null rather than skipped, so the index stays the layer number
    // minus one: "Layer_4" is at index 3 even if "Layer_2" is absent.
    for (int i = 1; i <= ModelCtrl::kLayerCount; ++i) layers.push_back(Need(world, "Layer_" + std::to_string(i)));
    // The lists are emptied first because collect only appends; binding again would otherwise
    // double the clouds and lanes.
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

// Covers levels 1 to 3. Any other level gives an empty string, which AchiementCompleteNotify takes
// as its cue to log a warning.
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
    // Set before the work starts, so a show arriving while set-up is still running also returns at
    // the guard.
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
    // Has to precede the steps below: InitSceneModel works on the world and layers bound here, and
    // InitPanel receives the sector panel reference, which may be null.
    BindScene(rootObject);
    InitCamera();
    InitSceneModel();
    ResetCountdownCount();
    InitRotateRecycleOperate();
    SectorPanelCtrl::InitPanel(m_sectorOperPanel.Get());
}

// Registers the fixed parts before the player's farm. Without farm data an empty FarmData is built
// instead, so the load flag is still set and the entrance still runs.
void MainScene::InitSceneModel() {
    ModelCtrl::CreateInvalidAreaRect();
    InitSceneBuilding();
    InitWastelandBuilding();
    InitNpcModel();
    if (const FarmData* farm = UserInfo::GetFarmData())
        CreateUserScene(*farm);
    else
        CreateUserScene(FarmData{});
    // Set only after CreateUserScene has returned, since the cloud opening waits for the first
    // farm to be built.
    SetLoadEnd();
    CoroutineRunner::Start(&m_taskOwner, ShowEnterSceneEffect());
}

// Recognises fixed buildings by node name: a child of layers 2 to 4 whose name has a building
// record becomes a model, and the others stay plain nodes. Layers that were not bound are skipped.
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
            // The building that carries the achievement icon. The reference is taken before the
            // model is made, so the icon works even if that creation fails.
            if (config->id == 2301001) {
                m_achievementIcon = ObjectRef(Need(child, "AchievementIcon"));
                if (SceneObject* icon = m_achievementIcon.Get()) icon->SetActive(UserInfo::IsExistWaitRewardAchi());
            }
            // A copy, because SetName on the next line replaces the node's name and the failure
            // branch needs the old one.
            const std::string name = child->Name();
            child->SetName(std::to_string(config->id));
            // The footprint takes its cell from where the node stands in the scene and its size
            // from the record: a node nearest to cell (4, 7) with a 3 by 2 record gives the
            // rectangle (4, 7, 3, 2).
            const CellCoord cell = MapCtrl::GetClosestCellCoord(child->AnchoredPosition());
            BaseModel* model = ModelCtrl::CreateModel(child, config->id,
                                                      MapRect::New(cell.x, cell.y, config->width, config->height), 0, 0, false);
            if (!model) {
                logWarn("MainScene: fixed building \"" + name + "\" could not be made, left as a plain node");
                // Puts the scene name back, so a node without a model does not go about under a
                // building id.
                child->SetName(name);
                continue;
            }
            // The cast is unchecked: it relies on CreateModel making a SceneBuildingModel for this
            // id.
            if (config->id == 2301001) static_cast<SceneBuildingModel*>(model)->PlayLoopAction("home_idle", true, 4.2);
        }
    }
}

// Parcels and walls are identified by their SceneModelObjId component, not by node name. Untagged
// nodes are passed over without a warning, as is a scene without "ReclaimWasteland".
void MainScene::InitWastelandBuilding() {
    SceneObject* world = GetWorldContent();
    SceneObject* reclaim = world ? world->Find("ReclaimWasteland") : nullptr;
    if (!reclaim) return;
    // Walls are only registered under their object id; they get no model here.
    if (SceneObject* walls = reclaim->Find("EnclosingWall"))
        for (std::size_t i = 0; i < walls->ChildCount(); ++i)
            if (auto* tag = walls->Child(i)->GetComponent<SceneModelObjId>()) ModelCtrl::InsertWallObj(tag->objId, walls->Child(i));
    SceneObject* lands = reclaim->Find("Wasteland");
    // The null test sits in the loop condition, so a scene without the "Wasteland" holder simply
    // runs no iteration.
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
        // Two records make the footprint: the cell comes from the wasteland record, the size from
        // the building record. A parcel at (10, 20) with a 6 by 4 building record gives (10, 20,
        // 6, 4).
        ModelCtrl::CreateWastelandModel(land, tag->buildingId, MapRect::New(relation->x, relation->y, config->width, config->height),
                                        tag->objId, config, relation);
    }
}

// Sorts the children of "Layer_6" into road points and buyers in one pass, so their order in the
// scene does not matter. The buyer list is cleared first, which leaves it empty when the layer is
// missing.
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
        // The marker may stand anywhere in the name, and what follows it must be the number: both
        // "model_npc_12" and "x_model_npc_12" give buyer 12.
        const std::size_t at = name.find(kBuyer);
        if (at == std::string::npos) continue;
        const std::string_view digits = std::string_view(name).substr(at + kBuyer.size());
        std::int64_t npcId = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), npcId);
        // The whole remainder has to be a positive number. "model_npc_" fails to parse,
        // "model_npc_12b" stops before its end, "model_npc_0" is not positive, and a number too
        // large for 64 bits sets the error code.
        if (ec != std::errc{} || end != digits.data() + digits.size() || npcId <= 0) {
            logWarn("MainScene: buyer node \"" + name + "\" has no buyer number, skipped");
            continue;
        }
        m_npcNodes.emplace_back(npcId, ObjectRef(child));
        MakeBuyerModel(npcId, child);
    }
    // Checked after the loop, when all children have been seen. The table holds pointers to the
    // references, so it reads what the loop stored.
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
    // Evaluated after the waits, so the target belongs to the moment the move begins and not to
    // set-up.
    const Vec3 target = EnterTarget();
    constexpr double kMove = 1.5;
    if (SceneObject* cam = SceneCamera()) {
        // Runs beside the camera tween and is given the same duration, so a change to kMove
        // reaches both.
        CoroutineRunner::Start(&m_taskOwner, CheckModelInScreen(kMove));
        SceneTweens::AnchorPos3D(*cam, target, kMove);
    }
    // Waited even without a camera, so the end flag is set in that case too, at the same time.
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

// Acts on going into the background, not on return, and only on mobile; elsewhere a pause leaves
// the player where they are.
void MainScene::OnApplicationPause(bool paused) {
    if (paused && AppEnvironment::Get().isMobile) CommonUtils::BackToHomeFarm();
}

// ---- the scene toast and the scene notices ------------------------------------------------------

void MainScene::ShowSceneToast(Vec2 position, std::string_view text) {
    CoroutineRunner::Start(&m_taskOwner, CorShowSceneToast(position, std::string(text)));
}

// Takes the text by value because the coroutine outlives its caller's string view; the copy lives
// in the coroutine frame.
Coroutine MainScene::CorShowSceneToast(Vec2 position, std::string text) {
    SceneObject* toast = m_props.toast.Get();
    if (!toast) co_return;
    // All toasts share one node, so the running move is stopped first; two tweens would otherwise
    // pull it to different places.
    if (m_twSceneToast) TweenService::Kill(m_twSceneToast);
    const std::uint64_t generation = ++m_toastGeneration;
    toast->SetAsLastSibling();
    if (auto* label = toast->GetComponent<Text>()) {
        label->color = Color{1, 1, 1, 1};
        label->text = text;
    }
    toast->SetActive(true);
    toast->SetLocalPosition({position.x, position.y, 0});
    // The rise of 120 units takes 2.5 s while the text hides after 2 s, so it is still moving when
    // it disappears. If a second toast starts at 1.5 s, the first timer wakes at 2 s, finds
    // generation 2 instead of its own 1 and leaves the text; the second hides it at 3.5 s.
    m_twSceneToast = SceneTweens::LocalMove(*toast, {position.x, position.y + 120, 0}, 2.5);
    co_await WaitSeconds(2);
    // Only the newest toast's timer hides the shared text.
    if (generation == m_toastGeneration)
        if (SceneObject* still = m_props.toast.Get()) still->SetActive(false);
}

// Closes the scene's own overlays together: the product status, the sector panel and the dragging
// state.
void MainScene::HideSceneUI() {
    HideProductStatus();
    SectorPanelCtrl::CloseSectorPanel();
    CloseDraggingStatus();
}

void MainScene::LevelUpgrade() { SectorPanelCtrl::ClosePanel(); }

void MainScene::AchiementCompleteNotify(std::int64_t achievementId) {
    // Shown before the record is looked up, so a completed achievement without a record still
    // lights the icon although no tip appears.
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
    // Replaces only the first "{1}", whose length is the 3. A record at level 2 whose text is
    // "Farmer" inserts "FarmerII", with no space between. A tip text without the mark is shown
    // unchanged.
    if (const auto at = tips.find("{1}"); at != std::string::npos) tips.replace(at, 3, name);
    AchievementCompleteTips::ShowTips(tips);
}

// Hides the icon without asking for open rewards; the next RefreshAchievementIcon decides again
// from the player state.
void MainSceneState::HideAchievementIcon() {
    if (SceneObject* icon = m_achievementIcon.Get()) icon->SetActive(false);
}

void MainScene::RefreshAchievementIcon() {
    if (SceneObject* icon = m_achievementIcon.Get()) icon->SetActive(UserInfo::IsExistWaitRewardAchi());
}

// ---- the buyers' road --------------------------------------------------------------------------

Vec3 MainScene::GetNpcWalkOutPos() { return m_walkOutPos.Get() ? m_walkOutPos.Get()->WorldPosition() : Vec3{}; }

// Like the other two road points, a missing node gives the zero vector, which a caller cannot tell
// from a real point at the origin.
Vec3 MainScene::GetNpcWalkOutPos2() { return m_walkOutPos2.Get() ? m_walkOutPos2.Get()->WorldPosition() : Vec3{}; }

Vec3 MainScene::GetNpcWalkInPos() { return m_walkInPos.Get() ? m_walkInPos.Get()->WorldPosition() : Vec3{}; }

SceneObject* MainScene::GetNpcWalkParent() { return m_walkParent.Get(); }

// Resolves the references at the time of the call, so an entry's node can be null and needs a
// check.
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
    // The pointer is cast before it goes into std::any because any_cast matches the exact stored
    // type: a reader asking for NpcModel* would not find a BaseModel*.
    UIPage::ShowPage(NpcBuyWindow::kPageName, &NpcBuyWindow::LoadFinish, std::any(static_cast<NpcModel*>(npc)));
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
        // The method takes charge of the effect: with no scene to hold it, it is destroyed here,
        // so the caller must not use it after the call.
        SceneGraph::Destroy(effect);
        return;
    }
    effect->SetParent(parent);
    effect->SetWorldPosition(position);
    effect->SetLocalEulerAngles(Vec3{});
    // The size follows the camera zoom at the moment of the call: zoom 0.5 gives scale 8, zoom 1
    // gives 16. Later zooming does not update it here.
    const float scale = 16 * GetCameraState().curZoom;
    effect->SetLocalScale({scale, scale, scale});
    effect->SetSiblingIndex(siblingIndex);
    // Activated last, so the effect first appears with its final parent, place, scale and order.
    effect->SetActive(true);
}

