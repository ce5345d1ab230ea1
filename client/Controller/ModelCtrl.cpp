/*
 * Owns the models that stand on the farm and makes them findable by kind, by layer and by place.
 * CreateModel checks the id, builds the model through kFactory, and Register hands it to m_models
 * and its kind lists; FileModel and SetModelSibling then give it a layer and a depth. RemoveModel
 * and RecycleAllSceneModel undo this through Drop, which keeps the dead model in memory until the
 * end of the pass. The lists hold plain pointers, so code that drops a model must also take it out
 * of them. Touch tests rely on the layer lists running from back to front.
 */
#include "Controller/ModelCtrl.h"

#include <algorithm>
#include <any>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/ResCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/InvalidAreaInfo.h"
#include "Data/WastelandInfo.h"
#include "Model/AnimalModel.h"
#include "Model/CropTreeModel.h"
#include "Model/DecorateModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "Model/MineModel.h"
#include "Model/NpcModel.h"
#include "Model/ObstacleModel.h"
#include "Model/SceneBuildingModel.h"
#include "Model/WastelandModel.h"
#include "User/UserInfo.h"
#include "Utils/JsonReader.h"
#include "View/MainScene.h"
#include "platform/HostLoop.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

namespace ModelCtrl {
namespace {

// ScreenCheck is taken to be the last value of List; a value added behind it would index past the
// end of m_lists.
constexpr std::size_t kListCount = static_cast<std::size_t>(List::ScreenCheck) + 1;

// Every model, owned here, with the kind list it was registered in: it is dropped when it
// leaves that list.
struct Owned {
    std::unique_ptr<BaseModel> model;
    List home;
};
// The only owner of a live model. Its keys also answer whether a pointer is still registered,
// without reading through the pointer.
std::unordered_map<const BaseModel*, Owned> m_models;
// One list per List value, without ownership; a model can stand in several, such as Decorate,
// Connect1 and ScreenCheck.
std::array<ModelList, kListCount> m_lists;
// Layer n is at index n - 1. SetModelSibling and SetAllModelSibiling keep each list from back to
// front.
std::array<ModelList, kLayerCount> allModelLayers;
std::array<SceneObject*, kLayerCount> allLayerModelParent{};
std::vector<MapRect> allInvalidAreaRect;
BaseModel* m_mineModel = nullptr;
std::uint64_t m_farmGeneration = 0;  // farm builds (RecycleAllSceneModel calls): ModelRef checks it
BaseModel* m_npcHabitat = nullptr;
std::unordered_set<std::int64_t> m_unknownBuyers;  // order buyer ids without a scene node, logged once
bool m_inited = false;

// Dropped models live until the end of the loop pass: whoever dropped one may still read it.
std::vector<std::unique_ptr<BaseModel>> m_dropped;
// True while a sweep is waiting, so that many drops in one pass post a single one.
bool m_sweepPosted = false;

ModelList& ListOf(List list) { return m_lists[static_cast<std::size_t>(list)]; }

// Searches from the back and removes one entry, keeping the order of the rest. A reverse
// iterator's base lies one element behind it, hence the step with std::next before base().
bool EraseLast(ModelList& list, const BaseModel* model) {
    auto it = std::find(list.rbegin(), list.rend(), model);
    if (it == list.rend()) return false;
    list.erase(std::next(it).base());
    return true;
}

// Files the model in its home list and the extra lists, then hands over ownership. The plain
// pointer is taken first, because the unique_ptr is empty after the move. Layers are not touched
// here; FileModel sees to them.
template <typename T>
T* Register(std::unique_ptr<T> model, List home, std::initializer_list<List> also = {}) {
    T* raw = model.get();
    ListOf(home).push_back(raw);
    for (List l : also) ListOf(l).push_back(raw);
    m_models.emplace(raw, Owned{std::move(model), home});
    return raw;
}

// Disposes the model and unregisters it at once, so IsRegistered and ModelRef refuse it from now
// on while its memory stays readable until the posted sweep. A second call finds no entry and does
// nothing. The kind and layer lists are left to the caller.
void Drop(BaseModel* model) {
    auto it = m_models.find(model);
    if (it == m_models.end()) return;
    model->Dispose();
    m_dropped.push_back(std::move(it->second.model));
    m_models.erase(it);
    if (!m_sweepPosted) {
        m_sweepPosted = true;
        HostLoop::Post([] {
            m_dropped.clear();
            m_sweepPosted = false;
        });
    }
}

// ---- the factory: one row per kind ----------------------------------------------------------

struct ModelArgs {
    SceneObject* object;
    std::int64_t id;
    MapRect rect;
    const BuildingRecord* config;
    std::int64_t objId;
    std::int64_t opIndex;
    int rotate;  // 0 or 1
};

BaseModel* NewSceneBuilding(const ModelArgs& a) {
    return Register(std::make_unique<SceneBuildingModel>(a.object, a.id, a.rect, a.config), List::SceneBuilding);
}

BaseModel* NewObstacle(const ModelArgs& a) {
    return Register(std::make_unique<ObstacleModel>(a.object, a.id, a.rect, a.config, a.objId), List::Obstacle,
                    {List::ScreenCheck});
}

BaseModel* NewDecorate(const ModelArgs& a) {
    auto* model = Register(
        std::make_unique<DecorateModel>(a.object, a.id, a.rect, a.config, a.objId, a.opIndex, a.rotate),
        List::Decorate, {List::ScreenCheck});
    // Joining pieces also stand in a list of their own, which the neighbour searches scan.
    // RemoveModel reads the same connect_type to take them out again.
    if (a.config->connect_type == 1) ListOf(List::Connect1).push_back(model);
    if (a.config->connect_type == 2) ListOf(List::Connect2).push_back(model);
    return model;
}

BaseModel* NewMill(const ModelArgs& a) {
    return Register(std::make_unique<MillModel>(a.object, a.id, a.rect, a.config, a.objId, a.opIndex, a.rotate),
                    List::Mill, {List::ScreenCheck});
}

BaseModel* NewFruitTree(const ModelArgs& a) {
    return Register(
        std::make_unique<FruitTreeModel>(a.object, a.id, a.rect, a.config, a.objId, a.opIndex, a.rotate),
        List::FruitTree, {List::ScreenCheck});
}

// The mine is made once with the scene and kept for the run; its waiting ores show at once.
BaseModel* NewMine(const ModelArgs& a) {
    auto* mine = Register(std::make_unique<MineModel>(a.object, a.id, a.rect, a.config), List::SceneBuilding);
    mine->RefreshDepositIcons();
    // Kept apart because AddMinerals and GetMineModel need the mine without a search.
    m_mineModel = mine;
    return mine;
}

BaseModel* NewHabitat(const ModelArgs& a) {
    return Register(
        std::make_unique<HabitatModel>(a.object, a.id, a.rect, a.config, a.objId, a.opIndex, a.rotate),
        List::Habitat, {List::ScreenCheck});
}

// The buyers' selling area: a fixed habitat whose buyers stroll slower and more often.
BaseModel* NewSellArea(const ModelArgs& a) {
    // Registered as a scene building although it is a HabitatModel, so a farm rebuild does not
    // drop it and searches of the Habitat list do not meet it.
    auto* area = Register(std::make_unique<HabitatModel>(a.object, a.id, a.rect, a.config, 0, 0, 0),
                          List::SceneBuilding, {List::ScreenCheck});
    area->m_moveCheckInterval = HabitatModel::kSellAreaMoveCheckInterval;
    area->m_moveProb = HabitatModel::kSellAreaMoveProb;
    m_npcHabitat = area;
    return area;
}

BaseModel* NewCropTree(const ModelArgs& a) {
    return Register(std::make_unique<CropTreeModel>(a.object, a.id, a.rect, a.config, a.objId, a.opIndex),
                    List::CropTree);
}

BaseModel* NewAnimal(const ModelArgs& a) {
    return Register(std::make_unique<AnimalModel>(a.object, a.id, a.rect, a.config, a.objId, a.opIndex),
                    List::Animal);
}

// A row matches a kind, or one id of it (an id row stands before its kind's row). A row
// without a maker is a kind whose model is not built yet.
struct FactoryRow {
    DataKind kind;
    std::int64_t id;  // 0: every id of the kind
    BaseModel* (*make)(const ModelArgs&);
};
const FactoryRow kFactory[] = {
    {DataKind::Habitat, 0, &NewHabitat},            // HabitatModel: pens and fields
    {DataKind::CropTree, 0, &NewCropTree},          // CropTreeModel
    {DataKind::Animal, 0, &NewAnimal},              // AnimalModel
    {DataKind::Mill, 0, &NewMill},
    {DataKind::SceneBuilding, 2301005, &NewMine},   // becomes m_mineModel
    {DataKind::SceneBuilding, 2301011, &NewSellArea},  // the selling area, a HabitatModel: m_npcHabitat
    {DataKind::SceneBuilding, 0, &NewSceneBuilding},
    {DataKind::Obstacle, 0, &NewObstacle},
    {DataKind::FruitTree, 0, &NewFruitTree},
    {DataKind::Decorate, 0, &NewDecorate},
};

// The first matching row wins: 2301005 stops at the mine's row, while another scene building id
// passes both id rows and reaches the row with id 0. With the general row placed first, the mine
// and the selling area would become plain scene buildings.
const FactoryRow* FindRow(DataKind kind, std::int64_t id) {
    for (const FactoryRow& row : kFactory)
        if (row.kind == kind && (row.id == 0 || row.id == id)) return &row;
    return nullptr;
}

// ---- layers ----------------------------------------------------------------------------

void FileModel(BaseModel* model, bool reparent) {
    const int layer = GetModelLayer(*model);
    // Layer 0 means no layer: such a model enters no layer list and keeps its parent.
    if (layer == 0) return;
    allModelLayers[layer - 1].push_back(model);
    SceneObject* container = allLayerModelParent[layer - 1];
    // Without a container the model still stands in the layer list, so touch and placement tests
    // find it.
    if (reparent && container && model->m_tObj && model->m_tObj->Parent() != container)
        model->m_tObj->SetParent(container, false);
}

// The kind lists of the objects a farm build recycles: RemoveModel takes one of these off the
// farm. The fixed parts (scene buildings, the mine, the selling area, wastelands, buyers) stay.
bool IsFarmObjectList(List list) {
    switch (list) {
        case List::CropTree:
        case List::Habitat:
        case List::Animal:
        case List::Mill:
        case List::FruitTree:
        case List::Obstacle:
        case List::Decorate: return true;
        default: return false;
    }
}

void PlayObstacleSound(std::int64_t id) {
    // Stays null for ids outside 2302001 to 2302012, which are removed without a sound.
    const char* sound = nullptr;
    if (id >= 2302001 && id <= 2302004) sound = "sound_saw";
    else if (id >= 2302005 && id <= 2302008) sound = "sound_axe";
    else if (id == 2302009) sound = "sound_mine";
    else if (id == 2302010) sound = "sound_shovel";
    else if (id == 2302011) sound = "sound_axe_2";
    else if (id == 2302012) sound = "sound_smallcart";
    if (sound) SoundCtrl::PlayMusic(sound);
}

// Tests the fixed blocked areas, then the wastelands still shown, then the models on the layer of
// the rectangle's anchor cell. A model being moved is left out, so its new place may overlap its
// old one.
bool Occupied(const MapRect& rect, const BaseModel* moving) {
    for (const MapRect& area : allInvalidAreaRect)
        if (area.Overlaps(rect)) return true;
    for (const BaseModel* land : ListOf(List::Wasteland))
        if (land->m_isShow && land->rect.Overlaps(rect)) return true;
    // Only the anchor picks the layer: one at (0, 8) is compared with layer 5 alone. Layer 0 has
    // no list to search.
    if (int layer = PlacementZoneLayer(rect.x, rect.y))
        for (const BaseModel* m : allModelLayers[layer - 1])
            if (m != moving && m->rect.Overlaps(rect)) return true;
    return false;
}

BaseModel* FirstShownWasteland(const MapRect& rect) {
    for (BaseModel* land : ListOf(List::Wasteland))
        if (land->m_isShow && land->rect.Overlaps(rect)) return land;
    return nullptr;
}

// Takes the first hit in list order; for a layer list that is the one furthest back.
BaseModel* FirstOverlapping(const ModelList& list, const MapRect& rect) {
    for (BaseModel* m : list)
        if (m->rect.Overlaps(rect)) return m;
    return nullptr;
}

// No farm object of these kinds exists yet: what a reply would bind finds no model.
void NoModel(std::string_view operation, std::int64_t index, std::string_view what) {
    log("ModelCtrl." + std::string(operation) + "(" + std::to_string(index) + ", " + std::string(what) +
        "): no model carries that operation index");
}

// A construction site goes back to its own pool, whatever workshop it stood for.
void ReturnSiteName(MillModel* mill) {
    if (mill->m_tObj && mill->IsSite()) mill->m_tObj->SetName(MillModel::kSitePool);
}

// The first model of the list that carries the operation index, or null.
BaseModel* ByIndex(List list, std::int64_t index) {
    for (BaseModel* m : ListOf(list))
        if (m->index == index) return m;
    return nullptr;
}

// Ticks every model of a kind list, in registry order.
void UpdateList(List list, std::int64_t now) {
    const ModelList& models = ListOf(list);
    // Goes by index and reads the size each round, so a model registered in this list during a
    // tick does not break the loop. If a tick removed the current model, the one after it would
    // miss this tick.
    for (std::size_t i = 0; i < models.size(); ++i) models[i]->UpdateStatus(now);
}

// The guide's field: the largest anchor row, then the smallest column; the first on a full tie.
BaseModel* GuideField(bool planted) {
    BaseModel* best = nullptr;
    for (BaseModel* m : ListOf(List::Habitat)) {
        // Only habitats with id 2101001 count. The comparison skips a field whose emptiness equals
        // the flag, so true keeps the planted fields and false the empty ones.
        if (m->id != 2101001 || static_cast<HabitatModel*>(m)->GetDependModels().empty() == planted) continue;
        if (!best || m->rect.y > best->rect.y || (m->rect.y == best->rect.y && m->rect.x < best->rect.x)) best = m;
    }
    return best;
}

// ---- tints ---------------------------------------------------------------------------------

constexpr Color kSelected{0.6f, 0.6f, 0.6f, 1};
constexpr Color kWastelandCleared{0.55f, 0.18f, 0.6f, 1};

// Points into the component itself, so writing through it recolours the object; a part without
// either component gives null.
Color* ColorOf(const ColorPart& part) {
    if (part.skeleton) return &part.skeleton->color;
    if (part.image) return &part.image->color;
    return nullptr;
}

// Changes red, green and blue only: each part keeps its own alpha, so a half-transparent part
// stays that way.
void Tint(const std::vector<ColorPart>& parts, Color c) {
    for (const ColorPart& part : parts)
        if (Color* color = ColorOf(part)) *color = Color{c.r, c.g, c.b, color->a};
}

// The parts that the config's `coloranim` paths name: each child's skeleton, else its image.
std::vector<ColorPart> FindColorParts(const SceneObject* object, const BuildingRecord* config) {
    // Paths that lead to no child, or to a child with neither component, are skipped, so the
    // result can be shorter than the config's list or empty.
    std::vector<ColorPart> parts;
    if (!object || !config || !config->coloranim) return parts;
    for (const std::string& path : *config->coloranim) {
        const SceneObject* child = object->Find(path);
        if (!child) continue;
        if (auto* skeleton = child->GetComponent<SkeletonAnimator>()) parts.push_back({skeleton, nullptr});
        else if (auto* image = child->GetComponent<Image>()) parts.push_back({nullptr, image});
    }
    return parts;
}

// A construction site's looks.
void AddBuildingSkeletons(const SceneObject* object, std::vector<ColorPart>& parts) {
    if (!object) return;
    for (const char* name : {"Building", "BuildingEnd"})
        if (const SceneObject* child = object->Find(name))
            if (auto* skeleton = child->GetComponent<SkeletonAnimator>()) parts.push_back({skeleton, nullptr});
}

// The drag tint's parts, held by their objects: a preview object may be destroyed mid-drag.
struct DragPart {
    ObjectRef owner;
    bool skeleton = false;
    // Looks the component up on each call instead of keeping a pointer, and gives null once the
    // object or the component is gone.
    Color* Get() const {
        SceneObject* o = owner.Get();
        if (!o) return nullptr;
        if (skeleton) {
            auto* s = o->GetComponent<SkeletonAnimator>();
            return s ? &s->color : nullptr;
        }
        auto* i = o->GetComponent<Image>();
        return i ? &i->color : nullptr;
    }
};
bool isPlayDragModelAnim = false;
bool isLandAvailable = true;
std::vector<DragPart> draggingAnimParts;
// The running pulse, or 0 when none runs.
CoroutineRunner::CoroutineId m_dragTask = 0;

// The pulse: from 180, 2 a frame; free place 178..252 grey, blocked place 98..182 red.
Coroutine DragPulse() {
    // The level carries over when the place changes. If it has risen to 240 over free ground and
    // the ground becomes blocked, the next step to 242 is above 180 and turns it round, and it
    // then falls to 98 before rising again.
    int level = 180;
    bool rising = true;
    while (isPlayDragModelAnim) {
        // While there are no parts the level stands still, but the loop keeps waiting.
        if (!draggingAnimParts.empty()) {
            level += rising ? 2 : -2;
            if (rising && level > (isLandAvailable ? 250 : 180)) rising = false;
            else if (!rising && level < (isLandAvailable ? 180 : 100)) rising = true;
            const float v = static_cast<float>(level) / 255.0f;
            const Color c = isLandAvailable ? Color{v, v, v, 1} : Color{1, v, v, 1};
            for (const DragPart& part : draggingAnimParts)
                if (Color* color = part.Get()) *color = c;
        }
        co_await WaitFrame{};
    }
}

// Writes pairs for the log: 5 of item 10002 and 2 of item 10003 become "10002|5;10003|2", and an
// empty reward becomes an empty text.
std::string RewardText(const std::vector<RewardItem>& reward) {
    std::string out;
    for (const auto& r : reward) {
        if (!out.empty()) out += ";";
        out += std::to_string(r.id) + "|" + std::to_string(r.count);
    }
    return out;
}

}  // namespace

void Init() { m_inited = true; }

// Gives 0 until Init has run, although the layer array itself has a fixed size.
std::size_t RenderLayerCount() { return m_inited ? allModelLayers.size() : 0; }

// Clears the old containers first: layers beyond the given list are left with null, and surplus
// containers are ignored. Models already filed are not moved to the new containers.
void SetAllLayerModelParent(std::vector<SceneObject*> containers) {
    allLayerModelParent.fill(nullptr);
    for (std::size_t i = 0; i < containers.size() && i < allLayerModelParent.size(); ++i)
        allLayerModelParent[i] = containers[i];
}

SceneObject* GetLayerModelParent(int layer) {
    return layer >= 1 && layer <= kLayerCount ? allLayerModelParent[layer - 1] : nullptr;
}

// Makes every check before the factory runs, so a refused call registers nothing and leaves the
// scene object with the caller. Then the order matters: the factory registers the model, FileModel
// gives it its layer and parent, and only then can its depth be set.
BaseModel* CreateModel(SceneObject* object, std::int64_t configId, MapRect rect, std::int64_t objId,
                       std::int64_t opIndex, bool resortDepth, int rotate) {
    auto refuse = [&](std::string_view why) -> BaseModel* {
        logError("ModelCtrl.CreateModel(" + std::to_string(configId) + " at " + std::to_string(rect.x) + "," +
                 std::to_string(rect.y) + "): " + std::string(why));
        return nullptr;
    };
    if (!object) return refuse("no scene object");
    const ConfigRecord* record = DataCtrl::GetDataInfoById(configId);
    const BuildingRecord* config = record ? record->AsBuilding() : nullptr;
    if (!config) return refuse("no building record, refused");
    const FactoryRow* row = FindRow(DataType::KindOfId(configId), configId);
    if (!row) return refuse("not a kind the registry makes, refused");
    if (!row->make) return refuse("no model of this kind yet, refused");
    if (!MapCtrl::IsOnGrid(rect.x, rect.y)) return refuse("anchor off the grid, refused");
    // Any rotate value other than 1 becomes 0, so the makers see only these two.
    BaseModel* model = row->make({object, configId, rect, config, objId, opIndex, rotate == 1 ? 1 : 0});
    FileModel(model, true);
    // Without this step the model stays at the end of its layer list until a later sort.
    // SetModelSibling returns early unless the object already hangs under its layer's container,
    // which is why filing comes first.
    if (resortDepth) SetModelSibling(model);
    return model;
}

// Wastelands enter their kind list but no layer. The placement and touch tests therefore look them
// up separately, before they turn to a layer.
WastelandModel* CreateWastelandModel(SceneObject* object, std::int64_t configId, MapRect rect, std::int64_t objId,
                                     const BuildingRecord* config, const WastelandRecord* relation) {
    return Register(std::make_unique<WastelandModel>(object, configId, rect, objId, config, relation),
                    List::Wasteland);
}

// The order of the tests decides: x = -11 gives 3 whatever y is. From x = -10 on, y = 7 gives 5
// and y = 3 gives 7, while rows 4 to 6 between them have no layer.
int PlacementZoneLayer(int x, int y) {
    if (x < -10) return 3;
    if (y > 6) return 5;
    if (y < 4) return 7;
    return 0;
}

// Splits the left side more finely than PlacementZoneLayer: x = -40 gives 2, -35 to -11 gives 3,
// and -10 to -2 gives 4 whatever y is. Further right the two agree. A model gets onto layers 2 and
// 4 through its scene_layer, not through its position.
int TouchZoneLayer(int x, int y) {
    if (x < -35) return 2;
    if (x <= -11) return 3;
    if (x <= -2) return 4;
    if (y > 6) return 5;
    if (y < 4) return 7;
    return 0;
}

// A scene_layer of 2, 4 or 6 beats the position, and one of 100 or more keeps the model off every
// layer. Other values, and a model without a config, fall back to the anchor cell, so such a model
// can change layer when it moves.
int GetModelLayer(const BaseModel& model) {
    const std::int64_t sceneLayer = model.info ? model.info->scene_layer : 0;
    if (sceneLayer == 2 || sceneLayer == 4 || sceneLayer == 6) return static_cast<int>(sceneLayer);
    if (sceneLayer >= 100) return 0;
    return PlacementZoneLayer(model.rect.x, model.rect.y);
}

// Grows toward the viewer, because +x comes nearer and +y goes away. With x = 3, left = 2, y = 1
// and top = 2 the weight is 5 - 3 = 2; a model of weight 4 is drawn in front of it.
int DepthWeight2(const MapRect& rect) { return (rect.x + rect.left) - (rect.y + rect.top); }

// Moves one model to its depth without sorting the whole layer: it goes right in front of the
// frontmost child that weighs less, and its layer list is rebuilt to match. It does nothing for a
// model that has no layer or is not yet under its layer's container.
void SetModelSibling(BaseModel* model) {
    if (!model || !model->m_tObj) return;
    const int layer = GetModelLayer(*model);
    if (layer == 0) return;
    SceneObject* container = allLayerModelParent[layer - 1];
    if (!container || model->m_tObj->Parent() != container) return;
    ModelList& list = allModelLayers[layer - 1];

    // Each child position read once: the host finds a sibling index by a scan.
    std::unordered_map<const SceneObject*, int> position;
    // Children that belong to no model count here as well, since sibling indexes include them.
    position.reserve(container->ChildCount());
    for (std::size_t i = 0; i < container->ChildCount(); ++i)
        position.emplace(container->Child(i), static_cast<int>(i));
    // A model whose object is not in the container gets -1: it sorts to the start and is never
    // used as the target.
    auto at = [&](const BaseModel* m) {
        auto it = position.find(m->m_tObj);
        return it == position.end() ? -1 : it->second;
    };
    std::vector<std::pair<int, BaseModel*>> order;
    order.reserve(list.size());
    for (BaseModel* m : list) order.emplace_back(at(m), m);
    // The list may have drifted from the child order, so it is put in that order first. Stable
    // sorting keeps the models at -1 in their old order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // In front of the frontmost lighter model, or first.
    const int weight = DepthWeight2(model->rect);
    int target = 0;
    std::size_t after = 0;  // the placed model's place in the list
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& [pos, m] = order[i];
        // Models of equal weight are passed over as well, so the placed model does not have to
        // stand in front of them.
        if (pos < 0 || DepthWeight2(m->rect) >= weight) continue;
        if (pos + 1 <= target) break;
        target = pos + 1;
        after = i + 1;
    }
    // Its own slot goes when it moves: counted without it, it lands right behind its target.
    const int own = at(model);
    // Example: children A, M, B, C weigh 1, 5, 3 and 8, and M is placed. B at index 2 is the
    // frontmost lighter one, so the target is 3. M leaves index 1, everything behind it moves up,
    // and the target becomes 2, giving A, B, M, C.
    if (own < target) --target;
    model->m_tObj->SetSiblingIndex(target);

    // The list follows the new child order, so that a backwards scan meets the front first.
    list.clear();
    // Runs one step past the end so that a model in front of all the others is still added. Its
    // old entry is skipped, so it stands in the list once.
    for (std::size_t i = 0; i <= order.size(); ++i) {
        if (i == after) list.push_back(model);
        if (i < order.size() && order[i].second != model) list.push_back(order[i].second);
    }
}

// Call it after the model's rectangle has changed, as layer and depth are worked out from the new
// place.
void SetModelParent(BaseModel* model) {
    if (!model || !m_models.contains(model)) return;
    // The layer the model was filed under can no longer be worked out once it has moved, so every
    // layer is searched.
    for (ModelList& layer : allModelLayers) EraseLast(layer, model);
    FileModel(model, true);
    SetModelSibling(model);
}

void SetAllModelSibiling() {
    // Layer 4 is left out and keeps the order it has.
    for (int layer : {1, 2, 3, 5, 6, 7}) {
        ModelList& list = allModelLayers[layer - 1];
        std::stable_sort(list.begin(), list.end(), [](const BaseModel* a, const BaseModel* b) {
            return DepthWeight2(a->rect) < DepthWeight2(b->rect);
        });
        SceneObject* container = allLayerModelParent[layer - 1];
        if (!container) continue;
        // Numbering starts at 1, so no model is assigned child index 0. The count also rises for a
        // model outside the container, so every model's index follows its place in the list.
        int k = 1;
        for (BaseModel* m : list) {
            if (m->m_tObj && m->m_tObj->Parent() == container) m->m_tObj->SetSiblingIndex(k);
            ++k;
        }
    }
}

// Refiles the scene buildings alone, leaving their parents as they are. Models of the other kinds
// are in no layer until they are created or filed again, so this belongs at the start of a farm
// build.
void ResetAllModelLayers() {
    for (ModelList& layer : allModelLayers) layer.clear();
    for (BaseModel* building : ListOf(List::SceneBuilding)) FileModel(building, false);
}

// Takes a model off the farm. Models of the farm kinds are dropped. Fixed parts lose only their
// layer and screen-check entries and stay owned and in their kind list. An unknown pointer, or one
// removed before, is ignored without being read.
void RemoveModel(BaseModel* model) {
    auto owned = m_models.find(model);
    if (owned == m_models.end()) return;  // not (or no longer) registered
    // The kind list is the one the model was registered in: its object's name may not say it.
    const List home = owned->second.home;
    // False for fixed parts, because the kind test fails before EraseLast runs; this is what keeps
    // them from being dropped below.
    const bool leftHome = IsFarmObjectList(home) && EraseLast(ListOf(home), model);
    if (home == List::Obstacle) PlayObstacleSound(model->id);
    if (home == List::Decorate && model->info) {
        if (model->info->connect_type == 1) EraseLast(ListOf(List::Connect1), model);
        if (model->info->connect_type == 2) EraseLast(ListOf(List::Connect2), model);
    }
    for (ModelList& layer : allModelLayers) EraseLast(layer, model);
    EraseLast(ListOf(List::ScreenCheck), model);
    // Comes last, after the id and config have been read and the pointer is out of the lists.
    if (leftHome) Drop(model);
}

bool IsRegistered(const BaseModel* model) { return model && m_models.contains(model); }

void RecycleAllSceneModel() {
    // Makes every ModelRef taken before this build answer null, including those that point to
    // fixed parts which survive it.
    ++m_farmGeneration;
    ListOf(List::ScreenCheck).clear();
    for (List kind : {List::CropTree, List::Habitat, List::Animal, List::Mill, List::FruitTree, List::Obstacle,
                      List::Decorate}) {
        // The list is emptied before the first model is dropped, so code that runs during a
        // Dispose does not meet half of the old farm in it. The clear is needed because a
        // moved-from vector has no guaranteed content.
        ModelList models = std::move(ListOf(kind));
        ListOf(kind).clear();
        for (BaseModel* m : models) {
            // Read before Drop disposes the model, since the object is still needed for the pool
            // afterwards.
            SceneObject* object = m->m_tObj;
            // Has to happen before Drop and the despawn: the model is asked whether it is a site,
            // and the object must carry the pool's name when it goes back.
            if (kind == List::Mill) ReturnSiteName(static_cast<MillModel*>(m));
            Drop(m);
            PoolCtrl::DespawnObject(object);
        }
    }
    // These hold the decorations dropped above a second time, so they have to be emptied as well.
    ListOf(List::Connect1).clear();
    ListOf(List::Connect2).clear();
    // The farm build empties the layers first; should it not, no layer keeps a dropped model.
    for (ModelList& layer : allModelLayers) std::erase_if(layer, [](const BaseModel* m) { return m->IsDisposed(); });
}

void ModelInScreenCheck(Vec2 cameraPos, Vec2 view, bool) {
    const ModelList& list = ListOf(List::ScreenCheck);
    // The pass reads one scene object per farm object, scattered over the heap: fetch a few
    // objects ahead so their reads overlap instead of waiting one after another.
    constexpr std::size_t kAhead = 8;
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Works in two stages: the model is fetched sixteen places ahead, so that eight places
        // ahead its object pointer can be read without a wait and the object fetched in turn. Both
        // are hints and do not change the result.
        if (i + 2 * kAhead < n) list[i + 2 * kAhead]->PrefetchScreenCheck();
        if (i + kAhead < n)
            if (const SceneObject* ahead = list[i + kAhead]->m_tObj) __builtin_prefetch(ahead);
        // The length was read once before the loop, so this call must not shorten the list. The
        // view is passed as half extents around the camera.
        list[i]->InScreenCheck(cameraPos, view.x / 2, view.y / 2);
    }
}

void ShowLayer3Model() {
    for (BaseModel* m : allModelLayers[2])
        if (m->m_tObj) m->m_tObj->SetActive(true);
}

// ---- placement tests and look-ups ---------------------------------------------------------

void CreateInvalidAreaRect() {
    // Reads the invalid-area table, so it has to run after that table has loaded; until then no
    // fixed area blocks a placement.
    allInvalidAreaRect.clear();
    for (const InvalidAreaRecord& r : InvalidAreaInfo::getAllItems())
        allInvalidAreaRect.push_back(MapRect::New(r.x, r.y, r.width, r.height));
}

bool CheckLandAvailable(const MapRect& rect) { return !Occupied(rect, nullptr); }

bool CheckMoveLandAvailable(const MapRect& rect, const BaseModel* moving) { return !Occupied(rect, moving); }

BaseModel* FindModelByCell(const MapRect& rect) {
    // A closed parcel covers what lies under it, so it wins over any model on the layer.
    if (BaseModel* land = FirstShownWasteland(rect)) return land;
    const int layer = TouchZoneLayer(rect.x, rect.y);
    return layer ? FirstOverlapping(allModelLayers[layer - 1], rect) : nullptr;
}

// Searches the kind's own list instead of a layer, so it also finds a model filed under another
// layer than the touched cell's. Kinds without a case give null.
BaseModel* FindModelByCellAndType(const MapRect& rect, ModelType kind) {
    switch (kind) {
        case ModelType::Habitat: return FirstOverlapping(ListOf(List::Habitat), rect);
        case ModelType::Mill: return FirstOverlapping(ListOf(List::Mill), rect);
        case ModelType::SceneBuilding: return FirstOverlapping(ListOf(List::SceneBuilding), rect);
        case ModelType::FruitTree: return FirstOverlapping(ListOf(List::FruitTree), rect);
        case ModelType::Wasteland: return FirstShownWasteland(rect);
        case ModelType::Obstacle: return FirstOverlapping(ListOf(List::Obstacle), rect);
        default: return nullptr;
    }
}

// Uses the cell only to pick the layer and the exact point for the hit.
BaseModel* FindModelByClickArea(CellCoord cell, Vec2 point) {
    const int layer = TouchZoneLayer(cell.x, cell.y);
    if (layer == 0) return nullptr;
    const ModelList& list = allModelLayers[layer - 1];
    // Goes from front to back, so where click areas overlap, the model drawn in front is the one
    // found.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        BaseModel* m = *it;
        if (m->clickArea.empty()) continue;
        // Click areas are stored relative to the model's position and are tested against its
        // current place.
        const Vec2 origin = m->AnchoredPos();
        for (const AreaRect& area : m->clickArea)
            if (area.Holds(origin, point)) return m;
    }
    return nullptr;
}

BaseModel* FindNpcModelByClickArea(Vec2 point) {
    return m_npcHabitat ? GetNpcHabitat()->GetDependModelByClick(point) : nullptr;
}

BaseModel* FindSceneModelById(std::int64_t configId) {
    for (BaseModel* m : ListOf(List::SceneBuilding))
        if (m->id == configId) return m;
    return nullptr;
}

// Answers only for scene buildings and mills. With several mills of one id it gives the first
// registered; other kinds give null.
BaseModel* GetModelById(std::int64_t configId) {
    switch (DataType::KindOfId(configId)) {
        case DataKind::SceneBuilding: return FindSceneModelById(configId);
        case DataKind::Mill:
            for (BaseModel* m : ListOf(List::Mill))
                if (m->id == configId) return m;
            return nullptr;
        default: return nullptr;
    }
}

std::optional<HarvestFruit> GetHarvestFruit(Vec2 point, std::int64_t treeId) {
    for (BaseModel* m : ListOf(List::FruitTree)) {
        if (m->id != treeId) continue;
        auto* tree = static_cast<FruitTreeModel*>(m);
        // Several trees can share the id, so a tree without a ripe hit at the point is passed and
        // the search goes on.
        if (auto k = tree->GetHarvestFruit(point)) return HarvestFruit{tree, *k};
    }
    return std::nullopt;
}

BaseModel* GetNpcModelById(std::int64_t npcId) {
    for (BaseModel* m : ListOf(List::Npc))
        if (m->id == npcId) return m;
    return nullptr;
}

BaseModel* GetFruitTreeByObjId(std::int64_t objId) {
    for (BaseModel* m : ListOf(List::FruitTree))
        if (m->objId == objId) return m;
    return nullptr;
}

BaseModel* GetMineModel() { return m_mineModel; }
BaseModel* GetHarvestField() { return GuideField(true); }
BaseModel* GetEmptyField() { return GuideField(false); }

const ModelList& GetList(List list) { return ListOf(list); }

// A layer number out of range gives a shared empty list, so callers can loop over the result
// without a check.
const ModelList& GetLayerModels(int layer) {
    static const ModelList kNone;
    return layer >= 1 && layer <= kLayerCount ? allModelLayers[layer - 1] : kNone;
}

const std::vector<MapRect>& GetInvalidAreaRects() { return allInvalidAreaRect; }
std::size_t ModelCount() { return m_models.size(); }

ModelRef::ModelRef(BaseModel* model) : m_farm(m_farmGeneration) {
    // The pointer is compared with the registry before its id is read, so a model that has already
    // been freed is not touched.
    if (!IsRegistered(model)) return;  // one already gone is never found
    m_model = model;
    m_id = model->id;
}

// The address alone proves little, as a later model can be allocated at the same place. The farm
// generation and the registry are checked before the pointer is followed, then the id has to match
// as well.
BaseModel* ModelRef::Get() const {
    if (!m_model || m_farm != m_farmGeneration || !IsRegistered(m_model)) return nullptr;
    return m_model->id == m_id && !m_model->IsDisposed() ? m_model : nullptr;
}

void UpdateCropsStatus() { UpdateList(List::CropTree, TimerCtrl::GetCurTime()); }
void UpdateAnimalsStatus() { UpdateList(List::Animal, TimerCtrl::GetCurTime()); }
void UpdateMillInfo(std::int64_t now) { UpdateList(List::Mill, now); }
void UpdateFruitTrees(std::int64_t now) { UpdateList(List::FruitTree, now); }
// Brings waiting orders to life. An order counts while its stage is 0 and its birth time has come;
// its buyer then either walks in or, when the walk would already be over, stands in the selling
// area at once.
void UpdateNpcStatus(std::int64_t now) {
    constexpr std::int64_t kRoadSeconds = static_cast<std::int64_t>(NpcModel::kRoadSeconds);
    if (!MainScene::IsLoadEnd()) return;
    NpcOrderList* orders = UserInfo::GetCurNpcData();
    if (!orders) return;
    for (auto& order : *orders) {
        if (order->stage != 0 || order->birthtime > now) continue;
        auto* npc = static_cast<NpcModel*>(GetNpcModelById(order->npcid));
        if (!npc) {
            // This runs again and again, so the set keeps a missing buyer from filling the log.
            if (m_unknownBuyers.insert(order->npcid).second)
                logWarn("ModelCtrl.UpdateNpcStatus: no buyer " + std::to_string(order->npcid) + " in the scene");
            continue;
        }
        if (npc->Stage() != NpcStage::Hidden || npc->m_npcorderdata) continue;  // busy, or still walking out
        if (now >= order->birthtime + kRoadSeconds) {
            // The order keeps stage 0 here, and that is why the next tick picks it up again.
            if (!AddNpcToHabitat(npc, 0)) continue;  // no room yet: tried again next tick
            npc->m_tObj->SetActive(true);
            // Order and buyer must change stage together: the order's stage stops it from being
            // taken up again, the buyer's stage marks him as busy.
            order->stage = npc->stage = static_cast<int>(NpcStage::Selling);
            npc->PlayAction("action_idle", true);
            npc->SetOrderData(*order);
        } else {
            npc->m_tObj->SetActive(true);
            order->stage = npc->stage = static_cast<int>(NpcStage::Entering);
            npc->SetOrderData(*order);
            // The walk starts as far along as time has passed: with a birth time of 1000 and now
            // at 1005, the buyer is placed five seconds into it.
            npc->NpcWalkInToPos2(static_cast<double>(now - order->birthtime));
            npc->PlayAction("action_walk", true);
        }
    }
}

// Finds the parts on the first touch and stores them on the model, then tints them.
// ClearModelTouchColor works from the stored parts alone, so parts that were tinted but not stored
// would stay grey.
void SetModelTouchColor(BaseModel* model) {
    if (!model) return;
    std::vector<ColorPart> parts = model->colorChangeParts.value_or(std::vector<ColorPart>{});
    if (!model->colorChangeParts) {
        parts = FindColorParts(model->m_tObj, model->info);
        if (model->info && model->info->coloranim && !model->info->coloranim->empty()) model->SetColorChangeParts(parts);
    }
    // Without coloured parts from the config, the skeletons of a construction site are tried. An
    // empty result is looked up again at the next touch.
    if (parts.empty()) {
        AddBuildingSkeletons(model->m_tObj, parts);
        model->SetColorChangeParts(parts);
    }
    Tint(parts, kSelected);
}

void ClearModelTouchColor(BaseModel* model) {
    if (!model || !model->colorChangeParts) return;
    // A wasteland goes back to its own tint instead of white.
    Tint(*model->colorChangeParts, model->mType == ModelType::Wasteland ? kWastelandCleared : Color::White());
}

// Takes the model's object and config when a model is given. Otherwise a bare preview object is
// expected to be named after its config id; a name that is no number is read as 0, finds no
// record, and only the site skeletons can pulse.
void PlayModelDraggingAnim(SceneObject* object, BaseModel* model) {
    // One pulse at a time: a start restarts it, also right after a stop in the same frame.
    if (m_dragTask) CoroutineRunner::Stop(m_dragTask);
    isPlayDragModelAnim = true;
    const BuildingRecord* config = nullptr;
    std::vector<ColorPart> parts;
    if (model) {
        object = model->m_tObj;
        config = model->info;
        if (model->colorChangeParts) parts = *model->colorChangeParts;
    } else if (object) {
        const ConfigRecord* record = DataCtrl::GetDataInfoById(JsonReader::ParseInt(object->Name()).value_or(0));
        config = record ? record->AsBuilding() : nullptr;
    }
    // Parts already stored by an earlier touch are used again; only a model without them, or a
    // preview object, is searched.
    if (!model || !model->colorChangeParts) parts = FindColorParts(object, config);
    // Stored parts may already hold these skeletons; a part listed twice is simply given the same
    // colour twice.
    AddBuildingSkeletons(object, parts);
    draggingAnimParts.clear();
    // The component pointers are exchanged for object references, because the pulse runs over many
    // frames and must notice when an object has gone.
    for (const ColorPart& part : parts)
        draggingAnimParts.push_back(part.skeleton ? DragPart{ObjectRef(part.skeleton->Owner()), true}
                                                  : DragPart{ObjectRef(part.image->Owner()), false});
    m_dragTask = CoroutineRunner::Start(&draggingAnimParts, DragPulse());
}

// The running pulse reads this every frame, so a change of place shows at the next step without a
// restart.
void SetDraggingLandAvailable(bool free) { isLandAvailable = free; }

void StopModelDraggingAnim() {
    isPlayDragModelAnim = false;
    // The pulse is stopped before the parts turn white, so that no later step can tint them again.
    if (m_dragTask) CoroutineRunner::Stop(m_dragTask);
    m_dragTask = 0;
    for (const DragPart& part : draggingAnimParts)
        if (Color* color = part.Get()) *color = Color::White();
    draggingAnimParts.clear();
}

bool IsPlayDragModelAnim() { return isPlayDragModelAnim; }
bool IsDraggingLandAvailable() { return isLandAvailable; }

// Gives the model its object id, found by the operation index it was created with. The first model
// carrying the index is taken, so indexes have to be distinct within a kind. Without a match the
// call is logged and changes nothing.
void SetHabitatSerIdByIndex(std::int64_t index, std::int64_t objId) {
    BaseModel* m = ByIndex(List::Habitat, index);
    if (!m) return NoModel("SetHabitatSerIdByIndex", index, std::to_string(objId));
    m->objId = objId;
    SoundCtrl::PlayMusic("sound_pay");
}
void SetAnimalObjIdByIndex(std::int64_t index, std::int64_t objId) {
    BaseModel* m = ByIndex(List::Animal, index);
    if (!m) return NoModel("SetAnimalObjIdByIndex", index, std::to_string(objId));
    m->objId = objId;
    SoundCtrl::PlayMusic("sound_pay");
}
// Plays no sound, unlike the calls that bind a habitat, an animal, a decoration or a fruit tree.
void SetMillSerIdByIndex(std::int64_t index, std::int64_t objId) {
    BaseModel* m = ByIndex(List::Mill, index);
    if (!m) return NoModel("SetMillSerIdByIndex", index, std::to_string(objId));
    m->objId = objId;
}
// The index belongs to an entry in a mill's work queue, not to the mill, so the entries of every
// mill are searched. The reward is moved into the first match, hence the return right after it.
void SetPeocessTaskInfoByIndex(std::int64_t index, std::int64_t, std::int64_t taskId,
                               std::vector<RewardItem> extraReward) {
    for (BaseModel* m : ListOf(List::Mill))
        for (processItem& entry : static_cast<MillModel*>(m)->processing)
            if (entry.index == index) {
                entry.taskid = taskId;
                entry.m_extraReward = std::move(extraReward);
                return;
            }
    NoModel("SetPeocessTaskInfoByIndex", index, std::to_string(taskId));
}
void SetCropTreeExtraReward(std::int64_t index, std::vector<RewardItem> reward) {
    BaseModel* m = ByIndex(List::CropTree, index);
    if (!m) return NoModel("SetCropTreeExtraReward", index, RewardText(reward));
    static_cast<CropTreeModel*>(m)->SetCropTreeExtraReward(std::move(reward));
}
void SetAnimalExtraReward(std::int64_t index, std::vector<RewardItem> reward) {
    BaseModel* m = ByIndex(List::Animal, index);
    if (!m) return NoModel("SetAnimalExtraReward", index, RewardText(reward));
    static_cast<AnimalModel*>(m)->SetExtraReward(std::move(reward));
}
void SetDecorateObjidByIndex(std::int64_t index, std::int64_t objId) {
    BaseModel* m = ByIndex(List::Decorate, index);
    if (!m) return NoModel("SetDecorateObjidByIndex", index, std::to_string(objId));
    m->objId = objId;
    SoundCtrl::PlayMusic("sound_pay");
}
// Goes through the tree's own SetObjId instead of writing the field. It returns the tree so that
// the caller can go on with it, or null when no tree carries the index.
FruitTreeModel* SetFruitTreeObjId(std::int64_t index, std::int64_t objId) {
    for (BaseModel* m : ListOf(List::FruitTree))
        if (m->index == index) {
            auto* tree = static_cast<FruitTreeModel*>(m);
            tree->SetObjId(objId);
            SoundCtrl::PlayMusic("sound_pay");
            return tree;
        }
    NoModel("SetFruitTreeObjId", index, std::to_string(objId));
    return nullptr;
}
void SetFruitTreeFruits(std::int64_t index, FruitList fruits) {
    for (BaseModel* m : ListOf(List::FruitTree))
        if (m->index == index) {
            static_cast<FruitTreeModel*>(m)->SetFruits(std::move(fruits));
            return;
        }
    NoModel("SetFruitTreeFruits", index, std::to_string(fruits.size()) + " fruits");
}
void AddMinerals(std::vector<Mineral> minerals) {
    if (m_mineModel)
        static_cast<MineModel*>(m_mineModel)->AddMinerals(minerals);
    else  // the blast is heard all the same, as it is for a blast that yields no ore
        log("ModelCtrl.AddMinerals(" + std::to_string(minerals.size()) + " ores): no mine on the farm");
    SoundCtrl::PlayMusic("sound_mine");
}

// ---- wastelands and their enclosing walls --------------------------------------------------

namespace {

// Wall ids in order of registration, each once.
std::vector<std::int64_t> allEnclosingWallId;
std::unordered_map<std::int64_t, ObjectRef> allEnclosingWall;
// How many shown parcels name each wall: a wall is visible while its count is above zero.
std::unordered_map<std::int64_t, int> allWallReference;
std::unordered_set<std::int64_t> m_unknownWalls;  // wall ids named but never registered, logged once

// Where an opened parcel's effect goes, taken when the parcel opens.
struct OpenEffectAt {
    // Held by value, since the parcel may have changed by the time the effect has loaded.
    Vec3 position;
    int siblingIndex = 0;
};

WastelandModel* WastelandByObjId(std::int64_t objId) {
    for (BaseModel* land : ListOf(List::Wasteland))
        if (land->objId == objId) return static_cast<WastelandModel*>(land);
    return nullptr;
}

void ShowWasteland(WastelandModel& land, bool show) {
    // Set even when the parcel has no object, because the placement and touch tests go by this
    // flag and not by what is visible.
    land.m_isShow = show;
    if (land.m_tObj) land.m_tObj->SetActive(show);
}

void ShowWall(std::int64_t wallId, bool show) {
    auto it = allEnclosingWall.find(wallId);
    if (it == allEnclosingWall.end()) return;
    if (SceneObject* wall = it->second.Get()) wall->SetActive(show);
}

// Returns a reference to the record's own list, or to a shared empty one when the parcel has no
// relation, so callers can loop without a check.
const std::vector<std::int64_t>& RelationWalls(const WastelandModel& land) {
    static const std::vector<std::int64_t> kNone;
    return land.m_relationInfo && land.m_relationInfo->relationObjs ? *land.m_relationInfo->relationObjs : kNone;
}

// The count of a registered wall; null, logged once per id, for a wall the scene lacks.
int* WallCount(std::int64_t wallId, std::int64_t landObjId) {
    auto it = allWallReference.find(wallId);
    if (it != allWallReference.end()) return &it->second;
    if (m_unknownWalls.insert(wallId).second)
        logWarn("ModelCtrl: wall " + std::to_string(wallId) + " named by the wasteland " + std::to_string(landObjId) +
                " is not in the scene, skipped");
    return nullptr;
}

// Takes the place from the parcel's first child if there is one, else from the parcel itself, and
// asks for the sibling index just behind the parcel's own. Place and index travel with the
// request, so the callback does not need the parcel.
void LoadOpenEffect(const SceneObject& parcel) {
    const SceneObject* at = parcel.ChildCount() > 0 ? parcel.Child(0) : &parcel;
    ResCtrl::LoadAsset(
        "Prefabs", "common_prefabs", "OpenEffect",
        [](SceneObject* effect, const std::any& extra) {
            if (const auto* place = std::any_cast<OpenEffectAt>(&extra))
                MainScene::ShowOpenEffect(effect, place->position, place->siblingIndex);
        },
        OpenEffectAt{at->WorldPosition(), parcel.SiblingIndex() + 1});
}

}  // namespace

// Registering an id again swaps the object and sets the count back to 0 but does not list the id
// twice. Walls must therefore be registered before parcels are enabled, or those parcels would not
// be counted.
void InsertWallObj(std::int64_t wallId, SceneObject* wall) {
    if (!allWallReference.contains(wallId)) allEnclosingWallId.push_back(wallId);
    allEnclosingWall[wallId] = ObjectRef(wall);
    allWallReference[wallId] = 0;
}

// The starting point for setting up the parcels: flags and counts go back to zero together, after
// which EnableWasteland is called for each parcel that is still closed.
void DisableAllWasteland() {
    for (BaseModel* land : ListOf(List::Wasteland)) ShowWasteland(*static_cast<WastelandModel*>(land), false);
    for (std::int64_t wallId : allEnclosingWallId) {
        ShowWall(wallId, false);
        allWallReference[wallId] = 0;
    }
}

// Shows a parcel and adds one to each of its walls. Call it once per parcel after
// DisableAllWasteland: a repeat would count the walls again, and a single clearing could not bring
// them back to zero.
void EnableWasteland(std::int64_t objId) {
    WastelandModel* land = WastelandByObjId(objId);
    if (!land) return;
    ShowWasteland(*land, true);
    for (std::int64_t wallId : RelationWalls(*land))
        if (int* count = WallCount(wallId, objId)) {
            ++*count;
            ShowWall(wallId, true);
        }
}

void ClearWasteland(std::int64_t objId) {
    WastelandModel* land = WastelandByObjId(objId);
    // A parcel that is already open must not lower the counts a second time, or it would take down
    // walls that its neighbours still need.
    if (!land || !land->m_isShow) return;
    ShowWasteland(*land, false);
    if (land->m_tObj) LoadOpenEffect(*land->m_tObj);
    // Example: two closed parcels share a wall, so its count is 2. Opening the first leaves 1 and
    // the wall stands; opening the second leaves 0 and hides it.
    for (std::int64_t wallId : RelationWalls(*land))
        if (int* count = WallCount(wallId, objId))
            if (--*count <= 0) ShowWall(wallId, false);
}

// An id that no parcel carries counts as open, so nothing is held back by a parcel that does not
// exist.
bool IsWastelandOpen(std::int64_t configId) {
    for (const BaseModel* land : ListOf(List::Wasteland))
        if (land->id == configId) return !land->m_isShow;
    return true;
}

const std::vector<std::int64_t>& GetAllEnclosingWallId() { return allEnclosingWallId; }

SceneObject* GetEnclosingWall(std::int64_t wallId) {
    auto it = allEnclosingWall.find(wallId);
    return it == allEnclosingWall.end() ? nullptr : it->second.Get();
}

// Tells an unknown wall (nothing) from a registered one that no shown parcel needs (0).
std::optional<int> GetWallReference(std::int64_t wallId) {
    auto it = allWallReference.find(wallId);
    if (it == allWallReference.end()) return std::nullopt;
    return it->second;
}

// ---- decoration joins ----------------------------------------------------------------------

namespace {

// The neighbour cells in the order of Neighbour.
constexpr std::array<CellCoord, 4> kNeighbourStep{{{-1, 0}, {0, 1}, {0, -1}, {1, 0}}};
CellCoord NeighbourCell(CellCoord cell, int n) { return {cell.x + kNeighbourStep[n].x, cell.y + kNeighbourStep[n].y}; }
CellCoord Anchor(const MapRect& rect) { return {rect.x, rect.y}; }

// The water shape by the neighbours that hold water, bit n standing for Neighbour n.
constexpr std::array<int, 16> kWaterShape{1, 3, 5, 11, 4, 10, 7, 15, 2, 6, 9, 12, 8, 13, 14, 16};

// A connect type other than 1 or 2 gets an empty list, so the searches below find nothing for it.
const ModelList& JoinList(int connectType) {
    static const ModelList kNone;
    if (connectType == 1) return ListOf(List::Connect1);
    if (connectType == 2) return ListOf(List::Connect2);
    return kNone;
}

}  // namespace

// Finds another piece of the same config whose anchor is exactly on the cell. The piece with the
// given object id is left out, so that a piece does not find itself.
DecorateModel* FindSameDecorateModelByCell(std::int64_t configId, std::int64_t objId, CellCoord cell, int connectType) {
    for (BaseModel* m : JoinList(connectType))
        if (m->id == configId && m->objId != objId && Anchor(m->rect) == cell) return static_cast<DecorateModel*>(m);
    return nullptr;
}

DecorateModel* FindSameDecorateModelByCell(std::int64_t configId, std::int64_t objId, const MapRect& rect,
                                           int connectType) {
    return FindSameDecorateModelByCell(configId, objId, Anchor(rect), connectType);
}

// Fills one slot per neighbour in a single pass over the list; a slot without a matching piece
// stays null.
Neighbours FindDecorateModelByCell(std::int64_t configId, std::int64_t objId, CellCoord cell, int connectType) {
    Neighbours found{};
    for (BaseModel* m : JoinList(connectType)) {
        if (m->id != configId || m->objId == objId) continue;
        for (int n = 0; n < 4; ++n)
            if (Anchor(m->rect) == NeighbourCell(cell, n)) found[n] = static_cast<DecorateModel*>(m);
    }
    return found;
}

Neighbours FindDecorateModelByCell(std::int64_t configId, std::int64_t objId, const MapRect& rect, int connectType) {
    return FindDecorateModelByCell(configId, objId, Anchor(rect), connectType);
}

// Works out the shape for a cell, also for a layout that is only being tried: existCell counts as
// water, emptyCell as cleared, and the dragged piece is ignored. Config ids are not compared, so
// any two pieces of connect type 2 join.
int CheckDecorateWaterStatus(DecorateModel* model, SceneObject* object, CellCoord cell,
                             std::optional<CellCoord> emptyCell, std::optional<CellCoord> existCell,
                             const BaseModel* dragModel) {
    std::array<bool, 4> water{};
    // Done before the pieces are read, so existCell counts as water even if it is also given as
    // emptyCell.
    for (int n = 0; n < 4; ++n) water[n] = existCell && *existCell == NeighbourCell(cell, n);
    for (const BaseModel* piece : ListOf(List::Connect2)) {
        if (piece == dragModel) continue;
        for (int n = 0; n < 4; ++n) {
            const CellCoord next = NeighbourCell(cell, n);
            if (!water[n] && Anchor(piece->rect) == next && !(emptyCell && *emptyCell == next)) water[n] = true;
        }
    }
    int mask = 0;
    // Each neighbour sets its bit: water at neighbours 0 and 3 gives 1 + 8 = 9, and entry 9 of the
    // table is shape 6. No water at all gives shape 1, water on all four sides shape 16.
    for (int n = 0; n < 4; ++n) mask |= water[n] ? 1 << n : 0;
    const int shape = kWaterShape[static_cast<std::size_t>(mask)];
    // The model takes precedence; the object is used for a preview that has no model. With
    // neither, only the number is returned.
    if (model) model->ShowConnect2Part(shape);
    else if (object) ShowDecorateWaterPart(object, shape);
    return shape;
}

// Leaves at most one of the sixteen parts visible; a shape outside 1 to 16 hides them all.
void ShowDecorateWaterPart(SceneObject* object, int shape) {
    if (!object) return;
    for (int k = 1; k <= 16; ++k)
        if (SceneObject* part = object->Find("model_" + std::to_string(k))) part->SetActive(k == shape);
}

void ProcessAllWaterDecorate() {
    for (BaseModel* piece : ListOf(List::Connect2))
        CheckDecorateWaterStatus(static_cast<DecorateModel*>(piece), nullptr, Anchor(piece->rect));
}

// ---- visiting buyers and their selling area ---------------------------------------------

NpcModel* CreateNpcModel(SceneObject* object, std::int64_t npcId, MapRect rect) {
    if (!object) {
        logError("ModelCtrl.CreateNpcModel(" + std::to_string(npcId) + "): no scene object");
        return nullptr;
    }
    // A buyer starts hidden; UpdateNpcStatus shows him when his order is due.
    object->SetActive(false);
    return Register(std::make_unique<NpcModel>(object, npcId, rect), List::Npc);
}

// Resets the buyers themselves first, then empties the selling area; without the second step the
// area would still list buyers who have left.
void RecycleAllNpcModel() {
    for (BaseModel* npc : ListOf(List::Npc)) static_cast<NpcModel*>(npc)->RecycleAllNpcModel();
    if (HabitatModel* area = GetNpcHabitat()) area->ClearAllDepend();
}

// False both when there is no selling area and when the area does not take the buyer;
// UpdateNpcStatus tries again in either case.
bool AddNpcToHabitat(BaseModel* npc, int point) {
    HabitatModel* area = GetNpcHabitat();
    return area && area->AddDependModel(npc, point);
}

SceneObject* GetNpcHabitatTransform() { return m_npcHabitat ? m_npcHabitat->m_tObj : nullptr; }
// The cast holds because only NewSellArea sets the pointer, and it builds a HabitatModel. Null
// stays null.
HabitatModel* GetNpcHabitat() { return static_cast<HabitatModel*>(m_npcHabitat); }

void NpcHabitRemoveDepend(BaseModel* npc) {
    if (HabitatModel* area = GetNpcHabitat()) area->RemoveDependModel(npc);
}

// Registers a model built elsewhere, without a layer or a depth. Its type has to fit the home
// list: other functions cast the entries of Mill, Habitat or FruitTree to their model class
// without a test.
BaseModel* AdoptModel(std::unique_ptr<BaseModel> model, List home, std::initializer_list<List> also) {
    return Register(std::move(model), home, also);
}

void Reset() {
    // The pulse goes first, since it works on the parts that are cleared just below.
    if (m_dragTask) CoroutineRunner::Stop(m_dragTask);
    m_dragTask = 0;
    isPlayDragModelAnim = false;
    isLandAvailable = true;
    draggingAnimParts.clear();
    // Every model is disposed while all of them still exist; the memory is freed only by the clear
    // that follows.
    for (auto& [raw, owned] : m_models) owned.model->Dispose();
    m_models.clear();
    for (ModelList& l : m_lists) l.clear();
    for (ModelList& l : allModelLayers) l.clear();
    allLayerModelParent.fill(nullptr);
    allInvalidAreaRect.clear();
    m_mineModel = nullptr;
    m_npcHabitat = nullptr;
    m_unknownBuyers.clear();
    allEnclosingWallId.clear();
    allEnclosingWall.clear();
    allWallReference.clear();
    m_unknownWalls.clear();
    m_dropped.clear();
    m_sweepPosted = false;
    m_inited = false;
}

}  // namespace ModelCtrl
