#pragma once
// Roadside stall settings (document "roadsideshop"): records {key, value}. Keys read:
// "adtime:i", "adcdtime:i", "adrefreshcost", "delshopcost", "openslot",
// "friends_add_shop_num:i" (the ":i" is part of the key).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Data/KeyValueRecord.h"

namespace RoadsideShopInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
// The first record with that key; for an absent key an empty record without `value`.
const KeyValueRecord& GetInfoByKey(std::string_view key);
const std::vector<KeyValueRecord>& GetAll();
// The price of an "id|count" setting ("delshopcost", "adrefreshcost"): its second field as a
// whole number of at least 0; nothing when there is none.
std::optional<std::int64_t> PriceField(std::string_view value);
// The number of shelves that can be bought with diamonds: the entries of "openslot" (0 when
// the key is missing).
std::size_t OpenSlotCount();
}  // namespace RoadsideShopInfo
