#include "Support/FarmBuilder.h"

#include <string>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Data/BuildingInfo.h"
#include "Model/CropTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/ObstacleModel.h"
#include "User/UserData.h"
#include "Utils/CommonUtils.h"
#include "View/MainScene.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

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

// A pen's or field's dependants: a field's crop (3105) with its extra reward; animals come with
// their kind. One the habitat cannot take goes back to its pool.
void AddDependants(HabitatModel* habitat, const PlacedBuilding& record) {
    for (const auto& p : record.parasites) {
        if (DataType::KindOfId(p->buildingId) != DataKind::CropTree) {
            log("FarmBuilder: no model for dependant " + std::to_string(p->buildingId) + " yet, skipped");
            continue;
        }
        CropTreeModel* crop = CropTreeModel::CreateCropTreeModel(p->buildingId, p->buildtime, p->objId, 0, record.x,
                                                                 record.y, true, habitat);
        if (!crop) continue;
        if (!habitat->AddDependModel(crop, 0)) {
            logWarn("FarmBuilder: field " + std::to_string(record.base.objId) + " has no room for crop " +
                    std::to_string(p->objId) + ", skipped");
            SceneObject* object = crop->m_tObj;
            ModelCtrl::RemoveModel(crop);
            PoolCtrl::DespawnObject(object);
            continue;
        }
        if (p->materials) crop->SetCropTreeExtraReward(*p->materials);
    }
}

}  // namespace

std::vector<SceneNode> DemoSceneNodes() {
    return {{2, "building_name_scene_home", {-40, 20}},
            {3, "building_name_scene_storage", {-20, 12}},
            {3, "building_name_scene_orderboard", {-14, -6}},
            {4, "building_name_scene_mailbox", {-6, 16}},
            {2, "building_name_scene_mine", {-44, 40}}};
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
        SceneObject& node = SceneGraph::Create(n.name, layers.at(static_cast<std::size_t>(n.layer - 1)));
        node.SetSizeDelta({240, 240});
        node.SetAnchoredPosition(MapCtrl::GetPosByCellCoord(n.cell.x, n.cell.y).value_or(Vec2{}));
        SceneGraph::Create("model", &node).AddComponent<SkeletonAnimator>();
    }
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
    return &world;
}

SceneObject* WorldContent() { return m_world.Get(); }

SceneObject* Layer(int layer) { return ModelCtrl::GetLayerModelParent(layer); }

void Build(const FarmData& farm) {
    ModelCtrl::ResetAllModelLayers();
    ModelCtrl::RecycleAllSceneModel();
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
                if (config->kind == DataKind::Habitat) AddDependants(static_cast<HabitatModel*>(model), *record);
                break;
            }
            default:
                log("FarmBuilder: no model for " + std::to_string(id) + " yet, skipped");
                break;
        }
    }
    ModelCtrl::SetAllModelSibiling();
}

SceneObject* MakeObject(long long configId, const std::string& childrenJson) {
    std::string json = R"({"name": ")" + std::to_string(configId) + R"(", "rect": {"size": [120, 120]}, "children": [)" +
                       childrenJson + "]}";
    auto tree = SceneGraph::ParsePrefab(json, "FarmBuilder");
    if (!tree) return nullptr;
    return &SceneGraph::Clone(*tree, WorldContent());
}

}  // namespace FarmBuilder
