#pragma once
// The interface's tips page over the HUD: the one rising toast text and the ship-points panel.
//
// The toast: a show stops a rise still running, puts the text (white) at an element's world
// position shifted by an offset in anchored units, lets it rise 120 units in 2.5 s and hides it
// 2 s after it was shown. A newer toast takes the text over with its own full 2 s: the hide of
// an earlier toast is dropped, so it cannot cut the newer one short.
//
// The ship-points panel "ShipRankPanel" (children "Text" and "Icon") is where flying ship
// points land (the HUD shows and hides it).
//
// Page: folder "UIView", bundle "tips", asset "InterfaceToast", layer Tips; nodes: the text
// "SceneToast" and "ShipRankPanel". The set-up of the game server's address shows the page once
// with LoadFinish, which binds the nodes and hides the text; until then a toast has nowhere to
// go and shows nothing.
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
    void Awake() override {}

    // The show callback: binds the text "SceneToast" and the ship-points panel, hides the text.
    static void LoadFinish(UIPage& page);
    // Shows the rising text (the HUD's `ShowSceneToast`).
    static void CorShowSceneToast(Vec3 worldPosition, Vec2 offset, std::string_view text);

    // The ship-points panel: the object, its local position (in the frame of the tips layer),
    // its text and its icon. All null before the page has been shown.
    struct ShipPanel {
        SceneObject* panel = nullptr;
        Vec3 localPosition;
        SceneObject* text = nullptr;
        SceneObject* icon = nullptr;
    };
    static ShipPanel GetShipPanel();

    SceneObject* ToastText() const;

private:
    ObjectRef m_text;
    ObjectRef m_shipPanel;
    CoroutineRunner::ScopedCoroutine m_hide;
};
