#include "View/ShipWaitWindow.h"

#include "Common/functions.h"

bool ShipWaitWindow::IsActive() { return false; }

void ShipWaitWindow::SetInfo() { log("ShipWaitWindow.SetInfo: the window is not shown"); }

void ShipWaitWindow::BoatRequestArrival() { log("ShipWaitWindow.BoatRequestArrival: the window is not shown"); }
