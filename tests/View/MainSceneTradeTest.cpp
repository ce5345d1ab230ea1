// The farm scene's trade props over the repository's scene prefab, on the manual clock: the
// order board's cards, the order cart's delivery run and collection, and the ship's looks,
// countdown, arrival and departure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Logic/Network.h"
#include "Model/BaseModel.h"
#include "Support/FarmBuilder.h"
#include "Support/HudFixture.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"
#include "platform/SoundService.h"

namespace {

// The first three are spans in seconds on the clock of TimerCtrl::GetCurTime. Tests subtract them
// from Now() to place an order or a ship at an exact distance from its due time.
constexpr std::int64_t kCancelCd = 1800;       // "order_system_cancel_cd" of the demo tables
constexpr std::int64_t kLoadingTime = 28800;   // "boat_order_loading_goods_time"
constexpr std::int64_t kArrivalTime = 14400;   // "boat_order_arrival_time"
constexpr std::int64_t kSystemNpc = 100000;    // "system_npc_id"

// Tests follow one pattern: write order or ship data straight into the user data, call the
// MainScene entry that reads it, move the clock with Advance, then read the nodes, sounds and sent
// requests. The data alone changes nothing on screen until such a call is made.
class MainSceneTradeTest : public HudFixture {
protected:
    // The constructor runs before SetUp, so the level is set before the farm scene is built.
    MainSceneTradeTest() { ownLevel = 12; }  // the ship is open from level 12

    void SetUp() override {
        HudFixture::SetUp();
        PlatformLog::StartCapture();
        ASSERT_TRUE(ShowFarmScene());
        // Building the scene may send requests and play sounds; both records are emptied so that
        // each test counts only what it causes itself.
        ForgetSent();
        SoundService::ClearPlayed();
    }
    void TearDown() override {
        PlatformLog::StopCapture();
        HudFixture::TearDown();
    }

    // Gives null when no model has the id. Looping and Active accept that null, but calls made
    // directly on Ship() or Cart() need the model to be in the scene.
    static SceneObject* Fixed(std::int64_t id) {
        BaseModel* m = ModelCtrl::FindSceneModelById(id);
        return m ? m->m_tObj : nullptr;
    }
    static SceneObject* Ship() { return Fixed(2301007); }
    static SceneObject* Cart() { return Fixed(2301004); }
    static std::string Looping(SceneObject* node) {
        const auto* skeleton = node ? node->GetComponent<SkeletonAnimator>() : nullptr;
        const TrackEntry* current = skeleton ? skeleton->Current(0) : nullptr;
        return current ? current->animation : std::string("<none>");
    }
    // Looks only at the node's own flag, not at its parents. A missing node or path counts as
    // inactive.
    static bool Active(SceneObject* node, std::string_view path) {
        SceneObject* n = node ? node->Find(path) : nullptr;
        return n && n->ActiveSelf();
    }
    static Vec2 Point(std::string_view path) { return MainScene::GetWorldContent()->Find(path)->AnchoredPosition(); }
    // The points are children of InPoints, so a point's place is the sum of both offsets: InPoints
    // at (10, 0) with a first child at (5, 5) gives (15, 5). The offset of the root itself is left
    // out, as it is in Point.
    static Vec2 FirstInPoint(std::string_view root) {
        SceneObject* ins = MainScene::GetWorldContent()->Find(std::string(root) + "/InPoints");
        return ins->AnchoredPosition() + ins->Child(0)->AnchoredPosition();
    }
    // Allows less than half a unit on each axis, since moved positions are floats and rarely match
    // exactly.
    static bool Near(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f; }

    // The ship data of the farm on screen: its state, start and the states of its boxes.
    static void SetShip(std::int64_t state, std::int64_t starttime, std::vector<std::int64_t> boxes = {}) {
        // Replaces the whole ship record, boxes included, of the farm now on screen. After Visit
        // that is the visited owner's record, so call this after Visit or GoHome, not before.
        BoatOrderData boat;
        boat.boatstate = state;
        boat.starttime = starttime;
        for (std::int64_t s : boxes) {
            auto box = std::make_unique<BoatBox>();
            // The size is read before the push, so ids count from 1: states {2, 3} become box 1
            // with state 2 and box 2 with state 3.
            box->objid = static_cast<std::int64_t>(boat.orders.size()) + 1;
            box->state = s;
            boat.orders.push_back(std::move(box));
        }
        UserInfo::GetCurUserData()->boatorderdata = std::move(boat);
    }
    static std::int64_t Now() { return TimerCtrl::GetCurTime(); }
    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& s : SoundService::Played()) out.push_back(s.clip);
        return out;
    }
    static long Played(std::string_view clip) {
        const auto& played = SoundService::Played();
        return std::count_if(played.begin(), played.end(), [&](const auto& s) { return s.clip == clip; });
    }
    // Decodes the captured look-up requests in sending order, giving the uid each one asked about.
    // An empty result means that none was sent since the last ForgetSent.
    std::vector<std::int64_t> ShipLookups() {
        std::vector<std::int64_t> uids;
        for (const auto& f : Sent(farm_pb::cmdLookupBoatorderdataReq)) {
            farm_pb::LookupBoatorderdataReq req;
            EXPECT_TRUE(req.ParseFromString(f.payload));
            uids.push_back(req.uid());
        }
        return uids;
    }
    static std::shared_ptr<OrderEntry> Order(std::int64_t objId, std::int64_t starttime, std::vector<ItemCount> materials,
                                             std::vector<ItemAmount> rewards = {}) {
        auto e = std::make_shared<OrderEntry>();
        e->objId = objId;
        // An objId of 0 marks a waiting reward and keeps orderid at 0 as well; a real order such
        // as 9 gets 7009.
        e->orderid = objId ? 7000 + objId : 0;
        e->starttime = starttime;
        e->materials = std::move(materials);
        e->rewards = std::move(rewards);
        return e;
    }
    // A reference to the player's own list, even during a visit, unlike SetShip, which writes to
    // the farm on screen.
    static OrderList& Orders() { return UserInfo::GetUserData()->farmdata.orders; }
};

// ---- the order board ------------------------------------------------------------------------

TEST_F(MainSceneTradeTest, BoardCardsFollowTheOrdersTheCoolDownAndTheBackpack) {
    SceneObject* panel = Fixed(2301003)->Find("OrderPanel");
    ASSERT_TRUE(panel);
    const std::size_t cards = panel->ChildCount();
    ASSERT_EQ(cards, 6u);
    auto card = [&](int k) { return panel->Find(std::to_string(k)); };
    auto ready = [&](int k) { return Active(card(k), "Avalable"); };

    const std::int64_t givenUp = Now() - kCancelCd;  // at exactly T + cool-down still hidden
    // Cards are filled in list order. Order 7 is hidden but keeps card 3, while the waiting reward
    // takes no card at all, so order 6, the fifth entry, lands on card 4.
    Orders() = {Order(9, 0, {{3101001, 3}}),          // the backpack holds 3 eggs: ready
                Order(8, 0, {{3101001, 4}}),          // one egg short
                Order(7, givenUp, {{3101001, 1}}),
                Order(0, 0, {}, {{10002, 5}}),        // a waiting reward: no card
                Order(6, 0, {})};                     // no materials: the mark stays as it was
    // Switched on by hand first, so that finding it still on proves the refresh leaves the mark
    // alone for an order without materials.
    card(4)->Find("Avalable")->SetActive(true);
    MainScene::RefreshOrderPanel();
    EXPECT_TRUE(card(1)->ActiveSelf());
    EXPECT_TRUE(ready(1));
    EXPECT_TRUE(card(2)->ActiveSelf());
    EXPECT_FALSE(ready(2));
    EXPECT_FALSE(card(3)->ActiveSelf());
    EXPECT_TRUE(card(4)->ActiveSelf());
    EXPECT_TRUE(ready(4));
    for (int k = 5; k <= 6; ++k) EXPECT_FALSE(card(k)->ActiveSelf()) << k;

    Advance(1.0);  // now past T + cool-down
    MainScene::RefreshOrderPanel();
    EXPECT_TRUE(card(3)->ActiveSelf());
    EXPECT_TRUE(ready(3));

    // More orders than cards: the extra ones get none.
    Orders().clear();
    // Ids 20 down to 13 make eight orders for six cards; the child count checked below shows that
    // no card is added for the other two.
    for (std::int64_t id = 20; id > 12; --id) Orders().push_back(Order(id, 0, {}));
    MainScene::RefreshOrderPanel();
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(card(k)->ActiveSelf()) << k;
    EXPECT_EQ(panel->ChildCount(), cards);
}

// ---- the order cart -------------------------------------------------------------------------

TEST_F(MainSceneTradeTest, ADeliveryCollectsTheWaitingRewardFirstAndTheCartIsBackAfter51AndAHalfSeconds) {
    Orders() = {Order(9, 0, {}), Order(0, 0, {}, {{10002, 40}, {10001, 2}})};
    MainScene::RefreshRabbitCar();
    // Status 2 is a cart waiting to be collected, 1 a cart on its run and 0 a cart doing neither.
    EXPECT_EQ(MainScene::GetOrderStatus(), 2);
    EXPECT_EQ(Looping(Cart()->Find("model")), "action_waitcollect");
    int heard = 0;
    EventHub::AddListener(CustomMsgId::cmdOrderStatusChange, [&](const EventArgs&) { ++heard; });
    const std::int64_t gold = UserInfo::GetGoldCount(), diamonds = UserInfo::GetDiamondCount();
    const std::size_t flying = MainMenu::FlyIconCount();

    MainScene::ShowOrderDeliverAnim();
    // Later waits are written as start plus an offset minus the current time, so they land on
    // fixed moments of the run however far the clock has already moved.
    const double start = HostLoop::Time();
    EXPECT_EQ(Sent(farm_pb::cmdIncomeOrderReq).size(), 1u);
    EXPECT_EQ(UserInfo::GetGoldCount(), gold + 40);  // credited before the reply
    EXPECT_EQ(UserInfo::GetDiamondCount(), diamonds + 2);
    EXPECT_FALSE(UserInfo::IsExistRewardOrder());
    // One icon flies for each kind of reward, not for each unit: 40 and 2 give two icons.
    EXPECT_EQ(MainMenu::FlyIconCount(), flying + 2);
    EXPECT_EQ(MainScene::GetOrderStatus(), 1);
    EXPECT_TRUE(MainScene::IsPlayRabbitCar());
    EXPECT_EQ(Looping(Cart()->Find("model")), "action_deliver");

    // A farm build during the run leaves the run alone.
    Advance(10);
    MainScene::CreateUserScene(UserInfo::GetUserData()->farmdata);
    EXPECT_EQ(MainScene::GetOrderStatus(), 1);
    EXPECT_EQ(Looping(Cart()->Find("model")), "action_deliver");
    Advance(start + 26.6 - HostLoop::Time());
    EXPECT_EQ(Looping(Cart()->Find("model")), "action_return");
    // This and the next step straddle the end of the run: at 51.45 s it is still going with no
    // event sent, at 51.55 s it is over.
    Advance(start + 51.45 - HostLoop::Time());
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(MainScene::GetOrderStatus(), 1);
    Advance(0.1);
    EXPECT_EQ(heard, 1);
    // The waiting reward was already collected at the start, so this status comes from the end of
    // the run and not from a reward in the list.
    EXPECT_EQ(MainScene::GetOrderStatus(), 2);
    EXPECT_FALSE(MainScene::IsPlayRabbitCar());
    EXPECT_EQ(Looping(Cart()->Find("model")), "action_waitcollect");
    EXPECT_TRUE(Near(Cart()->AnchoredPosition(), Point("RabbitCarRunPoints/StopPoint")));
    EXPECT_EQ(Played("sound_bell"), 2);
    EXPECT_EQ(Sent(farm_pb::cmdIncomeOrderReq).size(), 1u);

    // The board delivered: the reward waits; a tap collects it and the cart stops for 2 s.
    ForgetSent();
    Orders().push_back(Order(0, 0, {}, {{10002, 15}}));
    const std::int64_t before = UserInfo::GetGoldCount();
    MainScene::CollectOrderReward({600, 300});
    // Nothing advances the clock before the checks below, so status 0 and the stop look must be in
    // place by the time Start returns. The steps of 1.9 s and 0.2 s then straddle the 2 s stop.
    CoroutineRunner::Start(this, MainScene::SetRabbitNormalStatus());
    EXPECT_EQ(Sent(farm_pb::cmdIncomeOrderReq).size(), 1u);
    EXPECT_EQ(UserInfo::GetGoldCount(), before + 15);
    EXPECT_EQ(MainScene::GetOrderStatus(), 0);
    EXPECT_EQ(Looping(Cart()->Find("model")), "action_stop");
    Advance(1.9);
    EXPECT_EQ(Looping(Cart()->Find("model")), "action_stop");
    Advance(0.2);
    EXPECT_EQ(Looping(Cart()->Find("model")), "action_normal");
}

TEST_F(MainSceneTradeTest, AVisitedFarmShowsItsOwnCart) {
    SceneObject* other = MainScene::GetWorldContent()->Find("Layer_4/building_name_scene_other_rabbit_car");
    ASSERT_TRUE(other);
    UserBase owner;
    owner.uid = 20001;
    Visit(owner);
    MainScene::RefreshRabbitCar();
    EXPECT_TRUE(other->ActiveSelf());
    // The own cart is hidden by a zero scale while its node stays active; the visited farm's cart
    // is switched by its active flag.
    EXPECT_EQ(Cart()->LocalScale().x, 0);
    GoHome();
    MainScene::RefreshRabbitCar();
    EXPECT_FALSE(other->ActiveSelf());
    EXPECT_EQ(Cart()->LocalScale().x, 1);
    EXPECT_EQ(Looping(Cart()->Find("model")), "action_normal");
}

// ---- the ship -------------------------------------------------------------------------------

TEST_F(MainSceneTradeTest, AShipInPortStartedThreeSecondsAgoArrivesSixSecondsAgoIdles) {
    // A start 3 s ago is recent enough for SetShipPlay to play the whole arrival, which takes
    // about 8 s from the call and not from the start time. The second half uses 6 s, where the
    // ship idles at once.
    SetShip(11, Now() - 3);
    MainScene::SetShipPlay();
    const double start = HostLoop::Time();
    EXPECT_EQ(MainScene::GetShipStatus(), 1);
    EXPECT_TRUE(Active(Ship(), "model_in"));
    EXPECT_FALSE(Active(Ship(), "model_out"));
    EXPECT_EQ(Looping(Ship()->Find("model_in")), "action_in");
    EXPECT_TRUE(Near(Ship()->AnchoredPosition(), FirstInPoint("ShipRunPoints")));
    EXPECT_EQ(Ship()->SiblingIndex(), static_cast<int>(Ship()->Parent()->ChildCount()) - 1);
    Advance(start + 3.45 - HostLoop::Time());
    EXPECT_TRUE(Sounds().empty());
    Advance(start + 6.05 - HostLoop::Time());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound_shipsetoff", "sound_Steamwhistle"}));
    EXPECT_EQ(MainScene::GetShipStatus(), 1);
    Advance(start + 8.05 - HostLoop::Time());
    EXPECT_EQ(MainScene::GetShipStatus(), 0);
    EXPECT_EQ(Looping(Ship()->Find("model_in")), "action_idle");
    EXPECT_TRUE(Near(Ship()->AnchoredPosition(), Point("ShipRunPoints/StopPoint")));

    SetShip(11, Now() - 6);
    // Moved away first, so that the position check below proves SetShipPlay itself puts the ship
    // at the stop point.
    Ship()->SetAnchoredPosition({0, 0});
    MainScene::SetShipPlay();
    EXPECT_EQ(MainScene::GetShipStatus(), 0);
    EXPECT_EQ(Ship()->LocalScale().x, 1);
    EXPECT_EQ(Looping(Ship()->Find("model_in")), "action_idle");
    EXPECT_TRUE(Near(Ship()->AnchoredPosition(), Point("ShipRunPoints/StopPoint")));
}

TEST_F(MainSceneTradeTest, AWaitingShipIsHiddenAndAsksForTheOwnShipDataTheSystemNpcsShipIdles) {
    SetShip(10, Now() - 100);
    MainScene::SetShipPlay();
    EXPECT_EQ(Ship()->LocalScale().x, 0);
    EXPECT_FALSE(Active(Ship(), "model_in"));
    EXPECT_EQ(ShipLookups(), std::vector<std::int64_t>{kOwnUid});
    ForgetSent();

    // A friend's waiting ship is hidden without a look-up; the built-in friend's idles in port.
    UserBase friendOwner;
    friendOwner.uid = 20001;
    Visit(friendOwner);
    SetShip(10, Now() - 100);
    MainScene::SetShipPlay();
    EXPECT_EQ(Ship()->LocalScale().x, 0);
    UserBase npc;
    npc.uid = kSystemNpc;
    Visit(npc);
    // An ordinary waiting ship with this start would be due in 3 s. The 5 s wait below goes past
    // that moment to show that this one has no countdown and never plays an arrival.
    SetShip(10, Now() - kArrivalTime + 2);
    MainScene::SetShipPlay();
    MainScene::SetBoatorderdataCDTime();
    EXPECT_EQ(MainScene::GetShipCDTime(), 0);
    EXPECT_EQ(Ship()->LocalScale().x, 1);
    EXPECT_TRUE(Active(Ship(), "model_in"));
    EXPECT_EQ(Looping(Ship()->Find("model_in")), "action_idle");
    Advance(5);
    EXPECT_EQ(MainScene::GetShipStatus(), 0);
    // Nothing was forgotten since the friend's visit, so this covers the friend's ship and the
    // system NPC's alike.
    EXPECT_TRUE(ShipLookups().empty());
}

TEST_F(MainSceneTradeTest, ALockedShipIsHiddenAndHasNoCountdown) {
    // One level below the opening level. The same ship data idles in port at level 12, so only the
    // level can hide it here.
    UserInfo::GetUserData()->userbase.level = 11;
    SetShip(11, Now() - 6);
    MainScene::SetShipPlay();
    MainScene::SetBoatorderdataCDTime();
    EXPECT_EQ(Ship()->LocalScale().x, 0);
    EXPECT_EQ(MainScene::GetShipCDTime(), 0);
}

// One row of the countdown table: whose farm it is, the ship's state and boxes, and what must show
// once the due time has passed.
struct DueCase {
    const char* name;
    bool visited;
    std::int64_t state;
    std::vector<std::int64_t> boxes;
    const char* look;  // the look shown once the countdown is due ("" none)
    int status;        // the ship status then
};

class MainSceneShipDue : public MainSceneTradeTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(MainSceneShipDue, TheCountdownPlaysWhatTheShipsStateAsks) {
    const DueCase& c = GetParam();
    if (c.visited) {
        UserBase owner;
        owner.uid = 20001;
        Visit(owner);
    }
    // The state picks the span: a waiting ship (10) counts to its arrival, a ship in port (11) to
    // the end of loading.
    const std::int64_t span = c.state == 10 ? kArrivalTime : kLoadingTime;
    // Start plus span is Now() + 2, and the countdown ends one second after that, hence Now() + 3
    // below.
    SetShip(c.state, Now() - span + 2, c.boxes);  // due 3 s from now
    MainScene::SetShipPlay();
    // SetShipPlay sends its own look-up for the player's waiting ship; dropping it leaves only
    // those the countdown causes.
    ForgetSent();
    // Calls repeated: their polls share the one due time.
    MainScene::SetBoatorderdataCDTime();
    MainScene::SetBoatorderdataCDTime();
    EXPECT_EQ(MainScene::GetShipCDTime(), Now() + 3);
    // The clock now equals the due time exactly, and the action needs it to be strictly later.
    Advance(3.0);
    EXPECT_EQ(MainScene::GetShipStatus(), 0) << "not before the due time has passed";
    Advance(2.05);  // the clock passes it, then the poll's next check
    EXPECT_EQ(MainScene::GetShipCDTime(), 0);
    // At most one look may be active. The comparison goes through string_view to compare text, not
    // pointers.
    for (const char* look : {"model_in", "model_out", "model_empty_out"})
        EXPECT_EQ(Active(Ship(), look), std::string_view(look) == c.look) << look;
    EXPECT_EQ(MainScene::GetShipStatus(), c.status);
    const bool played = c.status == 1;
    EXPECT_EQ(Played("sound_Steamwhistle"), played && c.state == 11 ? 1 : 0);
    EXPECT_EQ(ShipLookups().size(), c.visited && c.state == 10 ? 0u : 1u);
    if (!played) return;
    Advance(8.0);
    EXPECT_EQ(MainScene::GetShipStatus(), 0);
    // Both moves are over after 8 s but end differently: a departing ship is hidden at the out
    // point, an arriving one stays at the stop point.
    if (c.state == 11) {
        EXPECT_EQ(Ship()->LocalScale().x, 0);
        EXPECT_FALSE(Active(Ship(), c.look));
        EXPECT_TRUE(Near(Ship()->AnchoredPosition(), Point("ShipRunPoints/OutPoint")));
    } else {
        EXPECT_TRUE(Near(Ship()->AnchoredPosition(), Point("ShipRunPoints/StopPoint")));
    }
}

// Box states 2 and 3 count as loaded, 0 and 1 as not. All loaded sails with cargo, none loaded
// sails empty, and a mix stays. The row name becomes part of the test name, so it must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MainSceneShipDue,
    ::testing::Values(DueCase{"OwnWaiting_Arrives", false, 10, {}, "model_in", 1},
                      DueCase{"VisitedWaiting_NoArrival", true, 10, {}, "", 0},
                      DueCase{"OwnLoaded_SailsWithCargo", false, 11, {2, 3}, "model_out", 1},
                      DueCase{"VisitedEmpty_SailsEmpty", true, 11, {0, 1}, "model_empty_out", 1},
                      // Partly loaded: it does not sail, and its arrival look is gone.
                      DueCase{"PartlyLoaded_DoesNotSail", false, 11, {2, 0}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSceneTradeTest, AFarmBuildPausesTheShipsMoveAndTheArrivalStillEndsInPort) {
    SetShip(11, Now());
    MainScene::ShowShipInAnim();
    const double start = HostLoop::Time();
    Advance(3.0);
    const Vec2 midway = Ship()->AnchoredPosition();
    EXPECT_FALSE(Near(midway, FirstInPoint("ShipRunPoints")));
    SetShip(11, Now() - 100);  // in port for a while: it idles at once
    MainScene::SetShipPlay();
    EXPECT_TRUE(Near(Ship()->AnchoredPosition(), Point("ShipRunPoints/StopPoint")));
    // Put back off the stop point, for two reasons: a move still running would shift it during the
    // next 2 s, and the final check then proves that the arrival's end places the ship.
    Ship()->SetAnchoredPosition(midway);
    Advance(2.0);
    EXPECT_TRUE(Near(Ship()->AnchoredPosition(), midway)) << "the paused move stays where it was put";
    Advance(start + 8.05 - HostLoop::Time());
    EXPECT_EQ(MainScene::GetShipStatus(), 0);
    EXPECT_TRUE(Near(Ship()->AnchoredPosition(), Point("ShipRunPoints/StopPoint")));
}

TEST_F(MainSceneTradeTest, TheWharfTipAsksForHelpOnAVisitedFarmOnly) {
    SceneObject* tip = Fixed(2301006)->Find("Tip");
    ASSERT_TRUE(tip);
    UserBase owner;
    owner.uid = 20001;
    Visit(owner);
    // A box in state 1 is what asks for help. Once it turns to 2 the tip goes, although the other
    // box is still at 0.
    SetShip(11, Now() - 100, {1, 0});
    MainScene::SetShipPlay();
    EXPECT_TRUE(tip->ActiveSelf());
    Advance(0.15);
    // The icon pulses while the tip shows; hiding the tip must also restore the scale to exactly
    // 1, as checked below.
    EXPECT_GT(tip->Find("Icon")->LocalScale().x, 1.01f);
    SetShip(11, Now() - 100, {2, 0});  // the friend loaded it
    MainScene::SetShipHelpTip();
    EXPECT_FALSE(tip->ActiveSelf());
    EXPECT_EQ(tip->Find("Icon")->LocalScale().x, 1);
    GoHome();
    SetShip(11, Now() - 100, {1});
    MainScene::SetShipPlay();
    EXPECT_FALSE(tip->ActiveSelf());
}

TEST_F(MainSceneTradeTest, TheRankingBoardShakesWhenItsWindowCloses) {
    MainScene::ShipRankShake();  // nothing selected: nothing
    MainScene::SetSceneEnterEnd();
    SceneObject* board = Fixed(2301012);
    ASSERT_TRUE(board);
    FarmBuilder::TapOnMap(board->AnchoredPosition() + Vec2{0, 20});
    // Fatal on failure, because the shake acts on the selected model and would do nothing without
    // one.
    ASSERT_EQ(MainScene::GetSelectedModel(), ModelCtrl::FindSceneModelById(2301012));
    MainScene::ShipRankShake();
    EXPECT_EQ(Looping(board->Find("model")), "scene_static_building_Shake");
}

}  // namespace
