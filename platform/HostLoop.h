#pragma once
// The host's main loop. Everything runs on one thread: each pass ("frame") runs the pumps
// registered for each phase, in phase order, then the callbacks posted for the end of the pass.
//
// Time is loop time: seconds since the loop started, advanced only by the loop itself. Tests
// drive it with the manual clock (StepFrames, AdvanceSeconds); the executable runs it on the
// real clock (Run).
#include <atomic>
#include <cstdint>
#include <functional>

namespace HostLoop {

enum class Phase {
    Input,       // injected touches and gestures
    Coroutines,  // due coroutine resumptions
    Tweens,      // running tweens
    Assets,      // asset loads that completed
    Http,        // HTTP exchanges that completed
    Socket,      // socket frames and connection events
    Ticks,       // the one-second ticks
    Late,        // anything that wants the end of the frame
};

using PumpId = std::uint64_t;
using Pump = std::function<void(double dt)>;

// A pump runs once per pass in its phase, in the order of registration within the phase.
PumpId AddPump(Phase phase, Pump pump);
void RemovePump(PumpId id);
// True while the pump is registered (a Reset forgets every pump).
bool HasPump(PumpId id);

// Runs at the end of the current pass (or the next one when called outside a pass).
void Post(std::function<void()> fn);

// One pass of the loop, dt seconds after the previous one.
void RunFrame(double dt);

double Time();            // loop seconds since the start
std::uint64_t Frame();    // passes run so far
double FrameInterval();   // seconds per frame (1/30 by default)
void SetFrameRate(int framesPerSecond);

// Manual clock: n passes of one frame interval each.
void StepFrames(int n);
// Manual clock: passes of one frame interval until the given loop time has gone by.
void AdvanceSeconds(double seconds);

// Real clock: runs passes at the frame rate until `seconds` have passed (0: no limit) or
// `stop` turns true. dt is measured on the steady clock and clamped to a quarter second.
void Run(double seconds, const std::atomic<bool>& stop);

// Forgets every pump, posted callback and the clock (tests).
void Reset();

}  // namespace HostLoop
