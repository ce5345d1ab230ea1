/*
 * Keeps one process-wide settings record, handed out by reference and replaced as a whole.
 * Building a record from environment variables leaves the stored one alone, so the caller has to
 * pass the result on to Set.
 */
#include "platform/AppEnvironment.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace AppEnvironment {
namespace {
Settings m_settings;

// An empty variable counts as unset, so it cannot blank out a default.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}
}  // namespace

const Settings& Get() { return m_settings; }
void Set(Settings settings) { m_settings = std::move(settings); }

std::optional<bool> ParseFlag(std::string_view text) {
    std::string lower(text);
    // The cast matters: tolower is undefined for the negative values a plain char can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* yes : {"1", "true", "yes", "on"})
        if (lower == yes) return true;
    for (const char* no : {"0", "false", "no", "off"})
        if (lower == no) return false;
    return std::nullopt;
}

Settings FromEnvironment(Settings s, std::string* error) {
    if (const char* v = Env("FARM_DEBUG")) {
        // *error is written only on a bad flag and not cleared otherwise.
        if (auto on = ParseFlag(v)) s.isDebug = *on;
        else if (error) *error = "FARM_DEBUG must be 1/0, true/false, yes/no or on/off, not \"" + std::string(v) + "\"";
    }
    if (const char* v = Env("FARM_LANGUAGE")) s.deviceLanguage = v;
    if (const char* v = Env("FARM_ASSETS_DIR")) s.assetsDir = v;
    if (const char* v = Env("FARM_DATA_DIR")) s.dataDir = v;
    return s;
}

}  // namespace AppEnvironment
