/*
 * Loads the wasteland plots into an IdTable and serves them by id or as a whole list in document
 * order; what the getters hand out holds only until the next load.
 */
#include "Data/WastelandInfo.h"

#include "Data/ListText.h"
#include "Data/TableLoad.h"

namespace WastelandInfo {
namespace {
constexpr std::string_view kTable = "wasteland";
TableLoad::IdTable<WastelandRecord> m_table;

// Nullopt means that the text stands for no list at all, which is kept apart from a list that
// parsed. Pieces that ParseInts drops are reported under the key, and the ids that remain are
// still used.
std::optional<std::vector<std::int64_t>> Ids(JsonReader::RecordReader& r, std::string_view key) {
    std::string text = r.Text(key, "");
    if (ListText::IsNoList(text)) return std::nullopt;
    int dropped = 0;
    auto ids = ListText::ParseInts(text, '|', &dropped);
    TableLoad::ReportDropped(r, key, dropped);
    return ids;
}
}  // namespace

void Clear() { m_table.Clear(); }

bool LoadText(std::string_view json) {
    Clear();
    bool ok = TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("buildingId");
        if (!id) return TableLoad::SkipRecord(r, "buildingId");
        WastelandRecord rec;
        rec.id = *id;
        rec.objId = r.Int("objId", 0);
        rec.x = r.Int("x", 0);
        rec.y = r.Int("y", 0);
        rec.relationObjs = Ids(r, "relationObjs");
        rec.frontObjs = Ids(r, "frontObjs");
        m_table.records.push_back(std::move(rec));
    });
    // Find looks only in the index, so without this step the plots would show up in GetAll but not
    // in GetItemById.
    m_table.Reindex();
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const WastelandRecord* GetItemById(std::int64_t id) { return m_table.Find(id); }
const std::vector<WastelandRecord>& GetAll() { return m_table.records; }
}  // namespace WastelandInfo
