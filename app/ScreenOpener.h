#pragma once
// A developer aid of the executable (`--open NAME`, debug runs only): once the farm is on
// screen, the named screens are opened one after another, each the way a tap on its building
// opens it, and each opening is printed ("farm-client: screen NAME open") when its page shows.
#include <string>
#include <vector>

namespace ScreenOpener {
// The screens it can open, for the option's check and help.
const std::vector<std::string>& Names();
// Starts opening `names` in order (nothing for an empty list).
void Start(std::vector<std::string> names);
}  // namespace ScreenOpener
