#include "Support/FarmBuilder.h"

#include <algorithm>
#include <random>
#include <string>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/WastelandInfo.h"
#include "Model/AnimalModel.h"
#include "Model/DecorateModel.h"
#include "Data/WorkShopInfo.h"
#include "Model/FruitTreeModel.h"
#include "Model/MillModel.h"
#include "Model/CropTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/NpcModel.h"
#include "Model/ObstacleModel.h"
#include "Model/WastelandModel.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "Utils/JsonReader.h"
#include "View/MainScene.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"
#include "platform/UiWidgets.h"

namespace FarmBuilder {
namespace {

ObjectRef m_world;

// The obstacle's normal look after a random 0 to 1 s; stopped if the model goes first.
void DelayNormalModel(ObstacleModel* model) {
    const double delay = CommonUtils::RandomInt(0, 10000) / 10000.0;
    model->StartTask([model, delay]() -> Coroutine {
        co_await WaitSeconds(delay);
        model->ShowNormalModel();
    });
}

// A wall or parcel node of the scene, with the host's tag and its two numbers.
SceneObject& TaggedNode(const std::string& name, SceneObject& parent, std::int64_t objId, std::int64_t buildingId) {
    SceneObject& node = SceneGraph::Create(name, &parent);
    auto& tag = node.AddComponent<SceneModelObjId>();
    tag.objId = objId;
    tag.buildingId = buildingId;
    return node;
}

// "ReclaimWasteland" with one wall per id the wasteland table names and one parcel per record,
// each parcel at its anchor cell with its ground (first child) over the middle of its footprint.
void MakeReclaimWasteland(SceneObject& world) {
    SceneObject& reclaim = SceneGraph::Create("ReclaimWasteland", &world);
    SceneObject& walls = SceneGraph::Create("EnclosingWall", &reclaim);
    SceneObject& lands = SceneGraph::Create("Wasteland", &reclaim);
    std::vector<std::int64_t> wallIds;
    for (const WastelandRecord& r : WastelandInfo::GetAll()) {
        const Vec2 at = MapCtrl::GetPosByCellCoord(static_cast<int>(r.x), static_cast<int>(r.y)).value_or(Vec2{});
        for (std::int64_t wallId : r.relationObjs.value_or(std::vector<std::int64_t>{}))
            if (std::find(wallIds.begin(), wallIds.end(), wallId) == wallIds.end()) {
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
        const float w = config ? static_cast<float>(config->width) : 1, h = config ? static_cast<float>(config->height) : 1;
        SceneObject& ground = SceneGraph::Create("ground", &land);
        ground.SetLocalPosition({30 * (h - w), 15 * (w + h) - 30, 0});
        ground.AddComponent<Image>().sprite = "wasteland_ground";
        SceneGraph::Create("border", &land).AddComponent<Image>().sprite = "wasteland_border";
    }
}

// The scene's walls and parcels into the registry: walls by their tag's id; a parcel with its
// config id and server object id from its tag, its footprint at its wasteland record's anchor.
void InitWastelandBuilding(SceneObject& world) {
    SceneObject* reclaim = world.Find("ReclaimWasteland");
    if (!reclaim) return;
    if (SceneObject* walls = reclaim->Find("EnclosingWall"))
        for (std::size_t i = 0; i < walls->ChildCount(); ++i)
            if (auto* tag = walls->Child(i)->GetComponent<SceneModelObjId>())
                ModelCtrl::InsertWallObj(tag->objId, walls->Child(i));
    SceneObject* lands = reclaim->Find("Wasteland");
    for (std::size_t i = 0; lands && i < lands->ChildCount(); ++i) {
        SceneObject* land = lands->Child(i);
        auto* tag = land->GetComponent<SceneModelObjId>();
        if (!tag) continue;
        const WastelandRecord* relation = WastelandInfo::GetItemById(tag->buildingId);
        const ConfigRecord* found = DataCtrl::GetDataInfoById(tag->buildingId);
        const BuildingRecord* config = found ? found->AsBuilding() : nullptr;
        if (!config) continue;
        if (!relation) {  // no anchor to stand at
            logWarn("FarmBuilder: wasteland " + std::to_string(tag->buildingId) + " has no wasteland record, skipped");
            continue;
        }
        ModelCtrl::CreateWastelandModel(land, tag->buildingId,
                                        MapRect::New(relation->x, relation->y, config->width, config->height),
                                        tag->objId, config, relation);
    }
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

// A workshop with its construction site, queue and deposits.
void BuildMill(const PlacedBuilding& record, const BuildingRecord& config, std::int64_t now) {
    const std::int64_t id = record.base.buildingId;
    const bool site = record.base.buildtime > 0 && config.production_time > 0;
    SceneObject* object = PoolCtrl::GetPoolObject(site ? MillModel::kSitePool : config.model, WorldContent());
    if (!object) return;
    if (site) {
        const float half = static_cast<float>(config.width) / 2;
        object->SetLocalScale({half, half, 1});
        MillModel::ShowSiteLook(object, now - record.base.buildtime > config.production_time);
    }
    object->SetActive(true);
    object->SetName(std::to_string(id));
    auto* mill = static_cast<MillModel*>(ModelCtrl::CreateModel(
        object, id, MapRect::New(record.x, record.y, config.width, config.height), record.base.objId, 0, false,
        static_cast<int>(record.rotate)));
    if (!mill) {
        if (site) object->SetName(MillModel::kSitePool);
        PoolCtrl::DespawnObject(object);
        return;
    }
    mill->SetBuildTime(record.base.buildtime);
    mill->m_slotAmount = record.maxobjects;
    for (const auto& task : record.parasites) {
        if (task->buildingId <= 0) continue;
        const WorkShopRecord* recipe = WorkShopInfo::GetItemById(task->buildingId);
        const std::int64_t time = recipe ? recipe->time : 0;
        if (now - task->buildtime < time)
            mill->AddProcessItem(task->buildtime, task->buildingId, time, task->objId, 0);
        else
            mill->AddDepositItem(task->buildingId, task->objId);
    }
    if (!record.parasites.empty()) mill->RefreshDepositIcons();
    if (mill->processing.empty()) {
        mill->SetIdleStatus();
        mill->RefreshDepositIcons();
    }
}

// A fruit tree with its fruits and the farm's revival record of it.
void BuildFruitTree(const PlacedBuilding& record, const BuildingRecord& config) {
    const std::int64_t id = record.base.buildingId;
    SceneObject* object = PoolCtrl::GetPoolObject(config.model, WorldContent());
    if (!object) return;
    object->SetActive(true);
    object->SetName(std::to_string(id));
    FruitList fruits;
    for (const auto& f : record.parasites) fruits.push_back({f->objId, f->buildingId, f->buildtime});
    if (!FruitTreeModel::CreateFruitTreeModel(object, id, record.base.buildtime, record.base.objId, 0,
                                              static_cast<int>(record.x), static_cast<int>(record.y), &fruits, false,
                                              true, false, static_cast<int>(record.rotate),
                                              UserInfo::GetReviveTreeByObjId(record.base.objId)))
        PoolCtrl::DespawnObject(object);
}

// The mine (its blast and ore icons) and the selling area (its buyers' "Root" and move points)
// stand in the scene as their own prefabs, named by their config name.
SceneObject* PrefabNode(const SceneNode& n, SceneObject* layer) {
    const BuildingRecord* config = BuildingInfo::GetSceneBuildindInfoByName(n.name);
    if (!config || (config->id != 2301005 && config->id != HabitatModel::kSellAreaId)) return nullptr;
    SceneObject* node = PoolCtrl::GetPoolObject(config->model, layer);
    if (!node) return nullptr;
    node->SetName(n.name);
    node->SetAnchoredPosition(MapCtrl::GetPosByCellCoord(n.cell.x, n.cell.y).value_or(Vec2{}));
    return node;
}

// An animal of a pen's record: a pooled object under the world map, named after its config id,
// fed at the record's build time; null when there is no record, object or registration.
AnimalModel* MakeAnimal(const Parasite& p, const PlacedBuilding& pen) {
    const ConfigRecord* found = DataCtrl::GetDataInfoById(p.buildingId);
    const BuildingRecord* config = found ? found->AsBuilding() : nullptr;
    SceneObject* object = config ? PoolCtrl::GetPoolObject(config->model, WorldContent()) : nullptr;
    if (!object) return nullptr;
    object->SetActive(true);
    object->SetName(std::to_string(p.buildingId));
    AnimalModel* animal = AnimalModel::CreateAnimalModel(object, p.buildingId, p.buildtime, p.objId, 0,
                                                         static_cast<int>(pen.x), static_cast<int>(pen.y), true);
    if (!animal) PoolCtrl::DespawnObject(object);
    return animal;
}

// A pen's or field's dependants: a field's crop (3105) with its extra reward, a pen's animals
// (2202); other kinds are skipped. One the habitat cannot take goes back to its pool.
void AddDependants(HabitatModel* habitat, const PlacedBuilding& record) {
    for (const auto& p : record.parasites) {
        const DataKind kind = DataType::KindOfId(p->buildingId);
        BaseModel* model = nullptr;
        if (kind == DataKind::CropTree)
            model = CropTreeModel::CreateCropTreeModel(p->buildingId, p->buildtime, p->objId, 0, record.x, record.y,
                                                       true, habitat);
        else if (kind == DataKind::Animal)
            model = MakeAnimal(*p, record);
        else
            log("FarmBuilder: dependant " + std::to_string(p->buildingId) + " is no crop or animal, skipped");
        if (!model) continue;
        if (!habitat->AddDependModel(model, 0)) {
            logWarn("FarmBuilder: habitat " + std::to_string(record.base.objId) + " has no room for " +
                    std::to_string(p->objId) + ", skipped");
            SceneObject* object = model->m_tObj;
            ModelCtrl::RemoveModel(model);
            PoolCtrl::DespawnObject(object);
            continue;
        }
        if (kind == DataKind::CropTree && p->materials)
            static_cast<CropTreeModel*>(model)->SetCropTreeExtraReward(*p->materials);
    }
}

// The buyers' walk layer "Layer_6": the road from "WalkOutPos" (off the farm) to "WalkOutPos2"
// (where it meets the selling area) and "WalkInPos" (inside it), and the buyer nodes
// "model_npc_1".."model_npc_3", each with its skeleton "model", its bubble "BuyContent" with
// the button image "Icon" and its tap rectangle "ClickArea".
void MakeBuyerRoad(SceneObject& layer6) {
    auto point = [&](const char* name, int x, int y) {
        SceneObject& node = SceneGraph::Create(name, &layer6);
        node.SetAnchoredPosition(MapCtrl::GetPosByCellCoord(x, y).value_or(Vec2{}));
    };
    point("WalkOutPos", 20, 60);
    point("WalkOutPos2", -24, 38);
    point("WalkInPos", -27, 36);
    for (int id = 1; id <= 3; ++id) {
        auto tree = SceneGraph::ParsePrefab(
            R"({"name": "model_npc_)" + std::to_string(id) + R"(", "rect": {"size": [80, 160]}, "children": [
                 {"name": "model", "components": [{"type": "SkeletonAnimator", "animation": "action_idle", "loop": true}]},
                 {"name": "BuyContent", "children": [{"name": "Icon", "components": [{"type": "Image", "sprite": ""}]}]},
                 {"name": "ClickArea", "children": [{"name": "area", "rect": {"anchoredPosition": [0, 60], "size": [80, 140]}}]}]})",
            "FarmBuilder");
        if (tree) SceneGraph::Clone(*tree, &layer6);
    }
}

// The scene's buyers into the registry and their road into the farm scene.
void InitNpcModel(SceneObject& layer6) {
    constexpr std::string_view kBuyer = "model_npc_";
    Vec3 out, out2, in;
    std::vector<SceneObject*> children;
    for (std::size_t i = 0; i < layer6.ChildCount(); ++i) children.push_back(layer6.Child(i));
    for (SceneObject* child : children) {
        const std::string& name = child->Name();
        if (name == "WalkOutPos") out = child->WorldPosition();
        if (name == "WalkOutPos2") out2 = child->WorldPosition();
        if (name == "WalkInPos") in = child->WorldPosition();
        const auto at = name.find(kBuyer);
        if (at == std::string::npos) continue;
        if (auto id = JsonReader::ParseInt(std::string_view(name).substr(at + kBuyer.size())))
            ModelCtrl::CreateNpcModel(child, *id, MapRect::New(0, 0, 1, 1));
        else
            logWarn("FarmBuilder: buyer node \"" + name + "\" names no buyer id, skipped");
    }
    MainScene::SetNpcWalk(&layer6, out, out2, in);
}

}  // namespace

std::vector<SceneNode> DemoSceneNodes() {
    return {{2, "building_name_scene_home", {-40, 20}},
            {3, "building_name_scene_storage", {-20, 12}},
            {3, "building_name_scene_orderboard", {-14, -6}},
            {4, "building_name_scene_mailbox", {-6, 16}},
            {2, "building_name_scene_mine", {-44, 40}},
            {2, "building_name_scene_sellarea", {-28, 36}}};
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
    return PoolCtrl::ArrivedPools() == PoolCtrl::PoolCount() && PoolCtrl::PoolCount() > 0 &&
           DataCtrl::InitIndex() == DataCtrl::ChainLength() + 1;
}

SceneObject* SetUpScene(const std::vector<SceneNode>& nodes) {
    MapCtrl::Init();
    ModelCtrl::Init();
    SceneObject& world = SceneGraph::Create("WorldContent");
    world.SetSizeDelta({6400, 3700});
    m_world = ObjectRef(&world);
    MainScene::SetModelsParent(&world);
    std::vector<SceneObject*> layers;
    for (int i = 1; i <= ModelCtrl::kLayerCount; ++i) {
        SceneObject& layer = SceneGraph::Create("Layer_" + std::to_string(i), &world);
        layer.SetSizeDelta({6400, 3700});
        layers.push_back(&layer);
    }
    for (const SceneNode& n : nodes) {
        if (PrefabNode(n, layers.at(static_cast<std::size_t>(n.layer - 1)))) continue;
        SceneObject& node = SceneGraph::Create(n.name, layers.at(static_cast<std::size_t>(n.layer - 1)));
        node.SetSizeDelta({240, 240});
        node.SetAnchoredPosition(MapCtrl::GetPosByCellCoord(n.cell.x, n.cell.y).value_or(Vec2{}));
        SceneGraph::Create("model", &node).AddComponent<SkeletonAnimator>();
    }
    MakeReclaimWasteland(world);
    ModelCtrl::SetAllLayerModelParent(layers);
    ModelCtrl::CreateInvalidAreaRect();
    // The fixed buildings stand under layers 2 to 4, named by their config name. Filing may
    // move them to another layer, so the children are listed first.
    for (int layer : {2, 3, 4}) {
        std::vector<SceneObject*> children;
        for (std::size_t i = 0; i < layers[layer - 1]->ChildCount(); ++i) children.push_back(layers[layer - 1]->Child(i));
        for (SceneObject* child : children) {
            const BuildingRecord* config = BuildingInfo::GetSceneBuildindInfoByName(child->Name());
            if (!config) continue;
            child->SetName(std::to_string(config->id));
            CellCoord cell = MapCtrl::GetClosestCellCoord(child->AnchoredPosition());
            ModelCtrl::CreateModel(child, config->id, MapRect::New(cell.x, cell.y, config->width, config->height), 0,
                                   0, false);
        }
    }
    InitWastelandBuilding(world);
    MakeBuyerRoad(*layers[5]);
    InitNpcModel(*layers[5]);
    return &world;
}

SceneObject* WorldContent() { return m_world.Get(); }

SceneObject* Layer(int layer) { return ModelCtrl::GetLayerModelParent(layer); }

void Build(const FarmData& farm) {
    ModelCtrl::ResetAllModelLayers();
    ModelCtrl::RecycleAllSceneModel();
    ModelCtrl::DisableAllWasteland();
    ModelCtrl::RecycleAllNpcModel();
    const std::int64_t now = TimerCtrl::GetCurTime();
    for (const auto& record : farm.buildings) {
        const std::int64_t id = record->base.buildingId;
        const ConfigRecord* found = DataCtrl::GetDataInfoById(id);
        const BuildingRecord* config = found ? found->AsBuilding() : nullptr;
        if (!config) {
            logWarn("FarmBuilder: no building record for " + std::to_string(id) + ", skipped");
            continue;
        }
        switch (config->kind) {
            case DataKind::SceneBuilding:
                if (BaseModel* building = ModelCtrl::FindSceneModelById(id)) {
                    building->objId = record->base.objId;
                    if (config->is_move == 1) {
                        building->MoveTo(static_cast<int>(record->x), static_cast<int>(record->y));
                        building->SetModelRotate(record->rotate == 1 ? 1 : 0);
                        if (auto pos = MapCtrl::GetPosByCellCoord(building->rect.x, building->rect.y))
                            building->m_tObj->SetAnchoredPosition(*pos);
                        ModelCtrl::SetModelParent(building);
                    }
                }
                break;
            case DataKind::Habitat:
            case DataKind::Decorate:
            case DataKind::Obstacle: {
                SceneObject* object = PoolCtrl::GetPoolObject(config->model, WorldContent());
                if (!object) break;
                object->SetActive(true);
                object->SetName(std::to_string(id));
                BaseModel* model = ModelCtrl::CreateModel(
                    object, id, MapRect::New(record->x, record->y, config->width, config->height), record->base.objId,
                    0, false, static_cast<int>(record->rotate));
                if (!model) {
                    PoolCtrl::DespawnObject(object);
                    break;
                }
                if (config->kind == DataKind::Obstacle) DelayNormalModel(static_cast<ObstacleModel*>(model));
                if (config->kind == DataKind::Decorate && config->connect_type == 1)
                    JoinFence(*static_cast<DecorateModel*>(model));
                if (config->kind == DataKind::Habitat) AddDependants(static_cast<HabitatModel*>(model), *record);
                break;
            }
            case DataKind::Wasteland:
                ModelCtrl::EnableWasteland(record->base.objId);
                break;
            case DataKind::Mill: BuildMill(*record, *config, now); break;
            case DataKind::FruitTree: BuildFruitTree(*record, *config); break;
            default:
                log("FarmBuilder: no model for " + std::to_string(id) + " yet, skipped");
                break;
        }
    }
    ModelCtrl::SetAllModelSibiling();
    ModelCtrl::ProcessAllWaterDecorate();
    MainScene::SetLoadEnd();
}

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
        const int count = ModelCtrl::GetWallReference(wallId).value_or(-1);
        const SceneObject* wall = ModelCtrl::GetEnclosingWall(wallId);
        const bool stands = wall && wall->ActiveSelf();
        if (count != shown || stands != (count > 0))
            out += "wall " + std::to_string(wallId) + ": count " + std::to_string(count) + ", shown parcels " +
                   std::to_string(shown) + (stands ? ", stands\n" : ", down\n");
    }
    return out;
}

SceneObject* MakeObject(long long configId, const std::string& childrenJson) {
    std::string json = R"({"name": ")" + std::to_string(configId) + R"(", "rect": {"size": [120, 120]}, "children": [)" +
                       childrenJson + "]}";
    auto tree = SceneGraph::ParsePrefab(json, "FarmBuilder");
    if (!tree) return nullptr;
    return &SceneGraph::Clone(*tree, WorldContent());
}

}  // namespace FarmBuilder
