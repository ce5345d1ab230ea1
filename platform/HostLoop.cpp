/*
 * Keeps the pumps in one phase-sorted list and walks it in RunFrame, the single step that
 * StepFrames, AdvanceSeconds and Run repeat. A pass moves the clock and frame count, calls the
 * pumps, drains the posted callbacks, then erases pumps removed meanwhile. The state is plain
 * globals without a lock, so calls belong on the loop's thread; only Run's stop flag is atomic.
 */
#include "platform/HostLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace HostLoop {
namespace {

struct Entry {
    PumpId id;
    Phase phase;
    Pump pump;
    bool removed = false;
};

std::vector<Entry> m_pumps;  // kept sorted by phase, then by registration
std::vector<std::function<void()>> m_posted;
// Reset does not rewind this, so an id kept from before a Reset cannot match a newer pump.
PumpId m_nextId = 1;
double m_time = 0;
std::uint64_t m_frame = 0;
double m_interval = 1.0 / 30.0;
bool m_inPass = false;

}  // namespace

PumpId AddPump(Phase phase, Pump pump) {
    PumpId id = m_nextId++;
    // upper_bound lands after pumps of the same phase: adding Http to Input, Http, Late puts the
    // new one third.
    auto pos = std::upper_bound(m_pumps.begin(), m_pumps.end(), phase,
                                [](Phase p, const Entry& e) { return p < e.phase; });
    m_pumps.insert(pos, Entry{id, phase, std::move(pump)});
    return id;
}

void RemovePump(PumpId id) {
    for (auto& e : m_pumps)
        if (e.id == id) e.removed = true;
    // During a pass the entry is only marked; RunFrame skips it and erases it at the end.
    if (!m_inPass) std::erase_if(m_pumps, [](const Entry& e) { return e.removed; });
}

bool HasPump(PumpId id) {
    return std::any_of(m_pumps.begin(), m_pumps.end(), [id](const Entry& e) { return e.id == id && !e.removed; });
}

void Post(std::function<void()> fn) { m_posted.push_back(std::move(fn)); }

void RunFrame(double dt) {
    m_inPass = true;
    m_time += dt;
    ++m_frame;
    // Pumps added during the pass start on the next one: walk the ids present now.
    std::vector<PumpId> ids;
    ids.reserve(m_pumps.size());
    for (const auto& e : m_pumps) ids.push_back(e.id);
    for (PumpId id : ids) {
        auto it = std::find_if(m_pumps.begin(), m_pumps.end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_pumps.end() || it->removed) continue;
        Pump pump = it->pump;  // the pump may remove itself
        pump(dt);
    }
    while (!m_posted.empty()) {
        // Taken out first because a callback may Post again; the outer loop then runs that one in
        // this same pass.
        auto posted = std::move(m_posted);
        m_posted.clear();
        for (auto& fn : posted) fn();
    }
    std::erase_if(m_pumps, [](const Entry& e) { return e.removed; });
    m_inPass = false;
}

double Time() { return m_time; }
std::uint64_t Frame() { return m_frame; }
double FrameInterval() { return m_interval; }
void SetFrameRate(int framesPerSecond) { m_interval = 1.0 / std::max(1, framesPerSecond); }

void StepFrames(int n) {
    for (int i = 0; i < n; ++i) RunFrame(m_interval);
}

void AdvanceSeconds(double seconds) {
    // The slack absorbs rounding, so 1 second at 1/30 stays 30 passes even if the sum lands just
    // under 1.
    const double end = m_time + seconds - 1e-9;
    while (m_time < end) RunFrame(m_interval);
}

void Run(double seconds, const std::atomic<bool>& stop) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    const auto start = last;
    auto next = last;
    while (!stop.load()) {
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(m_interval));
        std::this_thread::sleep_until(next);
        auto now = clock::now();
        if (now - next > std::chrono::milliseconds(250)) next = now;  // fell behind: no burst
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // The clamp drops excess time: a 1 s stall moves loop time by 0.25, while the seconds
        // limit below counts real time.
        RunFrame(std::min(dt, 0.25));
        if (seconds > 0 && std::chrono::duration<double>(now - start).count() >= seconds) break;
    }
}

void Reset() {
    m_pumps.clear();
    m_posted.clear();
    m_time = 0;
    m_frame = 0;
    m_interval = 1.0 / 30.0;
}

}  // namespace HostLoop
