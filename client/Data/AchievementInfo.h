#pragma once
// Achievements (document "achievement") and the number of achievement families.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Data/ListText.h"

struct AchievementRecord {
    std::int64_t id = 0;
    std::string name;   // text key
    std::string desc;   // text key; "{1}" and "{2}" stand for value1 and value2
    std::int64_t type = 0;   // the family, 1, 2, 3 ... without gaps
    std::int64_t level = 0;  // tier within the family
    std::int64_t value1 = 0, value2 = 0;
    std::int64_t progressvalue = 0;  // 1: value1 is the progress needed, else value2
    std::optional<ConsumeList> reward;  // absent only for an absent or empty value
};

namespace AchievementInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const AchievementRecord* GetItemById(std::int64_t id);
// The number of distinct families (`type` values, compared as texts).
int GetTypeCount();
const std::vector<AchievementRecord>& GetAll();
}  // namespace AchievementInfo
