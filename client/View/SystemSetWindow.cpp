#include "View/SystemSetWindow.h"

#include "Common/functions.h"

bool SystemSetWindow::IsActive() { return false; }

void SystemSetWindow::SetPlayerName() { log("SystemSetWindow.SetPlayerName: the settings are not shown"); }
