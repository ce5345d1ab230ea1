/*
 * Reads the achievement document into a table searched by id and counts the distinct families on
 * the way. InitAllInfo queues the load, and ParseAllInfo passes the document's text to LoadText,
 * which drops the old state first, so a reload replaces the records instead of adding to them.
 */
#include "Data/AchievementInfo.h"

#include <unordered_set>

#include "Data/TableLoad.h"

namespace AchievementInfo {
namespace {
constexpr std::string_view kTable = "achievement";
TableLoad::IdTable<AchievementRecord> m_table;
int m_typeCount = 0;
}  // namespace

void Clear() {
    m_table.Clear();
    m_typeCount = 0;
}

bool LoadText(std::string_view json) {
    Clear();
    std::unordered_set<std::string> types;
    bool ok = TableLoad::ForEachRecord(kTable, json, [&](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        // Leaving before the type is collected keeps a record without an id out of the family
        // count as well as out of the table.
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
        m_table.records.push_back(std::move(rec));
    });
    m_typeCount = static_cast<int>(types.size());
    m_table.Reindex();
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    // Runs whatever LoadText returned, so a bad document does not hold up the load chain.
    DataCtrl::IncreaseInitIndex();
}

const AchievementRecord* GetItemById(std::int64_t id) { return m_table.Find(id); }
int GetTypeCount() { return m_typeCount; }
const std::vector<AchievementRecord>& GetAll() { return m_table.records; }
}  // namespace AchievementInfo
