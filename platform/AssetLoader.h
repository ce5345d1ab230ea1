#pragma once
// Loads assets by bundle and asset name from the assets folder.
//
// On disk every asset lives once, under <assetsDir>/BundleData/[<folder>/]<bundle>/<name>.<ext>:
// the bundle is the name of the file's parent folder, the extension tells the kind (prefabs
// and data texts ".json", textures ".png", sound clips ".wav" or ".ogg", fonts ".ttf").
//
// Bundle loads (Load) are asynchronous: the callback runs on a later pass of the host loop,
// in the Assets phase, never inside the call. Local loads (LoadLocal, for debug mode) read
// "BundleData/" + path at once. A name that would leave the assets folder ("..", an absolute
// path, a NUL byte) is refused with an error log; a missing asset is logged and no callback runs.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace AssetLoader {

enum class AssetKind { Prefab, Text, Texture, Sound, Font };

struct Asset {
    std::string name;    // asset name, without extension
    std::string bundle;  // bundle (parent folder)
    AssetKind kind = AssetKind::Text;
    std::shared_ptr<const std::string> bytes;  // file contents, shared between loads
};

using Callback = std::function<void(const std::vector<Asset>& assets)>;

// Where the assets are; rebuilds the bundle index. Defaults to AppEnvironment's assetsDir.
void SetRoot(std::string assetsDir);
const std::string& Root();

// Debug mode: the host's flag that makes callers load at once from local resources.
bool IsDebug();
void SetDebug(bool on);

// Asynchronous bundle load: `cb` receives the assets found (one) on a later pass.
void Load(AssetKind kind, std::string_view bundle, std::string_view name, Callback cb);
// True when a bundle load of that asset would find it (a safe name present in the bundle).
// Lets a caller that waits for one answer at a time skip an asset that will never answer.
bool Exists(AssetKind kind, std::string_view bundle, std::string_view name);
// Local load at once from "BundleData/" + path (path without extension). Since every asset
// lives once, a path whose file is not at that place is found through the index by its last two
// parts (bundle and name) wherever its bundle folder lies; nothing when it is in neither.
std::optional<Asset> LoadLocal(AssetKind kind, std::string_view path);

// Tests: deliver pending loads in a shuffled order (seeded), or hold them until released.
void SetShuffleSeed(std::optional<unsigned> seed);
void SetHold(bool hold);
std::size_t PendingCount();

// True when a relative asset path is safe to join under the assets folder.
bool IsSafeName(std::string_view name);

void Reset();

}  // namespace AssetLoader
