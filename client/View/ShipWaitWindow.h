#pragma once
// The ship waiting window: the own ship at sea (boat state 10). It counts down to the ship's
// return, shows the goods of its boxes, and brings the ship back at once for diamonds. The
// countdown reaching zero closes the window and shows the ship arriving; the server keeps its
// own clock, so nothing is sent then.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "ShipWaitWindow", layer PopUp;
// nodes under "Content": "CloseBtn", "Time" (Text), "Goods" (a fixed row of slots, each with
// "Icon"), "SkipBtn" with "Price" (Text).
#include <cstdint>
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"

class ShipWaitWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "ShipWaitWindow";
    ShipWaitWindow();
    static std::unique_ptr<ShipWaitWindow> New();

    // The show callback: counts the pop-up once per opening, binds the widgets on the first
    // show, scales the content in and asks for the own ship.
    static void LoadFinish(UIPage& page);
    // False before the first show, else whether the window is shown.
    static bool IsActive();
    // Redraws the goods and the return countdown from the ship of the farm on screen.
    static void SetInfo();
    // The ship is back: the window closes and, on the own farm, the ship is shown arriving.
    static void BoatRequestArrival();
    // A skip refused, or sent on a connection now gone: the skip takes presses again. Until its
    // reply (or this), a skip sent is the only one, also across a close and a reopening.
    static void SkipFailed();

    static void ClickArrive();
    // Scales the content out and then hides the page (HideObj).
    static void HidePanel();

    // The return deadline in server seconds (0 while no countdown runs), for the tests.
    static std::int64_t Deadline();
};
