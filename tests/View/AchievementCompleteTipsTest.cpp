#include "View/AchievementCompleteTips.h"

#include <gtest/gtest.h>

#include "Support/PopupFixture.h"

namespace {

class AchievementCompleteTipsTest : public PopupFixture {};

TEST_F(AchievementCompleteTipsTest, ShowsForThreeSecondsAndDropsTipsMeanwhile) {
    AchievementCompleteTips::ShowTips("Harvester II");
    Advance(0.1);
    ASSERT_TRUE(Shown("TipsRoot/AchievementCompleteTips"));
    EXPECT_EQ(TextOf("TipsRoot/AchievementCompleteTips/Content/Text"), "Harvester II");

    Advance(1.0);
    AchievementCompleteTips::ShowTips("Builder I");  // dropped, not queued
    Advance(0.1);
    EXPECT_EQ(TextOf("TipsRoot/AchievementCompleteTips/Content/Text"), "Harvester II");

    Advance(1.9);  // 3.1 s after the first show
    EXPECT_FALSE(Shown("TipsRoot/AchievementCompleteTips"));
    EXPECT_FALSE(AchievementCompleteTips::IsTipOpen());
    Advance(2.0);
    EXPECT_FALSE(Shown("TipsRoot/AchievementCompleteTips"));  // the dropped tip never comes

    AchievementCompleteTips::ShowTips("Builder I");
    Advance(0.1);
    EXPECT_EQ(TextOf("TipsRoot/AchievementCompleteTips/Content/Text"), "Builder I");
    Advance(3.0);
}

}  // namespace
