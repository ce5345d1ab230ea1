#include "Data/AchievementInfo.h"

#include <unordered_map>
#include <unordered_set>

#include "Data/TableLoad.h"

namespace AchievementInfo {
namespace {
constexpr std::string_view kTable = "achievement";
std::vector<AchievementRecord> m_records;
std::unordered_map<std::int64_t, std::size_t> m_index;
int m_typeCount = 0;
}  // namespace

void Clear() {
    m_records.clear();
    m_index.clear();
    m_typeCount = 0;
}

bool LoadText(std::string_view json) {
    Clear();
    std::unordered_set<std::string> types;
    bool ok = TableLoad::ForEachRecord(kTable, json, [&](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        AchievementRecord rec;
        rec.id = *id;
        rec.name = r.Text("name", "");
        rec.desc = r.Text("desc", "");
        // Families are counted by the text of `type`, so 1 and "1" are one family.
        if (auto t = r.Text("type")) types.insert(*t);
        rec.type = r.Int("type", 0);
        rec.level = r.Int("level", 0);
        rec.value1 = r.Int("value1", 0);
        rec.value2 = r.Int("value2", 0);
        rec.progressvalue = r.Int("progressvalue", 0);
        int dropped = 0;
        rec.reward = ListText::ParseRewardList(r.Text("reward", ""), &dropped);
        TableLoad::ReportDropped(r, "reward", dropped);
        m_records.push_back(std::move(rec));
    });
    m_typeCount = static_cast<int>(types.size());
    for (std::size_t i = 0; i < m_records.size(); ++i) m_index.emplace(m_records[i].id, i);
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const AchievementRecord* GetItemById(std::int64_t id) {
    auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : &m_records[it->second];
}
int GetTypeCount() { return m_typeCount; }
const std::vector<AchievementRecord>& GetAll() { return m_records; }
}  // namespace AchievementInfo
