/*
 * Keeps the order records in a table indexed by id and turns a record's text key into a title in
 * the current language through StringConfig.
 */
#include "Data/OrderListInfo.h"

#include "Data/StringConfig.h"
#include "Data/TableLoad.h"

namespace OrderListInfo {
namespace {
constexpr std::string_view kTable = "orderlist";
TableLoad::IdTable<OrderListRecord> m_table;
}  // namespace

void Clear() { m_table.Clear(); }

bool LoadText(std::string_view json) {
    Clear();
    bool ok = TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        m_table.records.push_back({*id, r.Text("name", "")});
    });
    m_table.Reindex();
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

std::optional<std::string> GetNameById(std::int64_t id) {
    const OrderListRecord* rec = m_table.Find(id);
    if (!rec) return std::nullopt;
    // A record whose text key StringConfig lacks still gives a present but empty string, so a
    // caller can tell it from an unknown id, which gives nothing.
    return StringConfig::GetStringByKey(rec->name);
}

const std::vector<OrderListRecord>& GetAll() { return m_table.records; }
}  // namespace OrderListInfo
