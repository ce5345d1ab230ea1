#include "Controller/PoolCtrl.h"

namespace PoolCtrl {
void InitPoolInstance() {}
void InitPoolPrefabs(std::string_view, std::string_view, std::string_view, std::int64_t) {}
SceneObject* GetPoolObject(std::string_view, SceneObject*) { return nullptr; }
SceneObject* GetPoolObject(std::int64_t, SceneObject*) { return nullptr; }
void DespawnObject(SceneObject*, double) {}
SceneObject* PoolRoot() { return nullptr; }
std::size_t PoolCount() { return 0; }
std::size_t ArrivedPools() { return 0; }
bool HasPoolRecord(std::string_view) { return false; }
void Reset() {}
}  // namespace PoolCtrl
