#pragma once
// The roadside stall of the farm on screen (page "RoadsideStallWindow"). Stand-in until the
// stall screen is built: no page class is registered under the name, so showing it shows
// nothing (the screen stays closed) and its show callback does nothing.
#include <string_view>

class UIPage;

class RoadsideStallWindow {
public:
    static constexpr std::string_view kPageName = "RoadsideStallWindow";
    // The show callback of the stall page.
    static void LoadFinish(UIPage& page);
};
