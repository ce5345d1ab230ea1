#pragma once
// The touch root page of the farm scene (layer FarmScene, bundle "mainscene"): its prefab holds
// the farm's gesture input, and showing it puts up the HUD and the farm scene. The login page
// shows it once per run.
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"

class TouchRootPanel : public UIPage {
public:
    static constexpr std::string_view kPageName = "TouchRootPanel";
    TouchRootPanel();
    static std::unique_ptr<TouchRootPanel> New();

    void Awake() override {}
    // Places the root at anchored (0, 0, 10) and shows "MainMenu" and "MainScene".
    void Refresh() override;
};
