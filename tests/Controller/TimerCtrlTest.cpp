/*
 * Checks a clock that gains one per second of advanced host time and jumps to whatever value it is
 * given. Setting it also seeds the shared random generator, and its countdown text comes from the
 * string table. The clock is static, so the tests that count ticks call New first.
 */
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
    // Read back with no tick in between, so a new value takes effect at once.
    EXPECT_EQ(TimerCtrl::GetCurTime(), 5000);
}

TEST(TimerCtrl, RegisteringAgainKeepsOneSecondPerTick) {
    TimerCtrl::New();
    TimerCtrl::New();
    // A second registration left in place would add two per second, giving 104 instead of 102
    // below.
    EXPECT_EQ(TickService::Count(), 1u);
    TimerCtrl::SetCurTime(100);
    HostLoop::AdvanceSeconds(2.0);
    EXPECT_EQ(TimerCtrl::GetCurTime(), 102);
}

}  // namespace

#include "Data/StringConfig.h"

namespace {

TEST(TimerCtrl, CountdownTextIsTheTextTablesDuration) {
    ASSERT_TRUE(StringConfig::LoadText(R"([
        {"strkey": "cd_time_sec", "chinese": "{0}秒", "english": "{0}s"},
        {"strkey": "cd_time_min_sec", "chinese": "{0}分{1}秒", "english": "{0}m{1}s"}])"));
    StringConfig::SettStringValue(StringConfig::English);
    EXPECT_EQ(TimerCtrl::GetCDTimeBySecond(75), StringConfig::GetCDTimeStr(75));
    // 75 seconds split into 1 minute and 15 seconds, which fill {0} and {1} of cd_time_min_sec.
    EXPECT_EQ(TimerCtrl::GetCDTimeBySecond(75), "1m15s");
    StringConfig::Clear();
}

}  // namespace

#include "Utils/CommonUtils.h"

namespace {

TEST(TimerCtrl, SettingTheClockReseedsTheRandomGenerator) {
    auto draws = [] {
        std::vector<std::uint32_t> out;
        for (int i = 0; i < 3; ++i) out.push_back(CommonUtils::Random()());
        return out;
    };
    TimerCtrl::SetCurTime(1000);
    const auto first = draws();
    CommonUtils::Random()();  // the sequence moves on between two settings
    TimerCtrl::SetCurTime(1000);
    // Without reseeding these would be draws five to seven of one sequence, after the three kept
    // and the one thrown away.
    EXPECT_EQ(draws(), first);
    TimerCtrl::SetCurTime(1001);
    EXPECT_NE(draws(), first);
}

}  // namespace
