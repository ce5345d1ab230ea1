#pragma once
// One-line tweens of scene objects over TweenService: scale, local and world position,
// anchored position (2D or with z), size, colour (image, else text), fill amount and slider
// value. The tween key is the object, so TweenService::KillTarget(&obj) stops them all.
// A tween whose object is destroyed stops at its next step without touching anything; the
// tweens of a new object at the same address are not its, and keep running.
#include "platform/SceneGraph.h"
#include "platform/TweenService.h"

namespace SceneTweens {

using TweenService::Ease;
using TweenService::TweenId;
using Done = std::function<void()>;

TweenService::TweenTarget ScaleOf(SceneObject& obj);
TweenService::TweenTarget LocalPositionOf(SceneObject& obj);
TweenService::TweenTarget PositionOf(SceneObject& obj);
TweenService::TweenTarget AnchoredPositionOf(SceneObject& obj);  // x, y, z
TweenService::TweenTarget SizeOf(SceneObject& obj);
TweenService::TweenTarget ColorOf(SceneObject& obj);
TweenService::TweenTarget FillOf(SceneObject& obj);
TweenService::TweenTarget SliderOf(SceneObject& obj);

TweenId Scale(SceneObject& obj, Vec3 end, double duration, Ease ease = TweenService::kDefaultEase, Done done = {});
TweenId LocalMove(SceneObject& obj, Vec3 end, double duration, Ease ease = TweenService::kDefaultEase, Done done = {});
TweenId Move(SceneObject& obj, Vec3 end, double duration, Ease ease = TweenService::kDefaultEase, Done done = {});
TweenId AnchorPos(SceneObject& obj, Vec2 end, double duration, Ease ease = TweenService::kDefaultEase, Done done = {});
TweenId AnchorPos3D(SceneObject& obj, Vec3 end, double duration, Ease ease = TweenService::kDefaultEase,
                    Done done = {});
TweenId Size(SceneObject& obj, Vec2 end, double duration, Ease ease = TweenService::kDefaultEase, Done done = {});
TweenId Colour(SceneObject& obj, Color end, double duration, Ease ease = TweenService::kDefaultEase, Done done = {});
TweenId Fill(SceneObject& obj, float end, double duration, Ease ease = TweenService::kDefaultEase, Done done = {});
TweenId SliderValue(SceneObject& obj, float end, double duration, Ease ease = TweenService::kDefaultEase,
                    Done done = {});

}  // namespace SceneTweens
