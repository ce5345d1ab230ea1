/*
 * Stores one record per warehouse level, with the level as the id, so a look-up by level is a
 * look-up by id. The upgrade materials are parsed once, while loading, and readers get them as
 * finished lists.
 */
#include "Data/StorageInfo.h"

#include "Data/TableLoad.h"

namespace StorageInfo {
namespace {
constexpr std::string_view kTable = "warehouse";
TableLoad::IdTable<StorageRecord> m_table;
}  // namespace

void Clear() { m_table.Clear(); }

bool LoadText(std::string_view json) {
    Clear();
    bool ok = TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        StorageRecord rec;
        rec.id = *id;
        rec.slot = r.Int("slot", 0);
        int dropped = 0;
        // The parser counts the pieces it skips, and the next line reports them against this
        // record; the record itself is kept with the entries that could be read.
        rec.consume = ListText::ParseStorageConsume(r.Text("consume", ""), &dropped);
        TableLoad::ReportDropped(r, "consume", dropped);
        m_table.records.push_back(std::move(rec));
    });
    m_table.Reindex();
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const StorageRecord* GetItemByLevel(std::int64_t level) { return m_table.Find(level); }
const std::vector<StorageRecord>& GetAll() { return m_table.records; }
}  // namespace StorageInfo
