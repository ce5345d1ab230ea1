// The farm scene against the loopback server: the page set up over the repository's prefab and
// tables builds the own farm, a visit builds the friend's farm from the server's record, and the
// look-up of uid 0 brings the own farm back; the camera stays where it was throughout.
#include <gtest/gtest.h>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Data/WorkShopInfo.h"
#include "Model/FruitTreeModel.h"
#include "Model/MillModel.h"
#include "Support/FarmBuilder.h"
#include "Support/LoopbackFixture.h"
#include "Support/LoopbackPeer.h"
#include "Support/TestServerProcess.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "View/SceneLoadingWindow.h"
#include "platform/AppEnvironment.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SocketService.h"

namespace {

class MainSceneLoopbackTest : public LoopbackFarmFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoopbackFarmFixture::SetUp());
        ASSERT_TRUE(testsupport::LoadOwnRecord());  // what the server serves
        ASSERT_TRUE(ShowFarmScene());
        ASSERT_TRUE(testsupport::ConnectToServer(server));
    }
    static std::size_t Count(ModelCtrl::List list) { return ModelCtrl::GetList(list).size(); }
    static SceneObject* AchievementIcon() {
        return ModelCtrl::FindSceneModelById(2301001)->m_tObj->Find("AchievementIcon");
    }

    TestServerProcess server;
};

TEST_F(MainSceneLoopbackTest, AVisitBuildsTheFriendsFarmAndUidZeroTheOwnOneWithTheCameraLeftAlone) {
    EXPECT_EQ(Count(ModelCtrl::List::Habitat), 4u);  // the demo farm: three fields and a pen
    EXPECT_EQ(Count(ModelCtrl::List::CropTree), 2u);
    MainScene::SetCameraPosition({300, -200, -700});
    const Vec3 camera = MainScene::GetCameraPosition();

    ASSERT_TRUE(Visit(20001));
    EXPECT_FALSE(UserInfo::IsHomeFarm());
    EXPECT_EQ(Count(ModelCtrl::List::Habitat), 3u);  // two fields and a pen
    EXPECT_EQ(Count(ModelCtrl::List::CropTree), 1u);
    EXPECT_EQ(Count(ModelCtrl::List::FruitTree), 2u);  // one bearing, one withered
    EXPECT_EQ(Count(ModelCtrl::List::Decorate), 1u);
    EXPECT_EQ(Count(ModelCtrl::List::Mill), 0u);
    EXPECT_FALSE(AchievementIcon()->ActiveSelf());
    EXPECT_EQ(MainScene::GetCameraPosition(), camera);
    EXPECT_FALSE(PlatformLog::Contains(PlatformLog::Level::Warn, "MainScene: farm record"));

    ASSERT_TRUE(Visit(0));
    EXPECT_TRUE(UserInfo::IsHomeFarm());
    EXPECT_EQ(Count(ModelCtrl::List::Habitat), 4u);
    EXPECT_EQ(Count(ModelCtrl::List::Mill), 2u);
    EXPECT_TRUE(MainScene::GetReviveModelTable().empty());
    EXPECT_EQ(MainScene::GetCameraPosition(), camera);
}

TEST_F(MainSceneLoopbackTest, APauseOnAPhoneWhileVisitingBringsTheOwnFarmBack) {
    ASSERT_TRUE(Visit(20001));
    ASSERT_FALSE(UserInfo::IsHomeFarm());
    AppEnvironment::Settings env = AppEnvironment::Get();
    env.isMobile = true;
    AppEnvironment::Set(env);
    bool answered = false;
    EventHub::Subscription sub(MessageTable::MessageEventName(farm_pb::cmdLookupOtherdataRsp),
                               [&](const EventArgs&) { answered = true; });
    MainScene::Instance()->OnApplicationPause(true);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return answered; }));
    EXPECT_TRUE(UserInfo::IsHomeFarm());
    EXPECT_EQ(Count(ModelCtrl::List::Habitat), 4u);
}

// The friend's withered tree asks for help: it pulses, a tap sends the help with the tree and
// its owner, the reply lands on that tree, and at home nothing pulses.
TEST_F(MainSceneLoopbackTest, AFriendsWitheredTreePulsesAndATapHelpsIt) {
    ASSERT_TRUE(Visit(20001));
    const auto asking = MainScene::GetReviveModelTable();
    ASSERT_EQ(asking.size(), 1u);
    auto* tree = static_cast<FruitTreeModel*>(ModelCtrl::GetFruitTreeByObjId(asking[0].objId));
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->IsWithered);
    bool squashed = false;
    for (int frame = 0; frame < 35 && !squashed; ++frame) {
        HostLoop::StepFrames(1);
        squashed = tree->m_tObj->LocalScale().y > 1.1f;
    }
    EXPECT_TRUE(squashed);

    MainScene::SetSceneEnterEnd();
    // The player taps once the loading screen has gone: the farm under it takes no touch.
    ASSERT_TRUE(testsupport::PumpUntil([] { return !SceneLoadingWindow::IsUp(); }));
    FarmBuilder::TapOnMap(tree->AnchoredPos());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return UserInfo::GetReviveTreeByObjId(tree->objId)->state == 1; }));
    const auto sent = server.FramesWithId(farm_pb::cmdFruitTreeHelpReviveReq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].json.find(std::to_string(tree->objId)), std::string::npos) << sent[0].json;
    EXPECT_NE(sent[0].json.find("20001"), std::string::npos) << sent[0].json;
    EXPECT_FALSE(tree->IsWithered);
    EXPECT_TRUE(MainScene::GetReviveModelTable().empty());

    ASSERT_TRUE(Visit(0));
    EXPECT_TRUE(MainScene::GetReviveModelTable().empty());
}

}  // namespace

// The demo workshop's deposits come in first; then a recipe dropped on it is queued, the
// server hears of it and its reply's task id lands on the entry of that request.
TEST_F(MainSceneLoopbackTest, ARecipeDroppedOnTheDemoWorkshopIsQueuedAndTheRepliedTaskIdBindsToItsEntry) {
    UserInfo::GetUserData()->tutorialdata[std::to_string(static_cast<int>(TutorialIndex::TutorialReward))] =
        TutorialNode{static_cast<std::int64_t>(TutorialIndex::TutorialReward), 1};
    MillModel* mill = nullptr;
    for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Mill))
        if (m->objId == 1020) mill = static_cast<MillModel*>(m);
    ASSERT_TRUE(mill);
    const Vec2 at = mill->AnchoredPos();
    MainScene::SetCameraPosition({at.x, at.y, -650});
    CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
    Advance(0.05);
    const Vec2 onMill = MainScene::GetScreenPosByMapPos(at);
    while (!mill->alldeposit.empty()) ASSERT_TRUE(mill->CollectDeposit(onMill));
    const std::size_t queued = mill->processing.size();
    mill->m_slotAmount = static_cast<std::int64_t>(queued) + 1;
    SectorPanelCtrl::ShowPanel(5, SectorOperType::Mill, at, mill, {}, 1);
    constexpr std::int64_t kBread = 3102001;
    for (const ConsumeEntry& need : *WorkShopInfo::GetItemById(kBread)->consume)
        UserInfo::InsertItemToBackpack(need.itemid, need.count);

    SectorPanelCtrl::MillDragStart(kBread);
    SectorPanelCtrl::MillDragMove(onMill);
    SectorPanelCtrl::MillDragEnd();
    ASSERT_TRUE(SectorPanelCtrl::MillRecipeTouchUp(kBread, true, onMill));
    ASSERT_EQ(mill->processing.size(), queued + 1);
    const processItem& entry = mill->processing.back();
    EXPECT_EQ(entry.taskid, 0);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return mill->processing.back().taskid != 0; }));
    EXPECT_EQ(mill->processing.back().processid, kBread);
}
