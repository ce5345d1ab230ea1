/*
 * Pins down how named per-second ticks behave when the host loop is stepped by hand: one callback
 * per name, one call for each whole second of loop time, and changes to the registry made from
 * inside a callback or by the destruction of one. The tests register lambdas that count into
 * locals, move the loop on and compare the counters. The registry is static and outlives a test,
 * so the fixture empties it afterwards.
 */
#include "platform/TickService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/HostLoop.h"

class TickService_ : public ::testing::Test {
protected:
    // The lambdas refer to locals of a test body that has already returned, so none may stay
    // registered when a later test steps the loop.
    void TearDown() override { TickService::Reset(); }
};

TEST_F(TickService_, RegisteringANameAgainKeepsOneTickPerSecond) {
    int first = 0, second = 0;
    TickService::Register("TimerCtrl", [&] { ++first; });
    TickService::Register("TimerCtrl", [&] { ++second; });
    HostLoop::AdvanceSeconds(3.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(TickService::Count(), 1u);
}

TEST_F(TickService_, TicksOncePerElapsedSecondOfLoopTime) {
    int ticks = 0;
    TickService::Register("a", [&] { ++ticks; });
    HostLoop::StepFrames(29);
    EXPECT_EQ(ticks, 0);
    HostLoop::StepFrames(1);
    EXPECT_EQ(ticks, 1);
    // Loop time goes from 1.0 s to 3.5 s: two more whole seconds are due, and half a second is
    // left over.
    HostLoop::RunFrame(2.5);  // a stall: the missed seconds are caught up
    EXPECT_EQ(ticks, 3);
}

TEST_F(TickService_, ATickRegisteredAgainByAnotherInTheSamePassStillTicksOnce) {
    int old = 0, replaced = 0, fresh = 0;
    TickService::Register("a", [&] {
        TickService::Register("b", [&] { ++replaced; });  // b comes after a in this pass
        TickService::Register("c", [&] { ++fresh; });     // new: first ticks in the next second
    });
    TickService::Register("b", [&] { ++old; });
    HostLoop::AdvanceSeconds(1.0);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(fresh, 0);
    HostLoop::AdvanceSeconds(1.0);
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(fresh, 1);
}

TEST_F(TickService_, ACallbackWhoseCapturesUnregisterAnotherTickGoesCleanly) {
    // The callback of "a" holds a guard that unregisters "b" when it goes; "c" keeps ticking.
    struct Unregisters {
        std::string name;
        ~Unregisters() { TickService::Unregister(name); }
    };
    struct Case {
        const char* name;
        std::function<void()> dropA;
    };
    const std::vector<Case> cases = {
        {"Unregister", [] { TickService::Unregister("a"); }},
        {"Register again", [] { TickService::Register("a", [] {}); }},
        {"Reset", [] { TickService::Reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int b = 0, ticksOfC = 0;
        TickService::Register("b", [&] { ++b; });
        // std::function needs a copyable callable; the shared_ptr lets copies share one guard,
        // which unregisters "b" once, when the last copy goes.
        TickService::Register("a", [guard = std::shared_ptr<Unregisters>(new Unregisters{"b"})] {});
        TickService::Register("c", [&] { ++ticksOfC; });
        c.dropA();
        EXPECT_FALSE(TickService::IsRegistered("b"));
        // The Reset case removes "c" as well, so there is no tick left to check.
        if (TickService::IsRegistered("c")) {
            HostLoop::AdvanceSeconds(1.0);
            EXPECT_EQ(ticksOfC, 1);
        }
        EXPECT_EQ(b, 0);
        TickService::Reset();
    }
}
