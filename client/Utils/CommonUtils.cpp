#include "Utils/CommonUtils.h"

#include "Logic/Network.h"

namespace CommonUtils {
void VisitOtherFarm(std::int64_t uid) { Network::LookupOtherdataReq(uid); }
}  // namespace CommonUtils
