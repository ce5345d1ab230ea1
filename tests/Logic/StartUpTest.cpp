// The start-up on the sample assets: the host's entry points, the pool chain, the login page,
// and the farm scene pages that the touch root page puts up.
#include <gtest/gtest.h>

#include <algorithm>

#include "Controller/PoolCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Logic/Game.h"
#include "View/TouchRootPanel.h"
#include "View/TutorialUIArrow.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetLoader::Reset();
        AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        Game::SetConnector([this](const Game::Endpoint& e) { connects.push_back(e); });
    }
    void TearDown() override {
        Game::SetConnector({});
        // The farm scene's show starts the sounds, whose music waits in a coroutine, and the
        // HUD's cloud opening waits for the login screen: neither outlives the test.
        SoundCtrl::Reset();
        CoroutineRunner::Reset();
        PlatformLog::StopCapture();
    }
    long LineOf(std::string_view text) {
        const auto& lines = PlatformLog::Captured();
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const PlatformLog::Line& l) { return l.text.find(text) != std::string::npos; });
        return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
    }
    std::vector<Game::Endpoint> connects;
};

TEST_F(StartUpTest, MainAndOnInitOKShowTheLoginPageAndRunThePoolChainInOrder) {
    // A stand-in login page until its screen module is built (the executable does the same).
    UIPage::RegisterClass("LoginWindow", [] {
        return std::make_unique<UIPage>("UIView/fullscreen", "loginwindow", "LoginWindow", UIType::PopUp,
                                        UIMode::DoNothing, UICollider::None);
    });
    Main();
    Game::OnInitOK();
    HostLoop::StepFrames(10);

    UIPage* login = UIPage::FindPage("LoginWindow");
    ASSERT_TRUE(login && login->rootObject);
    EXPECT_EQ(login->rootObject->Parent(), UIRoot::Instance().popupRoot);
    EXPECT_TRUE(login->rootObject->ActiveInHierarchy());
    EXPECT_TRUE(connects.empty());  // nothing connects before the account is verified
    EXPECT_EQ(PoolCtrl::ArrivedPools(), PoolCtrl::PoolCount());
    EXPECT_GT(PoolCtrl::PoolCount(), 0u);
    EXPECT_TRUE(PoolCtrl::HasPoolRecord("BuildingCD"));
    EXPECT_TRUE(PoolCtrl::HasPoolRecord("FlyIcon"));
    EXPECT_TRUE(PoolCtrl::HasPoolRecord("AnimalFeedAnim"));

    const char* steps[] = {"Main: client start",
                           "PoolCtrl: loading the pool root",
                           "Game.OnInitOK: init complete",
                           "PoolCtrl: pool root ready",
                           "PoolCtrl: pool list loaded",
                           "starting the configuration tables"};
    long previous = -1;
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        long at = LineOf(step);
        EXPECT_GT(at, previous);
        previous = at;
    }
    EXPECT_GE(LineOf("Game.UILoadFinish Init UI:LoginWindow"), 0);
}

TEST_F(StartUpTest, TheTouchRootPagePutsUpTheHudAndTheFarmScene) {
    AssetLoader::SetDebug(true);
    Game::LoadScreenModules();
    UIPage::ShowPage("TouchRootPanel", Game::UILoadFinish);
    const UIRoot& ui = UIRoot::Instance();
    UIPage* touch = UIPage::FindPage("TouchRootPanel");
    UIPage* hud = UIPage::FindPage("MainMenu");
    UIPage* scene = UIPage::FindPage("MainScene");
    ASSERT_TRUE(touch && touch->rootObject && hud && hud->rootObject && scene && scene->rootObject);
    EXPECT_EQ(touch->rootObject->AnchoredPosition3D(), (Vec3{0, 0, 10}));
    EXPECT_EQ(touch->rootObject->Parent(), ui.farmSceneRoot);
    EXPECT_EQ(hud->rootObject->Parent(), ui.fullscreenRoot);
    EXPECT_EQ(scene->rootObject->Parent(), ui.farmSceneRoot);
    for (auto name : {"TouchRootPanel", "MainMenu", "MainScene"})
        EXPECT_GE(LineOf(std::string("Game.UILoadFinish Init UI:") + name), 0) << name;
    // The farm scene's show loaded the sound table and its clips (at once in debug mode).
    EXPECT_EQ(SoundCtrl::DataCount(), 36u);
    EXPECT_EQ(SoundCtrl::LoadCount(), 36u);
}

TEST_F(StartUpTest, SetAddressShowsTheGuideArrowAndSceneToastPages) {
    AssetLoader::SetDebug(true);
    Game::LoadScreenModules();
    Game::SetAddress("127.0.0.1:30000");
    ASSERT_EQ(connects.size(), 1u);
    UIPage* arrowPage = UIPage::FindPage("TutorialUIArrow");
    ASSERT_TRUE(arrowPage && arrowPage->rootObject);
    EXPECT_EQ(arrowPage->rootObject->Parent(), UIRoot::Instance().tipsRoot);
    ASSERT_NE(TutorialUIArrow::Arrow(), nullptr);
    EXPECT_FALSE(TutorialUIArrow::Arrow()->ActiveSelf());
    UIPage* toastPage = UIPage::FindPage("InterfaceToast");
    ASSERT_TRUE(toastPage && toastPage->rootObject);
    EXPECT_EQ(toastPage->rootObject->Parent(), UIRoot::Instance().tipsRoot);
}

}  // namespace
