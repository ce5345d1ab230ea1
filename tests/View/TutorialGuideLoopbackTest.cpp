// The guide against the loopback server serving a new player: the farm build starts the guide,
// its progress writes reach the server, and the server serves them with the record afterwards,
// so a new load resumes where the guide stood.
#include <gtest/gtest.h>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/UIPage.h"
#include "Logic/Network.h"
#include "Support/FarmBuilder.h"
#include "Support/LoopbackPeer.h"
#include "Support/PopupFixture.h"
#include "Support/TestServerProcess.h"
#include "User/PlayerFixture.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainScene.h"
#include "View/TutorialNpcTalkWindow.h"
#include "platform/EventHub.h"
#include "platform/PlatformLog.h"
#include "platform/SocketService.h"

namespace {

constexpr const char* kNewPlayer = FARM_SOURCE_DIR "/assets/fixtures/new_player.json";

class GuideLoopbackTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        PlatformLog::SetEcho(false);
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        std::string error;
        auto own = PlayerFixture::Load(kNewPlayer, &error);  // what the server serves
        ASSERT_TRUE(own) << error;
        ASSERT_NE(UserInfo::DecodeMyselfUserData(*own), nullptr);
        ASSERT_TRUE(server.Ready());
        Network::Start();
        SocketService::SetFrameSink(Network::OnSocket);
        SocketService::Connect("127.0.0.1", static_cast<std::uint16_t>(server.GamePort()));
        ASSERT_TRUE(testsupport::PumpUntil([] { return SocketService::IsConnected(); }));
        MainScene::SetSceneEnterEnd();
        UIPage::RegisterClass<MainScene>(MainScene::kPageName);
        UIPage::ShowPage(MainScene::kPageName);
        Advance(0.1);
        ASSERT_TRUE(MainScene::IsLoadEnd());
    }
    void TearDown() override {
        SocketService::Reset();
        ModelCtrl::Reset();
        PoolCtrl::Reset();
        DataCtrl::Reset();
        UserInfo::Clear();
        PopupFixture::TearDown();
    }
    bool LoadOwnFarm() {
        bool answered = false;
        EventHub::Subscription sub(MessageTable::MessageEventName(farm_pb::cmdLookupOtherdataRsp),
                                   [&](const EventArgs&) { answered = true; });
        CommonUtils::VisitOtherFarm(0);
        return testsupport::PumpUntil([&] { return answered; });
    }

    TestServerProcess server{"", {"--fixture", kNewPlayer}};
};

TEST_F(GuideLoopbackTest, TheNewPlayersFirstStepIsStoredAndServedAgain) {
    Advance(2);  // the build's run: the wave, then the talk window
    ASSERT_TRUE(TutorialNpcTalkWindow::Instance() && TutorialNpcTalkWindow::Instance()->IsOpen());
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::HarvestCrop), 1);
    // Forget it locally: the own farm's next load brings the stored step back.
    UserInfo::GetUserData()->tutorialdata.clear();
    ASSERT_TRUE(LoadOwnFarm());
    // The record came back at 1, and the build's run went on from there to the harvest step.
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::HarvestCrop), 2);
    EXPECT_FALSE(UserInfo::IsTutorialEnd());
}

}  // namespace
