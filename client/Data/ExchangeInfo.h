#pragma once
// Currency offers of the store (document "exchange"); each offer's icon is cached under its id.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct ExchangeRecord {
    std::int64_t id = 0;
    std::string name_str;   // text key
    std::int64_t type = 0;  // the currency granted: see CurrencyOf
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
// The first offer with that id, or null.
const ExchangeRecord* FindById(std::int64_t id);
// The currency an offer grants, as its item id: `type` 10001 or 1 is diamonds, 10002 or 2 is
// gold. Any other value grants nothing (the load reports such an offer). The store's tabs, its
// row icons and the delivery all read the currency through this one mapping.
std::optional<std::int64_t> CurrencyOf(const ExchangeRecord& offer);
}  // namespace ExchangeInfo
