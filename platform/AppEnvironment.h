#pragma once
// Platform flags, screen size and device language, set once by the executable (or a test).
#include <optional>
#include <string>
#include <string_view>

namespace AppEnvironment {

struct Settings {
    bool isMobile = false;
    bool isEditor = false;
    bool isDebug = false;        // assets load at once from the local "BundleData/" folder
    int screenWidth = 1334;
    int screenHeight = 750;
    std::string deviceLanguage = "English";  // the system language name, e.g. "ChineseSimplified"
    std::string assetsDir;        // where bundles and "BundleData/" are
    std::string dataDir;          // the user's data folder (key-value store)
};

const Settings& Get();
void Set(Settings settings);
// Reads FARM_DEBUG, FARM_LANGUAGE, FARM_ASSETS_DIR and FARM_DATA_DIR over the given defaults.
// A FARM_DEBUG that is not a yes/no value (1/0, true/false, yes/no, on/off, any case) leaves
// the default and sets *error to a message naming it.
Settings FromEnvironment(Settings defaults, std::string* error = nullptr);
// 1/0, true/false, yes/no, on/off in any case; nothing for any other text.
std::optional<bool> ParseFlag(std::string_view text);

}  // namespace AppEnvironment
