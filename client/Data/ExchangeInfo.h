#pragma once
// Currency offers of the store (document "exchange"); each offer's icon is cached under its id.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct ExchangeRecord {
    std::int64_t id = 0;
    std::string name_str;   // text key
    std::int64_t type = 0;  // the currency granted (10001 diamonds, 10002 gold)
    std::string icon_bundle, icon;
    std::int64_t token_money = 0;  // amount granted
    double cny = 0, usd = 0;       // prices shown
    std::int64_t tag = 0;          // badge shown on the offer
};

namespace ExchangeInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const std::vector<ExchangeRecord>& GetAllExchangeInfo();
}  // namespace ExchangeInfo
