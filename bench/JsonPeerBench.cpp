// The JSON reader beside a peer library: the nineteen configuration documents of the demo data
// read by JsonReader and by nlohmann-json in the same run, each reading every field the table
// loaders read, in the form they read it (a whole number, a number or a text, each also from
// its other written form), so the ratio of the two times is the reader's speed. Both sides sum
// what they read into a checksum, and the run stops when the sums differ.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Utils/JsonReader.h"

namespace {

// A form decides both how a field is read and where it lands in Sum: Int adds its value to ints,
// Number to numbers, and Text and Raw add a length to chars. Each successful read also adds one to
// found. Raw takes a value as it stands, counting a string by its own size and anything else by
// the size of its JSON.
enum class Form { Int, Number, Text, Raw };

// The key is a bare pointer that Field does not own. MakeTables fills it from string literals,
// which live as long as the program, so copying or moving the vectors leaves it valid; a pointer
// into a temporary string would not stay so.
struct Field {
    const char* key;
    Form form;
};

// A document and the fields its loader reads of every record ("" for a document read whole).
struct Table {
    const char* bundle;
    const char* asset;
    std::vector<Field> fields;
    std::string text;
};

using F = Form;

// The list is built with empty texts first, and the loop then fills each text from
// bundle/asset.json. The keys and forms drive both readers, so a changed entry alters the work on
// both sides alike.
std::vector<Table> MakeTables() {
    const std::vector<Field> keyValue = {{"key", F::Text}, {"value", F::Raw}, {"desc", F::Text}};
    std::vector<Table> t = {
        {"data_common", "item", {{"id", F::Int}, {"type", F::Text}, {"name", F::Text}, {"desc", F::Text},
          {"page", F::Int}, {"icon_bundle", F::Text}, {"icon", F::Text}, {"open_level", F::Int},
          {"building_id", F::Int}, {"page_index", F::Int}, {"buy_price", F::Number},
          {"sell_price_min", F::Int}, {"sell_price_max", F::Int}}, {}},
        {"data_common", "building", {{"id", F::Int}, {"type", F::Text}, {"name", F::Text}, {"desc", F::Text},
          {"page", F::Int}, {"index", F::Int}, {"open_count", F::Text}, {"consume", F::Text},
          {"consume_1", F::Text}, {"harvest_items", F::Text}, {"slot_price", F::Text}, {"slot_min", F::Int},
          {"slot_max", F::Int}, {"production_time", F::Text}, {"product_id", F::Text}, {"harvest_tool", F::Int},
          {"v1", F::Text}, {"v2", F::Text}, {"is_move", F::Int}, {"is_rotate", F::Int}, {"width", F::Int},
          {"height", F::Int}, {"icon_bundle", F::Text}, {"icon", F::Text}, {"model_bundle", F::Text},
          {"model", F::Text}, {"scene_layer", F::Int}, {"coloranim", F::Text}, {"action_name", F::Text},
          {"action_loop", F::Text}, {"belong_pool", F::Text}, {"pool_preload_amount", F::Int},
          {"show_v1", F::Text}, {"dist_check", F::Text}, {"connect_type", F::Int}, {"isfreeze", F::Int}}, {}},
        {"data_string", "stringconfig", {{"strkey", F::Text}, {"chinese", F::Text}, {"english", F::Text}}, {}},
        {"data_common", "pool_list", {{"poolname", F::Text}, {"tablename", F::Text}}, {}},
        {"data_common", "errorcode", {{"id", F::Int}, {"code", F::Text}}, {}},
        {"data_common", "orderlist", {{"id", F::Int}, {"name", F::Text}}, {}},
        {"data_common", "warehouse", {{"id", F::Int}, {"slot", F::Int}, {"consume", F::Text}}, {}},
        {"data_common", "workshop", {{"id", F::Int}, {"time", F::Int}, {"consume", F::Text}, {"product", F::Text}}, {}},
        {"data_common", "invalid_area", {{"id", F::Int}, {"x", F::Int}, {"y", F::Int}, {"width", F::Int},
          {"height", F::Int}, {"type", F::Text}}, {}},
        {"data_common", "userlevel", {{"id", F::Int}, {"exp", F::Int}, {"order_list_num", F::Int},
          {"friend_open_amount", F::Int}, {"phonebooth_slot_num", F::Int}, {"levelup_reward", F::Text},
          {"boat_point", F::Int}}, {}},
        {"data_common", "wasteland", {{"buildingId", F::Int}, {"objId", F::Int}, {"x", F::Int}, {"y", F::Int},
          {"relationObjs", F::Text}, {"frontObjs", F::Text}}, {}},
        {"data_common", "roadsideshop", keyValue, {}},
        {"data_common", "profile", {{"id", F::Int}, {"icon_bundle", F::Text}, {"icon", F::Text}}, {}},
        {"data_common", "global_data", {}, {}},
        {"data_common", "achievement", {{"id", F::Int}, {"name", F::Text}, {"desc", F::Text}, {"type", F::Text},
          {"level", F::Int}, {"value1", F::Int}, {"value2", F::Int}, {"progressvalue", F::Int},
          {"reward", F::Text}}, {}},
        {"data_common", "playerinfo", {{"id", F::Int}, {"openlv", F::Int}, {"statistics_name", F::Text}, {"desc", F::Text}}, {}},
        {"data_common", "exchange", {{"id", F::Int}, {"type", F::Int}, {"tag", F::Int}, {"token_money", F::Int},
          {"cny", F::Number}, {"usd", F::Number}, {"name_str", F::Text}, {"icon_bundle", F::Text}, {"icon", F::Text}}, {}},
        {"data_common", "systemunlock", {{"id", F::Int}, {"lv", F::Int}, {"unlockedhint", F::Text}}, {}},
        {"data_common", "community", keyValue, {}},
    };
    for (Table& table : t) {
        // Binary mode keeps the bytes as they are on disk, so TotalBytes counts the real size even
        // where text mode would translate line ends. A file that does not open leaves its text
        // empty.
        std::ifstream in(std::string(FARM_SOURCE_DIR) + "/assets/BundleData/" + table.bundle + "/" + table.asset + ".json",
                         std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        table.text = ss.str();
    }
    return t;
}

// The files are read on the first call only. SameReads makes that call before the timed loops, so
// no disk access falls into the measured time.
const std::vector<Table>& Tables() {
    static const std::vector<Table> tables = MakeTables();
    return tables;
}

std::size_t TotalBytes() {
    std::size_t n = 0;
    for (const Table& t : Tables()) n += t.text.size();
    return n;
}

// What was read: values found, the sum of the whole numbers, the length of the texts.
struct Sum {
    std::int64_t found = 0, ints = 0, chars = 0;
    double numbers = 0;
    // All four totals must match exactly, the double included. Adding doubles in another order can
    // change the last bits, so both sides have to walk documents, records and fields in the same
    // order. Documents read whole are exempt: Raw adds only integers, so it does not matter that
    // nlohmann-json visits an object's keys sorted.
    bool operator==(const Sum&) const = default;
};

// ---- the project's reader, as the loaders use it ----------------------------------------

void ReadField(JsonReader::Value v, Form form, Sum& sum) {
    // Each read is tested for presence, not for its value, so a stored 0 still raises found. A
    // read that yields nothing adds nothing, which makes a conversion that only one side accepts
    // show up in found.
    switch (form) {
        case Form::Int:
            if (auto i = v.AsInt()) ++sum.found, sum.ints += *i;
            break;
        case Form::Number:
            if (auto d = v.AsNumber()) ++sum.found, sum.numbers += *d;
            break;
        case Form::Text:
            if (auto s = v.AsText()) ++sum.found, sum.chars += static_cast<std::int64_t>(s->size());
            break;
        case Form::Raw:
            // The length of ToJson is compared with that of the peer's dump(), which writes no
            // blanks: [1, 2] counts as 5 characters on both sides only if both write [1,2].
            if (v.IsPresent()) ++sum.found, sum.chars += static_cast<std::int64_t>(v.IsText() ? v.TextView().size() : v.ToJson().size());
            break;
    }
}

// Each call parses every document again, so the measured time covers parsing as well as the field
// reads.
Sum ReadAllJsonReader() {
    Sum sum;
    for (const Table& t : Tables()) {
        JsonReader::Document doc;
        if (!doc.Parse(t.text)) continue;
        JsonReader::Value root = doc.Root();
        // An empty field list means the root is no list of records: each of its own fields is read
        // as Raw, whatever its key.
        if (t.fields.empty()) {
            root.ForEachField([&](std::string_view, JsonReader::Value v) { ReadField(v, Form::Raw, sum); });
            continue;
        }
        root.ForEach([&](std::size_t, JsonReader::Value rec) {
            for (const Field& f : t.fields) ReadField(rec[f.key], f.form, sum);
        });
    }
    return sum;
}

// ---- the peer: the same reads over nlohmann-json ----------------------------------------

using json = nlohmann::json;

// Reads the whole of s as a T and returns false unless every character is used. For an int64, " 12
// " gives 12, while "12a", "3.5" and "" fail. A failed call may already have written to out ("12a"
// leaves 12 there), so callers use out only after true.
template <typename T>
bool FromText(const std::string& s, T& out) {
    // from_chars skips no leading blanks, and trailing ones would fail the end test below, so
    // spaces and tabs are cut off both ends of the view first.
    std::string_view v(s);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    if (v.empty()) return false;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The error code catches text without a number and values out of range; the pointer test
    // catches leftover characters.
    return ec == std::errc() && p == v.data() + v.size();
}

// Numbers with a fraction or exponent go through the project's own formatter, so Text lengths do
// not differ merely because two libraries print a double differently.
std::string NumberText(const json& v) {
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    return JsonReader::NumberToText(v.get<double>());
}

void ReadPeerValue(const json& v, Form form, Sum& sum) {
    // A null counts as absent in every form. Without this line Raw would count it as the four
    // characters of "null".
    if (v.is_null()) return;
    switch (form) {
        case Form::Int: {
            // Three written forms count as a whole number: an integer, a float without a fraction,
            // and a text FromText accepts. The float is cast to an integer and back: 3.0 returns
            // equal and adds 3, while 3.5 comes back as 3 and adds nothing.
            std::int64_t i = 0;
            if (v.is_number_integer()) ++sum.found, sum.ints += v.get<std::int64_t>();
            else if (v.is_number_float() && v.get<double>() == static_cast<double>(static_cast<std::int64_t>(v.get<double>())))
                ++sum.found, sum.ints += static_cast<std::int64_t>(v.get<double>());
            else if (v.is_string() && FromText(v.get_ref<const std::string&>(), i)) ++sum.found, sum.ints += i;
            break;
        }
        case Form::Number: {
            double d = 0;
            if (v.is_number()) ++sum.found, sum.numbers += v.get<double>();
            else if (v.is_string() && FromText(v.get_ref<const std::string&>(), d)) ++sum.found, sum.numbers += d;
            break;
        }
        case Form::Text:
            // Booleans, arrays and objects add nothing here; the number 12 adds 2, the length of
            // its text.
            if (v.is_string()) ++sum.found, sum.chars += static_cast<std::int64_t>(v.get_ref<const std::string&>().size());
            else if (v.is_number()) ++sum.found, sum.chars += static_cast<std::int64_t>(NumberText(v).size());
            break;
        case Form::Raw:
            ++sum.found;
            sum.chars += static_cast<std::int64_t>(v.is_string() ? v.get_ref<const std::string&>().size() : v.dump().size());
            break;
    }
}

void ReadPeerField(const json& rec, const char* key, Form form, Sum& sum) {
    // find is used because operator[] on a const json has undefined behaviour for a missing key.
    auto it = rec.find(key);
    if (it != rec.end()) ReadPeerValue(*it, form, sum);
}

Sum ReadAllNlohmann() {
    Sum sum;
    for (const Table& t : Tables()) {
        // The last argument turns exceptions off, so malformed text gives a discarded value that
        // the next line skips, just as the other side skips a failed Parse.
        json doc = json::parse(t.text, nullptr, false);
        if (doc.is_discarded()) continue;
        if (t.fields.empty()) {
            for (const json& v : doc) ReadPeerValue(v, Form::Raw, sum);
            continue;
        }
        for (const json& rec : doc) {
            if (!rec.is_object()) continue;
            for (const Field& f : t.fields) ReadPeerField(rec, f.key, f.form, sum);
        }
    }
    return sum;
}

// Both sides must have read the same values.
bool SameReads(benchmark::State& state) {
    // The comparison runs once per process and serves both benchmarks, however often the library
    // calls them to settle the iteration count. The test on found rejects a run in which both
    // sides agree only because neither read anything.
    static const bool same = ReadAllJsonReader() == ReadAllNlohmann() && ReadAllJsonReader().found > 0;
    // SkipWithError does not leave the calling function, so callers must return on false.
    if (!same) state.SkipWithError("the two readers read different values");
    return same;
}

void BM_TableFields_JsonReader(benchmark::State& state) {
    if (!SameReads(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(ReadAllJsonReader());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes()));
    // This extra read comes after the loop and is not timed. Both benchmarks report the same
    // number here, since SameReads demands equal counts.
    state.counters["values"] = static_cast<double>(ReadAllJsonReader().found);
}
BENCHMARK(BM_TableFields_JsonReader)->Unit(benchmark::kMicrosecond);

void BM_TableFields_NlohmannJson(benchmark::State& state) {
    if (!SameReads(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(ReadAllNlohmann());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes()));
    state.counters["values"] = static_cast<double>(ReadAllNlohmann().found);
}
BENCHMARK(BM_TableFields_NlohmannJson)->Unit(benchmark::kMicrosecond);

}  // namespace
