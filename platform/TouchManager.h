#pragma once
// Delivers gestures to modules by name. A module defines its handlers once (DefineModule) and
// registers for gesture groups by its global name; while registered for a group, the handlers
// of that group that it defines are called, in the order of registration. Registering or
// removing during a delivery takes effect for the next handler call.
//
// UI first: a touch going down on a UI widget (the nearest Button, UIButton or DragButton at
// or above the front-most UI element under the finger) reaches the widget before the scene
// handlers: press notices and pointer down at touch start, and at release the pointer release
// and, when the finger is still over the button and no ButtonRest cancelled the press, its click
// with the button click sound.
// A UIButton, in the UI or standing in the pick camera's canvas, hears the finger enter it (at
// the press or when a drag moves onto it) and leave it (when the drag moves off, or once the
// release has been delivered: the modules' touch up still finds the finger over it).
// A one-finger drag that starts over a scroll view also moves that view's content with the
// finger (before the modules hear the drag), clamped to the content's range.
#include <functional>
#include <string>
#include <string_view>

#include "platform/GestureService.h"

using GestureHandler = std::function<void(const Gesture&)>;

struct GestureHandlers {
    GestureHandler On_TouchStart, On_TouchDown, On_TouchUp, On_DragStart, On_Drag, On_DragEnd;
    GestureHandler On_PinchIn, On_PinchOut, On_PinchEnd;
    GestureHandler On_DragStart2Fingers, On_Drag2Fingers, On_DragEnd2Fingers;
    GestureHandler On_LongTapStart, On_LongTap, On_LongTapEnd;
    GestureHandler On_SimpleTap, On_DoubleTap;
};

namespace TouchManager {

void DefineModule(std::string moduleName, GestureHandlers handlers);

void addTouchEventListener(std::string_view moduleName);
void removeTouchEventListener(std::string_view moduleName);
void addPinchEventListener(std::string_view moduleName);
void removePinchEventListener(std::string_view moduleName);
void add2FingersEventListener(std::string_view moduleName);
void remove2FingersEventListener(std::string_view moduleName);
void addLongTapEventListener(std::string_view moduleName);
void removeLongTapEventListener(std::string_view moduleName);
void addSampleTapEventListener(std::string_view moduleName);
void removeSampleTapEventListener(std::string_view moduleName);
void addDoubleTapEventListener(std::string_view moduleName);
void removeDoubleTapEventListener(std::string_view moduleName);
bool IsRegistered(std::string_view moduleName, GestureEvent e);

// The host's press notices of UI buttons (a Button or UIButton went down / was released).
void SetUIButtonNotices(std::function<void()> down, std::function<void()> up);

// Called by the gesture service.
void Deliver(GestureEvent e, const Gesture& g);
void UIPointerDown(SceneObject* uiElement);
void UIPointerMove(SceneObject* uiElementUnderFinger);
void UIPointerUp(SceneObject* uiElementUnderRelease);
void UIPointerGone();  // the finger left the screen: the hovered button hears it leave

void Reset();

}  // namespace TouchManager
