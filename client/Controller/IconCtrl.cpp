/*
 * Loads icon textures one at a time and keeps a sprite for each id. LoadIcon queues a request,
 * StartHead loads the head of the queue, and OnArrived stores the sprite, removes the request and
 * starts the next. m_queued mirrors m_loadList, so both must change together. In debug mode
 * LoadNow fills the cache directly and the queue stays empty.
 */
#include "Controller/IconCtrl.h"

#include <charconv>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Common/functions.h"
#include "platform/AssetLoader.h"

namespace IconCtrl {
namespace {

struct Request {
    std::string id;
    std::string foldername;
    std::string bundlename;
    std::string texname;
    bool operator==(const Request&) const = default;
};

// Lets the icon map be searched with a string_view without building a string; it needs the
// transparent equal_to<> beside it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Sprite pointers handed out stay valid while other icons are added, as map nodes do not move; a
// new icon under the same id overwrites the sprite in place.
std::unordered_map<std::string, Sprite, TextHash, std::equal_to<>> m_allIcons;
std::deque<Request> m_loadList;  // the head is the one being loaded
std::unordered_set<std::string> m_queued;  // id, folder, bundle and texture of every queued request
// The id waiting for each texture, keyed by texture name, as an arriving asset carries its name
// but no id.
std::unordered_map<std::string, std::string> m_texToId;

// A sprite of the whole texture.
Sprite SpriteOf(const AssetLoader::Asset& texture) {
    auto size = UiFuncUtil::TextureSize(texture).value_or(std::pair<int, int>{0, 0});
    return UiFuncUtil::SpriteCreate(texture, UiFuncUtil::CreateRect(0, 0, static_cast<float>(size.first),
                                                                    static_cast<float>(size.second)));
}

// The line breaks keep the fields apart: without them id "1" with folder "23" would equal id "12"
// with folder "3".
std::string QueueKey(const Request& r) {
    return r.id + '\n' + r.foldername + '\n' + r.bundlename + '\n' + r.texname;
}

void StartHead();

void OnArrived(const std::vector<AssetLoader::Asset>& assets) {
    if (assets.empty()) return;
    const AssetLoader::Asset& texture = assets.front();
    auto it = m_texToId.find(texture.name);
    if (it == m_texToId.end()) return;
    // Taken out before the erase, which destroys the entry.
    std::string id = std::move(it->second);
    m_texToId.erase(it);
    m_allIcons.insert_or_assign(id, SpriteOf(texture));
    for (auto q = m_loadList.begin(); q != m_loadList.end(); ++q) {
        if (q->id == id) {
            // The key is built from the request, so it goes before the request does.
            m_queued.erase(QueueKey(*q));
            m_loadList.erase(q);
            break;
        }
    }
    StartHead();
}

void StartHead() {
    while (!m_loadList.empty()) {
        const Request& head = m_loadList.front();
        if (AssetLoader::Exists(AssetLoader::AssetKind::Texture, head.bundlename, head.texname)) {
            // Entered before the load starts: OnArrived drops a texture whose name it does not
            // find here.
            m_texToId[head.texname] = head.id;
            AssetLoader::Load(AssetLoader::AssetKind::Texture, head.bundlename, head.texname, OnArrived);
            return;
        }
        // A texture the loader refuses or lacks would never answer and stop the queue behind it:
        // its id stays without an icon, the next request loads.
        logError("IconCtrl: no icon texture " + head.bundlename + "/" + head.texname + " for id " + head.id);
        m_queued.erase(QueueKey(head));
        m_loadList.pop_front();
    }
}

// Here the folder is part of the path, whereas the queued load passes on only bundle and texture.
// A texture that is not found leaves any earlier icon of the id in place.
void LoadNow(const Request& r) {
    std::string rel = r.foldername.empty() ? r.bundlename + "/" + r.texname
                                           : r.foldername + "/" + r.bundlename + "/" + r.texname;
    if (auto texture = AssetLoader::LoadLocal(AssetLoader::AssetKind::Texture, rel))
        m_allIcons.insert_or_assign(r.id, SpriteOf(*texture));
}

}  // namespace

void Init() {
    for (int n = 0; n <= 5; ++n)
        LoadIcon(kDecorateTypeIconBase + n, "Sprites", "shop_icon_decorate", "icon_decorate_type_" + std::to_string(n));
}

void LoadIcon(std::string_view id, std::string_view foldername, std::string_view bundlename, std::string_view texname) {
    Request r{std::string(id), std::string(foldername), std::string(bundlename), std::string(texname)};
    if (AssetLoader::IsDebug()) {
        LoadNow(r);
        return;
    }
    // The same request queued again (a second set-up after a reconnect) is not loaded twice.
    if (!m_queued.insert(QueueKey(r)).second) return;
    m_loadList.push_back(std::move(r));
    // With more than one request a load is already under way, and OnArrived will reach this one.
    if (m_loadList.size() == 1) StartHead();
}

void LoadIcon(std::int64_t id, std::string_view foldername, std::string_view bundlename, std::string_view texname) {
    LoadIcon(std::to_string(id), foldername, bundlename, texname);
}

const Sprite* GetIconById(std::string_view id) {
    auto it = m_allIcons.find(id);
    return it == m_allIcons.end() ? nullptr : &it->second;
}

const Sprite* GetIconById(std::int64_t id) {
    // The longest 64-bit number takes 20 characters with its sign, so the conversion cannot fail.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, id);
    (void)ec;
    return GetIconById(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

std::size_t QueueLength() { return m_loadList.size(); }
std::size_t CachedCount() { return m_allIcons.size(); }

void Reset() {
    m_allIcons.clear();
    m_loadList.clear();
    m_queued.clear();
    m_texToId.clear();
}

}  // namespace IconCtrl
