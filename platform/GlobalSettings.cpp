/*
 * Reads the device language from AppEnvironment at each call, caching nothing.
 */
#include "platform/GlobalSettings.h"

#include "platform/AppEnvironment.h"

namespace GlobalSettings {

const std::string& curLan() { return AppEnvironment::Get().deviceLanguage; }

}  // namespace GlobalSettings
