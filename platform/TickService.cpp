#include "platform/TickService.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/HostLoop.h"

namespace TickService {
namespace {

struct Entry {
    std::string name;
    std::function<void()> fn;
    std::uint64_t generation;  // bumped when replaced, so a stale call is skipped
};

std::vector<Entry> m_ticks;  // in order of first registration
double m_accumulated = 0;
HostLoop::PumpId m_pump = 0;
std::uint64_t m_generation = 0;
// At most this many seconds are caught up in one pass after a stall.
constexpr int kMaxCatchUp = 5;

void OnPass(double dt) {
    m_accumulated += dt;
    int due = 0;
    while (m_accumulated >= 1.0 - 1e-9 && due < kMaxCatchUp) {
        m_accumulated -= 1.0;
        ++due;
    }
    if (m_accumulated >= 1.0) m_accumulated = 0;  // dropped beyond the catch-up bound
    for (int s = 0; s < due; ++s) {
        // Walk the registrations present now: a tick may register or unregister others, and a
        // generation names one registration (replacing a name gives it a new one).
        std::vector<std::uint64_t> now;
        for (const auto& e : m_ticks) now.push_back(e.generation);
        for (std::uint64_t gen : now) {
            auto it = std::find_if(m_ticks.begin(), m_ticks.end(), [gen](const Entry& e) { return e.generation == gen; });
            if (it == m_ticks.end()) continue;
            auto fn = it->fn;
            fn();
        }
    }
}

void EnsurePump() {
    if (!m_pump || !HostLoop::HasPump(m_pump)) m_pump = HostLoop::AddPump(HostLoop::Phase::Ticks, OnPass);
}

}  // namespace

void Register(std::string_view name, std::function<void()> onTick) {
    EnsurePump();
    auto it = std::find_if(m_ticks.begin(), m_ticks.end(), [&](const Entry& e) { return e.name == name; });
    if (it != m_ticks.end()) {
        it->fn = std::move(onTick);
        it->generation = ++m_generation;
        return;
    }
    m_ticks.push_back({std::string(name), std::move(onTick), ++m_generation});
}

void Unregister(std::string_view name) {
    std::erase_if(m_ticks, [&](const Entry& e) { return e.name == name; });
}

bool IsRegistered(std::string_view name) {
    return std::any_of(m_ticks.begin(), m_ticks.end(), [&](const Entry& e) { return e.name == name; });
}

std::size_t Count() { return m_ticks.size(); }

void Reset() {
    m_ticks.clear();
    m_accumulated = 0;
    if (m_pump) HostLoop::RemovePump(m_pump);
    m_pump = 0;
}

}  // namespace TickService
