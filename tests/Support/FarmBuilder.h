#pragma once
// The farm scene for registry and model tests without the page, its camera and its enter
// sequence: the repository's scene prefab with a chosen set of fixed buildings, set up by the
// scene's own steps, and the scene's own farm build.
//
//     FarmBuilder::LoadDemoAssets();               // pools and tables of the repository
//     FarmBuilder::SetUpScene();                   // the scene prefab without fixed buildings
//     FarmBuilder::Build(*UserInfo::GetFarmData());  // MainScene::CreateUserScene
#include <string>
#include <vector>

#include "Common/MapRect.h"
#include "platform/VectorMath.h"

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
// Undoes what the assets, the scene and its builds leave for the next test: the registry,
// coroutines, tweens, pools, the player's state, the tables, the scene, the asset loader, the
// game clock and the scripted random draws.
void Reset();

// The scene prefab (a root object, outside the page registry) whose fixed buildings are
// exactly the given ones, each at its cell (a node of the prefab when it has one, else a plain
// node with a "model", or the mine's own prefab); then the scene's set-up without its camera
// and first build: MainScene::BindScene, the no-build list, InitSceneBuilding,
// InitWastelandBuilding and InitNpcModel. The carts, ship and tips the scene binds by path go
// with the prefab's buildings unless given (their absence is logged). Returns the world map.
SceneObject* SetUpScene(const std::vector<SceneNode>& nodes = {});
SceneObject* WorldContent();
SceneObject* Layer(int layer);

// The farm build: MainScene::CreateUserScene; then the scene counts as loaded, as after the
// set-up's first build.
void Build(const FarmData& farm);

// The camera over a map point at the normal size (z -650), read back, then a simple tap on that
// point (the scene's enter sequence must have ended for the tap to count).
void TapOnMap(Vec2 mapPoint);

// Empty when every registered wall counts exactly the shown parcels whose records name it and
// stands exactly while that count is above 0; else what differs, one wall a line.
std::string WallMismatches();

// Takes every instance of the prefab that waits in its spawn pool out of reach (spawned, left
// where the pool keeps them), so that the next spawn hands back the instance the farm returns
// last, as a pool that cycles through many builds does in the end. False when the pool is missing.
bool HoldSpares(const std::string& pool, const std::string& prefab);

// A bare object for a registry test: named after the config id, a 120 x 120 rectangle under
// the world map, with the given children (prefab nodes, comma-separated).
SceneObject* MakeObject(long long configId, const std::string& childrenJson = "");

}  // namespace FarmBuilder
