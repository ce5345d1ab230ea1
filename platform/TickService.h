#pragma once
// The host's one-second tick: each registered callback is called once for every whole second
// of loop time that passes. One registration per name: registering a name again replaces the
// earlier callback, so a module that registers again after a reconnect still ticks once.
// A tick may register and unregister others: a name first registered during a pass ticks from
// the next second on, one registered again during a pass still ticks in it, with its new
// callback.
#include <functional>
#include <string_view>

namespace TickService {

void Register(std::string_view name, std::function<void()> onTick);
void Unregister(std::string_view name);
bool IsRegistered(std::string_view name);
std::size_t Count();

// Forgets every registration and the second counter (tests).
void Reset();

}  // namespace TickService
