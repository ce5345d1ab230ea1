#pragma once
// Wasteland plots (document "wasteland").
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct WastelandRecord {
    std::int64_t id = 0;     // the plot's building id (key "buildingId")
    std::int64_t objId = 0;  // the map object id sent when the plot is opened
    std::int64_t x = 0, y = 0;
    std::optional<std::vector<std::int64_t>> relationObjs;  // walls shown while still waste
    std::optional<std::vector<std::int64_t>> frontObjs;     // plots that must be open first
};

namespace WastelandInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const WastelandRecord* GetItemById(std::int64_t id);
const std::vector<WastelandRecord>& GetAll();
}  // namespace WastelandInfo
