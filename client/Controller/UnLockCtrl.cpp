#include "Controller/UnLockCtrl.h"

namespace UnLockCtrl {
void LevelUpgrade(std::int64_t) {}
}  // namespace UnLockCtrl
