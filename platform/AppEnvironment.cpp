#include "platform/AppEnvironment.h"

#include <cstdlib>
#include <string_view>

namespace AppEnvironment {
namespace {
Settings m_settings;

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}
}  // namespace

const Settings& Get() { return m_settings; }
void Set(Settings settings) { m_settings = std::move(settings); }

Settings FromEnvironment(Settings s) {
    if (const char* v = Env("FARM_DEBUG")) s.isDebug = std::string_view(v) != "0";
    if (const char* v = Env("FARM_LANGUAGE")) s.deviceLanguage = v;
    if (const char* v = Env("FARM_ASSETS_DIR")) s.assetsDir = v;
    if (const char* v = Env("FARM_DATA_DIR")) s.dataDir = v;
    return s;
}

}  // namespace AppEnvironment
