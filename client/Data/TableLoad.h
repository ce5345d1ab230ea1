#pragma once
// Shared steps of the table modules: taking the document out of the loaded assets, parsing
// it, reading each record with problems reported under the table's name.
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Data/ConfigValue.h"
#include "Data/KeyValueRecord.h"
#include "Utils/JsonReader.h"

namespace TableLoad {

// The records of a table in document order, indexed by id when loaded; the first record of an
// id wins, as a scan in document order would. Records keep their addresses until the next load.
template <typename Record>
struct IdTable {
    std::vector<Record> records;
    std::unordered_map<std::int64_t, std::size_t> index;

    void Clear() {
        records.clear();
        index.clear();
    }
    void Reindex() {
        index.clear();
        for (std::size_t i = 0; i < records.size(); ++i) index.emplace(records[i].id, i);
    }
    const Record* Find(std::int64_t id) const {
        auto it = index.find(id);
        return it == index.end() ? nullptr : &records[it->second];
    }
};

// The first asset's text, or "" (reported) when nothing came.
std::string_view DocumentText(std::string_view table, const DataCtrl::Assets& assets);

// Parses `json` as the table's document. Reports invalid JSON and a root that is not an
// array; calls `record` for each element with a reader for it. Elements that are not
// objects are reported and skipped. Returns false when the text is no valid JSON array.
bool ForEachRecord(std::string_view table, std::string_view json,
                   const std::function<void(JsonReader::RecordReader& r)>& record,
                   std::size_t* count = nullptr);

// A reporter for RecordReader that files problems under the table.
JsonReader::RecordReader::Report Reporter(std::string_view table);

// A record without its key field is skipped: reported when the key is absent (a key of the
// wrong type has been reported already).
void SkipRecord(JsonReader::RecordReader& r, std::string_view key);

// Reports a list text that had pieces dropped.
void ReportDropped(JsonReader::RecordReader& r, std::string_view key, int dropped);

// A value kept as the document gives it (absent and null give nothing).
std::optional<ConfigValue> ToConfigValue(JsonReader::Value v);

// Builds {key, value, desc} records, kept in table order.
bool LoadKeyValues(std::string_view table, std::string_view json, std::vector<KeyValueRecord>& out);
// The first record with that key; for an absent key an empty record without `value`.
const KeyValueRecord& FindKey(const std::vector<KeyValueRecord>& records, std::string_view key);

}  // namespace TableLoad
