#pragma once
// The UI font. InitFont loads it and, when it has arrived, broadcasts the text-ready event
// "15" (once per load, so a reconnect that loads it again broadcasts again).
#include <optional>

#include "platform/AssetLoader.h"

namespace TextUtils {

// Debug mode: the local font of the device language, at once (English "Font_EN", Chinese and
// simplified Chinese "Font_CH", traditional Chinese "Font_FT", any other language none).
// Otherwise "Font_CH" of bundle "font_chinese", on a later pass.
void InitFont();
// Keeps the first asset (if any) as the current font and broadcasts "15".
void LoadFontFinish(const std::vector<AssetLoader::Asset>& assets);
const std::optional<AssetLoader::Asset>& CurrentFont();
void Reset();

}  // namespace TextUtils
