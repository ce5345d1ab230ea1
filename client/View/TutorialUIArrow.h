#pragma once
// The guide's arrow page (layer Tips, bundle "tips"): the one arrow with which the new-player
// guide and a few screens point at HUD and window elements. Its show callback binds the child
// "Arrow" and hides it; until then every call does nothing.
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "platform/VectorMath.h"

class SceneObject;

class TutorialUIArrow : public UIPage {
public:
    static constexpr std::string_view kPageName = "TutorialUIArrow";
    TutorialUIArrow();
    static std::unique_ptr<TutorialUIArrow> New();
    static TutorialUIArrow* Instance();

    // The show callback: binds "Arrow" and hides it.
    static void LoadFinish(UIPage& page);
    // The bound arrow, or null before the first show.
    static SceneObject* Arrow();
    // Shows the arrow at a world position shifted by `offset` (local units); nothing before the
    // first show.
    static void ShowArrow(Vec3 worldPosition, Vec2 offset);
    // Hides the arrow; nothing before the first show.
    static void HideObj();

    void Awake() override {}
};
