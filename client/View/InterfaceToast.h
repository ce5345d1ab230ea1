#pragma once
// The interface's rising toast: one text on the tips layer over the HUD. A show stops a rise
// still running, puts the text (white) at an element's world position shifted by an offset in
// anchored units, lets it rise 120 units in 2.5 s and hides it 2 s after it was shown.
//
// Page: folder "UIView", bundle "tips", asset "InterfaceToast", layer Tips; node: the text
// "SceneToast". The set-up of the game server's address shows the page once with LoadFinish,
// which binds and hides the text; until then a toast has nowhere to go and shows nothing.
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"
#include "platform/VectorMath.h"

class InterfaceToast : public UIPage {
public:
    static constexpr std::string_view kPageName = "InterfaceToast";
    InterfaceToast();
    static std::unique_ptr<InterfaceToast> New();

    // The show callback: binds the text "SceneToast" and hides it.
    static void LoadFinish(UIPage& page);
    // Shows the rising text (the HUD's `ShowSceneToast`).
    static void ShowText(Vec3 worldPosition, Vec2 offset, std::string_view text);

    SceneObject* ToastText() const;

private:
    ObjectRef m_text;
    CoroutineRunner::ScopedCoroutine m_hide;
};
