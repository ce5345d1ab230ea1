#include "Data/ErrorCode.h"

#include <unordered_map>

#include "Data/StringConfig.h"
#include "Data/TableLoad.h"

namespace ErrorCode {
namespace {
constexpr std::string_view kTable = "errorcode";
std::vector<ErrorCodeRecord> m_records;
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
        m_records.push_back({*id, r.Text("code", "")});
    });
    for (std::size_t i = 0; i < m_records.size(); ++i) m_index.emplace(m_records[i].id, i);
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const ErrorCodeRecord* GetRecord(std::int64_t code) {
    auto it = m_index.find(code);
    return it == m_index.end() ? nullptr : &m_records[it->second];
}

std::string GetInfoById(std::int64_t code) {
    const ErrorCodeRecord* rec = GetRecord(code);
    return rec ? StringConfig::GetStringByKey(rec->code) : std::string();
}

const std::vector<ErrorCodeRecord>& GetAll() { return m_records; }
}  // namespace ErrorCode
