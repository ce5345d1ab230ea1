#pragma once
// The currency store (page "TopUpWindow"; page data 1: the diamond tab, 2: the gold tab).
// Stand-in until the store is built: no page class is registered under the name, so showing
// it shows nothing (the screen stays closed) and its show callback does nothing.
#include <string_view>

class UIPage;

class TopUpWindow {
public:
    static constexpr std::string_view kPageName = "TopUpWindow";
    static constexpr int kDiamondTab = 1;
    static constexpr int kGoldTab = 2;
    // The show callback of the store page.
    static void LoadFinish(UIPage& page);
};
