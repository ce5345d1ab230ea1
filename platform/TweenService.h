#pragma once
// Tweens: a value of a target moves from where it stands (or a given start) to an end value
// over a duration, shaped by an easing curve, updated once per pass in the `Tweens` phase.
//
// A target is reached through a small setter interface: a key (the object, used to cancel
// all of its tweens), the property, how many floats it has (1 to 4), a get/set pair and,
// for a target that can go away, a test that it is still there. The scene graph wraps its
// objects in one-line helpers that build a `TweenTarget`.
//
// Timing contract:
// - A tween started at any moment, also in an earlier phase of a pass, first moves on the next
//   pass; with a delay it waits that long first and reads its start value (when none was
//   given) as the delay ends.
// - A tween whose target is gone stops at its next step without touching it or calling back,
//   and no longer counts for its key: another target that reuses the key keeps its tweens.
// - Tweens are updated in the order they were started, so of two tweens on one property the
//   later one wins.
// - A finished tween sets its exact end value, then calls its completion callback. Endless
//   back-and-forth loops never complete; they run until killed.
// - A paused tween holds its value; it neither moves nor completes until it is killed.
// - Killing a tween leaves the value where it stands and calls no callback (unless asked to
//   complete). Callbacks and setters may start or kill tweens, their own included.
#include <array>
#include <cstdint>
#include <functional>

namespace TweenService {

using TweenId = std::uint64_t;
using Floats = std::array<float, 4>;

enum class Property { Scale, Position, AnchoredPosition, Size, Color, Fill, SliderValue, Other };

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
    OutSine,
};
// The easing of a tween that names none.
constexpr Ease kDefaultEase = Ease::OutQuad;

// The curve at t in [0, 1]: 0 at 0, 1 at 1 (the back curves overshoot in between).
float Evaluate(Ease ease, float t);

struct TweenTarget {
    const void* key = nullptr;
    Property property = Property::Other;
    int count = 1;  // floats used, 1 to 4
    std::function<Floats()> get;
    std::function<void(const Floats&)> set;
    std::function<bool()> alive;  // none: always there
};

// A target over floats in memory (a fill amount, a slider value, a test's vector).
TweenTarget FloatsAt(float* values, int count, Property property = Property::Other);

struct TweenOptions {
    Ease ease = kDefaultEase;
    double delay = 0;
    bool yoyo = false;  // endless: to the end, back to the start, again...
    std::function<void()> onComplete;
};

// Tweens the target from its current value to `end` in `duration` seconds. Returns 0 (and
// starts nothing) for a target without a setter.
TweenId To(TweenTarget target, Floats end, double duration, TweenOptions options = {});
// The common form: an easing and, optionally, a completion callback.
TweenId To(TweenTarget target, Floats end, double duration, Ease ease, std::function<void()> onComplete = {});
// As To, from a given start value (set at once unless the tween has a delay).
TweenId FromTo(TweenTarget target, Floats start, Floats end, double duration, TweenOptions options = {});

// Stops a tween; with `complete` it first jumps to the end value and runs its callback (an
// endless loop just stops). Returns false when it had already ended.
bool Kill(TweenId id, bool complete = false);
// Stops every tween of the key (or only those of one property); returns how many.
std::size_t KillTarget(const void* key);
std::size_t KillTarget(const void* key, Property property);
void KillAll();
// Holds every running tween of the key where it stands: a paused tween moves no further and
// never completes, and ends only when killed (it still counts as playing). Returns how many.
std::size_t PauseTarget(const void* key);
bool IsPaused(TweenId id);

bool IsPlaying(TweenId id);
bool IsTweening(const void* key);
std::size_t Count();

// Kills everything and forgets the pump (tests).
void Reset();

}  // namespace TweenService
