#pragma once
// Tween targets over scene objects, for the pages' slides, scale-ins and bars. Each target
// holds the object's ref, so a tween of an object that has gone away reads zeros and sets
// nothing. The key is the object, so KillTarget(object) stops all of its tweens.
#include "platform/SceneGraph.h"
#include "platform/TweenService.h"

namespace UiTween {

// The anchored position (x, y) of a layout rectangle.
TweenService::TweenTarget AnchoredPosition(SceneObject& obj);
// Only the anchored y; x stays as it is.
TweenService::TweenTarget AnchoredY(SceneObject& obj);
// The local scale (x, y, z).
TweenService::TweenTarget Scale(SceneObject& obj);
// Only the local y of the position (the anchored y for a layout rectangle).
TweenService::TweenTarget LocalY(SceneObject& obj);
// The value of the object's slider.
TweenService::TweenTarget SliderValue(SceneObject& obj);

}  // namespace UiTween
