#include "User/UserInfo.h"

namespace UserInfo {
// No own record yet: level 0.
int GetLevel() { return 0; }
}  // namespace UserInfo
