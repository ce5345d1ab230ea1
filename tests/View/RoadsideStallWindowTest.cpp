// The roadside stall: tiles by shelf state, the unlock slots, the arrows, the taps, and each
// stall reply with the money it moves, on small tables and a manual clock.
#include "View/RoadsideStallWindow.h"

#include <gtest/gtest.h>

#include "Controller/TimerCtrl.h"
#include "Support/PlayerState.h"
#include "Support/PlayerTextCases.h"
#include "Support/TradingFixture.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "View/ChangGoodsWindow.h"
#include "View/DialogPanel.h"
#include "View/FriendBookWindow.h"
#include "View/GoodsUpWindow.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/Toast.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/UiWidgets.h"

namespace {

constexpr const char* kList = "PopUpRoot/RoadsideStallWindow/Content/ShelfList/";

class StallTest : public TradingFixture {
protected:
    static std::string Tile(const std::string& name, const std::string& part = "") {
        return std::string(kList) + name + (part.empty() ? "" : "/" + part);
    }
    static bool TapTile(const std::string& name) { return Click(Tile(name)); }
};

TEST_F(StallTest, TilesShowTheirShelfByState) {
    InstallOwn({{kGold, 100}}, {
        {1, kWheat, 5, 12, 1, kNow - 3600},  // advert exactly "adtime:i" old: badge shows
        {2, kWheat, 3, 10, 1, kNow - 3601},  // one second on: no badge
        {3, kMilk, 2, 20, 1},                // level 30 goods: locked
        {4, kEgg, 4, 15, 2},                 // sold, the buyer's gold waits
        {5},                                 // idle
    });
    ShowStall();
    EXPECT_EQ(TextOf(Tile("1", "Details/Amount")), "5X");
    EXPECT_EQ(TextOf(Tile("1", "Details/PricePanel/Price")), "60");
    EXPECT_TRUE(Shown(Tile("1", "Details/AdBadge")));
    EXPECT_FALSE(Shown(Tile("2", "Details/AdBadge")));
    EXPECT_TRUE(Shown(Tile("3", "Details/LockPanel")));
    EXPECT_EQ(TextOf(Tile("3", "Details/LockPanel/Text")), "Level 30");
    EXPECT_TRUE(Grey(Tile("3", "Details/Icon")));
    EXPECT_FALSE(Shown(Tile("3", "Details/PricePanel")));
    EXPECT_TRUE(Shown(Tile("4", "Details/SoldPanel")));
    EXPECT_EQ(TextOf(Tile("4", "Details/SoldPanel/Name")), "Buyer");
    EXPECT_EQ(TextOf(Tile("4", "Details/SoldPanel/Total")), "60");
    EXPECT_TRUE(Shown(Tile("5_Idel", "Idle")));
    EXPECT_FALSE(Shown(Tile("5_Idel", "Details")));
    // Five shelves of four "openslot" prices: no diamond slot.
    EXPECT_FALSE(Shown(Tile("DiamondSlot")));
    EXPECT_TRUE(Shown(Tile("FriendSlot")));

    // A visited stall: sold goods grey under the overlay without press feedback, no slots.
    RoadsideStallWindow::HidePanel();
    Visit(20001, {{1, kEgg, 4, 15, 2}, {2}});
    ShowStall();
    EXPECT_TRUE(Shown(Tile("1", "Details/Overlay")));
    EXPECT_TRUE(Grey(Tile("1")));
    EXPECT_EQ(TextOf(Tile("1", "Details/Amount")), "4X");
    EXPECT_FLOAT_EQ(Node(Tile("1"))->GetComponent<UIButton>()->buttonScale, 1.0f);
    EXPECT_FALSE(Shown(Tile("2_Idel", "Idle")));
    EXPECT_FALSE(Shown(Tile("FriendSlot")));
    EXPECT_FALSE(Shown(Tile("DiamondSlot")));
    EXPECT_FALSE(Shown(Tile("3"))) << "the tiles after the last shelf are hidden";
}

TEST_F(StallTest, TheDiamondSlotOffersTheNextShelfAtItsPrice) {
    InstallOwn({{kDiamond, 20}}, {{1}, {2}});
    ShowStall();
    ASSERT_TRUE(Shown(Tile("DiamondSlot")));
    EXPECT_EQ(TextOf(Tile("DiamondSlot", "Price")), "40");
    ASSERT_TRUE(Click(Tile("DiamondSlot")));
    Advance(0.4);
    auto* dialog = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
    ASSERT_TRUE(dialog && dialog->IsDialogOpen());
    dialog->ClickSubmit();  // 20 diamonds are short of 40: the store, nothing sent
    EXPECT_TRUE(Sent<farm_pb::OpenRoadsideshelfReq>(farm_pb::cmdOpenRoadsideshelfReq).empty());
    UserInfo::InsertItemToBackpack(kDiamond, 20);  // exactly the price is enough
    ASSERT_TRUE(Click(Tile("DiamondSlot")));
    Advance(0.4);
    dialog->ClickSubmit();
    const auto sent = Sent<farm_pb::OpenRoadsideshelfReq>(farm_pb::cmdOpenRoadsideshelfReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].shelfid(), 3);
    EXPECT_EQ(Amount(kDiamond), 40) << "nothing is paid before the reply";
}

// The diamond slot's confirm for shelf 3 (40 diamonds), with or without a shelf opened by
// friends arriving while it is open: then shelf 3 is open already and the next one costs 80,
// and the confirm asks for nothing.
class DiamondShelf : public StallTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DiamondShelf, TheConfirmAsksOnlyForAShelfStillToOpen) {
    const bool friendsOpened = GetParam();
    InstallOwn({{kDiamond, 100}}, {{1}, {2}});
    ShowStall();
    ASSERT_TRUE(Click(Tile("DiamondSlot")));
    Advance(0.4);
    auto* dialog = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
    ASSERT_TRUE(dialog && dialog->IsDialogOpen());
    if (friendsOpened) {
        farm_pb::RoadsideshopOpenshelvesEvent push;
        push.set_opencount(1);
        Receive(farm_pb::cmdRoadsideshopOpenshelvesEvent, push);
        ASSERT_TRUE(Node(Tile("3_Idel")));
    }
    dialog->ClickSubmit();
    EXPECT_FALSE(dialog->IsDialogOpen());
    EXPECT_EQ(Amount(kDiamond), 100) << "nothing is paid before the reply";
    if (!friendsOpened) {
        const auto sent = Sent<farm_pb::OpenRoadsideshelfReq>(farm_pb::cmdOpenRoadsideshelfReq, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].shelfid(), 3);
        return;
    }
    EXPECT_EQ(TextOf(Tile("DiamondSlot", "Price")), "80") << "the slot offers the next shelf";
    // Asked again, the confirm names shelf 4; one socket keeps the order, so a request for
    // shelf 3 sent before would have arrived first.
    ASSERT_TRUE(Click(Tile("DiamondSlot")));
    Advance(0.4);
    dialog->ClickSubmit();
    const auto sent = Sent<farm_pb::OpenRoadsideshelfReq>(farm_pb::cmdOpenRoadsideshelfReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].shelfid(), 4);
}

INSTANTIATE_TEST_SUITE_P(Table, DiamondShelf, ::testing::Values(true, false), [](const auto& info) {
    return std::string(info.param ? "FriendsOpenedAShelfMeanwhile" : "StillTheNextShelf");
});

TEST(StallRules, FriendsStillNeeded) {
    struct Case {
        std::int64_t opened, friends, perShelf, shown;
    };
    const Case cases[] = {
        {0, 3, 5, 2}, {1, 3, 5, 2},  // the same for 0 and 1 opened shelves
        {0, 5, 5, 5},                // exactly enough shows a whole shelf's worth
        {1, 7, 5, 3},                // more friends than counted: what the next shelf needs
        {1, 12, 5, 5},               // even the next shelf is covered: a whole shelf's worth
        {2, 0, 5, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoadsideStallWindow::FriendsNeeded(c.opened, c.friends, c.perShelf), c.shown)
            << c.opened << " opened, " << c.friends << " friends";
}

TEST(StallRules, ArrowsLeadByTheFriendCount) {
    using Plan = RoadsideStallWindow::ArrowPlan;
    struct Case {
        const char* name;
        int friends, position;
        bool home, onFirst;
        Plan plan;
    };
    const Case cases[] = {
        {"one friend, at home", 1, 0, true, false, {1, 1, 1}},
        {"one friend, on its stall", 1, 1, false, true, {1, 1, 1}},
        {"two, at home", 2, 0, true, false, {1, 2, 0}},
        {"two, on friend 1", 2, 1, false, true, {2, 2, 2}},
        {"two, on friend 2", 2, 2, false, false, {1, 1, 1}},
        {"five, at home", 5, 0, true, false, {1, 2, 0}},
        {"five, on friend 5", 5, 5, false, false, {4, 1, 5}},
        {"five, on friend 1", 5, 1, false, true, {5, 2, 1}},
        {"five, on friend 3", 5, 3, false, false, {2, 4, 3}},
        {"five, past the end", 5, 7, false, false, {5, 2, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(RoadsideStallWindow::PlanArrows(c.friends, c.position, c.home, c.onFirst), c.plan) << c.name;
}

TEST(StallRules, TileNamesReadBackWithoutThrowing) {
    EXPECT_EQ(RoadsideStallWindow::ParseTileName("3_Idel")->shelf, 3);
    EXPECT_TRUE(RoadsideStallWindow::ParseTileName("3_Idel")->idle);
    EXPECT_FALSE(RoadsideStallWindow::ParseTileName("12")->idle);
    for (const char* bad : {"20001_900004", "3_idel", "", "x", "0", "-2", "99999999999999999999", "3_"})
        EXPECT_EQ(RoadsideStallWindow::ParseTileName(bad).has_value(), false) << bad;
}

TEST_F(StallTest, AVisitedOwnerOutsideTheListKeepsThePositionOfTheLastOpening) {
    InstallOwn({}, {{1}});
    SetFriends(5);
    Visit(20004, {{1}});
    ShowStall();
    EXPECT_EQ(RoadsideStallWindow::FriendPosition(), 4);
    EXPECT_EQ(RoadsideStallWindow::ArrowTargets(), std::make_pair(3, 5));
    RoadsideStallWindow::HidePanel();
    Visit(30000, {{1}});  // not a friend
    ShowStall();
    EXPECT_EQ(RoadsideStallWindow::FriendPosition(), 4);
    EXPECT_EQ(TextOf("PopUpRoot/RoadsideStallWindow/Content/LeftArrow/Name"), "Friend 3");
    EXPECT_EQ(TextOf("PopUpRoot/RoadsideStallWindow/Content/Title"), "Farm 30000's stall");
}

TEST_F(StallTest, AVisitedOwnersFarmNameWithMarkupShowsAsItStandsInTheTitle) {
    // The title text's own markup still shapes it.
    PlayerState::LoadTexts({{"roadsidestall_title", "<color=#ffcc00>{0}</color>'s stall"}});
    InstallOwn({}, {{1}});
    for (std::string_view name : PlayerTextCases::kMarkupNames) {
        SCOPED_TRACE(name);
        Visit(20001, {{1}})->userbase.farmname = std::string(name);
        ShowStall();
        EXPECT_EQ(PlayerTextCases::Shown(Node("PopUpRoot/RoadsideStallWindow/Content/Title")),
                  std::string(name) + "'s stall");
        RoadsideStallWindow::HidePanel();
    }
}

TEST_F(StallTest, EachStallReplyMovesItsMoneyAndRedrawsItsTile) {
    InstallOwn({{kGold, 100}, {kDiamond, 50}}, {{1, kWheat, 5, 12, 2}, {2, kEgg, 3, 10, 1}, {3, kWheat, 2, 8, 1}});
    ShowStall();

    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::CollectIncome, 1});
    EXPECT_EQ(Amount(kGold), 160);
    EXPECT_EQ(OwnShelf(1)->item->itemid, 0);
    EXPECT_TRUE(Node(Tile("1_Idel"))) << "the collected shelf turns idle";

    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::Delete, 2});
    EXPECT_EQ(Amount(kGold), 160);
    EXPECT_EQ(Amount(kEgg), 0) << "withdrawn goods do not come back";
    EXPECT_EQ(OwnShelf(2)->item->state, 0);

    SetClock(kNow + 50);
    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::Advertise, 3});
    EXPECT_EQ(OwnShelf(3)->item->adtime, kNow + 50);
    EXPECT_EQ(UserInfo::GetFarmData()->roadsideshop.lastadtime, kNow + 50);
    EXPECT_TRUE(Shown(Tile("3", "Details/AdBadge")));

    // The unlock reply pays the price of the shelf it opened.
    UserInfo::AddRoadsideShopSlot(0, 2);
    RoadsideStallWindow::OpenRoadsideshelf(4);
    EXPECT_EQ(Amount(kDiamond), 0) << "shelf 4 costs 80, whatever the slot showed";
    EXPECT_TRUE(Node(Tile("4_Idel")));
    EXPECT_EQ(RoadsideStallWindow::GetOperationType(), StallOperationType::None);
}

TEST_F(StallTest, TwoCollectsInFlightCreditTheirOwnShelves) {
    InstallOwn({{kGold, 0}}, {{1, kWheat, 5, 12, 2}, {2, kEgg, 3, 10, 2}});
    ShowStall();
    ASSERT_TRUE(TapTile("1"));
    ASSERT_TRUE(TapTile("2"));
    const auto sent = Sent<farm_pb::ReceiveRoadsideshopIncomeReq>(farm_pb::cmdReceiveRoadsideshopIncomeReq, 2);
    ASSERT_EQ(sent.size(), 2u);
    // Shelf 2 was tapped last; the first reply still completes shelf 1.
    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::CollectIncome, sent[0].shelfid()});
    EXPECT_EQ(Amount(kGold), 60);
    EXPECT_EQ(OwnShelf(2)->item->state, 2);
    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::CollectIncome, sent[1].shelfid()});
    EXPECT_EQ(Amount(kGold), 90);
}

TEST_F(StallTest, APurchaseMovesWhatItBoughtAndMarksOnlyItsOwnersStall) {
    InstallOwn({{kGold, 500}}, {{1}});
    UserDataPtr first = Visit(20001, {{1, kWheat, 5, 12, 1, 0, 1, 9001}});
    ShowStall();
    ASSERT_TRUE(TapTile("1"));
    const auto sent = Sent<farm_pb::BuygoodsReq>(farm_pb::cmdBuygoodsReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].uid(), 20001);
    EXPECT_EQ(sent[0].objid(), 9001);
    EXPECT_EQ(Amount(kGold), 500) << "nothing moves before the reply";

    // The arrows moved on to another friend whose shelf 1 holds other goods.
    RoadsideStallWindow::HidePanel();
    UserDataPtr second = Visit(20002, {{1, kEgg, 2, 30, 1, 0, 1, 9002}});
    ShowStall();
    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::Buy, 1, 20001, 9001});
    EXPECT_EQ(Amount(kGold), 440);
    EXPECT_EQ(Amount(kWheat), 5);
    EXPECT_EQ(second->farmdata.roadsideshop.roadsideshop[0]->item->state, 1);
    EXPECT_FALSE(Grey(Tile("1"))) << "the other stall's tile stays as it was";
    EXPECT_EQ(first->farmdata.roadsideshop.roadsideshop[0]->item->state, 1) << "that stall is no longer on screen";

    // On the owner's stall the shelf is sold to the player.
    RoadsideStallWindow::HidePanel();
    UserInfo::SetCurUserData(first);
    ShowStall();
    ASSERT_TRUE(TapTile("1"));
    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::Buy, 1, 20001, 9001});
    EXPECT_EQ(first->farmdata.roadsideshop.roadsideshop[0]->item->state, 2);
    EXPECT_EQ(first->farmdata.roadsideshop.roadsideshop[0]->item->buyer->uid, kOwnUid);
    EXPECT_TRUE(Shown(Tile("1", "Details/Overlay")));
    // A reply for a purchase that is not in flight moves nothing.
    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::Buy, 1, 20001, 9001});
    EXPECT_EQ(Amount(kGold), 380);
}

TEST_F(StallTest, AFullStorageRefusesBothPurchaseRoads) {
    for (std::int64_t gold : {500, 10}) {  // enough gold, then too little (the gold pop-up road)
        SCOPED_TRACE(gold);
        InstallOwn({{kGold, gold}, {kWheat, 98}}, {{1}});
        Visit(20001, {{1, kWheat, 5, 12, 1}});
        ShowStall();
        ASSERT_TRUE(TapTile("1"));
        Advance(0.4);
        EXPECT_EQ(Toast::BannerText(), "Full");
        const auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        EXPECT_FALSE(buy && buy->IsWindowOpen());
        RoadsideStallWindow::HidePanel();
        UserInfo::Clear();
    }
    HostLoop::StepFrames(5);
    EXPECT_TRUE(Sent<farm_pb::BuygoodsReq>(farm_pb::cmdBuygoodsReq).empty());
}

TEST_F(StallTest, TheGoldPopUpRoadBuysOnceTheMissingGoldIsPaid) {
    InstallOwn({{kGold, 10}, {kDiamond, 100}}, {{1}});
    Visit(20001, {{1, kWheat, 5, 12, 1, 0, 1, 9001}});
    ShowStall();
    ASSERT_TRUE(TapTile("1"));
    Advance(0.4);
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(buy && buy->IsWindowOpen());
    buy->BuyBtnClick();
    ASSERT_EQ(Sent<farm_pb::BuygoodsReq>(farm_pb::cmdBuygoodsReq, 1).size(), 1u);  // after the material purchase
    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::Buy, 1, 20001, 9001});
    EXPECT_EQ(Amount(kGold), 0);
    EXPECT_EQ(Amount(kWheat), 5);
}

// Another player buys the listing while the gold pop-up is open: no gold is bought for it and
// no purchase is sent.
TEST_F(StallTest, TheGoldPopUpBuysNothingForAListingSoldMeanwhile) {
    InstallOwn({{kGold, 10}, {kDiamond, 100}}, {{1}});
    UserDataPtr friendFarm = Visit(20001, {{1, kWheat, 5, 12, 1, 0, 1, 9001}});
    ShowStall();
    ASSERT_TRUE(TapTile("1"));
    Advance(0.4);
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(buy && buy->IsWindowOpen());
    friendFarm->farmdata.roadsideshop.roadsideshop[0]->item->state = 2;  // as the stall's update push stores it
    buy->BuyBtnClick();
    EXPECT_FALSE(buy->IsWindowOpen());
    EXPECT_EQ(Amount(kDiamond), 100);
    EXPECT_EQ(Amount(kGold), 10);
    HostLoop::StepFrames(5);
    EXPECT_TRUE(Sent<farm_pb::BuygoodsReq>(farm_pb::cmdBuygoodsReq).empty());
    EXPECT_TRUE(Sent<farm_pb::BuyMaterialReq>(farm_pb::cmdBuyMaterialReq).empty());
}

// The stall of a friend left open while the farm on screen becomes the own one (the way home of
// a reconnect): a tile drawn for the friend's shelf does not act on the own shelf of that
// number; the stall is drawn again for the own farm first.
TEST_F(StallTest, ATileDrawnForAFriendsStallActsOnNoOwnShelfAfterTheWayHome) {
    InstallOwn({}, {{1, kWheat, 5, 12, 2}, {2}});  // the own shelf 1 has sold goods to collect
    Visit(20001, {{1, kEgg, 2, 30, 1, 0, 1, 9002}, {2, kEgg, 1, 30, 1, 0, 1, 9003}});
    ShowStall();
    ASSERT_TRUE(Node(Tile("2")));
    UserInfo::SetCurUserData(UserInfo::GetUserData());
    ASSERT_TRUE(TapTile("1"));
    HostLoop::StepFrames(5);
    EXPECT_TRUE(Sent<farm_pb::ReceiveRoadsideshopIncomeReq>(farm_pb::cmdReceiveRoadsideshopIncomeReq).empty());
    EXPECT_TRUE(Node(Tile("2_Idel"))) << "drawn again for the own stall";
    EXPECT_EQ(TextOf("PopUpRoot/RoadsideStallWindow/Content/Title"), "Home's stall");
    ASSERT_TRUE(TapTile("1"));  // now the own shelf
    EXPECT_EQ(Sent<farm_pb::ReceiveRoadsideshopIncomeReq>(farm_pb::cmdReceiveRoadsideshopIncomeReq, 1).size(), 1u);
}

// The gold pop-up of a friend's listing left open while the farm on screen becomes the own one
// (the way home when the phone pauses the game, or of a reconnect): nothing is bought, and the
// stall under it shows the own stall as it is now, its title with it, not the own shelves under
// the friend's name.
TEST_F(StallTest, AGoldPopUpRefusedAfterTheWayHomeLeavesTheWholeStallDrawnForTheOwnFarm) {
    InstallOwn({{kGold, 10}, {kDiamond, 100}}, {{1, kWheat, 5, 12, 2}, {2}});
    Visit(20001, {{1, kEgg, 2, 30, 1, 0, 1, 9002}});
    ShowStall();
    ASSERT_EQ(TextOf("PopUpRoot/RoadsideStallWindow/Content/Title"), "Farm 20001's stall");
    ASSERT_TRUE(TapTile("1"));
    Advance(0.4);
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(buy && buy->IsWindowOpen());
    UserInfo::SetCurUserData(UserInfo::GetUserData());  // the way home
    buy->BuyBtnClick();
    EXPECT_FALSE(buy->IsWindowOpen());
    EXPECT_EQ(Amount(kDiamond), 100);
    ASSERT_TRUE(RoadsideStallWindow::IsActive());
    EXPECT_TRUE(Node(Tile("2_Idel"))) << "the own shelves";
    EXPECT_EQ(TextOf("PopUpRoot/RoadsideStallWindow/Content/Title"), "Home's stall") << "under the own name";
}

// An arrow visits the friend it shows: one who left the friend list meanwhile is not replaced by
// whoever stands at that place in the list now.
TEST_F(StallTest, AnArrowVisitsTheFriendItShowsOrNobody) {
    InstallOwn({}, {{1}});
    SetFriends(4);
    Visit(20002, {{1}});
    ShowStall();
    ASSERT_EQ(RoadsideStallWindow::ArrowTargets(), std::make_pair(1, 3));
    ASSERT_EQ(TextOf("PopUpRoot/RoadsideStallWindow/Content/RightArrow/Name"), "Friend 3");
    FriendInfo::RemoveFormalList(20003);  // a friend push took friend 3 away
    RoadsideStallWindow::ClickRightArrow();
    HostLoop::StepFrames(5);
    EXPECT_TRUE(Sent<farm_pb::LookupOtherdataReq>(farm_pb::cmdLookupOtherdataReq).empty());
    EXPECT_TRUE(RoadsideStallWindow::IsActive());
    EXPECT_EQ(TextOf("PopUpRoot/RoadsideStallWindow/Content/RightArrow/Name"), "Friend 4") << "the arrows drawn again";
    RoadsideStallWindow::ClickRightArrow();
    const auto looks = Sent<farm_pb::LookupOtherdataReq>(farm_pb::cmdLookupOtherdataReq, 1);
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].uid(), 20004);
}

TEST_F(StallTest, PushesChangeTheOwnRecordOnlyAndRedrawWhatIsShown) {
    InstallOwn({}, {{1, kWheat, 5, 12, 1}, {2}});
    ShowStall();
    OwnShelf(1)->item->state = 2;  // as the sold push's handler stores it
    RoadsideStallWindow::GoodsChangUpdateEvent(1, UserBase{20002, 3, 2, "Buyer"});
    EXPECT_TRUE(Shown(Tile("1", "Details/SoldPanel")));
    EXPECT_TRUE(PlatformLog::Contains("MainScene.SetRoadsideTip: sold goods wait"));
    // A push for a shelf the stall lacks changes nothing.
    RoadsideStallWindow::GoodsChangUpdateEvent(9, UserBase{});
    UserInfo::AddRoadsideShopSlot(0, 4);
    RoadsideStallWindow::RoadsideshopOpenshelvesEvent(1);
    EXPECT_TRUE(Node(Tile("3_Idel")));
}

TEST_F(StallTest, TapsOpenTheListingAndChangePopupsOverTheStall) {
    InstallOwn({{kWheat, 8}}, {{1, kWheat, 5, 12, 1, kNow - 10}, {2}});
    ShowStall();
    ASSERT_TRUE(TapTile("2_Idel"));
    Advance(0.4);
    EXPECT_TRUE(GoodsUpWindow::IsActive());
    EXPECT_EQ(GoodsUpWindow::ShelfShown(), 2);
    GoodsUpWindow::HideGoodsPanel();
    ASSERT_TRUE(TapTile("1"));
    Advance(0.4);
    ASSERT_TRUE(ChangGoodsWindow::IsActive());
    const auto* page = UIPage::FindPage(ChangGoodsWindow::kPageName);
    const auto* data = std::any_cast<ChangGoodsData>(&page->m_data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->id, 1);
    EXPECT_EQ(data->adtime, kNow - 10);
    // A success reply closes the change popup.
    RoadsideStallWindow::GoodsChangUpdate({StallOperationType::Advertise, 1});
    EXPECT_FALSE(ChangGoodsWindow::IsActive());
}

// The friend slot closes the stall and opens the friend book as a counted pop-up that its own
// close button takes down again.
TEST_F(StallTest, TheFriendSlotOpensTheFriendBookAsAPopUpThatCloses) {
    UIPage::RegisterClass<FriendBookWindow>(FriendBookWindow::kPageName);  // as the screen table does
    InstallOwn({}, {{1}, {2}});
    ShowStall();
    ASSERT_TRUE(Shown(Tile("FriendSlot")));
    ASSERT_TRUE(Click(Tile("FriendSlot/AddBtn")));
    Advance(0.5);
    EXPECT_FALSE(Shown("PopUpRoot/RoadsideStallWindow"));
    FriendBookWindow* book = FriendBookWindow::Instance();
    ASSERT_TRUE(book && book->IsBookOpen());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);  // the book alone: the farm under it takes no touch
    ASSERT_TRUE(Click("PopUpRoot/FriendBookWindow/Content/CloseBtn"));
    Advance(0.5);
    EXPECT_FALSE(book->IsBookOpen());
    EXPECT_FALSE(Shown("PopUpRoot/FriendBookWindow"));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

TEST_F(StallTest, ClosingOnAVisitMovesTheVisitGuideStepOn) {
    InstallOwn({}, {{1}});
    UserInfo::GetUserData()->tutorialdata["8"] = TutorialNode{8, 3};
    Visit(20001, {{1}});
    ShowStall();
    RoadsideStallWindow::HidePanel();
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther), 4);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

}  // namespace
