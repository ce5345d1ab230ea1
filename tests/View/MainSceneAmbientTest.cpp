// The farm scene's ambient effects over the repository's scene prefab, on the manual clock: the
// stall's tip, the friend's trees asking for help and the revival replies, the animal sounds
// and the cloud drift.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Logic/Network.h"
#include "Model/FruitTreeModel.h"
#include "Support/FarmBuilder.h"
#include "Support/HudFixture.h"
#include "User/FriendInfo.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "platform/HostLoop.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SoundService.h"

namespace {

constexpr std::int64_t kFriendUid = 20001;

class MainSceneAmbientTest : public HudFixture {
protected:
    void SetUp() override {
        // Every draw takes the lowest value: the first cloud is template 1 in lane 1, unmirrored,
        // at size 0.8, and every later lane draw repeats lane 1.
        CommonUtils::SetRandomIntSource([](int lo, int) { return lo; });
        HudFixture::SetUp();
        PlatformLog::StartCapture();
        ASSERT_TRUE(ShowFarmScene());
        SoundService::ClearPlayed();
    }
    void TearDown() override {
        PlatformLog::StopCapture();
        CommonUtils::SetRandomIntSource({});
        HudFixture::TearDown();
    }
    static std::unique_ptr<PlacedBuilding> Tree(std::int64_t objId, int x, int y) {
        auto r = std::make_unique<PlacedBuilding>();
        r->base.objId = objId;
        r->base.buildingId = 2103001;
        r->base.buildtime = TimerCtrl::GetCurTime();
        r->x = x;
        r->y = y;
        return r;
    }
    static std::unique_ptr<ReviveTree> Revival(std::int64_t objId, std::int64_t state) {
        auto r = std::make_unique<ReviveTree>();
        r->objid = objId;
        r->state = state;
        return r;
    }
    // A friend's farm on screen with two withered trees (objIds 11 and 12) asking for help and
    // a third (13) already helped; the friend is on the need-help list.
    static void VisitFriendWithWitheredTrees(std::int64_t friendUid = kFriendUid) {
        UserBase owner;
        owner.uid = friendUid;
        Visit(owner);
        FarmData& farm = UserInfo::GetCurUserData()->farmdata;
        farm.buildings.push_back(Tree(11, 12, 8));
        farm.buildings.push_back(Tree(12, 16, 8));
        farm.buildings.push_back(Tree(13, 20, 8));
        farm.revivetrees.push_back(Revival(11, 0));
        farm.revivetrees.push_back(Revival(12, 0));
        farm.revivetrees.push_back(Revival(13, 1));
        farm.revivetrees.push_back(Revival(99, 0));  // a tree the farm does not have
        google::protobuf::RepeatedPtrField<farm_pb::userbase> needHelp;
        needHelp.Add()->set_uid(friendUid);
        FriendInfo::SetNeedHelpList(needHelp);
        MainScene::CreateUserScene(farm);
        for (std::int64_t id : {11, 12, 13}) TreeById(id)->IsWithered = true;
    }
    static FruitTreeModel* TreeById(std::int64_t objId) {
        return static_cast<FruitTreeModel*>(ModelCtrl::GetFruitTreeByObjId(objId));
    }
    // Which of the trees squash (y scale above 1.1) within the next second.
    static std::vector<std::int64_t> PulsingWithinASecond(std::vector<std::int64_t> ids) {
        std::vector<std::int64_t> seen;
        for (int frame = 0; frame < 30; ++frame) {
            HostLoop::StepFrames(1);
            for (std::int64_t id : ids)
                if (TreeById(id) && TreeById(id)->m_tObj->LocalScale().y > 1.1f &&
                    std::ranges::find(seen, id) == seen.end())
                    seen.push_back(id);
        }
        std::ranges::sort(seen);
        return seen;
    }
    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& s : SoundService::Played()) out.push_back(s.clip);
        return out;
    }
};

// ---- the stall's tip ------------------------------------------------------------------------

TEST_F(MainSceneAmbientTest, TheStallTipPulsesOnTheOwnFarmWhileSoldGoodsWaitAndRestsAfterCashing) {
    SceneObject* tip = MainScene::GetWorldContent()->Find("Layer_3/2301008/Tip");
    if (!tip) tip = ModelCtrl::FindSceneModelById(2301008)->m_tObj->Find("Tip");
    ASSERT_TRUE(tip);
    SceneObject* icon = tip->Find("Icon");
    SceneObject* bg = tip->Find("Bg");
    RoadsideShop& shop = UserInfo::GetCurUserData()->farmdata.roadsideshop;
    auto shelf = std::make_unique<RoadsideShelf>();
    shelf->id = 1;
    shelf->item = RoadsideShopItem{};
    shelf->item->itemid = 3101001;
    shelf->item->state = 2;  // sold, the income waits
    shop.roadsideshop.push_back(std::move(shelf));

    MainScene::SetRoadsideTip();
    EXPECT_TRUE(tip->ActiveSelf());
    Advance(0.2);
    for (SceneObject* image : {icon, bg}) {
        EXPECT_GT(image->LocalScale().x, 1.05f);
        EXPECT_LT(image->GetComponent<Image>()->color.a, 1.0f);
    }
    // A friend's stall shows no tip.
    UserBase owner;
    owner.uid = kFriendUid;
    Visit(owner);
    MainScene::SetRoadsideTip();
    EXPECT_FALSE(tip->ActiveSelf());

    GoHome();
    shop.roadsideshop.front()->item->state = 0;  // cashed
    MainScene::SetRoadsideTip();
    EXPECT_FALSE(tip->ActiveSelf());
    Advance(0.2);
    for (SceneObject* image : {icon, bg}) {
        EXPECT_EQ(image->LocalScale(), Vec3::One());
        EXPECT_EQ(image->GetComponent<Image>()->color, Color::White());
    }
}

// ---- the friend's trees -----------------------------------------------------------------------

TEST_F(MainSceneAmbientTest, HelpTreesPulseOnceASecondUntilHelpedAndNotAtHome) {
    VisitFriendWithWitheredTrees();
    const auto listed = MainScene::GetReviveModelTable();
    ASSERT_EQ(listed.size(), 2u);  // asking for help and on the farm
    EXPECT_EQ(PulsingWithinASecond({11, 12, 13}), (std::vector<std::int64_t>{11, 12}));
    EXPECT_EQ(PulsingWithinASecond({11, 12, 13}), (std::vector<std::int64_t>{11, 12}));

    // The player asked for tree 11 and has tapped tree 12 since: the reply for 11 lands on 11.
    SetGuide(TutorialIndex::TutorialReward, 1);
    MainScene::SetSceneEnterEnd();
    FarmBuilder::TapOnMap(TreeById(12)->AnchoredPos());
    ASSERT_EQ(MainScene::GetSelectedModel(), TreeById(12));
    const std::int64_t exp = UserInfo::GetExpCount();
    const std::size_t flying = MainMenu::FlyIconCount();
    MainScene::HelpReviveTreeSuccess(11, kFriendUid);
    EXPECT_EQ(UserInfo::GetReviveTreeByObjId(11)->state, 1);
    EXPECT_EQ(UserInfo::GetReviveTreeByObjId(12)->state, 0);
    EXPECT_FALSE(TreeById(11)->IsWithered);
    EXPECT_TRUE(TreeById(12)->IsWithered);
    EXPECT_FALSE(FriendInfo::IsNeedHelp(kFriendUid));
    EXPECT_EQ(UserInfo::GetExpCount(), exp + 3);  // the tree's experience, flying from the tap
    EXPECT_EQ(MainMenu::FlyIconCount(), flying + 1);
    Advance(0.5);
    EXPECT_EQ(PulsingWithinASecond({11, 12}), std::vector<std::int64_t>{12});

    // Home again: the list is empty and nothing pulses.
    GoHome();
    MainScene::CreateUserScene(UserInfo::GetUserData()->farmdata);
    EXPECT_TRUE(MainScene::GetReviveModelTable().empty());
}

TEST_F(MainSceneAmbientTest, RevivalRepliesForATreeNoLongerOnScreenChangeNothing) {
    VisitFriendWithWitheredTrees();
    GoHome();
    MainScene::CreateUserScene(UserInfo::GetUserData()->farmdata);
    const std::int64_t exp = UserInfo::GetExpCount();
    const std::size_t flying = MainMenu::FlyIconCount();
    MainScene::HelpReviveTreeSuccess(11, kFriendUid);
    MainScene::ReviveTreeSuccess(12, FruitList{{501, 2203001, TimerCtrl::GetCurTime()}});
    EXPECT_EQ(UserInfo::GetExpCount(), exp);
    EXPECT_TRUE(PlatformLog::Contains("HelpReviveTreeSuccess(11): the tree is not on screen"));
    EXPECT_TRUE(PlatformLog::Contains("ReviveTreeSuccess(12, 1 fruits): the tree is not on screen"));
}

// The way home has begun (the loading screen is up, the look-up sent): a tap on the friend's
// tree asking for help no longer reaches the farm and asks nothing.
TEST_F(MainSceneAmbientTest, ATapOnAHelpTreeUnderTheLoadingScreenAsksNothing) {
    VisitFriendWithWitheredTrees();
    SetGuide(TutorialIndex::TutorialReward, 1);
    MainScene::SetSceneEnterEnd();
    CommonUtils::BackToHomeFarm();
    Advance(0.1);
    ASSERT_EQ(Sent(farm_pb::cmdLookupOtherdataReq).size(), 1u);
    FarmBuilder::TapOnMap(TreeById(11)->AnchoredPos());
    EXPECT_TRUE(Sent(farm_pb::cmdFruitTreeHelpReviveReq).empty());
    EXPECT_EQ(MainScene::GetSelectedModel(), nullptr);
}

// The help asked on one friend's farm is answered once the next friend's farm, whose trees
// bear the same ids, is on screen: the answer is not that farm's and changes nothing there.
TEST_F(MainSceneAmbientTest, AHelpAnsweredAfterTheVisitMovedOnChangesNothingOnTheNextFarm) {
    Network::Start();
    VisitFriendWithWitheredTrees();
    SetGuide(TutorialIndex::TutorialReward, 1);
    MainScene::SetSceneEnterEnd();
    FarmBuilder::TapOnMap(TreeById(11)->AnchoredPos());
    const auto sent = Sent(farm_pb::cmdFruitTreeHelpReviveReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::FruitTreeHelpReviveReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    ASSERT_EQ(req.uid(), kFriendUid);

    constexpr std::int64_t kNextFriendUid = 20002;
    VisitFriendWithWitheredTrees(kNextFriendUid);
    const std::int64_t exp = UserInfo::GetExpCount();
    const std::size_t flying = MainMenu::FlyIconCount();
    farm_pb::FruitTreeHelpReviveRsp rsp;
    rsp.set_index(req.index());
    rsp.set_result(0);
    MessageBuffer buf(rsp.SerializeAsString());
    Network::OnSocket(farm_pb::cmdFruitTreeHelpReviveRsp, buf);
    EXPECT_EQ(Network::NotesInFlight(), 0u) << "the reply found its request";
    EXPECT_TRUE(TreeById(11)->IsWithered);
    EXPECT_EQ(UserInfo::GetReviveTreeByObjId(11)->state, 0);
    EXPECT_TRUE(FriendInfo::IsNeedHelp(kNextFriendUid));
    EXPECT_EQ(UserInfo::GetExpCount(), exp);
    EXPECT_EQ(MainMenu::FlyIconCount(), flying);
    EXPECT_EQ(MainScene::GetReviveModelTable().size(), 2u);
    Network::ResetForTests();
}

TEST_F(MainSceneAmbientTest, TheOwnersRevivalRestartsTheHelpedTreeWithItsFruits) {
    FarmData& farm = UserInfo::GetUserData()->farmdata;
    farm.buildings.push_back(Tree(21, 12, 8));
    farm.buildings.push_back(Tree(22, 16, 8));
    farm.revivetrees.push_back(Revival(21, 1));
    farm.revivetrees.push_back(Revival(22, 1));
    MainScene::CreateUserScene(farm);
    for (std::int64_t id : {21, 22}) TreeById(id)->IsWithered = true;
    const std::int64_t now = TimerCtrl::GetCurTime();
    MainScene::ReviveTreeSuccess(22, FruitList{{601, 2203001, now}, {602, 2203001, now}});
    EXPECT_EQ(UserInfo::GetReviveTreeByObjId(22)->state, 2);
    EXPECT_EQ(UserInfo::GetReviveTreeByObjId(21)->state, 1);
    EXPECT_FALSE(TreeById(22)->IsWithered);
    EXPECT_TRUE(TreeById(21)->IsWithered);
    ASSERT_TRUE(TreeById(22)->fruits);
    EXPECT_EQ(TreeById(22)->fruits->size(), 2u);
}

// ---- animal sounds ----------------------------------------------------------------------------

TEST_F(MainSceneAmbientTest, AnimalSoundsNeedTheNormalZoomAndTwoSecondsUnlessTapped) {
    struct Step {
        float z;
        std::int64_t pen;
        bool isClick;
        double after;       // seconds to wait first
        const char* sound;  // "" none
    };
    const Step steps[] = {
        {-700, 2101002, true, 0, ""},                       // zoomed out: not even a tap
        {-650, 2101002, false, 0, "sound_animal_cow"},      // the clock is far past the start
        {-650, 2101003, false, 1, ""},                      // within 2 s of the last
        {-650, 2101003, true, 0, "sound_animal_chicken"},   // a tap always
        {-500, 2101004, false, 2, "sound_animal_pig"},
        {-500, 2101001, true, 0, ""},                       // a field: no sound, but it counts
        {-500, 2101005, false, 1, ""},
        {-500, 2101005, false, 1, "sound_animal_sheep"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.pen) + " at z " + std::to_string(static_cast<int>(s.z)));
        if (s.after > 0) Advance(s.after);
        MainScene::SetCameraPosition({0, 0, s.z});
        SoundService::ClearPlayed();
        MainScene::PlayAnimalSound(s.pen, s.isClick);
        EXPECT_EQ(Sounds(), *s.sound ? std::vector<std::string>{s.sound} : std::vector<std::string>{});
    }
}

TEST_F(MainSceneAmbientTest, APenComingIntoViewCalls) {
    FarmData farm;
    auto pen = std::make_unique<PlacedBuilding>();
    pen->base.objId = 31;
    pen->base.buildingId = 2101002;
    pen->x = 12;
    pen->y = 8;
    farm.buildings.push_back(std::move(pen));
    MainScene::CreateUserScene(farm);
    BaseModel* model = ModelCtrl::GetList(ModelCtrl::List::Habitat).front();
    Advance(3);
    const Vec2 at = model->AnchoredPos();
    ModelCtrl::ModelInScreenCheck({at.x + 5000, at.y}, {400, 400});
    MainScene::SetCameraPosition({at.x, at.y, -650});
    SoundService::ClearPlayed();
    ModelCtrl::ModelInScreenCheck(at, {400, 400});
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sound_animal_cow"});
}

// ---- clouds -----------------------------------------------------------------------------------

TEST_F(MainSceneAmbientTest, WithOneLaneDrawnOnlyTheFirstCloudSpawnsAndItIsDestroyedAfter300Seconds) {
    const auto clouds = MainScene::GetLiveClouds();
    ASSERT_EQ(clouds.size(), 1u);  // spawned by the first farm build
    SceneObject* cloud = clouds.front();
    SceneObject* lane = MainScene::GetWorldContent()->Find("Cloud/Panel")->Child(0);
    EXPECT_EQ(cloud->Parent(), lane);
    EXPECT_TRUE(cloud->ActiveSelf());
    EXPECT_EQ(cloud->LocalScale(), (Vec3{0.8f, 0.8f, 0.8f}));
    const float end = MainScene::mapWidth + cloud->RectSize().x;
    EXPECT_GT(cloud->RectSize().x, 0);
    ObjectRef ref(cloud);
    Advance(299.7);  // up to 0.1 s after the spawn went by in the set-up
    ASSERT_TRUE(ref.Get());
    EXPECT_LT(cloud->AnchoredPosition().x, end);
    EXPECT_GT(cloud->AnchoredPosition().x, end - 20);
    Advance(0.3);
    EXPECT_FALSE(ref.Get());
    EXPECT_TRUE(MainScene::GetLiveClouds().empty());
    // Every later pass drew the previous lane 100 times: no cloud ever again.
    Advance(1000);
    EXPECT_TRUE(MainScene::GetLiveClouds().empty());
}

// A scene without cloud lanes (the page is not shown: the scene is set up by its steps): the
// drift warns and spawns nothing.
class MainSceneCloudTest : public HudFixture {};

TEST_F(MainSceneCloudTest, ASceneWithoutCloudLanesSpawnsNoCloud) {
    PlatformLog::StartCapture();
    SceneObject* world = FarmBuilder::SetUpScene();
    ASSERT_TRUE(world);
    SceneObject* lanes = world->Find("Cloud/Panel");
    while (lanes->ChildCount() > 0) {
        SceneGraph::Destroy(lanes->Child(0));
        SceneGraph::CollectDestroyed();
    }
    MainScene::BindScene(world->Parent());
    FarmBuilder::Build(FarmData{});
    Advance(400);
    EXPECT_TRUE(MainScene::GetLiveClouds().empty());
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "no cloud templates or lanes"));
}

}  // namespace
