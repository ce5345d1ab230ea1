#pragma once
// The client's global log operations: one text each, at information, warning and error level.
#include <string_view>

void log(std::string_view text);
void logWarn(std::string_view text);
void logError(std::string_view text);
