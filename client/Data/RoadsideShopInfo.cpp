#include "Data/RoadsideShopInfo.h"

#include "Data/TableLoad.h"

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
}  // namespace RoadsideShopInfo
