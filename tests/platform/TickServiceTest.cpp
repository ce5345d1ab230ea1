#include "platform/TickService.h"

#include <gtest/gtest.h>

#include "platform/HostLoop.h"

class TickService_ : public ::testing::Test {
protected:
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
    HostLoop::RunFrame(2.5);  // a stall: the missed seconds are caught up
    EXPECT_EQ(ticks, 3);
}
