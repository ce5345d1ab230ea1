// The HUD's cloud opening at the start of the run, which the background music waits for.
#include "View/MainMenu.h"

#include "Controller/SoundCtrl.h"
#include "Support/LoginRoadFixture.h"
#include "User/FriendInfo.h"
#include "Utils/CommonUtils.h"
#include "platform/SkeletonAnimator.h"
#include "platform/SoundService.h"

namespace {

class MainMenuCloudTest : public LoginRoadFixture {
protected:
    void SetUp() override {
        SetUpRoad(true);
        // The sounds too, so that the background music can start.
        std::filesystem::copy(FARM_SOURCE_DIR "/assets/BundleData/Sound", m_assets + "/BundleData/Sound",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(m_assets + "/BundleData/data_common");
        std::filesystem::copy(FARM_SOURCE_DIR "/assets/BundleData/data_common/sound.json",
                              m_assets + "/BundleData/data_common/sound.json");
    }
    void TearDown() override {
        SoundCtrl::Reset();
        LoginRoadFixture::TearDown();
    }
};

// The farm scene's enter sequence starts the opening 0.6 s after the login screen has closed;
// it plays for 2 s.
TEST_F(MainMenuCloudTest, TheCloudOpeningEndsTwoPointSixSecondsAfterTheLoginScreenHasClosed) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    ASSERT_NE(MainMenu::Instance(), nullptr);
    EXPECT_TRUE(SoundCtrl::HasInstance());  // the farm scene's show started the sounds
    EXPECT_FALSE(MainMenu::GetClouldStop());
    SceneObject* cloud = MainMenu::Instance()->rootObject->Find("OpenClould");
    ASSERT_NE(cloud, nullptr);
    auto* skeleton = cloud->GetComponent<SkeletonAnimator>();
    ASSERT_NE(skeleton, nullptr);
    RunFrames(15);  // 0.5 s: not playing yet
    EXPECT_TRUE(cloud->ActiveSelf());
    EXPECT_EQ(skeleton->Current(0), nullptr);
    RunFrames(5);
    ASSERT_NE(skeleton->Current(0), nullptr);
    EXPECT_EQ(*skeleton->Current(0), (TrackEntry{"U_cloud_03_action", false, 0}));
    EXPECT_FALSE(skeleton->freeze);
    RunFrames(78 - 20 - 5);
    EXPECT_FALSE(MainMenu::GetClouldStop());
    EXPECT_GT(SoundCtrl::LoadCount(), 0u);
    EXPECT_FALSE(SoundService::Music().has_value());  // the music waits for the opening
    RunFrames(10);
    EXPECT_TRUE(MainMenu::GetClouldStop());
    EXPECT_FALSE(cloud->ActiveSelf());
    RunFrames(4);
    ASSERT_TRUE(SoundService::Music().has_value());
    EXPECT_EQ(SoundService::Music()->clip, "sound_music");
    // The HUD shown again later does not play the opening again, and the flag stays.
    UIPage::ShowPage(MainMenu::kPageName);
    RunFrames(3);
    EXPECT_TRUE(MainMenu::GetClouldStop());
}

// The HUD against the loopback server: its first requests, a visit and the way home.
class MainMenuRoadTest : public LoginRoadFixture {
protected:
    void SetUp() override { SetUpRoad(true); }
    static SceneObject* Hud(std::string_view path) { return MainMenu::Instance()->rootObject->Find(path); }
    static bool Shown(std::string_view path) { return Hud(path)->ActiveSelf(); }
    static std::string TextOf(std::string_view path) { return Hud(path)->GetComponent<Text>()->text; }
};

TEST_F(MainMenuRoadTest, TheHudAsksForItsListsAfterLoginAndShowsTheOwnerOfAVisitedFarm) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    ASSERT_TRUE(RunUntil([&] { return Count(350) && Count(251) && Count(337) && Count(339); }));
    EXPECT_NE(server->FramesWithId(350).front().json.find("\"cmd\":1"), std::string::npos);
    EXPECT_NE(server->FramesWithId(251).front().json.find("\"cmd\":1"), std::string::npos);
    // The replies fill the lists the owner card reads: 20001 is a friend and asks for help.
    ASSERT_TRUE(RunUntil([] { return FriendInfo::GetFriendInfo(4, 20001) && FriendInfo::IsNeedHelp(20001); }));
    EXPECT_FALSE(Shown("FriendInfoPanel"));

    CommonUtils::VisitOtherFarm(20001);
    ASSERT_TRUE(RunUntil([] { return !UserInfo::IsHomeFarm() && Shown("FriendInfoPanel"); }));
    EXPECT_EQ(TextOf("FriendInfoPanel/Name"), "Farm 20001");
    EXPECT_EQ(TextOf("FriendInfoPanel/Level"), "3");
    EXPECT_FALSE(Shown("FriendInfoPanel/Add"));
    EXPECT_TRUE(Shown("FriendInfoPanel/Prompt"));
    EXPECT_TRUE(Shown("HomeBtn"));
    EXPECT_FALSE(Shown("ExpPanel"));

    // The demo player's guide stands at the visit's stage 4: home moves it to 6 on the server.
    MainMenu::HomeBtnClick(Hud("HomeBtn"));
    ASSERT_TRUE(RunUntil([] { return UserInfo::IsHomeFarm() && !Shown("FriendInfoPanel"); }));
    const auto stages = server->FramesWithId(farm_pb::cmdUpdateTutorialdataReq);
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_NE(stages[0].json.find("\"index\":6"), std::string::npos) << stages[0].json;
    EXPECT_FALSE(Shown("HomeBtn"));
    EXPECT_TRUE(Shown("ExpPanel"));
    EXPECT_EQ(TextOf("GoldPanel/Num"), std::to_string(UserInfo::GetGoldCount()));
}

}  // namespace

#include "Support/AssetFixture.h"

namespace {

using MainMenuPageTest = AssetFixture;

TEST_F(MainMenuPageTest, EveryShowBringsTheHudToTheFrontOfItsLayer) {
    WritePrefab("UIView/fullscreen/mainmenu/MainMenu.json", "MainMenu");
    WritePrefab("UIView/fullscreen/mainmenu/OtherFullScreen.json", "OtherFullScreen");
    UIPage::RegisterClass<MainMenu>(MainMenu::kPageName);
    UIPage::RegisterClass("OtherFullScreen", [] {
        return std::make_unique<UIPage>("UIView/fullscreen", "mainmenu", "OtherFullScreen", UIType::FullScreen,
                                        UIMode::DoNothing, UICollider::None);
    });
    AssetLoader::SetDebug(true);
    UIPage::ShowPage(MainMenu::kPageName);
    UIPage::ShowPage("OtherFullScreen");
    SceneObject* hud = MainMenu::Instance()->rootObject;
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->SiblingIndex(), 0);
    UIPage::ShowPage(MainMenu::kPageName);
    EXPECT_EQ(hud->SiblingIndex(), 1);
    EXPECT_GT(SceneGraph::CompareDrawOrder(*hud, *UIPage::FindPage("OtherFullScreen")->rootObject), 0);
    CoroutineRunner::Reset();
}

}  // namespace
