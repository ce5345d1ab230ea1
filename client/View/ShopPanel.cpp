#include "View/ShopPanel.h"

void ShopPanel::RefreshTabInfo() {}
