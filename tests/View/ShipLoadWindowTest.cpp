// The ship loading window: the totals and the time bonus, the boxes by state, loads and help
// completed on the box their request named, the friend-help push and the departure, on small
// tables and a manual clock.
#include "View/ShipLoadWindow.h"

#include <gtest/gtest.h>

#include "Data/GolbalDataInfo.h"
#include "Data/UserLevelInfo.h"
#include "Support/PlayerState.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/InterfaceToast.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "platform/PlatformLog.h"

namespace {

// Ends in a slash, so node names are appended directly.
constexpr const char* kContent = "PopUpRoot/ShipLoadWindow/Content/";
constexpr std::int64_t kExp = 10003, kPoints = 10005, kFriend = 20001;

// Filled by position, with what is left out staying 0, so {905, 0} is a box without goods or
// rewards. The states used here are 0 for a box to be filled, 1 for help asked, 2 for loaded by
// the owner and 3 for loaded as help.
struct BoxSpec {
    std::int64_t objid = 0, state = 0, item = 0, amount = 0, gold = 0, exp = 0;
};

class ShipLoadTest : public TradingFixture {
protected:
    void SetUp() override {
        TradingFixture::SetUp();
        // Loading lasts 28800 s, or 8 hours, and the trip 14400 s, or 4 hours. Gold and experience
        // sums are divided by 10, the points come from the gold total divided by 5, and each
        // started hour left adds a tenth.
        ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"boat_order_loading_goods_time": 28800, "boat_order_arrival_time": 14400,
            "boat_order_full_load_reward_param": 10, "boat_order_point_param": 5, "boat_order_time_reward_param": 0.1,
            "boat_order_help_num": 2, "system_npc_id": 100000})"));
        // The 6 is what the tests expect in the detail's points and as the credit for loading a
        // help-asked box.
        ASSERT_TRUE(UserLevelInfo::LoadText(R"([{"id": 5, "exp": 100000, "boat_point": 6}])"));
        PlayerState::LoadTexts({{"shipload_help_button", "Help {0}/{1}"}, {"shipload_already_help", "Asked"},
                                {"shipload_dialog_title", "Sail"}, {"shipload_dialog_content", "Empty ship, back in {0}"},
                                {"cd_time_sec", "{0}s"}, {"cd_time_min_sec", "{0}m{1}s"}, {"cd_time_hour_min", "{0}h{1}m"}});
    }

    static farm_pb::boatorderdata Wire(const std::vector<BoxSpec>& boxes, std::int64_t starttime, int helps = 0) {
        farm_pb::boatorderdata w;
        w.set_starttime(static_cast<std::int32_t>(starttime));
        // In state 11 the ship takes loads; a test below sets 10 for a ship that has left.
        w.set_boatstate(11);
        w.set_helps(helps);
        for (const BoxSpec& b : boxes) {
            auto* box = w.add_orders();
            box->set_objid(static_cast<std::int32_t>(b.objid));
            box->set_state(static_cast<std::int32_t>(b.state));
            // Item 0 leaves the materials empty, which gives a box that cannot be loaded. The two
            // rewards are added in any case, with amount 0 if the spec names none.
            if (b.item) {
                box->add_materials()->set_itemid(static_cast<std::uint32_t>(b.item));
                box->mutable_materials(0)->set_amount(static_cast<std::uint32_t>(b.amount));
            }
            for (auto [item, amount] : {std::pair{kGold, b.gold}, std::pair{kExp, b.exp}}) {
                auto* r = box->add_rewards();
                r->set_itemid(static_cast<std::uint32_t>(item));
                r->set_amount(static_cast<std::uint32_t>(amount));
            }
        }
        return w;
    }
    // The own farm with that ship (loading started `sinceStart` seconds ago), the window open.
    void OpenOwn(const std::vector<BoxSpec>& boxes, std::int64_t sinceStart = 600, int helps = 0,
                 std::vector<std::pair<std::int64_t, std::int64_t>> backpack = {{kWheat, 50}, {kEgg, 50}}) {
        // Installs a fresh own record, so a second opening within one test starts again from the
        // given backpack and without earlier credits.
        InstallOwn(backpack, {});
        UserInfo::SetBoatorderdata(Wire(boxes, kNow - sinceStart, helps), kOwnUid);
        Open();
    }
    // A friend's farm with that ship on screen, the window open.
    void OpenVisited(const std::vector<BoxSpec>& boxes) {
        InstallOwn({{kWheat, 50}}, {});
        UserDataPtr farm = Visit(kFriend, {});
        // Filed under the friend's uid, so the ship belongs to the visited record while the
        // player's own backpack still pays for the goods.
        UserInfo::SetBoatorderdata(Wire(boxes, kNow - 600), kFriend);
        Open();
    }
    static void Open() {
        UIPage::ShowPage(ShipLoadWindow::kPageName, &ShipLoadWindow::LoadFinish);
        Advance(0.4);
        ShipLoadWindow::SetInfo();  // as the look-up reply does
    }
    // A tile is named after its box's objid and state, as in 901_0, and the name changes when the
    // box is redrawn. The path is therefore looked up by index on each call and should not be kept
    // across a reply.
    static std::string Tile(int index, const std::string& part = "") {
        SceneObject* list = Node(std::string(kContent) + "Boxes/List");
        if (!list || static_cast<std::size_t>(index) >= list->ChildCount()) return "<none>";
        return std::string(kContent) + "Boxes/List/" + list->Child(static_cast<std::size_t>(index))->Name() +
               (part.empty() ? "" : "/" + part);
    }
    static std::string TileName(int index) {
        SceneObject* n = Node(Tile(index));
        return n ? n->Name() : "<none>";
    }
    static bool Select(int index) { return Click(Tile(index)); }
    // Gives a borrowed pointer into the record's orders, or null if the ship has no such box. It
    // must not be used after the record or its orders are replaced.
    static BoatBox* Box(UserData& record, std::int64_t objid) {
        for (auto& b : record.boatorderdata->orders)
            if (b->objid == objid) return b.get();
        return nullptr;
    }
    static BoatBox* OwnBox(std::int64_t objid) { return Box(*UserInfo::GetUserData(), objid); }
    // Stands for the reply to a load, with the owner and box of its request. The action says
    // LoadOwn even for a help-asked box, which still ends in state 3.
    static void LoadReply(std::int64_t objid, std::int64_t owner = kOwnUid) {
        ShipLoadWindow::UpdateItem(BoatBoxAction{BoatUpdateType::LoadOwn, owner, objid});
    }
};

TEST_F(ShipLoadTest, TotalsAndTheTimeBonus) {
    BoatOrderData ship;
    for (std::int64_t gold : {100, 150, 75}) {
        auto box = std::make_unique<BoatBox>();
        box->state = gold == 100 ? 2 : 0;  // loaded or not, every box counts
        // Experience is a fifth of the gold: 20, 30 and 15 make 65. The points are taken from the
        // rounded gold total of 33, not from the raw 325.
        box->rewards = {{kGold, gold}, {kExp, gold / 5}};
        ship.orders.push_back(std::move(box));
    }
    const ShipTotals totals = ShipLoadWindow::FullLoadTotals(ship);
    EXPECT_EQ(totals, (ShipTotals{33, 7, 7}));  // ceil(325 / 10), ceil(65 / 10), ceil(33 / 5)

    struct Case {
        std::int64_t left;
        ShipTotals bonus;
    };
    // The bonus is ceil(started hours x 0.1 x total). One second counts as a full hour, so 33 gold
    // gives ceil(3.3) = 4. At 3601 s the second hour has started: ceil(6.6) = 7 gold and ceil(1.4)
    // = 2 experience. A time that is up or past gives nothing.
    for (const Case& c : {Case{0, {0, 0, 0}}, Case{-5, {0, 0, 0}}, Case{1, {4, 1, 1}}, Case{3600, {4, 1, 1}},
                          Case{3601, {7, 2, 2}}})
        EXPECT_EQ(ShipLoadWindow::TimeBonus(totals, c.left), c.bonus) << c.left << " s left";

    // A missing or zero divisor gives 0 for what it divides; no factor, no bonus.
    ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"boat_order_full_load_reward_param": 0})"));
    EXPECT_EQ(ShipLoadWindow::FullLoadTotals(ship), (ShipTotals{0, 0, 0}));
    // Loading replaces the whole table, so the points divisor and the time factor are missing now:
    // gold and experience are computed, while the points and the bonus fall to 0.
    ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"boat_order_full_load_reward_param": 10})"));
    EXPECT_EQ(ShipLoadWindow::FullLoadTotals(ship), (ShipTotals{33, 7, 0}));
    EXPECT_EQ(ShipLoadWindow::TimeBonus(totals, 100), (ShipTotals{0, 0, 0}));
    EXPECT_TRUE(PlatformLog::Contains("boat_order_point_param"));
}

TEST_F(ShipLoadTest, TilesShowTheirBoxAndAVisitedFarmGreysWhatItCannotFill) {
    OpenOwn({{901, 0, kWheat, 3, 100}, {902, 1, kEgg, 2, 150}, {903, 2, kWheat, 1, 75}, {904, 3, kEgg, 1, 10}, {905, 0}});
    EXPECT_EQ(TileName(0), "901_0");
    EXPECT_EQ(TileName(4), "905_0");
    EXPECT_TRUE(Shown(Tile(0, "Goods")));
    EXPECT_TRUE(Shown(Tile(1, "HelpMark")));
    EXPECT_FALSE(Shown(Tile(2, "Goods")));
    EXPECT_TRUE(Shown(Tile(3, "Helper")));
    EXPECT_FALSE(Shown(Tile(4, "Goods"))) << "a box without goods shows none";
    EXPECT_FALSE(Grey(Tile(0, "Empty")));
    EXPECT_TRUE(Shown(std::string(kContent) + "Totals"));
    // The five boxes hold 100 + 150 + 75 + 10 + 0 = 335 gold, and 335 / 10 is rounded up to 34.
    EXPECT_EQ(TextOf(std::string(kContent) + "Totals/Gold"), "34");
    EXPECT_TRUE(Grey(std::string(kContent) + "SetSailBtn")) << "a mixed load cannot sail";

    // Loaded boxes do not open; one without goods cannot be loaded.
    ASSERT_TRUE(Select(2));
    EXPECT_FALSE(Shown(std::string(kContent) + "Detail"));
    // The box without goods can be selected, yet neither the load nor the departure of a mixed
    // ship may send anything. The wait after the presses gives a wrong frame time to arrive before
    // the count is checked.
    ASSERT_TRUE(Select(4));
    ShipLoadWindow::ClickLoad();
    ShipLoadWindow::ClickSetSail();
    ASSERT_TRUE(WaitFrames(1));
    Advance(0.4);
    EXPECT_EQ(FrameCount(), 1u) << "only the look-up";

    ShipLoadWindow::HidePanel();
    OpenVisited({{911, 0, kWheat, 3, 100}, {912, 1, kWheat, 2, 150}});
    EXPECT_EQ(TileName(1), "912_1");
    EXPECT_TRUE(Grey(Tile(0, "Empty")));
    EXPECT_TRUE(Grey(Tile(0, "Goods/Icon")));
    EXPECT_FALSE(Shown(std::string(kContent) + "Totals"));
    EXPECT_FALSE(Shown(std::string(kContent) + "SetSailBtn"));
    ASSERT_TRUE(Select(0));
    EXPECT_FALSE(Shown(std::string(kContent) + "Detail")) << "a visitor fills help-asked boxes only";
    ASSERT_TRUE(Select(1));
    EXPECT_TRUE(Shown(std::string(kContent) + "Detail"));
    EXPECT_FALSE(Shown(std::string(kContent) + "Detail/HelpBtn"));
    EXPECT_EQ(TextOf(std::string(kContent) + "Detail/Points"), "6");
    // Held against needed: the 50 wheat come from the player's own backpack, not from the
    // friend's.
    EXPECT_EQ(TextOf(std::string(kContent) + "Detail/GoodsCount"), "50/2");
}

// A reply is matched by the objid it carries, not by the tile selected when it arrives. Goods and
// rewards move only when the box changes state, so a repeated reply finds the box loaded and
// changes nothing.
TEST_F(ShipLoadTest, AReplyCompletesTheBoxItsRequestNamedOnce) {
    OpenOwn({{901, 0, kWheat, 3, 100, 20}, {902, 0, kEgg, 4, 150, 30}});
    ASSERT_TRUE(Select(0));
    ShipLoadWindow::ClickLoad();
    auto sent = Sent<farm_pb::BoatLoadgoodsReq>(farm_pb::cmdBoatLoadgoodsReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].uid(), kOwnUid);
    EXPECT_EQ(sent[0].objid(), 901);
    EXPECT_EQ(ShipLoadWindow::PendingOperation(), BoatUpdateType::LoadOwn);
    EXPECT_EQ(Amount(kWheat), 50) << "nothing moves before the reply";
    ASSERT_TRUE(Select(1));  // B is selected when A's reply comes

    LoadReply(901);
    EXPECT_EQ(OwnBox(901)->state, 2);
    EXPECT_EQ(OwnBox(902)->state, 0);
    EXPECT_EQ(Amount(kWheat), 47);
    EXPECT_EQ(Amount(kEgg), 50);
    EXPECT_EQ(Amount(kGold), 100);
    EXPECT_EQ(Amount(kExp), 20);
    EXPECT_EQ(TileName(0), "901_2");
    EXPECT_EQ(TileName(1), "902_0");
    EXPECT_TRUE(Shown(std::string(kContent) + "Detail")) << "B's detail stays";

    LoadReply(901);  // the same reply again
    EXPECT_EQ(Amount(kWheat), 47);
    EXPECT_EQ(Amount(kGold), 100);

    // A reply after the close still completes its box, in the own record.
    ShipLoadWindow::ClickLoad();
    ShipLoadWindow::HidePanel();
    EXPECT_EQ(ShipLoadWindow::PendingOperation(), BoatUpdateType::Idle);
    LoadReply(902);
    EXPECT_EQ(OwnBox(902)->state, 2);
    EXPECT_EQ(Amount(kEgg), 46);
    EXPECT_EQ(Amount(kGold), 250);

    // The owner's record gone: logged, nothing applied.
    LoadReply(902, 55555);
    EXPECT_TRUE(PlatformLog::Contains("the ship of 55555 is not held"));
}

TEST_F(ShipLoadTest, MissingGoodsAreBoughtBeforeTheLoadIsSent) {
    // One wheat is held of the three needed, and the diamonds are there to pay for the rest, so
    // the press has to open the buy pop-up and send nothing yet.
    OpenOwn({{901, 0, kWheat, 3, 100}}, 600, 0, {{kWheat, 1}, {kDiamond, 100}});
    ASSERT_TRUE(Select(0));
    ShipLoadWindow::ClickLoad();
    Advance(0.4);
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(buy && buy->IsWindowOpen());
    EXPECT_TRUE(Sent<farm_pb::BoatLoadgoodsReq>(farm_pb::cmdBoatLoadgoodsReq).empty());
    ASSERT_TRUE(Click("PopUpRoot/MaterialBuyWindow/Content/BuyBtn"));
    // The purchase goes on to the load by itself, for the box that was selected, without a second
    // press.
    const auto sent = Sent<farm_pb::BoatLoadgoodsReq>(farm_pb::cmdBoatLoadgoodsReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].objid(), 901);
}

// The buy pop-up of a load left open while a friend loads that box or the ship leaves: the buy
// takes no diamonds and sends no load; the same for a load pressed on a tile drawn before.
TEST_F(ShipLoadTest, GoodsAreNotBoughtForABoxNoLongerToBeLoaded) {
    struct Case {
        const char* name;
        bool beforeThePress;  // the change comes before the load is pressed
        // A plain function pointer is enough because the lambdas capture nothing. They look the
        // ship up when called, which is needed since each round installs a new record.
        void (*change)();
    };
    const Case cases[] = {
        {"loaded by a friend", false, [] { OwnBox(902)->state = 3; }},
        {"the ship left", false, [] { UserInfo::GetBoatorderdata()->boatstate = 10; }},
        {"loaded before the press", true, [] { OwnBox(902)->state = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenOwn({{901, 0, kWheat, 3, 100}, {902, 1, kEgg, 2, 150}}, 600, 0, {{kEgg, 1}, {kDiamond, 100}});
        ASSERT_TRUE(Select(1));
        if (c.beforeThePress) c.change();
        ShipLoadWindow::ClickLoad();
        Advance(0.4);
        auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        if (!c.beforeThePress) {
            ASSERT_TRUE(buy && buy->IsWindowOpen());
            c.change();
            ASSERT_TRUE(Click("PopUpRoot/MaterialBuyWindow/Content/BuyBtn"));
        }
        // The page object can remain from an earlier round after its window has closed, so the
        // check is whether it is open, not whether it exists.
        EXPECT_FALSE(buy && buy->IsWindowOpen());
        EXPECT_EQ(Amount(kDiamond), 100);
        EXPECT_EQ(Amount(kEgg), 1);
        EXPECT_TRUE(Sent<farm_pb::BoatLoadgoodsReq>(farm_pb::cmdBoatLoadgoodsReq).empty());
        ShipLoadWindow::HidePanel();
        Advance(0.4);
    }
}

// The buy pop-up for a friend's box left open while the farm on screen becomes the own one (the
// way home when the phone pauses the game, or of a reconnect): nothing is bought, and the window
// under it, drawn again with the own ship's boxes, loads the ship it shows.
TEST_F(ShipLoadTest, ABuyRefusedAfterTheWayHomeLeavesAWindowThatLoadsTheShipItShows) {
    InstallOwn({{kWheat, 50}, {kDiamond, 100}}, {});
    UserInfo::SetBoatorderdata(Wire({{901, 0, kWheat, 3, 100}}, kNow - 600), kOwnUid);
    Visit(kFriend, {});
    // The box needs 60 wheat and the player holds 50, so the load goes through the buy pop-up. The
    // own ship's box needs only 3 and can be loaded straight away later.
    UserInfo::SetBoatorderdata(Wire({{911, 1, kWheat, 60, 150}}, kNow - 600), kFriend);
    Open();
    ASSERT_EQ(TileName(0), "911_1");
    ASSERT_TRUE(Select(0));
    ShipLoadWindow::ClickLoad();
    Advance(0.4);
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(buy && buy->IsWindowOpen());
    UserInfo::SetCurUserData(UserInfo::GetUserData());  // the way home
    ASSERT_TRUE(Click("PopUpRoot/MaterialBuyWindow/Content/BuyBtn"));
    EXPECT_FALSE(buy->IsWindowOpen());
    EXPECT_EQ(Amount(kDiamond), 100);
    ASSERT_TRUE(ShipLoadWindow::IsActive());
    // The refused purchase has to redraw the window from the farm now on screen. With the old tile
    // left in place, the next press would name box 911, which the own ship does not have.
    ASSERT_EQ(TileName(0), "901_0") << "the own ship drawn";
    ASSERT_TRUE(Select(0));
    ShipLoadWindow::ClickLoad();
    const auto sent = Sent<farm_pb::BoatLoadgoodsReq>(farm_pb::cmdBoatLoadgoodsReq, 1);
    ASSERT_EQ(sent.size(), 1u) << "the own box it shows is loaded";
    EXPECT_EQ(sent[0].uid(), kOwnUid);
    EXPECT_EQ(sent[0].objid(), 901);
}

TEST_F(ShipLoadTest, HelpIsAskedForEmptyBoxesUpToTheLimit) {
    // One of the two helps is already used, so exactly one more request is allowed.
    OpenOwn({{901, 0, kWheat, 3, 100}, {902, 1, kEgg, 2, 150}, {903, 0, kEgg, 2, 150}}, 600, 1);
    ASSERT_TRUE(Select(0));
    EXPECT_EQ(TextOf(std::string(kContent) + "Detail/HelpBtn/Text"), "Help 1/2");
    EXPECT_FALSE(Grey(std::string(kContent) + "Detail/HelpBtn"));
    ASSERT_TRUE(Click(std::string(kContent) + "Detail/HelpBtn"));
    auto sent = Sent<farm_pb::BoatAskHelpReq>(farm_pb::cmdBoatAskHelpReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].objid(), 901);

    // The reply, not the press, marks the box and raises the help count from 1 to 2. That uses up
    // the limit, so the button turns grey.
    ShipLoadWindow::UpdateItem(BoatBoxAction{BoatUpdateType::AskHelp, kOwnUid, 901});
    EXPECT_EQ(OwnBox(901)->state, 1);
    EXPECT_EQ(UserInfo::GetBoatorderdata()->helps, 2);
    EXPECT_EQ(TileName(0), "901_1");
    EXPECT_EQ(TextOf(std::string(kContent) + "Detail/HelpBtn/Text"), "Help 2/2");
    EXPECT_TRUE(Grey(std::string(kContent) + "Detail/HelpBtn"));
    ShipLoadWindow::UpdateItem(BoatBoxAction{BoatUpdateType::AskHelp, kOwnUid, 901});
    EXPECT_EQ(UserInfo::GetBoatorderdata()->helps, 2) << "a box already asked counts once";

    // At the limit nothing is sent.
    ASSERT_TRUE(Select(2));
    ShipLoadWindow::ClickHelp();
    // Below it, a box that already asked shows the toast.
    UIPage::ShowPage(InterfaceToast::kPageName, &InterfaceToast::LoadFinish);
    Advance(0.2);
    // The count is set back so that the press gets past the limit and reaches the check of the
    // box's own state.
    UserInfo::GetBoatorderdata()->helps = 0;
    ASSERT_TRUE(Select(1));
    ShipLoadWindow::ClickHelp();
    Advance(0.2);
    // Still the single request from the start: neither the press at the limit nor the one on a box
    // already asked has sent another.
    EXPECT_EQ(Sent<farm_pb::BoatAskHelpReq>(farm_pb::cmdBoatAskHelpReq).size(), 1u);
    auto* toast = UIPage::FindPage<InterfaceToast>(InterfaceToast::kPageName);
    SceneObject* text = toast ? toast->ToastText() : nullptr;
    ASSERT_TRUE(text && text->ActiveSelf());
    EXPECT_EQ(text->GetComponent<Text>()->text, "Asked");
}

TEST_F(ShipLoadTest, LoadingAHelpAskedBoxMakesThePlayerItsHelper) {
    // The owner loads an own help-asked box.
    OpenOwn({{901, 1, kWheat, 3, 100, 20}});
    ASSERT_TRUE(Select(0));
    ShipLoadWindow::ClickLoad();
    // The pending operation follows the box's state at the press: a help-asked box counts as
    // helped even when its owner loads it, which brings the helper entry and the 6 points on top
    // of the box's rewards.
    EXPECT_EQ(ShipLoadWindow::PendingOperation(), BoatUpdateType::LoadHelped);
    LoadReply(901);
    EXPECT_EQ(OwnBox(901)->state, 3);
    EXPECT_EQ(OwnBox(901)->helper.uid, kOwnUid);
    EXPECT_EQ(Amount(kPoints), 6);
    EXPECT_EQ(Amount(kGold), 100);
    EXPECT_TRUE(Shown(Tile(0, "Helper")));
    EXPECT_TRUE(PlatformLog::Contains("MainScene.SetShipHelpTip"));
    ShipLoadWindow::HidePanel();

    // A visitor loads the friend's help-asked box: the friend's record changes.
    OpenVisited({{911, 1, kWheat, 2, 150, 10}});
    ASSERT_TRUE(Select(0));
    ShipLoadWindow::ClickLoad();
    // Frames add up over the whole test, so the second one is the visitor's. Its uid names the
    // owner of the ship, not the player who loads.
    const auto sent = Sent<farm_pb::BoatLoadgoodsReq>(farm_pb::cmdBoatLoadgoodsReq, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].uid(), kFriend);
    LoadReply(911, kFriend);
    // Two records change: the box and its helper in the friend's, the goods and rewards in the
    // player's own, where 50 - 2 leaves 48 wheat.
    BoatBox* box = Box(*UserInfo::GetCurUserData(), 911);
    EXPECT_EQ(box->state, 3);
    EXPECT_EQ(box->helper.uid, kOwnUid);
    EXPECT_EQ(Amount(kWheat), 48);
    EXPECT_EQ(Amount(kGold), 150);
    EXPECT_EQ(Amount(kPoints), 6);
    EXPECT_EQ(TileName(0), "911_3");
}

TEST_F(ShipLoadTest, TheFriendHelpPushRedrawsTheTileOfItsBox) {
    OpenOwn({{901, 1, kWheat, 3, 100}, {902, 1, kEgg, 2, 150}});
    ShipLoadWindow::HidePanel();  // also while the window is hidden
    UserBase helper{kFriend, 9, 4, "Friend"};
    OwnBox(902)->state = 3;  // the push handler changed the record
    // The event stores the helper and redraws the tile by objid. It credits nothing, since the
    // rewards go to the player who did the loading.
    ShipLoadWindow::BoatHelpBoxEvent(902, helper);
    EXPECT_EQ(TileName(1), "902_3");
    EXPECT_EQ(OwnBox(902)->helper.uid, kFriend);
    EXPECT_EQ(Amount(kGold), 0) << "nothing is credited";
    ShipLoadWindow::BoatHelpBoxEvent(999, helper);  // no tile carries it
    EXPECT_EQ(TileName(0), "901_1");
}

TEST_F(ShipLoadTest, SettingSailAsksForAnEmptyShipAndSendsAFullOne) {
    // Asking for help loads nothing, so states 0 and 1 together still make an empty ship. It may
    // sail, but only after the dialog is confirmed.
    OpenOwn({{901, 0, kWheat, 3, 100}, {902, 1, kEgg, 2, 150}});
    EXPECT_FALSE(Grey(std::string(kContent) + "SetSailBtn"));
    ASSERT_TRUE(Click(std::string(kContent) + "SetSailBtn"));
    Advance(0.4);
    auto* dialog = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
    ASSERT_TRUE(dialog && dialog->IsDialogOpen());
    // The return time is the 14400 s of the trip, written as hours and minutes.
    EXPECT_EQ(TextOf("PopUpRoot/DialogPanel/Panel/TextBg/ContentText"), "Empty ship, back in 4h0m");
    EXPECT_TRUE(Sent<farm_pb::BoatRequestLeaveReq>(farm_pb::cmdBoatRequestLeaveReq).empty());
    dialog->ClickSubmit();
    EXPECT_EQ(Sent<farm_pb::BoatRequestLeaveReq>(farm_pb::cmdBoatRequestLeaveReq, 1).size(), 1u);

    // The empty ship leaves without credit.
    ShipLoadWindow::SetSailPlay();
    EXPECT_FALSE(ShipLoadWindow::IsActive());
    EXPECT_EQ(Amount(kGold), 0);
    EXPECT_TRUE(PlatformLog::Contains("MainScene.ShowShipOutAnim"));

    OpenOwn({{901, 2, kWheat, 3, 100}, {902, 3, kEgg, 2, 150}});
    ASSERT_TRUE(Click(std::string(kContent) + "SetSailBtn"));
    // The first request came from the confirmed dialog; the second goes out on the press itself,
    // without asking again.
    EXPECT_EQ(Sent<farm_pb::BoatRequestLeaveReq>(farm_pb::cmdBoatRequestLeaveReq, 2).size(), 2u) << "a full ship at once";
}

// Departure of a full ship: totals 33 gold, 7 experience, 7 points; loading started 600 s
// ago, so 28200 s (8 started hours) are left: bonus ceil(8 x 0.1 x X).
class ShipDepartureTest : public ShipLoadTest {
protected:
    void OpenFull(std::int64_t sinceStart = 600) {
        // Gold is ceil(325 / 10) = 33, experience ceil(65 / 10) = 7 and points ceil(33 / 5) = 7.
        // With 8 started hours left the bonuses are ceil(26.4) = 27, ceil(5.6) = 6 and 6, which
        // makes the credit 60, 13 and 13.
        OpenOwn({{901, 2, kWheat, 3, 100, 30}, {902, 3, kEgg, 2, 150, 20}, {903, 2, kEgg, 1, 75, 15}}, sinceStart);
    }
    // Compares whole balances, not differences, so it relies on OpenFull having installed a record
    // without gold, experience or points.
    void ExpectCredited(std::int64_t gold, std::int64_t exp, std::int64_t points) {
        EXPECT_EQ(Amount(kGold), gold);
        EXPECT_EQ(Amount(kExp), exp);
        EXPECT_EQ(Amount(kPoints), points);
    }
};

TEST_F(ShipDepartureTest, TheCountUpEndsInOneCreditOfTheTotalsWithTheBonus) {
    OpenFull();
    ShipLoadWindow::SetSailPlay();
    EXPECT_TRUE(ShipLoadWindow::IsSetSail());
    // The deadline is cleared at the departure, so the countdown cannot run out and ask for a
    // second one during the count-up.
    EXPECT_EQ(ShipLoadWindow::Deadline(), 0);
    // r = 0.10: ceil(33 + 27 x 0.1)
    EXPECT_EQ(TextOf(std::string(kContent) + "Totals/Gold"), "36");
    Advance(1.0);
    ExpectCredited(0, 0, 0);
    // At 1.85 s the shown total has reached its end value, but the credit is still to come:
    // display and record are separate steps.
    Advance(0.85);
    EXPECT_EQ(TextOf(std::string(kContent) + "Totals/Gold"), "60");
    EXPECT_EQ(TextOf(std::string(kContent) + "Time"), "");
    ExpectCredited(0, 0, 0);
    Advance(0.5);
    ExpectCredited(60, 13, 13);
    EXPECT_FALSE(ShipLoadWindow::IsActive());
    EXPECT_FALSE(ShipLoadWindow::IsSetSail());
    EXPECT_TRUE(PlatformLog::Contains("MainScene.ShowShipOutAnim"));
    // Extra time after the close, to show that no leftover step of the count-up credits again.
    Advance(2);
    ExpectCredited(60, 13, 13);
}

TEST_F(ShipDepartureTest, AClosedOrClosingWindowCreditsAtOnceAndOnce) {
    // Closed before the reply: at once, in full.
    OpenFull();
    ShipLoadWindow::HidePanel();
    ShipLoadWindow::SetSailPlay();
    ExpectCredited(60, 13, 13);

    // Closed in the middle of the count-up: the rest at once, nothing later.
    OpenFull();
    ShipLoadWindow::SetSailPlay();
    Advance(0.5);
    // Hiding the window stops the count-up, so it has to pay out the full amount itself; otherwise
    // the player would lose the credit by closing early.
    ShipLoadWindow::HidePanel();
    ExpectCredited(60, 13, 13);
    Advance(3);
    ExpectCredited(60, 13, 13);
}

TEST_F(ShipDepartureTest, NoLoadingTimeLeftMeansNoCountUpAndNoBonus) {
    // Loading started exactly 28800 s ago, so 0 s are left. The opening then neither counts down
    // nor sends the ship off, and the departure pays the bare totals.
    OpenFull(28800);
    EXPECT_EQ(TextOf(std::string(kContent) + "Time"), "") << "a deadline past at the opening starts no countdown";
    Advance(2);
    EXPECT_TRUE(Sent<farm_pb::BoatRequestLeaveReq>(farm_pb::cmdBoatRequestLeaveReq).empty());
    ShipLoadWindow::SetSailPlay();
    EXPECT_EQ(TextOf(std::string(kContent) + "Totals/Gold"), "33");
    // Even without a count-up the credit is not immediate: it is still open at 0.45 s and made by
    // 0.55 s.
    Advance(0.45);
    ExpectCredited(0, 0, 0);
    Advance(0.1);
    ExpectCredited(33, 7, 7);
}

TEST_F(ShipDepartureTest, TheCountdownSendsTheOwnShipOffAtItsDeadline) {
    OpenFull(28800 - 2);
    // Only the animation time moves here and the game clock stands still, so the deadline 2 s
    // ahead is not reached. Moving the clock and then letting the countdown step again is what
    // sends the request.
    Advance(1);
    EXPECT_TRUE(Sent<farm_pb::BoatRequestLeaveReq>(farm_pb::cmdBoatRequestLeaveReq).empty());
    SetClock(kNow + 2);
    Advance(1.1);
    EXPECT_EQ(Sent<farm_pb::BoatRequestLeaveReq>(farm_pb::cmdBoatRequestLeaveReq, 1).size(), 1u);
    EXPECT_EQ(ShipLoadWindow::Deadline(), 0);

    // On a visited farm the countdown ends without sending.
    ShipLoadWindow::HidePanel();
    SetClock(kNow);
    InstallOwn({}, {});
    Visit(kFriend, {});
    // The friend's ship is also 2 s from its deadline, so the same steps as above would send a
    // request if the farm were the player's own. The count of 1 is the earlier one.
    UserInfo::SetBoatorderdata(Wire({{911, 1, kWheat, 2, 150}}, kNow - 28800 + 2), kFriend);
    Open();
    SetClock(kNow + 2);
    Advance(2.1);
    EXPECT_EQ(Sent<farm_pb::BoatRequestLeaveReq>(farm_pb::cmdBoatRequestLeaveReq).size(), 1u);
}

}  // namespace
