#include "platform/EventHub.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

#include "platform/TakeOut.h"

namespace EventHub {
namespace {

struct Entry {
    ListenerId id;
    Listener fn;
    bool removed = false;
};

// Entries live behind unique_ptr so a listener that adds listeners while it runs does not
// move the function being executed. Removed entries are only marked while any broadcast
// runs and swept when the outermost broadcast ends.
using List = std::vector<std::unique_ptr<Entry>>;
using Map = std::map<std::string, List, std::less<>>;

// The listeners are made on first use and never destroyed: objects of static lifetime (the
// screens the UI root keeps) remove their listeners from their destructors at exit, which may
// run after this file's own statics are gone.
Map& Listeners() {
    static Map* const listeners = new Map;
    return *listeners;
}

ListenerId m_nextId = 1;
int m_depth = 0;
bool m_dirty = false;

void Sweep() {
    Map& listeners = Listeners();
    m_dirty = false;
    // The listeners are destroyed once every list is whole again: their captures may remove
    // other listeners (a Subscription), which sweeps again.
    List doomed;
    for (auto it = listeners.begin(); it != listeners.end();) {
        auto gone = TakeOut::Where(it->second, [](const std::unique_ptr<Entry>& e) { return e->removed; });
        std::move(gone.begin(), gone.end(), std::back_inserter(doomed));
        it = it->second.empty() ? listeners.erase(it) : std::next(it);
    }
}

void Remove(List& v) {
    for (auto& e : v) e->removed = true;
}

}  // namespace

ListenerId AddListener(std::string_view name, Listener listener) {
    Map& listeners = Listeners();
    ListenerId id = m_nextId++;
    auto it = listeners.find(name);
    if (it == listeners.end()) it = listeners.emplace(std::string(name), List{}).first;
    it->second.push_back(std::make_unique<Entry>(Entry{id, std::move(listener)}));
    return id;
}

void RemoveListener(ListenerId id) {
    for (auto& [name, v] : Listeners()) {
        for (auto& e : v) {
            if (e->id == id && !e->removed) {
                e->removed = true;
                m_dirty = true;
                if (m_depth == 0) Sweep();
                return;
            }
        }
    }
}

void RemoveListeners(std::string_view name) {
    Map& listeners = Listeners();
    auto it = listeners.find(name);
    if (it == listeners.end()) return;
    Remove(it->second);
    m_dirty = true;
    if (m_depth == 0) Sweep();
}

void Broadcast(std::string_view name, const EventArgs& args) {
    Map& listeners = Listeners();
    auto it = listeners.find(name);
    if (it == listeners.end()) return;
    List& v = it->second;  // map nodes are stable; the list is only swept at depth 0
    const std::size_t count = v.size();  // listeners added during the broadcast wait
    ++m_depth;
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = v[i].get();
        if (!e->removed) e->fn(args);
    }
    if (--m_depth == 0 && m_dirty) Sweep();
}

std::size_t ListenerCount(std::string_view name) {
    Map& listeners = Listeners();
    auto it = listeners.find(name);
    if (it == listeners.end()) return 0;
    return static_cast<std::size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const auto& e) { return !e->removed; }));
}

void Clear() {
    if (m_depth == 0) {
        auto doomed = TakeOut::All(Listeners());
        return;
    }
    for (auto& [name, v] : Listeners()) Remove(v);
    m_dirty = true;
}

}  // namespace EventHub
