/*
 * Holds the stall settings as key/value records and reads two kinds of packed text from them: a
 * price in the second field, and a list whose length is the answer. The records themselves are
 * loaded and searched by TableLoad.
 */
#include "Data/RoadsideShopInfo.h"

#include <charconv>

#include "Data/TableLoad.h"
#include "platform/SplitText.h"

namespace RoadsideShopInfo {
namespace {
constexpr std::string_view kTable = "roadsideshop";
std::vector<KeyValueRecord> m_records;
}  // namespace

void Clear() { m_records.clear(); }
bool LoadText(std::string_view json) { return TableLoad::LoadKeyValues(kTable, json, m_records); }

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const KeyValueRecord& GetInfoByKey(std::string_view key) { return TableLoad::FindKey(m_records, key); }
const std::vector<KeyValueRecord>& GetAll() { return m_records; }

std::optional<std::int64_t> PriceField(std::string_view value) {
    const auto parts = SplitText::Split(value, '|');
    if (parts.size() < 2) return std::nullopt;
    const std::string_view f = parts[1];
    std::int64_t price = 0;
    const auto r = std::from_chars(f.data(), f.data() + f.size(), price);
    // The whole field has to be consumed: "10002|5" gives 5, while "10002|5x", "10002| 5" and
    // "10002|-5" give nothing.
    if (r.ec != std::errc{} || r.ptr != f.data() + f.size() || price < 0) return std::nullopt;
    return price;
}

std::size_t OpenSlotCount() {
    const KeyValueRecord& r = GetInfoByKey("openslot");
    // Covers both an absent key and a record whose value is null or missing.
    if (!r.value) return 0;
    const std::string text = r.value->AsText();
    return text.empty() ? 0 : SplitText::Split(text, '|').size();
}
}  // namespace RoadsideShopInfo
