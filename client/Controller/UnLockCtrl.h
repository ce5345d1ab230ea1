#pragma once
// Level unlocks: callbacks registered per level, run when the player reaches that level.
// Until the unlock gates are built none is registered, so a level-up runs nothing.
#include <cstdint>

namespace UnLockCtrl {
// Runs the unlock callbacks registered for exactly that level.
void LevelUpgrade(std::int64_t level);
}  // namespace UnLockCtrl
