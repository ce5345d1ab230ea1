/*
 * Puts together a working farm for tests from the repository's assets. The calls go in order:
 * LoadDemoAssets fills the tables and pools, SetUpScene clones the main scene and places the fixed
 * buildings with their help, and Build creates a user's farm in that scene. The state lives in the
 * controllers, not here, and Reset empties it. The other helpers work on the finished scene: they
 * tap the map, add loose objects, use up a pool's spares or compare wall counts with the parcels
 * shown.
 */
#include "Support/FarmBuilder.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/WastelandInfo.h"
#include "Model/DecorateModel.h"
#include "Data/WorkShopInfo.h"
#include "Model/FruitTreeModel.h"
#include "Model/MillModel.h"
#include "Model/CropTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/ObstacleModel.h"
#include "Model/WastelandModel.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainScene.h"
#include "platform/GestureService.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PoolService.h"
#include "platform/TweenService.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"
#include "platform/UiWidgets.h"

namespace FarmBuilder {
namespace {

ObjectRef m_page;

// The farm scene's prefab as a detached tree, read once.
const SceneObject* ScenePrefab() {
    // The parsed tree is never placed in the scene itself: SetUpScene clones it, so what one test
    // changes does not reach the next.
    static std::unique_ptr<SceneObject> tree = [] {
        std::ifstream in(FARM_SOURCE_DIR "/assets/BundleData/UIView/fullscreen/mainscene/MainScene.json");
        std::stringstream text;
        text << in.rdbuf();
        return SceneGraph::ParsePrefab(text.str(), "MainScene");
    }();
    return tree.get();
}

// A wall or parcel node of the scene, with the host's tag and its two numbers.
SceneObject& TaggedNode(const std::string& name, SceneObject& parent, std::int64_t objId, std::int64_t buildingId) {
    SceneObject& node = SceneGraph::Create(name, &parent);
    auto& tag = node.AddComponent<SceneModelObjId>();
    tag.objId = objId;
    tag.buildingId = buildingId;
    return node;
}

// "ReclaimWasteland" for the wasteland table loaded (a test's own, or the repository's): one wall
// per id the table names and one parcel per record, each parcel at its anchor cell with its
// ground (first child) over the middle of its footprint.
void MakeReclaimWasteland(SceneObject& world) {
    SceneObject& reclaim = SceneGraph::Create("ReclaimWasteland", &world);
    SceneObject& walls = SceneGraph::Create("EnclosingWall", &reclaim);
    SceneObject& lands = SceneGraph::Create("Wasteland", &reclaim);
    std::vector<std::int64_t> wallIds;
    for (const WastelandRecord& r : WastelandInfo::GetAll()) {
        // A cell outside the map has no position and falls back to the origin.
        const Vec2 at = MapCtrl::GetPosByCellCoord(static_cast<int>(r.x), static_cast<int>(r.y)).value_or(Vec2{});
        for (std::int64_t wallId : r.relationObjs.value_or(std::vector<std::int64_t>{}))
            if (std::find(wallIds.begin(), wallIds.end(), wallId) == wallIds.end()) {
                // Neighbouring parcels can name the same wall. It is made once, at the first
                // parcel that names it, and later mentions are skipped.
                wallIds.push_back(wallId);
                SceneObject& wall = TaggedNode("wall_" + std::to_string(wallId), walls, wallId, 0);
                wall.SetLocalPosition({at.x, at.y, 0});
                wall.AddComponent<Image>().sprite = "enclosing_wall";
            }
        SceneObject& land = TaggedNode("wasteland_" + std::to_string(r.id), lands, r.objId, r.id);
        land.SetSizeDelta({960, 480});
        land.SetAnchoredPosition(at);
        const ConfigRecord* found = DataCtrl::GetDataInfoById(r.id);
        const BuildingRecord* config = found ? found->AsBuilding() : nullptr;
        // A parcel without a building record counts as one cell by one.
        const float w = config ? static_cast<float>(config->width) : 1, h = config ? static_cast<float>(config->height) : 1;
        SceneObject& ground = SceneGraph::Create("ground", &land);
        // For 1 by 1 the offset is (0, 0). For width 2 and height 1 it is x = 30 * (1 - 2) = -30
        // and y = 15 * 3 - 30 = 15.
        ground.SetLocalPosition({30 * (h - w), 15 * (w + h) - 30, 0});
        ground.AddComponent<Image>().sprite = "wasteland_ground";
        SceneGraph::Create("border", &land).AddComponent<Image>().sprite = "wasteland_border";
    }
}

// The mine stands in the scene as its own prefab (its blast and ore icons), named by its config name.
SceneObject* MineNode(const SceneNode& n, SceneObject* layer) {
    const BuildingRecord* config = BuildingInfo::GetSceneBuildindInfoByName(n.name);
    // For other names null tells SetUpScene to make a plain node instead.
    if (!config || config->id != 2301005) return nullptr;
    SceneObject* node = PoolCtrl::GetPoolObject(config->model, layer);
    if (!node) return nullptr;
    // Scene buildings are found by their config name, so the pooled object must take it over.
    node->SetName(n.name);
    return node;
}

}  // namespace

std::vector<SceneNode> DemoSceneNodes() {
    return {{2, "building_name_scene_home", {-40, 20}},
            {3, "building_name_scene_storage", {-20, 12}},
            {3, "building_name_scene_orderboard", {-14, -6}},
            {4, "building_name_scene_mailbox", {-6, 16}},
            {2, "building_name_scene_mine", {-44, 40}},
            {2, "building_name_scene_sellarea", {-32, -8}}};
}

// The models go first, while the objects, tables and pools they refer to are still there.
void Reset() {
    ModelCtrl::Reset();
    CoroutineRunner::Reset();
    TweenService::Reset();
    PoolCtrl::Reset();
    UserInfo::Clear();
    DataCtrl::Reset();
    SceneGraph::Reset();
    AssetLoader::Reset();
    TimerCtrl::Reset();
    CommonUtils::Reset();
}

bool LoadDemoAssets() {
    AssetLoader::Reset();
    AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
    AssetLoader::SetDebug(true);  // every load completes at once
    PoolCtrl::InitPoolInstance();
    HostLoop::StepFrames(4);
    AssetLoader::SetDebug(false);
    MapCtrl::Init();
    ModelCtrl::Init();
    // True only when all pools have arrived, there is at least one, since 0 == 0 would otherwise
    // pass, and the table index stands one past the end of the chain.
    return PoolCtrl::ArrivedPools() == PoolCtrl::PoolCount() && PoolCtrl::PoolCount() > 0 &&
           DataCtrl::InitIndex() == DataCtrl::ChainLength() + 1;
}

SceneObject* SetUpScene(const std::vector<SceneNode>& nodes) {
    MapCtrl::Init();
    ModelCtrl::Init();
    if (!ScenePrefab()) return nullptr;
    SceneObject& page = SceneGraph::Clone(*ScenePrefab());
    m_page = ObjectRef(&page);
    SceneObject* world = page.Find("WorldContent");
    // The fixed buildings are the given ones: the prefab's others go, a given one the prefab
    // lacks is made (a plain node with a "model", or the mine's own prefab).
    for (int layer = 2; layer <= 4; ++layer) {
        SceneObject* container = world->Find("Layer_" + std::to_string(layer));
        // Going backwards keeps the indices still to visit valid even when a child leaves the
        // list.
        for (std::size_t i = container->ChildCount(); i-- > 0;) {
            SceneObject* child = container->Child(i);
            const bool given = std::any_of(nodes.begin(), nodes.end(), [&](const SceneNode& n) { return n.name == child->Name(); });
            // Only nodes the tables know as scene buildings are removed, so other scenery on these
            // layers stays.
            if (!given && BuildingInfo::GetSceneBuildindInfoByName(child->Name())) SceneGraph::Destroy(child);
        }
    }
    if (SceneObject* reclaim = world->Find("ReclaimWasteland")) SceneGraph::Destroy(reclaim);
    // The old nodes must be gone before the new ReclaimWasteland is made and names are looked up,
    // or a search could meet a destroyed one.
    SceneGraph::CollectDestroyed();
    MakeReclaimWasteland(*world);
    for (const SceneNode& n : nodes) {
        SceneObject* layer = world->Find("Layer_" + std::to_string(n.layer));
        // A node from the prefab is used on whichever layer it is found and stays there. The given
        // layer counts only when the node has to be made.
        SceneObject* node = world->Find("Layer_2/" + n.name);
        if (!node) node = world->Find("Layer_3/" + n.name);
        if (!node) node = world->Find("Layer_4/" + n.name);
        if (!node) node = MineNode(n, layer);
        if (!node) {
            node = &SceneGraph::Create(n.name, layer);
            node->SetSizeDelta({240, 240});
            SceneGraph::Create("model", node).AddComponent<SkeletonAnimator>();
        }
        node->SetAnchoredPosition(MapCtrl::GetPosByCellCoord(n.cell.x, n.cell.y).value_or(Vec2{}));
    }
    // The page is bound before the Init calls, which set up the buildings, parcels and buyers of
    // the bound scene.
    MainScene::BindScene(&page);
    ModelCtrl::CreateInvalidAreaRect();
    MainScene::InitSceneBuilding();
    MainScene::InitWastelandBuilding();
    MainScene::InitNpcModel();
    return world;
}

SceneObject* WorldContent() { return MainScene::GetWorldContent(); }

void TapOnMap(Vec2 mapPoint) {
    static const int camera = 0;  // owner of the camera read-back
    // The camera is brought over the point first and given time to settle. Only then is the screen
    // position worked out, so that the tap lands on the intended map point.
    MainScene::SetCameraPosition({mapPoint.x, mapPoint.y, -650});
    CoroutineRunner::Start(&camera, MainScene::CheckModelInScreen(0));
    HostLoop::AdvanceSeconds(0.05);
    Gesture tap;
    tap.position = MainScene::GetScreenPosByMapPos(mapPoint);
    MainScene::On_SimpleTap(tap);
}

SceneObject* Layer(int layer) { return ModelCtrl::GetLayerModelParent(layer); }

// A second call replaces the farm that stands, which is how the tests switch farms.
void Build(const FarmData& farm) {
    MainScene::CreateUserScene(farm);
    MainScene::SetLoadEnd();
}

// An empty result means all walls agree. A wall named by two shown parcels must count 2 and stand;
// with one of them hidden it counts 1 and still stands, and at 0 it must be down.
std::string WallMismatches() {
    std::string out;
    for (std::int64_t wallId : ModelCtrl::GetAllEnclosingWallId()) {
        int shown = 0;
        for (const BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Wasteland)) {
            const auto* land = static_cast<const WastelandModel*>(m);
            if (land->m_isShow && land->m_relationInfo && land->m_relationInfo->relationObjs)
                shown += static_cast<int>(std::count(land->m_relationInfo->relationObjs->begin(),
                                                     land->m_relationInfo->relationObjs->end(), wallId));
        }
        // A wall without a count becomes -1, which can never equal the number of shown parcels and
        // is therefore reported.
        const int count = ModelCtrl::GetWallReference(wallId).value_or(-1);
        const SceneObject* wall = ModelCtrl::GetEnclosingWall(wallId);
        const bool stands = wall && wall->ActiveSelf();
        if (count != shown || stands != (count > 0))
            out += "wall " + std::to_string(wallId) + ": count " + std::to_string(count) + ", shown parcels " +
                   std::to_string(shown) + (stands ? ", stands\n" : ", down\n");
    }
    return out;
}

bool HoldSpares(const std::string& pool, const std::string& prefab) {
    SpawnPool* p = PoolService::Find(pool);
    if (!p) return false;
    // Each object taken lowers the spare count, which ends the loop. They are not given back, so
    // the next request for this prefab finds no spare.
    while (p->DespawnedCount(prefab) > 0)
        if (!PoolCtrl::GetPoolObject(prefab, nullptr)) return false;
    return true;
}

// The object is named by its config id, and the children's JSON is pasted in as it is, so a text
// that does not parse gives null. It hangs under the world content, so SetUpScene must have run.
SceneObject* MakeObject(long long configId, const std::string& childrenJson) {
    std::string json = R"({"name": ")" + std::to_string(configId) + R"(", "rect": {"size": [120, 120]}, "children": [)" +
                       childrenJson + "]}";
    auto tree = SceneGraph::ParsePrefab(json, "FarmBuilder");
    if (!tree) return nullptr;
    return &SceneGraph::Clone(*tree, WorldContent());
}

}  // namespace FarmBuilder
