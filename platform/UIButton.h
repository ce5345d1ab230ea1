#pragma once
// The host's press notices of a UI element: pointer down and pointer up (the release, also
// when the finger slides off). Pages bind them to show a tip while an icon is held. The host
// (or a test) raises the notices; they reach the element only while it is active.
#include <functional>

#include "platform/SceneGraph.h"

class UIButton : public ComponentOf<UIButton> {
public:
    using Handler = std::function<void(SceneObject&)>;

    UIButton() = default;
    UIButton(const UIButton&) {}  // handlers are bound at run time and are not copied
    std::string_view TypeName() const override { return "UIButton"; }

    void SetOnPointerDown(Handler h) { m_down = std::move(h); }
    void SetOnPointerUp(Handler h) { m_up = std::move(h); }

    // The notices as the input system delivers them. Return false when nothing was called.
    bool PointerDown();
    bool PointerUp();

private:
    Handler m_down, m_up;
};
