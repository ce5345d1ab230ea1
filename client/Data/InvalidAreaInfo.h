#pragma once
// Blocked areas of the farm grid (document "invalid_area").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct InvalidAreaRecord {
    std::int64_t id = 0;
    std::int64_t x = 0, y = 0;          // anchor cell
    std::int64_t width = 0, height = 0;  // cells
    std::string type = "2000";           // DataType::Invalid
};

namespace InvalidAreaInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const std::vector<InvalidAreaRecord>& getAllItems();
}  // namespace InvalidAreaInfo
