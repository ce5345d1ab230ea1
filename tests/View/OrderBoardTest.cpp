// The order board over a recording peer: the active/cooling boundary, delivery (with a reward
// waiting, and without a spare order), give-up, countdown and the diamond clear, the cart's
// "11004", the guide's missing buttons, and the pop-up count over every way in and out; the own
// farm reloaded under an open board (as a reconnect ends) and under its paid pop-ups, and a new
// order list after a level-up.
#include "View/OrderBoard.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "Common/MessageTable.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/OrderListInfo.h"
#include "Data/UserLevelInfo.h"
#include "Logic/Network.h"
#include "Support/PlayerState.h"
#include "Support/StoreProbe.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/DialogPanel.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "platform/EventHub.h"
#include "platform/MessageBuffer.h"
#include "platform/UiFuncUtil.h"

namespace {

// Ends with a slash because At() appends the rest of the path directly.
constexpr const char* kBoard = "PopUpRoot/OrderBoard/Content/";
// Must equal the order_system_cancel_cd that SetUp loads, since expected end times are worked out
// from this constant.
constexpr std::int64_t kCoolDown = 1800;

// One order as a test writes it down, turned into a local entry by Install or a server message by
// Wire. An objId above 0 is the board slot. With objId 0, an orderid marks a spare order, and no
// orderid marks a delivered one whose rewards wait at the cart. A starttime of 0 means active,
// otherwise it is when the cool-down began.
struct OrderSpec {
    std::int64_t objId = 0, orderid = 0, starttime = 0;
    std::vector<ItemCount> materials;
    std::vector<ItemAmount> rewards;
};

// Runs the board against a recording peer. Requests are read back from the peer, while replies are
// handed straight to the network handler, so a test decides exactly when an answer arrives.
class OrderBoardTest : public TradingFixture {
protected:
    void SetUp() override {
        TradingFixture::SetUp();
        // The clear prices expected below come to the minutes left, rounded up, plus one: 1800 s
        // cost 31, 1000 s cost 17 + 1 = 18 and 940 s cost 16 + 1 = 17.
        ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"order_system_cancel_cd": 1800,
            "clear_cd_diamond": "0|60|1|1;60|600|0.5|61"})"));
        ASSERT_TRUE(OrderListInfo::LoadText(R"([{"id": 5001, "name": "order_a"}, {"id": 5002, "name": "order_b"},
            {"id": 5003, "name": "order_c"}, {"id": 5004, "name": "order_d"}])"));
        // Titles take two steps: order 5001 has the name order_a in the order table, and that
        // key's text is Breakfast.
        PlayerState::LoadTexts({{"order_a", "Breakfast"}, {"order_b", "Bakery"}, {"order_c", "Market"},
                                {"cd_clear_ask_title", "Clear?"}, {"cd_clear_ask_content", "Pay {0} diamonds?"},
                                {"cd_time_sec", "{0}s"}, {"cd_time_min_sec", "{0}m{1}s"}, {"guide_desc_26", "Guide first"}});
        // Lets a test see whether the store was opened and on which tab, without the real page.
        UIPage::RegisterClass<StoreProbe>("TopUpWindow");
    }
    // The own farm with the backpack and orders given (sorted as the login sorts them).
    void Install(const std::vector<std::pair<std::int64_t, std::int64_t>>& backpack, const std::vector<OrderSpec>& orders) {
        InstallOwn(backpack, {});
        OrderList& list = UserInfo::GetUserData()->farmdata.orders;
        // The orders given replace whatever list InstallOwn left, so a test knows the full
        // content.
        list.clear();
        for (const OrderSpec& o : orders)
            list.push_back(std::make_shared<OrderEntry>(OrderEntry{o.objId, o.orderid, o.starttime, o.materials, o.rewards, {}}));
        // The sort also hands out positions: a higher objId comes first, so slots 52 and 30 become
        // positions 1 and 2. Orders with objId 0 get position 0 and no place on the board.
        UserInfo::OrderDataSort(list);
    }
    // The own record as the server sends it, with these orders.
    static farm_pb::userdata Wire(const std::vector<std::pair<std::int64_t, std::int64_t>>& backpack,
                                  const std::vector<OrderSpec>& orders) {
        farm_pb::userdata u = OwnRecord(backpack, {});
        for (const OrderSpec& o : orders) {
            auto* item = u.mutable_farmdata()->add_orderitems();
            // A zero id or orderid stays unset, which is how spare and waiting orders appear in a
            // message.
            if (o.objId) item->set_id(static_cast<std::int32_t>(o.objId));
            if (o.orderid) item->set_orderid(static_cast<std::int32_t>(o.orderid));
            item->set_starttime(static_cast<std::int32_t>(o.starttime));
            for (const ItemCount& m : o.materials) {
                auto* w = item->add_materials();
                w->set_itemid(static_cast<std::int32_t>(m.itemid));
                w->set_amount(static_cast<std::int32_t>(m.count));
            }
            for (const ItemAmount& r : o.rewards) {
                auto* w = item->add_rewards();
                w->set_itemid(static_cast<std::int32_t>(r.itemid));
                w->set_amount(static_cast<std::int32_t>(r.amount));
            }
        }
        return u;
    }
    // The own farm loaded anew the way a reconnect ends: the loading screen asks for the own
    // farm and its reply brings the record.
    static void ReloadOwnFarm(const farm_pb::userdata& record) {
        CommonUtils::VisitOtherFarm(kOwnUid);
        Advance(0.7);
        farm_pb::LookupOtherdataRsp rsp;
        // Stamped with the current test clock, so the cool-downs in the record are measured from
        // the same moment as the test's expectations.
        rsp.set_timestamp(static_cast<std::int32_t>(TimerCtrl::GetCurTime()));
        *rsp.mutable_data() = record;
        Reply(farm_pb::cmdLookupOtherdataRsp, rsp);
        // Leaves time for the loading to finish, so callers can look at the redrawn board straight
        // away.
        Advance(1.0);
    }
    // Guards against a slot being filled twice, for instance by a spare order and a reply. Orders
    // with objId 0 are skipped because spare and waiting ones share that value.
    static void ExpectOneOrderPerSlot() {
        std::set<std::int64_t> slots;
        for (const auto& o : Orders()) {
            if (o->objId > 0) {
                EXPECT_TRUE(slots.insert(o->objId).second) << "two orders in slot " << o->objId;
            }
        }
    }
    // Also usable while the board is open, where it counts as a second show of the same page.
    static void Show() {
        UIPage::ShowPage(OrderBoard::kPageName, &OrderBoard::LoadFinish);
        Advance(0.4);
    }
    static OrderBoard* Board() { return OrderBoard::Instance(); }
    static std::string At(const std::string& p) { return kBoard + p; }
    // Fetched anew on each call; a reload brings another record, so the reference should not be
    // kept across one.
    static OrderList& Orders() { return UserInfo::GetUserData()->farmdata.orders; }
    // Null when no order has this id. A delivered order loses its orderid, so it can no longer be
    // found here although its rewards are still in the list.
    static std::shared_ptr<OrderEntry> ById(std::int64_t orderid) {
        for (auto& o : Orders())
            if (o->orderid == orderid) return o;
        return nullptr;
    }
    static DialogPanel* Dialog() { return UIPage::FindPage<DialogPanel>("DialogPanel"); }
    static StoreProbe* Store() { return UIPage::FindPage<StoreProbe>("TopUpWindow"); }
    // Ids in the order the peer received them, for tests where one request must precede another.
    std::vector<std::uint16_t> SentIds() {
        std::vector<std::uint16_t> ids;
        for (const auto& f : peer->Frames()) ids.push_back(f.id);
        return ids;
    }
    // Skips the socket and runs the handler at once, so the effects of a reply can be checked on
    // the next line.
    static void Reply(std::uint16_t id, const google::protobuf::Message& rsp) {
        MessageBuffer buf(rsp.SerializeAsString());
        Network::OnSocket(id, buf);
    }
};

// An order is active when its start is 0 or when more than the full cool-down has passed since it.
TEST_F(OrderBoardTest, ActiveOnlyStrictlyAfterTheCoolDown) {
    struct Case {
        std::int64_t starttime;
        bool active;
    };
    // With a cool-down of 1800, a start 1801 seconds ago is active and one exactly 1800 seconds
    // ago is not. A start in the future counts as cooling too.
    const Case cases[] = {{0, true}, {kNow - kCoolDown - 1, true}, {kNow - kCoolDown, false}, {kNow - 10, false}, {kNow + 500, false}};
    for (const Case& c : cases) {
        OrderEntry e{7, 5001, c.starttime, {}, {}, {}};
        EXPECT_EQ(OrderBoard::IsActive(e, kCoolDown, kNow), c.active) << c.starttime;
    }
}

// Two rules meet at the same second: drawing a slot needs strictly more than the cool-down, while
// the countdown already ends it at equality. Until the slot is selected, only the first rule
// applies.
TEST_F(OrderBoardTest, SlotAtTheBoundaryLooksEmptyWhileTheCountdownEndsItAtThatSecond) {
    // Five wheat cover the 3 that slot 40 needs but not the 9 of slot 30, which gives one order
    // ready for delivery and one short of goods.
    Install({{kWheat, 5}}, {{40, 5001, 0, {{kWheat, 3}}, {{kGold, 120}, {10003, 15}, {kGem, 1}}},
                            {30, 5002, kNow - kCoolDown, {{kWheat, 9}}, {{kGold, 50}}}});
    Show();
    // Slot 1: active, ready, only two of its three rewards.
    EXPECT_TRUE(Shown(At("OrderPanel/1/WorkingContent")));
    EXPECT_TRUE(Shown(At("OrderPanel/1/CheckIcon")));
    EXPECT_EQ(TextOf(At("OrderPanel/1/WorkingContent/Reward2/Num")), "15");
    EXPECT_EQ(TextOf(At("ItemContent/Title")), "Breakfast");
    EXPECT_TRUE(UiFuncUtil::IsFlickering(Node(At("DeliverBtn"))));
    // Slot 2 is at exactly starttime + cool-down: it still looks cooling.
    EXPECT_TRUE(Shown(At("OrderPanel/2/EmptyBg")));
    EXPECT_FALSE(Shown(At("OrderPanel/2/WorkingContent")));
    // Selecting the slot starts its countdown, which finds no time left and sets the start to 0
    // within the click. That is why the slot changes its look without any time being advanced.
    ASSERT_TRUE(Click(At("OrderPanel/2")));
    EXPECT_EQ(ById(5002)->starttime, 0) << "the countdown ends the cool-down at equal";
    EXPECT_TRUE(Shown(At("OrderPanel/2/WorkingContent")));
    EXPECT_TRUE(Shown(At("ItemContent")));
    EXPECT_TRUE(Shown(At("OrderPanel/2/SelectBg")));
    EXPECT_FALSE(Shown(At("OrderPanel/1/SelectBg")));
    // One material short: in colour, no blink; the row reads own/need.
    EXPECT_FALSE(UiFuncUtil::IsFlickering(Node(At("DeliverBtn"))));
    EXPECT_EQ(TextOf(At("ItemContent/Materials/2201001/Num")), "5/9");
    EXPECT_FALSE(Shown(At("ItemContent/Materials/2201001/CheckIcon")));
}

// Only one delivered order can wait at the cart here, so the earlier reward of 40 gold is
// collected before the new delivery puts its own 200 there.
TEST_F(OrderBoardTest, DeliveryCollectsTheWaitingRewardFirstAndTheSpareTakesTheSlot) {
    Install({{kEgg, 3}, {kGold, 10}},
            {{52, 5002, 0, {{kEgg, 2}}, {{kGold, 200}}}, {30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}},
             {0, 5003, 0, {{kMilk, 1}}, {{kGold, 90}}}, {0, 0, 0, {}, {{kGold, 40}}}});
    Show();
    ASSERT_EQ(Board()->SelectedPos(), 1);
    ASSERT_TRUE(Click(At("DeliverBtn")));

    // Both frames are awaited before the ids are read, because the check is about their order:
    // collecting first, delivering second.
    ASSERT_TRUE(WaitFrames(2));
    const auto ids = SentIds();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], farm_pb::cmdIncomeOrderReq);
    EXPECT_EQ(ids[1], farm_pb::cmdDeliveryOrderReq);
    // The request names the slot, not the orderid.
    EXPECT_EQ(Sent<farm_pb::DeliveryOrderReq>(farm_pb::cmdDeliveryOrderReq)[0].objid(), 52);
    // The delivery takes 2 of the 3 eggs.
    EXPECT_EQ(Amount(kEgg), 1);
    // 10 + 40 = 50; the 200 gold of the order just delivered are not paid yet.
    EXPECT_EQ(Amount(kGold), 50) << "the waiting reward was credited";
    // The spare order stands in slot 52, the delivered order waits with its rewards.
    ASSERT_EQ(Orders().size(), 3u);
    EXPECT_EQ(Orders()[0]->orderid, 5003);
    EXPECT_EQ(Orders()[0]->objId, 52);
    EXPECT_EQ(Orders()[0]->pos, 1);
    EXPECT_EQ(Orders()[1]->objId, 30);
    EXPECT_EQ(Orders()[1]->pos, 2);
    EXPECT_EQ(Orders()[2]->objId, 0);
    EXPECT_EQ(Orders()[2]->orderid, 0);
    EXPECT_EQ(Orders()[2]->rewards[0].amount, 200);
    EXPECT_EQ(Orders()[2]->pos, 0);
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::OrderPanel), 2);
    // A delivery closes the board by itself and takes its pop-up off the count.
    EXPECT_FALSE(OrderBoard::IsOpen());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);

    // The reply's order joins the list and redraws nothing.
    farm_pb::DeliveryOrderRsp rsp;
    // Slot 52 was filled from the spare already, so the order in the reply has no slot to go to
    // and becomes the next spare.
    rsp.mutable_orderitem()->set_orderid(5004);
    Reply(farm_pb::cmdDeliveryOrderRsp, rsp);
    ASSERT_EQ(Orders().size(), 4u);
    EXPECT_EQ(ById(5004)->objId, 0);
}

TEST_F(OrderBoardTest, ShortMaterialsAreOfferedAndTheDeliveryFollowsThePurchase) {
    Install({{kEgg, 1}, {kDiamond, 50}}, {{52, 5002, 0, {{kEgg, 3}}, {{kGold, 200}}}, {0, 5003, 0, {}, {}}});
    Show();
    ASSERT_TRUE(Click(At("DeliverBtn")));
    Advance(0.4);
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(buy && buy->IsWindowOpen());
    // The pointer form of any_cast gives null on another type, so a window opened with different
    // data fails the assertion instead of throwing.
    const auto* data = std::any_cast<MaterialBuyData>(&buy->m_data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->type, 2);
    ASSERT_EQ(data->materials.size(), 1u);
    // Only the shortfall is offered: 3 needed less 1 owned.
    EXPECT_EQ(data->materials[0].count, 2);
    // Nothing may be delivered before the purchase; the delivery is what the pop-up's callback
    // resumes.
    EXPECT_TRUE(Sent<farm_pb::DeliveryOrderReq>(farm_pb::cmdDeliveryOrderReq).empty());
    buy->BuyBtnClick();
    ASSERT_EQ(Sent<farm_pb::DeliveryOrderReq>(farm_pb::cmdDeliveryOrderReq, 1).size(), 1u);
    // 1 owned + 2 bought - 3 delivered = 0.
    EXPECT_EQ(Amount(kEgg), 0);
    // The purchase pop-up and the board are both counted back after one press.
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

// Follows one slot from give-up over the countdown to a paid clear, with the clock moved between
// click and confirm so that the price shown and the price paid differ.
TEST_F(OrderBoardTest, GiveUpCoolsTheSlotAndTheClearIsPaidAtThePriceOfTheTimeLeft) {
    Install({{kDiamond, 40}}, {{52, 5002, 0, {{kEgg, 2}}, {{kGold, 200}}}, {30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}},
                               {0, 5003, 0, {}, {}}});
    Show();
    ASSERT_TRUE(Click(At("OrderPanel/2")));
    ASSERT_TRUE(Click(At("GiveUpBtn")));
    // The spare takes the given-up slot at once, but unlike after a delivery it starts cooling
    // from now.
    const auto spare = ById(5003);
    ASSERT_TRUE(spare);
    EXPECT_EQ(spare->objId, 30);
    EXPECT_EQ(spare->pos, 2);
    EXPECT_EQ(spare->starttime, kNow);
    // The given-up order is dropped from the list, without rewards left waiting.
    EXPECT_FALSE(ById(5001));
    // The selection passes to the order now in the slot, so the panel shows its cool-down and a
    // clear applies to it.
    EXPECT_EQ(Board()->Selected(), spare);
    EXPECT_TRUE(Shown(At("EmptyContent")));
    EXPECT_FALSE(Shown(At("DeliverBtn")));
    EXPECT_TRUE(Shown(At("OrderPanel/2/EmptyBg")));
    EXPECT_EQ(TextOf(At("EmptyContent/txtWaitTime")), "30m");
    EXPECT_EQ(TextOf(At("EmptyContent/Price")), "31");
    ASSERT_EQ(Sent<farm_pb::CancelOrderReq>(farm_pb::cmdCancelOrderReq, 1).at(0).objid(), 30);

    // The countdown ticks; the dialog asks the price of the click, and a confirm later pays the
    // price of the time left then (5 minutes: 6 diamonds).
    SetClock(kNow + 1200);
    // The countdown redraws about once a second, so a little more than a second has to pass after
    // the clock was set.
    Advance(1.1);
    EXPECT_EQ(TextOf(At("EmptyContent/txtWaitTime")), "10m");
    ASSERT_TRUE(Click(At("EmptyContent/CDClearBtn")));
    Advance(0.4);
    ASSERT_TRUE(Dialog() && Dialog()->IsDialogOpen());
    // 600 seconds are left at the click: 10 minutes plus one is 11.
    EXPECT_EQ(std::any_cast<DialogData>(Dialog()->m_data).content, "Pay 11 diamonds?");
    SetClock(kNow + 1500);
    Dialog()->ClickSubmit();
    // 300 seconds are left at the confirm, so 5 + 1 = 6 are paid and 40 - 6 = 34 remain, although
    // the dialog still reads 11.
    EXPECT_EQ(Amount(kDiamond), 34);
    // A clear does not write 0 itself. It moves the start back by a fixed offset, and the running
    // countdown then ends the cool-down and redraws the slot.
    EXPECT_EQ(spare->starttime, kNow + 1500 - OrderBoard::kClearedStartOffset);
    ASSERT_EQ(Sent<farm_pb::OrderClearCancelCdReq>(farm_pb::cmdOrderClearCancelCdReq, 1).at(0).objid(), 30);
    Advance(1.1);
    EXPECT_EQ(spare->starttime, 0);
    EXPECT_TRUE(Shown(At("OrderPanel/2/WorkingContent")));
    EXPECT_TRUE(Shown(At("ItemContent")));
}

// A full cool-down costs 31, so 30 diamonds are one short. The player is sent to the store, and
// neither the start nor the balance may move.
TEST_F(OrderBoardTest, AClearWithTooFewDiamondsOpensTheStoreAndChangesNothing) {
    Install({{kDiamond, 30}}, {{30, 5001, kNow, {{kWheat, 3}}, {{kGold, 120}}}});
    Show();
    ASSERT_TRUE(Click(At("EmptyContent/CDClearBtn")));
    Advance(0.4);
    Dialog()->ClickSubmit();
    Advance(0.4);
    ASSERT_TRUE(Store());
    EXPECT_EQ(Store()->tabs, std::vector<int>{1});
    EXPECT_EQ(Amount(kDiamond), 30);
    EXPECT_EQ(ById(5001)->starttime, kNow);
    EXPECT_TRUE(Sent<farm_pb::OrderClearCancelCdReq>(farm_pb::cmdOrderClearCancelCdReq).empty());

    // Exactly the price is enough.
    UserInfo::InsertItemToBackpack(kDiamond, 1);
    // With 31 diamonds the clear succeeds and leaves 0. This comparison accepts equality, unlike a
    // purchase in the material window.
    ASSERT_TRUE(Click(At("EmptyContent/CDClearBtn")));
    Advance(0.4);
    Dialog()->ClickSubmit();
    EXPECT_EQ(Amount(kDiamond), 0);
    EXPECT_EQ(Sent<farm_pb::OrderClearCancelCdReq>(farm_pb::cmdOrderClearCancelCdReq, 1).size(), 1u);
}

TEST_F(OrderBoardTest, AClearConfirmedAfterTheCoolDownRanOutTakesAndSendsNothing) {
    // Slot 1 cools until kNow + 1700, slot 2 until kNow + 1750.
    Install({{kDiamond, 40}}, {{52, 5002, kNow - 100, {{kEgg, 2}}, {{kGold, 200}}},
                               {30, 5001, kNow - 50, {{kWheat, 3}}, {{kGold, 120}}}});
    Show();
    // The baseline for the last check, which must notice a single extra frame of whatever kind.
    const std::size_t sentBefore = FrameCount();
    struct Case {
        const char* slot;
        std::int64_t end;
        bool countdownRan;  // the board's countdown saw the end before the submit
    };
    // The first case submits at the very end of the cool-down while the start is still set; in the
    // second the countdown has already reset it to 0. The ends are in rising order, so the clock
    // only moves forward.
    for (const Case& c : {Case{"1", kNow + 1700, false}, Case{"2", kNow + 1750, true}}) {
        ASSERT_TRUE(Click(At(std::string("OrderPanel/") + c.slot)));
        ASSERT_TRUE(Click(At("EmptyContent/CDClearBtn")));
        Advance(0.4);
        ASSERT_TRUE(Dialog() && Dialog()->IsDialogOpen()) << c.slot;
        // Set without letting the loop run, so the countdown has not seen the end yet unless the
        // case advances time below.
        SetClock(c.end);
        if (c.countdownRan) {
            Advance(1.1);
            ASSERT_EQ(Board()->Selected()->starttime, 0) << c.slot;
        }
        Dialog()->ClickSubmit();
        EXPECT_EQ(Amount(kDiamond), 40) << c.slot;
        Advance(0.4);
    }
    EXPECT_FALSE(Store()) << "nothing to pay, so no store either";
    EXPECT_FALSE(peer->WaitFrames(sentBefore + 1, 0.3)) << "no clear request left";
}

// When no spare order is there, the freed slot is remembered until the reply brings an order for
// it. A give-up makes that order cool, and a delivery makes it active.
TEST_F(OrderBoardTest, WithoutASpareOrderTheFreedSlotWaitsForTheReplysOrder) {
    Install({{kEgg, 5}}, {{52, 5002, 0, {{kEgg, 2}}, {{kGold, 200}}}, {30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}}});
    Show();
    ASSERT_TRUE(Click(At("OrderPanel/2")));
    ASSERT_TRUE(Click(At("GiveUpBtn")));
    EXPECT_EQ(Sent<farm_pb::CancelOrderReq>(farm_pb::cmdCancelOrderReq, 1).at(0).objid(), 30);
    // Only slot 52 is left in the list; the freed slot has no placeholder entry, so the selection
    // is empty and its panel is hidden.
    EXPECT_EQ(Orders().size(), 1u);
    EXPECT_FALSE(Board()->Selected());
    EXPECT_FALSE(Shown(At("OrderPanel/2")));
    EXPECT_FALSE(Shown(At("GiveUpBtn")));
    // Clear and give-up do nothing without a selected order.
    ASSERT_TRUE(Click(At("EmptyContent/CDClearBtn")));
    Advance(0.4);
    // The dialog page may not exist yet, hence the null test before asking whether it is open.
    EXPECT_FALSE(Dialog() && Dialog()->IsDialogOpen());

    farm_pb::CancelOrderRsp rsp;
    rsp.mutable_orderitem()->set_orderid(5003);
    // This reply sets no index, yet with one slot waiting its order still goes to slot 30.
    Reply(farm_pb::cmdCancelOrderRsp, rsp);
    const auto next = ById(5003);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->objId, 30);
    // The start is the moment of the give-up, so waiting for the reply does not lengthen the
    // cool-down.
    EXPECT_EQ(next->starttime, kNow) << "the slot cools from the give-up";
    EXPECT_TRUE(Shown(At("OrderPanel/2/EmptyBg")));
    EXPECT_EQ(Board()->Selected(), next);
    EXPECT_TRUE(Shown(At("EmptyContent")));

    // A delivery without a spare: the delivered order waits, the slot takes the next order active.
    ASSERT_TRUE(Click(At("OrderPanel/1")));
    ASSERT_TRUE(Click(At("DeliverBtn")));
    EXPECT_EQ(Sent<farm_pb::DeliveryOrderReq>(farm_pb::cmdDeliveryOrderReq, 1).at(0).objid(), 52);
    // With slot 52 empty, slot 30 moves up to position 1 and nothing holds position 2. The
    // delivered order waits at position 0.
    EXPECT_FALSE(UserInfo::GetOrderByPos(2));
    farm_pb::DeliveryOrderRsp d;
    d.mutable_orderitem()->set_orderid(5004);
    Reply(farm_pb::cmdDeliveryOrderRsp, d);
    EXPECT_EQ(ById(5004)->objId, 52);
    // A start of 0 makes the new order ready for work immediately, in contrast to the give-up
    // above.
    EXPECT_EQ(ById(5004)->starttime, 0);
}

// Two freed slots wait at once here. Replies must be matched to their requests by index: filling
// whichever slot was freed first would put the delivery's order into slot 30 with a cool-down.
TEST_F(OrderBoardTest, EachReplyFillsTheSlotItsOwnRequestFreedAndARefusalFreesNothing) {
    Install({{kEgg, 5}}, {{52, 5002, 0, {{kEgg, 2}}, {{kGold, 200}}}, {30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}}});
    Show();
    ASSERT_TRUE(Click(At("OrderPanel/2")));
    ASSERT_TRUE(Click(At("GiveUpBtn")));  // slot 30 freed, cooling from now
    ASSERT_TRUE(Click(At("OrderPanel/1")));
    ASSERT_TRUE(Click(At("DeliverBtn")));  // slot 52 freed
    const auto giveUp = Sent<farm_pb::CancelOrderReq>(farm_pb::cmdCancelOrderReq, 1).at(0);
    const auto delivery = Sent<farm_pb::DeliveryOrderReq>(farm_pb::cmdDeliveryOrderReq, 1).at(0);
    ASSERT_EQ(giveUp.objid(), 30);
    ASSERT_EQ(delivery.objid(), 52);

    // The refusal answers the earlier request. It carries a result code and no order, so slot 30
    // must stop waiting instead of catching the next order that arrives.
    farm_pb::CancelOrderRsp refused;
    refused.set_index(giveUp.index());
    refused.set_result(301);
    Reply(farm_pb::cmdCancelOrderRsp, refused);
    farm_pb::DeliveryOrderRsp delivered;
    delivered.set_index(delivery.index());
    delivered.mutable_orderitem()->set_orderid(5004);
    Reply(farm_pb::cmdDeliveryOrderRsp, delivered);
    const auto next = ById(5004);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->objId, 52) << "the slot the delivery freed";
    EXPECT_EQ(next->starttime, 0) << "active at once, not cooling from the give-up";
    for (const auto& o : Orders()) EXPECT_NE(o->objId, 30) << "the refused give-up's slot waits for no order";

    // The board shows it as the one active order, so a delivery would name slot 52.
    Show();
    // The delivery closed the board, so it was shown again; its first position is now slot 52, the
    // only slot holding an order.
    EXPECT_EQ(Board()->Selected(), next);
    EXPECT_TRUE(Shown(At("OrderPanel/1/WorkingContent")));
    // Positions follow the orders present, so a single order leaves the second panel hidden.
    EXPECT_FALSE(Shown(At("OrderPanel/2")));
}

// Positions shift when a slot is filled, so the selection has to follow the order. Keeping
// position 2 would make the purchased wheat deliver slot 40.
TEST_F(OrderBoardTest, AFreedSlotFilledUnderAPurchaseKeepsTheSelectedOrder) {
    // Slot 52 sorts first: once filled it takes position 1 and moves the others down.
    Install({{kDiamond, 50}}, {{52, 5002, 0, {{kEgg, 2}}, {{kGold, 200}}}, {40, 5003, 0, {{kMilk, 1}}, {{kGold, 90}}},
                               {30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}}});
    Show();
    ASSERT_TRUE(Click(At("GiveUpBtn")));  // slot 52 freed, no spare order
    const auto giveUp = Sent<farm_pb::CancelOrderReq>(farm_pb::cmdCancelOrderReq, 1).at(0);
    ASSERT_EQ(giveUp.objid(), 52);
    // With slot 52 freed, slots 40 and 30 stand at positions 1 and 2, so this selects order 5001.
    ASSERT_TRUE(Click(At("OrderPanel/2")));
    const auto shown = ById(5001);
    ASSERT_EQ(Board()->Selected(), shown);
    ASSERT_TRUE(Click(At("DeliverBtn")));  // wheat short: the purchase pop-up offers it
    Advance(0.4);
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(buy && buy->IsWindowOpen());

    farm_pb::CancelOrderRsp reply;
    reply.set_index(giveUp.index());
    reply.mutable_orderitem()->set_orderid(5004);
    // The reply arrives while the purchase pop-up is open and puts 5004 into slot 52 at position
    // 1, which moves slot 40 to 2 and slot 30 to 3.
    Reply(farm_pb::cmdCancelOrderRsp, reply);
    ASSERT_EQ(ById(5004)->objId, 52);
    ASSERT_TRUE(Board()->Selected());
    EXPECT_EQ(Board()->Selected()->orderid, 5001) << "the order whose materials are being bought";
    // Same order, new position; the highlight checked below has to move with it.
    EXPECT_EQ(Board()->SelectedPos(), 3);
    EXPECT_TRUE(Shown(At("OrderPanel/3/SelectBg")));
    EXPECT_FALSE(Shown(At("OrderPanel/2/SelectBg")));
    EXPECT_EQ(TextOf(At("ItemContent/Title")), "Breakfast");

    buy->BuyBtnClick();
    const auto sent = Sent<farm_pb::DeliveryOrderReq>(farm_pb::cmdDeliveryOrderReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].objid(), 30) << "the bought wheat delivers the order it was bought for";
    // Three wheat are bought and the delivery takes the same three.
    EXPECT_EQ(Amount(kWheat), 0);
    EXPECT_EQ(ById(5003)->objId, 40) << "the order moved down stays on the board";
}

// A new list or record decides anew what each slot holds. A slot remembered from before must be
// dropped, or the late reply would put a second order into slot 30.
TEST_F(OrderBoardTest, AFreedSlotIsForgottenByANewOrderListOrOwnRecord) {
    using Renew = std::function<void()>;
    // Both ways end with order 5007 in slot 30, one through a server message and one by installing
    // the record directly.
    const std::pair<const char*, Renew> ways[] = {
        {"order list", [] {
             farm_pb::RefreshOrderlistRsp list;
             auto* o = list.add_orderitems();
             o->set_id(30);
             o->set_orderid(5007);
             Reply(farm_pb::cmdRefreshOrderlistRsp, list);
         }},
        {"own record", [this] { Install({}, {{30, 5007, 0, {}, {}}}); }},
    };
    // The peer keeps its frames over both rounds, so the expected number of give-ups grows and
    // back() picks the newest one.
    std::size_t giveUps = 0;
    for (const auto& [way, renew] : ways) {
        Install({}, {{30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}}});
        Show();
        ASSERT_TRUE(Click(At("GiveUpBtn")));  // slot 30 freed, no spare order
        ASSERT_TRUE(Click(At("CloseButton")));
        const auto giveUp = Sent<farm_pb::CancelOrderReq>(farm_pb::cmdCancelOrderReq, ++giveUps).back();
        renew();
        ASSERT_EQ(ById(5007)->objId, 30) << way;
        farm_pb::CancelOrderRsp late;
        // The index matches a request that was really sent, so only the dropped slot keeps this
        // order off the board.
        late.set_index(giveUp.index());
        late.mutable_orderitem()->set_orderid(5006);
        Reply(farm_pb::cmdCancelOrderRsp, late);
        ASSERT_TRUE(ById(5006)) << way;
        EXPECT_EQ(ById(5006)->objId, 0) << way << ": the late order is the spare one";
        EXPECT_EQ(ById(5007)->objId, 30) << way;
    }
}

// A reconnect reloads the own farm while the board stands open with slot 52 selected: the board
// draws the record that came, and the delivery is that record's order.
TEST_F(OrderBoardTest, AfterTheOwnFarmIsReloadedTheDeliveryIsTheListedOrder) {
    struct Case {
        const char* name;
        std::int64_t eggsBefore, eggsReloaded, eggsLeft;
        bool buyOpenAcross;  // the shortfall's purchase opened before the reload and bought after it
    };
    // First case: 3 eggs after the reload less 2 delivered leave 1. Second case: 1 egg plus 1
    // bought less 2 delivered leave 0.
    const Case cases[] = {{"the reloaded record holds the goods", 1, 3, 1, false},
                          {"the shortfall bought across the reload", 1, 1, 0, true}};
    const std::vector<OrderSpec> orders = {{52, 5002, 0, {{kEgg, 2}}, {{kGold, 200}}},
                                           {30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}},
                                           {0, 5003, 0, {{kMilk, 1}}, {{kGold, 90}}}};
    // Counts over both cases, because the frames of the first are still in the peer's record
    // during the second.
    std::size_t deliveries = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install({{kEgg, c.eggsBefore}, {kDiamond, 50}, {kGold, 10}}, orders);
        Show();
        ASSERT_EQ(Board()->SelectedPos(), 1);
        // Both cases start one egg short, so in the first the count must change from 1/2 to 3/2
        // while the board stays open.
        ASSERT_EQ(TextOf(At("ItemContent/Materials/3101001/Num")), "1/2");
        MaterialBuyWindow* buy = nullptr;
        if (c.buyOpenAcross) {
            ASSERT_TRUE(Click(At("DeliverBtn")));
            Advance(0.4);
            buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
            ASSERT_TRUE(buy && buy->IsWindowOpen());
        }
        ReloadOwnFarm(Wire({{kEgg, c.eggsReloaded}, {kDiamond, 50}, {kGold, 10}}, orders));
        ASSERT_TRUE(OrderBoard::IsOpen());
        EXPECT_EQ(TextOf(At("ItemContent/Materials/3101001/Num")), std::to_string(c.eggsReloaded) + "/2")
            << "the open board draws the reloaded record";
        if (buy) {
            // The reload leaves the pop-up open, and its purchase still applies because slot 52
            // holds the same order as before.
            ASSERT_TRUE(buy->IsWindowOpen());
            buy->BuyBtnClick();
        } else {
            ASSERT_TRUE(Click(At("DeliverBtn")));
        }

        const auto sent = Sent<farm_pb::DeliveryOrderReq>(farm_pb::cmdDeliveryOrderReq, ++deliveries);
        ASSERT_EQ(sent.size(), deliveries);
        EXPECT_EQ(sent.back().objid(), 52);
        // Had the board kept the order object from the old record, the old one would have been
        // changed and 5002 would still be listed here.
        EXPECT_FALSE(ById(5002)) << "the listed order was delivered";
        ASSERT_TRUE(ById(5003));
        EXPECT_EQ(ById(5003)->objId, 52) << "the spare took its slot";
        ExpectOneOrderPerSlot();
        EXPECT_EQ(Amount(kEgg), c.eggsLeft);
        ASSERT_TRUE(UserInfo::IsExistRewardOrder()) << "its rewards wait at the cart";
        MainScene::CollectOrderReward(Vec2{});
        // The 200 gold reach the player only at the cart: 10 + 200 = 210.
        EXPECT_EQ(Amount(kGold), 210);
        EXPECT_FALSE(UserInfo::IsExistRewardOrder());
    }
}

// The same reload under a cooling slot: the clear, asked before or after it, ends the cool-down
// of the reloaded record's order at the price of the time that order has left.
TEST_F(OrderBoardTest, AfterTheOwnFarmIsReloadedTheClearEndsTheListedOrdersCoolDown) {
    // The two cases differ only in whether the confirm dialog is opened before or after the
    // reload; the amount paid and the slot cleared must be the same.
    struct Case {
        const char* name;
        bool dialogOpenAcross;
    };
    const Case cases[] = {{"asked after the reload", false}, {"confirmed across the reload", true}};
    // Grows with each round, since requests from the earlier case stay recorded.
    std::size_t clears = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1000 s left (18 diamonds) as shown; 940 s left (17) in the record the reload brings.
        Install({{kDiamond, 40}}, {{52, 5002, kNow - 800, {{kEgg, 2}}, {{kGold, 200}}}, {30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}}});
        Show();
        ASSERT_EQ(TextOf(At("EmptyContent/Price")), "18");
        if (c.dialogOpenAcross) {
            ASSERT_TRUE(Click(At("EmptyContent/CDClearBtn")));
            Advance(0.4);
            ASSERT_TRUE(Dialog() && Dialog()->IsDialogOpen());
        }
        ReloadOwnFarm(Wire({{kDiamond, 40}}, {{52, 5002, kNow - 860, {{kEgg, 2}}, {{kGold, 200}}},
                                              {30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}}}));
        ASSERT_TRUE(OrderBoard::IsOpen());
        EXPECT_EQ(TextOf(At("EmptyContent/Price")), "17") << "the open board counts down the reloaded order";
        if (!c.dialogOpenAcross) {
            ASSERT_TRUE(Click(At("EmptyContent/CDClearBtn")));
            Advance(0.4);
            ASSERT_TRUE(Dialog() && Dialog()->IsDialogOpen());
        }
        Dialog()->ClickSubmit();
        // What the clear changed here, before the loop runs on (its countdown ends the cleared
        // cool-down within a second).
        EXPECT_EQ(Amount(kDiamond), 23);
        ASSERT_TRUE(ById(5002));
        // The write must land on the order in the current list. Changing the old record's object
        // would leave this start at kNow - 860.
        EXPECT_EQ(ById(5002)->starttime, kNow - OrderBoard::kClearedStartOffset);

        const auto sent = Sent<farm_pb::OrderClearCancelCdReq>(farm_pb::cmdOrderClearCancelCdReq, ++clears);
        ASSERT_EQ(sent.size(), clears);
        EXPECT_EQ(sent.back().objid(), 52);
        Advance(1.1);
        EXPECT_EQ(ById(5002)->starttime, 0);
        EXPECT_TRUE(Shown(At("OrderPanel/1/WorkingContent")));
        EXPECT_TRUE(Shown(At("ItemContent")));
        ExpectOneOrderPerSlot();
        // A clear leaves the board open, so it is closed here before the next case shows it again.
        ASSERT_TRUE(Click(At("CloseButton")));
    }
}

// The buy pop-up of a delivery and the clear's confirm pay for what slot 52 held when they
// opened. A reload that changed the slot under them closes them at the press with nothing taken,
// credited or sent, and the board shows the slot as it is now.
TEST_F(OrderBoardTest, APaidPopUpWhoseSlotChangedUnderItTakesAndSendsNothing) {
    // The same in every record, so when slot 52 disappears this order moves to position 1 and its
    // title is the one displayed.
    const OrderSpec slot30{30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}};
    struct Case {
        const char* name;
        bool clear;                       // the clear's confirm, else the delivery's buy pop-up
        std::vector<OrderSpec> reloaded;  // the orders of the record the reload brings
        const char* title;                // the details shown then, or nothing for the cool-down panel
    };
    // Each reload breaks one condition of the payment: the slot holds a different order, is
    // cooling, has finished cooling, or no longer exists.
    const Case cases[] = {
        {"buy: another order in the slot", false, {{52, 5003, 0, {{kEgg, 2}}, {{kGold, 90}}}, slot30}, "Market"},
        {"buy: the slot cooling", false, {{52, 5002, kNow - 10, {{kEgg, 2}}, {{kGold, 200}}}, slot30}, nullptr},
        {"buy: the slot gone", false, {slot30}, "Breakfast"},
        {"clear: the cool-down over", true, {{52, 5002, 0, {{kEgg, 2}}, {{kGold, 200}}}, slot30}, "Bakery"},
        {"clear: the slot gone", true, {slot30}, "Breakfast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A delivery needs an active order, a clear needs a running cool-down; 800 seconds in
        // leaves 1000 to pay for.
        const std::int64_t start = c.clear ? kNow - 800 : 0;
        Install({{kEgg, 1}, {kDiamond, 50}}, {{52, 5002, start, {{kEgg, 2}}, {{kGold, 200}}}, slot30});
        Show();
        if (c.clear) {
            ASSERT_TRUE(Click(At("EmptyContent/CDClearBtn")));
        } else {
            ASSERT_TRUE(Click(At("DeliverBtn")));
        }
        Advance(0.4);
        auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        // The conditional picks the pop-up that belongs to the case. In the clear cases buy may be
        // null and must not be used, which the later uses respect too.
        ASSERT_TRUE(c.clear ? Dialog() && Dialog()->IsDialogOpen() : buy && buy->IsWindowOpen());
        ReloadOwnFarm(Wire({{kEgg, 1}, {kDiamond, 50}}, c.reloaded));
        if (c.clear) {
            Dialog()->ClickSubmit();
        } else {
            buy->BuyBtnClick();
        }
        Advance(0.4);
        // The press closes only the pop-up; the board below must still be open, as checked further
        // down.
        EXPECT_FALSE(c.clear ? Dialog()->IsDialogOpen() : buy->IsWindowOpen()) << "the pop-up closed";
        EXPECT_EQ(Amount(kDiamond), 50);
        EXPECT_EQ(Amount(kEgg), 1);
        (void)peer->WaitFrames(FrameCount() + 1, 0.3);  // time for a frame that should not come
        EXPECT_TRUE(Sent<farm_pb::BuyMaterialReq>(farm_pb::cmdBuyMaterialReq).empty());
        EXPECT_TRUE(Sent<farm_pb::DeliveryOrderReq>(farm_pb::cmdDeliveryOrderReq).empty());
        EXPECT_TRUE(Sent<farm_pb::OrderClearCancelCdReq>(farm_pb::cmdOrderClearCancelCdReq).empty());
        EXPECT_FALSE(Store());
        ASSERT_TRUE(OrderBoard::IsOpen());
        // A null title stands for a slot that is cooling, where the details are replaced by the
        // cool-down panel.
        if (c.title) {
            EXPECT_TRUE(Shown(At("ItemContent")));
            EXPECT_EQ(TextOf(At("ItemContent/Title")), c.title);
        } else {
            EXPECT_FALSE(Shown(At("ItemContent")));
            EXPECT_TRUE(Shown(At("EmptyContent")));
        }
        ExpectOneOrderPerSlot();
        ASSERT_TRUE(Click(At("CloseButton")));
    }
}

// A delivery whose collection of the waiting reward levels the player up into a level with more
// order slots asks for the order list again. The list that comes keeps the delivered order's
// rewards waiting at the cart, once, whether or not it carries them itself.
TEST_F(OrderBoardTest, ANewOrderListAfterALevelUpKeepsTheRewardWaitingAtTheCart) {
    // The waiting reward of 100 of item 10003 lifts the player to level 6, whose order_list_num of
    // 4 is above the 3 of level 5. That difference is what triggers the request for a new list.
    ASSERT_TRUE(UserLevelInfo::LoadText(R"([{"id": 5, "exp": 100, "order_list_num": 3},
        {"id": 6, "exp": 200, "order_list_num": 4}])"));
    struct Case {
        const char* name;
        bool listCarriesIt;
    };
    // Both lists must end the same way: a missing reward is kept from the local list, and one the
    // server sends is not added a second time.
    const Case cases[] = {{"a list without it", false}, {"a list that carries it", true}};
    std::size_t asks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The experience is put back to 0 so that the second case can level up again.
        Install({{kEgg, 3}, {kGold, 10}, {10003, 0}},
                {{52, 5002, 0, {{kEgg, 2}}, {{kGold, 200}}}, {30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}},
                 {0, 5003, 0, {{kMilk, 1}}, {{kGold, 90}}}, {0, 0, 0, {}, {{10003, 100}}}});
        Show();
        ASSERT_TRUE(Click(At("DeliverBtn")));
        ASSERT_EQ(UserInfo::GetLevel(), 6) << "the collected experience";
        // The request is not expected within the click, so some time passes before it is looked
        // for.
        Advance(0.6);
        ASSERT_EQ(Sent<farm_pb::RefreshOrderlistReq>(farm_pb::cmdRefreshOrderlistReq, ++asks).size(), asks);

        farm_pb::RefreshOrderlistRsp list;
        for (auto [id, orderid] : {std::pair{61, 5004}, {52, 5003}, {30, 5001}, {0, 5005}}) {
            auto* o = list.add_orderitems();
            // The last pair has id 0 and stays without a slot, as the new spare order.
            if (id) o->set_id(id);
            o->set_orderid(orderid);
        }
        if (c.listCarriesIt) {
            // An entry with rewards but neither id nor orderid is a delivered order waiting at the
            // cart.
            auto* reward = list.add_orderitems()->add_rewards();
            reward->set_itemid(static_cast<std::int32_t>(kGold));
            reward->set_amount(200);
        }
        Reply(farm_pb::cmdRefreshOrderlistRsp, list);
        // The list's four orders plus one waiting reward. Four would mean the reward was lost, six
        // that it was doubled.
        ASSERT_EQ(Orders().size(), 5u);
        EXPECT_EQ(UserInfo::GetOrderByPos(1)->objId, 61);
        ASSERT_TRUE(UserInfo::IsExistRewardOrder()) << "the delivered order's rewards still wait";
        // Read just before collecting, so the comparison covers this one reward only.
        const std::int64_t gold = Amount(kGold);
        MainScene::CollectOrderReward(Vec2{});
        EXPECT_EQ(Amount(kGold), gold + 200);
        EXPECT_FALSE(UserInfo::IsExistRewardOrder()) << "one reward waited";
    }
}

TEST_F(OrderBoardTest, TheCartsReturnRedrawsTheDetailsOnlyWhileOpen) {
    Install({{kWheat, 1}}, {{30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}}});
    Show();
    EXPECT_EQ(TextOf(At("ItemContent/Materials/2201001/Num")), "1/3");
    UserInfo::InsertItemToBackpack(kWheat, 2);
    // The broadcast redraws the open board at once: 1 + 2 wheat now cover the 3 needed, and the
    // deliver button starts to blink.
    EventHub::Broadcast(CustomMsgId::cmdOrderStatusChange);
    EXPECT_EQ(TextOf(At("ItemContent/Materials/2201001/Num")), "3/3");
    EXPECT_TRUE(UiFuncUtil::IsFlickering(Node(At("DeliverBtn"))));
    ASSERT_TRUE(Click(At("CloseButton")));
    UserInfo::InsertItemToBackpack(kWheat, 2);
    EventHub::Broadcast(CustomMsgId::cmdOrderStatusChange);
    // The player owns 5 wheat by now, but the text keeps its old 3/3, which shows that a closed
    // board ignores the message.
    EXPECT_EQ(TextOf(At("ItemContent/Materials/2201001/Num")), "3/3");
}

TEST_F(OrderBoardTest, DuringTheGuideThereIsNoCloseOrGiveUp) {
    Install({{kEgg, 5}}, {{52, 5002, 0, {{kEgg, 2}}, {{kGold, 200}}}, {0, 5003, 0, {}, {}}});
    // Without tutorial records the player counts as still being in the guide.
    UserInfo::GetUserData()->tutorialdata.clear();
    Show();
    EXPECT_FALSE(Shown(At("CloseButton")));
    EXPECT_FALSE(Shown(At("GiveUpBtn")));
    // Calling the method directly shows that hiding the button is not the only barrier; a refused
    // close must also leave the pop-up count at 1.
    Board()->HidePanel();
    EXPECT_TRUE(OrderBoard::IsOpen()) << "the close is refused";
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    // The only way out is a delivery.
    ASSERT_TRUE(Click(At("DeliverBtn")));
    EXPECT_FALSE(OrderBoard::IsOpen());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    // The delivery records the step as done, so the guide can move on.
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::OrderPanel), 2);
}

TEST_F(OrderBoardTest, ShowingTwiceAndClosingOnceLeavesNoPopUpCounted) {
    Install({}, {{30, 5001, 0, {{kWheat, 3}}, {{kGold, 120}}}});
    Show();
    Show();
    // A second show of an open board must not count again, because the single close takes off just
    // one.
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    ASSERT_TRUE(Click(At("CloseButton")));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    // Closing drops the selection, so the next show starts from position 1 again and holds no old
    // order.
    EXPECT_FALSE(Board()->Selected());
    Show();
    EXPECT_EQ(Board()->SelectedPos(), 1);
    ASSERT_TRUE(Click(At("CloseButton")));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

}  // namespace
