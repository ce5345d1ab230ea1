// The listing popup and the change popup over the stall and the booth: start amounts and
// ranges, the steppers, the advert choice and its payment, the fee, and the pop-up counter.
#include <gtest/gtest.h>

#include "Logic/Network.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "View/ChangGoodsWindow.h"
#include "View/DialogPanel.h"
#include "View/GoodsUpWindow.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/RoadsideStallWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/UiWidgets.h"

namespace {

// Works the popups that put goods on a shelf or into the booth and change such a listing, the way
// a player would: nodes are clicked by path, and the effect is read from the widgets, the requests
// sent and the player's own amounts. A case installs goods and shelves first, then shows the stall
// or booth, then opens a popup over it. Replies and sales are fed in by hand with Receive, so a
// case decides between which two clicks they land. Paid steps pass through MaterialBuyWindow, and
// its confirm looks at the price and the listing again.
constexpr const char* kUp = "PopUpRoot/GoodsUpWindow/Content/";
constexpr const char* kChang = "PopUpRoot/ChangGoodsWindow/Content/";

class ListingTest : public TradingFixture {
protected:
    static std::string Up(const std::string& p) { return kUp + p; }
    // The shelf number travels as the page's data; the 0.4 s let the popup finish opening before a
    // case clicks in it.
    void OpenListing(std::int64_t shelf) {
        UIPage::ShowPage(GoodsUpWindow::kPageName, &GoodsUpWindow::LoadFinish, shelf);
        Advance(0.4);
    }
    void Select(std::int64_t item) {
        SceneObject* tile = Node(Up("Goods/List/" + std::to_string(item)));
        ASSERT_TRUE(tile);
        GoodsUpWindow::SelectGoods(*tile);
    }
    // Gives the button itself, since a hold needs press and release as two separate calls with
    // frames between them.
    static UIButton* Press(const std::string& stepper) { return Node(Up(stepper))->GetComponent<UIButton>(); }
    // Runs frames until the held stepper makes its next step (at most half a second).
    static void NextRepeat() {
        const std::int64_t price = GoodsUpWindow::Current()->price;
        // Fifteen frames are the half second. The bound ends the wait when no further step comes,
        // for instance after the price has reached its limit.
        for (int i = 0; i < 15 && GoodsUpWindow::Current()->price == price; ++i) HostLoop::StepFrames(1);
    }
    void OpenChange(ChangGoodsData d) {
        UIPage::ShowPage(ChangGoodsWindow::kPageName, &ChangGoodsWindow::LoadFinish, d);
        Advance(0.4);
    }
    static MaterialBuyWindow* Payment() {
        // The page can still be found after it was closed, so the open state is asked too; null
        // therefore means that no payment waits, whether it was never shown or already dismissed.
        auto* w = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        return w && w->IsWindowOpen() ? w : nullptr;
    }
    // Another player buys shelf `shelf` of the own stall: the server's push.
    static void SoldPush(std::int64_t shelf) {
        farm_pb::SoldgoodsEvent push;
        push.set_shelfid(static_cast<std::int32_t>(shelf));
        push.mutable_buyer()->set_uid(20009);
        push.mutable_buyer()->set_farmname("Buyer");
        Receive(farm_pb::cmdSoldgoodsEvent, push);
    }
};

TEST(ListingRules, StartAmountsAndRanges) {
    struct Case {
        bool booth;
        std::int64_t owned, start, max;
    };
    // At the stall the start is half the stock rounded up, and both start and range stop at 10: 3
    // owned give 2 of 3, 19 give 10, and 25 would give 13 but are cut to 10. The booth asks for
    // goods instead of giving them, so the stock plays no part: 5 of 10 with 0 or 40 owned.
    const Case cases[] = {{false, 1, 1, 1}, {false, 3, 2, 3}, {false, 18, 9, 10}, {false, 19, 10, 10},
                          {false, 25, 10, 10}, {true, 0, 5, 10}, {true, 40, 5, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(GoodsUpWindow::StartAmount(c.booth, c.owned), std::make_pair(c.start, c.max)) << c.owned;
}

TEST_F(ListingTest, TheStallListsStoredGoodsByAmountAndGreysWhatCannotMove) {
    // Each amount tests a rule: gold has the most and would head the list if currencies were not
    // left out, the gem stands at 0, and the rest are given out of order.
    InstallOwn({{kGold, 500}, {kEgg, 3}, {kWheat, 25}, {kGem, 0}, {kMilk, 1}}, {{1}});
    ShowStall();
    OpenListing(1);
    std::vector<std::int64_t> shown;
    for (const auto& e : GoodsUpWindow::ShownGoods()) shown.push_back(e.itemId);
    EXPECT_EQ(shown, (std::vector<std::int64_t>{kWheat, kEgg, kMilk})) << "no currencies, nothing at 0, most first";
    EXPECT_TRUE(Grey(Up("NumAdd"))) << "nothing selected yet";
    Select(kWheat);
    EXPECT_EQ(TextOf(Up("AmountText")), "10");
    // 25 wheat start at 10, which is also the most a shelf takes, so the amount can only go down;
    // the price starts at its lowest, which greys the two buttons that lower it.
    EXPECT_TRUE(Grey(Up("NumAdd")));
    EXPECT_TRUE(Grey(Up("MoneySub")));
    EXPECT_TRUE(Grey(Up("MinBtn")));
    Select(kEgg);
    // 3 eggs start at 2 of 3, so one more can still be added.
    EXPECT_EQ(GoodsUpWindow::Current()->amount, 2);
    EXPECT_EQ(GoodsUpWindow::Current()->amountMax, 3);
    EXPECT_FALSE(Grey(Up("NumAdd")));
    GoodsUpWindow::ClickMaxButton();
    EXPECT_EQ(TextOf(Up("MoneyText")), "80");
    EXPECT_TRUE(Grey(Up("MaxBtn")));
    // The processed tab keeps only animal products, processed goods and minerals.
    ASSERT_TRUE(Click(Up("Tabs/Processed")));
    shown.clear();
    for (const auto& e : GoodsUpWindow::ShownGoods()) shown.push_back(e.itemId);
    EXPECT_EQ(shown, (std::vector<std::int64_t>{kEgg, kMilk}));
    EXPECT_EQ(GoodsUpWindow::Current()->itemid, kEgg) << "switching tabs keeps the selection";
}

TEST_F(ListingTest, HeldSteppersSpeedUpFromTheSharedHoldCounter) {
    InstallOwn({{kWheat, 30}}, {{1}});
    ShowStall();
    OpenListing(1);
    Select(kWheat);
    // A first tap sets the shared counter to 1.
    Press("MoneyAdd")->PointerDown();
    Press("MoneyAdd")->PointerRelease();
    ASSERT_EQ(GoodsUpWindow::HoldCounter(), 1);
    std::int64_t last = GoodsUpWindow::Current()->price;
    std::vector<std::int64_t> steps;
    Press("MoneyAdd")->PointerDown();
    for (int i = 0; i < 10; ++i) {
        // Noted before the wait, so the first entry is the step that the press makes at once and
        // the others are the repeats.
        const std::int64_t now = GoodsUpWindow::Current()->price;
        steps.push_back(now - last);
        last = now;
        NextRepeat();
    }
    Press("MoneyAdd")->PointerRelease();
    // The step grows with the length of the hold: three times 1, three times 10, twice 100, then
    // 300, together 833.
    EXPECT_EQ(steps, (std::vector<std::int64_t>{1, 1, 1, 10, 10, 10, 100, 100, 300, 300}));
    steps.clear();
    // Read anew, because the last wait let the price move once more after the tenth entry was
    // noted.
    last = GoodsUpWindow::Current()->price;
    Press("MoneySub")->PointerDown();
    for (int i = 0; i < 6; ++i) {
        const std::int64_t now = GoodsUpWindow::Current()->price;
        steps.push_back(last - now);
        last = now;
        NextRepeat();
    }
    Press("MoneySub")->PointerRelease();
    // Lowering begins with 1 again: had the raised counter survived the release, the first step
    // here would already be 300.
    EXPECT_EQ(steps, (std::vector<std::int64_t>{1, 1, 1, 10, 10, 10}));
    EXPECT_EQ(GoodsUpWindow::HoldCounter(), 1);
}

TEST_F(ListingTest, TheAdvertChoiceFollowsTheCoolDownAndItsPaymentComesFirst) {
    InstallOwn({{kWheat, 4}, {kDiamond, 50}}, {{1}, {2}});
    ShowStall();
    OpenListing(1);  // never advertised: the advert is chosen
    EXPECT_TRUE(GoodsUpWindow::AdvertChoice());
    EXPECT_TRUE(Shown(Up("AdvertRow/Box/Mark")));
    EXPECT_EQ(TextOf(Up("AdvertRow/Label")), "1 h");
    Select(kWheat);
    ASSERT_TRUE(Click(Up("ReleaseBtn")));
    const auto listed = Sent<farm_pb::SellgoodsReq>(farm_pb::cmdSellgoodsReq, 1);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].adshop(), 1);
    EXPECT_EQ(listed[0].shelfid(), 1);
    EXPECT_EQ(listed[0].amount(), 2);
    // The popup closes without waiting for the server, which is why the listing has to be kept as
    // pending meanwhile.
    EXPECT_FALSE(GoodsUpWindow::IsActive());
    EXPECT_EQ(Amount(kWheat), 4) << "the goods leave when the reply comes";
    EXPECT_EQ(UserInfo::PendingStallListings(), 1u);

    // The cool-down runs: the choice starts off and the cool-down row shows the time left.
    UserInfo::GetFarmData()->roadsideshop.lastadtime = kNow - 100;
    OpenListing(2);
    EXPECT_FALSE(GoodsUpWindow::AdvertChoice());
    EXPECT_TRUE(Shown(Up("CdRow")));
    // The cool-down lasts 300 s; the last advert was 100 s ago, which leaves 200 s, or 3 min 20 s.
    EXPECT_EQ(TextOf(Up("CdRow/Time")), "3m20s");
    Select(kWheat);
    // Ticking this box asks for the advert although the cool-down runs, so the release button
    // leads to a payment instead of sending the listing.
    ASSERT_TRUE(Click(Up("CdRow/Box")));
    ASSERT_TRUE(Click(Up("ReleaseBtn")));
    Advance(0.4);
    ASSERT_TRUE(Payment());
    EXPECT_EQ(Payment()->Price(), 5) << "200 s left: 200/60 x 1 + 1, rounded up";
    EXPECT_TRUE(GoodsUpWindow::IsActive()) << "the popup stays under the payment";
    Payment()->BuyBtnClick();
    // The earlier listing of shelf 1 is counted as well, so two are expected and the paid one has
    // index 1.
    const auto paid = Sent<farm_pb::SellgoodsReq>(farm_pb::cmdSellgoodsReq, 2);
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[1].adshop(), 1);
    EXPECT_EQ(paid[1].shelfid(), 2);
    EXPECT_FALSE(GoodsUpWindow::IsActive());

    // The cool-down ending while the popup is open brings the advert row back within a second.
    OpenListing(2);
    ASSERT_TRUE(Shown(Up("CdRow")));
    // Exactly 300 s after the last advert: the end point itself already counts as over. The popup
    // notices by itself during the next second of frames.
    SetClock(kNow + 200);
    Advance(1.0);
    EXPECT_FALSE(Shown(Up("CdRow")));
    EXPECT_TRUE(Shown(Up("AdvertRow")));
}

TEST_F(ListingTest, TheBoothListsUnlockedGoodsAndPostsAtOnce) {
    // Wheat and gem are at 0 and still offered, because the booth buys; milk is at 0 too but not
    // unlocked, so it is left out. The stock of 9 puts the egg last.
    InstallOwn({{kWheat, 0}, {kEgg, 9}, {kGem, 0}, {kMilk, 0}}, {});
    ShowBooth();
    // Idel is how the scene spells this node, and the path must match it.
    ASSERT_TRUE(Click("PopUpRoot/TelephoneBoothWindow/Content/MyDemand/List/Idel/Body"));
    Advance(0.4);
    ASSERT_TRUE(GoodsUpWindow::IsActive());
    EXPECT_FALSE(Shown(Up("AdvertRow")));
    EXPECT_FALSE(Shown(Up("CdRow")));
    std::vector<std::int64_t> shown;
    for (const auto& e : GoodsUpWindow::ShownGoods()) shown.push_back(e.itemId);
    EXPECT_EQ(shown, (std::vector<std::int64_t>{kWheat, kGem, kEgg})) << "unlocked or held, fewest first";
    Select(kWheat);
    EXPECT_EQ(GoodsUpWindow::Current()->amount, 5);
    ASSERT_TRUE(Click(Up("ReleaseBtn")));
    const auto posted = Sent<farm_pb::PhoneboothStartBuyingReq>(farm_pb::cmdPhoneboothStartBuyingReq, 1);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].amount(), 5);
    EXPECT_EQ(posted[0].price(), 5);
    EXPECT_EQ(UserInfo::PendingBoothListings(), 1u) << "a booth listing waits among the booth listings";
    EXPECT_EQ(TelephoneBoothWindow::GetOperationType(), BoothOperationType::StartBuying);
    EXPECT_FALSE(GoodsUpWindow::IsActive());
}

TEST_F(ListingTest, TheChangePopupOffersTheAdvertByItsAgeAndTheCoolDown) {
    // Two times are in play: the farm's last advert, 200 s ago, leaves 100 s of the shared
    // cool-down, while each listing's own advert time tells whether its advert still runs.
    InstallOwn({{kDiamond, 100}}, {{1, kWheat, 5, 12, 1}}, {}, kNow - 200);
    ShowStall();
    struct Case {
        std::int64_t adtime;
        ChangGoodsWindow::Advert shown;
    };
    // An advert runs for 3600 s and its last second counts; one second later, or with time 0 for
    // never advertised, a new one is offered, at a price while the cool-down runs.
    for (const Case& c : {Case{kNow - 3600, ChangGoodsWindow::Advert::Running}, Case{kNow - 3601, ChangGoodsWindow::Advert::Paid},
                          Case{0, ChangGoodsWindow::Advert::Paid}}) {
        OpenChange({1, 0, kWheat, 5, 12, c.adtime});
        EXPECT_EQ(ChangGoodsWindow::AdvertShown(), c.shown) << c.adtime;
    }
    EXPECT_EQ(TextOf(std::string(kChang) + "Title"), "Change");
    EXPECT_EQ(TextOf(std::string(kChang) + "Item/Total"), "60");
    EXPECT_EQ(TextOf(std::string(kChang) + "AdPaidBtn/Time"), "Next in 1m40s");
    const std::string before = TextOf(std::string(kChang) + "AdPaidBtn/Price");
    SetClock(kNow + 60);
    Advance(1.0);
    // With 100 s left the price is 100/60 + 1, rounded up to 3; 60 s later 40/60 + 1 gives 2.
    EXPECT_LT(std::stoi(TextOf(std::string(kChang) + "AdPaidBtn/Price")), std::stoi(before));
    SetClock(kNow + 100);
    Advance(1.0);
    EXPECT_EQ(ChangGoodsWindow::AdvertShown(), ChangGoodsWindow::Advert::Free);
    ASSERT_TRUE(Click(std::string(kChang) + "AdFreeBtn"));
    const auto sent = Sent<farm_pb::ModifySellgoodsReq>(farm_pb::cmdModifySellgoodsReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    // modtype 2 asks for the advert, 1 further down for the withdrawal.
    EXPECT_EQ(sent[0].modtype(), 2);
    EXPECT_EQ(RoadsideStallWindow::GetOperationType(), StallOperationType::Advertise);
    EXPECT_TRUE(ChangGoodsWindow::IsActive()) << "it stays open until the reply";

    // The paid advert shows the listing's amount; the withdrawal costs the fee and closes.
    UserInfo::GetFarmData()->roadsideshop.lastadtime = kNow + 100;
    // lastadtime now equals the clock, so a whole cool-down lies ahead and the advert has its
    // price again.
    OpenChange({1, 0, kWheat, 5, 12, 0});
    ASSERT_TRUE(Click(std::string(kChang) + "AdPaidBtn"));
    Advance(0.4);
    ASSERT_TRUE(Payment());
    EXPECT_EQ(TextOf("PopUpRoot/MaterialBuyWindow/Content/GoodsOperationPanel/Materials/Item1/Count"), "5");
    Payment()->cancelBtnClick();
    EXPECT_TRUE(ChangGoodsWindow::IsActive());
    ASSERT_TRUE(Click(std::string(kChang) + "DeleteBtn"));
    Advance(0.4);
    ASSERT_TRUE(Payment());
    EXPECT_EQ(Payment()->Price(), 2);
    Payment()->BuyBtnClick();
    const auto withdrawn = Sent<farm_pb::ModifySellgoodsReq>(farm_pb::cmdModifySellgoodsReq, 2);
    ASSERT_EQ(withdrawn.size(), 2u);
    EXPECT_EQ(withdrawn[1].modtype(), 1);
    EXPECT_EQ(RoadsideStallWindow::GetOperationType(), StallOperationType::Delete);
    EXPECT_FALSE(ChangGoodsWindow::IsActive());
    // Only the fee of 2 was taken from the 100: the first advert was free and the second payment
    // cancelled.
    EXPECT_EQ(Amount(kDiamond), 98);
}

TEST(ListingRules, TheFeeIsTheSecondFieldOfItsSettingOrZero) {
    struct Case {
        const char* value;
        std::int64_t fee;
        bool reported;
    };
    // The field before the bar may be anything and a third is ignored. Without a second field, as
    // in 7, or with one that is no number, the fee is 0 and the log names the setting.
    for (const Case& c : {Case{"10001|7", 7, false}, Case{"anything|3|9", 3, false}, Case{"7", 0, true},
                          Case{"10001|x", 0, true}, Case{"", 0, true}}) {
        PlatformLog::StartCapture();
        EXPECT_EQ(ChangGoodsWindow::FeeOf(c.value), c.fee) << c.value;
        EXPECT_EQ(PlatformLog::Contains("delshopcost"), c.reported) << c.value;
        PlatformLog::StopCapture();
    }
}

TEST_F(ListingTest, EveryOpenAndCloseRoadLeavesThePopUpCounterBalanced) {
    InstallOwn({{kWheat, 5}, {kDiamond, 100}}, {{1, kWheat, 5, 12, 1}, {2}}, {{801, kWheat, 1, 1, kNow, 1}});
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    ShowStall();
    ShowStall();  // shown again while open: counted once
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    OpenListing(2);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1) << "the listing popup counts nothing itself";
    ASSERT_TRUE(Click(Up("CloseBtn")));
    OpenChange({1, 0, kWheat, 5, 12, 0});
    ASSERT_TRUE(Click(std::string(kChang) + "DeleteBtn"));
    Advance(0.4);
    // The stall and the payment make 2; the change popup between them does not count.
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 2) << "the payment pop-up counts itself";
    Payment()->cancelBtnClick();
    ASSERT_TRUE(Click(std::string(kChang) + "CloseBtn"));
    ASSERT_TRUE(Click("PopUpRoot/RoadsideStallWindow/Content/ShelfList/DiamondSlot"));
    Advance(0.4);
    UIPage::FindPage<DialogPanel>(DialogPanel::kPageName)->ClickCancel();
    ASSERT_TRUE(Click("PopUpRoot/RoadsideStallWindow/Content/CloseBtn"));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    // Taken back twice, the counter would stand at -1 and the next open window would leave it at
    // 0.
    RoadsideStallWindow::HidePanel();  // a second close gives nothing back
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);

    ShowBooth();
    ShowBooth();
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    ASSERT_TRUE(Click("PopUpRoot/TelephoneBoothWindow/Content/MyDemand/List/801/Body"));
    Advance(0.4);
    ASSERT_TRUE(ChangGoodsWindow::IsActive());
    ChangGoodsWindow::HidePanel();
    ASSERT_TRUE(Click("PopUpRoot/TelephoneBoothWindow/Content/CloseBtn"));
    TelephoneBoothWindow::HidePanel();
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

// ---- payments for a listing that changed meanwhile ----------------------------------------------

constexpr const char* kShelves = "PopUpRoot/RoadsideStallWindow/Content/ShelfList/";

// The withdrawal of shelf 1 (5 wheat at 12: 60 gold) while another player buys it.
enum class SoldWhen { BeforeThePress, WhileThePaymentIsOpen, Never };
struct WithdrawCase {
    const char* name;
    SoldWhen sold;
};
// gtest finds this by name and prints the row's name in messages instead of its raw bytes.
void PrintTo(const WithdrawCase& c, std::ostream* os) { *os << c.name; }

class WithdrawSold : public ListingTest, public ::testing::WithParamInterface<WithdrawCase> {};

TEST_P(WithdrawSold, GoodsSoldMeanwhileTakeNoFeeAndTheirGoldStaysToCollect) {
    const SoldWhen sold = GetParam().sold;
    InstallOwn({{kDiamond, 10}, {kGold, 0}}, {{1, kWheat, 5, 12, 1}});
    ShowStall();
    ASSERT_TRUE(Click(std::string(kShelves) + "1"));
    Advance(0.4);
    ASSERT_TRUE(ChangGoodsWindow::IsActive());
    // The sale lands with the change popup already open, so the popup holds goods that are gone by
    // the time of the press.
    if (sold == SoldWhen::BeforeThePress) SoldPush(1);
    ASSERT_TRUE(Click(std::string(kChang) + "DeleteBtn"));
    Advance(0.4);
    if (sold == SoldWhen::WhileThePaymentIsOpen) {
        ASSERT_TRUE(Payment());
        SoldPush(1);
    }
    // For goods sold before the press no payment need open, so confirming depends on there being
    // one.
    if (Payment()) Payment()->BuyBtnClick();
    EXPECT_FALSE(Payment());
    EXPECT_FALSE(ChangGoodsWindow::IsActive());
    if (sold == SoldWhen::Never) {
        const auto sent = Sent<farm_pb::ModifySellgoodsReq>(farm_pb::cmdModifySellgoodsReq, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].modtype(), 1);
        EXPECT_EQ(Amount(kDiamond), 8);
        // An unset result is 0, which counts as success, and on it the shelf turns empty.
        Receive(farm_pb::cmdModifySellgoodsRsp, farm_pb::ModifySellgoodsRsp());
        EXPECT_TRUE(Node(std::string(kShelves) + "1_Idel")) << "withdrawn";
        return;
    }
    EXPECT_EQ(Amount(kDiamond), 10) << "no fee for goods already sold";
    EXPECT_EQ(OwnShelf(1)->item->state, 2);
    EXPECT_TRUE(Shown(std::string(kShelves) + "1/Details/SoldPanel")) << "the stall shows the sale";
    // The sale's gold is still there to collect.
    ASSERT_TRUE(Click(std::string(kShelves) + "1"));
    ASSERT_EQ(Sent<farm_pb::ReceiveRoadsideshopIncomeReq>(farm_pb::cmdReceiveRoadsideshopIncomeReq, 1).size(), 1u);
    // One socket keeps the order: a withdrawal sent before would have arrived first.
    EXPECT_TRUE(Sent<farm_pb::ModifySellgoodsReq>(farm_pb::cmdModifySellgoodsReq).empty());
    Receive(farm_pb::cmdReceiveRoadsideshopIncomeRsp, farm_pb::ReceiveRoadsideshopIncomeRsp());
    // 5 wheat at 12 each, credited when the reply to the collection arrives.
    EXPECT_EQ(Amount(kGold), 60);
}

// The last argument names each test after its row; gtest wants these names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, WithdrawSold,
                         ::testing::Values(WithdrawCase{"SoldBeforeThePress", SoldWhen::BeforeThePress},
                                           WithdrawCase{"SoldWhileThePaymentIsOpen", SoldWhen::WhileThePaymentIsOpen},
                                           WithdrawCase{"StillOnSale", SoldWhen::Never}),
                         [](const auto& info) { return std::string(info.param.name); });

// The paid advert of the change popup (shelf 1) and of the listing popup (shelf 2), opened with
// 200 s of the cool-down left (5 diamonds) and confirmed `later` seconds on.
enum class AdvertFrom { ChangePopup, ListingPopup };
struct AdvertCase {
    const char* name;
    AdvertFrom from;
    std::int64_t later;
    bool sold;            // shelf 1 sold while the payment is open
    std::int64_t paid;    // diamonds taken at the confirm
    bool sent;            // the advert went to the server
};
void PrintTo(const AdvertCase& c, std::ostream* os) { *os << c.name; }

class PaidAdvert : public ListingTest, public ::testing::WithParamInterface<AdvertCase> {};

TEST_P(PaidAdvert, TheConfirmPaysWhatIsLeftOfTheCoolDownAndNothingOnceItIsOver) {
    const AdvertCase& c = GetParam();
    // The last advert was 100 s ago, so both payments open with 200 s left and at 200/60 + 1,
    // rounded up to 5.
    InstallOwn({{kDiamond, 50}, {kWheat, 4}}, {{1, kWheat, 5, 12, 1}, {2}}, {}, kNow - 100);
    ShowStall();
    if (c.from == AdvertFrom::ChangePopup) {
        ASSERT_TRUE(Click(std::string(kShelves) + "1"));
        Advance(0.4);
        ASSERT_EQ(ChangGoodsWindow::AdvertShown(), ChangGoodsWindow::Advert::Paid);
        ASSERT_TRUE(Click(std::string(kChang) + "AdPaidBtn"));
    } else {
        ASSERT_TRUE(Click(std::string(kShelves) + "2_Idel"));
        Advance(0.4);
        Select(kWheat);
        ASSERT_TRUE(Click(Up("CdRow/Box")));
        ASSERT_TRUE(Click(Up("ReleaseBtn")));
    }
    Advance(0.4);
    ASSERT_TRUE(Payment());
    ASSERT_EQ(Payment()->Price(), 5);
    SetClock(kNow + c.later);
    // A second of frames lets the popup under the payment follow the new clock before the confirm.
    Advance(1.0);
    if (c.sold) SoldPush(1);
    if (c.from == AdvertFrom::ChangePopup && c.later >= 200) {
        EXPECT_EQ(ChangGoodsWindow::AdvertShown(), ChangGoodsWindow::Advert::Free) << "the popup under it offers it free";
    }
    Payment()->BuyBtnClick();
    EXPECT_FALSE(Payment());
    // The confirm works out the price again: after 150 s, 50 s are left and 50/60 + 1 rounds up to
    // 2, although the payment opened at 5. With the cool-down over, or the goods sold, nothing is
    // taken.
    EXPECT_EQ(Amount(kDiamond), 50 - c.paid);
    if (c.from == AdvertFrom::ChangePopup && !c.sent) {
        EXPECT_FALSE(ChangGoodsWindow::IsActive()) << "a sold listing's popup closes";
        // Its gold is collected next; one socket keeps the order, so an advert sent before
        // would have arrived first.
        ASSERT_TRUE(Click(std::string(kShelves) + "1"));
        ASSERT_EQ(Sent<farm_pb::ReceiveRoadsideshopIncomeReq>(farm_pb::cmdReceiveRoadsideshopIncomeReq, 1).size(), 1u);
        EXPECT_TRUE(Sent<farm_pb::ModifySellgoodsReq>(farm_pb::cmdModifySellgoodsReq).empty());
    } else if (c.from == AdvertFrom::ChangePopup) {
        const auto sent = Sent<farm_pb::ModifySellgoodsReq>(farm_pb::cmdModifySellgoodsReq, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].modtype(), 2);
        EXPECT_TRUE(ChangGoodsWindow::IsActive()) << "an advert waits for its reply";
    } else {
        // Shelf 2 is still sent as an advert when the cool-down has ended; only the price falls
        // away.
        const auto sent = Sent<farm_pb::SellgoodsReq>(farm_pb::cmdSellgoodsReq, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].adshop(), 1);
        EXPECT_EQ(sent[0].shelfid(), 2);
    }
}

// 200 is the exact end of the cool-down. The sold row confirms at 0 s, when the price would still
// be 5, so taking nothing can only be due to the sale.
INSTANTIATE_TEST_SUITE_P(
    Table, PaidAdvert,
    ::testing::Values(AdvertCase{"ChangeCoolDownRunning", AdvertFrom::ChangePopup, 0, false, 5, true},
                      AdvertCase{"ChangeCoolDownRanDown", AdvertFrom::ChangePopup, 150, false, 2, true},  // 50 s left
                      AdvertCase{"ChangeCoolDownOver", AdvertFrom::ChangePopup, 200, false, 0, true},
                      AdvertCase{"ChangeListingSold", AdvertFrom::ChangePopup, 0, true, 0, false},
                      AdvertCase{"ListingCoolDownRunning", AdvertFrom::ListingPopup, 0, false, 5, true},
                      AdvertCase{"ListingCoolDownRanDown", AdvertFrom::ListingPopup, 150, false, 2, true},
                      AdvertCase{"ListingCoolDownOver", AdvertFrom::ListingPopup, 200, false, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The change popup stays open while its advert waits for the reply, still offering the paid
// advert: a second press then (a slow network, an impatient finger) buys one advert twice.
TEST_F(ListingTest, APaidAdvertPressedAgainBeforeItsReplyIsPaidOnce) {
    InstallOwn({{kDiamond, 50}}, {{1, kWheat, 5, 12, 1}}, {}, kNow - 100);
    ShowStall();
    ASSERT_TRUE(Click(std::string(kShelves) + "1"));
    Advance(0.4);
    ASSERT_EQ(ChangGoodsWindow::AdvertShown(), ChangGoodsWindow::Advert::Paid);
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        // The case accepts either way of stopping the second purchase: a popup that is closed or
        // no longer offers the paid advert ends the loop here, and one whose button opens no
        // payment passes the checks below.
        if (!ChangGoodsWindow::IsActive() || ChangGoodsWindow::AdvertShown() != ChangGoodsWindow::Advert::Paid) break;
        ASSERT_TRUE(Click(std::string(kChang) + "AdPaidBtn"));
        Advance(0.4);
        if (Payment()) Payment()->BuyBtnClick();
    }
    EXPECT_EQ(Amount(kDiamond), 45) << "one advert paid";
    // One socket keeps the order: an advert sent twice has arrived before a request sent now.
    Network::RefreshOrderlistReq(UserInfo::GetOpIndex());
    ASSERT_EQ(Sent<farm_pb::RefreshOrderlistReq>(farm_pb::cmdRefreshOrderlistReq, 1).size(), 1u);
    EXPECT_EQ(Sent<farm_pb::ModifySellgoodsReq>(farm_pb::cmdModifySellgoodsReq).size(), 1u) << "one advert asked";
}

// A refused advert may be asked for again, and paid again.
TEST_F(ListingTest, AfterARefusedAdvertThePaidAdvertIsOfferedAgain) {
    InstallOwn({{kDiamond, 50}}, {{1, kWheat, 5, 12, 1}}, {}, kNow - 100);
    ShowStall();
    ASSERT_TRUE(Click(std::string(kShelves) + "1"));
    Advance(0.4);
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        // In the second round this button works again because the refusal has ended the wait that
        // blocks a repeated press in the case before.
        ASSERT_TRUE(Click(std::string(kChang) + "AdPaidBtn"));
        Advance(0.4);
        ASSERT_TRUE(Payment());
        Payment()->BuyBtnClick();
        ASSERT_EQ(Sent<farm_pb::ModifySellgoodsReq>(farm_pb::cmdModifySellgoodsReq, press).size(),
                  static_cast<std::size_t>(press));
        farm_pb::ModifySellgoodsRsp refused;
        refused.set_result(1);
        Receive(farm_pb::cmdModifySellgoodsRsp, refused);
        ASSERT_TRUE(ChangGoodsWindow::IsActive()) << "a refusal leaves the popup open";
    }
    // Each round pays 5: 50 - 5 - 5. The refused payment is not given back here.
    EXPECT_EQ(Amount(kDiamond), 40);
}

}  // namespace
