/*
 * Carries a configuration document from its asset bytes to a callback per record, and reports
 * problems under the table's name on the way. Failures of the whole document end the load with
 * false, while a bad record is reported or skipped and the rest go on. Key/value tables build on
 * the same walk and copy their values out, because the parsed document lives only as long as the
 * walk.
 */
#include "Data/TableLoad.h"

#include <string>

namespace TableLoad {

// The result is a view of the asset's bytes, so it must be used while the assets are alive.
std::string_view DocumentText(std::string_view table, const DataCtrl::Assets& assets) {
    if (assets.empty() || !assets.front().bytes) {
        DataCtrl::ReportProblem(table, "no document arrived");
        return {};
    }
    return *assets.front().bytes;
}

JsonReader::RecordReader::Report Reporter(std::string_view table) {
    // The returned function holds its own copy of the name, as the string_view's text may be gone
    // when it is called.
    std::string name(table);
    return [name](const std::string& problem) { DataCtrl::ReportProblem(name, problem); };
}

bool ForEachRecord(std::string_view table, std::string_view json,
                   const std::function<void(JsonReader::RecordReader& r)>& record, std::size_t* count) {
    JsonReader::Document doc;
    if (!doc.Parse(json)) {
        DataCtrl::ReportProblem(table, "not valid JSON (" + doc.Error() + ")");
        return false;
    }
    JsonReader::Value root = doc.Root();
    if (!root.IsArray()) {
        DataCtrl::ReportProblem(table, std::string("expected an array of records, got ") + root.KindName());
        return false;
    }
    // Counts array elements, including those skipped below; on the failures above, count is left
    // untouched.
    if (count) *count = root.Size();
    auto report = Reporter(table);
    root.ForEach([&](std::size_t i, JsonReader::Value v) {
        if (!v.IsObject()) {
            DataCtrl::ReportProblem(table, "[" + std::to_string(i) + "]: expected a record, got " + v.KindName());
            return;
        }
        // The reader points into the local document, so a callback must copy what it wants to
        // keep.
        JsonReader::RecordReader r(v, table, i, report);
        record(r);
    });
    return true;
}

void SkipRecord(JsonReader::RecordReader& r, std::string_view key) {
    // Speaks up only for an absent key; one that is present but unusable gets no message from
    // here.
    if (!r.Has(key)) r.Problem(key, "missing; record skipped");
}

void ReportDropped(JsonReader::RecordReader& r, std::string_view key, int dropped) {
    if (dropped > 0) r.Problem(key, std::to_string(dropped) + " piece(s) of the list are not numbers and were dropped");
}

std::optional<ConfigValue> ToConfigValue(JsonReader::Value v) {
    ConfigValue out;
    switch (v.GetKind()) {
        case JsonReader::Kind::Absent:
        case JsonReader::Kind::Null: return std::nullopt;
        case JsonReader::Kind::Number: {
            out.kind = ConfigValue::Kind::Number;
            out.number = v.AsNumber().value_or(0);
            // Only a number readable as an integer sets whole and integer; any other number is
            // available through number alone.
            if (auto i = v.AsInt()) {
                out.whole = true;
                out.integer = *i;
            }
            break;
        }
        case JsonReader::Kind::Bool:
            out.kind = ConfigValue::Kind::Bool;
            // A bool can also be read as a number: true gives 1 and false gives 0.
            out.integer = v.AsBool().value_or(false) ? 1 : 0;
            out.number = static_cast<double>(out.integer);
            out.whole = true;
            break;
        case JsonReader::Kind::Text:
            out.kind = ConfigValue::Kind::Text;
            out.text = std::string(v.TextView());
            break;
        case JsonReader::Kind::Array:
        case JsonReader::Kind::Object:
            out.kind = ConfigValue::Kind::Json;
            // Nested data is kept as JSON text, which stays usable after the document is gone.
            out.text = v.ToJson();
            break;
    }
    return out;
}

bool LoadKeyValues(std::string_view table, std::string_view json, std::vector<KeyValueRecord>& out) {
    out.clear();
    return ForEachRecord(table, json, [&](JsonReader::RecordReader& r) {
        auto key = r.Text("key");
        if (!key) return TableLoad::SkipRecord(r, "key");
        // A record with a key but a null or missing value is still stored, with no value. Repeated
        // keys are all stored too, and FindKey then returns the first.
        out.push_back({*key, ToConfigValue(r.Raw("value")), r.Text("desc", "")});
    });
}

const KeyValueRecord& FindKey(const std::vector<KeyValueRecord>& records, std::string_view key) {
    // Static, so the reference returned for an unknown key stays valid after the call.
    static const KeyValueRecord kNoRecord;
    for (const KeyValueRecord& rec : records)
        if (rec.key == key) return rec;
    return kNoRecord;
}

}  // namespace TableLoad
