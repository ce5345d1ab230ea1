/*
 * Checks the sound service through its read-back, a list of played sounds and the current music.
 * Sounds and clicks pass the sound switch before they are recorded, while music is remembered even
 * when switched off. The second test checks that the list is bounded and drops its oldest entries.
 */
#include "platform/SoundService.h"

#include <gtest/gtest.h>

#include "platform/SceneGraph.h"

TEST(SoundService, RecordsSoundsMusicAndClicksUnderTheSwitches) {
    SoundService::Reset();
    SceneGraph::Reset();
    SceneObject& hen = SceneGraph::Create("Hen");
    SoundService::PlaySound("sound_harvest");
    SoundService::PlaySound("sound_cluck", 0.5f, false, &hen);
    SoundService::SetButtonClickSound("sound_uiclick");
    SoundService::SetDragButtonClickSound("sound_selectitem");
    SoundService::PlayButtonClick();
    SoundService::PlayDragButtonClick();
    // Clicks land in the same list as plain sounds, in order of play: the two sounds first, then
    // the two clicks.
    ASSERT_EQ(SoundService::Played().size(), 4u);
    EXPECT_EQ(SoundService::Played()[1].source, "Hen");
    EXPECT_FLOAT_EQ(SoundService::Played()[1].volume, 0.5f);
    EXPECT_EQ(SoundService::Played()[2].clip, "sound_uiclick");
    EXPECT_EQ(SoundService::Played()[3].clip, "sound_selectitem");

    // Sound off: nothing plays, clicks included.
    SoundService::ClearPlayed();
    SoundService::SetSoundOn(false);
    SoundService::PlaySound("sound_harvest");
    SoundService::PlayButtonClick();
    EXPECT_TRUE(SoundService::Played().empty());

    // Music off keeps the chosen music silent; on again, it is heard.
    SoundService::PlayMusic("sound_music", 0.3f, true, true);
    EXPECT_TRUE(SoundService::MusicAudible());
    SoundService::SetMusicOn(false);
    EXPECT_FALSE(SoundService::MusicAudible());
    // Chosen while music is off: it replaces the earlier clip silently, and it is what becomes
    // audible once the switch is on again.
    SoundService::PlayMusic("sound_music2", 0.3f, true, true);
    EXPECT_EQ(SoundService::Music()->clip, "sound_music2");
    SoundService::SetMusicOn(true);
    EXPECT_TRUE(SoundService::MusicAudible());
    EXPECT_TRUE(SoundService::Music()->loop);
    EXPECT_TRUE(SoundService::Music()->flag);
    SoundService::StopMusic();
    EXPECT_FALSE(SoundService::MusicAudible());
}

// The read-back keeps the latest sounds only: a long session of clicks does not grow it.
TEST(SoundService, KeepsTheLatestSoundsOnly) {
    SoundService::Reset();
    // Plays the half-open range from one index to the other. The index is in the clip name, so the
    // ends of the list show which sounds survived.
    auto play = [](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) SoundService::PlaySound("sound_" + std::to_string(i));
    };
    const std::size_t kept = SoundService::kKeptSounds;
    play(0, kept);
    ASSERT_EQ(SoundService::Played().size(), kept);
    EXPECT_EQ(SoundService::Played().front().clip, "sound_0");
    play(kept, 2 * kept);
    const std::size_t afterTwo = SoundService::Played().size();
    play(2 * kept, 10 * kept);
    EXPECT_EQ(SoundService::Played().size(), afterTwo);
    EXPECT_EQ(afterTwo, kept);
    // With a limit of 4, for example, 40 plays would leave sound_36 to sound_39.
    EXPECT_EQ(SoundService::Played().front().clip, "sound_" + std::to_string(9 * kept));
    EXPECT_EQ(SoundService::Played().back().clip, "sound_" + std::to_string(10 * kept - 1));
}
