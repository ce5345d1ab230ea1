#pragma once
// String-named events: add a listener, broadcast with arguments, remove listeners.
//
// Listeners run in the order they were added. A listener may add or remove listeners (itself
// included) while a broadcast runs: a listener added during a broadcast first hears the next
// broadcast, and a removed one is not called again, not even later in the running broadcast.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using EventArgs = std::vector<std::any>;

namespace EventHub {

using ListenerId = std::uint64_t;
using Listener = std::function<void(const EventArgs&)>;

ListenerId AddListener(std::string_view name, Listener listener);
void RemoveListener(ListenerId id);
// Removes every listener of a name.
void RemoveListeners(std::string_view name);
void Broadcast(std::string_view name, const EventArgs& args = {});
std::size_t ListenerCount(std::string_view name);
// Drops every listener of every name.
void Clear();

// Reads argument i as T, or the fallback when it is missing or of another type.
template <typename T>
T Arg(const EventArgs& args, std::size_t i, T fallback = T{}) {
    if (i >= args.size()) return fallback;
    if (const T* v = std::any_cast<T>(&args[i])) return *v;
    return fallback;
}

// Removes its listener when it goes out of scope.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::string_view name, Listener listener) : m_id(AddListener(name, std::move(listener))) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& o) noexcept : m_id(o.m_id) { o.m_id = 0; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            m_id = o.m_id;
            o.m_id = 0;
        }
        return *this;
    }
    ~Subscription() { Reset(); }
    void Reset() {
        if (m_id) RemoveListener(m_id);
        m_id = 0;
    }
    bool Active() const { return m_id != 0; }

private:
    ListenerId m_id = 0;
};

}  // namespace EventHub
