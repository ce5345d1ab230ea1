#include "View/RoadsideStallWindow.h"

void RoadsideStallWindow::LoadFinish(UIPage&) {}
