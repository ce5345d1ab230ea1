/*
 * Checks when the farm takes no touches, and what the scene's page does on a pause and on its
 * first show. The first two tests work on static lock state, so each ends with the lock released
 * for whatever runs next. The page tests share a fixture that loads the screen modules and swaps
 * the process-wide environment settings, which it saves in SetUp and puts back in TearDown.
 */
#include "View/MainScene.h"

#include <gtest/gtest.h>

#include "Controller/SoundCtrl.h"
#include "Controller/UIPage.h"
#include "Logic/Game.h"
#include "Support/AssetFixture.h"
#include "Utils/CommonUtils.h"
#include "platform/AppEnvironment.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

TEST(MainScene, ThePopUpCounterLocksTouchesAndNeverGoesBelowZero) {
    // Capture must be on before the surplus close below, since the warning is looked up among the
    // captured lines.
    PlatformLog::StartCapture();
    PlatformLog::SetEcho(false);
    EXPECT_FALSE(MainScene::IsLock(Vec2{10, 10}));
    MainScene::IncreasePopWindowIndex();
    MainScene::IncreasePopWindowIndex();
    EXPECT_TRUE(MainScene::IsLock(Vec2{10, 10}));
    MainScene::DecreasePopWindowIndex();
    MainScene::DecreasePopWindowIndex();
    EXPECT_FALSE(MainScene::IsLock(Vec2{10, 10}));
    MainScene::DecreasePopWindowIndex();  // a close without a matching open
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "pop-up closed without a matching open"));
    MainScene::IncreasePopWindowIndex();  // the next pop-up still locks the farm
    EXPECT_TRUE(MainScene::IsLock(Vec2{10, 10}));
    MainScene::DecreasePopWindowIndex();
    PlatformLog::StopCapture();
}

TEST(MainScene, APressedUiButtonLocksTheFarmUntilShortlyAfterItsRelease) {
    EXPECT_FALSE(MainScene::IsLock(Vec2{10, 10}));
    CommonUtils::UIButtonDown();
    EXPECT_TRUE(MainScene::IsLock(Vec2{10, 10}));
    CommonUtils::UIButtonUp();
    // The lock outlasts the release: one frame later it still holds, and half a second later it is
    // gone.
    HostLoop::StepFrames(1);
    EXPECT_TRUE(MainScene::IsLock(Vec2{10, 10}));  // a tap on a button does not also reach the farm
    HostLoop::AdvanceSeconds(0.5);
    EXPECT_FALSE(MainScene::IsLock(Vec2{10, 10}));
}

class MainScenePageTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        PlatformLog::SetEcho(false);
        m_env = AppEnvironment::Get();
        Game::LoadScreenModules();
    }
    void TearDown() override {
        AppEnvironment::Set(m_env);
        AssetFixture::TearDown();
    }
    void SetMobile(bool mobile) {
        // Starts from the saved settings, not the current ones, so a second call in one test still
        // differs from them in isMobile alone.
        AppEnvironment::Settings env = m_env;
        env.isMobile = mobile;
        AppEnvironment::Set(env);
    }
    AppEnvironment::Settings m_env;
};

TEST_F(MainScenePageTest, APauseOnAPhoneGoesBackToTheOwnFarm) {
    auto scene = MainScene::New();
    SetMobile(false);
    scene->OnApplicationPause(true);  // a desktop keeps the farm on screen
    EXPECT_EQ(UIPage::FindPage("SceneLoadingWindow"), nullptr);
    SetMobile(true);
    scene->OnApplicationPause(false);  // resuming changes nothing
    EXPECT_EQ(UIPage::FindPage("SceneLoadingWindow"), nullptr);
    scene->OnApplicationPause(true);
    EXPECT_NE(UIPage::FindPage("SceneLoadingWindow"), nullptr);  // the farm switch to uid 0 starts
}

TEST_F(MainScenePageTest, ShowingTheFarmSceneStartsTheSounds) {
    WritePrefab("UIView/fullscreen/mainscene/MainScene.json", "MainScene");
    EXPECT_FALSE(SoundCtrl::HasInstance());
    UIPage::ShowPage(MainScene::kPageName);
    EXPECT_FALSE(SoundCtrl::HasInstance());  // the show completes when the prefab arrives
    HostLoop::StepFrames(1);
    EXPECT_TRUE(SoundCtrl::HasInstance());
    // The sound instance would outlive this test and fail the first HasInstance check on a
    // repeated run.
    SoundCtrl::Reset();
}

}  // namespace
