#include "View/TopUpWindow.h"

void TopUpWindow::LoadFinish(UIPage&) {}
