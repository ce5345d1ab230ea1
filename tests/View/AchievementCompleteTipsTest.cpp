/*
 * Checks that an achievement tip stays for three seconds, and that a tip asked for meanwhile is
 * dropped with its sound. The tests move time by hand and look at the sounds played or at the
 * nodes under the tips root.
 */
#include "View/AchievementCompleteTips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Controller/SoundCtrl.h"
#include "Support/PopupFixture.h"
#include "platform/SoundService.h"

namespace {

class AchievementCompleteTipsTest : public PopupFixture {
protected:
    void TearDown() override {
        SoundCtrl::Reset();
        SoundService::Reset();
        PopupFixture::TearDown();
    }
    // Counts over everything played so far, so the tests compare running totals.
    static long LevelUpSounds() {
        const auto& played = SoundService::Played();
        return std::count_if(played.begin(), played.end(), [](const auto& p) { return p.clip == "sound_levelup"; });
    }
};

TEST_F(AchievementCompleteTipsTest, ATipPlaysItsSoundAndADroppedOneNone) {
    SoundCtrl::InitSound();
    Advance(0.2);  // the sound table and its clips
    // Without loaded sounds the counts below would say nothing about the tips.
    ASSERT_GT(SoundCtrl::LoadCount(), 0u);
    AchievementCompleteTips::ShowTips("Harvester II");
    EXPECT_EQ(LevelUpSounds(), 1);
    Advance(2.0);
    AchievementCompleteTips::ShowTips("Builder I");  // within 3 s: no tip, no sound
    EXPECT_EQ(LevelUpSounds(), 1);
    // 2.0 + 1.5 = 3.5 s after the first tip, so the next one is accepted.
    Advance(1.5);
    AchievementCompleteTips::ShowTips("Builder I");
    EXPECT_EQ(LevelUpSounds(), 2);
    Advance(3.1);
}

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
    // The call at 1.1 s must not extend the first tip, which would then last until 4.1 s.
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
