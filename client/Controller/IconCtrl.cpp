#include "Controller/IconCtrl.h"

#include <charconv>
#include <deque>
#include <string>
#include <unordered_map>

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

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

std::unordered_map<std::string, Sprite, TextHash, std::equal_to<>> m_allIcons;
std::deque<Request> m_loadList;  // the head is the one being loaded
std::unordered_map<std::string, std::string> m_texToId;

// Width and height from a PNG header; 0 x 0 for anything else.
void ReadSize(const std::string& bytes, int& w, int& h) {
    w = h = 0;
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return;
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    w = be32(16);
    h = be32(20);
}

Sprite SpriteOf(const AssetLoader::Asset& texture) {
    Sprite s;
    s.texture = texture.bundle + "/" + texture.name;
    if (texture.bytes) ReadSize(*texture.bytes, s.width, s.height);
    return s;
}

void StartHead();

void OnArrived(const std::vector<AssetLoader::Asset>& assets) {
    if (assets.empty()) return;
    const AssetLoader::Asset& texture = assets.front();
    auto it = m_texToId.find(texture.name);
    if (it == m_texToId.end()) return;
    std::string id = std::move(it->second);
    m_texToId.erase(it);
    m_allIcons.insert_or_assign(id, SpriteOf(texture));
    for (auto q = m_loadList.begin(); q != m_loadList.end(); ++q) {
        if (q->id == id) {
            m_loadList.erase(q);
            break;
        }
    }
    StartHead();
}

void StartHead() {
    while (!m_loadList.empty()) {
        const Request& head = m_loadList.front();
        if (AssetLoader::IsSafeName(head.bundlename) && AssetLoader::IsSafeName(head.texname)) {
            m_texToId[head.texname] = head.id;
            AssetLoader::Load(AssetLoader::AssetKind::Texture, head.bundlename, head.texname, OnArrived);
            return;
        }
        // A name the loader refuses would never answer and stop the queue behind it.
        logError("IconCtrl: refused icon texture " + head.bundlename + "/" + head.texname);
        m_loadList.pop_front();
    }
}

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
    for (const auto& q : m_loadList)
        if (q == r) return;
    m_loadList.push_back(std::move(r));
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
    m_texToId.clear();
}

}  // namespace IconCtrl
