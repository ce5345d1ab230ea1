#include "View/ShipLoadWindow.h"

#include <string>

#include "Common/functions.h"

bool ShipLoadWindow::IsActive() { return false; }

void ShipLoadWindow::SetInfo() { log("ShipLoadWindow.SetInfo: the window is not shown"); }

void ShipLoadWindow::UpdateItem(const BoatBoxAction& action) {
    log("ShipLoadWindow.UpdateItem(" + std::to_string(static_cast<int>(action.type)) + ", " + std::to_string(action.uid) +
        ", " + std::to_string(action.objid) + "): the window is not shown");
}

void ShipLoadWindow::SetSailPlay() { log("ShipLoadWindow.SetSailPlay: the window is not shown"); }

void ShipLoadWindow::BoatHelpBoxEvent(std::int64_t boxid, const UserBase& helper) {
    log("ShipLoadWindow.BoatHelpBoxEvent(" + std::to_string(boxid) + ", " + std::to_string(helper.uid) +
        "): the window is not shown");
}
