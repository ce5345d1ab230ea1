/*
 * Calls the bound press or release handler with the owner; only a press requires the owner to be
 * active.
 */
#include "platform/UIButton.h"

bool UIButton::PointerDown() {
    SceneObject* owner = Owner();
    if (!owner || !owner->ActiveInHierarchy() || !m_down) return false;
    Handler h = m_down;  // the handler may rebind
    h(*owner);
    return true;
}

bool UIButton::PointerUp() {
    SceneObject* owner = Owner();
    if (!owner || !m_up) return false;
    Handler h = m_up;
    h(*owner);
    return true;
}
