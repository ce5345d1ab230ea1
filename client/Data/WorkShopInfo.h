#pragma once
// Workshop recipes (document "workshop"): one per processed good.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Data/ListText.h"

struct WorkShopRecord {
    std::int64_t id = 0;    // the processed good it makes
    std::int64_t time = 0;  // seconds
    std::optional<ConsumeList> consume;  // inputs
    std::optional<ConsumeList> product;  // outputs
};

namespace WorkShopInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const WorkShopRecord* GetItemById(std::int64_t id);
const std::vector<WorkShopRecord>& GetAll();
}  // namespace WorkShopInfo
