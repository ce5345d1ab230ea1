#pragma once
// The host's global settings object: what the device tells about itself.
#include <string>

namespace GlobalSettings {

// The device's system language name ("English", "Chinese", "ChineseSimplified",
// "ChineseTraditional", ...), as AppEnvironment holds it.
const std::string& curLan();

}  // namespace GlobalSettings
