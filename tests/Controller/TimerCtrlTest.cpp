#include "Controller/TimerCtrl.h"

#include <gtest/gtest.h>

#include "platform/HostLoop.h"
#include "platform/TickService.h"

namespace {

TEST(TimerCtrl, CountsFromZeroUntilTheServerSetsTheClock) {
    TimerCtrl::New();
    std::vector<std::int64_t> seen;
    for (int i = 0; i < 3; ++i) {
        HostLoop::AdvanceSeconds(1.0);
        seen.push_back(TimerCtrl::GetCurTime());
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
    TimerCtrl::SetCurTime(1000);
    HostLoop::AdvanceSeconds(3.0);
    EXPECT_EQ(TimerCtrl::GetCurTime(), 1003);
    TimerCtrl::SetCurTime(5000);  // a farm-data reply re-seeds the clock
    EXPECT_EQ(TimerCtrl::GetCurTime(), 5000);
}

TEST(TimerCtrl, RegisteringAgainKeepsOneSecondPerTick) {
    TimerCtrl::New();
    TimerCtrl::New();
    EXPECT_EQ(TickService::Count(), 1u);
    TimerCtrl::SetCurTime(100);
    HostLoop::AdvanceSeconds(2.0);
    EXPECT_EQ(TimerCtrl::GetCurTime(), 102);
}

}  // namespace
