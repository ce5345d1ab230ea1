/*
 * Fills a table indexed by id, then derives a list of portrait pointers from it and asks IconCtrl
 * to load the icons. The pointers refer to elements of the table's own vector, so both are cleared
 * and rebuilt together.
 */
#include "Data/ProFileInfo.h"

#include "Controller/IconCtrl.h"
#include "Data/TableLoad.h"

namespace ProFileInfo {
namespace {
constexpr std::string_view kTable = "profile";
TableLoad::IdTable<ProFileRecord> m_table;
std::vector<const ProFileRecord*> m_portraits;
}  // namespace

void Clear() {
    m_table.Clear();
    m_portraits.clear();
}

bool LoadText(std::string_view json) {
    Clear();
    bool ok = TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        m_table.records.push_back({*id, r.Text("icon_bundle", ""), r.Text("icon", "")});
    });
    m_table.Reindex();
    // Must come after the last push_back: a reallocation of the records would leave the pointers
    // in m_portraits dangling.
    for (const ProFileRecord& rec : m_table.records) {
        if (rec.icon_bundle == PortraitBundle) m_portraits.push_back(&rec);
        // A record without a bundle or icon name requests no icon but stays in the table.
        if (!rec.icon_bundle.empty() && !rec.icon.empty()) IconCtrl::LoadIcon(rec.id, "Sprites", rec.icon_bundle, rec.icon);
    }
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const std::vector<const ProFileRecord*>& GetProInfo() { return m_portraits; }
const std::vector<ProFileRecord>& GetAll() { return m_table.records; }
const ProFileRecord* GetItemById(std::int64_t id) { return m_table.Find(id); }
}  // namespace ProFileInfo
