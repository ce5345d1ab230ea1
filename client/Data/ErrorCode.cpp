/*
 * Maps a result code to its message text in two steps: the loaded table gives the record's text
 * key, and StringConfig turns that key into text at each call. InitAllInfo starts the load, and
 * ParseAllInfo fills the table before it advances the init index.
 */
#include "Data/ErrorCode.h"

#include "Data/StringConfig.h"
#include "Data/TableLoad.h"

namespace ErrorCode {
namespace {
constexpr std::string_view kTable = "errorcode";
TableLoad::IdTable<ErrorCodeRecord> m_table;
}  // namespace

void Clear() { m_table.Clear(); }

bool LoadText(std::string_view json) {
    Clear();
    bool ok = TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        m_table.records.push_back({*id, r.Text("code", "")});
    });
    // Records are pushed straight into the vector, so the table is reindexed once after the last
    // one.
    m_table.Reindex();
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const ErrorCodeRecord* GetRecord(std::int64_t code) { return m_table.Find(code); }

std::string GetInfoById(std::int64_t code) {
    const ErrorCodeRecord* rec = GetRecord(code);
    return rec ? StringConfig::GetStringByKey(rec->code) : std::string();
}

const std::vector<ErrorCodeRecord>& GetAll() { return m_table.records; }
}  // namespace ErrorCode
