#pragma once
// The registry of every object model of the farm on screen: one list per kind, the seven
// render layers with the depth order inside them, the culling list, the no-build areas, the
// placement tests and the look-ups by cell, tap point and id.
//
// Render layers are the world map's containers "Layer_1".."Layer_7". A model is filed by its
// config `scene_layer`: 2, 4 or 6 give that layer; 100 or more no layer; any other value files
// by the anchor: column below -10 layer 3, else row above 6 layer 5, else row below 4 layer 7,
// else (the road rows 4 to 6) no layer. Within a layer a model's depth weight is its centre
// column minus its centre row; a heavier model is drawn later, in front.
//
// Kinds are made by CreateModel's factory, one row per kind (see ModelCtrl.cpp): decorations
// (2104), obstacles (2302), the fixed scene buildings (2301), pens and fields (2101), the
// buyers' selling area (2301011), crops (3105), animals (2202), workshops (2102), fruit trees
// (2103) and the mine (2301005); any other kind is refused with a log. The visiting buyers
// are fixed nodes of the scene, registered by CreateNpcModel.
//
// Look-ups scan one list in registry order and answer the first match or null; none fails on
// an empty farm. Models are owned here; see BaseModel for what dropping a model stops.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "Common/MapRect.h"
#include "Model/BaseModel.h"
#include "Model/FruitTreeModel.h"
#include "User/UserData.h"
#include "platform/VectorMath.h"

class DecorateModel;
class HabitatModel;
class NpcModel;
class SceneObject;
class WastelandModel;
struct WastelandRecord;

namespace ModelCtrl {

inline constexpr int kLayerCount = 7;

// The registry's lists of models (the layers apart).
enum class List {
    CropTree,       // planted crops                          (per farm)
    Habitat,        // pens and fields, not the selling area  (per farm)
    Animal,         //                                        (per farm)
    Mill,           // workshops                              (per farm)
    FruitTree,      //                                        (per farm)
    Obstacle,       //                                        (per farm)
    Decorate,       //                                        (per farm)
    Connect1,       // decorations with connect_type 1: fences and walls (per farm)
    Connect2,       // decorations with connect_type 2: water (per farm)
    SceneBuilding,  // the fixed buildings, the mine and the selling area (whole run)
    Npc,            // visiting buyers                        (whole run)
    Wasteland,      // locked land parcels                    (whole run)
    ScreenCheck,    // the culling list                       (per farm)
};
using ModelList = std::vector<BaseModel*>;

// Sets up the kinds and the seven render-layer lists. Runs on every verification of the
// account (also after a reconnect): a repeated call keeps the lists and their models.
void Init();
std::size_t RenderLayerCount();

// The world map's seven layer containers, "Layer_1" first (the farm scene, at set-up).
void SetAllLayerModelParent(std::vector<SceneObject*> containers);
SceneObject* GetLayerModelParent(int layer);  // 1..7, null when not set

// Makes the model of a scene object already named after its config id and registers it:
// into its kind's lists, filed into its render layer (re-parented under its container), and
// with resortDepth given its depth position at once. rotate other than 1 counts as 0; scene
// buildings ignore it. Refused (null, logged): no object, an id without a building record, a
// kind without a model here, an anchor off the grid.
BaseModel* CreateModel(SceneObject* object, std::int64_t configId, MapRect rect, std::int64_t objId,
                       std::int64_t opIndex, bool resortDepth, int rotate = 0);
// Registers a locked land parcel (the scene's set-up, once per parcel).
WastelandModel* CreateWastelandModel(SceneObject* object, std::int64_t configId, MapRect rect, std::int64_t objId,
                                     const BuildingRecord* config, const WastelandRecord* relation);

// The layer a model belongs to, 1..7, or 0 for none.
int GetModelLayer(const BaseModel& model);
// Twice the depth weight: (x + left) - (y + top) of the footprint.
int DepthWeight2(const MapRect& rect);

// Files a model again after its footprint moved or its object was swapped, and gives it its
// depth position: directly in front of the frontmost lighter model of its layer, or first.
void SetModelParent(BaseModel* model);
// The single placement alone (no re-filing).
void SetModelSibling(BaseModel* model);
// The full depth sort of layers 1, 2, 3, 5, 6 and 7 (layer 4 keeps its order).
void SetAllModelSibiling();
// New empty layer lists with the scene buildings filed again (not re-parented).
void ResetAllModelLayers();
// Takes one object off the farm (the caller then returns its object to its pool): a farm
// object (crop, pen or field, animal, workshop, fruit tree, obstacle, decoration) leaves the
// kind list it was registered in and is dropped; an obstacle plays its clearing sound. A fixed
// part only leaves its render layer and the culling list.
void RemoveModel(BaseModel* model);
// True while the model is registered: not removed, nor recycled by a farm rebuild.
bool IsRegistered(const BaseModel* model);
// Every farm object back to its pool and its model dropped; the fixed parts stay.
void RecycleAllSceneModel();
// The culling pass: each model of the culling list hides or shows itself for the view of
// `view` (width, height) around the camera. `force` has no effect.
void ModelInScreenCheck(Vec2 cameraPos, Vec2 view, bool force = false);
// Shows the scene object of every model of layer 3 (their shown flags stay).
void ShowLayer3Model();

// ---- placement tests and look-ups ---------------------------------------------------------
// The no-build list from the invalid-area table (the scene's set-up).
void CreateInvalidAreaRect();
// Whether an object with this footprint may stand there: no no-build area, no shown
// wasteland and no model of the anchor's zone layer (3, 5 or 7) overlaps it.
bool CheckLandAvailable(const MapRect& rect);
// The same with the moving model left out (null: none).
bool CheckMoveLandAvailable(const MapRect& rect, const BaseModel* moving);
// Under a touched cell: a shown wasteland first, else a model of the touch zone's layer.
BaseModel* FindModelByCell(const MapRect& rect);
// The first model of that kind whose footprint overlaps (Habitat, Mill, SceneBuilding,
// FruitTree, shown Wasteland, Obstacle; any other kind: null).
BaseModel* FindModelByCellAndType(const MapRect& rect, ModelType kind);
// The frontmost model of the touch zone's layer whose tap rectangles hold the point.
BaseModel* FindModelByClickArea(CellCoord cell, Vec2 point);
// The dependant of the selling area (a visiting buyer) whose tap rectangles hold the point.
BaseModel* FindNpcModelByClickArea(Vec2 point);
BaseModel* FindSceneModelById(std::int64_t configId);
// Scene buildings (2301) and workshops (2102) only.
BaseModel* GetModelById(std::int64_t configId);
struct HarvestFruit {
    FruitTreeModel* fruitTree = nullptr;
    int fruitIndex = 0;
};
// A ripe fruit under the point: the first tree of that config id, in registry order, that has one.
std::optional<HarvestFruit> GetHarvestFruit(Vec2 point, std::int64_t treeId);
BaseModel* GetNpcModelById(std::int64_t npcId);
BaseModel* GetFruitTreeByObjId(std::int64_t objId);
BaseModel* GetMineModel();
// The guide's crop field with a crop, and its empty field: among the fields (2101001) with a
// dependant, or with none, the one with the largest anchor row, then the smallest column.
BaseModel* GetHarvestField();
BaseModel* GetEmptyField();

// Touch zone layer of a cell (2, 3, 4, 5, 7 or 0) and placement zone layer of an anchor
// (3, 5, 7 or 0).
int TouchZoneLayer(int x, int y);
int PlacementZoneLayer(int x, int y);

// ---- wastelands and their enclosing walls --------------------------------------------------
// Parcels and walls are fixed parts of the scene, registered once at set-up. A wall counts the
// shown parcels whose `relationObjs` name it and stands exactly while its count is above 0.
// A wall id that no InsertWallObj registered is skipped with one log per id. Parcels are
// registered by CreateWastelandModel (above).

// Registers an enclosing wall with the count 0 (again for a known id: the new object, count 0).
void InsertWallObj(std::int64_t wallId, SceneObject* wall);
// The farm build's reset: every parcel and wall hidden, every count 0.
void DisableAllWasteland();
// Shows the first parcel with that server object id and counts it on each of its walls,
// showing them. Not idempotent: twice counts twice. Unknown objId: nothing.
void EnableWasteland(std::int64_t objId);
// Opens the first parcel with that server object id when it is shown: hides it, loads the open
// effect for MainScene::ShowOpenEffect (at the world position of the parcel's first child, or
// its own, and one past the parcel's child position, both taken now) and uncounts it from its
// walls; a wall at 0 or below falls. Unknown or already hidden: nothing.
void ClearWasteland(std::int64_t objId);
// True when the first parcel with that config id is hidden, or no parcel has it.
bool IsWastelandOpen(std::int64_t configId);
// The walls in registration order, a wall's object and its count (null / absent: not registered).
const std::vector<std::int64_t>& GetAllEnclosingWallId();
SceneObject* GetEnclosingWall(std::int64_t wallId);
std::optional<int> GetWallReference(std::int64_t wallId);

// ---- decoration joins ----------------------------------------------------------------------
// Pieces of a join list (connectType 1 fences, 2 water) are compared by anchor cell only, and
// told apart by objId: a piece never finds one whose objId equals the one asked with.

// Neighbours of a cell, in this order: left-back (x - 1, y), right-back (x, y + 1),
// left-front (x, y - 1), right-front (x + 1, y).
enum Neighbour { LeftBack, RightBack, LeftFront, RightFront };
using Neighbours = std::array<DecorateModel*, 4>;

// The first piece of that config id at the cell (another objId), or null.
DecorateModel* FindSameDecorateModelByCell(std::int64_t configId, std::int64_t objId, CellCoord cell, int connectType);
DecorateModel* FindSameDecorateModelByCell(std::int64_t configId, std::int64_t objId, const MapRect& rect,
                                           int connectType);
// The pieces of that config id on the four neighbour cells (the last one in list order where
// several stand), null where none does.
Neighbours FindDecorateModelByCell(std::int64_t configId, std::int64_t objId, CellCoord cell, int connectType);
Neighbours FindDecorateModelByCell(std::int64_t configId, std::int64_t objId, const MapRect& rect, int connectType);
// The water shape (1..16) at the cell, shown on `model`, else on `object`. Every water piece
// counts whatever its config id, except `dragModel`; `emptyCell` counts as dry, `existCell`
// as water.
int CheckDecorateWaterStatus(DecorateModel* model, SceneObject* object, CellCoord cell,
                             std::optional<CellCoord> emptyCell = std::nullopt,
                             std::optional<CellCoord> existCell = std::nullopt, const BaseModel* dragModel = nullptr);
// Shows the child "model_<shape>" of the object and hides the other fifteen shapes.
void ShowDecorateWaterPart(SceneObject* object, int shape);
// Every water piece shaped from the registered pieces (the end of a farm build).
void ProcessAllWaterDecorate();

// ---- reading the registry ------------------------------------------------------------------
const ModelList& GetList(List list);
const ModelList& GetLayerModels(int layer);  // 1..7
const std::vector<MapRect>& GetInvalidAreaRects();
std::size_t ModelCount();  // models registered, the fixed ones included

// A model noted when a pop-up or dialog opens, found again when it answers: only while the
// registry still holds it, with the same config id, and no farm build came between.
class ModelRef {
public:
    ModelRef() = default;
    explicit ModelRef(BaseModel* model);
    BaseModel* Get() const;

private:
    BaseModel* m_model = nullptr;
    std::int64_t m_id = 0;
    std::uint64_t m_farm = 0;
};

// The per-second updates of the game clock's tick, in the tick's order: every crop, animal,
// workshop and fruit tree of the farm on screen, each list in registry order (UpdateStatus of
// the model); then the visiting buyers' arrivals.
void UpdateCropsStatus();
void UpdateAnimalsStatus();
void UpdateMillInfo(std::int64_t now);
void UpdateFruitTrees(std::int64_t now);
// The buyers' arrivals, once the first farm is built (MainScene::IsLoadEnd): each order of the
// farm on screen, in list order, at stage 0 and born by now, whose buyer is hidden and bound
// to no order (one still walking out waits): born 88 s ago or more, the buyer stands at once
// at a free point of the selling area, idle (no free point or no area: the order waits for
// the next tick); else it sets out on the road where it would be by now. An order naming no
// buyer stays at stage 0 (logged once per buyer id).
void UpdateNpcStatus(std::int64_t now);

// ---- tints -----------------------------------------------------------------------------------
// The selection tint: (0.6, 0.6, 0.6) on the model's tint parts, each part's alpha kept. The
// parts are found once and cached on the model: the skeletons (else images) of its config's
// `coloranim` paths, else the skeletons of its children "Building" and "BuildingEnd".
void SetModelTouchColor(BaseModel* model);
// The selection tint removed: white, a wasteland (0.55, 0.18, 0.6), alpha kept; nothing for a
// model whose parts were never found.
void ClearModelTouchColor(BaseModel* model);
// The drag tint of a placed model (object null) or of the build shop's preview object (model
// null; the object is named after its config id): a pulse, once per frame, grey on a free
// place and red on a blocked one. Starting it again restarts the one pulse.
void PlayModelDraggingAnim(SceneObject* object, BaseModel* model);
// Whether the place under the carried object is free; kept from one drag to the next.
void SetDraggingLandAvailable(bool free);
// Ends the pulse: every carried part turns opaque white.
void StopModelDraggingAnim();
bool IsPlayDragModelAnim();
bool IsDraggingLandAvailable();

// ---- what replies bind by operation index ------------------------------------------------
// Each walks the models of its kind and acts on the first whose operation index equals
// `index`; when none does, nothing happens (logged) and no sound plays. Callers never pass an
// index of 0 or below: models loaded from the farm record carry none.

// The field or pen gets its server object id; "sound_pay" plays.
void SetHabitatSerIdByIndex(std::int64_t index, std::int64_t objId);
// The animal gets its server object id; "sound_pay" plays.
void SetAnimalObjIdByIndex(std::int64_t index, std::int64_t objId);
// The workshop gets its server object id; no sound.
void SetMillSerIdByIndex(std::int64_t index, std::int64_t objId);
// The workshop queue entry (over all workshops) gets its task id; the start time is not applied,
// the extra reward is stored on the entry.
void SetPeocessTaskInfoByIndex(std::int64_t index, std::int64_t starttime, std::int64_t taskId,
                               std::vector<RewardItem> extraReward = {});
// The crop stores the list as its extra reward, paid out at its harvest.
void SetCropTreeExtraReward(std::int64_t index, std::vector<RewardItem> reward);
// The animal stores the list as its extra reward, paid out at its next harvest and then cleared.
void SetAnimalExtraReward(std::int64_t index, std::vector<RewardItem> reward);
// The decoration gets its server object id; "sound_pay" plays.
void SetDecorateObjidByIndex(std::int64_t index, std::int64_t objId);
// The fruit tree gets its server object id, "sound_pay" plays and the tree is handed back;
// nothing when no tree matches.
FruitTreeModel* SetFruitTreeObjId(std::int64_t index, std::int64_t objId);
// The fruit tree takes the records as its fruits (FruitTreeModel::SetFruits).
void SetFruitTreeFruits(std::int64_t index, FruitList fruits);
// The mine appends the ores to its waiting ores and redraws their icons; "sound_mine" plays,
// also for an empty list.
void AddMinerals(std::vector<Mineral> minerals);

// ---- visiting buyers and their selling area ---------------------------------------------
// Registers the buyer of a fixed scene node, hidden, for the whole run.
NpcModel* CreateNpcModel(SceneObject* object, std::int64_t npcId, MapRect rect);
// The farm switch: every buyer hidden, unbound, its walks cancelled; the selling area emptied.
void RecycleAllNpcModel();
// The buyer joins the selling area at the point (0: a free one chosen there); false when there
// is no area or it refuses (HabitatModel::AddDependModel).
bool AddNpcToHabitat(BaseModel* npc, int point);
// The selling area's scene object, null before the area exists.
SceneObject* GetNpcHabitatTransform();
HabitatModel* GetNpcHabitat();
// The buyer leaves the selling area (its point freed); nothing when it stands in none.
void NpcHabitRemoveDepend(BaseModel* npc);

// Registers a model made outside the factory in its home list and the others given; the
// registry owns it from then on (tests' stand-ins for kinds not built yet).
BaseModel* AdoptModel(std::unique_ptr<BaseModel> model, List home, std::initializer_list<List> also = {});

// Drops every model without touching the scene, and forgets the layers (tests).
void Reset();

}  // namespace ModelCtrl
