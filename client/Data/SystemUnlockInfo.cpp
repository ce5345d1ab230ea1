/*
 * Answers whether a player level has reached a system's gate, from a table indexed by system id.
 * Each query looks up the gate and compares or returns its level; no player state is kept here.
 */
#include "Data/SystemUnlockInfo.h"

#include "Data/TableLoad.h"

namespace SystemUnlockInfo {
namespace {
constexpr std::string_view kTable = "systemunlock";
TableLoad::IdTable<SystemUnlockRecord> m_table;
}  // namespace

void Clear() { m_table.Clear(); }

bool LoadText(std::string_view json) {
    Clear();
    bool ok = TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        m_table.records.push_back({*id, r.Int("lv", 0), r.Text("unlockedhint", "")});
    });
    m_table.Reindex();
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

SystemLockState GetLockState(std::int64_t systemId, std::int64_t level) {
    const SystemUnlockRecord* gate = m_table.Find(systemId);
    // A system without a record gives isLock false and a null item, so it reads as closed; check
    // item before using it.
    if (!gate) return {};
    // The gate level itself already opens the system: with lv 10, level 9 gives false and level 10
    // gives true.
    return {level >= gate->lv, gate};
}

std::optional<std::int64_t> GetUnlockLevel(std::int64_t systemId) {
    const SystemUnlockRecord* gate = m_table.Find(systemId);
    if (!gate) return std::nullopt;
    return gate->lv;
}
const std::vector<SystemUnlockRecord>& GetAll() { return m_table.records; }
}  // namespace SystemUnlockInfo
