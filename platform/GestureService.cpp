/*
 * Turns raw finger begin, move and end records into gesture events handed to TouchManager. The
 * public touch calls only queue a record; Pump, run in the host loop's Input phase, replays the
 * queue in order through Begin, Move and End, then sends the events that repeat while one finger
 * is held. All of them share m_mode and m_fingers, which decide whether a record counts for a
 * one-finger or a two-finger gesture. Listeners run inside Send and may call Reset, so state read
 * before a send can be stale after it.
 */
#include "platform/GestureService.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/HostLoop.h"
#include "platform/TouchManager.h"
#include "platform/UiWidgets.h"

std::string_view HandlerName(GestureEvent e) {
    switch (e) {
        case GestureEvent::TouchStart: return "On_TouchStart";
        case GestureEvent::TouchDown: return "On_TouchDown";
        case GestureEvent::TouchUp: return "On_TouchUp";
        case GestureEvent::DragStart: return "On_DragStart";
        case GestureEvent::Drag: return "On_Drag";
        case GestureEvent::DragEnd: return "On_DragEnd";
        case GestureEvent::DragStart2Fingers: return "On_DragStart2Fingers";
        case GestureEvent::Drag2Fingers: return "On_Drag2Fingers";
        case GestureEvent::DragEnd2Fingers: return "On_DragEnd2Fingers";
        case GestureEvent::PinchIn: return "On_PinchIn";
        case GestureEvent::PinchOut: return "On_PinchOut";
        case GestureEvent::PinchEnd: return "On_PinchEnd";
        case GestureEvent::LongTapStart: return "On_LongTapStart";
        case GestureEvent::LongTap: return "On_LongTap";
        case GestureEvent::LongTapEnd: return "On_LongTapEnd";
        case GestureEvent::SimpleTap: return "On_SimpleTap";
        case GestureEvent::DoubleTap: return "On_DoubleTap";
    }
    return "";
}

namespace GestureService {
namespace {

enum class Kind { Begin, Move, End };
struct Injected {
    Kind kind;
    int finger;
    Vec2 pos;
};

// One becomes Two when a second finger lands, and Two becomes Spent at the first lift. Spent lasts
// until no finger is left, so a finger landing meanwhile starts no new gesture.
enum class Mode { Idle, One, Two, Spent };  // Spent: a two-finger touch winding down

struct Finger {
    Vec2 pos, start, last;
};

double m_longTapTime = 0.7;
double m_doubleTapTime = 0.15;
// Shared by the drag, the pinch and the two-finger drag; the double tap allows four times this
// distance.
float m_threshold = 8;
ObjectRef m_pickCamera;

std::vector<Injected> m_queue;
HostLoop::PumpId m_pump = 0;

// Holds the fingers now down, ordered by id; Centre relies on that order and measures the two
// lowest ids.
std::map<int, Finger> m_fingers;
Mode m_mode = Mode::Idle;
int m_primary = -1;
double m_startTime = 0;
Vec2 m_start;
bool m_dragging = false, m_longTap = false;
// two fingers
float m_lastDistance = 0, m_startDistance = 0;
Vec2 m_lastCentre, m_startCentre;
bool m_pinching = false, m_twoDragging = false;
// the previous tap, for double taps
bool m_hasTap = false;
double m_tapTime = 0;
Vec2 m_tapPos;
double m_beginTime = 0;  // when the current touch began (for the double-tap window)

double Now() { return HostLoop::Time(); }

// Fills the picked fields from the raycast. Hits under the pick camera's canvas count as scene
// objects: the first is kept and the walk goes on. Any other hit is UI and ends the walk, and it
// counts only if no scene object lay in front. Scene A, scene B, then a HUD panel gives A and
// isOverGui false.
void Pick(Gesture& g) {
    const SceneObject* cam = m_pickCamera.Get();
    for (SceneObject* hit : SceneGraph::RaycastUI(g.position)) {  // front first
        const Canvas* outer = nullptr;
        // No break on purpose: overwriting outer on the way up leaves the outermost canvas, whose
        // camera decides.
        for (const SceneObject* o = hit; o; o = o->Parent())
            if (const Canvas* c = o->GetComponent<Canvas>()) outer = c;
        if (cam && outer && outer->renderCamera.id == cam->Id()) {
            if (!g.pickedObject) g.pickedObject = hit;
        } else {
            if (!g.pickedObject) g.pickedUIElement = hit;  // UI in front hides what lies below
            break;
        }
    }
    g.isOverGui = g.pickedUIElement != nullptr;
}

// What a touch presses or moves over: the UI element under the finger, else a widget standing
// in the picked scene canvas (the farm scene's own buttons, the action panel's drag icons and
// the workshop queue's slots), which is pressed, released and hovered as a HUD widget is.
SceneObject* PressedElement(const Gesture& g) {
    if (g.pickedUIElement) return g.pickedUIElement;
    // The widget may sit on an ancestor, yet the hit itself is returned.
    for (const SceneObject* o = g.pickedObject; o; o = o->Parent())
        if (o->GetComponent<Button>() || o->GetComponent<UIButton>() || o->GetComponent<DragButton>())
            return g.pickedObject;
    return nullptr;
}

// Without pick, the picked fields stay unset and the raycast is spared. The action time runs from
// the first finger's landing, in two-finger mode too.
Gesture Make(Vec2 pos, bool pick) {
    Gesture g;
    g.position = pos;
    g.startPosition = m_mode == Mode::Two ? m_startCentre : m_start;
    g.actionTime = static_cast<float>(Now() - m_startTime);
    g.touchCount = static_cast<int>(m_fingers.size());
    if (pick) Pick(g);
    return g;
}

void Send(GestureEvent e, const Gesture& g) { TouchManager::Deliver(e, g); }

// Needs at least two entries in m_fingers.
void Centre(Vec2& centre, float& distance) {
    auto it = m_fingers.begin();
    Vec2 a = it->second.pos, b = std::next(it)->second.pos;
    centre = (a + b) * 0.5f;
    distance = (a - b).Length();
}

void EndOneFinger(Vec2 pos) {
    if (m_dragging) {
        Send(GestureEvent::DragEnd, Make(pos, false));
        m_dragging = false;
    }
    if (m_longTap) {
        Send(GestureEvent::LongTapEnd, Make(pos, false));
        m_longTap = false;
    }
}

void Begin(int finger, Vec2 pos) {
    if (m_fingers.count(finger)) return;
    m_fingers[finger] = Finger{pos, pos, pos};
    if (m_fingers.size() == 1) {
        m_mode = Mode::One;
        m_primary = finger;
        m_startTime = m_beginTime = Now();
        m_start = pos;
        m_dragging = m_longTap = false;
        Gesture g = Make(pos, true);
        TouchManager::UIPointerDown(PressedElement(g));
        Send(GestureEvent::TouchStart, g);
    } else if (m_fingers.size() == 2 && m_mode == Mode::One) {
        // The one-finger gesture is closed before the mode changes, so its end events still carry
        // the first finger's start position.
        EndOneFinger(m_fingers[m_primary].pos);
        m_mode = Mode::Two;
        Centre(m_startCentre, m_startDistance);
        m_lastCentre = m_startCentre;
        m_lastDistance = m_startDistance;
        m_pinching = m_twoDragging = false;
    }
}

void Move(int finger, Vec2 pos) {
    auto it = m_fingers.find(finger);
    if (it == m_fingers.end()) return;
    Finger& f = it->second;
    f.last = f.pos;
    f.pos = pos;
    if (m_mode == Mode::One && finger == m_primary) {
        Gesture over;
        over.position = pos;
        Pick(over);
        TouchManager::UIPointerMove(PressedElement(over));
        // Measured from the landing point, not the last move. With threshold 8, moves from 0 to 5
        // and then 9 start the drag at 9, with a delta of 4.
        if (!m_dragging && (pos - m_start).Length() > m_threshold) {
            if (m_longTap) {
                Send(GestureEvent::LongTapEnd, Make(pos, false));
                m_longTap = false;
            }
            m_dragging = true;
            Gesture g = Make(pos, true);
            g.deltaPosition = pos - f.last;
            Send(GestureEvent::DragStart, g);
        } else if (m_dragging && !(pos == f.last)) {
            Gesture g = Make(pos, false);
            g.deltaPosition = pos - f.last;
            Send(GestureEvent::Drag, g);
        }
    } else if (m_mode == Mode::Two && m_fingers.size() >= 2) {
        Vec2 centre;
        float distance;
        Centre(centre, distance);
        float change = distance - m_lastDistance;
        // Once set, pinching stays on until a finger lifts. From a start distance of 100, a move
        // to 105 sends nothing; 110 passes the threshold and sends PinchOut with a delta of 5.
        if (!m_pinching && std::abs(distance - m_startDistance) > m_threshold) m_pinching = true;
        if (m_pinching && change != 0) {
            Gesture g = Make(centre, false);
            g.deltaPinch = std::abs(change);
            g.twoFingerDistance = distance;
            Send(change < 0 ? GestureEvent::PinchIn : GestureEvent::PinchOut, g);
        }
        if (!m_twoDragging && (centre - m_startCentre).Length() > m_threshold) {
            m_twoDragging = true;
            Gesture g = Make(centre, false);
            g.deltaPosition = centre - m_lastCentre;
            Send(GestureEvent::DragStart2Fingers, g);
        } else if (m_twoDragging && !(centre == m_lastCentre)) {
            Gesture g = Make(centre, false);
            g.deltaPosition = centre - m_lastCentre;
            g.twoFingerDistance = distance;
            Send(GestureEvent::Drag2Fingers, g);
        }
        // Updated below the thresholds too, so the first delta sent covers just the latest step.
        m_lastCentre = centre;
        m_lastDistance = distance;
    }
}

void End(int finger, Vec2 pos) {
    auto it = m_fingers.find(finger);
    if (it == m_fingers.end()) return;
    if (!(it->second.pos == pos)) {  // a release elsewhere moved the finger there first
        Move(finger, pos);
        it = m_fingers.find(finger);
        if (it == m_fingers.end()) return;  // a listener of the move reset the touches
    }
    // The first lift ends both two-finger gestures. The events go out before the mode changes and
    // the finger is erased, so they still report the two-finger start and count.
    if (m_mode == Mode::Two) {
        if (m_pinching) Send(GestureEvent::PinchEnd, Make(m_lastCentre, false));
        if (m_twoDragging) Send(GestureEvent::DragEnd2Fingers, Make(m_lastCentre, false));
        m_pinching = m_twoDragging = false;
        m_mode = Mode::Spent;
    }
    m_fingers.erase(it);
    if (!m_fingers.empty()) return;

    Gesture up = Make(pos, true);
    TouchManager::UIPointerUp(PressedElement(up));  // the UI hears the release first
    if (m_mode == Mode::One) {
        // Must be read before EndOneFinger, which clears both flags.
        bool tap = !m_dragging && !m_longTap;
        EndOneFinger(pos);
        if (tap) {
            // The window runs from the previous tap's release to this touch's landing, so holding
            // the second tap does not spoil it. By default, a release at 1.00 and a landing at
            // 1.12 pass (0.12 against 0.15), if within 32 pixels.
            bool isDouble = m_hasTap && m_beginTime - m_tapTime <= m_doubleTapTime + 1e-9 &&
                            (pos - m_tapPos).Length() <= m_threshold * 4;
            if (isDouble) {
                // Forgetting the tap makes a quick third one a simple tap again. The first tap of
                // a pair was already sent as SimpleTap.
                m_hasTap = false;
                Send(GestureEvent::DoubleTap, up);
            } else {
                m_hasTap = true;
                m_tapTime = Now();
                m_tapPos = pos;
                Send(GestureEvent::SimpleTap, up);
            }
        } else {
            m_hasTap = false;
        }
    } else {
        m_hasTap = false;
    }
    Send(GestureEvent::TouchUp, up);
    TouchManager::UIPointerGone();  // after the touch up, which may still ask what the finger was over
    m_mode = Mode::Idle;
    m_primary = -1;
}

void Pump(double) {
    // Records that listeners inject during the replay land in the emptied queue and wait for the
    // next pass.
    auto batch = std::move(m_queue);
    m_queue.clear();
    for (auto& e : batch) {
        switch (e.kind) {
            case Kind::Begin: Begin(e.finger, e.pos); break;
            case Kind::Move: Move(e.finger, e.pos); break;
            case Kind::End: End(e.finger, e.pos); break;
        }
    }
    if (m_mode != Mode::One || !m_fingers.count(m_primary)) return;
    Vec2 pos = m_fingers[m_primary].pos;
    Send(GestureEvent::TouchDown, Make(pos, false));
    // Checked again because a TouchDown listener may have reset the touches.
    if (m_mode != Mode::One || !m_fingers.count(m_primary)) return;
    if (m_longTap) {
        Send(GestureEvent::LongTap, Make(pos, false));
    } else if (!m_dragging && Now() - m_startTime >= m_longTapTime - 1e-9) {
        m_longTap = true;
        // LongTap follows from the next pass on. A drag under way keeps the long tap from
        // starting.
        Send(GestureEvent::LongTapStart, Make(pos, true));
    }
}

void Inject(Kind kind, int finger, Vec2 pos) {
    // The pump is added on first use, and again if the loop no longer has it.
    if (!m_pump || !HostLoop::HasPump(m_pump)) m_pump = HostLoop::AddPump(HostLoop::Phase::Input, Pump);
    m_queue.push_back({kind, finger, pos});
}

}  // namespace

void SetLongTapTime(double seconds) { m_longTapTime = seconds; }
double LongTapTime() { return m_longTapTime; }
void SetDoubleTapTime(double seconds) { m_doubleTapTime = seconds; }
double DoubleTapTime() { return m_doubleTapTime; }
void SetDragThreshold(float pixels) { m_threshold = pixels; }
void SetPickCamera(const SceneObject* cameraObject) { m_pickCamera = ObjectRef(cameraObject); }

void TouchBegin(int finger, Vec2 screen) { Inject(Kind::Begin, finger, screen); }
void TouchMove(int finger, Vec2 screen) { Inject(Kind::Move, finger, screen); }
void TouchEnd(int finger, Vec2 screen) { Inject(Kind::End, finger, screen); }
// Counts fingers as of the last replay; queued records are not included.
int HeldFingers() { return static_cast<int>(m_fingers.size()); }

// Drops held touches without sending their end events, and restores the default settings, which
// must match the initial values above.
void Reset() {
    if (m_pump) HostLoop::RemovePump(m_pump);
    m_pump = 0;
    m_queue.clear();
    m_fingers.clear();
    m_mode = Mode::Idle;
    m_primary = -1;
    m_dragging = m_longTap = m_pinching = m_twoDragging = false;
    m_hasTap = false;
    m_longTapTime = 0.7;
    m_doubleTapTime = 0.15;
    m_threshold = 8;
    m_pickCamera = ObjectRef();
}

}  // namespace GestureService
