#pragma once
// Touch gestures from raw touches: touch start, down and up, one-finger drag, two-finger drag,
// pinch, long tap, simple and double tap. Touches are injected at screen points (device pixels,
// origin bottom left) and recognised in the Input phase of the host loop, on loop time; the
// gestures go to the modules registered with TouchManager, UI widgets first. A widget standing
// in the pick camera's canvas (a button or drag icon over the farm) is pressed and hovered as a
// UI widget is, and the touch is also the scene's (picked object).
//
// One finger: the touch starts on the first finger down and is "down" on every pass while
// held. Moving more than the drag threshold from the start makes a drag (drag start, then a
// drag event per move, drag end at release). Held without such a move for the long-tap time, it
// is a long tap (start once, then one event per pass, end at release or when a drag begins).
// A release that is neither drag nor long tap is a tap: a double tap when it began within the
// double-tap time after the previous tap's release (and near it), otherwise a simple tap,
// delivered at once. At release the order is: drag end / long-tap end / tap, then touch up.
//
// Two fingers: a second finger ends any one-finger drag or long tap; the distance between the
// fingers changing makes pinch events (in when it shrinks, out when it grows; deltaPinch is the
// change in pixels), the centre moving makes a two-finger drag. Lifting a finger ends both;
// the rest of that touch makes no tap and no drag.
#include <cstdint>
#include <string_view>

#include "platform/SceneGraph.h"

struct Gesture {
    Vec2 position;       // the finger, or the centre of two fingers
    Vec2 startPosition;  // where the gesture began
    Vec2 deltaPosition;  // since the previous event of the gesture
    float deltaPinch = 0;
    float twoFingerDistance = 0;
    float actionTime = 0;  // seconds since the gesture began
    int touchCount = 0;
    // Picked at touch start, drag start, long-tap start, tap and touch up: the front-most
    // object under the point drawn by the pick camera, and the front-most UI element drawn by
    // any other camera. Valid during the handler call only.
    SceneObject* pickedObject = nullptr;
    SceneObject* pickedUIElement = nullptr;
    bool isOverGui = false;
};

enum class GestureEvent {
    TouchStart, TouchDown, TouchUp, DragStart, Drag, DragEnd,
    DragStart2Fingers, Drag2Fingers, DragEnd2Fingers,
    PinchIn, PinchOut, PinchEnd,
    LongTapStart, LongTap, LongTapEnd,
    SimpleTap, DoubleTap,
};

// "On_TouchStart", "On_PinchIn", ...: the handler name of an event.
std::string_view HandlerName(GestureEvent e);

namespace GestureService {

void SetLongTapTime(double seconds);    // 0.7 by default
double LongTapTime();
void SetDoubleTapTime(double seconds);  // 0.15 by default
double DoubleTapTime();
void SetDragThreshold(float pixels);    // 8 by default
// The camera (its object) through which scene objects are picked.
void SetPickCamera(const SceneObject* cameraObject);

// Injected touches, handled on the next Input phase in the order given.
void TouchBegin(int finger, Vec2 screen);
void TouchMove(int finger, Vec2 screen);
void TouchEnd(int finger, Vec2 screen);
int HeldFingers();

void Reset();

}  // namespace GestureService
