#include "Controller/ModelCtrl.h"

#include <gtest/gtest.h>

#include "Controller/SoundCtrl.h"
#include "Support/AssetFixture.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SoundService.h"

namespace {

class ModelCtrlTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        PlatformLog::SetEcho(false);
        for (const char* name : {"sound_mine", "sound_pay"})
            WriteAsset(std::string("Sound/sound_effect/") + name + ".wav", "RIFF fake clip");
        WriteAsset(
            "data_common/sound.json",
            R"([{"name": "sound_mine", "type": "sound_effect"}, {"name": "sound_pay", "type": "sound_effect"}])");
        SoundCtrl::InitSound();
        HostLoop::StepFrames(2);  // the table, then the clips
        ASSERT_EQ(SoundCtrl::LoadCount(), 2u);
        SoundService::ClearPlayed();
    }
    void TearDown() override {
        SoundCtrl::Reset();
        SoundService::Reset();
        AssetFixture::TearDown();
    }
};

TEST_F(ModelCtrlTest, ABlastIsHeardAlsoWithoutOresWhileABindingThatFindsNoModelIsSilent) {
    ModelCtrl::AddMinerals({});
    ASSERT_EQ(SoundService::Played().size(), 1u);
    EXPECT_EQ(SoundService::Played().front().clip, "sound_mine");

    // On a farm without models no binding matches: no "sound_pay", nothing returned.
    SoundService::ClearPlayed();
    ModelCtrl::SetHabitatSerIdByIndex(5, 900);
    ModelCtrl::SetAnimalObjIdByIndex(5, 901);
    ModelCtrl::SetDecorateObjidByIndex(5, 902);
    EXPECT_EQ(ModelCtrl::SetFruitTreeObjId(5, 903), nullptr);
    EXPECT_TRUE(SoundService::Played().empty());
}

TEST(ModelCtrl, InitAgainKeepsSevenRenderLayers) {
    ModelCtrl::Init();
    ModelCtrl::Init();
    EXPECT_EQ(ModelCtrl::RenderLayerCount(), 7u);
}

}  // namespace
