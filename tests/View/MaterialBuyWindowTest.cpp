/*
 * Drives the purchase pop-up through its real widgets and checks what one press takes, credits,
 * sends and calls back. A fixture test seeds the player's items, fills a MaterialBuyData, opens
 * the window and clicks by node path; the rounding of prices is tested on its own through a static
 * function. Types 1 and 2 price a material list from the item table, while type 3 charges the
 * price given in its info. Player data, item table, socket and pop-up count are shared static
 * state, so the fixture resets or reloads what it touches, and tests compare the pop-up count with
 * a value read beforehand.
 */
#include "View/MaterialBuyWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Common/farm_pb.h"
#include "Data/ItemInfo.h"
#include "Support/PlayerState.h"
#include "Support/PopupFixture.h"
#include "Support/RecordingPeer.h"
#include "Support/StoreProbe.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "View/ProductInfoTips.h"
#include "platform/SocketService.h"
#include "platform/UiWidgets.h"

namespace {

// These ids must match the rows that SetUp loads, since the window takes its unit prices from that
// table.
constexpr std::int64_t kEgg = 3101001, kMilk = 3101002, kGem = 3108001, kWheat = 2201001, kCorn = 2201002;

// Gives each test a fresh item table, a recording store page and helpers that look the window up
// by page name and node path.
class MaterialBuyWindowTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // Whole prices keep the expected totals easy to add up; the test of fractional prices
        // loads its own table over this one.
        ItemInfo::LoadText(R"([
            {"id": 3101001, "type": "3101", "name": "egg", "buy_price": 2},
            {"id": 3101002, "type": "3101", "name": "milk", "buy_price": 1},
            {"id": 2201001, "type": "2201", "name": "wheat", "buy_price": 1},
            {"id": 2201002, "type": "2201", "name": "corn", "buy_price": 1},
            {"id": 3108001, "type": "3108", "name": "gem", "buy_price": 0}])");
        // Registering the probe under the store's page name makes an opened store observable:
        // Store() is null until something opens that page, and the probe then holds the tabs asked
        // for.
        UIPage::RegisterClass<StoreProbe>("TopUpWindow");
    }
    void TearDown() override {
        // Tests that connect a RecordingPeer leave a client connection in static state, so it is
        // dropped before the next test. The base fixture goes last, the reverse of SetUp.
        SocketService::Reset();
        PlayerState::Clear();
        PopupFixture::TearDown();
    }
    // Null before the first Show. The page can still be found after it closes, which the close
    // test relies on to call its methods again.
    static MaterialBuyWindow* Window() { return UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName); }
    static StoreProbe* Store() { return UIPage::FindPage<StoreProbe>("TopUpWindow"); }
    static constexpr const char* kRoot = "PopUpRoot/MaterialBuyWindow";
    static std::string At(const std::string& path) { return std::string(kRoot) + "/Content/" + path; }
    // Takes the data by value so that a test can either move it in or pass a copy. The time
    // advanced after Show lets the window finish opening before the test reads or clicks.
    void Open(MaterialBuyData data) {
        MaterialBuyWindow::Show(std::move(data));
        Advance(0.4);
    }
};

// AddMaterialPrice takes the running price and returns the new one, so the rounding falls on the
// sum after each material, not once at the end. Two materials at 0.5 therefore cost 2, while two
// units of one such material cost 1.
TEST(MaterialBuyPrice, RoundsUpAfterEachMaterialWithoutBinaryFractions) {
    struct Step {
        double unit;
        std::int64_t count;
    };
    struct Case {
        std::vector<Step> steps;
        std::int64_t price;
    };
    // The exact products matter: a plain ceil of 0.14 x 50 in doubles would give 8. The 0.28 x 25
    // case is the same product with one factor doubled and the other halved. An empty list costs
    // 0.
    const Case cases[] = {
        {{{0.5, 1}, {0.5, 1}}, 2},  // 1 after the first, then 2
        {{{0.5, 2}}, 1},
        {{{0.14, 50}}, 7},          // 7.000000000000001 in doubles
        {{{0.28, 25}}, 7},
        {{{0.1, 3}, {0.2, 1}}, 2},  // ceil(0.3) = 1, then ceil(1.2) = 2
        {{{3, 4}}, 12},
        {{}, 0},
    };
    for (const Case& c : cases) {
        std::int64_t price = 0;
        // The result is fed back in, because each step rounds on top of what the earlier ones came
        // to.
        for (const Step& s : c.steps) price = MaterialBuyWindow::AddMaterialPrice(price, s.unit, s.count);
        EXPECT_EQ(price, c.price);
    }
}

// Unit prices in the item table may be fractions of a diamond.
TEST_F(MaterialBuyWindowTest, FractionalTablePricesRoundUpAfterEachMaterial) {
    ItemInfo::LoadText(R"([
        {"id": 3101001, "type": "3101", "name": "egg", "buy_price": 0.5},
        {"id": 3101002, "type": "3101", "name": "milk", "buy_price": 0.5},
        {"id": 2201001, "type": "2201", "name": "wheat", "buy_price": 0.14}])");
    PlayerState::SetOwn(8, {{10001, 100}});
    struct Case {
        const char* name;
        ConsumeList materials;
        const char* shown;
    };
    const Case cases[] = {
        {"two halves", {{kEgg, 1}, {kMilk, 1}}, "2"},
        {"one material of two halves", {{kEgg, 2}}, "1"},
        {"a whole product", {{kWheat, 50}}, "7"},
    };
    // Each case is shown over the one before without a close in between, so the shown price has to
    // be worked out anew on each Show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(MaterialBuyData{2, c.materials, {}, {}, {}, {}});
        EXPECT_TRUE(Window()->Offered());
        EXPECT_EQ(TextOf(At("BuyBtn/Count")), c.shown);
    }
    // The window still holds the last case, 50 wheat for 7 diamonds, so 100 - 7 = 93 are left.
    // Reordering the cases changes these numbers. No callback was given, so the purchase must also
    // work without one.
    ASSERT_TRUE(Click(At("BuyBtn")));
    EXPECT_EQ(UserInfo::GetDiamondCount(), 93);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kWheat), 50);
}

TEST_F(MaterialBuyWindowTest, BuyTakesTheDiamondsCreditsSendsThenResumesAndCloses) {
    // One diamond more than the price of 10, because owning exactly the price does not buy
    // materials. The egg already owned tells a credit on top from an overwrite: 1 + 3 = 4.
    PlayerState::SetOwn(8, {{10001, 11}, {kEgg, 1}});
    RecordingPeer peer;
    ASSERT_TRUE(peer.ConnectClient());
    const int before = MainScene::GetPopWindowIndex();
    std::string resumed;
    MaterialBuyData d;
    d.type = 2;
    d.materials = {{kEgg, 3}, {kMilk, 4}};  // 2 x 3 + 1 x 4 = 10 diamonds
    d.cbdata = std::string("field 7");
    d.callback = [&](const std::any& cbdata) {
        // The materials are in the backpack when the interrupted action resumes.
        resumed = std::any_cast<std::string>(cbdata) + " egg " + std::to_string(UserInfo::GetAmountInBackpack(kEgg));
    };
    // Writes to the same string as the callback, so a cancel that ran by mistake would break the
    // comparison of resumed below.
    d.cancelCb = [&] { resumed += "cancelled"; };
    Open(std::move(d));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    EXPECT_EQ(TextOf(At("BuyBtn/Count")), "10");

    ASSERT_TRUE(Click(At("BuyBtn")));
    EXPECT_EQ(UserInfo::GetDiamondCount(), 1);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kEgg), 4);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kMilk), 4);
    EXPECT_EQ(resumed, "field 7 egg 4");
    EXPECT_FALSE(Shown(kRoot));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);

    // The frame crosses a real connection, so it has to be awaited before Frames() is read.
    ASSERT_TRUE(peer.WaitFrames(1));
    const auto frame = peer.Frames().at(0);
    EXPECT_EQ(frame.id, farm_pb::cmdBuyMaterialReq);
    farm_pb::BuyMaterialReq req;
    ASSERT_TRUE(req.ParseFromString(frame.payload));
    // An unset integer field reads as 0, so a positive index shows that the request was numbered.
    EXPECT_GT(req.index(), 0);
    ASSERT_EQ(req.materials_size(), 2);
    EXPECT_EQ(req.materials(0).itemid(), kEgg);
    // The request names the whole amount bought, 3, and not the 2 eggs by which the player was
    // short.
    EXPECT_EQ(req.materials(0).amount(), 3u);
    EXPECT_EQ(req.materials(1).itemid(), kMilk);
    EXPECT_EQ(req.materials(1).amount(), 4u);
}

// The limit case: an egg costs 2 and the player owns 2. A purchase of materials needs more
// diamonds than its price, so this press goes to the store instead.
TEST_F(MaterialBuyWindowTest, ExactlyThePriceOpensTheDiamondStoreAndTakesNothing) {
    PlayerState::SetOwn(8, {{10001, 2}});
    int resumed = 0;
    MaterialBuyData d;
    d.type = 1;
    d.materials = {{kEgg, 1}};
    d.callback = [&](const std::any&) { ++resumed; };
    Open(std::move(d));
    ASSERT_TRUE(Click(At("BuyBtn")));
    Advance(0.1);
    ASSERT_NE(Store(), nullptr);
    // A single entry means that the press opened the store once, on tab 1.
    EXPECT_EQ(Store()->tabs, (std::vector<int>{1}));
    EXPECT_EQ(UserInfo::GetDiamondCount(), 2);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kEgg), 0);
    EXPECT_EQ(resumed, 0);
    EXPECT_TRUE(Shown(kRoot));  // stays for a second try
}

TEST_F(MaterialBuyWindowTest, MoreMaterialsThanRowsAddCopiesAndFewerHideTheRest) {
    PlayerState::SetOwn(8, {{10001, 100}});
    // The egg is listed twice on purpose: rows follow the list entries and are not merged by item,
    // so four different items still need five rows.
    const ConsumeList five{{kEgg, 1}, {kMilk, 2}, {kWheat, 3}, {kCorn, 4}, {kEgg, 5}};
    Open(MaterialBuyData{2, five, {}, {}, {}, {}});
    SceneObject* rows = Node(At("ResourceBuyPanel/Materials"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->ChildCount(), 5u);
    EXPECT_EQ(rows->Child(4)->Find("Count")->GetComponent<Text>()->text, "5");
    // A row added as a copy must keep unit scale under its new parent, or it would be drawn at a
    // different size from the others.
    EXPECT_EQ(rows->Child(4)->LocalScale(), Vec3::One());
    EXPECT_TRUE(Shown(At("ResourceBuyPanel")));
    EXPECT_FALSE(Shown(At("SingleMaterialPanel")));

    Open(MaterialBuyData{2, {{kMilk, 1}, {kCorn, 1}}, {}, {}, {}, {}});  // shown again while open
    // Rows are switched off rather than destroyed, so the node pointer taken above stays usable
    // and the count remains 5 with 2 of them active.
    EXPECT_EQ(rows->ChildCount(), 5u);
    int shown = 0;
    for (std::size_t i = 0; i < rows->ChildCount(); ++i) shown += rows->Child(i)->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(TextOf(At("BuyBtn/Count")), "2");
}

// Type 3 sells an action, not goods: 9 - 5 = 4 diamonds remain and no egg is credited although
// info names the egg. Sending a request is the callback's job.
TEST_F(MaterialBuyWindowTest, PaidOperationTakesItsPriceAndLeavesTheRequestToTheCallback) {
    PlayerState::SetOwn(8, {{10001, 9}});
    RecordingPeer peer;
    ASSERT_TRUE(peer.ConnectClient());
    int sent = 0;
    MaterialBuyData d;
    d.type = 3;
    d.info = {kEgg, 6, 5, "Withdraw", "Take the eggs back"};
    d.callback = [&](const std::any&) { ++sent; };
    Open(std::move(d));
    EXPECT_TRUE(Shown(At("GoodsOperationPanel")));
    EXPECT_EQ(TextOf(At("GoodsOperationPanel/Title")), "Withdraw");
    EXPECT_EQ(TextOf(At("BuyBtn/Count")), "5");
    ASSERT_TRUE(Click(At("BuyBtn")));
    EXPECT_EQ(UserInfo::GetDiamondCount(), 4);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kEgg), 0);
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(peer.WaitFrames(1, 0.3));  // nothing of its own goes to the server
}

// The subject's check at the press: gone, the same price, priced again, or free by now.
TEST_F(MaterialBuyWindowTest, ThePressAsksTheSubjectBeforeAnythingIsTakenOrSent) {
    struct Case {
        const char* name;
        int type;
        std::optional<std::int64_t> now;  // what the check answers
        std::int64_t diamonds;             // left afterwards
        std::int64_t eggs;                 // credited
        int ran;                           // callbacks run
        bool gone;                         // the screen told the subject changed
        bool frame;                        // a purchase went to the server
    };
    const Case cases[] = {
        {"listing sold", 3, std::nullopt, 9, 0, 0, true, false},
        {"same fee", 3, 5, 4, 0, 1, false, false},
        {"cool-down ran down", 3, 2, 7, 0, 1, false, false},
        {"cool-down over", 3, 0, 9, 0, 1, false, false},
        {"materials' action gone", 2, std::nullopt, 9, 0, 0, true, false},
        {"materials' action holds", 2, 4, 5, 2, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerState::SetOwn(8, {{10001, 9}});
        RecordingPeer peer;
        ASSERT_TRUE(peer.ConnectClient());
        const int before = MainScene::GetPopWindowIndex();
        int ran = 0;
        bool gone = false;
        // No shown price is negative here, so -1 left in place would mean that the check was never
        // asked.
        std::int64_t asked = -1;
        MaterialBuyData d;
        d.type = c.type;
        if (c.type == 3) d.info = {kEgg, 6, 5, "Advert", ""};
        else d.materials = {{kEgg, 2}};  // 4 diamonds
        d.callback = [&](const std::any&) { ++ran; };
        d.subject.check = [&](std::int64_t shown) {
            asked = shown;
            return c.now;
        };
        // Records true only if the window is already hidden at this moment, so calling it before
        // the close would fail the test as well as not calling it.
        d.subject.gone = [&] { gone = !Shown(kRoot); };  // after the window closed
        Open(std::move(d));
        ASSERT_TRUE(Click(At("BuyBtn")));
        EXPECT_EQ(asked, c.type == 3 ? 5 : 4);
        EXPECT_EQ(UserInfo::GetDiamondCount(), c.diamonds);
        EXPECT_EQ(UserInfo::GetAmountInBackpack(kEgg), c.eggs);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(gone, c.gone);
        EXPECT_FALSE(Shown(kRoot));
        EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
        // A frame that should come gets up to 2 seconds; one that should not is given only 0.2,
        // which keeps the negative cases quick.
        EXPECT_EQ(peer.WaitFrames(1, c.frame ? 2.0 : 0.2), c.frame);
        // Each case connects a peer of its own, so the client connection is dropped before this
        // peer goes out of scope.
        SocketService::Reset();
    }
}

// A subject that has become free needs no diamonds at all.
TEST_F(MaterialBuyWindowTest, ASubjectFreeByNowIsTakenWithoutDiamonds) {
    // With 0 diamonds the shown price of 3 could not be paid, so the check's answer of 0 has to be
    // applied before the balance is compared.
    PlayerState::SetOwn(8, {{10001, 0}});
    int ran = 0;
    MaterialBuyData d;
    d.type = 3;
    d.info = {kEgg, 6, 3, "Advert", ""};
    d.callback = [&](const std::any&) { ++ran; };
    d.subject.check = [](std::int64_t) { return std::optional<std::int64_t>(0); };
    Open(std::move(d));
    ASSERT_TRUE(Click(At("BuyBtn")));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(UserInfo::GetDiamondCount(), 0);
    EXPECT_EQ(Store(), nullptr);
}

TEST_F(MaterialBuyWindowTest, CloseRunsOnlyTheCancelCallbackAndCountsBack) {
    PlayerState::SetOwn(8, {{10001, 100}});
    // Starting from a raised count makes a second count back visible even if the count could not
    // fall below zero.
    MainScene::IncreasePopWindowIndex();  // the build shop is open below
    const int before = MainScene::GetPopWindowIndex();
    std::string ran;
    MaterialBuyData d;
    d.type = 2;
    d.materials = {{kEgg, 1}};
    d.callback = [&](const std::any&) { ran += "callback "; };
    d.cancelCb = [&] { ran += "cancel "; };
    Open(std::move(d));
    ASSERT_TRUE(Click(At("CloseBtn")));
    EXPECT_EQ(ran, "cancel ");
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    Window()->HidePanel();  // closed already: no second count back
    // The cancel path must also do nothing on a closed window, or cancelCb would run twice.
    Window()->cancelBtnClick();
    EXPECT_EQ(ran, "cancel ");
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    EXPECT_EQ(UserInfo::GetDiamondCount(), 100);
    // Undoes the increase made by hand above; the count is static and would otherwise carry over
    // into later tests.
    MainScene::DecreasePopWindowIndex();
}

// One material without a price blocks the whole list. The egg alone could be sold, but selling
// part of the list or giving the gem away for 0 would both be wrong.
TEST_F(MaterialBuyWindowTest, AMaterialThatCannotBeBoughtIsNotSold) {
    PlayerState::SetOwn(8, {{10001, 100}});
    int resumed = 0;
    MaterialBuyData d;
    d.type = 2;
    d.materials = {{kEgg, 1}, {kGem, 3}};  // the gem has buy_price 0
    d.callback = [&](const std::any&) { ++resumed; };
    Open(std::move(d));
    EXPECT_FALSE(Window()->Offered());
    EXPECT_FALSE(Click(At("BuyBtn")));
    Window()->BuyBtnClick();  // also when reached directly
    EXPECT_EQ(UserInfo::GetDiamondCount(), 100);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kGem), 0);
    EXPECT_EQ(resumed, 0);
    EXPECT_TRUE(Shown(kRoot));

    Open(MaterialBuyData{1, {{kEgg, 1}}, {}, {}, {}, {}});  // a sellable one re-enables the button
    EXPECT_TRUE(Window()->Offered());
    EXPECT_TRUE(Click(At("BuyBtn")));
    EXPECT_EQ(UserInfo::GetDiamondCount(), 98);
}

// Unchecked, these totals would pay the player: 2 x 1 + 2 x -50 = -98 diamonds for the list, and
// -40 for the operation. The direct call to BuyBtnClick shows that the refusal does not depend on
// the button alone.
TEST_F(MaterialBuyWindowTest, ANegativeAmountOrPriceIsNotOfferedAndPaysNothing) {
    PlayerState::SetOwn(8, {{10001, 100}});
    MaterialBuyData negativeCount;
    negativeCount.type = 2;
    negativeCount.materials = {{kEgg, 1}, {kEgg, -50}};
    MaterialBuyData negativePrice;
    negativePrice.type = 3;
    negativePrice.info = {kEgg, 6, -40, "Withdraw", ""};
    for (MaterialBuyData* d : {&negativeCount, &negativePrice}) {
        Open(*d);
        EXPECT_FALSE(Window()->Offered());
        Window()->BuyBtnClick();
        EXPECT_EQ(UserInfo::GetDiamondCount(), 100);
        EXPECT_EQ(UserInfo::GetAmountInBackpack(kEgg), 0);
    }
}

TEST_F(MaterialBuyWindowTest, PressingTheSingleIconShowsItsTipAndReleasingHidesIt) {
    PlayerState::SetOwn(8, {{10001, 100}});
    Open(MaterialBuyData{1, {{kEgg, 2}}, {}, {}, {}, {}});
    SceneObject* icon = Node(At("SingleMaterialPanel/Icon"));
    ASSERT_TRUE(icon);
    UIButton* button = icon->GetComponent<UIButton>();
    ASSERT_TRUE(button);
    // Press and release are sent separately because the tip lives only between them; a full click
    // would leave nothing to inspect.
    button->PointerDown();
    Advance(0.1);
    auto* tip = UIPage::FindPage<ProductInfoTips>(ProductInfoTips::kPageName);
    ASSERT_TRUE(tip && tip->IsOpen());
    ASSERT_TRUE(tip->CurrentPanel());
    EXPECT_EQ(tip->CurrentPanel()->Name(), "ProductInfo");
    EXPECT_NEAR(tip->CurrentPanel()->WorldPosition().y, icon->WorldPosition().y + 1.8f, 1e-3);
    button->PointerRelease();
    // Checked without advancing time: the release itself closes the tip.
    EXPECT_FALSE(tip->IsOpen());
}

}  // namespace
