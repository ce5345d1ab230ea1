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
// A few fixed buildings of the demo table, clear of the demo farm.
std::vector<SceneNode> DemoSceneNodes();

// Points the asset loader at the repository's assets, runs the pool chain and the
// configuration chain to their end (loads at once) and starts the grid and the registry.
// False when something did not arrive.
bool LoadDemoAssets();

// The world map "WorldContent" (6400 x 3700) with "Layer_1".."Layer_7" and the given fixed
// buildings; then the registry's part of the scene's set-up: the layer containers, the
// no-build list, and one model per node that names a scene building (renamed after its config
// id, anchored at its cell); the world map becomes the farm scene's models container
// (MainScene::GetModelsParent). Returns the world map.
SceneObject* SetUpScene(const std::vector<SceneNode>& nodes = {});
SceneObject* WorldContent();
SceneObject* Layer(int layer);

// The farm build: the registry reset and the previous farm recycled, then per record in
// order: scene buildings take their server id (and move when movable); pens and fields,
// decorations and obstacles get a pooled object and a model (obstacles show their normal look
// within 1 s; a field's crop is planted on it with its extra reward); records of kinds without
// a model yet are skipped with a log; then the full depth sort.
void Build(const FarmData& farm);

// A bare object for a registry test: named after the config id, a 120 x 120 rectangle under
// the world map, with the given children (prefab nodes, comma-separated).
SceneObject* MakeObject(long long configId, const std::string& childrenJson = "");

}  // namespace FarmBuilder
