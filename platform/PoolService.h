#pragma once
// Pools of prefab instances. A spawn pool is a component on a scene object (its group): it
// holds one prefab pool per prefab name, keeps despawned instances inactive under the group and
// hands them out again by prefab name. Pool prefabs carry it as {"type": "SpawnPool",
// "poolName": "..."}; code can make one with CreateSpawnPool.
//
// Instances are named after their prefab while they are out. A delayed despawn happens in the
// Late phase of the first loop pass at or after its due time, and only if the instance has not
// been despawned (and perhaps spawned again) in between.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/SceneGraph.h"

struct PrefabPoolSettings {
    int preloadAmount = 0;    // instances made in advance, inactive in the group
    bool limitInstances = false;
    bool limitFIFO = true;    // at the limit, the oldest spawned instance is taken back and reused
    int limitAmount = 1000;
};

class SpawnPool : public ComponentOf<SpawnPool> {
public:
    std::string poolName;

    SpawnPool() = default;
    SpawnPool(const SpawnPool& o);  // a copy carries the name only, no prefab pools
    static void FromProps(SceneObject& o, const SceneGraph::ComponentProps& p);
    std::string_view TypeName() const override { return "SpawnPool"; }
    void Describe(std::string& out) const override;

    // A prefab pool cloning `prefab` (a live scene object). A second pool for a prefab name
    // the pool already has is ignored (false): the first one keeps serving that name.
    bool AddPrefabPool(const SceneObject& prefab, PrefabPoolSettings settings = {});
    bool HasPrefab(std::string_view prefabName) const;

    // An active instance of the prefab under `parent` (null: the group). Null when the pool has
    // no such prefab, or when the instance limit is reached without FIFO limiting.
    SceneObject* Spawn(std::string_view prefabName, SceneObject* parent = nullptr);
    // Takes the instance back after `delay` seconds of loop time (0: now): inactive, under
    // `parent` (null: the group). False (with a warning) when it is not out of this pool.
    bool Despawn(SceneObject* instance, double delay = 0, SceneObject* parent = nullptr);
    bool IsSpawned(const SceneObject* instance) const;
    std::size_t SpawnedCount(std::string_view prefabName) const;
    std::size_t DespawnedCount(std::string_view prefabName) const;

private:
    friend void PoolServiceRunDue(double);
    struct PrefabPool {
        ObjectRef prefab;
        PrefabPoolSettings settings;
        std::vector<ObjectRef> spawned;    // oldest first
        std::vector<ObjectRef> despawned;  // oldest first
    };
    struct InstanceInfo {
        std::string prefab;
        std::uint32_t generation = 0;  // spawns so far
        bool out = false;
    };
    SceneObject* MakeInstance(PrefabPool& pool, const std::string& name);
    void TakeBack(SceneObject& instance, SceneObject* parent);
    PrefabPool* PoolOf(std::string_view name);

    std::unordered_map<std::string, PrefabPool> m_pools;
    std::unordered_map<std::uint64_t, InstanceInfo> m_instances;
};

namespace PoolService {

// A new object `name` under `parent` carrying a spawn pool of that name.
SpawnPool& CreateSpawnPool(std::string name, SceneObject* parent = nullptr);
// The live spawn pool of that name (the first in tree order), or null.
SpawnPool* Find(std::string_view poolName);
std::size_t PendingDespawns();
// Forgets delayed despawns and the pump (tests).
void Reset();

}  // namespace PoolService
