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
#include "View/OrderBoard.h"
#include "View/TutorialNpcTalkWindow.h"
#include "View/TutorialRewardWindow.h"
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
        UIPage::RegisterClass<OrderBoard>(OrderBoard::kPageName);
        UIPage::RegisterClass<TutorialRewardWindow>(TutorialRewardWindow::kPageName);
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

TEST_F(GuideLoopbackTest, DeliveringTheFirstOrderEndsTheGuideWithTheGiftOnce) {
    Advance(2);
    TutorialNpcTalkWindow* talk = TutorialNpcTalkWindow::Instance();
    ASSERT_TRUE(talk && talk->IsOpen());
    Advance(1.6);
    talk->CloseClick();
    Advance(0.5);
    // The stages before the order as the player finished them; the server keeps each.
    constexpr std::pair<TutorialIndex, int> kDone[] = {
        {TutorialIndex::HarvestCrop, 3}, {TutorialIndex::PlantField, 2}, {TutorialIndex::PlantCrop, 2},
        {TutorialIndex::OpenMill, 3},    {TutorialIndex::ProduceFeed, 2}, {TutorialIndex::ProduceFeedQuicken, 2},
        {TutorialIndex::ModifyName, 2},  {TutorialIndex::VisitOther, 6}};
    for (const auto& [stage, value] : kDone) UserInfo::UpdateTutorialData(stage, value);
    CoroutineRunner::Start(this, MainScene::UpdateTutorialStatus());
    Advance(1);
    ASSERT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::OrderPanel), 1);

    UserInfo::InsertItemToBackpack(2201001, 2);  // the order's wheat
    const std::int64_t diamonds = UserInfo::GetAmountInBackpack(10001);
    UIPage::ShowPage(OrderBoard::kPageName, &OrderBoard::LoadFinish);
    Advance(0.4);
    ASSERT_TRUE(OrderBoard::Instance() && OrderBoard::Instance()->Selected());
    OrderBoard::Instance()->DeliverOrderClick();
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::OrderPanel), 2);
    Advance(4.5);  // 0.5 s, the write of 3, then the reward 3 s later
    EXPECT_TRUE(UserInfo::IsTutorialEnd());
    ASSERT_TRUE(TutorialRewardWindow::Instance() && TutorialRewardWindow::Instance()->IsOpen());
    EXPECT_EQ(UserInfo::GetAmountInBackpack(10001), diamonds + 10);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);  // the reward window alone

    // The server has every write in order, and the next load of the own farm finds the end.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return server.FramesWithId(farm_pb::cmdUpdateTutorialdataReq).size() >= 12; }));
    std::vector<std::string> last;
    for (const auto& f : server.FramesWithId(farm_pb::cmdUpdateTutorialdataReq)) last.push_back(f.json);
    ASSERT_GE(last.size(), 4u);
    const std::vector<std::string> tail(last.end() - 4, last.end());
    const char* want[] = {R"("id":9,"index":1)", R"("id":9,"index":2)", R"("id":9,"index":3)", R"("id":10,"index":1)"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NE(tail[i].find(want[i]), std::string::npos) << tail[i];
    UserInfo::GetUserData()->tutorialdata.clear();
    ASSERT_TRUE(LoadOwnFarm());
    EXPECT_TRUE(UserInfo::IsTutorialEnd());
    // The gift is a local credit only (nothing but the stage write is sent): the served record
    // has its own amounts, and the ended guide credits nothing again.
    const std::int64_t served = UserInfo::GetAmountInBackpack(10001);
    Advance(4);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(10001), served);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
}

}  // namespace
