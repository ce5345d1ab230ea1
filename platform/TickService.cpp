#include "platform/TickService.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/HostLoop.h"
#include "platform/TakeOut.h"

namespace TickService {
namespace {

struct Entry {
    std::string name;
    std::function<void()> fn;
    std::uint64_t key;  // names one registration; kept when its callback is replaced
};

std::vector<Entry> m_ticks;  // in order of first registration
double m_accumulated = 0;
HostLoop::PumpId m_pump = 0;
std::uint64_t m_lastKey = 0;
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
        // Walk the registrations present now: a tick may register or unregister others. One
        // registered again meanwhile still ticks once, with its new callback; a new one waits.
        std::vector<std::uint64_t> now;
        for (const auto& e : m_ticks) now.push_back(e.key);
        for (std::uint64_t key : now) {
            auto it = std::find_if(m_ticks.begin(), m_ticks.end(), [key](const Entry& e) { return e.key == key; });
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
        // The old callback goes after the swap: its captures may register or unregister ticks.
        auto old = std::exchange(it->fn, std::move(onTick));
        return;
    }
    m_ticks.push_back({std::string(name), std::move(onTick), ++m_lastKey});
}

void Unregister(std::string_view name) {
    auto doomed = TakeOut::Where(m_ticks, [&](const Entry& e) { return e.name == name; });
}

bool IsRegistered(std::string_view name) {
    return std::any_of(m_ticks.begin(), m_ticks.end(), [&](const Entry& e) { return e.name == name; });
}

std::size_t Count() { return m_ticks.size(); }

void Reset() {
    auto doomed = TakeOut::All(m_ticks);
    m_accumulated = 0;
    if (m_pump) HostLoop::RemovePump(m_pump);
    m_pump = 0;
}

}  // namespace TickService
