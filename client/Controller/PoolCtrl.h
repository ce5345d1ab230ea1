#pragma once
// Object pools (minimal declaration for the building table, which registers its prefabs).
#include <cstdint>
#include <string_view>

namespace PoolCtrl {
// Loads the prefab `model` of `modelBundle` and pools it under the spawn pool that the
// configuration record `id` names.
void InitPoolPrefabs(std::string_view folder, std::string_view modelBundle, std::string_view model, std::int64_t id);
}  // namespace PoolCtrl
