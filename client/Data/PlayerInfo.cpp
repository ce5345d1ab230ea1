/*
 * Loads the rows into one vector in document order and hands it out whole; there is no look-up by
 * id, so rows sharing an id are all kept.
 */
#include "Data/PlayerInfo.h"

#include "Data/TableLoad.h"

namespace PlayerInfo {
namespace {
constexpr std::string_view kTable = "playerinfo";
std::vector<PlayerInfoRecord> m_records;
}  // namespace

void Clear() { m_records.clear(); }

bool LoadText(std::string_view json) {
    Clear();
    return TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        m_records.push_back({*id, r.Int("openlv", 0), r.Text("statistics_name", ""), r.Text("desc", "")});
    });
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    // Called whatever LoadText returned: a document that fails leaves the list empty, and the init
    // index still moves on.
    DataCtrl::IncreaseInitIndex();
}

const std::vector<PlayerInfoRecord>& GetAllPlayerInfo() { return m_records; }
}  // namespace PlayerInfo
