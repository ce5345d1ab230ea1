#pragma once
// Names of board orders (document "orderlist"): records {id, name}.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct OrderListRecord {
    std::int64_t id = 0;
    std::string name;  // text key
};

namespace OrderListInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
// The order's title in the current language, or nothing when no record has the id.
std::optional<std::string> GetNameById(std::int64_t id);
const std::vector<OrderListRecord>& GetAll();
}  // namespace OrderListInfo
