// The ship waiting window (goods, countdown, skip) and the ship-point ranking (tabs, own row,
// the mark-then-visit taps), on small tables and a manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Common/protocal.h"
#include "Data/GolbalDataInfo.h"
#include "Logic/Network.h"
#include "Support/PlayerState.h"
#include "Support/StoreProbe.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/ShipRankWindow.h"
#include "View/ShipWaitWindow.h"
#include "platform/EventHub.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/UiWidgets.h"

namespace {

constexpr const char* kWait = "PopUpRoot/ShipWaitWindow/Content/";
constexpr const char* kRank = "PopUpRoot/ShipRankWindow/Content/";

// The fixture plays the server by hand: the window is driven through its static calls and taps,
// requests are read back as frames, and replies are fed to the client directly. The clock and the
// frames move separately, SetClock for the game's time and Advance for animations and timers, so a
// test that lets the ship come home needs both.
class ShipWaitTest : public TradingFixture {
protected:
    void SetUp() override {
        TradingFixture::SetUp();
        // 90 s are 1.5 minutes: band (1, 2] gives ceil(0.5 x 10 + 3) = 8; 120 s (2, 3]'s own lower
        // bound is not in it: 2 minutes fall in (1, 2].
        ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"boat_order_arrival_time": 600,
            "clear_cd_diamond": "0|1|1|1;1|2|10|3;2|5|1|20"})"));
        // The patterns are reduced to their placeholders, so that a test can read the computed
        // number straight from the screen, such as "Pay 8?" or "1m30s".
        PlayerState::LoadTexts({{"shipwait_dialog_title", "Skip"}, {"shipwait_dialog_content", "Pay {0}?"},
                                {"cd_time_sec", "{0}s"}, {"cd_time_min_sec", "{0}m{1}s"}});
    }
    // The own ship `secondsLeft` from home (boat state `state`) held, the window open and, with
    // `lookedUp`, drawn as the look-up reply draws it.
    void OpenAtSea(std::int64_t secondsLeft, std::int64_t diamonds, bool lookedUp = true, int state = 10) {
        InstallOwn({{kDiamond, diamonds}}, {});
        farm_pb::boatorderdata w;
        // The voyage lasts the 600 s loaded in SetUp, so the start is set back from the wished
        // arrival: with 90 s left the ship started at kNow - 510 and is due at kNow + 90.
        w.set_starttime(static_cast<std::int32_t>(kNow - 600 + secondsLeft));
        w.set_boatstate(state);
        // The boxes are wheat, egg with gem, and wheat again: one item repeated over two boxes and
        // one box with two items, which is what the goods list has to reduce to wheat and egg.
        for (std::int64_t item : {kWheat, kEgg, kWheat}) {
            auto* box = w.add_orders();
            box->add_materials()->set_itemid(static_cast<std::uint32_t>(item));
            if (item == kEgg) box->add_materials()->set_itemid(static_cast<std::uint32_t>(kGem));
        }
        // The ship has to be held before the page opens, because a skip tapped ahead of the
        // look-up reply is priced from this data.
        UserInfo::SetBoatorderdata(w, kOwnUid);
        UIPage::ShowPage(ShipWaitWindow::kPageName, &ShipWaitWindow::LoadFinish);
        Advance(0.4);
        // This stands in for the reply's drawing. Without it the window is open but its deadline
        // is still 0.
        if (lookedUp) ShipWaitWindow::SetInfo();
    }
    // Names of the visible goods slots in order. Hidden children are left out, and a missing Goods
    // node gives an empty list, which then fails the comparison in the test.
    static std::vector<std::string> Slots() {
        std::vector<std::string> out;
        if (SceneObject* goods = Node(std::string(kWait) + "Goods"))
            for (std::size_t i = 0; i < goods->ChildCount(); ++i)
                if (goods->Child(i)->ActiveSelf()) out.push_back(goods->Child(i)->Name());
        return out;
    }
    // A page can still be found after it was closed, so the open state is checked too; null means
    // that no confirm is on screen.
    static DialogPanel* Dialog() {
        auto* d = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
        return d && d->IsDialogOpen() ? d : nullptr;
    }
    // A tap on the skip button and, when its confirm opens, its submit; false when no tap landed.
    static bool Skip() {
        if (!Click(std::string(kWait) + "SkipBtn")) return false;
        Advance(0.4);
        if (DialogPanel* d = Dialog()) d->ClickSubmit();
        Advance(0.4);
        return true;
    }
};

TEST_F(ShipWaitTest, TheGoodsAreListedOncePerItemAndTheSkipPriceFollowsTheBands) {
    OpenAtSea(90, 10);
    EXPECT_EQ(Slots(), (std::vector<std::string>{std::to_string(kWheat), std::to_string(kEgg)}))
        << "one slot for two boxes of one item; a box adds its first item not yet listed";
    EXPECT_EQ(TextOf(std::string(kWait) + "Time"), "1m30s");
    EXPECT_EQ(TextOf(std::string(kWait) + "SkipBtn/Price"), "8");

    struct Case {
        double seconds;
        std::int64_t price;
    };
    // Each band reads low|high|factor|base, priced as ceil((minutes - low) x factor + base), with
    // the upper bound inside the band. 120 s is 2 minutes: 1 x 10 + 3 = 13. 60 s is 1 x 1 + 1 = 2.
    // 121 s is just inside the third band, 20.02 rounded up to 21. 0 s and 301 s lie outside all
    // bands and cost 0.
    for (const Case& c : {Case{90, 8}, Case{120, 13}, Case{60, 2}, Case{121, 21}, Case{0, 0}, Case{301, 0}})
        EXPECT_EQ(GolbalDataInfo::CalcCDClearPrice(c.seconds), c.price) << c.seconds << " s";
}

TEST_F(ShipWaitTest, ASkipWithEnoughDiamondsPaysAndSendsElseTheStoreOpens) {
    // The probe takes the store's page name, so opening the store is recorded with the tab asked
    // for instead of building the real window.
    UIPage::RegisterClass<StoreProbe>("TopUpWindow");
    // One diamond short of the price of 8: the confirm still opens, and the balance is only judged
    // at its submit.
    OpenAtSea(90, 7);
    ASSERT_TRUE(Click(std::string(kWait) + "SkipBtn"));
    Advance(0.4);
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(TextOf("PopUpRoot/DialogPanel/Panel/TextBg/ContentText"), "Pay 8?");
    Dialog()->ClickSubmit();
    Advance(0.2);
    EXPECT_EQ(Amount(kDiamond), 7);
    auto* store = UIPage::FindPage<StoreProbe>("TopUpWindow");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->tabs, std::vector<int>{1});

    UserInfo::InsertItemToBackpack(kDiamond, 1);  // exactly the price is enough
    ASSERT_TRUE(Click(std::string(kWait) + "SkipBtn"));
    Advance(0.4);
    ASSERT_TRUE(Dialog());
    Dialog()->ClickSubmit();
    // Checked with no time advanced after the submit: the diamonds go at the press, not when the
    // server answers.
    EXPECT_EQ(Amount(kDiamond), 0);
    EXPECT_EQ(Sent<farm_pb::BoatRequestArrivalReq>(farm_pb::cmdBoatRequestArrivalReq, 1).size(), 1u);
}

// The skip's dialog left open while the ship sails on: the skip costs what the wait left costs
// at the press, not the price of the longer wait it was opened with.
TEST_F(ShipWaitTest, ASkipConfirmedLaterPaysWhatTheWaitLeftCostsThen) {
    OpenAtSea(90, 10);
    ASSERT_TRUE(Click(std::string(kWait) + "SkipBtn"));
    Advance(0.4);
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(TextOf("PopUpRoot/DialogPanel/Panel/TextBg/ContentText"), "Pay 8?");
    SetClock(kNow + 45);  // 45 s left: 2 diamonds
    Dialog()->ClickSubmit();
    // 45 s are 0.75 minutes, in the first band: ceil(0.75 x 1 + 1) = 2, so 10 - 2 = 8 remain
    // although the dialog still reads 8 as the price.
    EXPECT_EQ(Amount(kDiamond), 8);
    EXPECT_EQ(Sent<farm_pb::BoatRequestArrivalReq>(farm_pb::cmdBoatRequestArrivalReq, 1).size(), 1u);
}

TEST_F(ShipWaitTest, BeforeTheLookUpReplyTheSkipIsPricedFromTheShipHeld) {
    OpenAtSea(90, 10, /*lookedUp=*/false);
    // No deadline is set yet, so the price of 8 below can only come from the held ship's start
    // time plus the voyage's 600 s.
    ASSERT_EQ(ShipWaitWindow::Deadline(), 0);
    ASSERT_TRUE(WaitFrames(1));  // the opening's look-up
    ASSERT_TRUE(Click(std::string(kWait) + "SkipBtn"));
    Advance(0.4);
    ASSERT_TRUE(Dialog());
    EXPECT_EQ(TextOf("PopUpRoot/DialogPanel/Panel/TextBg/ContentText"), "Pay 8?");
    Dialog()->ClickSubmit();
    EXPECT_EQ(Amount(kDiamond), 2);
    EXPECT_EQ(Sent<farm_pb::BoatRequestArrivalReq>(farm_pb::cmdBoatRequestArrivalReq, 1).size(), 1u);
}

TEST_F(ShipWaitTest, WithoutAReturnTimeAheadTheSkipWaits) {
    struct Case {
        const char* held;
        std::int64_t secondsLeft;
        int state;
    };
    // In the first case the start time alone would give 90 s and a price, so it is the wharf state
    // that holds the skip back; in the second the ship is at sea with no time left.
    for (const Case& c : {Case{"at the wharf", 90, 11}, Case{"due already", 0, 10}}) {
        OpenAtSea(c.secondsLeft, 10, /*lookedUp=*/false, c.state);
        ASSERT_TRUE(Click(std::string(kWait) + "SkipBtn")) << c.held;
        Advance(0.4);
        EXPECT_FALSE(Dialog()) << c.held;
        EXPECT_EQ(Amount(kDiamond), 10) << c.held;
        // Closing between the cases makes the next OpenAtSea a real opening with its own look-up,
        // which the frame count after the loop relies on.
        ShipWaitWindow::HidePanel();
        Advance(0.4);
    }
    ASSERT_TRUE(WaitFrames(2));  // the two openings' look-ups
    // The two look-ups are already in, so a third frame within 0.3 s could only be a request that
    // should not have gone out.
    EXPECT_FALSE(peer->WaitFrames(3, 0.3)) << "no skip request";
}

TEST_F(ShipWaitTest, ASkipConfirmedAfterTheShipCameHomeTakesAndSendsNothing) {
    OpenAtSea(2, 10);
    ASSERT_TRUE(WaitFrames(1));  // the opening's look-up
    ASSERT_TRUE(Click(std::string(kWait) + "SkipBtn"));
    Advance(0.4);
    ASSERT_TRUE(Dialog());
    // The clock has to move first: the countdown compares against it, and Advance then runs the
    // timer that notices the arrival.
    SetClock(kNow + 2);
    Advance(1.1);  // the countdown ends: the ship is home by itself
    EXPECT_EQ(ShipWaitWindow::Deadline(), 0);
    Advance(0.4);
    ASSERT_FALSE(ShipWaitWindow::IsActive());
    ASSERT_TRUE(Dialog()) << "the confirm outlives the window";
    Dialog()->ClickSubmit();
    EXPECT_EQ(Amount(kDiamond), 10);
    EXPECT_FALSE(peer->WaitFrames(2, 0.3)) << "no skip request";
}

// 30 diamonds cover three skips of 8, so a skip that is held back below is held by the one in
// flight and not by the balance.
TEST_F(ShipWaitTest, OneSkipInFlightAtATimeUntilItsReplyOrANewConnection) {
    OpenAtSea(90, 30);
    ASSERT_TRUE(WaitFrames(1));  // the opening's look-up
    const auto skips = [this] { return Sent<farm_pb::BoatRequestArrivalReq>(farm_pb::cmdBoatRequestArrivalReq).size(); };
    ASSERT_TRUE(Skip());
    ASSERT_EQ(Amount(kDiamond), 22);
    ASSERT_EQ(Sent<farm_pb::BoatRequestArrivalReq>(farm_pb::cmdBoatRequestArrivalReq, 1).size(), 1u);
    // Before its reply: a second skip, also after closing and opening the window again.
    ASSERT_TRUE(Skip());
    ShipWaitWindow::HidePanel();
    Advance(0.4);
    UIPage::ShowPage(ShipWaitWindow::kPageName, &ShipWaitWindow::LoadFinish);
    Advance(0.4);
    // The frames so far are the first look-up, the paid skip and the second look-up. Waiting for
    // the third makes sure the reopening is complete before the skip is tried again.
    ASSERT_TRUE(WaitFrames(3));  // the second opening's look-up
    ASSERT_TRUE(Skip());
    EXPECT_EQ(Amount(kDiamond), 22) << "one skip paid";
    EXPECT_EQ(skips(), 1u);

    // A refusal, or a new connection on which the reply never comes: the skip may be tried again.
    using End = std::function<void()>;
    // Each pass leaves its own skip in flight, and the next way of ending is what releases it. The
    // balance goes 22, 14, 6 while the requests sent go 1, 2, 3.
    const std::pair<const char*, End> ends[] = {
        {"refused", [] {
             farm_pb::BoatRequestArrivalRsp refused;
             // A result other than 0 marks the refusal; the reply is handed to the network's
             // dispatch directly, as if it had arrived on the socket.
             refused.set_result(1);
             MessageBuffer buf(refused.SerializeAsString());
             Network::OnSocket(farm_pb::cmdBoatRequestArrivalRsp, buf);
         }},
        {"new connection", [] { EventHub::Broadcast(Protocal::Connect); }},
    };
    std::int64_t diamonds = 22;
    std::size_t sent = 1;
    for (const auto& [how, end] : ends) {
        end();
        ASSERT_TRUE(Skip()) << how;
        diamonds -= 8;
        EXPECT_EQ(Amount(kDiamond), diamonds) << how;
        ++sent;
        EXPECT_EQ(Sent<farm_pb::BoatRequestArrivalReq>(farm_pb::cmdBoatRequestArrivalReq, sent).size(), sent) << how;
    }
}

TEST_F(ShipWaitTest, ASkipAnsweredOnAFriendsFarmStoresTheShipAndPlaysNoArrivalThere) {
    OpenAtSea(90, 10);
    ASSERT_TRUE(WaitFrames(1));  // the opening's look-up
    ASSERT_TRUE(Skip());
    ASSERT_EQ(Sent<farm_pb::BoatRequestArrivalReq>(farm_pb::cmdBoatRequestArrivalReq, 1).size(), 1u);
    ShipWaitWindow::HidePanel();
    Advance(0.4);
    Visit(20001, {});
    // Cleared after the visit, so that the check for the arrival animation sees only what the
    // reply itself causes.
    PlatformLog::ClearCaptured();

    farm_pb::BoatRequestArrivalRsp back;
    // The result is left unset and so reads as 0, a success, and the reply carries the ship back
    // at the wharf.
    back.mutable_boatorderdata()->set_boatstate(11);
    MessageBuffer buf(back.SerializeAsString());
    Network::OnSocket(farm_pb::cmdBoatRequestArrivalRsp, buf);
    ASSERT_TRUE(UserInfo::GetUserData()->boatorderdata);
    EXPECT_EQ(UserInfo::GetUserData()->boatorderdata->boatstate, 11) << "the own ship is home";
    EXPECT_FALSE(PlatformLog::Contains("MainScene.ShowShipInAnim")) << "the friend's wharf is on screen";
}

TEST_F(ShipWaitTest, TheCountdownEndClosesAndShowsTheArrivalWithoutARequest) {
    // With no diamonds held, the arrival cannot be a paid skip: the ship comes home because its
    // time has run out.
    OpenAtSea(2, 0);
    EXPECT_TRUE(ShipWaitWindow::IsActive());
    SetClock(kNow + 2);
    Advance(1.1);
    EXPECT_EQ(ShipWaitWindow::Deadline(), 0);
    EXPECT_TRUE(PlatformLog::Contains("MainScene.ShowShipInAnim"));
    Advance(0.4);  // the scale-out
    EXPECT_FALSE(ShipWaitWindow::IsActive());
    ASSERT_TRUE(WaitFrames(1));
    Advance(0.2);
    EXPECT_EQ(FrameCount(), 1u) << "only the opening's look-up";
}

class ShipRankTest : public TradingFixture {
protected:
    void SetUp() override {
        TradingFixture::SetUp();
        PlayerState::LoadTexts({{"shiprank_title_friend", "Friends"}, {"shiprank_title_world", "World"}});
        // Item 10005 holds the ship points shown in the own row; 77 matches no points that Ranking
        // hands out, so the source of the number is clear.
        InstallOwn({{10005, 77}}, {});
        UIPage::ShowPage(ShipRankWindow::kPageName, &ShipRankWindow::LoadFinish);
        Advance(0.4);
    }
    // Builds a server ranking in the order given, with ranks from 1 and points of 1000 - rank, so
    // 999, 998 and so on. Player 20002 gets a name with colour markup to show whether the row
    // would interpret it.
    static google::protobuf::RepeatedPtrField<farm_pb::boat_toprank_node> Ranking(const std::vector<std::int64_t>& uids) {
        google::protobuf::RepeatedPtrField<farm_pb::boat_toprank_node> out;
        int rank = 0;
        for (std::int64_t uid : uids) {
            auto* n = out.Add();
            n->set_rank(++rank);
            n->set_points(1000 - rank);
            n->mutable_ubase()->set_uid(static_cast<std::int32_t>(uid));
            n->mutable_ubase()->set_level(9);
            n->mutable_ubase()->set_farmname(uid == 20002 ? "<color=red>Red</color>" : "Farm " + std::to_string(uid));
        }
        return out;
    }
    // Null when the grid has no row built for the index, as before any ranking is accepted. The
    // list node itself must exist, so the page has to have been built first.
    static SceneObject* Row(int index) {
        auto* grid = Node(std::string(kRank) + "List/Mask/Content")->GetComponent<InfinityGridLayoutGroup>();
        return grid ? grid->RowFor(index) : nullptr;
    }
    // Calls the row's handler directly. The assertion leaves only this helper when the row is
    // missing; the calling test goes on.
    static void Tap(int index) {
        SceneObject* row = Row(index);
        ASSERT_NE(row, nullptr);
        ShipRankWindow::OnClickItem(*row);
    }
};

TEST_F(ShipRankTest, TheTabsAskForTheirRankingAndALateReplyOfTheOtherTabIsDropped) {
    auto sent = Sent<farm_pb::BoatPointTopRankReq>(farm_pb::cmdBoatPointTopRankReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type(), 0);
    EXPECT_EQ(TextOf(std::string(kRank) + "Title"), "Friends");
    ASSERT_TRUE(Click(std::string(kRank) + "Tabs/World"));
    sent = Sent<farm_pb::BoatPointTopRankReq>(farm_pb::cmdBoatPointTopRankReq, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].type(), 1);

    // The world tab is chosen by now, so a ranking of type 0 must not fill the list.
    ShipRankWindow::SetRankData(0, Ranking({20001, 20003}));  // the friends' reply, late
    EXPECT_EQ(Row(0), nullptr);
    ShipRankWindow::SetRankData(1, Ranking({20001, 20002}));
    ASSERT_NE(Row(1), nullptr);
    EXPECT_EQ(Row(1)->Name(), "20002");
    const Text* name = Row(1)->Find("Name")->GetComponent<Text>();
    EXPECT_EQ(name->text, "<color=red>Red</color>");
    EXPECT_FALSE(name->richText) << "other players' names are plain text";
    // The own player is not in this ranking, so the rank is a dash while the points are still
    // shown.
    EXPECT_EQ(TextOf(std::string(kRank) + "OwnItem/Rank"), "-");
    EXPECT_EQ(TextOf(std::string(kRank) + "OwnItem/Points"), "77");

    // Second place comes with 998 points in the reply, yet the own row has to keep the 77 of the
    // backpack.
    ShipRankWindow::SetRankData(1, Ranking({20001, kOwnUid}));
    EXPECT_EQ(TextOf(std::string(kRank) + "OwnItem/Rank"), "2");
    EXPECT_EQ(TextOf(std::string(kRank) + "OwnItem/Points"), "77") << "the own points come from the backpack";
    EXPECT_TRUE(Row(1)->Find("MyBg")->ActiveSelf());
}

TEST_F(ShipRankTest, AFirstTapMarksASecondOnTheMarkedRowVisits) {
    struct Case {
        std::vector<int> taps;
        std::int64_t visited;  // 0: none
    };
    const std::vector<std::int64_t> uids{20001, 20002, kOwnUid};
    // In turn: the mark moves from row 0 to row 1 and the second tap there visits; two taps on row
    // 0 visit it; the own row never leads to a visit; taps on two different rows only move the
    // mark.
    for (const Case& c : {Case{{0, 1, 1}, 20002}, Case{{0, 0}, 20001}, Case{{2, 2}, 0}, Case{{0, 1}, 0}}) {
        SCOPED_TRACE(testing::Message() << "taps on " << c.taps.size() << " rows, visit " << c.visited);
        // A visit closes the window, so the case after one has to open it again, while a case
        // without a visit leaves it open.
        if (!ShipRankWindow::IsActive()) {
            UIPage::ShowPage(ShipRankWindow::kPageName, &ShipRankWindow::LoadFinish);
            Advance(0.1);
        }
        ShipRankWindow::SetRankData(0, Ranking(uids));
        PlatformLog::ClearCaptured();
        // Requests of earlier cases stay in the record, so each visit is counted from here: the
        // second case starts at 1 and expects 2.
        const std::size_t before = Sent<farm_pb::LookupOtherdataReq>(farm_pb::cmdLookupOtherdataReq).size();
        for (int i : c.taps) Tap(i);
        EXPECT_EQ(ShipRankWindow::IsActive(), c.visited == 0);
        if (c.visited == 0) {
            // The last tapped row shows its Look mark, except the own row, which cannot be
            // visited.
            EXPECT_EQ(Row(c.taps.back())->Find("Look")->ActiveSelf(), uids[c.taps.back()] != kOwnUid);
            continue;
        }
        EXPECT_TRUE(PlatformLog::Contains("MainScene.ShipRankShake"));
        const auto sent = Sent<farm_pb::LookupOtherdataReq>(farm_pb::cmdLookupOtherdataReq, before + 1);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().uid(), c.visited);
        // No mark may survive the visit, or a single tap after reopening would count as the second
        // one. A row that is no longer built passes as well.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(Row(i) && Row(i)->Find("Look")->ActiveSelf());
    }
}

}  // namespace
