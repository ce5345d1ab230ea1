/*
 * Finds asset files under the root's BundleData folder, reads them whole into a shared cache and
 * hands them out in one of two ways. Load queues the bytes with a callback, which a pump in the
 * host loop's asset phase calls on a later pass; LoadLocal returns the asset at once. The name
 * index and the cache belong to the current root and are dropped when it changes, while queued
 * loads keep the bytes they already hold.
 */
#include "platform/AssetLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "platform/AppEnvironment.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/TakeOut.h"

namespace fs = std::filesystem;

namespace AssetLoader {
namespace {

struct Pending {
    Callback cb;
    std::vector<Asset> assets;
    std::uint64_t frame;  // the pass the load was asked in; it arrives on a later one
};

std::string m_root;
// False until the root is first needed or set. From then on, later changes to the AppEnvironment
// settings go unnoticed until Reset.
bool m_rootSet = false;
bool m_debug = false;
bool m_hold = false;
std::optional<unsigned> m_seed;
std::mt19937 m_rng;
// (bundle, name + extension) -> file path, built once per root.
std::map<std::pair<std::string, std::string>, fs::path> m_index;
bool m_indexed = false;
// Assets share these bytes, so clearing the cache does not invalidate one already handed out.
std::map<fs::path, std::shared_ptr<const std::string>> m_cache;
std::vector<Pending> m_pending;
HostLoop::PumpId m_pump = 0;

void Error(std::string_view what, std::string_view name) {
    PlatformLog::Write(PlatformLog::Level::Error, std::string(what) + ": " + std::string(name));
}

// The order is the priority: with both a.json and a.txt in a bundle, a Text load of "a" gets
// a.json.
const std::vector<std::string>& Extensions(AssetKind kind) {
    static const std::vector<std::string> prefab{".json"}, text{".json", ".txt"}, texture{".png", ".jpg"},
        sound{".wav", ".ogg", ".mp3"}, font{".ttf", ".otf"};
    switch (kind) {
        case AssetKind::Prefab: return prefab;
        case AssetKind::Text: return text;
        case AssetKind::Texture: return texture;
        case AssetKind::Sound: return sound;
        case AssetKind::Font: return font;
    }
    return text;
}

const std::string& RootDir() {
    if (!m_rootSet) {
        m_root = AppEnvironment::Get().assetsDir;
        m_rootSet = true;
    }
    return m_root;
}

void BuildIndex() {
    if (m_indexed) return;
    // Set before the walk, so a missing folder also counts as indexed: the index stays empty until
    // SetRoot or Reset, even if the folder appears later.
    m_indexed = true;
    std::error_code ec;
    fs::path base = fs::path(RootDir()) / "BundleData";
    if (!fs::is_directory(base, ec)) return;
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path& p = it->path();
        // Only the immediate parent folder names the bundle: BundleData/ui/icons/a.png is filed
        // under ("icons", "a.png"), and "ui" plays no part.
        std::string bundle = p.parent_path().filename().string();
        auto [pos, fresh] = m_index.emplace(std::make_pair(bundle, p.filename().string()), p);
        // One name in two folders: the walk order is the file system's, so keep the
        // alphabetically first path for a stable answer and say so.
        if (!fresh) {
            PlatformLog::Write(PlatformLog::Level::Warn, "asset " + bundle + "/" + p.filename().string() +
                                                             " found twice; using the first path of " +
                                                             pos->second.string() + " and " + p.string());
            if (p < pos->second) pos->second = p;
        }
    }
}

// Returns null when the file cannot be opened. That failure is not cached, so the next call tries
// the disk again.
std::shared_ptr<const std::string> ReadFile(const fs::path& p) {
    auto it = m_cache.find(p);
    if (it != m_cache.end()) return it->second;
    std::ifstream in(p, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream ss;
    ss << in.rdbuf();
    auto bytes = std::make_shared<const std::string>(ss.str());
    m_cache.emplace(p, bytes);
    return bytes;
}

void Deliver(double) {
    if (m_hold || m_pending.empty()) return;
    // Loads asked for in this pass (in its input or coroutine phase) wait for the next.
    const std::uint64_t frame = HostLoop::Frame();
    // The batch is split off before any callback runs, because a callback may call Load and grow
    // m_pending. A load asked for in frame 7 is held back by a delivery in frame 7 and goes out in
    // frame 8.
    auto batch = TakeOut::Where(m_pending, [frame](const Pending& p) { return p.frame != frame; });
    if (m_seed) std::shuffle(batch.begin(), batch.end(), m_rng);
    for (auto& p : batch) p.cb(p.assets);
}

void EnsurePump() {
    // The stored id can outlive its pump if the host loop has dropped it, hence the second test.
    if (!m_pump || !HostLoop::HasPump(m_pump)) m_pump = HostLoop::AddPump(HostLoop::Phase::Assets, Deliver);
}

}  // namespace

// Refuses names that could lead out of the root: absolute paths, drive or stream colons, embedded
// NULs and ".." segments. Only a whole segment counts, so "a/../b" is refused and "a..b" passes.
bool IsSafeName(std::string_view name) {
    if (name.empty()) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    // With <=, a name ending in a separator still has its empty last segment examined, which
    // substr allows at start == size. After the last segment start is size + 1 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

void SetRoot(std::string assetsDir) {
    m_root = std::move(assetsDir);
    m_rootSet = true;
    m_index.clear();
    m_indexed = false;
    m_cache.clear();
}

const std::string& Root() { return RootDir(); }
bool IsDebug() { return m_debug; }
void SetDebug(bool on) { m_debug = on; }

// The file is read during this call and only the callback is deferred. A refused, missing or
// unreadable asset is logged and cb is never called, so callers must not count on an answer.
void Load(AssetKind kind, std::string_view bundle, std::string_view name, Callback cb) {
    // Separators are refused as well, since both parts are index keys made of a single folder name
    // and a single file name.
    if (!IsSafeName(bundle) || !IsSafeName(name) || bundle.find_first_of("/\\") != std::string_view::npos ||
        name.find_first_of("/\\") != std::string_view::npos) {
        Error("refused asset name", std::string(bundle) + "/" + std::string(name));
        return;
    }
    BuildIndex();
    for (const auto& ext : Extensions(kind)) {
        auto it = m_index.find({std::string(bundle), std::string(name) + ext});
        if (it == m_index.end()) continue;
        auto bytes = ReadFile(it->second);
        // An unreadable match ends the search; later extensions are not tried.
        if (!bytes) break;
        EnsurePump();
        m_pending.push_back(
            {std::move(cb), {Asset{std::string(name), std::string(bundle), kind, bytes}}, HostLoop::Frame()});
        return;
    }
    Error("asset not found", std::string(bundle) + "/" + std::string(name));
}

// Consults only the index and does not open the file, so a later Load can still fail on reading.
// Unlike Load, it logs nothing.
bool Exists(AssetKind kind, std::string_view bundle, std::string_view name) {
    if (!IsSafeName(bundle) || !IsSafeName(name) || bundle.find_first_of("/\\") != std::string_view::npos ||
        name.find_first_of("/\\") != std::string_view::npos)
        return false;
    BuildIndex();
    for (const auto& ext : Extensions(kind))
        if (m_index.contains({std::string(bundle), std::string(name) + ext})) return true;
    return false;
}

// Tries the path as written first, then falls back to the index by its last folder and name. A
// Texture "ui/icons/a" tries ui/icons/a.png and a.jpg, then any a.png or a.jpg indexed under
// "icons". It bypasses the queue, so hold and shuffling do not affect it.
std::optional<Asset> LoadLocal(AssetKind kind, std::string_view path) {
    if (!IsSafeName(path)) {
        Error("refused asset path", path);
        return std::nullopt;
    }
    fs::path base = fs::path(RootDir()) / "BundleData" / std::string(path);
    for (const auto& ext : Extensions(kind)) {
        fs::path p = base;
        // Appends to the file name; replace_extension would turn "item.v2" into "item.json".
        p += ext;
        if (auto bytes = ReadFile(p)) {
            fs::path rel(path);
            return Asset{rel.filename().string(), rel.parent_path().filename().string(), kind, bytes};
        }
    }
    fs::path rel(path);
    const std::string bundle = rel.parent_path().filename().string(), name = rel.filename().string();
    // A bare name has no folder to serve as bundle, so it gets only the direct try.
    if (!bundle.empty()) {
        BuildIndex();
        for (const auto& ext : Extensions(kind)) {
            auto it = m_index.find({bundle, name + ext});
            if (it == m_index.end()) continue;
            if (auto bytes = ReadFile(it->second)) return Asset{name, bundle, kind, bytes};
        }
    }
    Error("local asset not found", path);
    return std::nullopt;
}

// A seed makes each delivered batch shuffle in a repeatable sequence; nullopt turns shuffling off.
void SetShuffleSeed(std::optional<unsigned> seed) {
    m_seed = seed;
    if (seed) m_rng.seed(*seed);
}
// While held, loads are still read and queued; the first delivery pass after release hands them
// over.
void SetHold(bool hold) { m_hold = hold; }
std::size_t PendingCount() { return m_pending.size(); }

// Queued callbacks are discarded without being called. The next use reads the root from
// AppEnvironment again, and the next successful Load adds a new pump.
void Reset() {
    if (m_pump) HostLoop::RemovePump(m_pump);
    m_pump = 0;
    m_pending.clear();
    m_cache.clear();
    m_index.clear();
    m_indexed = false;
    m_rootSet = false;
    m_debug = false;
    m_hold = false;
    m_seed.reset();
}

}  // namespace AssetLoader
