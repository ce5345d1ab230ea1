// The farm's walkers on the repository's assets: animals in the demo pen (stages, looks, feeding,
// harvest, walks) and the visiting buyers (the road in, the selling area, greeting, walking out,
// farm switches and replaced order lists).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/StringConfig.h"
#include "Model/AnimalModel.h"
#include "Model/HabitatModel.h"
#include "Model/NpcModel.h"
#include "Support/FarmBuilder.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainScene.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"
#include "platform/TweenService.h"

namespace {

// Birth and feed times below are offsets from this second, so ages come out exact: kNow - 30 is 30
// s old and kNow + 5 lies 5 s ahead.
constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kCow = 2202001;  // 3600 s, "hungry|normal|walk|full|harvest"

class WalkersTest : public ::testing::Test {
protected:
    // The order matters: SetUpScene looks up building records and takes the mine from a pool, so
    // the assets must be loaded first. The player's data and the clock are set before Build makes
    // the farm.
    void SetUp() override {
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs on
        // half-loaded tables.
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        farm_pb::userdata data;
        data.mutable_base()->set_uid(1001);
        data.mutable_base()->set_level(20);
        UserInfo::DecodeMyselfUserData(data);
        FarmBuilder::SetUpScene(FarmBuilder::DemoSceneNodes());
        TimerCtrl::SetCurTime(kNow);
        // A requested animation becomes current only after this delay, which is why the tests step
        // three frames before they read it.
        SkeletonAnimator::SetStateDelayFrames(2);
        // Every draw takes the top of its range: walk draws miss, the last free point is taken.
        CommonUtils::SetRandomIntSource([](int, int hi) { return hi; });
        FarmBuilder::Build(FarmData{});  // the scene is loaded
    }
    void TearDown() override {
        FarmBuilder::Reset();
        PlatformLog::StopCapture();
    }

    // ---- animals ----
    AnimalModel* Cow(std::int64_t feedTime, bool delayed = false) {
        // A feed time of 0 gives an unfed cow, and kNow - n one fed n seconds ago. The 99 is an
        // index the model does not keep, as the first test checks.
        SceneObject* object = PoolCtrl::GetPoolObject("AnimalCow", FarmBuilder::WorldContent());
        object->SetActive(true);
        object->SetName(std::to_string(kCow));
        return AnimalModel::CreateAnimalModel(object, kCow, feedTime, 0, 99, 20, 20, delayed);
    }
    // The names of the cow's shown look children.
    static std::vector<std::string> Shown(const AnimalModel& a) {
        // Looks at direct children only and keeps their order. The tests compare the whole list,
        // so a second look left showing fails as well as a missing one.
        std::vector<std::string> out;
        for (std::size_t i = 0; i < a.m_tObj->ChildCount(); ++i)
            if (a.m_tObj->Child(i)->ActiveSelf()) out.push_back(a.m_tObj->Child(i)->Name());
        return out;
    }
    // A missing child, a child without an animator and an empty track 0 all give "", so a
    // comparison fails instead of reading through a null pointer.
    static std::string Playing(const SceneObject* object, const char* child) {
        const SceneObject* c = object->Find(child);
        const auto* s = c ? c->GetComponent<SkeletonAnimator>() : nullptr;
        const TrackEntry* e = s ? s->Current(0) : nullptr;
        return e ? e->animation : "";
    }

    // ---- buyers ----
    static void Orders(std::initializer_list<NpcOrder> orders) {
        // Each call makes new NpcOrder objects in a new list, so a second call acts like a server
        // reply that replaces the orders. The first value is the buyer's id, the second the birth
        // time, the fourth the amount.
        NpcOrderList list;
        for (const NpcOrder& o : orders) list.push_back(std::make_unique<NpcOrder>(o));
        UserInfo::SetNpcData(std::move(list));
    }
    static NpcModel* Buyer(int id) { return static_cast<NpcModel*>(ModelCtrl::GetNpcModelById(id)); }
    static HabitatModel* Area() { return ModelCtrl::GetNpcHabitat(); }
    // One status pass at the current clock, with no time passing. The walks it starts move only
    // when HostLoop advances the frames.
    static void Arrivals() { ModelCtrl::UpdateNpcStatus(TimerCtrl::GetCurTime()); }
    // Seconds of the game: the tick then a second of frames.
    static void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            // The tick comes first, so a buyer due in this second is taken before the second's
            // frames run. HostLoop::AdvanceSeconds alone plays frames without this explicit tick.
            TimerCtrl::TimerUpdate();
            HostLoop::AdvanceSeconds(1);
        }
    }
    static void ExpectAt(const NpcModel& npc, Vec3 world, float within = 0.5f) {
        // World positions are compared because a buyer changes parents on its way, which changes
        // its local coordinates. The depth is not checked.
        EXPECT_NEAR(npc.m_tObj->WorldPosition().x, world.x, within);
        EXPECT_NEAR(npc.m_tObj->WorldPosition().y, world.y, within);
    }
};

// ---- animals ------------------------------------------------------------------------------

TEST_F(WalkersTest, TheFeedTimeGivesTheStageAndOnlyAGrowingAnimalCountsTheTick) {
    // The three feed times sit around the 3600 s limit: never fed, fed exactly 3600 s ago and so
    // already full, and fed 3599 s ago with one second to go.
    AnimalModel* hungry = Cow(0);
    AnimalModel* full = Cow(kNow - 3600);
    AnimalModel* growing = Cow(kNow - 3599);
    ASSERT_TRUE(hungry && full && growing);
    EXPECT_EQ(hungry->Stage(), AnimalStage::Hungry);
    EXPECT_EQ(full->Stage(), AnimalStage::Full);
    EXPECT_EQ(growing->Stage(), AnimalStage::Normal);
    EXPECT_NE(hungry->index, 99);  // a fresh index, whatever it is given
    EXPECT_NE(hungry->index, full->index);

    // One tick takes the growing cow from 3599 to 3600 and so to Full. The hungry one stays at 0
    // and the full one at 3600, as neither counts.
    ModelCtrl::UpdateAnimalsStatus();
    EXPECT_EQ(hungry->growtime, 0);
    EXPECT_EQ(full->growtime, 3600);
    EXPECT_EQ(growing->Stage(), AnimalStage::Full);
    EXPECT_FALSE(growing->m_isMove);
    HostLoop::StepFrames(3);
    EXPECT_EQ(Shown(*growing), (std::vector<std::string>{"model_full"}));
    EXPECT_EQ(Playing(growing->m_tObj, "model_full"), "full");
}

TEST_F(WalkersTest, OnlyTheMappedLookChildShowsAndItsAnimationWaitsForTheSkeleton) {
    AnimalModel* cow = Cow(kNow - 10);
    EXPECT_EQ(Shown(*cow), (std::vector<std::string>{"model_normal"}));
    EXPECT_EQ(Playing(cow->m_tObj, "model_normal"), "idle");  // the state is not there yet
    HostLoop::StepFrames(3);
    EXPECT_EQ(Playing(cow->m_tObj, "model_normal"), "normal");
    cow->PlayAction("harvest", false);  // unmapped: every look child hidden
    EXPECT_TRUE(Shown(*cow).empty());

    // A record whose lists are too short: a missing entry plays nothing, an unmapped one hides all.
    BuildingRecord shortRecord = *BuildingInfo::GetItemInfoById(kCow);
    // Works on a copy, so the loaded table stays whole for the other cows. One action name leaves
    // the later look indices without an entry, and "broken" has no child after a bar.
    shortRecord.action_name = {"hungry"};
    shortRecord.show_v1 = "hungry|model_hungry;broken";
    SceneObject* object = PoolCtrl::GetPoolObject("AnimalCow", FarmBuilder::WorldContent());
    // Built by hand because Cow passes only an id, while this model needs the shortened record.
    // AdoptModel takes over the ownership, so the raw pointer is only borrowed.
    auto* odd = static_cast<AnimalModel*>(ModelCtrl::AdoptModel(
        std::make_unique<AnimalModel>(object, kCow, MapRect::New(0, 0, 1, 1), &shortRecord, 0, 0),
        ModelCtrl::List::Animal));
    odd->PlayLook(AnimalActionIndex::Hungry);
    EXPECT_EQ(Shown(*odd), (std::vector<std::string>{"model_hungry"}));
    odd->PlayLook(AnimalActionIndex::Full);  // no fourth entry
    EXPECT_EQ(Shown(*odd), (std::vector<std::string>{"model_hungry"}));
    // PlayAction gets the name itself and so needs no action_name entry. "normal" has no pair in
    // show_v1, hence all looks go, whereas the missing index above left the old look standing.
    odd->PlayAction("normal", true);
    EXPECT_TRUE(Shown(*odd).empty());
}

TEST_F(WalkersTest, FeedingTakesAFreshIndexWhoseRewardIsPaidAtOneHarvestOnly) {
    AnimalModel* cow = Cow(0);
    const std::int64_t before = cow->index;
    EXPECT_FALSE(cow->Harvest());  // not full
    ASSERT_TRUE(cow->Feed());
    EXPECT_FALSE(cow->Feed());  // fed once only
    // Rewards are addressed by index, so the one to use below is the index read after feeding, not
    // the earlier one.
    EXPECT_NE(cow->index, before);
    EXPECT_EQ(cow->starttime, kNow);
    EXPECT_EQ(cow->growtime, 0);
    ModelCtrl::SetAnimalExtraReward(cow->index, {{10002, 30}});
    ASSERT_TRUE(cow->m_extraReward);

    // ClearCd and one status pass replace an hour of ticks.
    cow->ClearCd();
    cow->UpdateStatus(kNow);
    ASSERT_EQ(cow->Stage(), AnimalStage::Full);
    auto first = cow->Harvest();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(first->front().id, 10002);
    EXPECT_EQ(cow->Stage(), AnimalStage::Hungry);
    EXPECT_EQ(cow->starttime, 0);

    // The second round is fed and grown like the first but is given no reward, so anything in its
    // list would be the first reward paid twice.
    ASSERT_TRUE(cow->Feed());
    cow->ClearCd();
    cow->UpdateStatus(kNow);
    auto second = cow->Harvest();
    // The result has two levels: no result means the cow was not ready, while a result with an
    // empty list is a good harvest without extras.
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->empty());
}

TEST_F(WalkersTest, AWalkEndingAfterFullKeepsTheFullLookAndAFarmSwitchEndsTheWalk) {
    // Fed 3598 s ago, the cow is two counted seconds short of full, so it can start walking as a
    // growing animal.
    AnimalModel* cow = Cow(kNow - 3598);
    const Vec3 target{60, -30, 0};
    cow->MoveTo(target, 1);
    EXPECT_TRUE(cow->m_isMove);
    EXPECT_EQ(cow->m_tObj->LocalScale().x, -1);
    EXPECT_EQ(Shown(*cow), (std::vector<std::string>{"model_walk"}));
    // Each call counts one second although both pass the same kNow: 3598, 3599, 3600. The growth
    // comes from the number of calls, not from the time given.
    cow->UpdateStatus(kNow);
    cow->UpdateStatus(kNow);  // full on the way
    // The extra 0.1 s carries the frames past the end of the walk, where the look is chosen again.
    // It must follow the stage of that moment, not the one the walk began with.
    HostLoop::AdvanceSeconds(AnimalModel::kWalkSeconds + 0.1);
    EXPECT_FALSE(cow->m_isMove);
    EXPECT_EQ(Shown(*cow), (std::vector<std::string>{"model_full"}));
    EXPECT_NEAR(cow->m_tObj->AnchoredPosition().x, target.x, 0.01);

    // The demo pen's cows, one walking when the farm is switched.
    auto record = std::make_unique<PlacedBuilding>();
    record->base = {1010, 2101002, kNow - 5000};
    record->x = 20;
    record->y = 14;
    // Fed 100 s ago, this cow is still growing, so a walk that ended normally would show
    // model_normal. The last check of the test relies on that.
    record->parasites.push_back(std::make_unique<Parasite>(Parasite{5101, kCow, kNow - 100, {}}));
    FarmData farm;
    farm.buildings.push_back(std::move(record));
    FarmBuilder::Build(farm);
    auto* pen = static_cast<HabitatModel*>(ModelCtrl::GetList(ModelCtrl::List::Habitat).front());
    ASSERT_EQ(pen->GetDependModels().size(), 1u);
    auto* walker = static_cast<AnimalModel*>(pen->GetDependModels().front());
    HostLoop::StepFrames(40);
    walker->MoveTo({0, 0, 0}, 0);
    // Kept separately because the next Build removes the model, while its object goes back to the
    // pool and can still be looked at.
    SceneObject* object = walker->m_tObj;
    FarmBuilder::Build(FarmData{});
    EXPECT_FALSE(TweenService::IsTweening(object));  // the walk went with the model
    const Vec2 at = object->AnchoredPosition();
    // Had the walk or its ending survived the switch, these six seconds would give it time to move
    // the object or change its look.
    HostLoop::AdvanceSeconds(6);
    EXPECT_EQ(object->AnchoredPosition().x, at.x);
    EXPECT_FALSE(object->Find("model_normal")->ActiveSelf());  // no growing look on the pooled object
}

// ---- buyers -------------------------------------------------------------------------------

TEST_F(WalkersTest, ABuyerBorn30sAgoWalksTheRoadJoinsAtPoint5AndGreetsWithItsBubble) {
    Orders({{1, kNow - 30, 2201001, 2, 0}});
    Arrivals();
    NpcModel* npc = Buyer(1);
    const Vec3 out = MainScene::GetNpcWalkOutPos(), out2 = MainScene::GetNpcWalkOutPos2();
    EXPECT_EQ(npc->Stage(), NpcStage::Entering);
    EXPECT_EQ(UserInfo::GetCurNpcData()->front()->stage, 1);
    EXPECT_TRUE(npc->m_tObj->ActiveSelf());
    // The road takes 88 s and 30 have passed, so the buyer appears 30/88, or about 34 percent, of
    // the way along instead of at its start.
    ExpectAt(*npc, out + (out2 - out) * (30.0f / 88));
    EXPECT_EQ(npc->m_sayContent, StringConfig::GetStringByKey("npc_say_content_3"));
    ASSERT_TRUE(npc->m_buyItemInfo);
    EXPECT_EQ(npc->m_icon->Name(), "1");

    // 58 s of road are left. At 57.5 s the buyer still hangs under the road's parent, and at 58.1
    // s it has passed to the habitat's.
    HostLoop::AdvanceSeconds(57.5);
    EXPECT_EQ(npc->m_tObj->Parent(), MainScene::GetNpcWalkParent());
    HostLoop::AdvanceSeconds(0.6);
    EXPECT_EQ(npc->m_tObj->Parent(), ModelCtrl::GetNpcHabitatTransform());  // at WalkOutPos2
    // The second leg takes 12 s, so the whole entry ends 70 s from here: 69.6 s is still Entering,
    // 70.2 s is Selling.
    HostLoop::AdvanceSeconds(11.5);
    EXPECT_EQ(npc->Stage(), NpcStage::Entering);
    HostLoop::AdvanceSeconds(0.6);
    EXPECT_EQ(npc->Stage(), NpcStage::Selling);
    // A buyer that walks in gets point 5 here, unlike one that stands at once, whose point is
    // drawn.
    EXPECT_EQ(npc->pos, 5);
    EXPECT_EQ(npc->m_tObj->Parent(), Area()->dependRoot);
    EXPECT_EQ(UserInfo::GetCurNpcData()->front()->stage, 2);
    EXPECT_TRUE(npc->IsBubbleShown());
    EXPECT_EQ(npc->m_skeleton->Current(0)->animation, "action_hello");
    // The greeting and the bubble end separately: about 2.2 s after joining the animation is idle
    // again but the bubble still shows, and by 4.2 s it is gone too.
    HostLoop::AdvanceSeconds(2);
    EXPECT_EQ(npc->m_skeleton->Current(0)->animation, "action_idle");
    EXPECT_TRUE(npc->IsBubbleShown());
    HostLoop::AdvanceSeconds(2);
    EXPECT_FALSE(npc->IsBubbleShown());
}

TEST_F(WalkersTest, ABuyerBorn88sAgoStandsAtOnceAndAFutureOneWaitsForItsBirth) {
    // 88 s is the length of the road, so an order of just that age skips both the walk and the
    // greeting. The other order is not born for five more ticks.
    Orders({{1, kNow - 88, 2201001, 2, 0}, {2, kNow + 5, 2201001, 1, 0}});
    Arrivals();
    EXPECT_EQ(Buyer(1)->Stage(), NpcStage::Selling);
    EXPECT_EQ(Area()->GetDependModels(), (std::vector<BaseModel*>{Buyer(1)}));
    EXPECT_EQ(Buyer(1)->pos, 16);  // the draw's pick among the free points
    EXPECT_EQ(Buyer(1)->m_skeleton->Current(0)->animation, "action_idle");
    EXPECT_FALSE(Buyer(1)->IsBubbleShown());
    EXPECT_EQ(Buyer(2)->Stage(), NpcStage::Hidden);
    // After four ticks the clock is at kNow + 4, one short of the birth. The fifth reaches it, and
    // the tick itself starts the entry without a call of Arrivals.
    Seconds(4);
    EXPECT_EQ(Buyer(2)->Stage(), NpcStage::Hidden);
    Seconds(1);
    EXPECT_EQ(Buyer(2)->Stage(), NpcStage::Entering);
}

TEST_F(WalkersTest, OnAVisitedFarmBuyersGreetWithoutTheirBubble) {
    farm_pb::userdata other;
    other.mutable_base()->set_uid(2002);
    auto visited = UserInfo::DecodeUserData(other);
    // At 87 s old, one second of road and the 12 s second leg remain, so the buyer joins after 13
    // s, just inside the 13.1 s below.
    visited->npcorderdata.push_back(std::make_unique<NpcOrder>(NpcOrder{2, kNow - 87, 2201001, 1, 0}));
    // From here the current farm belongs to user 2002, while SetUp's player is 1001. That
    // difference is what drops the bubble but keeps the greeting.
    UserInfo::SetCurUserData(visited);
    Arrivals();
    HostLoop::AdvanceSeconds(13.1);
    EXPECT_EQ(Buyer(2)->Stage(), NpcStage::Selling);
    EXPECT_EQ(Buyer(2)->m_skeleton->Current(0)->animation, "action_hello");
    EXPECT_FALSE(Buyer(2)->IsBubbleShown());
}

TEST_F(WalkersTest, ARefusedBuyerWalksOutIn108sAndIsNotBroughtBack) {
    Orders({{1, kNow - 100, 2201001, 2, 0}});
    Arrivals();
    NpcModel* npc = Buyer(1);
    // Counted while the buyer stands. Leaving must give back exactly its one mark, so that the
    // point can be used again.
    const std::size_t marks = Area()->MarkCount();
    npc->NpcWalkOut();
    // The stage turns Hidden at once although the object is still seen walking; IsWalking tells
    // the two cases apart. The order itself keeps stage 2.
    EXPECT_EQ(npc->Stage(), NpcStage::Hidden);
    EXPECT_EQ(UserInfo::GetCurNpcData()->front()->stage, 2);
    EXPECT_TRUE(Area()->GetDependModels().empty());
    EXPECT_EQ(Area()->MarkCount(), marks - 1);
    // The way out is 20 s to WalkOutPos2 and then 88 s of road, 108 s in all. The 0.1 s puts the
    // check just after the change of parent.
    HostLoop::AdvanceSeconds(20.1);
    EXPECT_EQ(npc->m_tObj->Parent(), MainScene::GetNpcWalkParent());
    ExpectAt(*npc, MainScene::GetNpcWalkOutPos2(), 30);  // 0.1 s into the 88 s leg
    Arrivals();  // walking out: not taken again
    EXPECT_TRUE(npc->IsWalking());
    HostLoop::AdvanceSeconds(88);
    EXPECT_FALSE(npc->m_tObj->ActiveSelf());
    EXPECT_FALSE(npc->m_npcorderdata);
    // Two more status passes run now that the buyer is free of its order, and neither may bring it
    // back.
    Seconds(2);
    EXPECT_EQ(npc->Stage(), NpcStage::Hidden);
    EXPECT_FALSE(npc->m_tObj->ActiveSelf());
}

TEST_F(WalkersTest, AFarmSwitchMidWalkHidesTheBuyerAndItsWalkNeverFinishes) {
    // One buyer is on the road and the other, older than 88 s, already stands, so the switch is
    // checked for both.
    Orders({{1, kNow - 30, 2201001, 2, 0}, {2, kNow - 95, 2201001, 1, 0}});
    Arrivals();
    HostLoop::AdvanceSeconds(10);
    FarmBuilder::Build(FarmData{});
    for (int id : {1, 2}) {
        EXPECT_EQ(Buyer(id)->Stage(), NpcStage::Hidden);
        EXPECT_FALSE(Buyer(id)->m_tObj->ActiveSelf());
        EXPECT_FALSE(Buyer(id)->m_npcorderdata);
        EXPECT_EQ(Buyer(id)->m_tObj->Parent(), MainScene::GetNpcWalkParent());
        EXPECT_FALSE(TweenService::IsTweening(Buyer(id)->m_tObj));
    }
    EXPECT_TRUE(Area()->GetDependModels().empty());
    // Buyer 1 had 60 s to go when the farm changed. Waiting 100 s would let a surviving walk reach
    // its end and add the buyer to the area.
    HostLoop::AdvanceSeconds(100);
    EXPECT_TRUE(Area()->GetDependModels().empty());
    EXPECT_FALSE(Buyer(1)->m_tObj->ActiveSelf());
}

TEST_F(WalkersTest, AReplacedListKeepsTheStagesOfTheOrdersItRepeats) {
    // Two buyers are past the 88 s and stand at once, while buyer 3 is 30 s along the road.
    Orders({{1, kNow - 100, 2201001, 2, 0}, {2, kNow - 95, 2201001, 1, 0}, {3, kNow - 30, 2201001, 4, 0}});
    Arrivals();
    const std::size_t marks = Area()->MarkCount();
    ASSERT_EQ(Area()->GetDependModels().size(), 2u);
    EXPECT_FALSE(Area()->AddDependModel(Buyer(1), 0));  // already a dependant

    // The reply of a sale elsewhere: the same three orders, and one more for buyer 1.
    Orders({{1, kNow - 100, 2201001, 2, 0}, {2, kNow - 95, 2201001, 1, 0}, {3, kNow - 30, 2201001, 4, 0},
            {1, kNow - 90, 2201001, 5, 0}});
    Arrivals();
    EXPECT_EQ(Area()->GetDependModels().size(), 2u);
    EXPECT_EQ(Area()->MarkCount(), marks);
    EXPECT_EQ(UserInfo::GetCurNpcData()->at(3)->stage, 0);  // its buyer is busy: it waits
    EXPECT_EQ(Buyer(3)->m_npcorderdata->amount, 4);
    // Standing buyers have no tween, so a walk started twice or a stray one would raise this sum.
    EXPECT_EQ(TweenService::Count(), 1u + MainScene::GetLiveClouds().size());  // buyer 3's road and the clouds
    // With the 30 s already walked this makes 100.1 s, just past the 88 s road and the 12 s leg.
    HostLoop::AdvanceSeconds(70.1);
    EXPECT_EQ(Buyer(3)->Stage(), NpcStage::Selling);
    EXPECT_EQ(UserInfo::GetCurNpcData()->at(2)->stage, 2);  // written to the new list's entry
    EXPECT_EQ(Area()->GetDependModels().size(), 3u);
}

TEST_F(WalkersTest, OrdersWithoutABuyerOrRoomWaitAndABubbleNameThatIsNoNumberOpensNothing) {
    Orders({{9, kNow - 10, 2201001, 1, 0}, {1, kNow - 100, 2201001, 1, 0}});
    std::vector<int> taken;
    // GetIdlePos takes the point it returns, so sixteen calls leave none. The points are kept to
    // give one back later.
    for (int k = 1; k <= 16; ++k) taken.push_back(Area()->GetIdlePos());  // every point taken
    Arrivals();
    Seconds(1);
    const auto& lines = PlatformLog::Captured();
    // Two status passes have run by now, one from Arrivals and one from the tick, yet the missing
    // buyer is reported once and not on each pass.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) { return l.text.find("no buyer 9 in the scene") != std::string::npos; }),
              1);
    EXPECT_EQ(UserInfo::GetCurNpcData()->at(0)->stage, 0);
    // Stage 0 means the order was not taken, so it is tried again on later passes; freeing one
    // point below is enough for the next tick to place the buyer.
    EXPECT_EQ(UserInfo::GetCurNpcData()->at(1)->stage, 0);
    EXPECT_FALSE(Buyer(1)->m_tObj->ActiveSelf());
    Area()->ReleasePos(taken.back());
    Seconds(1);
    EXPECT_EQ(Buyer(1)->Stage(), NpcStage::Selling);

    SceneObject& named = SceneGraph::Create("abc");
    // Emptied first so that the checks below cannot match a line logged earlier in the test.
    PlatformLog::ClearCaptured();
    NpcModel::TopIconClick(named);
    EXPECT_TRUE(PlatformLog::Contains("names no buyer"));
    // The clicked object's name is read as the buyer's id, the same "1" that the bubble icon of
    // buyer 1 carries.
    named.SetName("1");
    NpcModel::TopIconClick(named);
    EXPECT_TRUE(PlatformLog::Contains("NpcBuyWindow"));
}

}  // namespace
