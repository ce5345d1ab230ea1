#pragma once
// Warehouse levels (document "warehouse"): capacity and upgrade materials per level.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Data/ListText.h"

struct StorageRecord {
    std::int64_t id = 0;    // the warehouse level
    std::int64_t slot = 0;  // how many goods fit
    std::optional<std::vector<StorageMaterial>> consume;  // to upgrade to the next level
};

namespace StorageInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const StorageRecord* GetItemByLevel(std::int64_t level);
const std::vector<StorageRecord>& GetAll();
}  // namespace StorageInfo
