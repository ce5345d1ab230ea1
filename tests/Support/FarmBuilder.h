#pragma once
// The farm on screen for tests, until the farm scene builds it itself: the world map with its
// seven render layers and fixed buildings, and the farm build from a farm record for the
// kinds of object that exist so far. Each new kind adds its branch to Build.
//
//     FarmBuilder::LoadDemoAssets();               // pools and tables of the repository
//     FarmBuilder::SetUpScene();                   // "WorldContent", "Layer_1".."Layer_7"
//     FarmBuilder::Build(*UserInfo::GetFarmData());
#include <string>
#include <vector>

#include "Common/MapRect.h"

class SceneObject;
struct FarmData;

namespace FarmBuilder {

// A fixed building of the scene fixture: a node named by the building's config `name`, under
// "Layer_<layer>", standing at the centre of a cell.
struct SceneNode {
    int layer = 2;
    std::string name;
    CellCoord cell;
};
// A few fixed buildings of the demo table, clear of the demo farm (the mine stands as its
// prefab, with its ore icons).
std::vector<SceneNode> DemoSceneNodes();

// Points the asset loader at the repository's assets, runs the pool chain and the
// configuration chain to their end (loads at once) and starts the grid and the registry.
// False when something did not arrive.
bool LoadDemoAssets();

// The world map "WorldContent" (6400 x 3700) with "Layer_1".."Layer_7", the given fixed
// buildings and "ReclaimWasteland" ("EnclosingWall": one node per wall id that the wasteland
// table names, "Wasteland": one parcel node per record, both tagged with SceneModelObjId);
// then the registry's part of the scene's set-up: the layer containers, the no-build list, one
// model per node that names a scene building (renamed after its config id, anchored at its
// cell), the walls and the parcels; the world map becomes the farm scene's models container
// (MainScene::GetModelsParent). "Layer_6" holds the buyers' road ("WalkOutPos", "WalkOutPos2",
// "WalkInPos", handed to MainScene::SetNpcWalk) and the buyers "model_npc_1".."model_npc_3"
// (registered by CreateNpcModel); the selling area stands when `nodes` names it (the demo
// nodes do). Returns the world map.
SceneObject* SetUpScene(const std::vector<SceneNode>& nodes = {});
SceneObject* WorldContent();
SceneObject* Layer(int layer);

// The farm build: the registry reset, the previous farm recycled, every parcel and wall
// hidden and the buyers recycled, then per record in order: scene buildings take their server id (and move when
// movable); locked parcels show with their walls; pens and fields, decorations and obstacles
// get a pooled object and a model (obstacles show their normal look within 1 s, a fence piece
// joins its neighbours, a field's crop is planted on it with its extra reward); workshops come
// as a construction site ("BuildingCD") while under construction, with their queue and
// deposits; fruit trees with their fruits and revival record (of the farm on screen); a pen's
// animals by their feed time; then the full depth sort and the water shapes, and the scene
// counts as loaded (MainScene::IsLoadEnd). "Now" is the game clock.
void Build(const FarmData& farm);

// Empty when every registered wall counts exactly the shown parcels whose records name it and
// stands exactly while that count is above 0; else what differs, one wall a line.
std::string WallMismatches();

// A bare object for a registry test: named after the config id, a 120 x 120 rectangle under
// the world map, with the given children (prefab nodes, comma-separated).
SceneObject* MakeObject(long long configId, const std::string& childrenJson = "");

}  // namespace FarmBuilder
