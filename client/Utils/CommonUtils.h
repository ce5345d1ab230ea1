#pragma once
// Shared helpers. Stand-in of the farm switch until the scene-loading screen is built.
#include <cstdint>

namespace CommonUtils {
// Switches the farm on screen to the farm of user `uid` (0: the own farm): asks the server for
// that farm's record.
void VisitOtherFarm(std::int64_t uid);
}  // namespace CommonUtils
