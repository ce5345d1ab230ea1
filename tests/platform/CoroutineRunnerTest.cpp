#include "platform/CoroutineRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

// Records the frame of every step, so waits can be checked against the pass they end on.
struct Trace {
    std::vector<std::string> steps;
    void Mark(const std::string& what) { steps.push_back(what + "@" + std::to_string(HostLoop::Frame())); }
};

// Sets a flag when destroyed: shows that a coroutine frame (and its locals) went away.
struct Sentinel {
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

// An awaited step: marks its start and its end, between them a frame and 0.1 s; its local
// shows when its frame goes.
Coroutine AwaitedStep(Trace& t, std::string name, bool* destroyed) {
    Sentinel local{destroyed};
    t.Mark(name + " start");
    co_await WaitFrame();
    co_await WaitSeconds(0.1);
    t.Mark(name + " end");
}

Coroutine AwaitedThrow() {
    co_await WaitFrame();
    throw std::runtime_error("awaited boom");
}

// A holder of static lifetime whose destructor runs at exit after the runner's own statics
// (this file's statics are set up before those of the platform library), as the UI root's
// screens do.
std::optional<CoroutineRunner::ScopedCoroutine> g_heldUntilExit;

// Each case starts with an empty runner and leaves none of its coroutines behind.
class CoroutineRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { HostLoop::Reset(); }
    void TearDown() override {
        CoroutineRunner::Reset();
        PlatformLog::StopCapture();
        PlatformLog::ClearCaptured();
        PlatformLog::SetEcho(true);
    }
};

}  // namespace

TEST_F(CoroutineRunnerTest, WaitsEndOnTheExpectedFrame) {
    // 30 frames a second: 0.1 s is three passes, a frame wait is one pass.
    Trace t;
    const int owner = 0;
    auto id = CoroutineRunner::Start(&owner, [&]() -> Coroutine {
        t.Mark("start");
        co_await WaitFrame();
        t.Mark("frame");
        co_await WaitSeconds(0.1);
        t.Mark("0.1s");
        co_await WaitSeconds(0);
        t.Mark("0s");
        co_await WaitSeconds(1.0);
        t.Mark("1s");
    });
    EXPECT_EQ(t.steps, (std::vector<std::string>{"start@0"}));  // runs up to its first wait at once
    EXPECT_TRUE(CoroutineRunner::IsRunning(id));
    HostLoop::StepFrames(5);
    EXPECT_EQ(t.steps, (std::vector<std::string>{"start@0", "frame@1", "0.1s@4", "0s@5"}));
    HostLoop::StepFrames(29);
    EXPECT_EQ(t.steps.size(), 4u);
    HostLoop::StepFrames(1);
    EXPECT_EQ(t.steps.back(), "1s@35");
    EXPECT_FALSE(CoroutineRunner::IsRunning(id));
    EXPECT_EQ(CoroutineRunner::Count(), 0u);
}

TEST_F(CoroutineRunnerTest, LongPassEndsASecondsWaitOnThatPass) {
    int resumed = 0;
    CoroutineRunner::Start(nullptr, [&]() -> Coroutine {
        co_await WaitSeconds(0.5);
        ++resumed;
    });
    HostLoop::RunFrame(0.4);
    EXPECT_EQ(resumed, 0);
    HostLoop::RunFrame(0.25);  // a stall: 0.65 s have passed
    EXPECT_EQ(resumed, 1);
}

TEST_F(CoroutineRunnerTest, ResumesInStartOrderAndNeverInTheStartingPass) {
    std::vector<int> order;
    auto body = [&](int n) {
        return [&order, n]() -> Coroutine {
            for (;;) {
                co_await WaitFrame();
                order.push_back(n);
            }
        };
    };
    CoroutineRunner::Start(nullptr, body(1));
    CoroutineRunner::Start(nullptr, body(2));
    // One started from inside another during a pass waits for the next pass.
    CoroutineRunner::Start(nullptr, [&]() -> Coroutine {
        co_await WaitFrame();
        order.push_back(3);
        CoroutineRunner::Start(nullptr, body(4));
    });
    HostLoop::StepFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    order.clear();
    HostLoop::StepFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4}));
}

TEST_F(CoroutineRunnerTest, StoppedCoroutineNeverResumesAndItsFrameIsFreed) {
    struct Case {
        const char* name;
        // Stops the victim (started with owner &owner, id victim) in its own way.
        std::function<void(const int& owner, CoroutineRunner::CoroutineId victim)> stop;
    };
    const std::vector<Case> cases = {
        {"Stop", [](const int&, CoroutineRunner::CoroutineId id) { EXPECT_TRUE(CoroutineRunner::Stop(id)); }},
        {"StopOwner", [](const int& owner, auto) { EXPECT_EQ(CoroutineRunner::StopOwner(&owner), 1u); }},
        {"StopFromAnotherCoroutine",
         [](const int&, CoroutineRunner::CoroutineId id) {
             CoroutineRunner::Start(nullptr, [id]() -> Coroutine {
                 co_await WaitFrame();
                 CoroutineRunner::Stop(id);
             });
             HostLoop::StepFrames(1);  // the victim steps once, then the stopper stops it
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int owner = 0;
        int steps = 0;
        bool destroyed = false;
        auto victim = CoroutineRunner::Start(&owner, [&]() -> Coroutine {
            Sentinel s{&destroyed};
            for (;;) {
                co_await WaitFrame();
                ++steps;
            }
        });
        c.stop(owner, victim);
        const int before = steps;
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(CoroutineRunner::IsRunning(victim));
        HostLoop::StepFrames(3);
        EXPECT_EQ(steps, before);
        EXPECT_FALSE(CoroutineRunner::Stop(victim));
        EXPECT_EQ(CoroutineRunner::Count(), 0u);
    }
}

TEST_F(CoroutineRunnerTest, CoroutineThatStopsItselfRunsToItsNextWaitOnly) {
    const int owner = 0;
    std::vector<std::string> steps;
    bool destroyed = false;
    CoroutineRunner::CoroutineId self = 0;
    self = CoroutineRunner::Start(&owner, [&]() -> Coroutine {
        Sentinel s{&destroyed};
        co_await WaitFrame();
        steps.push_back("before");
        CoroutineRunner::StopOwner(&owner);
        EXPECT_FALSE(destroyed);  // still running: its frame goes at the next wait
        steps.push_back("after");
        co_await WaitFrame();
        steps.push_back("never");
    });
    HostLoop::StepFrames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(CoroutineRunner::IsRunning(self));
}

TEST_F(CoroutineRunnerTest, StopFromInsideTheFirstStepAndFromAFrameDestructor) {
    // A coroutine stopping itself before its first wait, and a frame destructor that stops
    // a second coroutine: both must leave the runner consistent.
    int laterSteps = 0;
    CoroutineRunner::CoroutineId other = CoroutineRunner::Start(nullptr, [&]() -> Coroutine {
        for (;;) {
            co_await WaitFrame();
            ++laterSteps;
        }
    });
    struct StopsOther {
        CoroutineRunner::CoroutineId id;
        ~StopsOther() { CoroutineRunner::Stop(id); }
    };
    CoroutineRunner::CoroutineId self = 0;
    self = CoroutineRunner::Start(nullptr, [&]() -> Coroutine {
        StopsOther guard{other};
        CoroutineRunner::Stop(self);  // self is not known yet inside the first step: no-op
        co_await WaitFrame();
        CoroutineRunner::Stop(self);
        co_await WaitFrame();
        ADD_FAILURE() << "resumed after stopping itself";
    });
    HostLoop::StepFrames(1);  // `other` steps once, then `self` stops itself and its guard stops `other`
    EXPECT_EQ(laterSteps, 1);
    HostLoop::StepFrames(2);
    EXPECT_EQ(laterSteps, 1);
    EXPECT_EQ(CoroutineRunner::Count(), 0u);
}

TEST_F(CoroutineRunnerTest, TheCallableOutlivesItsUnwindingFrameWhenALocalStopsAnother) {
    // The frame's locals go in reverse order: first a ScopedCoroutine, which stops another
    // coroutine (and so sweeps), then a local that still reads the callable's captures.
    struct Probe {
        const bool* callableGone;
        bool* goneWhileUnwinding;
        ~Probe() { *goneWhileUnwinding = *callableGone; }
    };
    struct Case {
        const char* name;
        bool endsInFirstStep;  // started outside a pass and ends before any wait
    };
    for (const Case& c : {Case{"stopped while it waits", false}, Case{"ends in its first step", true}}) {
        SCOPED_TRACE(c.name);
        bool callableGone = false, goneWhileUnwinding = true;
        auto other = CoroutineRunner::Start(nullptr, []() -> Coroutine { co_await WaitSeconds(100); });
        // The callable holds the only reference to its capture.
        auto id = CoroutineRunner::Start(nullptr, [capture = std::shared_ptr<Sentinel>(new Sentinel{&callableGone}),
                                                   &callableGone, &goneWhileUnwinding, other,
                                                   waits = !c.endsInFirstStep]() -> Coroutine {
            Probe probe{&callableGone, &goneWhileUnwinding};
            CoroutineRunner::ScopedCoroutine stopsOther(other);
            if (waits) co_await WaitSeconds(100);
        });
        if (!c.endsInFirstStep) {
            EXPECT_TRUE(CoroutineRunner::Stop(id));
        }
        EXPECT_FALSE(goneWhileUnwinding);
        EXPECT_TRUE(callableGone);
        EXPECT_FALSE(CoroutineRunner::IsRunning(other));
        EXPECT_EQ(CoroutineRunner::Count(), 0u);
    }
}

TEST_F(CoroutineRunnerTest, ACallableWhoseCapturesStopAnotherCoroutineIsSweptOnce) {
    // Three coroutines: the first's callable holds the second; the third keeps running, so the
    // sweep that frees the first moves the third while the first's captures stop the second.
    int thirdSteps = 0;
    auto second = std::make_shared<CoroutineRunner::ScopedCoroutine>(
        CoroutineRunner::Start(nullptr, []() -> Coroutine { co_await WaitSeconds(100); }));
    const auto secondId = second->Id();
    auto first = CoroutineRunner::Start(nullptr, [second]() -> Coroutine { co_await WaitSeconds(100); });
    CoroutineRunner::Start(nullptr, [&]() -> Coroutine {
        for (;;) {
            co_await WaitFrame();
            ++thirdSteps;
        }
    });
    second.reset();
    EXPECT_TRUE(CoroutineRunner::Stop(first));
    EXPECT_FALSE(CoroutineRunner::IsRunning(secondId));
    EXPECT_EQ(CoroutineRunner::Count(), 1u);
    HostLoop::StepFrames(2);
    EXPECT_EQ(thirdSteps, 2);
}

TEST_F(CoroutineRunnerTest, CapturesOfTheStartedCallableLiveAsLongAsTheBody) {
    auto shared = std::make_shared<int>(7);
    std::weak_ptr<int> watch = shared;
    int seen = 0;
    auto id = CoroutineRunner::Start(nullptr, [p = std::move(shared), &seen]() -> Coroutine {
        co_await WaitSeconds(0.2);
        seen = *p;
        co_await WaitFrame();
    });
    HostLoop::StepFrames(6);
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(watch.expired());
    HostLoop::StepFrames(1);
    EXPECT_FALSE(CoroutineRunner::IsRunning(id));
    EXPECT_TRUE(watch.expired());
}

TEST_F(CoroutineRunnerTest, ExceptionEndsOnlyItsCoroutine) {
    PlatformLog::StartCapture();
    PlatformLog::SetEcho(false);
    int other = 0;
    CoroutineRunner::Start(nullptr, [&]() -> Coroutine {
        for (;;) {
            co_await WaitFrame();
            ++other;
        }
    });
    auto bad = CoroutineRunner::Start(nullptr, []() -> Coroutine {
        co_await WaitFrame();
        throw std::runtime_error("boom");
    });
    HostLoop::StepFrames(2);
    EXPECT_FALSE(CoroutineRunner::IsRunning(bad));
    EXPECT_EQ(other, 2);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "boom"));
    EXPECT_EQ(CoroutineRunner::Count(), 1u);
}

// Awaited coroutines run as parts of the awaiting one: at once up to their first wait, with
// the waits of a coroutine of their own, and the awaiting one goes on in the pass each ends in.
TEST_F(CoroutineRunnerTest, AnAwaitedCoroutineRunsAsAPartOfTheAwaitingOne) {
    Trace t;
    bool firstGone = false, secondGone = false;
    const int owner = 0;
    auto id = CoroutineRunner::Start(&owner, [&]() -> Coroutine {
        t.Mark("outer");
        co_await AwaitedStep(t, "a", &firstGone);
        t.Mark("between");
        co_await AwaitedStep(t, "b", &secondGone);
        t.Mark("after");
    });
    EXPECT_EQ(t.steps, (std::vector<std::string>{"outer@0", "a start@0"}));
    EXPECT_EQ(CoroutineRunner::Count(), 1u);
    EXPECT_EQ(CoroutineRunner::CountOf(&owner), 1u);
    HostLoop::StepFrames(4);
    EXPECT_EQ(t.steps, (std::vector<std::string>{"outer@0", "a start@0", "a end@4", "between@4", "b start@4"}));
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    HostLoop::StepFrames(3);
    EXPECT_EQ(t.steps.size(), 5u);
    HostLoop::StepFrames(1);
    EXPECT_EQ(t.steps.back(), "after@8");
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(CoroutineRunner::IsRunning(id));
    EXPECT_EQ(CoroutineRunner::Count(), 0u);
}

TEST_F(CoroutineRunnerTest, StoppingTheAwaitingOneDestroysTheAwaitedFrameToo) {
    Trace t;
    bool awaitedGone = false, awaitingGone = false;
    int resumed = 0;
    const int owner = 0;
    CoroutineRunner::Start(&owner, [&]() -> Coroutine {
        Sentinel local{&awaitingGone};
        co_await AwaitedStep(t, "a", &awaitedGone);
        ++resumed;
    });
    HostLoop::StepFrames(2);  // the awaited one waits its 0.1 s
    EXPECT_EQ(CoroutineRunner::StopOwner(&owner), 1u);
    EXPECT_TRUE(awaitedGone);
    EXPECT_TRUE(awaitingGone);
    HostLoop::StepFrames(10);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(t.steps, (std::vector<std::string>{"a start@0"}));
    EXPECT_EQ(CoroutineRunner::Count(), 0u);
}

TEST_F(CoroutineRunnerTest, AnExceptionEndsOnlyTheAwaitedCoroutine) {
    PlatformLog::StartCapture();
    PlatformLog::SetEcho(false);
    int after = 0;
    auto id = CoroutineRunner::Start(nullptr, [&]() -> Coroutine {
        co_await AwaitedThrow();
        ++after;
        co_await WaitFrame();
        ++after;
    });
    HostLoop::StepFrames(1);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "awaited boom"));
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(CoroutineRunner::IsRunning(id));
    HostLoop::StepFrames(1);
    EXPECT_EQ(after, 2);
    EXPECT_FALSE(CoroutineRunner::IsRunning(id));
}

TEST_F(CoroutineRunnerTest, ScopedCoroutineStopsOnDestruction) {
    int steps = 0;
    {
        CoroutineRunner::ScopedCoroutine scoped(CoroutineRunner::Start(nullptr, [&]() -> Coroutine {
            for (;;) {
                co_await WaitFrame();
                ++steps;
            }
        }));
        HostLoop::StepFrames(2);
        EXPECT_TRUE(scoped.Running());
    }
    HostLoop::StepFrames(2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(CoroutineRunner::Count(), 0u);
}

TEST_F(CoroutineRunnerTest, ACoroutineHeldUntilExitIsStoppedCleanlyAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_heldUntilExit.emplace(CoroutineRunner::Start(nullptr, []() -> Coroutine { co_await WaitSeconds(60); }));
            std::exit(g_heldUntilExit->Running() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
