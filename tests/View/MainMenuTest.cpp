// The HUD's cloud opening at the start of the run, which the background music waits for.
#include "View/MainMenu.h"

#include "Controller/SoundCtrl.h"
#include "Support/LoginRoadFixture.h"

namespace {

class MainMenuCloudTest : public LoginRoadFixture {
protected:
    void SetUp() override { SetUpRoad(true); }
    void TearDown() override {
        SoundCtrl::Reset();
        LoginRoadFixture::TearDown();
    }
};

TEST_F(MainMenuCloudTest, TheCloudOpeningEndsTwoSecondsAfterTheLoginScreenHasClosed) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    ASSERT_NE(MainMenu::Instance(), nullptr);
    EXPECT_TRUE(SoundCtrl::HasInstance());  // the farm scene's show started the sounds
    EXPECT_FALSE(MainMenu::GetClouldStop());
    RunFrames(2 * 30 - 5);
    EXPECT_FALSE(MainMenu::GetClouldStop());
    RunFrames(10);
    EXPECT_TRUE(MainMenu::GetClouldStop());
    // The HUD shown again later does not play the opening again, and the flag stays.
    UIPage::ShowPage(MainMenu::kPageName);
    RunFrames(3);
    EXPECT_TRUE(MainMenu::GetClouldStop());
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
