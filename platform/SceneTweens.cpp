/*
 * Turns properties of scene objects into targets that TweenService can drive. Each target builder
 * passes a getter and a setter to Make, which wraps them so that they reach the object through its
 * id. The one-line starters below pack the end value into the same four-float form and hand it
 * with the target to TweenService::To through Run. Values travel as Floats in both directions,
 * with unused places set to zero.
 */
#include "platform/SceneTweens.h"

namespace SceneTweens {
namespace {

using TweenService::Floats;
using TweenService::Property;
using TweenService::TweenTarget;

// get/set through a ref, which names the object by its id (never reused): a destroyed
// object reads as zeros, is not written and ends its own tweens, and only those, at their
// next step, also when a new object has taken its address (the key).
template <typename Get, typename Set>
TweenTarget Make(SceneObject& obj, Property prop, int count, Get get, Set set) {
    // The lambdas outlive this call, so they capture the ref by value and never `obj` itself. The
    // address kept in `key` serves only to identify the object.
    ObjectRef ref(&obj);
    TweenTarget t;
    t.key = &obj;
    t.property = prop;
    t.count = count;
    t.get = [ref, get]() -> Floats {
        SceneObject* o = ref.Get();
        return o ? get(*o) : Floats{};
    };
    t.set = [ref, set](const Floats& v) {
        if (SceneObject* o = ref.Get()) set(*o, v);
    };
    t.alive = [ref] { return ref.Get() != nullptr; };
    return t;
}

// The fourth float is padding for three-part values; V3 drops it again on the way back.
Floats F3(Vec3 v) { return {v.x, v.y, v.z, 0}; }
Vec3 V3(const Floats& f) { return {f[0], f[1], f[2]}; }

TweenId Run(TweenTarget t, Floats end, double duration, Ease ease, Done done) {
    return TweenService::To(std::move(t), end, duration, ease, std::move(done));
}

}  // namespace

TweenTarget ScaleOf(SceneObject& obj) {
    return Make(obj, Property::Scale, 3, [](SceneObject& o) { return F3(o.LocalScale()); },
                [](SceneObject& o, const Floats& v) { o.SetLocalScale(V3(v)); });
}
TweenTarget LocalPositionOf(SceneObject& obj) {
    return Make(obj, Property::Position, 3, [](SceneObject& o) { return F3(o.LocalPosition()); },
                [](SceneObject& o, const Floats& v) { o.SetLocalPosition(V3(v)); });
}
// Carries the same key and Property::Position as LocalPositionOf, so those two fields do not tell
// a world move from a local one. Reads and writes go through the world position, so the end value
// is in world space whatever the parent.
TweenTarget PositionOf(SceneObject& obj) {
    return Make(obj, Property::Position, 3, [](SceneObject& o) { return F3(o.WorldPosition()); },
                [](SceneObject& o, const Floats& v) { o.SetWorldPosition(V3(v)); });
}
TweenTarget AnchoredPositionOf(SceneObject& obj) {
    return Make(obj, Property::AnchoredPosition, 3, [](SceneObject& o) { return F3(o.AnchoredPosition3D()); },
                [](SceneObject& o, const Floats& v) { o.SetAnchoredPosition3D(V3(v)); });
}
TweenTarget SizeOf(SceneObject& obj) {
    return Make(obj, Property::Size, 2, [](SceneObject& o) { return Floats{o.SizeDelta().x, o.SizeDelta().y, 0, 0}; },
                [](SceneObject& o, const Floats& v) { o.SetSizeDelta({v[0], v[1]}); });
}
// An Image takes precedence: on an object with both, the Text keeps its colour. With neither, the
// getter gives a default Color and the setter does nothing. The component is looked up on each
// call, so removing it during a tween leaves no dangling pointer.
TweenTarget ColorOf(SceneObject& obj) {
    return Make(
        obj, Property::Color, 4,
        [](SceneObject& o) {
            Color c;
            if (auto* i = o.GetComponent<Image>()) c = i->color;
            else if (auto* t = o.GetComponent<Text>()) c = t->color;
            return Floats{c.r, c.g, c.b, c.a};
        },
        [](SceneObject& o, const Floats& v) {
            Color c{v[0], v[1], v[2], v[3]};
            if (auto* i = o.GetComponent<Image>()) i->color = c;
            else if (auto* t = o.GetComponent<Text>()) t->color = c;
        });
}
TweenTarget FillOf(SceneObject& obj) {
    return Make(
        obj, Property::Fill, 1,
        [](SceneObject& o) {
            auto* i = o.GetComponent<Image>();
            return Floats{i ? i->fillAmount : 0, 0, 0, 0};
        },
        [](SceneObject& o, const Floats& v) {
            // Without an Image the write is skipped, matching the 0 the getter reports.
            if (auto* i = o.GetComponent<Image>()) i->fillAmount = v[0];
        });
}
TweenTarget SliderOf(SceneObject& obj) {
    return Make(
        obj, Property::SliderValue, 1,
        [](SceneObject& o) {
            auto* s = o.GetComponent<Slider>();
            return Floats{s ? s->Value() : 0, 0, 0, 0};
        },
        [](SceneObject& o, const Floats& v) {
            // SetValue clamps, rounds for whole numbers and notifies, so onValueChanged can run
            // during the tween. With a range of 0 to 1, an end of 5 leaves the slider at 1.
            if (auto* s = o.GetComponent<Slider>()) s->SetValue(v[0]);
        });
}

TweenId Scale(SceneObject& obj, Vec3 end, double d, Ease e, Done done) { return Run(ScaleOf(obj), F3(end), d, e, std::move(done)); }
TweenId LocalMove(SceneObject& obj, Vec3 end, double d, Ease e, Done done) {
    return Run(LocalPositionOf(obj), F3(end), d, e, std::move(done));
}
TweenId Move(SceneObject& obj, Vec3 end, double d, Ease e, Done done) { return Run(PositionOf(obj), F3(end), d, e, std::move(done)); }
TweenId AnchorPos(SceneObject& obj, Vec2 end, double d, Ease e, Done done) {
    // The target writes all three parts, so the present z is used as the end z to keep it level.
    // From (0, 0, 5) to (10, 20) the end becomes (10, 20, 5).
    return Run(AnchoredPositionOf(obj), {end.x, end.y, obj.AnchoredPosition3D().z, 0}, d, e, std::move(done));
}
TweenId AnchorPos3D(SceneObject& obj, Vec3 end, double d, Ease e, Done done) {
    return Run(AnchoredPositionOf(obj), F3(end), d, e, std::move(done));
}
TweenId Size(SceneObject& obj, Vec2 end, double d, Ease e, Done done) {
    return Run(SizeOf(obj), {end.x, end.y, 0, 0}, d, e, std::move(done));
}
TweenId Colour(SceneObject& obj, Color end, double d, Ease e, Done done) {
    return Run(ColorOf(obj), {end.r, end.g, end.b, end.a}, d, e, std::move(done));
}
TweenId Fill(SceneObject& obj, float end, double d, Ease e, Done done) { return Run(FillOf(obj), {end, 0, 0, 0}, d, e, std::move(done)); }
TweenId SliderValue(SceneObject& obj, float end, double d, Ease e, Done done) {
    return Run(SliderOf(obj), {end, 0, 0, 0}, d, e, std::move(done));
}

}  // namespace SceneTweens
