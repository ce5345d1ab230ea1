#include "Controller/PoolCtrl.h"

namespace PoolCtrl {
// Without pools nothing is registered.
void InitPoolPrefabs(std::string_view, std::string_view, std::string_view, std::int64_t) {}
}  // namespace PoolCtrl
