// The guide against the loopback server serving a new player: the farm build starts the guide,
// its progress writes reach the server, and the server serves them with the record afterwards,
// so a new load resumes where the guide stood; and the whole guide played by the player's acts.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Logic/Game.h"
#include "Logic/Network.h"
#include "Model/MillModel.h"
#include "Support/FarmBuilder.h"
#include "Support/Fingers.h"
#include "Support/GuideLoopbackFixture.h"
#include "Support/LoopbackPeer.h"
#include "Support/TestServerProcess.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/FriendPanel.h"
#include "View/InterfaceToast.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/OrderBoard.h"
#include "View/ShopPanel.h"
#include "View/TutorialNpcTalkWindow.h"
#include "View/TutorialRewardWindow.h"
#include "View/TutorialUIArrow.h"
#include "platform/EventHub.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

using GuideLoopbackTest = GuideLoopbackFixture;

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

namespace {

// The whole guide as a new player plays it, with the HUD over the farm and the player's fingers
// injected through the gesture service and the buttons: every stage is reached by the act that
// finishes the one before, and the server hears every stage write in order.
class GuideRunLoopbackTest : public GuideLoopbackFixture {
protected:
    static constexpr std::int64_t kNow = 1700003600;  // an hour after the new farm was laid out
    static constexpr std::int64_t kField = 2101001, kWheatSeed = 3105001, kSickle = 3104001, kFeed = 3102011;
    static constexpr std::int64_t kMill = 2102003, kStall = 2301008, kBoard = 2301003;

    void BeforeScene() override {
        TimerCtrl::SetCurTime(kNow);
        TimerCtrl::New();
        Game::LoadScreenModules();
        UIPage::ShowPage(TutorialUIArrow::kPageName, &TutorialUIArrow::LoadFinish);
        UIPage::ShowPage(InterfaceToast::kPageName, &InterfaceToast::LoadFinish);
        UIPage::ShowPage(MainMenu::kPageName);
    }

    static void Frames(int n) { HostLoop::StepFrames(n); }
    static Vec2 ScreenOf(const BaseModel* m) { return MainScene::GetScreenPosByMapPos(m->AnchoredPos()); }
    static Vec2 ScreenOfCell(CellCoord c) { return MainScene::GetScreenPosByMapPos(*MapCtrl::GetPosByCellCoord(c.x, c.y)); }
    static Vec2 ScreenOfUi(const SceneObject& node) {
        const Camera* cam = UIRoot::Instance().uiCamera->GetComponent<Camera>();
        const Vec3 s = cam->WorldToScreenPoint(node.WorldPosition());
        return {s.x, s.y};
    }
    static bool OnScreen(Vec2 p) { return p.x > 0 && p.x < 1334 && p.y > 0 && p.y < 750; }
    // The player never moves the camera (the guide refuses panning): every tap lands where the
    // guide's own camera left the view.
    static void TapModel(const BaseModel* m) {
        ASSERT_TRUE(m);
        ASSERT_TRUE(OnScreen(ScreenOf(m))) << m->id << " is off the screen";
        fingers::TapAt(ScreenOf(m));
    }
    // The finger from the open shop's field row out of the panel onto the cell.
    void DragFieldTo(CellCoord cell) {
        SceneObject* content = Node("FullScreenRoot/MainMenu/ShopPanel/ContentPanel/ProductList/Viewport/Content");
        SceneObject* row = nullptr;
        for (std::size_t i = 0; content && i < content->ChildCount(); ++i)
            if (content->Child(i)->ActiveSelf() && content->Child(i)->Name() == std::to_string(kField)) row = content->Child(i);
        ASSERT_TRUE(row);
        const Vec2 icon = ScreenOfUi(*row->Find("Icon"));
        GestureService::TouchBegin(0, icon);
        Frames(1);
        GestureService::TouchMove(0, icon + Vec2{20, 0});
        Frames(1);
        GestureService::TouchMove(0, icon + Vec2{80, 0});
        Frames(1);
        ASSERT_TRUE(ShopPanel::GetDragProduct());
        const Vec2 to = ScreenOfCell(cell);
        GestureService::TouchMove(0, icon + (to - icon) * 0.5f);
        Frames(1);
        GestureService::TouchMove(0, to);
        Frames(1);
        GestureService::TouchEnd(0, to);
        Frames(1);
    }
    static bool ClickNode(SceneObject* n) {
        Button* b = n ? n->GetComponent<Button>() : nullptr;
        return b && b->Click();
    }
    static bool TalkOpen() { return TutorialNpcTalkWindow::Instance() && TutorialNpcTalkWindow::Instance()->IsOpen(); }
    // The talk window, once it may be closed, closed by a tap on it.
    static void CloseTalk() {
        ASSERT_TRUE(TalkOpen());
        Advance(1.6);
        ASSERT_TRUE(Click("PopUpRoot/TutorialNpcTalkWindow/Bg"));
        ASSERT_FALSE(TalkOpen());
    }
    static std::int64_t StageOf(TutorialIndex s) { return UserInfo::GetTutorialDataIndex(s); }
    static std::vector<BaseModel*> Fields() {
        std::vector<BaseModel*> out;
        for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Habitat))
            if (m->id == kField) out.push_back(m);
        return out;
    }
    // (stage, value) of every stage write the server has received, in order.
    std::vector<std::pair<int, int>> ServerWrites() {
        std::vector<std::pair<int, int>> out;
        for (const auto& f : server.FramesWithId(farm_pb::cmdUpdateTutorialdataReq)) {
            farm_pb::UpdateTutorialdataReq req;
            EXPECT_TRUE(google::protobuf::util::JsonStringToMessage(f.json, &req).ok()) << f.json;
            out.emplace_back(static_cast<int>(req.node().id()), static_cast<int>(req.node().index()));
        }
        return out;
    }
};

TEST_F(GuideRunLoopbackTest, ANewPlayerPlaysTheWholeGuideToItsGift) {
    // 1. The harvest: the wave, the welcome talk, then the sickle over both ripe fields.
    Advance(2);
    CloseTalk();
    Advance(0.5);
    ASSERT_EQ(StageOf(TutorialIndex::HarvestCrop), 2);
    std::vector<BaseModel*> fields = Fields();
    ASSERT_EQ(fields.size(), 2u);
    TapModel(fields[0]);
    ASSERT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::Field);
    fingers::SweepFrom(std::to_string(kSickle), {ScreenOf(fields[0]), ScreenOf(fields[1])});
    Advance(1);
    ASSERT_EQ(StageOf(TutorialIndex::HarvestCrop), 3);
    // The harvests' experience raised the level: its panel's close starts the fields stage.
    ASSERT_TRUE(testsupport::PumpUntil([] { return Shown("PopUpRoot/PlayerUpgrade"); }));
    Advance(1);
    ASSERT_TRUE(Click("PopUpRoot/PlayerUpgrade/Content/CloseButton"));
    Advance(1);
    ASSERT_EQ(StageOf(TutorialIndex::PlantField), 1);

    // 2. Two fields from the shop onto the guide's slots.
    ASSERT_TRUE(Click("FullScreenRoot/MainMenu/ShopPanel/SwitchButton"));
    Advance(0.7);
    ASSERT_TRUE(ShopPanel::IsOpen());
    for (CellCoord slot : {CellCoord{-18, 5}, CellCoord{-16, 5}}) {
        ASSERT_TRUE(MainScene::IsOnAssignPos(slot));
        ASSERT_TRUE(OnScreen(ScreenOfCell(slot))) << slot.x << "," << slot.y << " is off the screen";
        DragFieldTo(slot);
        Advance(0.7);
    }
    Advance(1);
    ASSERT_EQ(StageOf(TutorialIndex::PlantField), 2);
    EXPECT_FALSE(ShopPanel::IsOpen());
    ASSERT_EQ(StageOf(TutorialIndex::PlantCrop), 1);

    // 3. Wheat swept over the four empty fields.
    fields = Fields();
    ASSERT_EQ(fields.size(), 4u);
    TapModel(fields[0]);
    ASSERT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::Field);
    std::vector<Vec2> path;
    for (BaseModel* f : fields) path.push_back(ScreenOf(f));
    fingers::SweepFrom(std::to_string(kWheatSeed), path);
    Advance(1.5);
    ASSERT_EQ(StageOf(TutorialIndex::PlantCrop), 2);
    CloseTalk();
    Advance(3.5);  // the camera goes to the workshop

    // 4. The finished construction site of the workshop opened by a tap.
    ASSERT_EQ(StageOf(TutorialIndex::OpenMill), 1);
    auto* mill = dynamic_cast<MillModel*>(ModelCtrl::GetModelById(kMill));
    ASSERT_TRUE(mill && mill->IsSite());
    TapModel(mill);
    EXPECT_FALSE(mill->IsSite());
    Advance(1.5);
    ASSERT_EQ(StageOf(TutorialIndex::OpenMill), 3);
    ASSERT_EQ(StageOf(TutorialIndex::ProduceFeed), 1);

    // 5. Chicken feed dragged from the workshop's panel onto the workshop.
    TapModel(mill);
    ASSERT_EQ(SectorPanelCtrl::GetOperType(), SectorOperType::Mill);
    fingers::SweepFrom(std::to_string(kFeed), {ScreenOf(mill)});
    Advance(0.5);
    ASSERT_EQ(StageOf(TutorialIndex::ProduceFeed), 2);
    ASSERT_EQ(StageOf(TutorialIndex::ProduceFeedQuicken), 1);

    // 6. The free speed-up.
    SceneObject* speedUp = MainScene::Instance()->rootObject->Find("SectorOperPanel/SectorItems/MillPanel/1/CDClearPanel/CDClearBtn");
    ASSERT_TRUE(ClickNode(speedUp));
    Advance(1);
    ASSERT_EQ(StageOf(TutorialIndex::ProduceFeedQuicken), 2);

    // 7. The speed-up's run asks for the name, and the run after it opens the rename window;
    // closing it leads to the visit.
    ASSERT_EQ(StageOf(TutorialIndex::ModifyName), 2);
    ASSERT_TRUE(Shown("PopUpRoot/UpdateNameWindow"));
    ASSERT_TRUE(Click("PopUpRoot/UpdateNameWindow/Content/ClsoeBtn"));
    Advance(1);
    ASSERT_EQ(StageOf(TutorialIndex::VisitOther), 1);

    // 8. The friends button, the friend's row, the friend's farm, its stall, and home.
    ASSERT_TRUE(Click("FullScreenRoot/MainMenu/FriendButton"));
    Advance(1);
    ASSERT_TRUE(FriendPanel::IsOpen());
    bool arrived = false;
    EventHub::Subscription sub(MessageTable::MessageEventName(farm_pb::cmdLookupOtherdataRsp),
                               [&](const EventArgs&) { arrived = true; });
    ASSERT_TRUE(ClickNode(FriendPanel::GetChildItemFirst()));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return arrived; }));
    Advance(2);
    ASSERT_FALSE(UserInfo::IsHomeFarm());
    ASSERT_EQ(StageOf(TutorialIndex::VisitOther), 2);
    CloseTalk();
    Advance(10.5);
    ASSERT_EQ(StageOf(TutorialIndex::VisitOther), 3);
    CloseTalk();
    Advance(1.5);  // the camera goes to the stall
    TapModel(ModelCtrl::GetModelById(kStall));
    Advance(0.5);
    ASSERT_TRUE(Shown("PopUpRoot/RoadsideStallWindow"));
    ASSERT_TRUE(Click("PopUpRoot/RoadsideStallWindow/Content/CloseBtn"));
    Advance(1);
    ASSERT_EQ(StageOf(TutorialIndex::VisitOther), 5);
    arrived = false;
    ASSERT_TRUE(Click("FullScreenRoot/MainMenu/HomeBtn"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return arrived; }));
    Advance(2);
    ASSERT_TRUE(UserInfo::IsHomeFarm());
    ASSERT_EQ(StageOf(TutorialIndex::VisitOther), 6);
    ASSERT_EQ(StageOf(TutorialIndex::OrderPanel), 1);

    // 9. The order board and its first order; 10. the gift.
    Advance(1.5);  // the camera goes to the board
    const std::int64_t diamonds = UserInfo::GetAmountInBackpack(10001);
    TapModel(ModelCtrl::GetModelById(kBoard));
    Advance(0.5);
    ASSERT_TRUE(Shown("PopUpRoot/OrderBoard"));
    ASSERT_TRUE(OrderBoard::Instance() && OrderBoard::Instance()->Selected());
    ASSERT_TRUE(Click("PopUpRoot/OrderBoard/Content/DeliverBtn"));
    Advance(4.5);
    EXPECT_TRUE(UserInfo::IsTutorialEnd());
    ASSERT_TRUE(TutorialRewardWindow::Instance() && TutorialRewardWindow::Instance()->IsOpen());
    EXPECT_EQ(UserInfo::GetAmountInBackpack(10001), diamonds + 10);
    Advance(4);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(10001), diamonds + 10);  // once

    // Every write in the order made; two are made twice: the run after the first field's drop
    // finds a slot still empty (2, 1), and the free speed-up and the collection it brings each
    // finish the speed-up stage (6, 2).
    const std::vector<std::pair<int, int>> want = {
        {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}, {4, 3}, {5, 1}, {5, 2}, {6, 1},
        {6, 2}, {6, 2}, {7, 1}, {7, 2}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {9, 1}, {9, 2}, {9, 3}, {10, 1}};
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ServerWrites().size() >= want.size(); }));
    EXPECT_EQ(ServerWrites(), want);
}

}  // namespace
