#include "Data/SystemUnlockInfo.h"

#include <unordered_map>

#include "Data/TableLoad.h"

namespace SystemUnlockInfo {
namespace {
constexpr std::string_view kTable = "systemunlock";
std::vector<SystemUnlockRecord> m_records;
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
        m_records.push_back({*id, r.Int("lv", 0), r.Text("unlockedhint", "")});
    });
    for (std::size_t i = 0; i < m_records.size(); ++i) m_index.emplace(m_records[i].id, i);
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

SystemLockState GetLockState(std::int64_t systemId, std::int64_t level) {
    auto it = m_index.find(systemId);
    if (it == m_index.end()) return {};
    const SystemUnlockRecord& gate = m_records[it->second];
    return {level >= gate.lv, &gate};
}

std::optional<std::int64_t> GetUnlockLevel(std::int64_t systemId) {
    auto it = m_index.find(systemId);
    if (it == m_index.end()) return std::nullopt;
    return m_records[it->second].lv;
}
const std::vector<SystemUnlockRecord>& GetAll() { return m_records; }
}  // namespace SystemUnlockInfo
