#include "Data/WorkShopInfo.h"

#include <unordered_map>

#include "Data/TableLoad.h"

namespace WorkShopInfo {
namespace {
constexpr std::string_view kTable = "workshop";
std::vector<WorkShopRecord> m_records;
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
        WorkShopRecord rec;
        rec.id = *id;
        rec.time = r.Int("time", 0);
        int dropped = 0;
        rec.consume = ListText::ParseConsumeList(r.Text("consume", ""), &dropped);
        TableLoad::ReportDropped(r, "consume", dropped);
        dropped = 0;
        rec.product = ListText::ParseConsumeList(r.Text("product", ""), &dropped);
        TableLoad::ReportDropped(r, "product", dropped);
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

const WorkShopRecord* GetItemById(std::int64_t id) {
    auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : &m_records[it->second];
}
const std::vector<WorkShopRecord>& GetAll() { return m_records; }
}  // namespace WorkShopInfo
