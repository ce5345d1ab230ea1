/*
 * Follows sound loading stage by stage and checks what can be played at each point. InitSound
 * loads a JSON table, the table's records lead to their clips, and the button sounds are set once
 * the number of arrived clips reaches the number of distinct names. Music also waits for the main
 * menu's cloud opening to end. The tests step frames by hand to look between these stages, and the
 * fixture resets the static controller and service state afterwards.
 */
#include "Controller/SoundCtrl.h"

#include <gtest/gtest.h>

#include "Support/AssetFixture.h"
#include "View/MainMenu.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SoundService.h"

namespace {

class SoundCtrlTest : public AssetFixture {
protected:
    void TearDown() override {
        SoundCtrl::Reset();
        SoundService::Reset();
        AssetFixture::TearDown();
    }
    // A table of n sounds (the first being the click, select and music clips) with their clips.
    void WriteSounds(int n, std::string_view extraRecords = "") {
        // extraRecords is pasted in behind the last generated record, so it must begin with a
        // comma. No clip file is written for it here.
        std::string table = "[";
        for (int i = 0; i < n; ++i) {
            // n has to be at least 3 for the click, select and music clips all to exist; with n =
            // 4 the one further sound is sound_fx_3.
            std::string name = i == 0 ? "sound_uiclick" : i == 1 ? "sound_selectitem" : i == 2 ? "sound_music"
                                                                                               : "sound_fx_" + std::to_string(i);
            // The first raw literal includes the quote that opens the name, and the second begins
            // with the quote that closes it.
            table += std::string(i ? "," : "") + R"({"name": ")" + name + R"(", "type": "sound_effect"})";
            WriteAsset("Sound/sound_effect/" + name + ".wav", "RIFF fake clip");
        }
        table += std::string(extraRecords) + "]";
        WriteAsset("data_common/sound.json", table);
    }
};

TEST_F(SoundCtrlTest, ButtonSoundsAndMusicStartOnceWhenTheLastClipHasArrived) {
    WriteSounds(36);
    SoundCtrl::PlayMusic("sound_fx_5");  // before the farm scene first shows: nothing
    EXPECT_TRUE(SoundService::Played().empty());

    AssetLoader::SetShuffleSeed(7);
    SoundCtrl::InitSound();
    HostLoop::StepFrames(1);  // the table
    EXPECT_EQ(SoundCtrl::DataCount(), 36u);
    EXPECT_EQ(SoundCtrl::LoadCount(), 0u);
    // The table is in but none of its 36 clips, so the button sounds are still unset.
    EXPECT_TRUE(SoundService::ButtonClickSound().empty());
    HostLoop::StepFrames(1);  // the clips
    EXPECT_EQ(SoundCtrl::LoadCount(), 36u);
    EXPECT_EQ(SoundService::ButtonClickSound(), "sound_uiclick");
    EXPECT_EQ(SoundService::DragButtonClickSound(), "sound_selectitem");

    // The music waits for the cloud opening to end.
    HostLoop::AdvanceSeconds(1.0);
    EXPECT_FALSE(SoundService::Music().has_value());
    MainMenu::OnCloudOpeningEnded();
    HostLoop::AdvanceSeconds(0.2);
    ASSERT_TRUE(SoundService::Music().has_value());
    EXPECT_EQ(SoundService::Music()->clip, "sound_music");
    EXPECT_FLOAT_EQ(SoundService::Music()->volume, 0.3f);
    EXPECT_TRUE(SoundService::Music()->loop);
    EXPECT_TRUE(SoundService::Music()->flag);
    // No coroutine is left running, so the wait for the opening ended once the music started.
    EXPECT_EQ(CoroutineRunner::Count(), 0u);

    SoundCtrl::PlayMusic("sound_fx_5");
    SoundCtrl::PlayMusic("sound_not_in_table");
    // One entry after two calls shows that the unknown name added nothing; stopping here on
    // failure also protects the index below.
    ASSERT_EQ(SoundService::Played().size(), 1u);
    EXPECT_EQ(SoundService::Played()[0].clip, "sound_fx_5");
    EXPECT_FLOAT_EQ(SoundService::Played()[0].volume, 1.0f);
    EXPECT_FALSE(SoundService::Played()[0].loop);
}

TEST_F(SoundCtrlTest, ANameRepeatedInTheTableCountsOnceSoLoadingStillCompletes) {
    PlatformLog::SetEcho(false);
    WriteSounds(4, R"(, {"name": "sound_fx_3", "type": "sound_effect"})");
    SoundCtrl::InitSound();
    HostLoop::StepFrames(2);
    // Five records hold four distinct names. With a count of 5, the four arriving clips could
    // never reach it and the button sounds would stay unset.
    EXPECT_EQ(SoundCtrl::DataCount(), 4u);
    EXPECT_EQ(SoundService::ButtonClickSound(), "sound_uiclick");
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "named twice"));
}

TEST_F(SoundCtrlTest, AClipMissingFromItsBundleCountsAsArrivedAndNeverPlays) {
    PlatformLog::SetEcho(false);
    WriteSounds(4, R"(, {"name": "sound_gone", "type": "sound_effect"})");
    SoundCtrl::InitSound();
    HostLoop::StepFrames(2);
    EXPECT_EQ(SoundCtrl::DataCount(), 5u);
    // The failed clip is counted too, so 5 of 5 is reached and one absent file does not hold back
    // the button sounds.
    EXPECT_EQ(SoundCtrl::LoadCount(), 5u);
    EXPECT_EQ(SoundService::ButtonClickSound(), "sound_uiclick");
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "clip sound_gone could not be loaded"));
    SoundCtrl::PlayMusic("sound_gone");
    EXPECT_TRUE(SoundService::Played().empty());
}

TEST_F(SoundCtrlTest, DebugModeLoadsEveryClipInsideInitSound) {
    WriteSounds(5);
    AssetLoader::SetDebug(true);
    SoundCtrl::InitSound();
    // No frame has been stepped, so both the table and its clips were loaded before InitSound
    // returned.
    EXPECT_EQ(SoundCtrl::LoadCount(), 5u);
    EXPECT_EQ(SoundService::ButtonClickSound(), "sound_uiclick");
}

}  // namespace
