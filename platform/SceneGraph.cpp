/*
 * Keeps a tree of named objects with transforms, layout rectangles and components, and builds such
 * trees from JSON prefabs. Parents own their children and m_roots owns the top level, while m_live
 * maps ids to objects so that an ObjectRef can outlast its target. ParsePrefab builds a detached
 * template; Instantiate clones it into the scene, and refs inside the clone are turned to the
 * clone's own objects. Destroy takes a subtree out of the scene at once, but its memory is freed
 * later from the host loop. Drawing order and UI hits are worked out from the tree on each call.
 */
#include "platform/SceneGraph.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/AppEnvironment.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneComponents.h"

namespace {

// Declared first so that it outlives the objects below when the process ends.
std::unordered_map<std::uint64_t, SceneObject*> m_live;
// Starts at 1 because 0 is the id of a null ref. Ids are not reused, so an old ref cannot come to
// mean a newer object.
std::uint64_t m_nextId = 1;

std::vector<std::unique_ptr<SceneObject>> m_roots;
// Destroyed trees wait here, so that a handler still running on one of their objects does not lose
// it midway.
std::vector<std::unique_ptr<SceneObject>> m_destroyed;
// The frame in which a collection was last posted; all bits set means that none is waiting.
std::uint64_t m_collectFrame = ~0ull;

struct CachedPrefab {
    std::shared_ptr<const std::string> bytes;  // keeps the key alive
    std::unique_ptr<SceneObject> tree;         // null when the document is invalid
};
// Keyed by the address of the bytes, not by their content. Since each entry holds its bytes, no
// other document can turn up at the same address.
std::map<const std::string*, CachedPrefab> m_prefabs;

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Vec2 ScreenSize() {
    const auto& s = AppEnvironment::Get();
    // At least 1 by 1, so the divisions by the screen size further down cannot meet a zero.
    return {static_cast<float>(std::max(1, s.screenWidth)), static_cast<float>(std::max(1, s.screenHeight))};
}

// Turns counterclockwise in the x-y plane and keeps z: (1, 0) by 90 degrees gives (0, 1).
Vec3 RotateZ(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// An axis scaled to zero cannot be undone; mapping it to 0 keeps infinities and NaN from a zero
// divisor out of positions.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }

void AppendFloat(std::string& out, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    out += buf;
}

void AppendColor(std::string& out, const Color& c) {
    out += '(';
    AppendFloat(out, c.r);
    out += ',';
    AppendFloat(out, c.g);
    out += ',';
    AppendFloat(out, c.b);
    out += ',';
    AppendFloat(out, c.a);
    out += ')';
}

// Line feeds are escaped too, so that an object stays on one line of a dump.
void AppendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        if (ch == '\n') {
            out += "\\n";
            continue;
        }
        out += ch;
    }
    out += '"';
}

void RemapRef(ObjectRef& ref, const std::unordered_map<std::uint64_t, std::uint64_t>& ids) {
    auto it = ids.find(ref.id);
    // An id that is not in the map belongs to an object outside the cloned tree, and such a ref
    // keeps its target.
    if (it != ids.end()) ref.id = it->second;
}

// The canvas that is not inside another canvas: it decides camera and render mode.
const Canvas* OutermostCanvas(const SceneObject& obj) {
    const Canvas* found = nullptr;
    // Walks all the way up and lets later finds replace earlier ones, so the canvas nearest the
    // root wins.
    for (const SceneObject* o = &obj; o; o = o->Parent())
        if (const Canvas* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

float CanvasScale(const SceneObject& canvasObj) {
    if (const auto* scaler = canvasObj.GetComponent<CanvasScaler>()) return scaler->ScaleFactor();
    return 1;
}

// A root canvas in screen space takes its rectangle from the screen.
bool IsScreenCanvas(const SceneObject& obj) {
    const Canvas* c = obj.GetComponent<Canvas>();
    // A canvas with a parent is laid out like any other rectangle, whatever its render mode.
    return c && c->renderMode != RenderMode::WorldSpace && obj.Parent() == nullptr;
}

}  // namespace

// ---- refs ----------------------------------------------------------------------------------

ObjectRef::ObjectRef(const SceneObject* obj) : id(obj ? obj->Id() : 0) {}
// Looks the id up on each call and gives null once the object is destroyed, so keep the ref and
// not the pointer across frames.
SceneObject* ObjectRef::Get() const { return SceneGraph::Resolve(id); }

// ---- components ----------------------------------------------------------------------------

void Camera::Describe(std::string& out) const {
    out += orthographic ? " ortho" : " fov=";
    if (!orthographic) AppendFloat(out, fieldOfView);
    out += " near=";
    AppendFloat(out, nearClip);
    out += " far=";
    AppendFloat(out, farClip);
}

float Camera::Aspect() const {
    Vec2 s = ScreenSize();
    return s.x / s.y;
}

// Half the visible height in world units: the set size if there is one, else half the height of
// the canvas above that draws through this camera, else half the screen in pixels. A screen 720
// high then gives 360.
float Camera::HalfHeight() const {
    if (orthographicSize > 0) return orthographicSize;
    if (const SceneObject* me = Owner()) {
        for (const SceneObject* o = me; o; o = o->Parent()) {
            const Canvas* c = o->GetComponent<Canvas>();
            if (c && c->renderCamera.id == me->Id()) return o->RectSize().y * 0.5f * o->LossyScale().y;
        }
    }
    return ScreenSize().y * 0.5f;
}

Vec3 Camera::Position() const { return Owner() ? Owner()->WorldPosition() : Vec3{}; }

// The z of the input is the distance in front of the camera, which is taken to look along +z
// without rotation. Screen x and y first become -1 to 1, with 0 at the centre.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = ScreenSize();
    float nx = screen.x / size.x * 2 - 1, ny = screen.y / size.y * 2 - 1;
    Vec3 pos = Position();
    if (orthographic) {
        float h = HalfHeight();
        // With a 1280 by 720 screen and a half height of 360, x = 960 gives nx = 0.5 and a point
        // 320 units right of the camera.
        return pos + Vec3{nx * h * Aspect(), ny * h, screen.z};
    }
    float t = std::tan(fieldOfView * 0.5f * kDegToRad);
    // The visible size grows with distance: at a field of view of 90 degrees t is 1, so at
    // distance 10 the top edge is 10 above the centre.
    return pos + Vec3{nx * t * Aspect(), ny * t, 1} * screen.z;
}

// The inverse of ScreenToWorldPoint. The result's z is again the distance, so for points in front
// of the camera it can be passed back to get the same point.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 size = ScreenSize();
    Vec3 rel = world - Position();
    float nx, ny;
    if (orthographic) {
        float h = HalfHeight();
        nx = SafeDiv(rel.x, h * Aspect());
        ny = SafeDiv(rel.y, h);
    } else {
        float t = std::tan(fieldOfView * 0.5f * kDegToRad);
        // A point in the camera's own plane has rel.z = 0, and SafeDiv then puts it at the centre
        // of the screen.
        nx = SafeDiv(rel.x, rel.z * t * Aspect());
        ny = SafeDiv(rel.y, rel.z * t);
    }
    return {(nx + 1) * 0.5f * size.x, (ny + 1) * 0.5f * size.y, rel.z};
}

// Finds where the screen point meets the plane at the rectangle's world z, then expresses it in
// the rectangle's own units, measured from its pivot. For a perspective camera a plane at or
// behind the camera gives nothing.
std::optional<Vec2> Camera::ScreenPointToLocalPointInRectangle(const SceneObject& rect, Vec2 screen) const {
    float planeZ = rect.WorldPosition().z;
    float depth = planeZ - Position().z;
    if (!orthographic && depth <= 0) return std::nullopt;
    Vec3 world = ScreenToWorldPoint({screen.x, screen.y, depth});
    Vec3 local = rect.InverseTransformPoint(world);
    return Vec2{local.x, local.y};
}

void Canvas::Describe(std::string& out) const {
    out += " order=" + std::to_string(sortingOrder);
    if (overrideSorting) out += " override";
    // Tests the id and not the object, so that a destroyed camera shows as gone and differs from a
    // camera that was not set.
    if (renderCamera.id) {
        out += " camera=";
        SceneObject* cam = renderCamera.Get();
        out += cam ? cam->Name() : "<gone>";
    }
}

void Canvas::RemapRefs(const std::unordered_map<std::uint64_t, std::uint64_t>& ids) { RemapRef(renderCamera, ids); }

Camera* Canvas::RenderCamera() const {
    SceneObject* o = renderCamera.Get();
    return o ? o->GetComponent<Camera>() : nullptr;
}

// A root here is a canvas with its own place in the sorting: one that overrides it, or one with no
// canvas above. OutermostCanvas ignores the override and can therefore give a different canvas.
bool Canvas::IsRoot() const {
    if (overrideSorting || !Owner()) return true;
    for (const SceneObject* o = Owner()->Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

// Screen pixels per layout unit. For a reference of 1920 by 1080 on a 1280 by 1080 screen the
// ratios are 0.667 and 1: expand takes 0.667, so the whole reference fits and the layout grows to
// 1920 by 1620; otherwise 1 is used and the width is cut.
float CanvasScaler::ScaleFactor() const {
    if (!scaleWithScreenSize || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    Vec2 s = ScreenSize();
    float kx = s.x / referenceResolution.x, ky = s.y / referenceResolution.y;
    return expand ? std::min(kx, ky) : std::max(kx, ky);
}

void Text::Describe(std::string& out) const {
    out += " text=";
    AppendQuoted(out, text);
    if (!(color == Color::White())) {
        out += " color=";
        AppendColor(out, color);
    }
    if (!font.empty()) out += " font=" + font;
}

namespace {

constexpr std::string_view kLiteralOpen = "<noparse>";
constexpr std::string_view kLiteralClose = "</noparse>";

// Calls `shown(begin, length)` for each run of shown characters of a text: with rich text on,
// tags are skipped and literal spans give their contents.
template <class F>
void ForEachShownRun(std::string_view text, bool richText, F&& shown) {
    if (!richText) {
        shown(std::size_t{0}, text.size());
        return;
    }
    // Start of the shown text not yet passed on; each tag passes it on and moves it past itself.
    std::size_t run = 0;
    // A letter at 0, a three-character tag at 1 and a letter at 4 give the runs (0, 1) and (4, 1).
    // A run can be empty, for example between two adjacent tags.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // Must come before the general tag case, which would skip the opening marker alone and
        // then treat brackets inside the literal as tags. An opening marker without its closing
        // one does fall through to that case.
        if (text.substr(i, kLiteralOpen.size()) == kLiteralOpen) {
            const std::size_t begin = i + kLiteralOpen.size();
            const std::size_t close = text.find(kLiteralClose, begin);
            if (close != std::string_view::npos) {
                shown(run, i - run);
                shown(begin, close - begin);
                i = run = close + kLiteralClose.size();
                continue;
            }
        }
        const std::size_t close = text.find('>', i);
        if (close == std::string_view::npos) break;  // an unclosed bracket is text, to the end
        shown(run, i - run);
        i = run = close + 1;
    }
    shown(run, text.size() - run);
}

}  // namespace

// One meter takes all the runs in turn, so tags add no width.
float Text::PreferredWidth() const {
    TextMeter meter(fontSize);
    ForEachShownRun(text, richText, [&](std::size_t from, std::size_t count) {
        meter.Add(std::string_view(text).substr(from, count));
    });
    return meter.Width();
}

void TextMeter::Add(std::string_view s) {
    // AddCharacter gives the index where the next character starts; the loop relies on it moving
    // forward.
    for (std::size_t i = 0; i < s.size();) i = AddCharacter(s, i);
}

std::string Text::ShownText() const {
    std::string out;
    ForEachShownRun(text, richText, [&](std::size_t from, std::size_t count) { out.append(text, from, count); });
    return out;
}

// Switching rich text off is what makes brackets show as typed, so this suits text that comes from
// a user or a server.
void Text::SetPlainText(std::string_view s) {
    text = std::string(s);
    richText = false;
}

void Text::SetRichText(std::string_view s) {
    text = std::string(s);
    richText = true;
}

// Wraps each opening bracket in a literal span of its own. One span around the whole text would
// end early if the text itself held the closing marker.
std::string Text::EscapeMarkup(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '<') {
            out += kLiteralOpen;
            out += '<';
            out += kLiteralClose;
        } else {
            out += c;
        }
    }
    return out;
}

void Image::Describe(std::string& out) const {
    out += " sprite=";
    out += sprite.empty() ? "-" : sprite;
    if (!(color == Color::White())) {
        out += " color=";
        AppendColor(out, color);
    }
    if (fillAmount != 1) {
        out += " fill=";
        AppendFloat(out, fillAmount);
    }
    if (!material.empty()) out += " material=" + material;
}

// Copies the range, the flags and the value but not onValueChanged, so a clone does not report to
// the original's listener.
Slider::Slider(const Slider& o)
    : ComponentOf<Slider>(o),
      minValue(o.minValue),
      maxValue(o.maxValue),
      wholeNumbers(o.wholeNumbers),
      interactable(o.interactable),
      m_value(o.m_value) {}

void Slider::Describe(std::string& out) const {
    out += " value=";
    AppendFloat(out, m_value);
}

// Accepts the bounds in either order. NaN becomes the lower bound, because clamping would let it
// through.
void Slider::SetValueWithoutNotify(float v) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // With a range of 0 to 10, 7.6 is stored as 8; halves go away from zero, so 2.5 becomes 3.
    if (wholeNumbers) v = std::round(v);
    m_value = v;
}

void Slider::SetValue(float v) {
    float before = m_value;
    SetValueWithoutNotify(v);
    // Compares what was stored, not what was asked for: a whole-number slider at 8 that is set to
    // 8.3 stays at 8 and calls nobody.
    if (m_value == before || !onValueChanged) return;
    auto cb = onValueChanged;  // the callback may replace itself or destroy the slider
    cb(m_value);
}

// The click handler stays with the original; a cloned button has to be bound again.
Button::Button(const Button& o) : ComponentOf<Button>(o), interactable(o.interactable) {}

void Button::Describe(std::string& out) const {
    if (!interactable) out += " disabled";
    if (m_onClick) out += " bound";
}

// True when a handler ran. A button that is disabled, unbound, or under an inactive or destroyed
// object does nothing and gives false.
bool Button::Click() {
    SceneObject* me = Owner();
    if (!me || !interactable || !me->ActiveInHierarchy() || !m_onClick) return false;
    auto handler = m_onClick;  // the handler may rebind the button or destroy it
    handler(*me);
    return true;
}

void ScrollView::Describe(std::string& out) const {
    out += " pos=(";
    AppendFloat(out, normalizedPosition.x);
    out += ',';
    AppendFloat(out, normalizedPosition.y);
    out += ')';
}

void ScrollView::RemapRefs(const std::unordered_map<std::uint64_t, std::uint64_t>& ids) { RemapRef(content, ids); }

InputField::InputField(const InputField& o)
    : ComponentOf<InputField>(o), text(o.text), placeholder(o.placeholder), characterLimit(o.characterLimit) {}

void InputField::Describe(std::string& out) const {
    out += " text=";
    AppendQuoted(out, text);
}

void InputField::Type(std::string_view value) {
    std::string v(value);
    // The limit counts characters, not bytes, and 0 or less means no limit.
    if (characterLimit > 0) {
        int count = 0;
        std::size_t i = 0;
        while (i < v.size()) {
            if (count == characterLimit) break;
            unsigned char c = static_cast<unsigned char>(v[i]);
            // The lead byte tells the length of a UTF-8 character; a byte that cannot lead one
            // counts as a character by itself. With a limit of 2, a two-byte letter followed by
            // "ab" is cut after byte 3.
            std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
            // A character cut off at the end of the input must not carry the index past it, or
            // resize would add zero bytes.
            i = std::min(v.size(), i + len);
            ++count;
        }
        v.resize(i);
    }
    if (v == text) return;
    text = std::move(v);
    // Copies of the callback and the text: the callback may replace itself or destroy the field.
    if (auto cb = onValueChanged) cb(std::string(text));
}

void InputField::EndEdit() {
    // Runs whether or not the text changed, unlike the callback in Type.
    if (auto cb = onEndEdit) cb(std::string(text));
}

void EventSystem::Describe(std::string& out) const { out += touchInput ? " touch" : " mouse"; }

// ---- scene objects -------------------------------------------------------------------------

SceneObject::SceneObject(std::string name) : m_id(m_nextId++), m_name(std::move(name)) { m_live[m_id] = this; }

SceneObject::~SceneObject() {
    // Children go first, while this object is still whole. MarkDestroyed has already taken
    // destroyed objects out of m_live, hence the check below.
    m_children.clear();
    if (!m_destroyed) m_live.erase(m_id);
}

void SceneObject::Attach(std::unique_ptr<Component> c, ComponentType type) {
    // The owner is set here, after the component was built, so a component's constructor cannot
    // rely on it.
    c->m_owner = this;
    c->m_type = type;
    m_components.push_back(std::move(c));
}

// An object counts as its own child. SetParent needs this to refuse an object as its own parent.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->m_parent)
        if (o == &ancestor) return true;
    return false;
}

// An object is active only if its whole chain of parents is, so switching off one parent hides the
// subtree while the flags below it stay.
bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->m_parent)
        if (!o->m_active) return false;
    return !m_destroyed;
}

// Moves and copies whole subtrees. Between Detach and AttachTo the returned pointer is the sole
// owner, so dropping it frees the tree.
class SceneGraphAccess {
public:
    static std::vector<std::unique_ptr<SceneObject>>& Siblings(SceneObject& o) {
        return o.m_parent ? o.m_parent->m_children : m_roots;
    }
    static std::unique_ptr<SceneObject> Detach(SceneObject& o) {
        auto& list = Siblings(o);
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
        if (it == list.end()) return nullptr;  // a detached tree (a prefab template) is not ours to move
        // Moved out before the erase, which would otherwise delete the object.
        std::unique_ptr<SceneObject> owned = std::move(*it);
        list.erase(it);
        o.m_parent = nullptr;
        return owned;
    }
    static void AttachTo(std::unique_ptr<SceneObject> o, SceneObject* parent) {
        o->m_parent = parent;
        (parent ? parent->m_children : m_roots).push_back(std::move(o));
    }
    // Takes the whole subtree out of m_live, so refs to any part of it give null from now on,
    // although the memory stays until the next collection.
    static void MarkDestroyed(SceneObject& o) {
        o.m_destroyed = true;
        m_live.erase(o.m_id);
        for (auto& c : o.m_children) MarkDestroyed(*c);
    }
    // Each copy gets a new id and notes old to new in ids. The copied components still hold the
    // old ids until Remap runs, which has to wait for the whole tree because a ref may name an
    // object that is copied later.
    static std::unique_ptr<SceneObject> CloneTree(const SceneObject& src,
                                                  std::unordered_map<std::uint64_t, std::uint64_t>& ids) {
        auto copy = std::make_unique<SceneObject>(src.m_name);
        ids[src.m_id] = copy->m_id;
        copy->m_layer = src.m_layer;
        copy->m_active = src.m_active;
        copy->m_position = src.m_position;
        copy->m_euler = src.m_euler;
        copy->m_scale = src.m_scale;
        copy->m_rect = src.m_rect;
        copy->m_components.reserve(src.m_components.size());
        for (auto& c : src.m_components) copy->Attach(c->Clone(), c->m_type);
        copy->m_children.reserve(src.m_children.size());
        for (auto& child : src.m_children) {
            auto cc = CloneTree(*child, ids);
            cc->m_parent = copy.get();
            copy->m_children.push_back(std::move(cc));
        }
        return copy;
    }
    static void Remap(SceneObject& o, const std::unordered_map<std::uint64_t, std::uint64_t>& ids) {
        for (auto& c : o.m_components) c->RemapRefs(ids);
        for (auto& child : o.m_children) Remap(*child, ids);
    }
};

// Refuses a destroyed object, a destroyed parent, and a parent inside the object's own subtree,
// which would make a loop. A null parent makes the object a root. Even under the same parent the
// object moves to the end of the list.
bool SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (m_destroyed || (parent && (parent->IsChildOf(*this) || parent->m_destroyed))) {
        PlatformLog::Write(PlatformLog::Level::Error, "refused to parent " + m_name + " under " +
                                                          (parent ? parent->m_name : std::string("-")));
        return false;
    }
    // Read before Detach, which clears the parent and so changes all three values.
    Vec3 world = WorldPosition(), lossy = LossyScale();
    float rotZ = WorldRotationZ();
    auto owned = SceneGraphAccess::Detach(*this);
    if (!owned) return false;
    SceneGraphAccess::AttachTo(std::move(owned), parent);
    if (worldPositionStays) {
        Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        // A world scale of 2 under a parent with world scale 4 needs a local scale of 0.5.
        m_scale = {SafeDiv(lossy.x, ps.x), SafeDiv(lossy.y, ps.y), SafeDiv(lossy.z, ps.z)};
        m_euler.z = rotZ - (parent ? parent->WorldRotationZ() : 0.0f);
        SetWorldPosition(world);
    }
    return true;
}

// Also 0 for an object that is in no list, such as the top of a prefab template, so 0 alone does
// not prove that it is first.
int SceneObject::SiblingIndex() const {
    if (m_destroyed) return 0;
    auto& list = SceneGraphAccess::Siblings(const_cast<SceneObject&>(*this));
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    if (m_destroyed) return;
    auto& list = SceneGraphAccess::Siblings(*this);
    int from = SiblingIndex();
    // Catches an object outside the scene, for which SiblingIndex gave 0 without finding it.
    if (from >= static_cast<int>(list.size()) || list[from].get() != this) return;
    // The index is the place after the move: moving A to 2 in A, B, C, D gives B, C, A, D. Values
    // out of range go to the nearest end.
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    auto owned = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(owned));
}

// Follows child names separated by slashes, inactive objects included. At each step the first
// child of that name is taken with no way back: if two children share it, the second is not
// searched.
SceneObject* SceneObject::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const SceneObject* cur = this;
    std::size_t start = 0;
    while (cur && start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        const SceneObject* next = nullptr;
        // An empty part stays where it is, so doubled and trailing slashes do no harm.
        if (part.empty()) {
            next = cur;
        } else {
            for (auto& c : cur->m_children)
                if (c->m_name == part) {
                    next = c.get();
                    break;
                }
        }
        cur = next;
        start = end + 1;
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::Path() const {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = this; o; o = o->m_parent) chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->m_name;
    }
    return out;
}

// transform

Vec3 SceneObject::AnchorReference() const {
    // Anchors are fractions of the parent's rectangle; without one, positions count from the
    // parent's origin.
    if (!m_rect || !m_parent || !m_parent->HasRect()) return {};
    Vec2 ps = m_parent->RectSize(), pmin = m_parent->RectMin();
    const RectData& r = *m_rect;
    // The pivot picks one point between the two anchors. In a parent 200 wide with a centred
    // pivot, anchors 0 and 1 with pivot 0.5 give x = 0, and both anchors at 1 give x = 100.
    float ax = VectorMath::Lerp(r.anchorMin.x, r.anchorMax.x, r.pivot.x);
    float ay = VectorMath::Lerp(r.anchorMin.y, r.anchorMax.y, r.pivot.y);
    return {pmin.x + ps.x * ax, pmin.y + ps.y * ay, 0};
}

// With a rectangle the position is derived, not stored, so resizing the parent can move the object
// without a change to its own data.
Vec3 SceneObject::LocalPosition() const {
    if (!m_rect) return m_position;
    return AnchorReference() + m_rect->anchoredPosition;
}

void SceneObject::SetLocalPosition(Vec3 p) {
    if (!m_rect) {
        m_position = p;
        return;
    }
    m_rect->anchoredPosition = p - AnchorReference();
}

float SceneObject::WorldRotationZ() const {
    float z = 0;
    for (const SceneObject* o = this; o; o = o->m_parent) z += o->m_euler.z;
    return z;
}

// Multiplies the scales axis by axis up the chain and leaves rotation out of it.
Vec3 SceneObject::LossyScale() const {
    Vec3 s = Vec3::One();
    for (const SceneObject* o = this; o; o = o->m_parent) s = s.Scale(o->m_scale);
    return s;
}

// Scales, then rotates, then moves. At (10, 0) with scale 2 and 90 degrees, the local point (1, 0)
// lands on (10, 2).
Vec3 SceneObject::TransformPoint(Vec3 local) const {
    return WorldPosition() + RotateZ(LossyScale().Scale(local), WorldRotationZ());
}

// Undoes TransformPoint in the reverse order. An axis with zero scale gives 0.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    Vec3 v = RotateZ(world - WorldPosition(), -WorldRotationZ());
    Vec3 s = LossyScale();
    return {SafeDiv(v.x, s.x), SafeDiv(v.y, s.y), SafeDiv(v.z, s.z)};
}

// Goes up the tree through TransformPoint on each call; nothing is cached, so a change to an
// ancestor shows at once.
Vec3 SceneObject::WorldPosition() const {
    Vec3 local = LocalPosition();
    return m_parent ? m_parent->TransformPoint(local) : local;
}

void SceneObject::SetWorldPosition(Vec3 p) { SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p); }

// layout rectangle

RectData& SceneObject::EnsureRect() {
    if (!m_rect) {
        // Read before the rectangle exists. SetLocalPosition then stores it relative to the
        // anchors, so the object does not jump.
        Vec3 p = m_position;
        m_rect.emplace();
        SetLocalPosition(p);
    }
    return *m_rect;
}

Vec2 SceneObject::AnchoredPosition() const {
    Vec3 p = AnchoredPosition3D();
    return {p.x, p.y};
}
Vec3 SceneObject::AnchoredPosition3D() const { return m_rect ? m_rect->anchoredPosition : m_position; }
void SceneObject::SetAnchoredPosition(Vec2 p) {
    // Keeps the depth, which a two-dimensional position does not carry.
    Vec3 cur = AnchoredPosition3D();
    SetAnchoredPosition3D({p.x, p.y, cur.z});
}
// As with the other rectangle setters, a plain object gains a rectangle here.
void SceneObject::SetAnchoredPosition3D(Vec3 p) { EnsureRect().anchoredPosition = p; }
Vec2 SceneObject::SizeDelta() const { return m_rect ? m_rect->sizeDelta : Vec2{}; }
void SceneObject::SetSizeDelta(Vec2 s) { EnsureRect().sizeDelta = s; }
// The anchored position and the size stay as stored, so new anchors can move or resize the object.
void SceneObject::SetAnchors(Vec2 min, Vec2 max) {
    RectData& r = EnsureRect();
    r.anchorMin = min;
    r.anchorMax = max;
}
void SceneObject::SetPivot(Vec2 pivot) { EnsureRect().pivot = pivot; }

// The low corner, measured from the anchors. Position 10, size 100 and pivot 0.5 give -40, and
// OffsetMax gives 60.
Vec2 SceneObject::OffsetMin() const {
    if (!m_rect) return {};
    return {m_rect->anchoredPosition.x - m_rect->sizeDelta.x * m_rect->pivot.x,
            m_rect->anchoredPosition.y - m_rect->sizeDelta.y * m_rect->pivot.y};
}
Vec2 SceneObject::OffsetMax() const {
    if (!m_rect) return {};
    return {m_rect->anchoredPosition.x + m_rect->sizeDelta.x * (1 - m_rect->pivot.x),
            m_rect->anchoredPosition.y + m_rect->sizeDelta.y * (1 - m_rect->pivot.y)};
}
void SceneObject::SetOffsetMin(Vec2 v) {
    RectData& r = EnsureRect();
    // Taken before the size changes, since OffsetMin depends on it. Moving the low corner from -40
    // to -20 gives d = 20, size 80 and position 20, and the high corner stays at 60.
    Vec2 d = v - OffsetMin();
    r.sizeDelta = r.sizeDelta - d;
    r.anchoredPosition.x += d.x * (1 - r.pivot.x);
    r.anchoredPosition.y += d.y * (1 - r.pivot.y);
}
void SceneObject::SetOffsetMax(Vec2 v) {
    RectData& r = EnsureRect();
    // The mirror image of SetOffsetMin: moving the high corner from 60 to 80 gives size 120 and
    // position 20, and the low corner stays at -40.
    Vec2 d = v - OffsetMax();
    r.sizeDelta = r.sizeDelta + d;
    r.anchoredPosition.x += d.x * r.pivot.x;
    r.anchoredPosition.y += d.y * r.pivot.y;
}

Vec2 SceneObject::RectSize() const {
    if (IsScreenCanvas(*this)) {
        Vec2 s = ScreenSize();
        float k = CanvasScale(*this);
        // In layout units, not pixels: a 1280 by 720 screen at a scale of 0.5 gives 2560 by 1440.
        return {SafeDiv(s.x, k), SafeDiv(s.y, k)};
    }
    if (!m_rect) return {};
    Vec2 ps = m_parent && m_parent->HasRect() ? m_parent->RectSize() : Vec2{};
    // The size is what the anchors span plus sizeDelta: in a parent 200 wide, anchors 0 and 1 with
    // a delta of -20 give 180. With equal anchors, or no parent rectangle, the delta is the size.
    return {ps.x * (m_rect->anchorMax.x - m_rect->anchorMin.x) + m_rect->sizeDelta.x,
            ps.y * (m_rect->anchorMax.y - m_rect->anchorMin.y) + m_rect->sizeDelta.y};
}

// The low corner seen from the object's own origin, which is its pivot: a width of 200 with pivot
// 0.25 gives -50.
Vec2 SceneObject::RectMin() const {
    Vec2 size = RectSize();
    Vec2 pivot = m_rect ? m_rect->pivot : Vec2{0.5f, 0.5f};
    return {-size.x * pivot.x, -size.y * pivot.y};
}

bool SceneObject::RectContainsLocal(Vec2 local) const {
    Vec2 min = RectMin(), size = RectSize();
    // All four edges count as inside, so two touching rectangles both contain their common edge.
    return local.x >= min.x && local.x <= min.x + size.x && local.y >= min.y && local.y <= min.y + size.y;
}

// ---- the scene -----------------------------------------------------------------------------

namespace SceneGraph {

namespace {
// A new object under a destroyed parent goes with it: it is made as a root and destroyed at
// once, so it never takes part in the scene (a late load for a closed page).
SceneObject& Place(std::unique_ptr<SceneObject> obj, SceneObject* parent) {
    const bool orphan = parent && parent->Destroyed();
    SceneObject& ref = *obj;
    SceneGraphAccess::AttachTo(std::move(obj), orphan ? nullptr : parent);
    // Destroying hands the object to m_destroyed, so the reference returned below stays usable
    // until the next collection.
    if (orphan) Destroy(&ref);
    return ref;
}
}  // namespace

SceneObject& Create(std::string name, SceneObject* parent) {
    return Place(std::make_unique<SceneObject>(std::move(name)), parent);
}

// Objects in detached prefab templates resolve too, since the constructor enters every object in
// m_live.
SceneObject* Resolve(std::uint64_t id) {
    if (!id) return nullptr;
    auto it = m_live.find(id);
    return it == m_live.end() ? nullptr : it->second;
}

namespace {
SceneObject* FindActiveByName(SceneObject& o, std::string_view name) {
    // An inactive object hides its whole subtree from the search.
    if (!o.ActiveSelf()) return nullptr;
    if (o.Name() == name) return &o;
    for (std::size_t i = 0; i < o.ChildCount(); ++i)
        if (SceneObject* f = FindActiveByName(*o.Child(i), name)) return f;
    return nullptr;
}
}  // namespace

// Works in two ways: a bare name is searched through the whole active scene, while a path with a
// slash starts at a root and finds inactive objects as well. One leading slash is ignored.
SceneObject* Find(std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        for (auto& r : m_roots)
            if (SceneObject* f = FindActiveByName(*r, path)) return f;
        return nullptr;
    }
    std::string_view head = path.substr(0, slash), rest = path.substr(slash + 1);
    // Roots that share a name are tried one after another until the rest of the path fits.
    for (auto& r : m_roots)
        if (r->Name() == head)
            if (SceneObject* f = rest.empty() ? r.get() : r->Find(rest)) return f;
    return nullptr;
}

std::size_t RootCount() { return m_roots.size(); }
SceneObject* Root(std::size_t i) { return i < m_roots.size() ? m_roots[i].get() : nullptr; }

// The source may be a live object or a template. Remapping is done before the copy joins the
// scene.
SceneObject& Clone(const SceneObject& source, SceneObject* parent) {
    std::unordered_map<std::uint64_t, std::uint64_t> ids;
    auto copy = SceneGraphAccess::CloneTree(source, ids);
    SceneGraphAccess::Remap(*copy, ids);
    return Place(std::move(copy), parent);
}

// Raw pointers to destroyed objects are invalid after this.
void CollectDestroyed() { m_destroyed.clear(); }

// Does nothing for null, for an object already destroyed, or for the top of a detached tree.
// Otherwise the object leaves its parent at once and stays readable until the collection.
void Destroy(SceneObject* obj) {
    if (!obj || obj->Destroyed()) return;
    auto owned = SceneGraphAccess::Detach(*obj);
    if (!owned) return;
    SceneGraphAccess::MarkDestroyed(*owned);
    m_destroyed.push_back(std::move(owned));
    // The first destroy of a frame posts the collection and later ones in that frame share it.
    if (m_collectFrame != HostLoop::Frame()) {
        m_collectFrame = HostLoop::Frame();
        HostLoop::Post([] {
            // Cleared so that a destroy later in the same frame posts again; otherwise its tree
            // would wait for a destroy in some later frame.
            m_collectFrame = ~0ull;
            CollectDestroyed();
        });
    }
}

// ---- prefabs ---------------------------------------------------------------------------

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

// Reads from the parser's document, which ends with the next parse. A factory must copy the values
// it needs and not keep this object.
class JsonProps : public ComponentProps {
public:
    explicit JsonProps(object obj) : m_obj(obj) {}
    std::optional<double> Number(std::string_view key) const override {
        auto v = m_obj[key];
        if (v.error()) return std::nullopt;
        double d;
        // simdjson's get returns an error code, so the negated test means success. Integers are
        // read as doubles too, and true and false count as 1 and 0.
        if (!v.get_double().get(d)) return d;
        bool b;
        if (!v.get_bool().get(b)) return b ? 1.0 : 0.0;
        return std::nullopt;
    }
    std::optional<std::string> String(std::string_view key) const override {
        std::string_view s;
        if (m_obj[key].get_string().get(s)) return std::nullopt;
        return std::string(s);
    }
    std::optional<bool> Bool(std::string_view key) const override {
        auto v = m_obj[key];
        bool b;
        if (!v.get_bool().get(b)) return b;
        double d;
        if (!v.get_double().get(d)) return d != 0;
        return std::nullopt;
    }
    std::vector<double> Numbers(std::string_view key) const override {
        std::vector<double> out;
        simdjson::dom::array arr;
        if (m_obj[key].get_array().get(arr)) return out;
        for (element e : arr) {
            double d;
            // A single entry that is not a number voids the whole list, and the caller's fallback
            // then applies instead of a shifted value.
            if (e.get_double().get(d)) return {};
            out.push_back(d);
        }
        return out;
    }

private:
    object m_obj;
};

// A missing key and a value of the wrong kind are treated alike in these helpers: both give the
// fallback.
float F(const ComponentProps& p, std::string_view key, float fallback) {
    auto v = p.Number(key);
    return v ? static_cast<float>(*v) : fallback;
}
std::string S(const ComponentProps& p, std::string_view key, std::string fallback = {}) {
    auto v = p.String(key);
    return v ? *v : std::move(fallback);
}
bool B(const ComponentProps& p, std::string_view key, bool fallback) {
    auto v = p.Bool(key);
    return v ? *v : fallback;
}
Color C(const ComponentProps& p, std::string_view key, Color fallback = Color::White()) {
    auto v = p.Numbers(key);
    // Three numbers make an opaque color, a fourth sets alpha, and fewer than three give the
    // fallback.
    if (v.size() < 3) return fallback;
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
            v.size() > 3 ? static_cast<float>(v[3]) : 1.0f};
}
Vec2 V2(const ComponentProps& p, std::string_view key, Vec2 fallback) {
    auto v = p.Numbers(key);
    if (v.size() < 2) return fallback;
    return {static_cast<float>(v[0]), static_cast<float>(v[1])};
}
Vec3 V3(const ComponentProps& p, std::string_view key, Vec3 fallback) {
    auto v = p.Numbers(key);
    if (v.size() < 2) return fallback;
    // Two numbers are enough and z then comes from the fallback, so a scale of [2, 2] keeps its z
    // of 1.
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), v.size() > 2 ? static_cast<float>(v[2]) : fallback.z};
}

// Refs named by path in a prefab, resolved once the whole tree exists.
struct PendingRef {
    SceneObject* base;
    // Points into a component that is already attached. Components are held by pointer, so adding
    // more does not move it before the ref is filled in.
    ObjectRef* ref;
    std::string path;
};
// The list of the parse now running, or null outside one, in which case AddRef drops the path.
std::vector<PendingRef>* m_pendingRefs = nullptr;

void AddRef(SceneObject& base, ObjectRef& ref, const ComponentProps& p, std::string_view key) {
    if (auto path = p.String(key); path && m_pendingRefs) m_pendingRefs->push_back({&base, &ref, *path});
}

using FactoryMap = std::map<std::string, SceneGraph::ComponentFactory, std::less<>>;
void AddBuiltins(FactoryMap& factories);

// Built on first use, so modules may register their components from static initialisers.
FactoryMap& Factories() {
    static FactoryMap map = [] {
        FactoryMap m;
        AddBuiltins(m);
        // Assigns, so a host component replaces a built-in one of the same name. Nothing called
        // from here may use Factories, whose map is still being built.
        SceneComponents::RegisterHostComponents([&](std::string name, ComponentFactory f) { m[std::move(name)] = std::move(f); });
        return m;
    }();
    return map;
}

void AddBuiltins(FactoryMap& factories) {
    factories.emplace("Canvas", [](SceneObject& o, const ComponentProps& p) {
        auto& c = o.AddComponent<Canvas>();
        std::string mode = S(p, "renderMode", "overlay");
        // An unknown mode name counts as overlay.
        c.renderMode = mode == "camera" ? RenderMode::ScreenSpaceCamera
                       : mode == "world" ? RenderMode::WorldSpace
                                         : RenderMode::ScreenSpaceOverlay;
        c.sortingOrder = static_cast<int>(F(p, "sortingOrder", 0));
        c.overrideSorting = B(p, "overrideSorting", false);
        c.pixelPerfect = B(p, "pixelPerfect", false);
        AddRef(o, c.renderCamera, p, "renderCamera");
    });
    factories.emplace("CanvasScaler", [](SceneObject& o, const ComponentProps& p) {
        auto& c = o.AddComponent<CanvasScaler>();
        c.scaleWithScreenSize = B(p, "scaleWithScreenSize", true);
        c.referenceResolution = V2(p, "referenceResolution", c.referenceResolution);
        // A missing key means expand; any other word picks the larger ratio in ScaleFactor.
        c.expand = S(p, "match", "expand") == "expand";
    });
    factories.emplace("Camera", [](SceneObject& o, const ComponentProps& p) {
        auto& c = o.AddComponent<Camera>();
        c.orthographic = B(p, "orthographic", false);
        c.fieldOfView = F(p, "fieldOfView", c.fieldOfView);
        c.nearClip = F(p, "near", c.nearClip);
        c.farClip = F(p, "far", c.farClip);
        c.orthographicSize = F(p, "orthographicSize", 0);
        c.cullingMask = static_cast<int>(F(p, "cullingMask", -1));
        c.clearNothing = B(p, "clearNothing", false);
    });
    factories.emplace("Text", [](SceneObject& o, const ComponentProps& p) {
        auto& c = o.AddComponent<Text>();
        c.text = S(p, "text");
        c.color = C(p, "color");
        c.font = S(p, "font");
        c.fontSize = static_cast<int>(F(p, "fontSize", 24));
        c.richText = B(p, "richText", true);
        c.raycastTarget = B(p, "raycastTarget", false);
    });
    factories.emplace("Image", [](SceneObject& o, const ComponentProps& p) {
        auto& c = o.AddComponent<Image>();
        c.sprite = S(p, "sprite");
        c.color = C(p, "color");
        c.fillAmount = F(p, "fillAmount", 1);
        c.raycastTarget = B(p, "raycastTarget", true);
        c.material = S(p, "material");
    });
    factories.emplace("Slider", [](SceneObject& o, const ComponentProps& p) {
        auto& c = o.AddComponent<Slider>();
        c.minValue = F(p, "min", 0);
        c.maxValue = F(p, "max", 1);
        c.wholeNumbers = B(p, "wholeNumbers", false);
        c.interactable = B(p, "interactable", true);
        // Must come after the range and wholeNumbers, which clamp and round the value.
        c.SetValueWithoutNotify(F(p, "value", c.minValue));
    });
    factories.emplace("Button", [](SceneObject& o, const ComponentProps& p) {
        o.AddComponent<Button>().interactable = B(p, "interactable", true);
    });
    factories.emplace("ScrollView", [](SceneObject& o, const ComponentProps& p) {
        auto& c = o.AddComponent<ScrollView>();
        c.horizontal = B(p, "horizontal", false);
        c.vertical = B(p, "vertical", true);
        AddRef(o, c.content, p, "content");
    });
    factories.emplace("InputField", [](SceneObject& o, const ComponentProps& p) {
        auto& c = o.AddComponent<InputField>();
        c.text = S(p, "text");
        c.placeholder = S(p, "placeholder");
        c.characterLimit = static_cast<int>(F(p, "characterLimit", 0));
    });
    factories.emplace("AudioListener", [](SceneObject& o, const ComponentProps&) { o.AddComponent<AudioListener>(); });
    factories.emplace("EventSystem", [](SceneObject& o, const ComponentProps& p) {
        o.AddComponent<EventSystem>().touchInput = B(p, "touchInput", false);
    });
}

struct ParseError {
    std::string where;
    std::string what;
};

// Fills obj from one node and then its children, and stops at the first error. The tree is then
// half built, and ParsePrefab drops it.
bool ReadNode(object node, SceneObject& obj, const std::string& where, std::optional<ParseError>& err) {
    auto fail = [&](std::string what) {
        err = ParseError{where, std::move(what)};
        return false;
    };
    std::string_view name;
    if (node["name"].get_string().get(name)) return fail("a node needs a text \"name\"");
    obj.SetName(std::string(name));
    JsonProps props(node);
    obj.SetActive(B(props, "active", true));
    obj.SetLayer(static_cast<int>(F(props, "layer", 0)));
    obj.SetLocalEulerAngles(V3(props, "rotation", {}));
    obj.SetLocalScale(V3(props, "scale", Vec3::One()));
    object rect;
    // With a "rect" the place comes from anchoredPosition and a "position" key is not read.
    if (!node["rect"].get_object().get(rect)) {
        JsonProps r(rect);
        RectData& d = obj.EnsureRect();
        d.anchoredPosition = V3(r, "anchoredPosition", {});
        d.sizeDelta = V2(r, "size", d.sizeDelta);
        d.anchorMin = V2(r, "anchorMin", d.anchorMin);
        d.anchorMax = V2(r, "anchorMax", d.anchorMax);
        d.pivot = V2(r, "pivot", d.pivot);
    } else {
        obj.SetLocalPosition(V3(props, "position", {}));
    }
    simdjson::dom::array comps;
    if (!node["components"].get_array().get(comps)) {
        std::size_t i = 0;
        for (element e : comps) {
            object c;
            std::string_view type;
            if (e.get_object().get(c) || c["type"].get_string().get(type))
                return fail("component " + std::to_string(i) + " needs a text \"type\"");
            auto f = Factories().find(type);
            if (f == Factories().end()) {
                // An unknown type is only a warning, so the rest of the prefab still loads; an
                // entry without a type fails the whole prefab.
                PlatformLog::Write(PlatformLog::Level::Warn,
                                   "prefab " + where + ": unknown component " + std::string(type) + " skipped");
            } else {
                // The object has its name, transform and parents by now but no children yet, which
                // is why refs to other objects are put off.
                f->second(obj, JsonProps(c));
            }
            ++i;
        }
    }
    simdjson::dom::array kids;
    if (!node["children"].get_array().get(kids)) {
        std::size_t i = 0;
        for (element e : kids) {
            object k;
            if (e.get_object().get(k)) return fail("child " + std::to_string(i) + " is not an object");
            auto owned = std::make_unique<SceneObject>("");
            SceneObject* raw = owned.get();
            // Attached before it is read, so that the child's rectangle and components can already
            // see their parents.
            SceneGraphAccess::AttachTo(std::move(owned), &obj);
            std::string_view cname;
            // The place used in error texts: the names from the root down, with a number such as
            // #2 for a child without a name.
            std::string childWhere =
                where + "/" + (k["name"].get_string().get(cname) ? "#" + std::to_string(i) : std::string(cname));
            if (!ReadNode(k, *raw, childWhere, err)) return false;
            ++i;
        }
    }
    return true;
}

}  // namespace

// Gives a complete detached tree or null with an error in the log; a ref whose path leads nowhere
// also fails the prefab.
std::unique_ptr<SceneObject> ParsePrefab(std::string_view json, std::string_view origin) {
    // One parser serves every prefab (its buffers are reused); a nested parse gets its own.
    static simdjson::dom::parser shared;
    static int depth = 0;
    std::unique_ptr<simdjson::dom::parser> nested;
    // A parser holds one document at a time, so parsing again with the shared one would pull the
    // outer parse's values from under it.
    if (depth > 0) nested = std::make_unique<simdjson::dom::parser>();
    simdjson::dom::parser& parser = nested ? *nested : shared;
    // Lowers the depth on each way out, early returns included.
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } inUse;
    if (json.starts_with("\xEF\xBB\xBF")) json.remove_prefix(3);  // a byte-order mark is no part of the JSON
    // simdjson reads a little beyond the end of its input and needs this padded copy.
    simdjson::padded_string padded(json);
    object root;
    auto report = [&](const std::string& where, const std::string& what) {
        PlatformLog::Write(PlatformLog::Level::Error, "bad prefab " + std::string(origin) + " at " + where + ": " + what);
    };
    if (auto e = parser.parse(padded).get_object().get(root)) {
        report("document", simdjson::error_message(e));
        return nullptr;
    }
    // Built detached: the tree takes part in no scene query.
    auto tree = std::make_unique<SceneObject>("");
    std::vector<PendingRef> refs;
    // A component may parse a prefab of its own: the outer parse's refs wait meanwhile.
    std::vector<PendingRef>* outer = std::exchange(m_pendingRefs, &refs);
    std::optional<ParseError> err;
    std::string_view rootName;
    bool ok = ReadNode(root, *tree, root["name"].get_string().get(rootName) ? "root" : std::string(rootName), err);
    // Put back before any return, because the pointer would otherwise lead to a local list that is
    // gone.
    m_pendingRefs = outer;
    if (!ok) {
        report(err->where, err->what);
        return nullptr;
    }
    for (auto& r : refs) {
        // The path starts at the object that carries the component, so it can name objects below
        // it but none above or beside it.
        SceneObject* target = r.base->Find(r.path);
        if (!target) {
            report(r.base->Path(), "no object at \"" + r.path + "\"");
            return nullptr;
        }
        *r.ref = ObjectRef(target);
    }
    return tree;
}

// Parses each bytes buffer once. A bad document is kept as a null tree, so it is not parsed and
// reported again. The cache owns the template until Reset.
const SceneObject* PrefabTemplate(const AssetLoader::Asset& asset) {
    if (!asset.bytes) return nullptr;
    auto it = m_prefabs.find(asset.bytes.get());
    if (it == m_prefabs.end()) {
        std::string origin = asset.bundle + "/" + asset.name;
        it = m_prefabs.emplace(asset.bytes.get(), CachedPrefab{asset.bytes, ParsePrefab(*asset.bytes, origin)}).first;
    }
    return it->second.tree.get();
}

SceneObject* Instantiate(const AssetLoader::Asset& asset, SceneObject* parent) {
    const SceneObject* tmpl = PrefabTemplate(asset);
    if (!tmpl) return nullptr;
    SceneObject& obj = Clone(*tmpl, parent);
    // The copy is named after the asset, whatever name the root node has.
    obj.SetName(asset.name);
    return &obj;
}

// Replaces an earlier factory of that name. Templates already in the cache keep the components
// they were built with.
void RegisterComponent(std::string typeName, ComponentFactory factory) {
    Factories()[std::move(typeName)] = std::move(factory);
}

// ---- queries ---------------------------------------------------------------------------

namespace {

void DumpInto(const SceneObject& o, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += o.Name();
    if (!o.ActiveSelf()) out += " (inactive)";
    for (auto& c : o.Components()) {
        out += " [";
        out += c->TypeName();
        c->Describe(out);
        out += ']';
    }
    out += '\n';
    // Children of inactive objects are listed too, each level two spaces further in.
    for (std::size_t i = 0; i < o.ChildCount(); ++i) DumpInto(*o.Child(i), depth + 1, out);
}

void CollectDrawn(SceneObject& o, int order, std::vector<std::pair<int, SceneObject*>>& out) {
    if (!o.ActiveSelf()) return;
    // A nested canvas without an override takes the order of the canvas around it.
    if (const Canvas* c = o.GetComponent<Canvas>(); c && c->IsRoot()) order = c->sortingOrder;
    // Added before its children, so a parent lies behind them.
    out.emplace_back(order, &o);
    for (std::size_t i = 0; i < o.ChildCount(); ++i) CollectDrawn(*o.Child(i), order, out);
}

// Sibling indices from the root down (the root's index among the roots first).
std::vector<int> TreeKey(const SceneObject& o) {
    std::vector<int> key;
    // The second child of the first root gets the key {0, 1}.
    for (const SceneObject* p = &o; p; p = p->Parent()) key.push_back(p->SiblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace

std::string Dump(const SceneObject& root) {
    std::string out;
    DumpInto(root, 0, out);
    return out;
}

// The nearest root canvas at or above the object decides, as in CollectDrawn; without one the
// order is 0.
int SortingOrderOf(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->Parent())
        if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsRoot()) return c->sortingOrder;
    return 0;
}

std::vector<SceneObject*> DrawOrder() {
    std::vector<std::pair<int, SceneObject*>> all;
    for (auto& r : m_roots) CollectDrawn(*r, 0, all);
    // The sort has to be stable: objects with equal order keep their tree order, so later siblings
    // are drawn on top.
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<SceneObject*> out;
    out.reserve(all.size());
    for (auto& p : all) out.push_back(p.second);
    return out;
}

int CompareDrawOrder(const SceneObject& a, const SceneObject& b) {
    if (&a == &b) return 0;
    int oa = SortingOrderOf(a), ob = SortingOrderOf(b);
    if (oa != ob) return oa < ob ? -1 : 1;
    auto ka = TreeKey(a), kb = TreeKey(b);
    // A parent's key is the start of its child's, and the shorter one sorts first: {0, 1} comes
    // before {0, 1, 0}. This matches DrawOrder.
    return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end()) ? -1 : 1;
}

// Gives every object that takes input at the point, the topmost first. It does not stop at the
// first hit, so the caller decides what a hit covers.
std::vector<SceneObject*> RaycastUI(Vec2 screen) {
    std::vector<SceneObject*> hits;
    auto order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject& o = **it;
        if (!o.HasRect()) continue;
        const Button* button = o.GetComponent<Button>();
        const Image* image = o.GetComponent<Image>();
        const Text* text = o.GetComponent<Text>();
        // A disabled button can still be hit through its image or text, and then shields what lies
        // behind it.
        bool takes = (button && button->interactable) || (image && image->raycastTarget) ||
                     (text && text->raycastTarget);
        if (!takes) continue;
        const Canvas* canvas = OutermostCanvas(o);
        if (!canvas) continue;
        std::optional<Vec2> local;
        if (canvas->renderMode == RenderMode::ScreenSpaceCamera && canvas->RenderCamera()) {
            local = canvas->RenderCamera()->ScreenPointToLocalPointInRectangle(o, screen);
        } else if (canvas->renderMode != RenderMode::WorldSpace) {
            const SceneObject& co = *canvas->Owner();
            Vec2 size = ScreenSize();
            Vec2 pivot = co.Rect() ? co.Rect()->pivot : Vec2{0.5f, 0.5f};
            float k = CanvasScale(co);
            // Pixels become canvas units counted from the pivot: on a 1280 by 720 screen with a
            // centred pivot and a scale of 0.5, (960, 360) gives (640, 0).
            Vec3 inCanvas{(screen.x - size.x * pivot.x) / k, (screen.y - size.y * pivot.y) / k, 0};
            Vec3 world = co.TransformPoint(inCanvas);
            world.z = o.WorldPosition().z;
            Vec3 l = o.InverseTransformPoint(world);
            local = Vec2{l.x, l.y};
        }
        if (local && o.RectContainsLocal(*local)) hits.push_back(&o);
    }
    return hits;
}

// The id counter and the registered factories are kept, so a ref from before the reset gives null
// and cannot match a new object.
void Reset() {
    m_roots.clear();
    m_destroyed.clear();
    m_prefabs.clear();
    m_collectFrame = ~0ull;
}

}  // namespace SceneGraph
