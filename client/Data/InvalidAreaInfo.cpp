/*
 * Reads the blocked grid areas into a plain list in document order, with no index and no lookup by
 * id. Each load replaces the list, then the init index advances whether or not the load succeeded.
 */
#include "Data/InvalidAreaInfo.h"

#include "Data/TableLoad.h"

namespace InvalidAreaInfo {
namespace {
constexpr std::string_view kTable = "invalid_area";
std::vector<InvalidAreaRecord> m_records;
}  // namespace

void Clear() { m_records.clear(); }

bool LoadText(std::string_view json) {
    Clear();
    return TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        InvalidAreaRecord rec;
        // No field is mandatory here: a record without an id is kept with id 0, and a missing
        // width or height becomes 0.
        rec.id = r.Int("id", 0);
        rec.x = r.Int("x", 0);
        rec.y = r.Int("y", 0);
        rec.width = r.Int("width", 0);
        rec.height = r.Int("height", 0);
        rec.type = r.Text("type", "2000");
        m_records.push_back(std::move(rec));
    });
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const std::vector<InvalidAreaRecord>& getAllItems() { return m_records; }
}  // namespace InvalidAreaInfo
