#include "Data/StorageInfo.h"

#include <unordered_map>

#include "Data/TableLoad.h"

namespace StorageInfo {
namespace {
constexpr std::string_view kTable = "warehouse";
std::vector<StorageRecord> m_records;
std::unordered_map<std::int64_t, std::size_t> m_index;
}  // namespace

void Clear() {
    m_records.clear();
    m_index.clear();
}

bool LoadText(std::string_view json) {
    Clear();
    bool ok = TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        StorageRecord rec;
        rec.id = *id;
        rec.slot = r.Int("slot", 0);
        int dropped = 0;
        rec.consume = ListText::ParseStorageConsume(r.Text("consume", ""), &dropped);
        TableLoad::ReportDropped(r, "consume", dropped);
        m_records.push_back(std::move(rec));
    });
    for (std::size_t i = 0; i < m_records.size(); ++i) m_index.emplace(m_records[i].id, i);
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const StorageRecord* GetItemByLevel(std::int64_t level) {
    auto it = m_index.find(level);
    return it == m_index.end() ? nullptr : &m_records[it->second];
}
const std::vector<StorageRecord>& GetAll() { return m_records; }
}  // namespace StorageInfo
