#include "View/DialogPanel.h"

void DialogPanel::LoadFinish(UIPage&) {}
