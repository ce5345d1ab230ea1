#pragma once
// The headless scene graph: a retained tree of scene objects with transforms, layout
// rectangles and components, built from prefabs and read back exactly by tests.
//
// Ownership: a parent owns its children; the scene owns the root objects. Everyone else holds
// a raw pointer only for the length of a call, or an `ObjectRef` (the object's id) across
// frames. Ids are never reused, so a ref to a destroyed object resolves to null.
//
// Destroy detaches the object at once (refs resolve to null, it leaves its parent and every
// query) but frees its memory only at the end of the current loop pass, so an object may
// destroy itself, or its parent, from inside one of its own callbacks.
//
// Space conventions: the world is the space of the root objects (a root's local values are its
// world values). Cameras look along +z and are not rotated; rotation composes positions only
// about z. Screen points are in device pixels with the origin at the bottom left, y up.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/AssetLoader.h"
#include "platform/VectorMath.h"

class SceneObject;

// A handle that survives its object: Get() is null once the object is destroyed.
struct ObjectRef {
    std::uint64_t id = 0;
    ObjectRef() = default;
    explicit ObjectRef(const SceneObject* obj);
    SceneObject* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectRef&) const = default;
};

// ---- components -------------------------------------------------------------------------

using ComponentType = const void*;
template <typename T>
ComponentType ComponentTypeOf() {
    static const char key = 0;
    return &key;
}

class Component {
public:
    virtual ~Component() = default;
    SceneObject* Owner() const { return m_owner; }
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual std::string_view TypeName() const = 0;
    // Appends " key=value" pairs for the subtree dump.
    virtual void Describe(std::string& out) const { (void)out; }
    // After a clone: refs into the copied subtree are moved onto the copies.
    virtual void RemapRefs(const std::unordered_map<std::uint64_t, std::uint64_t>& ids) { (void)ids; }

private:
    friend class SceneObject;
    friend class SceneGraphAccess;
    SceneObject* m_owner = nullptr;
    ComponentType m_type = nullptr;
};

// CRTP helper: a component copyable by its copy constructor.
template <typename T>
class ComponentOf : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

class Camera : public ComponentOf<Camera> {
public:
    bool orthographic = false;
    float fieldOfView = 60;      // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float orthographicSize = 0;  // half the view height in world units; 0 = fit the canvas it renders
    int cullingMask = -1;        // layer bits it renders
    bool clearNothing = false;

    std::string_view TypeName() const override { return "Camera"; }
    void Describe(std::string& out) const override;

    float Aspect() const;          // screen width / height
    float HalfHeight() const;      // orthographic: the half view height actually used
    Vec3 Position() const;         // world position of the camera's object
    // screen (x, y, z = distance along the view) <-> world
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The screen point on the plane of `rect` (through this camera), in the rect's local space.
    // Null when the view ray runs parallel to that plane or meets it behind the camera.
    std::optional<Vec2> ScreenPointToLocalPointInRectangle(const SceneObject& rect, Vec2 screen) const;
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public ComponentOf<Canvas> {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    ObjectRef renderCamera;  // the object carrying the camera that renders this canvas
    int sortingOrder = 0;
    bool overrideSorting = false;
    bool pixelPerfect = false;

    std::string_view TypeName() const override { return "Canvas"; }
    void Describe(std::string& out) const override;
    void RemapRefs(const std::unordered_map<std::uint64_t, std::uint64_t>& ids) override;
    Camera* RenderCamera() const;
    bool IsRoot() const;  // not nested in another canvas, or overriding its sorting
};

class CanvasScaler : public ComponentOf<CanvasScaler> {
public:
    bool scaleWithScreenSize = true;
    Vec2 referenceResolution{1334, 750};
    bool expand = true;  // expand matching: the whole reference area stays visible
    std::string_view TypeName() const override { return "CanvasScaler"; }
    float ScaleFactor() const;  // screen pixels per canvas unit
};

// A text widget. With `richText` on, every "<...>" in `text` is a markup tag (it shapes the
// text and is not shown), except that the characters of a literal span
// "<noparse>...</noparse>" are shown as they stand; an unclosed "<" is text. With it off the
// text is shown as it stands.
//
// Other players' texts (names, chat lines, community names) are never read as markup: a widget
// that shows only such a text takes it through SetPlainText; a system text that takes one in
// a placeholder takes it through EscapeMarkup, so the system text's own markup still works.
class Text : public ComponentOf<Text> {
public:
    std::string text;
    Color color;
    std::string font;
    int fontSize = 24;
    bool richText = true;  // markup is kept in `text` as given
    bool raycastTarget = false;

    std::string_view TypeName() const override { return "Text"; }
    void Describe(std::string& out) const override;
    // Width the text needs on one line: half the font size per narrow character, the full
    // size per wide (CJK) one; rich-text tags take no room.
    float PreferredWidth() const;
    // The characters the widget shows: the text without its tags (literal spans as they
    // stand) with rich text on, else the text.
    std::string ShownText() const;

    // Shows another player's text as it stands: sets the text with markup off.
    void SetPlainText(std::string_view s);
    // Sets a text whose markup is read (a system text, other players' texts in it escaped).
    void SetRichText(std::string_view s);
    // `s` as a rich text shows it: as it stands, each "<" in a literal span.
    static std::string EscapeMarkup(std::string_view s);
};

// Measures a text shown as it stands (markup off) one whole character at a time, as
// Text::PreferredWidth counts it: after each step Width() is the width of what was added so far.
// A text can be measured after each of its characters in one pass (what fitting a text to a
// width needs), and a copy of the meter measures that prefix with something after it.
class TextMeter {
public:
    explicit TextMeter(int fontSize) : m_fontSize(fontSize) {}
    // Adds the whole character of `s` that starts at byte `at` (< s.size()), read as it stands
    // in `s`; a byte that starts no whole character is one. Answers the byte just past it.
    std::size_t AddCharacter(std::string_view s, std::size_t at);
    // Adds every character of `s`.
    void Add(std::string_view s);
    float Width() const { return m_width; }

private:
    int m_fontSize;
    float m_width = 0;
};

// In the header: fitting a text to a width calls it once per character of the text.
inline std::size_t TextMeter::AddCharacter(std::string_view s, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    const unsigned c = b[at];
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A broken sequence (cut short, or a byte after the lead that does not continue it): its
    // lead byte is one character, and what follows is read on its own.
    for (std::size_t k = 1; k < len; ++k)
        if (at + k >= n || (b[at + k] & 0xc0) != 0x80) len = 1;
    unsigned cp = c;
    if (len > 1) {
        cp = c & (0x7f >> len);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (b[at + k] & 0x3f);
    }
    if (cp != '\n' && cp != '\r') m_width += static_cast<float>(m_fontSize) * (cp >= 0x2E80 ? 1.0f : 0.5f);
    return at + len;
}

class Image : public ComponentOf<Image> {
public:
    std::string sprite;
    Color color;
    float fillAmount = 1;
    bool raycastTarget = true;
    std::string material;  // "" = default

    std::string_view TypeName() const override { return "Image"; }
    void Describe(std::string& out) const override;
};

class Slider : public ComponentOf<Slider> {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    std::function<void(float)> onValueChanged;  // not copied by a clone

    Slider() = default;
    Slider(const Slider& o);
    std::string_view TypeName() const override { return "Slider"; }
    void Describe(std::string& out) const override;
    float Value() const { return m_value; }
    void SetValue(float v);  // clamped (and rounded for whole numbers); notifies on change
    void SetValueWithoutNotify(float v);

private:
    float m_value = 0;
};

class Button : public ComponentOf<Button> {
public:
    using Handler = std::function<void(SceneObject&)>;
    bool interactable = true;

    Button() = default;
    Button(const Button& o);  // handlers are bound at run time and are not copied
    std::string_view TypeName() const override { return "Button"; }
    void Describe(std::string& out) const override;
    void SetOnClick(Handler h) { m_onClick = std::move(h); }  // replaces; empty removes
    bool HasOnClick() const { return static_cast<bool>(m_onClick); }
    // A click as the input system delivers it: only when active and interactable.
    bool Click();

private:
    Handler m_onClick;
};

class ScrollView : public ComponentOf<ScrollView> {
public:
    ObjectRef content;
    bool horizontal = false, vertical = true;
    Vec2 normalizedPosition{0, 1};
    std::string_view TypeName() const override { return "ScrollView"; }
    void Describe(std::string& out) const override;
    void RemapRefs(const std::unordered_map<std::uint64_t, std::uint64_t>& ids) override;
};

class InputField : public ComponentOf<InputField> {
public:
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // code points; 0 = none
    std::function<void(const std::string&)> onValueChanged, onEndEdit;  // not copied

    InputField() = default;
    InputField(const InputField& o);
    std::string_view TypeName() const override { return "InputField"; }
    void Describe(std::string& out) const override;
    // Player typing: cut to the character limit at a code-point boundary, then notified.
    void Type(std::string_view value);
    void EndEdit();
};

class AudioListener : public ComponentOf<AudioListener> {
public:
    std::string_view TypeName() const override { return "AudioListener"; }
};

class EventSystem : public ComponentOf<EventSystem> {
public:
    bool touchInput = false;  // touches on a mobile device; otherwise mouse and keyboard
    std::string_view TypeName() const override { return "EventSystem"; }
    void Describe(std::string& out) const override;
};

// ---- the layout rectangle -------------------------------------------------------------

struct RectData {
    Vec3 anchoredPosition;  // pivot relative to the anchors' reference point; z is local z
    Vec2 sizeDelta{100, 100};
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
};

// ---- scene objects ----------------------------------------------------------------------

class SceneObject {
public:
    explicit SceneObject(std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::uint64_t Id() const { return m_id; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    bool Destroyed() const { return m_destroyed; }

    // hierarchy
    SceneObject* Parent() const { return m_parent; }
    std::size_t ChildCount() const { return m_children.size(); }
    SceneObject* Child(std::size_t i) const { return i < m_children.size() ? m_children[i].get() : nullptr; }
    // Moves this object under `parent` (null: a root), last among its siblings. With
    // worldPositionStays the world position and scale are kept, otherwise the local values.
    // Refused (false, logged) when `parent` is this object or one of its descendants.
    bool SetParent(SceneObject* parent, bool worldPositionStays = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Relative path of descendants ("a/b"), inactive ones included; null when missing.
    SceneObject* Find(std::string_view path) const;
    std::string Path() const;  // names from the root, joined by "/"
    bool IsChildOf(const SceneObject& ancestor) const;  // itself or a descendant of it

    // activity
    bool ActiveSelf() const { return m_active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool on) { m_active = on; }

    // transform
    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 p);
    Vec3 LocalEulerAngles() const { return m_euler; }
    void SetLocalEulerAngles(Vec3 e) { m_euler = e; }
    Vec3 LocalScale() const { return m_scale; }
    void SetLocalScale(Vec3 s) { m_scale = s; }
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    Vec3 LossyScale() const;
    float WorldRotationZ() const;  // degrees
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // layout rectangle (objects made from a prefab node with "rect", or by EnsureRect)
    bool HasRect() const { return m_rect.has_value(); }
    RectData& EnsureRect();
    const RectData* Rect() const { return m_rect ? &*m_rect : nullptr; }
    Vec2 AnchoredPosition() const;
    Vec3 AnchoredPosition3D() const;
    void SetAnchoredPosition(Vec2 p);
    void SetAnchoredPosition3D(Vec3 p);
    Vec2 SizeDelta() const;
    void SetSizeDelta(Vec2 s);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 pivot);
    Vec2 OffsetMin() const;  // lower-left corner relative to the lower-left anchor
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // The rectangle's size and its lower-left corner in local space (pivot at the origin).
    Vec2 RectSize() const;
    Vec2 RectMin() const;
    bool RectContainsLocal(Vec2 local) const;  // borders included

    // components
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c), ComponentTypeOf<T>());
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (c->m_type == ComponentTypeOf<T>()) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <typename T>
    T& GetOrAddComponent() {
        if (T* c = GetComponent<T>()) return *c;
        return AddComponent<T>();
    }
    // Nearest component of type T on this object or an ancestor.
    template <typename T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->m_parent)
            if (T* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    template <typename T>
    bool RemoveComponent() {
        for (auto it = m_components.begin(); it != m_components.end(); ++it)
            if ((*it)->m_type == ComponentTypeOf<T>()) {
                m_components.erase(it);
                return true;
            }
        return false;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

private:
    friend class SceneGraphAccess;
    void Attach(std::unique_ptr<Component> c, ComponentType type);
    Vec3 AnchorReference() const;  // the anchors' reference point in the parent's space

    std::uint64_t m_id;
    // The position first, held in place: a farm's culling pass reads it for every farm object.
    std::optional<RectData> m_rect;
    Vec3 m_position;  // local position, when the object has no layout rectangle
    std::string m_name;
    SceneObject* m_parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Vec3 m_euler;
    Vec3 m_scale = Vec3::One();
    int m_layer = 0;
    bool m_active = true;
    bool m_destroyed = false;
};

// ---- the scene --------------------------------------------------------------------------

namespace SceneGraph {

// A new object under `parent` (null: a new root), last among its siblings.
SceneObject& Create(std::string name, SceneObject* parent = nullptr);
SceneObject* Resolve(std::uint64_t id);

// "A/B/C" walks from the root named A (a leading "/" is allowed); a name without "/" finds
// the first active object of that name anywhere, in tree order. Null when missing.
SceneObject* Find(std::string_view path);
std::size_t RootCount();
SceneObject* Root(std::size_t i);

// Deep copy of `source` (components, rectangles, inactive parts; refs into the copied subtree
// point at the copies), placed under `parent` (null: a root) with the source's local values.
SceneObject& Clone(const SceneObject& source, SceneObject* parent = nullptr);

// Detaches `obj` and its subtree now; the memory goes at the end of the loop pass.
void Destroy(SceneObject* obj);
// Frees what Destroy detached (also run at the end of every pass that destroyed something).
void CollectDestroyed();

// The prefab tree of a Prefab asset, parsed once per asset contents and cached. Null (with an
// error log naming the asset and the position) when the document is not a valid prefab.
const SceneObject* PrefabTemplate(const AssetLoader::Asset& asset);
// A new instance of the prefab, named after the asset, under `parent`. Null when invalid.
SceneObject* Instantiate(const AssetLoader::Asset& asset, SceneObject* parent = nullptr);
// Parses prefab JSON into a detached tree (not part of the scene); `origin` names it in logs.
std::unique_ptr<SceneObject> ParsePrefab(std::string_view json, std::string_view origin);

// Components named in prefabs: a factory adds the component described by `props`.
class ComponentProps {
public:
    virtual ~ComponentProps() = default;
    virtual std::optional<double> Number(std::string_view key) const = 0;
    virtual std::optional<std::string> String(std::string_view key) const = 0;
    virtual std::optional<bool> Bool(std::string_view key) const = 0;
    // Arrays of numbers ([x, y], [x, y, z], [r, g, b, a]); empty when missing.
    virtual std::vector<double> Numbers(std::string_view key) const = 0;
};
using ComponentFactory = std::function<void(SceneObject&, const ComponentProps&)>;
void RegisterComponent(std::string typeName, ComponentFactory factory);

// The subtree as text, one object a line, indented by depth: name, "(inactive)" when its
// own flag is off, then its components with their key values.
std::string Dump(const SceneObject& root);

// Sorting order of the canvas that draws `obj` (nearest root canvas above it; 0 without one).
int SortingOrderOf(const SceneObject& obj);
// Every active object in draw order (back to front): by canvas sorting order, then in tree
// order (a parent before its children, an earlier sibling before a later one).
std::vector<SceneObject*> DrawOrder();
// Negative when `a` draws below `b`, positive above, 0 for the same object.
int CompareDrawOrder(const SceneObject& a, const SceneObject& b);

// Active objects whose rectangle contains the screen point and that take pointer input (an
// interactable button, or a raycast-target image or text), front first. Each is tested through
// the camera of its canvas (screen-space-overlay canvases map screen pixels by their scaler).
std::vector<SceneObject*> RaycastUI(Vec2 screen);

// Drops the whole scene and the prefab cache (tests).
void Reset();

}  // namespace SceneGraph
