#include "platform/CoroutineRunner.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/TakeOut.h"

namespace CoroutineRunner {

struct Entry {
    CoroutineId id = 0;
    Owner owner = nullptr;
    std::function<Coroutine()> fn;  // keeps a lambda's captures alive for the body
    Coroutine::Handle handle;       // null once the frame is destroyed
    Coroutine::Handle current;      // the awaited coroutine that waits, resumed in its place (none: itself)
    double wakeTime = 0;
    std::uint64_t wakeFrame = 0;
    bool stopped = false;  // ended or stopped: never resumed again
    bool running = false;  // inside resume() right now
};

namespace {

// Sorted by id (ids only grow and new entries go to the back). Entries are boxed so a
// pointer to one stays valid while coroutines start others. The list is never destroyed:
// objects of static lifetime (the screens the UI root keeps) stop their coroutines from their
// destructors at exit, which may run after this file's own statics are gone.
std::vector<std::unique_ptr<Entry>>& m_entries = *new std::vector<std::unique_ptr<Entry>>;
CoroutineId m_nextId = 1;
std::size_t m_live = 0;
int m_depth = 0;  // nested resumes in progress
bool m_inPump = false;
bool m_dirty = false;  // some entry waits to be swept
HostLoop::PumpId m_pump = 0;

// A waiting coroutine is due this much before its exact time (the frame interval is inexact).
constexpr double kTimeSlack = 1e-9;

Entry* Find(CoroutineId id) {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                               [](const std::unique_ptr<Entry>& e, CoroutineId v) { return e->id < v; });
    return (it != m_entries.end() && (*it)->id == id) ? it->get() : nullptr;
}

void MarkStopped(Entry* e) {
    if (e->stopped) return;
    e->stopped = true;
    --m_live;
    m_dirty = true;
}

void DestroyFrame(Entry* e) {
    // Null the handle first: the frame's destructors may call back into the runner. While they
    // run, the entry (and the callable whose captures the unwinding locals may still use) stays:
    // no sweep happens before the frame is gone.
    if (auto h = std::exchange(e->handle, {})) {
        ++m_depth;
        h.destroy();
        --m_depth;
    }
}

void SweepIfIdle() {
    if (!m_dirty || m_depth > 0 || m_inPump) return;
    m_dirty = false;
    // The callables are destroyed once the list is whole: their captures may stop coroutines.
    auto doomed = TakeOut::Where(m_entries, [](const std::unique_ptr<Entry>& e) {
        return e->stopped && !e->running && !e->handle;
    });
}

void Resume(Entry* e) {
    e->running = true;
    ++m_depth;
    (e->current ? e->current : e->handle).resume();
    --m_depth;
    e->running = false;
    if (e->stopped || e->handle.done()) {
        MarkStopped(e);
        DestroyFrame(e);
    }
}

void OnPass(double) {
    m_inPump = true;
    const double now = HostLoop::Time();
    const std::uint64_t frame = HostLoop::Frame();
    // Coroutines started during this pass come after `n` and first wait anyway.
    const std::size_t n = m_entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry* e = m_entries[i].get();
        if (e->stopped || !e->handle || e->running) continue;
        if (frame < e->wakeFrame || now + kTimeSlack < e->wakeTime) continue;
        Resume(e);
    }
    m_inPump = false;
    SweepIfIdle();
}

void EnsurePump() {
    if (!m_pump || !HostLoop::HasPump(m_pump)) m_pump = HostLoop::AddPump(HostLoop::Phase::Coroutines, OnPass);
}

CoroutineId Launch(Owner owner, std::unique_ptr<Entry> entry, Coroutine coroutine) {
    if (!coroutine.Valid()) return 0;
    EnsurePump();
    Entry* e = entry.get();
    const CoroutineId id = m_nextId++;
    e->id = id;
    e->owner = owner;
    e->handle = coroutine.Release();
    e->handle.promise().entry = e;
    m_entries.push_back(std::move(entry));
    ++m_live;
    Resume(e);
    SweepIfIdle();  // a coroutine that ended inside Resume is freed here
    return id;
}

}  // namespace

CoroutineId Start(Owner owner, std::function<Coroutine()> fn) {
    if (!fn) return 0;
    auto entry = std::make_unique<Entry>();
    entry->fn = std::move(fn);
    Coroutine c = entry->fn();
    return Launch(owner, std::move(entry), std::move(c));
}

CoroutineId Start(Owner owner, Coroutine coroutine) {
    return Launch(owner, std::make_unique<Entry>(), std::move(coroutine));
}

bool Stop(CoroutineId id) {
    Entry* e = Find(id);
    if (!e || e->stopped) return false;
    MarkStopped(e);
    // A running coroutine (itself, or one whose body started the caller) is destroyed by
    // its resumer as soon as it suspends.
    if (!e->running) DestroyFrame(e);
    SweepIfIdle();
    return true;
}

std::size_t StopOwner(Owner owner) {
    std::size_t stopped = 0;
    ++m_depth;  // keep the entries in place while frames are destroyed
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry* e = m_entries[i].get();
        if (e->owner != owner || e->stopped) continue;
        MarkStopped(e);
        if (!e->running) DestroyFrame(e);
        ++stopped;
    }
    --m_depth;
    SweepIfIdle();
    return stopped;
}

void StopAll() {
    ++m_depth;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry* e = m_entries[i].get();
        if (e->stopped) continue;
        MarkStopped(e);
        if (!e->running) DestroyFrame(e);
    }
    --m_depth;
    SweepIfIdle();
}

bool IsRunning(CoroutineId id) {
    const Entry* e = Find(id);
    return e && !e->stopped;
}

std::size_t Count() { return m_live; }

std::size_t CountOf(Owner owner) {
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [owner](const auto& e) {
        return e->owner == owner && !e->stopped;
    }));
}

void Reset() {
    StopAll();
    auto doomed = TakeOut::All(m_entries);
    doomed.clear();
    m_live = 0;
    m_dirty = false;
    if (m_pump) HostLoop::RemovePump(m_pump);
    m_pump = 0;
}

}  // namespace CoroutineRunner

void Coroutine::promise_type::unhandled_exception() noexcept {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& ex) {
        what = ex.what();
    } catch (...) {
    }
    const auto id = entry ? entry->id : 0;
    PlatformLog::Write(PlatformLog::Level::Error, "coroutine " + std::to_string(id) + " ended by an exception: " + what);
}

std::coroutine_handle<> Coroutine::Await::await_suspend(Handle awaiting) const noexcept {
    CoroutineRunner::Entry* e = awaiting.promise().entry;
    m_awaited.promise().entry = e;
    m_awaited.promise().awaiting = awaiting;
    if (e) e->current = m_awaited;
    return m_awaited;  // runs at once
}

std::coroutine_handle<> Coroutine::FinalAwait::await_suspend(Handle h) const noexcept {
    const Handle awaiting = h.promise().awaiting;
    if (!awaiting) return std::noop_coroutine();
    if (CoroutineRunner::Entry* e = h.promise().entry) e->current = awaiting;
    return awaiting;  // goes on in this pass
}

void WaitSeconds::await_suspend(Coroutine::Handle h) const noexcept {
    if (auto* e = h.promise().entry) {
        e->wakeTime = HostLoop::Time() + seconds;
        e->wakeFrame = HostLoop::Frame() + 1;
    }
}

void WaitFrame::await_suspend(Coroutine::Handle h) const noexcept {
    if (auto* e = h.promise().entry) {
        e->wakeTime = 0;
        e->wakeFrame = HostLoop::Frame() + 1;
    }
}
