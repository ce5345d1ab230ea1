/*
 * Loads the workshop recipes into an IdTable, with both goods lists parsed once at load time, and
 * serves them by id or as a whole list in document order.
 */
#include "Data/WorkShopInfo.h"

#include "Data/TableLoad.h"

namespace WorkShopInfo {
namespace {
constexpr std::string_view kTable = "workshop";
TableLoad::IdTable<WorkShopRecord> m_table;
}  // namespace

void Clear() { m_table.Clear(); }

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
        // The counter is shared by both lists, so it is reset here to keep pieces dropped from
        // consume from being reported under product.
        dropped = 0;
        rec.product = ListText::ParseConsumeList(r.Text("product", ""), &dropped);
        TableLoad::ReportDropped(r, "product", dropped);
        m_table.records.push_back(std::move(rec));
    });
    // Two records with the same id both stay in GetAll, but GetItemById gives the first, because
    // emplace in Reindex does not overwrite.
    m_table.Reindex();
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const WorkShopRecord* GetItemById(std::int64_t id) { return m_table.Find(id); }
const std::vector<WorkShopRecord>& GetAll() { return m_table.records; }
}  // namespace WorkShopInfo
