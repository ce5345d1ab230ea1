#pragma once
// The game clock: the server's time in whole seconds, which every growth, production and
// cool-down time is measured against. The server sets it (login and farm-data replies);
// between settings the one-second tick "TimerCtrl" advances it by one and then runs, in this
// order, the per-second updates of crops, animals, workshops, fruit trees, visiting buyers and
// the action panel's countdown. It never reads the device's clock.
#include <cstdint>
#include <string>
#include <string_view>

namespace TimerCtrl {

inline constexpr std::string_view kTickName = "TimerCtrl";

// Registers the tick; registering again (after a reconnect) keeps one tick a second.
void New();
// The tick: one second more, then the seven per-second updates.
void TimerUpdate();
// Sets the clock from a server timestamp and seeds the random generator with it.
void SetCurTime(std::int64_t seconds);
std::int64_t GetCurTime();
// The countdown text of that many seconds, as the text table formats durations.
std::string GetCDTimeBySecond(std::int64_t seconds);

// Back to 0 and unregistered (tests).
void Reset();

}  // namespace TimerCtrl
