#include "Data/ProFileInfo.h"

#include <unordered_map>

#include "Controller/IconCtrl.h"
#include "Data/TableLoad.h"

namespace ProFileInfo {
namespace {
constexpr std::string_view kTable = "profile";
std::vector<ProFileRecord> m_records;
std::vector<const ProFileRecord*> m_portraits;
std::unordered_map<std::int64_t, std::size_t> m_index;
}  // namespace

void Clear() {
    m_records.clear();
    m_portraits.clear();
    m_index.clear();
}

bool LoadText(std::string_view json) {
    Clear();
    bool ok = TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        m_records.push_back({*id, r.Text("icon_bundle", ""), r.Text("icon", "")});
    });
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_index.emplace(m_records[i].id, i);
        if (m_records[i].icon_bundle == PortraitBundle) m_portraits.push_back(&m_records[i]);
    }
    for (const ProFileRecord& rec : m_records)
        if (!rec.icon_bundle.empty() && !rec.icon.empty()) IconCtrl::LoadIcon(rec.id, "Sprites", rec.icon_bundle, rec.icon);
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const std::vector<const ProFileRecord*>& GetProInfo() { return m_portraits; }
const std::vector<ProFileRecord>& GetAll() { return m_records; }
const ProFileRecord* GetItemById(std::int64_t id) {
    auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : &m_records[it->second];
}
}  // namespace ProFileInfo
