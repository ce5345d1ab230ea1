// The configuration chain at the size of a large game: the demo data set scaled up in memory
// (about 300 items, 400 buildings and 5,000 texts), read through the JSON reader and loaded
// through the whole chain.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "Controller/DataCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/ItemInfo.h"
#include "Data/StringConfig.h"
#include "Utils/JsonReader.h"
#include "platform/AssetLoader.h"
#include "platform/PlatformLog.h"
#include "platform/PrefsStore.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    // Binary mode keeps the bytes as they are on disk; a file that cannot be opened gives an empty
    // string.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Copies of every record of an array document, `copies` times over; `rekey` makes each copy's
// identity unique (the id moved within its kind, the text key suffixed).
std::string Scale(const std::string& json, int copies, const char* key, bool numeric) {
    JsonReader::Document doc;
    // Text that does not parse is returned unchanged, so the caller writes back just what it read.
    if (!doc.Parse(json)) return json;
    std::string out = "[";
    bool first = true;
    // Pass 0 emits the originals with their identities untouched, so copies = 3 gives four times
    // the records.
    for (int k = 0; k <= copies; ++k) {
        doc.Root().ForEach([&](std::size_t, JsonReader::Value v) {
            std::string rec = v.ToJson();
            std::string field = std::string("\"") + key + "\":";
            // The edit works on the serialised text: it looks for the quoted key directly followed
            // by a colon and takes the first match. A record without one is copied as it is.
            std::size_t at = rec.find(field);
            if (k > 0 && at != std::string::npos) {
                std::size_t start = at + field.size();
                // The value runs to the next comma or closing brace, so a text key must contain
                // neither.
                std::size_t end = rec.find_first_of(",}", start);
                std::string value = rec.substr(start, end - start);
                // In copy 2 the id 10002 becomes 10202. A text value still carries its quotes, so
                // "ok" loses the closing one, gains _2 and is closed again as "ok_2".
                std::string moved = numeric ? std::to_string(std::stoll(value) + 100LL * k)
                                            : value.substr(0, value.size() - 1) + "_" + std::to_string(k) + "\"";
                rec.replace(start, end - start, moved);
            }
            if (!first) out += ",\n";
            first = false;
            out += rec;
        });
    }
    return out + "]";
}

struct LargeGame {
    fs::path root;
    std::string item, building, texts;
    std::size_t bytes = 0;

    LargeGame() {
        fs::path src = fs::path(FARM_SOURCE_DIR) / "assets" / "BundleData";
        root = fs::temp_directory_path() / "farm_data_bench";
        // A run that was cut short leaves its folder behind, and the copy below fails on files
        // that already exist.
        fs::remove_all(root);
        fs::create_directories(root / "BundleData");
        for (const char* sub : {"data_common", "data_string"})
            fs::copy(src / sub, root / "BundleData" / sub, fs::copy_options::recursive);
        auto common = root / "BundleData" / "data_common";
        if (!fs::exists(common / "pool_list.json"))
            std::ofstream(common / "pool_list.json") << R"([{"poolname": "BuildingPool", "tablename": ""}])";
        item = Scale(ReadFile(common / "item.json"), 3, "id", true);
        building = Scale(ReadFile(common / "building.json"), 4, "id", true);
        texts = Scale(ReadFile(root / "BundleData" / "data_string" / "stringconfig.json"), 8, "strkey", false);
        // The scaled texts replace the temporary copies, never the source assets. Each unnamed
        // stream closes at the end of its statement, so the sizes summed below are those of
        // finished files.
        std::ofstream(common / "item.json", std::ios::binary) << item;
        std::ofstream(common / "building.json", std::ios::binary) << building;
        std::ofstream(root / "BundleData" / "data_string" / "stringconfig.json", std::ios::binary) << texts;
        // Counts the unscaled tables too, as the chain's throughput is based on the whole folder;
        // prefs.db is opened later and is not included.
        for (auto& e : fs::recursive_directory_iterator(root)) if (e.is_regular_file()) bytes += e.file_size();
        AssetLoader::SetRoot(root.string());
        AssetLoader::SetDebug(true);
        PrefsStore::Open((root / "prefs.db").string());
        PlatformLog::SetEcho(false);
    }
    ~LargeGame() {
        // Closed first, so the store no longer has its file open when the folder is deleted.
        PrefsStore::Close();
        fs::remove_all(root);
    }
};

LargeGame& Game() {
    // Built on first use and shared by the benchmarks, which call this before their timed loop so
    // that scaling and copying are not measured. The folder is removed when the static is
    // destroyed at exit.
    static LargeGame game;
    return game;
}

// The resident size of the process in MB (Linux), 0 where it cannot be read.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The first two fields are the total and resident sizes in pages; 25,600 resident pages of
    // 4,096 bytes come out as 100 MB.
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void LoadChain() {
    // Without the reset, a repeated pass would start from the state the previous one left.
    DataCtrl::Reset();
    DataCtrl::InitAllDataInfo();
}

void BM_JsonRead(benchmark::State& state) {
    auto& g = Game();
    std::size_t records = 0;
    for (auto _ : state) {
        for (const std::string* doc : {&g.item, &g.building, &g.texts}) {
            // A new Document for each text, so the time includes setting one up and releasing it.
            JsonReader::Document d;
            bool ok = d.Parse(*doc);
            benchmark::DoNotOptimize(ok);
            records += d.Root().Size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (g.item.size() + g.building.size() + g.texts.size())));
    // The sum covers all iterations, so the division gives the records of one pass over the three
    // documents.
    state.counters["records"] = static_cast<double>(records / state.iterations());
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMicrosecond);

void BM_WholeChain(benchmark::State& state) {
    auto& g = Game();
    LoadChain();  // warms the loader's file cache: later runs read from memory
    for (auto _ : state) LoadChain();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.bytes));
    state.counters["items"] = static_cast<double>(ItemInfo::getAllItems().size());
    state.counters["buildings"] = static_cast<double>(BuildingInfo::GetAllInfo().size());
    state.counters["texts"] = static_cast<double>(StringConfig::Count());
    state.counters["chain_end"] = DataCtrl::InitIndex();
    // What the chain leaves behind: the parsers kept for reuse and the process's resident size.
    state.counters["kept_parser_kb"] = static_cast<double>(JsonReader::PooledParserCapacity()) / 1024.0;
    state.counters["resident_mb"] = ResidentMb();
}
BENCHMARK(BM_WholeChain)->Unit(benchmark::kMillisecond);

void BM_LookUpById(benchmark::State& state) {
    // Called for its effect: the first use builds the data set and points AssetLoader at it, which
    // LoadChain depends on.
    Game();
    LoadChain();
    const std::int64_t ids[] = {10002, 2101001, 2201013, 3102030, 3105007, 2301015, 2104312};
    for (auto _ : state)
        for (std::int64_t id : ids) benchmark::DoNotOptimize(DataCtrl::GetDataInfoById(id));
    // Seven lookups make one iteration, so the rate is per lookup.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * std::size(ids)));
}
BENCHMARK(BM_LookUpById);

void BM_LookUpByText(benchmark::State& state) {
    Game();
    LoadChain();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DataCtrl::GetDataInfoById("2101001"));
        benchmark::DoNotOptimize(StringConfig::GetStringByKey("guide_desc_26"));
    }
    // The rate averages two different lookups, an id given as text and a string key.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2));
}
BENCHMARK(BM_LookUpByText);

}  // namespace
