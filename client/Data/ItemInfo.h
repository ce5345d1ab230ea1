#pragma once
// The item table (document "item"): currencies, crops, fruits, animal products, processed
// goods, tools, upgrade materials, consumable tools and minerals. Records are split into one
// list per item kind and indexed by id when the table loads (first record of an id wins).
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Data/ConfigRecord.h"

struct ItemRecord : ConfigRecord {
    std::int64_t open_level = 0;      // player level from which it is unlocked
    std::int64_t building_id = 0;     // processed goods: the workshop that makes it
    std::int64_t page_index = 0;      // processed goods: slot order on its page (`page`)
    double buy_price = 0;             // diamonds per missing unit, may be a fraction; 0 = cannot be bought
    std::int64_t sell_price_min = 0;  // price range per unit at the stall and phone booth
    std::int64_t sell_price_max = 0;
};

namespace ItemInfo {

// Page number -> records on that page, in table order.
using Pages = std::map<std::int64_t, std::vector<const ItemRecord*>>;

void InitAllInfo();                              // loads "item" of "data_common"
void ParseAllInfo(const DataCtrl::Assets& assets);  // builds the records, then moves the chain on
// Builds the table from a JSON text (replacing what it held); false when it is no valid JSON.
bool LoadText(std::string_view json);
void Clear();

// The first record with that id among the records of that kind (code as in DataType), or null.
const ItemRecord* GetInfoById(std::string_view kind, std::int64_t id);
const ItemRecord* GetInfoById(DataKind kind, std::int64_t id);
// Every item record in table order (also those of a kind outside the nine).
const std::vector<const ItemRecord*>& getAllItems();
// The records of one item kind in table order (empty for other kinds).
const std::vector<const ItemRecord*>& GetItemsOfKind(DataKind kind);

// (own level >= open_level, open_level) of the item with that id; (false, 0) without one.
std::pair<bool, std::int64_t> UnlockLevel(std::int64_t id);
std::optional<bool> IsItemUnlock(DataKind kind, std::int64_t id);
std::optional<std::int64_t> ItemUnlockLevel(DataKind kind, std::int64_t id);

// A workshop's production panel: its processed goods with `open_level` <= level by page, then
// the one still-locked good with the lowest `open_level` (first in table order on ties)
// appended to its page as the next to come.
Pages FindAllPageMillProcessed(std::int64_t level, std::int64_t workshopId);

}  // namespace ItemInfo
