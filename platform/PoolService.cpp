/*
 * Hands out clones of prefabs by name and takes them back for reuse, at once or after a delay.
 * Each pool tracks its clones twice: lists per prefab give the order of reuse, and m_instances,
 * keyed by object id, says whether a clone is out and how often it was spawned. Spawn and TakeBack
 * move a clone between the two lists. Delayed despawns of all pools wait in m_delayed, which a
 * pump on the host loop empties through PoolServiceRunDue.
 */
#include "platform/PoolService.h"

#include <algorithm>

#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

// A postponed despawn. It keeps refs, not pointers, since the pool or the instance may be
// destroyed before it falls due.
struct Delayed {
    double due;
    ObjectRef pool;      // the object carrying the spawn pool
    ObjectRef instance;
    // The instance's spawn count when the despawn was asked for; a different count at the due time
    // marks the entry as stale.
    std::uint32_t generation;
    ObjectRef parent;
    bool toGroup;
};

std::vector<Delayed> m_delayed;
// 0 until the first delayed despawn adds the pump, and again after Reset.
HostLoop::PumpId m_pump = 0;
std::unordered_map<std::string, ObjectRef> m_found;  // pool name -> object, as last found

void Prune(std::vector<ObjectRef>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const ObjectRef& r) { return !r.Get(); }), list.end());
}

void Remove(std::vector<ObjectRef>& list, std::uint64_t id) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ObjectRef& r) { return r.id == id; }), list.end());
}

// Searches depth first, an object before its children, and compares the component's poolName, not
// the object's name.
SpawnPool* FindIn(SceneObject& o, std::string_view name) {
    if (auto* p = o.GetComponent<SpawnPool>(); p && p->poolName == name) return p;
    for (std::size_t i = 0; i < o.ChildCount(); ++i)
        if (SpawnPool* p = FindIn(*o.Child(i), name)) return p;
    return nullptr;
}



}  // namespace

void PoolServiceRunDue(double) {
    if (m_delayed.empty()) return;
    double now = HostLoop::Time();
    std::vector<Delayed> due;
    // Waiting entries move to the front and due ones to the back, both in the order they were
    // asked for. The slack absorbs rounding: a due time of 0.1 + 0.2 lies a hair above 0.3 but
    // still runs at 0.3.
    auto split = std::stable_partition(m_delayed.begin(), m_delayed.end(), [&](const Delayed& d) {
        return d.due > now + 1e-9;
    });
    due.assign(split, m_delayed.end());
    // The due entries leave the shared list before the first one is carried out, so the loop walks
    // a copy of its own.
    m_delayed.erase(split, m_delayed.end());
    for (auto& d : due) {
        SceneObject* poolObj = d.pool.Get();
        SceneObject* inst = d.instance.Get();
        if (!poolObj || !inst) continue;
        auto* pool = poolObj->GetComponent<SpawnPool>();
        if (!pool) continue;
        auto it = pool->m_instances.find(inst->Id());
        // Already taken back, perhaps spawned again since: this despawn is stale.
        if (it == pool->m_instances.end() || !it->second.out || it->second.generation != d.generation) continue;
        // A target that went away in the meantime leaves the instance in the group.
        pool->TakeBack(*inst, d.toGroup ? nullptr : d.parent.Get());
    }
}

void SpawnPool::FromProps(SceneObject& o, const SceneGraph::ComponentProps& p) {
    o.AddComponent<SpawnPool>().poolName = p.String("poolName").value_or(o.Name());
}

// The maps stay behind on purpose: they name instances that belong to the source, and two pools
// would otherwise hand out the same objects.
SpawnPool::SpawnPool(const SpawnPool& o) : ComponentOf<SpawnPool>(o), poolName(o.poolName) {}

void SpawnPool::Describe(std::string& out) const {
    out += " name=" + poolName;
    std::vector<std::string> names;
    for (auto& [n, p] : m_pools) names.push_back(n);
    // The map has no fixed order; sorting gives the same text for the same pools.
    std::sort(names.begin(), names.end());
    for (auto& n : names) out += " " + n;
}

SpawnPool::PrefabPool* SpawnPool::PoolOf(std::string_view name) {
    auto it = m_pools.find(std::string(name));
    return it == m_pools.end() ? nullptr : &it->second;
}

// The prefab's current name becomes the key that Spawn looks up. The pool holds a ref to the
// prefab and does not own it, so new clones need it to stay alive.
bool SpawnPool::AddPrefabPool(const SceneObject& prefab, PrefabPoolSettings settings) {
    if (m_pools.count(prefab.Name())) {
        PlatformLog::Write(PlatformLog::Level::Info,
                           "pool " + poolName + " already serves " + prefab.Name() + "; second prefab pool ignored");
        return false;
    }
    PrefabPool& pool = m_pools[prefab.Name()];
    pool.prefab = ObjectRef(&prefab);
    pool.settings = settings;
    for (int i = 0; i < settings.preloadAmount; ++i) {
        SceneObject* inst = MakeInstance(pool, prefab.Name());
        // A failure here means the prefab or the owner is gone, so further tries would fail too.
        if (!inst) break;
        pool.despawned.push_back(ObjectRef(inst));
    }
    return true;
}

bool SpawnPool::HasPrefab(std::string_view prefabName) const { return m_pools.count(std::string(prefabName)) > 0; }

// Clones the prefab under the group, inactive and registered with 0 spawns. The clone is in
// neither list yet: the caller must file it, as AddPrefabPool and Spawn do.
SceneObject* SpawnPool::MakeInstance(PrefabPool& pool, const std::string& name) {
    SceneObject* src = pool.prefab.Get();
    if (!src || !Owner()) return nullptr;
    SceneObject& inst = SceneGraph::Clone(*src, Owner());
    inst.SetName(name);
    inst.SetActive(false);
    m_instances[inst.Id()] = InstanceInfo{name, 0, false};
    return &inst;
}

// Picks the instance in this order: the one resting longest, then at the limit the oldest one
// still out, else a new clone.
SceneObject* SpawnPool::Spawn(std::string_view prefabName, SceneObject* parent) {
    PrefabPool* pool = PoolOf(prefabName);
    if (!pool) {
        PlatformLog::Write(PlatformLog::Level::Warn,
                           "pool " + poolName + " has no prefab " + std::string(prefabName));
        return nullptr;
    }
    // Instances destroyed while pooled are dropped as they are met, and those destroyed while
    // out every 256 spawns (or at once where the limit counts them): pruning both lists on
    // every spawn would make a farm build of n objects quadratic.
    while (!pool->despawned.empty() && !pool->despawned.front().Get()) pool->despawned.erase(pool->despawned.begin());
    // Pruning comes before the limit check below, so destroyed instances do not use up places.
    if (pool->settings.limitInstances || pool->spawned.size() % 256 == 255) Prune(pool->spawned);
    SceneObject* inst = nullptr;
    if (!pool->despawned.empty()) {
        inst = pool->despawned.front().Get();
        pool->despawned.erase(pool->despawned.begin());
    } else if (pool->settings.limitInstances &&
               static_cast<int>(pool->spawned.size()) >= pool->settings.limitAmount) {
        // With a limit of 2 and A, B out, a FIFO spawn reuses A and leaves the list as B, A. A
        // limit of 0 with nothing out gives null even with FIFO.
        if (!pool->settings.limitFIFO || pool->spawned.empty()) return nullptr;
        inst = pool->spawned.front().Get();
        pool->spawned.erase(pool->spawned.begin());
    } else {
        inst = MakeInstance(*pool, std::string(prefabName));
        if (!inst) return nullptr;
    }
    InstanceInfo& info = m_instances[inst->Id()];
    info.prefab = std::string(prefabName);
    info.out = true;
    // Makes older delayed despawns stale. One asked for at count 1 does nothing if the instance
    // was reused meanwhile and is now at count 2.
    ++info.generation;
    inst->SetName(std::string(prefabName));
    if (parent && !parent->Destroyed()) {
        inst->SetParent(parent);
    } else if (inst->Parent() != Owner()) {
        inst->SetParent(Owner());
    }
    inst->SetActive(true);
    pool->spawned.push_back(ObjectRef(inst));
    return inst;
}

// Files the instance at the back of the despawned list while Spawn takes from the front, so
// instances are reused in turn. One this pool does not know is left untouched.
void SpawnPool::TakeBack(SceneObject& inst, SceneObject* parent) {
    auto it = m_instances.find(inst.Id());
    if (it == m_instances.end()) return;
    it->second.out = false;
    if (PrefabPool* pool = PoolOf(it->second.prefab)) {
        Remove(pool->spawned, inst.Id());
        pool->despawned.push_back(ObjectRef(&inst));
    }
    inst.SetActive(false);
    SceneObject* target = parent && !parent->Destroyed() ? parent : Owner();
    if (target && inst.Parent() != target) inst.SetParent(target);
}

bool SpawnPool::Despawn(SceneObject* instance, double delay, SceneObject* parent) {
    if (!instance || !IsSpawned(instance)) {
        PlatformLog::Write(PlatformLog::Level::Warn, "pool " + poolName + ": despawn of " +
                                                         (instance ? instance->Name() : std::string("nothing")) +
                                                         ", which is not out of this pool");
        return false;
    }
    if (delay <= 0) {
        TakeBack(*instance, parent);
        return true;
    }
    // Checks the loop as well as the stored id, so that a pump the loop no longer has is added
    // anew.
    if (!m_pump || !HostLoop::HasPump(m_pump)) m_pump = HostLoop::AddPump(HostLoop::Phase::Late, PoolServiceRunDue);
    // An instance may have several entries waiting: the first to fall due takes it back, and the
    // later ones then find it not out and are skipped.
    m_delayed.push_back(Delayed{HostLoop::Time() + delay, ObjectRef(Owner()), ObjectRef(instance),
                                m_instances[instance->Id()].generation, ObjectRef(parent), parent == nullptr});
    return true;
}

bool SpawnPool::IsSpawned(const SceneObject* instance) const {
    if (!instance) return false;
    auto it = m_instances.find(instance->Id());
    return it != m_instances.end() && it->second.out && !instance->Destroyed();
}

std::size_t SpawnPool::SpawnedCount(std::string_view prefabName) const {
    auto it = m_pools.find(std::string(prefabName));
    if (it == m_pools.end()) return 0;
    // Counts refs that still resolve, since the list can hold destroyed instances until the next
    // pruning.
    return std::count_if(it->second.spawned.begin(), it->second.spawned.end(), [](auto& r) { return r.Get(); });
}

std::size_t SpawnPool::DespawnedCount(std::string_view prefabName) const {
    auto it = m_pools.find(std::string(prefabName));
    if (it == m_pools.end()) return 0;
    return std::count_if(it->second.despawned.begin(), it->second.despawned.end(), [](auto& r) { return r.Get(); });
}

namespace PoolService {

SpawnPool& CreateSpawnPool(std::string name, SceneObject* parent) {
    SceneObject& obj = SceneGraph::Create(name, parent);
    auto& pool = obj.AddComponent<SpawnPool>();
    pool.poolName = std::move(name);
    m_found[pool.poolName] = ObjectRef(&obj);
    return pool;
}

SpawnPool* Find(std::string_view poolName) {
    auto it = m_found.find(std::string(poolName));
    // A remembered object counts only while it lives, still has a pool and that pool still has
    // this name; otherwise the tree is searched and the entry renewed.
    if (it != m_found.end())
        if (SceneObject* o = it->second.Get())
            if (auto* p = o->GetComponent<SpawnPool>(); p && p->poolName == poolName) return p;
    for (std::size_t i = 0; i < SceneGraph::RootCount(); ++i)
        if (SpawnPool* p = FindIn(*SceneGraph::Root(i), poolName)) {
            m_found[std::string(poolName)] = ObjectRef(p->Owner());
            return p;
        }
    return nullptr;
}

std::size_t PendingDespawns() { return m_delayed.size(); }

// Pools and their instances stay in the scene; what goes is the waiting list, the pump and the
// remembered names.
void Reset() {
    if (m_pump) HostLoop::RemovePump(m_pump);
    m_pump = 0;
    m_delayed.clear();
    m_found.clear();
}

}  // namespace PoolService
