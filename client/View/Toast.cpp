#include "View/Toast.h"

#include <string>

#include "Common/functions.h"

void Toast::ShowToastText(std::string_view text) { log("Toast: " + std::string(text)); }
