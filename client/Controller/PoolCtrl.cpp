/*
 * Builds the object pools in a chain of loads, then hands out and takes back their instances.
 * InitPoolInstance loads the pool root, the root's arrival loads the pool list, and each pool
 * prefab of the list then loads its own table, whose entries load the prefabs to pool. Once the
 * last listed pool has arrived, the configuration tables are started, without waiting for the
 * pooled prefabs. Spawning and despawning both go from a name to its record in m_allPoolInfo, from
 * there to the spawn pool named by belong_pool. The load callbacks share this state, so they
 * compare generations before touching it.
 */
#include "Controller/PoolCtrl.h"

#include <map>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/ResCtrl.h"
#include "Utils/JsonReader.h"
#include "platform/PoolService.h"
#include "platform/SceneGraph.h"

namespace PoolCtrl {
namespace {

// A pool record: an entry of a pool table, or the pooling part of a configuration record.
struct PoolRecord {
    // For an isID entry this is a configuration id written as text, and the record is filed under
    // that configuration's model name instead.
    std::string name;
    bool isID = false;
    std::string foldername, bundlename, assetname;
    // Must match a key of m_allPool, or the arriving prefab is destroyed with an error.
    std::string belong_pool;
    std::int64_t pool_preload_amount = 0;
    // Read from the tables and kept, but not applied: pools grow without an instance limit.
    std::int64_t pool_limit_amount = 0, cull_despawned = 0, cull_above = 0, cull_delay = 0, cull_max_per_pass = 0;
};

constexpr std::string_view kPoolFolder = "Prefabs";
constexpr std::string_view kPoolBundle = "pool";
constexpr std::string_view kDataBundle = "data_common";

ObjectRef m_poolRoot;
std::map<std::string, ObjectRef, std::less<>> m_allPool;  // spawn pool name -> its pool object
// Table entries are filed here before their prefab is requested, and each record is filed again
// under the prefab's own name when it arrives. The transparent comparator lets string views be
// looked up without building a string.
std::map<std::string, PoolRecord, std::less<>> m_allPoolInfo;
std::size_t m_poolCount = 0;
std::size_t m_arrivedPools = 0;
bool m_chainStarted = false;
std::uint64_t m_generation = 0;  // loads of an earlier run (before a Reset) are ignored

// Null for an unknown name, for a pool object that no longer exists and for one without the
// component, so callers need a single check.
SpawnPool* FindSpawnPool(std::string_view poolName) {
    auto it = m_allPool.find(poolName);
    if (it == m_allPool.end()) return nullptr;
    SceneObject* obj = it->second.Get();
    return obj ? obj->GetComponent<SpawnPool>() : nullptr;
}

// Reached from the last pool's arrival or from an empty list. The flag is set before the call, so
// the tables are started once until Reset clears it.
void StartConfigChain() {
    if (m_chainStarted) return;
    m_chainStarted = true;
    log("PoolCtrl: pools ready (" + std::to_string(m_arrivedPools) + "), starting the configuration tables");
    DataCtrl::InitAllDataInfo();
}

// Step 7: a pooled prefab has arrived under `key`.
void OnPooledPrefab(SceneObject* prefab, const std::any& extra) {
    // The key must have been passed as a std::string; any other type in the std::any gives null
    // here and the prefab is dropped.
    const std::string* key = std::any_cast<std::string>(&extra);
    SceneObject* root = m_poolRoot.Get();
    if (!key || !root) {
        SceneGraph::Destroy(prefab);
        return;
    }
    prefab->SetParent(root, false);
    prefab->SetLocalPosition(Vec3{});
    prefab->SetActive(false);  // the template only; its instances are what the scene shows

    PoolRecord record;
    // A table record wins over the configuration. The second branch serves InitPoolPrefabs, whose
    // key is an id: for it, the pool name and preload amount come from the configuration record.
    if (auto it = m_allPoolInfo.find(*key); it != m_allPoolInfo.end()) {
        record = it->second;
    } else if (const ConfigRecord* config = DataCtrl::GetDataInfoById(*key)) {
        record.name = *key;
        record.isID = true;
        record.belong_pool = config->belong_pool;
        record.pool_preload_amount = config->pool_preload_amount;
    } else {
        logError("PoolCtrl: no pool record for prefab " + prefab->Name() + " (key " + *key + ")");
        SceneGraph::Destroy(prefab);
        return;
    }
    SpawnPool* pool = FindSpawnPool(record.belong_pool);
    if (!pool) {
        logError("PoolCtrl: " + prefab->Name() + " names no spawn pool \"" + record.belong_pool + "\"");
        SceneGraph::Destroy(prefab);
        return;
    }
    PrefabPoolSettings settings;
    // A negative amount counts as none: -3 is passed on as 0.
    settings.preloadAmount = static_cast<int>(std::max<std::int64_t>(0, record.pool_preload_amount));
    settings.limitInstances = false;
    settings.limitFIFO = true;
    settings.limitAmount = 1000;
    // GetPoolObject and DespawnObject search by prefab name, while the key may have been an id, so
    // the record is filed under the name too. For a repeated model the latest record replaces the
    // earlier one.
    m_allPoolInfo.insert_or_assign(prefab->Name(), record);
    // Records that share a model each load its prefab; the pool keeps the first, so a later copy
    // is not needed.
    if (!pool->AddPrefabPool(*prefab, settings)) SceneGraph::Destroy(prefab);
}

void LoadPooledPrefab(std::string_view folder, std::string_view bundle, std::string_view asset, std::string key) {
    const std::uint64_t gen = m_generation;
    ResCtrl::LoadAsset(folder, bundle, asset,
                       [gen](SceneObject* obj, const std::any& extra) {
                           if (gen == m_generation) OnPooledPrefab(obj, extra);
                       },
                       std::move(key));
}

// Step 5: a pool table has arrived.
void OnPoolTable(const std::string& table, const DataCtrl::Assets& assets) {
    if (assets.empty() || !assets.front().bytes) return;
    JsonReader::Document doc;
    if (!doc.Parse(*assets.front().bytes) || !doc.Root().IsArray()) {
        // An empty error text means the JSON parsed but its root is not an array.
        DataCtrl::ReportProblem(table, doc.Error().empty() ? "expected an array of pool entries" : doc.Error());
        return;
    }
    doc.Root().ForEach([&](std::size_t index, JsonReader::Value v) {
        JsonReader::RecordReader r(v, table, index, [&](const std::string& p) { DataCtrl::ReportProblem(table, p); });
        PoolRecord e;
        e.name = r.Text("name", "");
        e.isID = r.Int("isID", 0) == 1;
        e.foldername = r.Text("foldername", "");
        e.bundlename = r.Text("bundlename", "");
        e.assetname = r.Text("assetname", "");
        e.belong_pool = r.Text("belong_pool", "");
        e.pool_preload_amount = r.Int("pool_preload_amount", 0);
        e.pool_limit_amount = r.Int("pool_limit_amount", 0);
        e.cull_despawned = r.Int("cull_despawned", 0);
        e.cull_above = r.Int("cull_above", 0);
        e.cull_delay = r.Int("cull_delay", 0);
        e.cull_max_per_pass = r.Int("cull_max_per_pass", 0);
        if (e.name.empty()) {
            DataCtrl::ReportProblem(table, table + "[" + std::to_string(index) + "]: entry without a name skipped");
            // This return leaves the lambda for one entry only; the rest of the table is still
            // read.
            return;
        }
        if (e.isID) {
            // The configuration tables load after the pools: a record not there yet is pooled by
            // the building table itself (InitPoolPrefabs), so it is skipped here.
            const ConfigRecord* config = DataCtrl::GetDataInfoById(e.name);
            if (!config || config->model.empty()) {
                logWarn("PoolCtrl: " + table + "[" + std::to_string(index) + "]: no model for id " + e.name +
                        " yet, left to its table");
                return;
            }
            std::string key = config->model;
            // The record has to be in place before the load, because OnPooledPrefab finds it by
            // this key. Bundle and asset come from the configuration here, and only the folder
            // from the entry.
            m_allPoolInfo.insert_or_assign(key, e);
            LoadPooledPrefab(e.foldername, config->model_bundle, config->model, key);
        } else {
            if (e.assetname.empty() || e.bundlename.empty()) {
                DataCtrl::ReportProblem(table, table + "[" + std::to_string(index) + "]: entry " + e.name +
                                                   " needs a bundlename and an assetname");
                return;
            }
            m_allPoolInfo.insert_or_assign(e.name, e);
            LoadPooledPrefab(e.foldername, e.bundlename, e.assetname, e.name);
        }
    });
}

// Step 4: a pool prefab of the list has arrived.
void OnPoolPrefab(SceneObject* obj, const std::any& extra) {
    SceneObject* root = m_poolRoot.Get();
    if (!root) {
        SceneGraph::Destroy(obj);
        return;
    }
    obj->SetParent(root, false);
    if (SpawnPool* pool = obj->GetComponent<SpawnPool>(); pool && pool->poolName == obj->Name()) {
        // Filed before the table is requested, so that the table's prefabs can find this pool when
        // they arrive.
        m_allPool.insert_or_assign(obj->Name(), ObjectRef(obj));
    } else {
        logError("PoolCtrl: pool prefab " + obj->Name() + " carries no spawn pool of its name");
    }
    const std::string* table = std::any_cast<std::string>(&extra);
    if (table && !table->empty()) {
        const std::uint64_t gen = m_generation;
        DataCtrl::LoadData(kDataBundle, *table, [gen, name = *table](const DataCtrl::Assets& assets) {
            if (gen == m_generation) OnPoolTable(name, assets);
        });
    }
    // A pool without a matching component is counted as well, so it does not hold up the
    // configuration tables: with 3 listed pools and the second one unusable, the third arrival
    // still makes 3/3.
    ++m_arrivedPools;
    log("PoolCtrl: pool " + obj->Name() + " ready (" + std::to_string(m_arrivedPools) + "/" +
        std::to_string(m_poolCount) + ")");
    if (m_arrivedPools == m_poolCount) StartConfigChain();
}

// Step 3: the pool list has arrived.
void OnPoolList(const DataCtrl::Assets& assets) {
    if (assets.empty() || !assets.front().bytes) return;
    const std::string table(kPoolListName);
    JsonReader::Document doc;
    if (!doc.Parse(*assets.front().bytes) || !doc.Root().IsArray()) {
        DataCtrl::ReportProblem(table, doc.Error().empty() ? "expected an array of pools" : doc.Error());
        return;
    }
    std::vector<std::pair<std::string, std::string>> pools;
    doc.Root().ForEach([&](std::size_t index, JsonReader::Value v) {
        JsonReader::RecordReader r(v, table, index, [&](const std::string& p) { DataCtrl::ReportProblem(table, p); });
        std::string poolname = r.Text("poolname", "");
        if (poolname.empty()) {
            DataCtrl::ReportProblem(table, table + "[" + std::to_string(index) + "]: pool without a poolname skipped");
            return;
        }
        pools.emplace_back(std::move(poolname), r.Text("tablename", ""));
    });
    // Set before any pool is requested, since each arrival compares itself with this total.
    // Skipped entries are left out: 4 entries with one unnamed give 3.
    m_poolCount = pools.size();
    log("PoolCtrl: pool list loaded, " + std::to_string(m_poolCount) + " pools");
    if (pools.empty()) {
        // Nothing to wait for: the configuration tables must still load.
        logWarn("PoolCtrl: the pool list names no pool");
        StartConfigChain();
        return;
    }
    const std::uint64_t gen = m_generation;
    for (auto& [poolname, tablename] : pools) {
        ResCtrl::LoadAsset(kPoolFolder, kPoolBundle, poolname,
                           [gen](SceneObject* obj, const std::any& extra) {
                               if (gen == m_generation) OnPoolPrefab(obj, extra);
                           },
                           tablename);
    }
}

// Step 2: the pool root has arrived.
void OnPoolRoot(SceneObject* obj, const std::any&) {
    // The root has to be stored before the list is requested, because pools are parented to it and
    // are destroyed on arrival when it is absent.
    m_poolRoot = ObjectRef(obj);
    log("PoolCtrl: pool root ready, loading the pool list");
    const std::uint64_t gen = m_generation;
    DataCtrl::LoadData(kDataBundle, kPoolListName, [gen](const DataCtrl::Assets& assets) {
        if (gen == m_generation) OnPoolList(assets);
    });
}

}  // namespace

// Step 1. Call Reset before running the chain again: the arrival count and the started flag carry
// over otherwise, and the count would no longer meet the total.
void InitPoolInstance() {
    log("PoolCtrl: loading the pool root");
    const std::uint64_t gen = m_generation;
    ResCtrl::LoadAsset(kPoolFolder, kPoolBundle, kPoolRootName, [gen](SceneObject* obj, const std::any& extra) {
        if (gen == m_generation) OnPoolRoot(obj, extra);
    });
}

// The record is looked up when the prefab arrives, so by then DataCtrl must know the id, unless a
// pool record is already filed under it.
void InitPoolPrefabs(std::string_view foldername, std::string_view model_bundle, std::string_view model,
                     std::int64_t id) {
    LoadPooledPrefab(foldername, model_bundle, model, std::to_string(id));
}

SceneObject* GetPoolObject(std::string_view name, SceneObject* parent) {
    auto it = m_allPoolInfo.find(name);
    SpawnPool* pool = it == m_allPoolInfo.end() ? nullptr : FindSpawnPool(it->second.belong_pool);
    SceneObject* obj = pool ? pool->Spawn(name, parent) : nullptr;
    if (!obj) {
        logError("PoolCtrl: nothing to spawn for \"" + std::string(name) + "\"");
        return nullptr;
    }
    // A reused instance can still carry the transform of its last use, so under a parent it starts
    // at scale 1 with no offset or rotation. Without a parent the transform stays as Spawn left
    // it.
    if (parent) {
        if (obj->Parent() != parent) obj->SetParent(parent, false);
        obj->SetLocalScale(Vec3::One());
        obj->SetLocalPosition(Vec3{});
        obj->SetLocalEulerAngles(Vec3{});
    }
    return obj;
}

// The id is searched as its decimal text and is not translated into a model name.
SceneObject* GetPoolObject(std::int64_t id, SceneObject* parent) { return GetPoolObject(std::to_string(id), parent); }

// Null is ignored. The object's name goes through GetModelNameById first, as an object may be
// named after its config id while records are filed by model name. Without a pool the object is
// destroyed and the delay is not applied, so callers should not use it afterwards.
void DespawnObject(SceneObject* object, double delay) {
    if (!object) return;
    const std::string poolName = DataCtrl::GetModelNameById(object->Name());
    auto it = m_allPoolInfo.find(poolName);
    SpawnPool* pool = it == m_allPoolInfo.end() ? nullptr : FindSpawnPool(it->second.belong_pool);
    if (!pool) {
        logError("PoolCtrl: " + object->Name() + " has no pool to go back to, destroyed");
        SceneGraph::Destroy(object);
        return;
    }
    pool->Despawn(object, delay, m_poolRoot.Get());  // an object already back is left there (logged)
}

SceneObject* PoolRoot() { return m_poolRoot.Get(); }
std::size_t PoolCount() { return m_poolCount; }
std::size_t ArrivedPools() { return m_arrivedPools; }
// True as soon as a table entry is read, which can be before its prefab has arrived, so it does
// not promise that a spawn will succeed.
bool HasPoolRecord(std::string_view name) { return m_allPoolInfo.contains(name); }

void Reset() {
    // The one value that is raised rather than cleared: a load requested at generation 0 finds 1
    // and is ignored, whereas going back to 0 would let it match again. Scene objects are not
    // destroyed here, only the references to them are dropped.
    ++m_generation;
    m_poolRoot = ObjectRef();
    m_allPool.clear();
    m_allPoolInfo.clear();
    m_poolCount = 0;
    m_arrivedPools = 0;
    m_chainStarted = false;
}

}  // namespace PoolCtrl
