/*
 * Helpers that find or add the component holding a widget's state, so nothing is kept here between
 * calls. A null object is tolerated: the binding calls log a warning, the others do nothing.
 * Sprites take over the texture's byte pointer, and TextureSize reads the dimensions from those
 * bytes without decoding the image.
 */
#include "platform/UiFuncUtil.h"

#include <cstring>

#include "platform/PlatformLog.h"

namespace {

// The blink flag, as a component so that it lives and dies with its button.
class Flicker : public ComponentOf<Flicker> {
public:
    std::string_view TypeName() const override { return "Flicker"; }
};

// Searches depth first, an object before its children, so a list deep under the first child wins
// over one directly on the second.
InfinityGridLayoutGroup* GroupIn(SceneObject* o) {
    if (!o) return nullptr;
    if (auto* g = o->GetComponent<InfinityGridLayoutGroup>()) return g;
    for (std::size_t i = 0; i < o->ChildCount(); ++i)
        if (auto* g = GroupIn(o->Child(i))) return g;
    return nullptr;
}

}  // namespace

namespace UiFuncUtil {

void AddUIButtonOnclick(SceneObject* button, WidgetHandler handler) {
    if (!button) {
        PlatformLog::Write(PlatformLog::Level::Warn, "click bound to a missing button");
        return;
    }
    button->GetOrAddComponent<Button>().SetOnClick(std::move(handler));  // a disabled one still takes no click
}

void SetButtonEnabled(SceneObject* button, bool enabled) {
    if (!button) return;
    auto& b = button->GetOrAddComponent<Button>();
    b.interactable = enabled;
    if (!enabled) b.SetOnClick(nullptr);
    if (auto* img = button->GetComponent<Image>()) img->material = enabled ? "" : kGreyMaterial;
}

bool AddScrollRectCallback(SceneObject* list, InfinityGridLayoutGroup::RowFiller filler) {
    InfinityGridLayoutGroup* g = GroupIn(list);
    if (!g) {
        PlatformLog::Write(PlatformLog::Level::Warn,
                           "no recycled list under " + (list ? list->Path() : std::string("a missing object")));
        return false;
    }
    // The filler is tied to the object the caller passed, even when the group sits deeper.
    g->SetRowFiller(*list, std::move(filler));
    return true;
}

void StartFlicker(SceneObject* button) {
    // Starting twice leaves a single component, so one stop ends it.
    if (button) button->GetOrAddComponent<Flicker>();
}
void StopFlicker(SceneObject* button) {
    if (button) button->RemoveComponent<Flicker>();
}
bool IsFlickering(const SceneObject* button) { return button && button->GetComponent<Flicker>(); }

UiRect CreateRect(float x, float y, float width, float height) { return {x, y, width, height}; }

Sprite SpriteCreate(const AssetLoader::Asset& texture, UiRect rect, Vec2 pivot) {
    return Sprite{texture.name, rect, pivot, texture.bytes};
}

std::optional<std::pair<int, int>> TextureSize(const AssetLoader::Asset& texture) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes reach the end of the height: width lies at 16 to 19, height at 20 to 23.
    if (!texture.bytes || texture.bytes->size() < 24) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(texture.bytes->data());
    if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return std::nullopt;
    auto be32 = [](const unsigned char* p) {
        // Widening before the shift keeps the top byte out of a signed int's sign bit. Bytes 0, 0,
        // 1, 0 give 256.
        return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
               static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    };
    std::uint32_t w = be32(b + 16), h = be32(b + 20);
    // A side of 65536 is still accepted; the bound also makes the casts to int fit.
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return std::nullopt;
    return std::make_pair(static_cast<int>(w), static_cast<int>(h));
}

}  // namespace UiFuncUtil
