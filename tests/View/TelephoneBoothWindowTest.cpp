// The phone booth: the own slots with their money, the countdowns, the pushes, the tabs and the
// help of friends' requests, on small tables and a manual clock.
#include "View/TelephoneBoothWindow.h"

#include <gtest/gtest.h>

#include <tuple>

#include "Support/PlayerState.h"
#include "Support/PlayerTextCases.h"
#include "Support/TradingFixture.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "View/ChangGoodsWindow.h"
#include "View/GoodsUpWindow.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"

namespace {

// The three prefixes end in a slash so that a child's name can be appended directly.
constexpr const char* kSlots = "PopUpRoot/TelephoneBoothWindow/Content/MyDemand/List/";
constexpr const char* kTabs = "PopUpRoot/TelephoneBoothWindow/Content/Tabs/";
constexpr const char* kDetail = "PopUpRoot/TelephoneBoothWindow/Content/AssistPanel/Detail/";

class BoothTest : public TradingFixture {
protected:
    // Without a part this gives the slot's own node. A slot is named by its request's id, or Idel
    // while it holds none, so a path stops matching once its request is gone.
    static std::string Slot(const std::string& name, const std::string& part = "") {
        return std::string(kSlots) + name + (part.empty() ? "" : "/" + part);
    }
    // Lists the shown slots in the order of the scene, which is their order on screen. Hidden
    // children are skipped, and a missing list gives an empty result.
    static std::vector<std::string> SlotNames() {
        std::vector<std::string> out;
        // The lookup wants the list node itself, so the prefix's closing slash is cut off.
        if (SceneObject* list = Node(std::string(kSlots).substr(0, std::string(kSlots).size() - 1)))
            for (std::size_t i = 0; i < list->ChildCount(); ++i)
                if (list->Child(i)->ActiveSelf()) out.push_back(list->Child(i)->Name());
        return out;
    }
    // The pointer belongs to the player's data and lasts as long as the request stays there. The
    // tests look it up again after each change instead of keeping it.
    static const PhoneboothItem* Request(std::int64_t objId) {
        for (const auto& i : UserInfo::GetPhoneboothdata()->items)
            if (i->objId == objId) return i.get();
        return nullptr;
    }
    // Builds the event alone and stores nothing. Handing it straight to the window skips the
    // handler that updates the player's data, so such a test must store the new state itself;
    // sending it through Receive runs the handler too.
    static farm_pb::PhoneboothOrderEvent Push(std::int64_t objId, int state, std::int64_t helper = 0) {
        farm_pb::PhoneboothOrderEvent p;
        p.set_objid(static_cast<std::int32_t>(objId));
        p.set_state(state);
        p.set_helperuid(static_cast<std::int32_t>(helper));
        return p;
    }
    // A start reply as the handler applies it: the listing became request `objId`.
    static void StartReply(std::int64_t objId, std::int64_t itemid, std::int64_t amount, std::int64_t price) {
        // The listing is saved first and the request is made from it, because the reply brings an
        // id and not the goods. The state and start time are set before the window is told, as the
        // window takes the finished request.
        const TempGoodsData sent{itemid, amount, price};
        UserInfo::SaveTempGoodsData(sent);
        PhoneboothItem* item = UserInfo::AddPhoneboothData(objId, &sent);
        ASSERT_TRUE(item);
        item->addtime = kNow;
        item->state = 1;
        farm_pb::PhoneboothStartBuyingRsp rsp;
        TelephoneBoothWindow::StartBuyingUpdate(*item, rsp);
    }
    // Help pressed for friend 20001's request 501 with three wheat lacking: the buy pop-up open.
    void HelpWithThreeWheatMissing(MaterialBuyWindow*& buy) {
        // The friend asks for four wheat and one is held, so three are lacking. The diamonds are
        // there to pay for them.
        InstallOwn({{kGold, 0}, {kWheat, 1}, {kDiamond, 100}}, {});
        SetFriends(1);
        ShowBooth();
        // The friends' tab must be open before the list arrives, and the row must be chosen before
        // the help button of its detail can be pressed.
        ASSERT_TRUE(Click(std::string(kTabs) + "AssistFriendTab"));
        FriendsRequests({{20001, 501, 1, kNow}});
        ASSERT_TRUE(Click("PopUpRoot/TelephoneBoothWindow/Content/AssistPanel/List/Content/20001_501"));
        ASSERT_TRUE(Click(std::string(kDetail) + "HelpBtn"));
        Advance(0.4);
        // The pop-up is handed back through the reference because the fatal assertions need a
        // function returning void. Such a failure leaves just this helper, so callers wrap the
        // call to stop as well.
        buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        ASSERT_TRUE(buy && buy->IsWindowOpen());
    }
    // Each row is friend, request, state and start time. The goods are the same in each: four
    // wheat at 10, so helping one brings 40 gold.
    static void FriendsRequests(const std::vector<std::tuple<std::int64_t, std::int64_t, int, std::int64_t>>& rows) {
        google::protobuf::RepeatedPtrField<farm_pb::otherphoneboothdata> data;
        for (auto [uid, objId, state, addtime] : rows) {
            auto* f = data.Add();
            f->set_uid(static_cast<std::int32_t>(uid));
            // Each row becomes an entry of its own with one request, even when a friend appears
            // several times.
            auto* i = f->add_items();
            i->set_objid(static_cast<std::int32_t>(objId));
            i->set_itemid(static_cast<std::int32_t>(kWheat));
            i->set_amount(4);
            i->set_price(10);
            i->set_addtime(static_cast<std::int32_t>(addtime));
            i->set_state(state);
        }
        TelephoneBoothWindow::LoadAssistFriendList(data);
    }
};

TEST_F(BoothTest, EveryOwnSlotStateMovesItsMoneyWhenItsReplyComes) {
    // One slot for each state that pays something back: 801 still buying, 802 started 700 seconds
    // ago and so past the 600 a request lasts, 803 filled by a friend.
    InstallOwn({{kGold, 1000}, {kWheat, 0}},
               {}, {{801, kWheat, 3, 10, kNow, 1}, {802, kWheat, 3, 10, kNow - 700, 2}, {803, kEgg, 2, 10, kNow, 3, 20001}});
    ShowBooth();
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"801", "802", "803"}));
    EXPECT_EQ(TextOf(Slot("802", "TimeLine/Time")), "Expired");
    EXPECT_TRUE(Grey(Slot("802", "Request/Icon")));
    EXPECT_TRUE(Shown(Slot("803", "Helper")));

    TelephoneBoothWindow::EndOrderUpdate(801);  // buying: the total back
    // Three wheat at 10 were set aside, so 30 gold come back on top of the 1000. The expired
    // request returns the same sum below.
    EXPECT_EQ(Amount(kGold), 1030);
    TelephoneBoothWindow::EndOrderUpdate(802);  // expired: the total back
    EXPECT_EQ(Amount(kGold), 1060);
    TelephoneBoothWindow::EndOrderUpdate(803);  // filled: the goods
    EXPECT_EQ(Amount(kEgg), 2);
    // The gold stays where it was: a filled request pays out in goods, not in both.
    EXPECT_EQ(Amount(kGold), 1060);
    EXPECT_TRUE(UserInfo::GetPhoneboothdata()->items.empty());
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"Idel", "Idel", "Idel"}));

    // A new request takes its total from the gold when the server accepts it.
    ASSERT_TRUE(Click(Slot("Idel", "Body")));
    Advance(0.4);
    EXPECT_TRUE(GoodsUpWindow::IsActive());
    // The pop-up only proves that an idle slot opens it. It is put away again, and the request is
    // made by the helper below as if the server had accepted it.
    GoodsUpWindow::HideGoodsPanel();
    StartReply(804, kWheat, 5, 20);
    // Five at 20 cost 100, taken from 1060.
    EXPECT_EQ(Amount(kGold), 960);
    EXPECT_EQ(SlotNames().front(), "804");
    // A deleted request gives nothing back.
    UserInfo::GetPhoneboothdata()->items.front()->state = 4;
    TelephoneBoothWindow::EndOrderUpdate(804);
    EXPECT_EQ(Amount(kGold), 960);
}

TEST_F(BoothTest, AFreedSlotKeepsItsPlaceUntilTheNextDrawing) {
    InstallOwn({{kGold, 0}}, {}, {{801, kWheat, 1, 1, kNow, 1}, {802, kWheat, 1, 1, kNow, 1}, {803, kWheat, 1, 1, kNow, 1}});
    ShowBooth();
    TelephoneBoothWindow::EndOrderUpdate(802);
    // The freed slot turns idle in the middle without moving its neighbours, so the slots do not
    // jump under the player's finger.
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"801", "Idel", "803"}));
    ASSERT_TRUE(Click(std::string(kTabs) + "AssistFriendTab"));
    ASSERT_TRUE(Click(std::string(kTabs) + "MyDemandTab"));
    // Leaving the tab and coming back draws the list anew: requests first, idle slots after them.
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"801", "803", "Idel"}));
}

TEST_F(BoothTest, ABuyingRequestExpiresWithinASecondOfItsDeadlineAndSendsNothing) {
    // Started 598 seconds ago, the request has two of its 600 seconds left.
    InstallOwn({}, {}, {{801, kWheat, 1, 1, kNow - 598, 1}});
    ShowBooth();
    EXPECT_EQ(TextOf(Slot("801", "TimeLine/Time")), "2s");
    // The count is taken after the booth has opened, so whatever the opening sends is not charged
    // to the expiry.
    const std::size_t frames = FrameCount();
    SetClock(kNow + 2);  // the deadline
    Advance(1.0);
    // The state changes on the client alone; no reply or push was fed in.
    EXPECT_EQ(Request(801)->state, 2);
    EXPECT_EQ(TextOf(Slot("801", "TimeLine/Time")), "Expired");
    EXPECT_EQ(TelephoneBoothWindow::CountdownEntries(), 0u);
    // A frame sent by mistake needs a few turns of the loop to reach the peer, so the count is
    // compared after them.
    HostLoop::StepFrames(3);
    EXPECT_EQ(FrameCount(), frames);
    // Clicking it ends it.
    ASSERT_TRUE(Click(Slot("801", "Body")));
    ASSERT_EQ(Sent<farm_pb::PhoneboothEndOrderReq>(farm_pb::cmdPhoneboothEndOrderReq, 1).size(), 1u);
    EXPECT_EQ(TelephoneBoothWindow::GetOperationType(), BoothOperationType::EndOrder);
}

TEST_F(BoothTest, AFilledPushEndsTheCountdownAndTheRequestNeverExpires) {
    InstallOwn({}, {}, {{801, kWheat, 1, 1, kNow - 590, 1}});
    SetFriends(1);
    ShowBooth();
    ASSERT_EQ(TelephoneBoothWindow::CountdownEntries(), 1u);
    UserInfo::GetPhoneboothdata()->items.front()->state = 3;  // as the push's handler stores it
    UserInfo::GetPhoneboothdata()->items.front()->helperuid = 20001;
    // The push is given to the window directly, which is why the two lines above had to store the
    // new state and helper first.
    TelephoneBoothWindow::EventUpdateItemInfo(Push(801, 3, 20001));
    EXPECT_EQ(TelephoneBoothWindow::CountdownEntries(), 0u);
    EXPECT_TRUE(Shown(Slot("801", "Helper")));
    EXPECT_EQ(TextOf(Slot("801", "Helper/Name")), "Friend 1");
    // The deadline was at kNow + 10. Two more seconds of passes well beyond it must leave the
    // request filled, which shows that no countdown still holds it.
    SetClock(kNow + 100);
    Advance(2.0);
    EXPECT_EQ(Request(801)->state, 3);
    // Holding the helper's name shows it in full.
    auto* name = Node(Slot("801", "Helper/Name"));
    TelephoneBoothWindow::PressName(*name);
    EXPECT_TRUE(Shown("PopUpRoot/TelephoneBoothWindow/Content/NameTip"));
    EXPECT_EQ(TextOf("PopUpRoot/TelephoneBoothWindow/Content/NameTip/Text"), "Friend 1");
    TelephoneBoothWindow::ReleaseName();
    EXPECT_FALSE(Shown("PopUpRoot/TelephoneBoothWindow/Content/NameTip"));
}

TEST_F(BoothTest, AFriendsFarmNameWithMarkupShowsAsItStandsWhereverTheBoothNamesIt) {
    // The detail line's own markup still shapes it.
    PlayerState::LoadTexts({{"telephonebooth_other_desc", "<b>{0}</b> helped"}});
    // Own request 801 filled by friend 20001; friend 20001's request 501 filled by someone else.
    InstallOwn({}, {}, {{801, kWheat, 1, 1, kNow - 10, 3, 20001}});
    const std::string rows = "PopUpRoot/TelephoneBoothWindow/Content/AssistPanel/List/Content/";
    ShowBooth();
    // One booth stays open for all the names. Each round replaces the friend and then redraws both
    // tabs, since labels drawn earlier keep the previous name.
    for (std::string_view name : PlayerTextCases::kMarkupNames) {
        SCOPED_TRACE(name);
        FriendInfo::Clear();
        FriendInfo::SetFriendInfo(FriendEntry{4, UserBase{20001, 11, 4, std::string(name), 0}});
        ASSERT_TRUE(Click(std::string(kTabs) + "AssistFriendTab"));
        ASSERT_TRUE(Click(std::string(kTabs) + "MyDemandTab"));  // the own list drawn anew
        // The tip is opened on the own tab, where the helper's label is, and left open until the
        // round's end so that it can be read together with the other places.
        TelephoneBoothWindow::PressName(*Node(Slot("801", "Helper/Name")));
        ASSERT_TRUE(Click(std::string(kTabs) + "AssistFriendTab"));
        FriendsRequests({{20001, 501, 3, kNow - 10}});
        ASSERT_TRUE(Click(rows + "20001_501"));
        const std::pair<std::string, std::string> places[] = {
            {"the name tip", "PopUpRoot/TelephoneBoothWindow/Content/NameTip/Text"},
            {"the filled slot's helper", Slot("801", "Helper/Name")},
            {"the friend's row", rows + "20001_501/Name"},
            {"the detail's name", std::string(kDetail) + "Name"},
        };
        for (const auto& [what, path] : places) {
            SCOPED_TRACE(what);
            EXPECT_TRUE(PlayerTextCases::ShowsName(Node(path), name));
        }
        // The line's own bold tags must vanish from the shown text while those in the name stay
        // readable, so the name has to be protected before it is put into the line.
        EXPECT_EQ(PlayerTextCases::Shown(Node(std::string(kDetail) + "Finished/Text")), std::string(name) + " helped");
        TelephoneBoothWindow::ReleaseName();
    }
}

TEST_F(BoothTest, SwitchingTabsLooksUpEachTimeAndRunsOneCountdown) {
    InstallOwn({}, {}, {{801, kWheat, 1, 1, kNow, 1}, {802, kWheat, 1, 1, kNow, 1}});
    ShowBooth();
    for (int i = 0; i < 3; ++i) {
        // Three rounds of leaving and returning. The second tap on the tab already open must
        // neither look up again nor restart anything.
        ASSERT_TRUE(Click(std::string(kTabs) + "AssistFriendTab"));
        ASSERT_TRUE(Click(std::string(kTabs) + "AssistFriendTab"));  // the current tab: nothing
        ASSERT_TRUE(Click(std::string(kTabs) + "MyDemandTab"));
    }
    // Nine taps give three look-ups: one for each real change to the friends' tab, none for the
    // repeated tap or for the way back.
    EXPECT_EQ(Sent<farm_pb::LookupPhoneboothReq>(farm_pb::cmdLookupPhoneboothReq, 3).size(), 3u);
    // One entry for each buying request. The count of entries alone could hide a second countdown
    // working on the same list, so the running coroutines of the page are counted too.
    EXPECT_EQ(TelephoneBoothWindow::CountdownEntries(), 2u);
    const auto* page = UIPage::FindPage(TelephoneBoothWindow::kPageName);
    EXPECT_EQ(CoroutineRunner::CountOf(page), 1u) << "one own countdown however often the tab is chosen";
    EXPECT_TRUE(Shown(std::string(kTabs) + "MyDemandTab/Focus"));
    EXPECT_FALSE(Shown(std::string(kTabs) + "AssistFriendTab/Focus"));
}

TEST_F(BoothTest, AStartReplyUnderEndOrderOrWithTheWindowClosedStillTakesTheGold) {
    InstallOwn({{kGold, 100}}, {});
    // The booth is left expecting the reply to another operation. The gold must go by the reply
    // that came, not by this remembered type: 2 at 10 leaves 80 of 100.
    TelephoneBoothWindow::SetOperationType(BoothOperationType::EndOrder);
    StartReply(901, kWheat, 2, 10);  // the booth was never shown
    EXPECT_EQ(Amount(kGold), 80);
    ShowBooth();
    EXPECT_EQ(SlotNames().front(), "901");
    // Ending it gives back exactly what was taken.
    TelephoneBoothWindow::EndOrderUpdate(901);
    EXPECT_EQ(Amount(kGold), 100);
}

TEST_F(BoothTest, FriendsRequestsAreListedHelpedAndExpired) {
    // Four wheat are exactly what one request asks for, so this tests the edge of having enough.
    InstallOwn({{kGold, 0}, {kWheat, 4}}, {});
    SetFriends(2);
    ShowBooth();
    ASSERT_TRUE(Click(std::string(kTabs) + "AssistFriendTab"));
    // 501 has 500 seconds left, 502 is marked expired, 503 reaches its 600 seconds at this very
    // moment, 504 is filled and 505 has five seconds left. A deadline reached counts as passed, so
    // 501, 504 and 505 remain.
    FriendsRequests({{20001, 501, 1, kNow - 100}, {20002, 502, 2, kNow}, {20002, 503, 1, kNow - 600}, {20002, 504, 3, kNow}, {30000, 505, 1, kNow - 595}});
    // Held by reference, so the later checks see the state change and the removal in the same
    // list.
    const auto& help = TelephoneBoothWindow::HelpList();
    ASSERT_EQ(help.size(), 3u) << "expired ones and those past their deadline are not listed";
    const std::string rows = "PopUpRoot/TelephoneBoothWindow/Content/AssistPanel/List/Content/";
    EXPECT_TRUE(Shown(rows + "20001_501/Satisfy")) << "exactly the amount held";
    EXPECT_EQ(TextOf(rows + "20002_504/State"), "Done");
    EXPECT_EQ(TextOf(rows + "30000_505/Name"), "") << "not a friend: no name";

    // The detail expires at its deadline, the row one second later.
    ASSERT_TRUE(Click(rows + "30000_505"));
    EXPECT_TRUE(Shown(std::string(kDetail) + "HelpBtn"));
    EXPECT_EQ(TextOf(std::string(kDetail) + "OwnAmount"), "4");
    // At the exact deadline of 505 the detail already says expired while its row does not; one
    // second later the row follows. Both moments are checked so that neither countdown takes over
    // the other's limit.
    SetClock(kNow + 5);
    Advance(1.0);
    EXPECT_EQ(TextOf(std::string(kDetail) + "Finished/Text"), "Expired");
    EXPECT_NE(TextOf(rows + "30000_505/State"), "Expired");
    SetClock(kNow + 6);
    Advance(1.0);
    EXPECT_EQ(TextOf(rows + "30000_505/State"), "Expired");

    // Help with the goods at hand: the request goes at once; its reply moves goods and gold.
    ASSERT_TRUE(Click(rows + "20001_501"));
    ASSERT_TRUE(Click(std::string(kDetail) + "HelpBtn"));
    const auto sent = Sent<farm_pb::PhoneboothHelpeReq>(farm_pb::cmdPhoneboothHelpeReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].uid(), 20001);
    TelephoneBoothWindow::AssistFriendUpdate(20001, 501);
    // The goods and the reward move when the reply is applied: four wheat out, 4 x 10 gold in.
    EXPECT_EQ(Amount(kWheat), 0);
    EXPECT_EQ(Amount(kGold), 40);
    EXPECT_EQ(help[0].data.state, 3);
    // The detail still open changes too, and marks the request as filled by the player rather than
    // by someone else.
    EXPECT_EQ(TextOf(std::string(kDetail) + "Finished/Text"), "Mine");
    EXPECT_EQ(TextOf(rows + "20001_501/State"), "Done");

    // A deletion push takes a friend's request off the list.
    TelephoneBoothWindow::EventUpdateItemInfo(Push(504, 4));
    EXPECT_EQ(help.size(), 2u);
}

TEST_F(BoothTest, AHelpReplyEndsOnlyTheCountdownOfTheRequestItAnswers) {
    // Eight wheat cover both requests, so the help is sent at once and no purchase comes between.
    InstallOwn({{kGold, 0}, {kWheat, 8}}, {});
    SetFriends(2);
    ShowBooth();
    ASSERT_TRUE(Click(std::string(kTabs) + "AssistFriendTab"));
    FriendsRequests({{20001, 501, 1, kNow}, {20002, 502, 1, kNow - 595}});  // 502 is due at kNow + 5
    const std::string rows = "PopUpRoot/TelephoneBoothWindow/Content/AssistPanel/List/Content/";
    ASSERT_TRUE(Click(rows + "20001_501"));
    ASSERT_TRUE(Click(std::string(kDetail) + "HelpBtn"));
    ASSERT_EQ(Sent<farm_pb::PhoneboothHelpeReq>(farm_pb::cmdPhoneboothHelpeReq, 1).size(), 1u);
    ASSERT_TRUE(Click(rows + "20002_502"));  // B is shown when A's reply comes
    TelephoneBoothWindow::AssistFriendUpdate(20001, 501);
    EXPECT_EQ(TextOf(rows + "20001_501/State"), "Done");
    EXPECT_TRUE(Shown(std::string(kDetail) + "HelpBtn")) << "B's detail stays";
    // Five seconds on, the second request is due. Had the reply for the first stopped the detail's
    // countdown, this detail would keep its help button.
    SetClock(kNow + 5);
    Advance(1.0);
    EXPECT_EQ(TextOf(std::string(kDetail) + "Finished/Text"), "Expired") << "B's countdown still runs";
    EXPECT_FALSE(Shown(std::string(kDetail) + "HelpBtn"));
}

TEST_F(BoothTest, HelpWithoutTheGoodsBuysThemFirst) {
    MaterialBuyWindow* buy = nullptr;
    ASSERT_NO_FATAL_FAILURE(HelpWithThreeWheatMissing(buy));
    // One diamond for each of the three missing wheat; the one already held is not charged.
    EXPECT_EQ(buy->Price(), 3);  // the three wheat missing
    // Nothing may be sent yet: the help waits for the purchase, or the player would offer goods
    // not owned.
    EXPECT_TRUE(Sent<farm_pb::PhoneboothHelpeReq>(farm_pb::cmdPhoneboothHelpeReq).empty());
    buy->BuyBtnClick();
    ASSERT_EQ(Sent<farm_pb::PhoneboothHelpeReq>(farm_pb::cmdPhoneboothHelpeReq, 2).size(), 1u);
    TelephoneBoothWindow::AssistFriendUpdate(20001, 501);
    // One held and three bought make the four that are handed over, leaving none.
    EXPECT_EQ(Amount(kWheat), 0) << "the bought and the held goods go together";
    EXPECT_EQ(Amount(kGold), 40);
    // A help reply for a request the list does not hold moves nothing.
    TelephoneBoothWindow::AssistFriendUpdate(20001, 999);
    EXPECT_EQ(Amount(kGold), 40);
}

// The buy pop-up of a help left open while its owner deletes the request or its time runs out:
// nothing is bought and no help is sent.
TEST_F(BoothTest, NoGoodsAreBoughtToHelpARequestThatNoLongerAsks) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the changes capture nothing; the push builder
        // is static.
        void (*change)();
    };
    const Case cases[] = {
        {"deleted by its owner", [] { TelephoneBoothWindow::EventUpdateItemInfo(Push(501, 4)); }},
        {"past its deadline", [] { SetClock(kNow + 601); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case moves the clock past the deadline, so each round sets it back before
        // installing its request.
        SetClock(kNow);
        MaterialBuyWindow* buy = nullptr;
        ASSERT_NO_FATAL_FAILURE(HelpWithThreeWheatMissing(buy));
        // The change comes after the pop-up opened and before the press. The request was valid
        // when help was chosen, so it has to be looked at again when the purchase is confirmed.
        c.change();
        buy->BuyBtnClick();
        EXPECT_FALSE(buy->IsWindowOpen());
        // Both amounts stay as installed: neither diamonds were spent nor wheat added.
        EXPECT_EQ(Amount(kDiamond), 100);
        EXPECT_EQ(Amount(kWheat), 1);
        // Closes the booth so that the next round opens it afresh rather than finding the old
        // detail.
        TelephoneBoothWindow::HidePanel();
        Advance(0.4);
    }
    // Checked once after both rounds and a few turns of the loop, so a late frame from either
    // would be seen.
    HostLoop::StepFrames(5);
    EXPECT_TRUE(Sent<farm_pb::PhoneboothHelpeReq>(farm_pb::cmdPhoneboothHelpeReq).empty());
    EXPECT_TRUE(Sent<farm_pb::BuyMaterialReq>(farm_pb::cmdBuyMaterialReq).empty());
}

TEST_F(BoothTest, AFilledRequestNeedsRoomInTheStorage) {
    // With 99 wheat inside, the storage has no room for the five eggs this filled request would
    // bring.
    InstallOwn({{kWheat, 99}}, {}, {{801, kEgg, 5, 1, kNow, 3, 20001}});
    ShowBooth();
    const std::size_t frames = FrameCount();
    ASSERT_TRUE(Click(Slot("801", "Body")));
    HostLoop::StepFrames(3);
    EXPECT_EQ(FrameCount(), frames);
    // The request stays filled and keeps its goods, so it can be ended once there is room.
    EXPECT_EQ(Request(801)->state, 3);
}

TEST_F(BoothTest, ABuyingSlotOpensTheChangePopupInBoothMode) {
    InstallOwn({{kDiamond, 10}}, {}, {{801, kWheat, 3, 10, kNow, 1}});
    ShowBooth();
    ASSERT_TRUE(Click(Slot("801", "Body")));
    Advance(0.4);
    ASSERT_TRUE(ChangGoodsWindow::IsActive());
    EXPECT_EQ(ChangGoodsWindow::AdvertShown(), ChangGoodsWindow::Advert::None);
    ChangGoodsWindow::ClickDeleteGoods();
    Advance(0.4);
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(buy && buy->IsWindowOpen());
    // Ending a request that is still buying costs two diamonds, paid through the same pop-up that
    // sells missing goods.
    EXPECT_EQ(buy->Price(), 2) << "the withdrawal fee";
    buy->BuyBtnClick();
    const auto sent = Sent<farm_pb::PhoneboothEndOrderReq>(farm_pb::cmdPhoneboothEndOrderReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].objid(), 801);
    EXPECT_EQ(TelephoneBoothWindow::GetOperationType(), BoothOperationType::EndOrder);
    EXPECT_FALSE(ChangGoodsWindow::IsActive());
    // The fee has left the balance at the confirm, although no reply to the end request was fed
    // in: 10 less 2.
    EXPECT_EQ(Amount(kDiamond), 8);
}

// The change popup's delete of request 801 (3 wheat at 10, due at kNow + 600) while a friend
// fills it or its time runs out: before the press, while the fee payment is open, or never.
// A request no longer buying takes no fee; a tap on its slot ends it for free.
enum class Change { FilledBeforeThePress, FilledWhileThePaymentIsOpen, ExpiredWhileThePaymentIsOpen, None };
// The change decides at which point of the test the request stops buying; the name becomes the
// test's name.
struct DeleteCase {
    const char* name;
    Change change;
};
// Lets a failure print the case by its name instead of its raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteRequest : public BoothTest, public ::testing::WithParamInterface<DeleteCase> {
protected:
    // Used for the three real changes, never for None. The expiry just moves the clock, while the
    // fill goes through the protocol handler, so the stored state and the window both follow it.
    void Apply(Change now) {
        if (now == Change::ExpiredWhileThePaymentIsOpen) {
            SetClock(kNow + 600);  // due; the countdown has not made its pass yet
        } else {
            Receive(farm_pb::cmdPhoneboothOrderEvent, Push(801, 3, 20001));
        }
    }
};

// The steps are the same for each case: open the change pop-up, press delete, confirm the fee if
// it is asked. What differs is when the request changes, and so which of the checks must catch it.
TEST_P(DeleteRequest, ARequestNoLongerBuyingTakesNoFee) {
    const Change change = GetParam().change;
    InstallOwn({{kDiamond, 10}, {kGold, 0}}, {}, {{801, kWheat, 3, 10, kNow, 1}});
    SetFriends(1);
    ShowBooth();
    ASSERT_TRUE(Click(Slot("801", "Body")));
    Advance(0.4);
    ASSERT_TRUE(ChangGoodsWindow::IsActive());
    // Here the delete press itself has to notice that the request is filled, so the payment should
    // not open at all.
    if (change == Change::FilledBeforeThePress) Apply(change);
    ChangGoodsWindow::ClickDeleteGoods();
    Advance(0.4);
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    // The page may not exist if no payment was ever asked, so the pointer is tested before the
    // window is.
    const bool paymentOpen = buy && buy->IsWindowOpen();
    if (change == Change::FilledWhileThePaymentIsOpen || change == Change::ExpiredWhileThePaymentIsOpen) {
        ASSERT_TRUE(paymentOpen);
        Apply(change);
    }
    // In the two later cases the payment was opened for a request that was still buying. The
    // confirm has to check again before it takes the diamonds.
    if (paymentOpen) buy->BuyBtnClick();
    EXPECT_FALSE(buy && buy->IsWindowOpen());
    EXPECT_FALSE(ChangGoodsWindow::IsActive());
    // The control case: a request still buying does pay, 10 less 2, and sends its end request. It
    // stops here because the checks below are for free endings.
    if (change == Change::None) {
        ASSERT_EQ(Sent<farm_pb::PhoneboothEndOrderReq>(farm_pb::cmdPhoneboothEndOrderReq, 1).size(), 1u);
        EXPECT_EQ(Amount(kDiamond), 8);
        return;
    }
    EXPECT_EQ(Amount(kDiamond), 10) << "no fee for a request that no longer buys";
    const bool filled = change != Change::ExpiredWhileThePaymentIsOpen;
    // In the expiry case no countdown pass was made after the clock moved, so the confirm itself
    // must have marked the request as expired.
    EXPECT_EQ(Request(801)->state, filled ? 3 : 2);
    if (filled)
        EXPECT_TRUE(Shown(Slot("801", "Helper"))) << "the booth shows it filled";
    else
        EXPECT_EQ(TextOf(Slot("801", "TimeLine/Time")), "Expired") << "the booth shows it expired";
    // Nothing was sent: one socket keeps the order, so an end request sent at the confirm would
    // have arrived before the look-up of the friends' tab.
    ASSERT_TRUE(Click(std::string(kTabs) + "AssistFriendTab"));
    // The look-up serves as a marker in the stream: once it has arrived, anything sent before it
    // has arrived too, and the absence checked next means something.
    ASSERT_EQ(Sent<farm_pb::LookupPhoneboothReq>(farm_pb::cmdLookupPhoneboothReq, 1).size(), 1u);
    EXPECT_TRUE(Sent<farm_pb::PhoneboothEndOrderReq>(farm_pb::cmdPhoneboothEndOrderReq).empty());
    // A tap on its slot ends it for free.
    ASSERT_TRUE(Click(std::string(kTabs) + "MyDemandTab"));
    ASSERT_TRUE(Click(Slot("801", "Body")));
    ASSERT_EQ(Sent<farm_pb::PhoneboothEndOrderReq>(farm_pb::cmdPhoneboothEndOrderReq, 1).size(), 1u);
    // The reply is empty, so the client has to know by itself which request it was ending.
    Receive(farm_pb::cmdPhoneboothEndOrderRsp, farm_pb::PhoneboothEndOrderRsp());
    EXPECT_EQ(Amount(kDiamond), 10);
    // Filled, the request gives its three wheat; expired, it gives back 3 x 10 gold. Both amounts
    // started from nothing.
    EXPECT_EQ(filled ? Amount(kWheat) : Amount(kGold), filled ? 3 : 30);
}

INSTANTIATE_TEST_SUITE_P(Table, DeleteRequest,
                         ::testing::Values(DeleteCase{"FilledBeforeThePress", Change::FilledBeforeThePress},
                                           DeleteCase{"FilledWhileThePaymentIsOpen", Change::FilledWhileThePaymentIsOpen},
                                           DeleteCase{"ExpiredWhileThePaymentIsOpen", Change::ExpiredWhileThePaymentIsOpen},
                                           DeleteCase{"StillBuying", Change::None}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
