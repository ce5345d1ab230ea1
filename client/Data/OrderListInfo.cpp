#include "Data/OrderListInfo.h"

#include <unordered_map>

#include "Data/StringConfig.h"
#include "Data/TableLoad.h"

namespace OrderListInfo {
namespace {
constexpr std::string_view kTable = "orderlist";
std::vector<OrderListRecord> m_records;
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
        m_records.push_back({*id, r.Text("name", "")});
    });
    for (std::size_t i = 0; i < m_records.size(); ++i) m_index.emplace(m_records[i].id, i);
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

std::optional<std::string> GetNameById(std::int64_t id) {
    auto it = m_index.find(id);
    if (it == m_index.end()) return std::nullopt;
    return StringConfig::GetStringByKey(m_records[it->second].name);
}

const std::vector<OrderListRecord>& GetAll() { return m_records; }
}  // namespace OrderListInfo
