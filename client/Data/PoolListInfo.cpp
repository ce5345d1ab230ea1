/*
 * Copies the document's records into a vector in document order, for readers that walk the whole
 * list.
 */
#include "Data/PoolListInfo.h"

#include "Data/TableLoad.h"

namespace PoolListInfo {
namespace {
constexpr std::string_view kTable = "pool_list";
std::vector<PoolListRecord> m_records;
}  // namespace

void Clear() { m_records.clear(); }

bool LoadText(std::string_view json) {
    Clear();
    return TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        // No field is required here: a record lacking either text is still stored, with "" in its
        // place.
        m_records.push_back({r.Text("poolname", ""), r.Text("tablename", "")});
    });
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const std::vector<PoolListRecord>& GetAll() { return m_records; }
}  // namespace PoolListInfo
