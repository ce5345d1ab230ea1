/*
 * Passes finger input along two routes: gestures go by name to the modules registered for the
 * gesture's group, and pointer notices go straight to the UI widget under the finger. Deliver
 * first moves the scroll view being dragged, then calls the handlers found through m_groups and
 * m_modules. UIPointerDown remembers the pressed widget in m_pressed and UIPointerUp settles the
 * release and click against it, so a down has to come before its up. Hovering is tracked apart, in
 * m_hovered. A call out may change this state or destroy widgets, which is why lists are copied
 * and objects are held as ObjectRef.
 */
#include "platform/TouchManager.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/SoundService.h"
#include "platform/TweenService.h"
#include "platform/UiWidgets.h"

namespace TouchManager {
namespace {

// The values index m_groups and GroupCount sizes it, so GroupCount has to stay last.
enum Group { Touch, Pinch, TwoFingers, LongTap, SimpleTap, DoubleTap, GroupCount };

std::map<std::string, GestureHandlers, std::less<>> m_modules;
std::vector<std::string> m_groups[GroupCount];  // registered module names, in order
std::function<void()> m_noticeDown, m_noticeUp;
ObjectRef m_pressed;  // the UI widget the finger went down on
ObjectRef m_hovered;  // the UIButton under the finger, for enter and exit notices
ObjectRef m_scrolled;  // the scroll view a one-finger drag moves

Group GroupOf(GestureEvent e) {
    switch (e) {
        case GestureEvent::TouchStart: case GestureEvent::TouchDown: case GestureEvent::TouchUp:
        case GestureEvent::DragStart: case GestureEvent::Drag: case GestureEvent::DragEnd: return Touch;
        case GestureEvent::PinchIn: case GestureEvent::PinchOut: case GestureEvent::PinchEnd: return Pinch;
        case GestureEvent::DragStart2Fingers: case GestureEvent::Drag2Fingers:
        case GestureEvent::DragEnd2Fingers: return TwoFingers;
        case GestureEvent::LongTapStart: case GestureEvent::LongTap: case GestureEvent::LongTapEnd: return LongTap;
        case GestureEvent::SimpleTap: return SimpleTap;
        case GestureEvent::DoubleTap: return DoubleTap;
    }
    // A value that matches no case counts as Touch, in step with the fallback in HandlerOf.
    return Touch;
}

// Has to agree with GroupOf: Deliver picks the listeners by one and the function by the other, so
// a new event needs a case in both.
const GestureHandler& HandlerOf(const GestureHandlers& h, GestureEvent e) {
    switch (e) {
        case GestureEvent::TouchStart: return h.On_TouchStart;
        case GestureEvent::TouchDown: return h.On_TouchDown;
        case GestureEvent::TouchUp: return h.On_TouchUp;
        case GestureEvent::DragStart: return h.On_DragStart;
        case GestureEvent::Drag: return h.On_Drag;
        case GestureEvent::DragEnd: return h.On_DragEnd;
        case GestureEvent::DragStart2Fingers: return h.On_DragStart2Fingers;
        case GestureEvent::Drag2Fingers: return h.On_Drag2Fingers;
        case GestureEvent::DragEnd2Fingers: return h.On_DragEnd2Fingers;
        case GestureEvent::PinchIn: return h.On_PinchIn;
        case GestureEvent::PinchOut: return h.On_PinchOut;
        case GestureEvent::PinchEnd: return h.On_PinchEnd;
        case GestureEvent::LongTapStart: return h.On_LongTapStart;
        case GestureEvent::LongTap: return h.On_LongTap;
        case GestureEvent::LongTapEnd: return h.On_LongTapEnd;
        case GestureEvent::SimpleTap: return h.On_SimpleTap;
        case GestureEvent::DoubleTap: return h.On_DoubleTap;
    }
    return h.On_TouchStart;
}

// A repeated name is ignored and keeps its place; removing and adding it again moves it to the end
// of the order. The module need not be defined yet, since Deliver looks it up at each gesture.
void Add(Group g, std::string_view name) {
    auto& list = m_groups[g];
    if (std::find(list.begin(), list.end(), name) == list.end()) list.emplace_back(name);
}

void Remove(Group g, std::string_view name) {
    auto& list = m_groups[g];
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

// The nearest widget at or above the element.
SceneObject* WidgetOf(SceneObject* o) {
    for (; o; o = o->Parent())
        if (o->GetComponent<Button>() || o->GetComponent<UIButton>() || o->GetComponent<DragButton>()) return o;
    return nullptr;
}

// Looks past other widgets: for an element in a plain Button that sits inside a UIButton, WidgetOf
// gives the Button while this gives the UIButton.
SceneObject* UIButtonOf(SceneObject* o) {
    for (; o; o = o->Parent())
        if (o->GetComponent<UIButton>()) return o;
    return nullptr;
}

void Hover(SceneObject* uiElement) {
    SceneObject* now = UIButtonOf(uiElement);
    SceneObject* before = m_hovered.Get();
    if (now == before) return;
    // Stored before the notices go out, so a nested call from a handler compares with the new
    // button and does not repeat the exit.
    m_hovered = ObjectRef(now);
    if (before)
        if (auto* b = before->GetComponent<UIButton>()) b->PointerExit();
    // The exit handler may have destroyed the new button, so it is looked up again through the
    // reference.
    if (now && m_hovered.Get())
        if (auto* b = now->GetComponent<UIButton>()) b->PointerEnter();
}

// A one-finger drag that starts over a scroll view moves its content with the finger, in
// canvas units, within the content's range (a recycled list's rows, else the content's size,
// less the view's size); the list follows at the end of the pass.
void ScrollStart(SceneObject* uiElement) {
    // Cleared first: a drag that starts elsewhere must not go on moving the view of an earlier
    // one.
    m_scrolled = ObjectRef();
    ScrollView* sv = uiElement ? uiElement->GetComponentInParent<ScrollView>() : nullptr;
    SceneObject* content = sv ? sv->content.Get() : nullptr;
    if (!content || !content->HasRect()) return;
    m_scrolled = ObjectRef(sv->Owner());
    // A tween still running on the content's position would overwrite the finger's movement on its
    // next step.
    TweenService::KillTarget(content, TweenService::Property::AnchoredPosition);
}

void ScrollBy(Vec2 delta) {
    SceneObject* view = m_scrolled.Get();
    ScrollView* sv = view ? view->GetComponent<ScrollView>() : nullptr;
    SceneObject* content = sv ? sv->content.Get() : nullptr;
    if (!content || !content->HasRect()) return;
    const CanvasScaler* scaler = view->GetComponentInParent<CanvasScaler>();
    // At a factor of 2, a delta of 50 moves the content by 25 units. Falling back to 1 avoids a
    // division by zero.
    const float factor = scaler && scaler->ScaleFactor() > 0 ? scaler->ScaleFactor() : 1;
    const Vec2 viewSize = view->HasRect() ? view->RectSize() : Vec2{};
    const auto* grid = content->GetComponent<InfinityGridLayoutGroup>();
    // Without a grid, content 1000 high in a view of 600 gives a range of 400. Smaller content
    // gives 0, which pins it in place and keeps the clamp's bounds in order.
    const float rangeY =
        grid ? grid->ScrollRange() : std::max(0.0f, content->RectSize().y - viewSize.y);
    const float rangeX = std::max(0.0f, content->RectSize().x - viewSize.x);
    Vec2 p = content->AnchoredPosition();
    // Vertical offsets run from 0 up to rangeY, horizontal ones from 0 down to -rangeX. With a
    // range of 400, y at 390 plus 25 stops at 400.
    if (sv->vertical) p.y = std::clamp(p.y + delta.y / factor, 0.0f, rangeY);
    if (sv->horizontal) p.x = std::clamp(p.x + delta.x / factor, -rangeX, 0.0f);
    content->SetAnchoredPosition(p);
}

}  // namespace

// Replaces the whole set under that name, so a handler left empty in the new set is gone; group
// registrations stay as they are.
void DefineModule(std::string moduleName, GestureHandlers handlers) { m_modules[std::move(moduleName)] = std::move(handlers); }

void addTouchEventListener(std::string_view n) { Add(Touch, n); }
void removeTouchEventListener(std::string_view n) { Remove(Touch, n); }
void addPinchEventListener(std::string_view n) { Add(Pinch, n); }
void removePinchEventListener(std::string_view n) { Remove(Pinch, n); }
void add2FingersEventListener(std::string_view n) { Add(TwoFingers, n); }
void remove2FingersEventListener(std::string_view n) { Remove(TwoFingers, n); }
void addLongTapEventListener(std::string_view n) { Add(LongTap, n); }
void removeLongTapEventListener(std::string_view n) { Remove(LongTap, n); }
void addSampleTapEventListener(std::string_view n) { Add(SimpleTap, n); }
void removeSampleTapEventListener(std::string_view n) { Remove(SimpleTap, n); }
void addDoubleTapEventListener(std::string_view n) { Add(DoubleTap, n); }
void removeDoubleTapEventListener(std::string_view n) { Remove(DoubleTap, n); }

// Answers for the event's whole group: a module registered for touches yields true for Drag even
// if it defines no On_Drag.
bool IsRegistered(std::string_view moduleName, GestureEvent e) {
    auto& list = m_groups[GroupOf(e)];
    return std::find(list.begin(), list.end(), moduleName) != list.end();
}

void SetUIButtonNotices(std::function<void()> down, std::function<void()> up) {
    m_noticeDown = std::move(down);
    m_noticeUp = std::move(up);
}

void Deliver(GestureEvent e, const Gesture& g) {
    // The view is chosen before the next line runs, so the movement carried by the DragStart
    // itself already scrolls it.
    if (e == GestureEvent::DragStart) ScrollStart(g.pickedUIElement);
    if (e == GestureEvent::Drag || e == GestureEvent::DragStart) ScrollBy(g.deltaPosition);
    if (e == GestureEvent::DragEnd) m_scrolled = ObjectRef();
    const std::vector<std::string> names = m_groups[GroupOf(e)];  // handlers may (un)register
    // Walks the copy but checks the live list: with A, B and C registered, if A removes B and adds
    // D, only C follows, and D waits for the next delivery.
    for (const auto& name : names) {
        if (!IsRegistered(name, e)) continue;
        auto it = m_modules.find(name);
        if (it == m_modules.end()) continue;
        GestureHandler h = HandlerOf(it->second, e);  // a copy: the module may be redefined
        if (h) h(g);
    }
}

void UIPointerMove(SceneObject* uiElement) { Hover(uiElement); }

void UIPointerDown(SceneObject* uiElement) {
    Hover(uiElement);
    SceneObject* w = WidgetOf(uiElement);
    m_pressed = ObjectRef(w);
    if (!w) return;
    if ((w->GetComponent<Button>() || w->GetComponent<UIButton>()) && m_noticeDown) m_noticeDown();
    // A handler may destroy the widget, so it is tested through the reference before being touched
    // again.
    ObjectRef keep(w);
    if (auto* b = w->GetComponent<UIButton>()) b->PointerDown();
    if (!keep.Get()) return;
    if (auto* d = w->GetComponent<DragButton>()) d->PointerDown();
}

void UIPointerUp(SceneObject* uiElementUnderRelease) {
    SceneObject* w = m_pressed.Get();
    // Cleared before a handler runs, so one press is released once even if a handler calls back in
    // here.
    m_pressed = ObjectRef();
    if (!w) return;
    // Read now because the widget may be gone by the time the closing notice is sent.
    bool isButton = w->GetComponent<Button>() || w->GetComponent<UIButton>();
    bool cancelled = false;  // the press was reset by a screen that took the finger over
    ObjectRef keep(w);
    if (auto* b = w->GetComponent<UIButton>()) {
        // Read before PointerRelease, since the component may be gone afterwards.
        cancelled = b->ClickCancelled();
        b->PointerRelease();
    }
    if (keep.Get())
        if (auto* d = w->GetComponent<DragButton>()) d->PointerRelease();
    // The click is decided after the release handlers have run, so a button they destroyed,
    // disabled or hid is not clicked.
    if (!cancelled && keep.Get() && uiElementUnderRelease && uiElementUnderRelease->IsChildOf(*w)) {
        if (auto* b = w->GetComponent<Button>(); b && b->interactable && w->ActiveInHierarchy()) {
            SoundService::PlayButtonClick();
            b->Click();
        }
    }
    // Sent also for a cancelled press, a release elsewhere or a widget destroyed by its release
    // handler.
    if (isButton && m_noticeUp) m_noticeUp();
}

// Ends only the hover; m_pressed is left for UIPointerUp to settle.
void UIPointerGone() { Hover(nullptr); }

// Drops the state silently: a hovered or pressed button gets no exit or release.
void Reset() {
    m_modules.clear();
    for (auto& g : m_groups) g.clear();
    m_noticeDown = nullptr;
    m_noticeUp = nullptr;
    m_pressed = ObjectRef();
    m_hovered = ObjectRef();
    m_scrolled = ObjectRef();
}

}  // namespace TouchManager
