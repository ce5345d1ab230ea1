/*
 * Keeps the current font in one namespace-wide slot; both ways of loading end in LoadFontFinish,
 * which fills or empties the slot before it broadcasts, so a listener that asks for CurrentFont on
 * the event finds the new state.
 */
#include "Utils/TextUtils.h"

#include "Data/StringConfig.h"
#include "platform/AppEnvironment.h"
#include "platform/EventHub.h"

namespace TextUtils {
namespace {
std::optional<AssetLoader::Asset> m_font;
constexpr std::string_view kTextInit = "15";  // text-ready event key
}  // namespace

void InitFont() {
    if (AssetLoader::IsDebug()) {
        const std::string& lang = AppEnvironment::Get().deviceLanguage;
        std::string path;
        if (lang == "English") path = "Font/font_english/Font_EN";
        else if (lang == "Chinese" || lang == "ChineseSimplified") path = "Font/font_chinese/Font_CH";
        else if (lang == "ChineseTraditional") path = "Font/font_chinese_ft/Font_FT";
        std::vector<AssetLoader::Asset> assets;
        // A language without a path and a local load that gives nothing both leave the list empty;
        // the finish call still runs, so listeners get their event even without a font.
        if (!path.empty())
            if (auto font = AssetLoader::LoadLocal(AssetLoader::AssetKind::Font, path)) assets.push_back(std::move(*font));
        LoadFontFinish(assets);
        return;
    }
    AssetLoader::Load(AssetLoader::AssetKind::Font, "font_chinese", "Font_CH", LoadFontFinish);
}

void LoadFontFinish(const std::vector<AssetLoader::Asset>& assets) {
    if (!assets.empty()) m_font = assets.front();
    else m_font.reset();
    EventHub::Broadcast(kTextInit);
}

const std::optional<AssetLoader::Asset>& CurrentFont() { return m_font; }
void Reset() { m_font.reset(); }

}  // namespace TextUtils
