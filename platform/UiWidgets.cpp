/*
 * Turns pointer notices, layout requests and prefab properties into changes on scene objects.
 * Buttons run stored handlers on their owner and hold a changed scale between down and release. A
 * recycled list maps a window of entries onto a few row objects: the content's anchored y gives
 * the first entry, and the filler writes the rows shown. Laid-out lists and rows register in one
 * shared vector, which a late pump walks to follow scrolling and place children again. A row
 * filler must be set before a layout that is meant to fill rows.
 */
#include "platform/UiWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SkeletonAnimator.h"
#include "platform/SoundService.h"
#include "platform/TweenService.h"

namespace {
// A missing handler or object makes this a no-op, as calling an empty std::function would throw.
// The local copy keeps the running callable alive while its member is being replaced.
void Call(const WidgetHandler& h, SceneObject* o) {
    if (!h || !o) return;
    auto copy = h;  // the handler may rebind itself
    copy(*o);
}

// The contents of laid-out recycled lists and the laid-out rows, followed at the end of every
// pass.
std::vector<ObjectRef> m_followed;
// Stays 0 until the first layout. The id alone proves nothing, so WatchContent also asks the loop
// whether it still has the pump.
HostLoop::PumpId m_followPump = 0;

void FollowAll(double) {
    std::erase_if(m_followed, [](const ObjectRef& r) { return !r.Get(); });
    const auto lists = m_followed;  // a row filler may lay out another list
    // References are resolved at their turn, because a filler run for an earlier entry may have
    // removed a later object.
    for (const ObjectRef& r : lists)
        if (SceneObject* content = r.Get()) {
            if (auto* grid = content->GetComponent<InfinityGridLayoutGroup>()) grid->Follow();
            if (auto* row = content->GetComponent<HorizontalLayoutGroup>()) row->Layout();
        }
}

void WatchContent(SceneObject* content) {
    if (!content) return;
    if (!m_followPump || !HostLoop::HasPump(m_followPump)) {
        m_followed.clear();  // the loop was reset with the scene
        m_followPump = HostLoop::AddPump(HostLoop::Phase::Late, FollowAll);
    }
    ObjectRef ref(content);
    // A row's Layout comes through here again on each pass; without the search the vector would
    // gain a duplicate every time.
    if (std::find(m_followed.begin(), m_followed.end(), ref) == m_followed.end()) m_followed.push_back(ref);
}
}  // namespace

// ---- UIButton ------------------------------------------------------------------------------

UIButton::UIButton(const UIButton& o) : ComponentOf<UIButton>(), buttonScale(o.buttonScale) {}

void UIButton::Describe(std::string& out) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, " scale=%g", static_cast<double>(buttonScale));
    out += buf;
    if (m_pressed) out += " pressed";
}

void UIButton::FromProps(SceneObject& o, const SceneGraph::ComponentProps& p) {
    // The fallback matches the member's default, so a prefab without the property acts like a
    // button made in code.
    o.AddComponent<UIButton>().buttonScale = static_cast<float>(p.Number("buttonScale").value_or(0.9));
}

void UIButton::PointerDown() {
    SceneObject* o = Owner();
    if (!o) return;
    m_clickCancelled = false;
    // A second down without a release must not save the shrunken scale as the rest scale: from 1
    // at 0.9, a repeat would give 0.81 and the release would restore 0.9.
    if (!m_pressed) {
        m_restScale = o->LocalScale();
        o->SetLocalScale(m_restScale * buttonScale);
        m_pressed = true;
    }
    // Runs last, so a handler that calls ButtonRest finds the press in place and cancels its
    // click.
    Call(m_down, o);
}

void UIButton::PointerRelease() {
    SceneObject* o = Owner();
    // Done before the handler, which then sees the object at its rest scale. m_clickCancelled
    // stays readable after the release, until the next PointerDown resets it.
    ClearPressedLook();
    Call(m_release, o);
}

void UIButton::PointerEnter() { Call(m_enter, Owner()); }
void UIButton::PointerExit() { Call(m_exit, Owner()); }

void UIButton::ButtonRest() {
    // Outside a press the flag is left alone, so a late call does not alter the result of the
    // press before it.
    if (m_pressed) m_clickCancelled = true;
    ClearPressedLook();
}

void UIButton::ClearPressedLook() {
    if (!m_pressed) return;
    m_pressed = false;
    // Puts back the saved scale instead of dividing by buttonScale, which could not undo a scale
    // of 0.
    if (SceneObject* o = Owner()) o->SetLocalScale(m_restScale);
}

// ---- DragButton ----------------------------------------------------------------------------

void DragButton::Describe(std::string& out) const {
    if (m_down) out += " down";
    if (m_release) out += " release";
}

void DragButton::PointerDown() {
    // Sounds on each press, whether or not a handler is bound.
    SoundService::PlayDragButtonClick();
    Call(m_down, Owner());
}

void DragButton::PointerRelease() { Call(m_release, Owner()); }

// ---- HorizontalLayoutGroup ------------------------------------------------------------------

void HorizontalLayoutGroup::Describe(std::string& out) const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " spacing=%g padding=%g", static_cast<double>(spacing), static_cast<double>(padding));
    out += buf;
}

void HorizontalLayoutGroup::FromProps(SceneObject& o, const SceneGraph::ComponentProps& p) {
    auto& row = o.AddComponent<HorizontalLayoutGroup>();
    row.spacing = static_cast<float>(p.Number("spacing").value_or(0));
    row.padding = static_cast<float>(p.Number("padding").value_or(0));
}

void HorizontalLayoutGroup::Layout() {
    SceneObject* row = Owner();
    if (!row) return;
    WatchContent(row);
    // The rectangle's left edge depends on the row's pivot, so it is read and not taken as 0; a
    // row without a rectangle starts at its origin.
    const float left = row->HasRect() ? row->RectMin().x : 0;
    const float width = row->HasRect() ? row->RectSize().x : 0;
    float x = left + padding;  // the left edge of the next child, in the row's local space
    for (std::size_t k = 0; k < row->ChildCount(); ++k) {
        SceneObject* child = row->Child(k);
        // Hidden children take no room and add no spacing, so the ones after them close up.
        if (!child->ActiveSelf() || !child->HasRect()) continue;
        const RectData& r = *child->Rect();
        const float w = child->RectSize().x;
        if (r.anchorMin.x == r.anchorMax.x) {
            // Anchored positions count from the anchor to the pivot. With left -100, width 200,
            // padding 10 and a child 50 wide, anchor and pivot 0.5: x is -90, reference 0, and the
            // child goes to -90 + 25 - 0 = -65.
            const float reference = left + r.anchorMin.x * width;  // where the child's anchor stands
            child->SetAnchoredPosition({x + r.pivot.x * w - reference, child->AnchoredPosition().y});
        }
        // Also runs for a stretched child, which keeps its place but still takes up its width in
        // the row.
        x += w + spacing;
    }
}

// ---- InfinityGridLayoutGroup ---------------------------------------------------------------

InfinityGridLayoutGroup::InfinityGridLayoutGroup(const InfinityGridLayoutGroup&)
    : ComponentOf<InfinityGridLayoutGroup>() {}

void InfinityGridLayoutGroup::Describe(std::string& out) const {
    out += " count=" + std::to_string(m_count) + " first=" + std::to_string(m_first) +
           " rows=" + std::to_string(m_rows.size());
}

// Only stores the filler; rows already shown keep their contents until the next refill.
void InfinityGridLayoutGroup::SetRowFiller(SceneObject& list, RowFiller filler) {
    m_list = ObjectRef(&list);
    m_filler = std::move(filler);
}

void InfinityGridLayoutGroup::SetGroupInfo(int count, int first, int rowObjects, SceneObject* scrollView,
                                           SceneObject*, SceneObject*) {
    m_firstSetting = first;
    m_rowObjects = std::max(1, rowObjects);
    m_scrollView = ObjectRef(scrollView);
    m_count = std::max(0, count);
    m_laidOut = true;
    // Must come before the range and first-entry sums below, which use the number of rows and
    // their height.
    EnsureRows();
    SceneObject* content = Owner();
    m_followedY = content ? content->AnchoredPosition().y : 0;
    // Taken once only: on a later layout the content may be scrolled, and that offset would
    // wrongly become the top.
    if (!m_hasRest) {  // the content's place at its first layout is the top of the list
        m_restY = m_followedY;
        m_hasRest = true;
    }
    // The content may stand where a longer list was scrolled to: the new list keeps it within
    // its own range, so that its rows are in view.
    const float kept = std::clamp(m_followedY, m_restY, m_restY + ScrollRange());
    // With rows of 100 and a view of 500, 20 entries scroll to 1500 but 8 only to 300. Content
    // left at 1500 is brought back to 300 past the rest position.
    if (content && content->HasRect() && kept != m_followedY) {
        content->SetAnchoredPosition({content->AnchoredPosition().x, kept});
        m_followedY = kept;
    }
    m_first = FirstFor(m_followedY);  // laid out where the content stands
    WatchContent(Owner());
    Refill();
}

// Before the first layout the count is just stored. Afterwards the rows are always refilled, since
// even with the same first entry some may have to appear or hide.
void InfinityGridLayoutGroup::SetAmount(int count) {
    m_count = std::max(0, count);
    if (!m_laidOut) return;
    // Keeps the last window full: with 6 rows and first 10, a count of 8 gives first 2, showing
    // entries 2 to 7.
    const int first = std::clamp(m_first, 0, std::max(0, m_count - static_cast<int>(m_rows.size())));
    if (first != m_first) MoveContentTo(first);
    m_first = first;
    Refill();
}

void InfinityGridLayoutGroup::RestPosition() {
    if (auto* sv = m_scrollView.Get() ? m_scrollView.Get()->GetComponent<ScrollView>() : nullptr)
        sv->normalizedPosition = {0, 1};
    if (SceneObject* content = Owner()) {
        // A tween still running on the position would carry the content away from the top again.
        TweenService::KillTarget(content, TweenService::Property::AnchoredPosition);
        content->SetAnchoredPosition({content->AnchoredPosition().x, m_restY});
        m_followedY = m_restY;
    }
    ScrollTo(0);
}

void InfinityGridLayoutGroup::ScrollTo(int firstIndex) {
    if (!m_laidOut) return;
    int maxFirst = std::max(0, m_count - static_cast<int>(m_rows.size()));
    int to = std::clamp(firstIndex, 0, maxFirst);
    // Done even when the first entry stays the same, because the content may stand away from that
    // entry's place.
    MoveContentTo(to);
    if (to == m_first) return;
    m_first = to;
    Refill();
}

void InfinityGridLayoutGroup::MoveContentTo(int firstIndex) {
    SceneObject* content = Owner();
    if (!content || !content->HasRect()) return;
    const float y = m_restY + RowHeight() * static_cast<float>(firstIndex);
    // With rows of 100, entry 3 belongs at 300: content at 280 stays, content at 360 is moved. The
    // floor of 1 keeps a tolerance of half a unit when the height is 0.
    if (std::abs(y - content->AnchoredPosition().y) < 0.5f * std::max(1.0f, RowHeight())) {
        m_followedY = content->AnchoredPosition().y;  // already shows that entry first
        return;
    }
    content->SetAnchoredPosition({content->AnchoredPosition().x, y});
    // Recording the offset keeps Follow from treating this move as a scroll and working out the
    // first entry anew.
    m_followedY = y;
}

// Uses the first live row with a rectangle, and the content's first child while no rows exist yet.
// Gives 0 when neither has one.
float InfinityGridLayoutGroup::RowHeight() const {
    for (const ObjectRef& r : m_rows)
        if (const SceneObject* row = r.Get(); row && row->HasRect()) return row->SizeDelta().y;
    const SceneObject* content = Owner();
    const SceneObject* tmpl = content ? content->Child(0) : nullptr;
    return tmpl && tmpl->HasRect() ? tmpl->SizeDelta().y : 0;
}

float InfinityGridLayoutGroup::ScrollRange() const {
    const SceneObject* view = m_scrollView.Get();
    const float shown = view && view->HasRect() ? view->RectSize().y : 0;
    // Three rows of 100 in a view of 500 would give -200; the limit at 0 means such a list does
    // not scroll.
    return std::max(0.0f, RowHeight() * static_cast<float>(m_count) - shown);
}

void InfinityGridLayoutGroup::Follow() {
    SceneObject* content = Owner();
    if (!m_laidOut || !content) return;
    const float y = content->AnchoredPosition().y;
    // Ends the usual pass early when nothing scrolled. A move within one row gets past this but
    // stops at the first-entry check, so fillers do not run for it.
    if (y == m_followedY) return;
    m_followedY = y;
    const int to = FirstFor(y);
    if (to == m_first) return;
    m_first = to;
    Refill();
}

int InfinityGridLayoutGroup::FirstFor(float y) const {
    const float h = RowHeight();
    if (h <= 0 || !std::isfinite(y)) return 0;
    const int maxFirst = std::max(0, m_count - static_cast<int>(m_rows.size()));
    // Rounds down so that a partly visible row stays: offset 250 with rows of 100 gives 2.
    // Clamping happens in double, before the cast, as a far offset could exceed int.
    const double rows = std::floor((static_cast<double>(y) - m_restY) / h);
    return static_cast<int>(std::clamp(rows, 0.0, static_cast<double>(maxFirst)));
}

SceneObject* InfinityGridLayoutGroup::RowFor(int index) const {
    int slot = index - m_first;
    // A negative index is caught by the slot check, since m_first is never below 0. With first 4
    // and 6 rows, entries 4 to 9 have a row.
    if (index >= m_count || slot < 0 || slot >= static_cast<int>(m_rows.size())) return nullptr;
    return m_rows[static_cast<std::size_t>(slot)].Get();
}

void InfinityGridLayoutGroup::EnsureRows() {
    SceneObject* content = Owner();
    if (!content) return;
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [](const ObjectRef& r) { return !r.Get(); }),
                 m_rows.end());
    if (m_rows.empty()) {
        SceneObject* tmpl = content->Child(0);
        if (!tmpl) {
            PlatformLog::Write(PlatformLog::Level::Warn, "recycled list " + content->Path() + " has no row template");
            return;
        }
        m_rows.push_back(ObjectRef(tmpl));
    }
    // The template itself serves as a row, so only the remaining ones are cloned. Clones carry
    // over whatever the first row shows, and the refill afterwards has to overwrite it.
    SceneObject* tmpl = m_rows.front().Get();
    while (static_cast<int>(m_rows.size()) < m_rowObjects) {
        SceneObject& row = SceneGraph::Clone(*tmpl, content);
        m_rows.push_back(ObjectRef(&row));
    }
}

void InfinityGridLayoutGroup::Refill() {
    SceneObject* list = m_list.Get();
    if (!list) list = Owner();
    // Goes by index and reads the size each time, as a filler that lays this list out again may
    // grow the vector.
    for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
        SceneObject* row = m_rows[slot].Get();
        if (!row) continue;
        int index = m_first + static_cast<int>(slot);
        bool shown = index < m_count;
        row->SetActive(shown);
        if (!shown) continue;
        float height = row->HasRect() ? row->SizeDelta().y : 0;
        Vec3 p = row->AnchoredPosition3D();
        // Rows hang downwards from the content's origin: entry 3 at height 50 stands at y -150.
        // Placement goes by entry, not slot, so scrolling the content brings the row into view.
        row->SetAnchoredPosition3D({p.x, -height * static_cast<float>(index), p.z});
        if (m_filler && list) {
            auto filler = m_filler;  // the filler may replace itself
            filler(*list, index, *row);
        }
    }
}

// ---- SceneModelObjId, AutoRecoverAction ----------------------------------------------------

void SceneModelObjId::Describe(std::string& out) const {
    out += " objId=" + std::to_string(objId) + " buildingId=" + std::to_string(buildingId);
}

void SceneModelObjId::FromProps(SceneObject& o, const SceneGraph::ComponentProps& p) {
    auto& c = o.AddComponent<SceneModelObjId>();
    c.objId = static_cast<std::int64_t>(p.Number("objId").value_or(0));
    c.buildingId = static_cast<std::int64_t>(p.Number("buildingId").value_or(0));
}

namespace {
// Searches depth first: the object itself, then each child's whole subtree before the next
// sibling.
SkeletonAnimator* SkeletonBelow(SceneObject* o) {
    if (!o) return nullptr;
    if (auto* s = o->GetComponent<SkeletonAnimator>()) return s;
    for (std::size_t i = 0; i < o->ChildCount(); ++i)
        if (auto* s = SkeletonBelow(o->Child(i))) return s;
    return nullptr;
}
}  // namespace

void AutoRecoverAction::Describe(std::string& out) const {
    if (!restAction.empty()) out += " rest=" + restAction;
}

void AutoRecoverAction::FromProps(SceneObject& o, const SceneGraph::ComponentProps& p) {
    auto& c = o.AddComponent<AutoRecoverAction>();
    // Only the name is read from the prefab; restLoop keeps its default of true until playAction
    // sets it.
    c.restAction = p.String("restAction").value_or("");
}

void AutoRecoverAction::playAction(const std::string& action, bool loop) {
    // Remembered even when no skeleton is found, so a later playAutoRecoverAction can still return
    // to it.
    restAction = action;
    restLoop = loop;
    if (auto* s = SkeletonBelow(Owner())) s->SetAnimation(0, action, loop);
}

void AutoRecoverAction::playAutoRecoverAction(const std::string& action) {
    auto* s = SkeletonBelow(Owner());
    if (!s) return;
    s->SetAnimation(0, action, false);
    // Queued on the same track 0, so it follows the action. With no rest action, nothing is
    // queued.
    if (!restAction.empty()) s->AddAnimation(0, restAction, restLoop);
}

namespace UiWidgets {
// The names here equal what each type's TypeName returns; a renamed component has to change in
// both places.
void RegisterComponents(const std::function<void(std::string, SceneGraph::ComponentFactory)>& add) {
    add("UIButton", &UIButton::FromProps);
    add("DragButton", &DragButton::FromProps);
    add("InfinityGridLayoutGroup", &InfinityGridLayoutGroup::FromProps);
    add("HorizontalLayoutGroup", &HorizontalLayoutGroup::FromProps);
    add("SceneModelObjId", &SceneModelObjId::FromProps);
    add("AutoRecoverAction", &AutoRecoverAction::FromProps);
    add("Outline", &Outline::FromProps);
}
}  // namespace UiWidgets
