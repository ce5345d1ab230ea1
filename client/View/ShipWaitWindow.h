#pragma once
// The ship waiting window. Until it is built it is never shown (each call is logged).
class ShipWaitWindow {
public:
    static bool IsActive();
    // Redraws the window from the ship data of the farm on screen.
    static void SetInfo();
    // Closes the window, stops its countdown and plays the ship's arrival.
    static void BoatRequestArrival();
};
