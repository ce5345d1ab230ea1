#pragma once
// The object pools of the farm scene, the build shop and the HUD, built once at start-up, and
// the start of the configuration chain.
//
// The pool chain: the pool-root prefab "PoolRoot" (folder "Prefabs", bundle "pool"), then the
// pool list "pool_list" (bundle "data_common": records {"poolname", "tablename"}), then every
// pool prefab of the list (each carrying a spawn pool of its name) with its pool table. When
// the last pool prefab has arrived, whatever the order of arrival, the configuration chain
// starts (`InitAllDataInfo` of `DataCtrl`), exactly once; the pool tables keep loading beside
// it. Objects are spawned by prefab name (a pool entry's name or a configuration record's
// model) and go back to their pool by the name they carry.
#include <cstdint>
#include <string>
#include <string_view>

class SceneObject;

namespace PoolCtrl {

inline constexpr std::string_view kPoolRootName = "PoolRoot";
inline constexpr std::string_view kPoolListName = "pool_list";

// Starts the pool chain (once, at start-up).
void InitPoolInstance();
// Pools the prefab `model` of bundle `model_bundle` under the spawn pool that the
// configuration record `id` names (the building table calls it for each record with a model).
void InitPoolPrefabs(std::string_view foldername, std::string_view model_bundle, std::string_view model,
                     std::int64_t id);

// Spawns an object of the prefab `name` (a pool entry's name or a model name). With a parent
// it sits under it at local position and rotation zero, scale 1. Null (logged) for a name
// without a pool record.
SceneObject* GetPoolObject(std::string_view name, SceneObject* parent = nullptr);
SceneObject* GetPoolObject(std::int64_t id, SceneObject* parent = nullptr);
// Returns an object to its pool after `delay` seconds (0: now), under the pool root. An object
// whose name has no pool record is logged and destroyed.
void DespawnObject(SceneObject* object, double delay = 0);

// State of the chain, for the start-up log and tests.
SceneObject* PoolRoot();
std::size_t PoolCount();
std::size_t ArrivedPools();
bool HasPoolRecord(std::string_view name);

void Reset();

}  // namespace PoolCtrl
