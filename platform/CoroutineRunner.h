#pragma once
// Coroutines on the host loop. A coroutine is a function returning `Coroutine` that may
// `co_await WaitSeconds(s)` (loop time) or `co_await WaitFrame()` (the next pass).
//
//     CoroutineRunner::Start(this, [this]() -> Coroutine {
//         co_await WaitSeconds(0.16);
//         m_pressed = false;
//     });
//
// Timing contract:
// - Start runs the body at once, up to its first wait (or its end).
// - A wait never ends in the pass it began in: WaitFrame ends on the next pass, WaitSeconds(s)
//   on the first later pass whose loop time is at least s past the moment of the wait.
// - Resumptions run in the `Coroutines` phase of the loop, in the order the coroutines were
//   started.
// - A stopped coroutine never resumes. Its frame (with its locals and the callable that
//   Start was given) is destroyed at once, or, when the coroutine stops itself or is stopped
//   while it runs, as soon as it reaches its next wait.
// - Owners: every coroutine has an owner key (a page, a model...). StopOwner stops all of
//   them, which is what an owner does when it hides or goes away.
// - An exception escaping a coroutine body is logged and ends that coroutine only.
// - A coroutine may `co_await` another coroutine (a plain coroutine function with its
//   arguments): that one runs at once, up to its first wait, as a part of the awaiting one (its
//   owner, its id, its waits), and the awaiting one goes on in the pass that one ends in.
//   Stopping the awaiting one destroys both frames.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace CoroutineRunner {

using CoroutineId = std::uint64_t;
using Owner = const void*;
struct Entry;

}  // namespace CoroutineRunner

// The return type of a coroutine body. It owns the frame until the runner takes it over;
// one that is never started is destroyed without having run.
class Coroutine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // The end of a body: an awaited coroutine hands the pass back to the one awaiting it.
    struct FinalAwait {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) const noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        CoroutineRunner::Entry* entry = nullptr;  // set before the first resume
        Handle awaiting;                          // the coroutine that awaits this one, if any

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwait final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };

    // `co_await` of a coroutine: it owns the awaited frame, which it destroys with itself (the
    // awaited one has ended, or the awaiting one was stopped).
    class Await {
    public:
        explicit Await(Handle awaited) : m_awaited(awaited) {}
        Await(const Await&) = delete;
        Await& operator=(const Await&) = delete;
        ~Await() {
            if (m_awaited) m_awaited.destroy();
        }
        bool await_ready() const noexcept { return !m_awaited; }
        std::coroutine_handle<> await_suspend(Handle awaiting) const noexcept;
        void await_resume() const noexcept {}

    private:
        Handle m_awaited;
    };
    Await operator co_await() && noexcept { return Await(Release()); }

    Coroutine() = default;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    Coroutine(Coroutine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Coroutine() {
        if (m_handle) m_handle.destroy();
    }

    bool Valid() const { return static_cast<bool>(m_handle); }
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    explicit Coroutine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

// Waits the given seconds of loop time (at least until the next pass).
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits until the next pass of the loop.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

namespace CoroutineRunner {

// Starts fn() as a coroutine of the owner and runs it up to its first wait. The callable is
// kept alive for as long as the coroutine runs, so a lambda's captures stay valid in the body.
// Returns 0 when fn returns no coroutine.
CoroutineId Start(Owner owner, std::function<Coroutine()> fn);
// Starts an already created coroutine (a plain coroutine function with its arguments).
CoroutineId Start(Owner owner, Coroutine coroutine);

// Stops one coroutine. Returns false when it had already ended or was stopped.
bool Stop(CoroutineId id);
// Stops every coroutine of the owner; returns how many were stopped.
std::size_t StopOwner(Owner owner);
void StopAll();

bool IsRunning(CoroutineId id);
// Coroutines started and neither ended nor stopped.
std::size_t Count();
std::size_t CountOf(Owner owner);

// Stops everything and forgets the pump (tests).
void Reset();

// Stops its coroutine when it goes out of scope.
class ScopedCoroutine {
public:
    ScopedCoroutine() = default;
    explicit ScopedCoroutine(CoroutineId id) : m_id(id) {}
    ScopedCoroutine(const ScopedCoroutine&) = delete;
    ScopedCoroutine& operator=(const ScopedCoroutine&) = delete;
    ScopedCoroutine(ScopedCoroutine&& o) noexcept : m_id(std::exchange(o.m_id, 0)) {}
    ScopedCoroutine& operator=(ScopedCoroutine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_id = std::exchange(o.m_id, 0);
        }
        return *this;
    }
    ~ScopedCoroutine() { Reset(); }
    void Reset() {
        if (m_id) Stop(m_id);
        m_id = 0;
    }
    CoroutineId Id() const { return m_id; }
    bool Running() const { return m_id && IsRunning(m_id); }

private:
    CoroutineId m_id = 0;
};

}  // namespace CoroutineRunner
