#pragma once
// The executable's status line: once the farm is on screen, a short line about it (owner,
// level, gold, diamonds, the farm built on screen counted by kind) on standard output, when it changes and every
// few seconds, until the client stops. While the client is offline the line says so
// ("(offline: reconnect dialog open)", "(offline: reconnecting)").
#include <string>

namespace FarmStatus {

void Start();
// The line for the farm on screen now ("" before the farm is open).
std::string Line();

}  // namespace FarmStatus
