#pragma once
// Test helpers: an own player record with a level and a backpack, and the tables a test needs
// (text keys, level gates, items) from inline JSON.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace PlayerState {

// Installs an own record (uid 1001) at the level with these backpack amounts (item, amount).
void SetOwn(std::int64_t level, const std::vector<std::pair<std::int64_t, std::int64_t>>& backpack = {});

// Loads the text table from (key, text) pairs, the same text in both languages.
void LoadTexts(const std::vector<std::pair<std::string_view, std::string_view>>& texts);

// Forgets the player state and the tables (tests).
void Clear();

}  // namespace PlayerState
