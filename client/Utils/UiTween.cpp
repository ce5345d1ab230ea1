/*
 * Builds tween targets from an object as key, a property, a component count and two closures: one
 * packs the current value into four float slots, the other writes a tweened value back. The
 * closures capture an ObjectRef by value and resolve it on every call, because they outlive the
 * builder's call and may outlive the object too.
 */
#include "Utils/UiTween.h"

namespace UiTween {

using TweenService::Floats;
using TweenService::Property;
using TweenService::TweenTarget;

// Two of the four slots count: a position of (10, 20) is read as {10, 20, 0, 0}, and the setter
// takes back only the first two.
TweenTarget AnchoredPosition(SceneObject& obj) {
    ObjectRef ref(&obj);
    return {&obj, Property::AnchoredPosition, 2,
            [ref] {
                SceneObject* o = ref.Get();
                Vec2 p = o ? o->AnchoredPosition() : Vec2{};
                return Floats{p.x, p.y, 0, 0};
            },
            [ref](const Floats& f) {
                if (SceneObject* o = ref.Get()) o->SetAnchoredPosition({f[0], f[1]});
            }};
}

TweenTarget AnchoredY(SceneObject& obj) {
    ObjectRef ref(&obj);
    return {&obj, Property::AnchoredPosition, 1,
            [ref] {
                SceneObject* o = ref.Get();
                return Floats{o ? o->AnchoredPosition().y : 0.0f, 0, 0, 0};
            },
            [ref](const Floats& f) {
                if (SceneObject* o = ref.Get()) {
                    // x and z are read afresh at each step instead of being captured at the start,
                    // so changes made to them while the tween runs are kept.
                    Vec3 p = o->AnchoredPosition3D();
                    o->SetAnchoredPosition3D({p.x, f[0], p.z});
                }
            }};
}

TweenTarget Scale(SceneObject& obj) {
    ObjectRef ref(&obj);
    return {&obj, Property::Scale, 3,
            [ref] {
                SceneObject* o = ref.Get();
                Vec3 s = o ? o->LocalScale() : Vec3{};
                return Floats{s.x, s.y, s.z, 0};
            },
            [ref](const Floats& f) {
                if (SceneObject* o = ref.Get()) o->SetLocalScale({f[0], f[1], f[2]});
            }};
}

TweenTarget LocalY(SceneObject& obj) {
    ObjectRef ref(&obj);
    return {&obj, Property::Position, 1,
            [ref] {
                SceneObject* o = ref.Get();
                return Floats{o ? o->LocalPosition().y : 0.0f, 0, 0, 0};
            },
            [ref](const Floats& f) {
                if (SceneObject* o = ref.Get()) {
                    Vec3 p = o->LocalPosition();
                    o->SetLocalPosition({p.x, f[0], p.z});
                }
            }};
}

TweenTarget SliderValue(SceneObject& obj) {
    ObjectRef ref(&obj);
    return {&obj, Property::SliderValue, 1,
            [ref] {
                SceneObject* o = ref.Get();
                // The slider is looked up on each call; an object without one reads 0 and ignores
                // writes, as a vanished object does.
                Slider* s = o ? o->GetComponent<Slider>() : nullptr;
                return Floats{s ? s->Value() : 0.0f, 0, 0, 0};
            },
            [ref](const Floats& f) {
                SceneObject* o = ref.Get();
                if (Slider* s = o ? o->GetComponent<Slider>() : nullptr) s->SetValue(f[0]);
            }};
}

}  // namespace UiTween
