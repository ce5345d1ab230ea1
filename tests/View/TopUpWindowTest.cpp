// The currency store and the delivery pop-up over the HUD, on the real prefabs and the demo
// exchange table (601 to 604 diamonds with tags 0 to 3, 605 and 606 gold): tabs, rows, badges,
// price labels, the purchase start, and what a delivery push credits.
#include "View/TopUpWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/IconCtrl.h"
#include "Data/ExchangeInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Support/HudFixture.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/TopUpRewardView.h"
#include "platform/AppEnvironment.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/ThirdPluginMgr.h"

namespace {

constexpr const char* kStore = "PopUpRoot/TopUpWindow";
constexpr const char* kReward = "PopUpRoot/TopUpRewardWindow";
constexpr const char* kRows = "PopUpRoot/TopUpWindow/Content/Panel/Scroll/Mask/Content";
// Configured on the plug-in in SetUp and expected back unchanged as the argument of each payment
// start.
constexpr const char* kPayArgument = "24680_1_35791357_86420864_1234567890123456";

std::string Store(const std::string& path) { return std::string(kStore) + "/Content/" + path; }
// Rows are named by their offer id, so Row(602, "Icon") ends in "/602/Icon"; with no path the
// result is the row node itself.
std::string Row(std::int64_t id, const std::string& path = "") {
    return std::string(kRows) + "/" + std::to_string(id) + (path.empty() ? "" : "/" + path);
}
std::string Str(std::string_view key) { return StringConfig::GetStringByKey(key); }
std::string IconName(std::int64_t id) {
    const Sprite* s = IconCtrl::GetIconById(id);
    return s ? s->name : std::string("<none>");
}

class TopUpTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        Network::Start();
        // The plug-in manager is one shared instance. It is reset before it is configured because
        // the purchase test expects exactly its own entries in PayStarts.
        ThirdPluginMgr::M_Instance().Reset();
        ThirdPluginMgr::M_Instance().Configure({"demo", "", kPayArgument});
        UIPage::RegisterClass<TopUpWindow>(TopUpWindow::kPageName);
        UIPage::RegisterClass<TopUpRewardView>(TopUpRewardView::kPageName);
        // A fixed starting language; only the price label test varies it.
        SetDeviceLanguage("English");
    }
    void TearDown() override {
        ThirdPluginMgr::M_Instance().Reset();
        // The price label test ends with the token flag on, so it is cleared here to keep it from
        // reaching later tests.
        UserInfo::SetAmbrix(false);
        Network::ResetForTests();
        HudFixture::TearDown();
    }
    // Copies the current settings, changes the language and writes the whole set back, so the
    // other settings keep their values.
    static void SetDeviceLanguage(std::string language) {
        AppEnvironment::Settings s = AppEnvironment::Get();
        s.deviceLanguage = std::move(language);
        AppEnvironment::Set(s);
    }
    // Shows the store on the given tab, then advances 0.4 s so that the window is loaded and its
    // rows are drawn before a test looks at them.
    void Open(int tab) {
        UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, tab);
        Advance(0.4);
    }
    // The names of the shown rows, in order.
    static std::vector<std::string> ShownRows() {
        // Stays empty when the list node does not exist. Hidden children are skipped, so rows that
        // remain in the tree but are switched off do not count as offers.
        std::vector<std::string> out;
        SceneObject* list = Node(kRows);
        for (std::size_t i = 0; list && i < list->ChildCount(); ++i)
            if (list->Child(i)->ActiveSelf()) out.push_back(list->Child(i)->Name());
        return out;
    }
    // Hands a serialized push straight to the socket entry point, so a delivery needs no message
    // from the peer. The effects are checked after a following Advance.
    static void Deliver(std::int64_t id) {
        farm_pb::ExchangeEvent push;
        push.set_id(static_cast<std::int32_t>(id));
        MessageBuffer buf(push.SerializeAsString());
        Network::OnSocket(farm_pb::cmdExchangeEvent, buf);
    }
};

TEST_F(TopUpTest, EachTabListsItsCurrencysOffersInTableOrderWithOneBadgePerTag) {
    const int before = MainScene::GetPopWindowIndex();
    MainMenu::TopUpDiamond();
    Advance(0.4);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    EXPECT_TRUE(Shown(Store("Tab/Diamond/Focus")));
    EXPECT_FALSE(Shown(Store("Tab/Gold/Focus")));
    EXPECT_FALSE(Shown(Store("Ambrix")));
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"601", "602", "603", "604"}));
    EXPECT_EQ(TextOf(Row(602, "Text")), Str("exchange_name_602"));
    EXPECT_EQ(TextOf(Row(602, "GetCount/Num")), "330");
    EXPECT_EQ(Node(Row(602, "GetCount/Num/Type"))->GetComponent<Image>()->sprite, IconName(10001));
    EXPECT_EQ(Node(Row(602, "Icon"))->GetComponent<Image>()->sprite, IconName(602));
    const char* badges[] = {"Recommend", "SpecialOffer", "MostPopular"};
    // In the demo table id - 601 is the tag, and badge b belongs to tag b + 1. Offer 601 (tag 0)
    // therefore shows no badge, while 603 (tag 2) shows only badges[1], "SpecialOffer".
    for (std::int64_t id = 601; id <= 604; ++id)  // tags 0 to 3
        for (int b = 0; b < 3; ++b) EXPECT_EQ(Shown(Row(id, badges[b])), id - 601 == b + 1) << id << " " << badges[b];

    // Opening again on the same tab leaves the list; the other tab redraws the rows.
    Open(TopUpWindow::kDiamondTab);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"601", "602", "603", "604"}));
    // Showing a window that is already open must not count it as a second pop-up; otherwise the
    // single close below would not bring the index back to its starting value.
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    Open(TopUpWindow::kGoldTab);
    EXPECT_FALSE(Shown(Store("Tab/Diamond/Focus")));
    EXPECT_TRUE(Shown(Store("Tab/Gold/Focus")));
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"605", "606"}));
    EXPECT_EQ(TextOf(Row(605, "GetCount/Num")), "5000");
    EXPECT_EQ(Node(Row(605, "GetCount/Num/Type"))->GetComponent<Image>()->sprite, IconName(10002));

    ASSERT_TRUE(Click(Store("CloseBtn")));
    EXPECT_FALSE(Shown(kStore));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    Open(3);  // no tab
    EXPECT_FALSE(Shown(Store("Tab/Diamond/Focus")));
    EXPECT_FALSE(Shown(Store("Tab/Gold/Focus")));
    // The window was last on the gold tab, so a null tab here shows that an unknown tab number
    // clears the earlier selection instead of keeping it.
    EXPECT_EQ(TopUpWindow::Instance()->CurrentTab(), nullptr);
    EXPECT_FALSE(Shown(Store("Ambrix")));
}

TEST_F(TopUpTest, PriceLabelsFollowTheTokenFlagAndTheDeviceLanguage) {
    struct Case {
        bool ambrix;
        const char* device;
        std::string shown;  // for offer 602: 30 yuan, 4.99 dollars
    };
    // The token flag wins over the language, and the token price uses the yuan figure, 30. Without
    // tokens the three Chinese settings show yuan, and other languages such as French fall back to
    // dollars.
    const Case cases[] = {
        {false, "English", Str("topup_usd") + "4.99"},
        {false, "French", Str("topup_usd") + "4.99"},
        {false, "Chinese", Str("topup_cny") + "30"},
        {false, "ChineseSimplified", Str("topup_cny") + "30"},
        {false, "ChineseTraditional", Str("topup_cny") + "30"},
        {true, "English", Str("topup_ambrix") + "30"},
        {true, "ChineseSimplified", Str("topup_ambrix") + "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.ambrix ? " with tokens" : ""));
        UserInfo::SetAmbrix(c.ambrix);
        SetDeviceLanguage(c.device);
        Open(TopUpWindow::kDiamondTab);
        EXPECT_EQ(TextOf(Row(602, "BuyBtn/Text")), c.shown);
        // Opening the tab already on show leaves its rows as they are, so the window is closed
        // after each case to have the labels drawn afresh for the next one.
        ASSERT_TRUE(Click(Store("CloseBtn")));
    }
}

TEST_F(TopUpTest, EachBuyStartsOnePaymentWithItsFourTextsAndCreditsNothing) {
    Open(TopUpWindow::kDiamondTab);
    Open(TopUpWindow::kGoldTab);
    Open(TopUpWindow::kDiamondTab);  // the rows were drawn three times
    // Settles the traffic from opening the store before the frame count is taken, so a late frame
    // is not mistaken for one sent by a purchase.
    ForgetSent();
    const std::size_t framesBefore = peer->Frames().size();
    PlatformLog::ClearCaptured();
    ASSERT_TRUE(Click(Row(602, "BuyBtn")));
    ASSERT_TRUE(Click(Row(604, "BuyBtn")));
    const auto& starts = ThirdPluginMgr::M_Instance().PayStarts();
    // Two clicks must give two starts. If every redraw added another click handler to a row, the
    // three draws above would produce more.
    ASSERT_EQ(starts.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(starts[i].type, "1");
        EXPECT_EQ(starts[i].description, "产品描述");
        EXPECT_EQ(starts[i].argument, kPayArgument);
    }
    EXPECT_EQ(starts[0].product, "602");
    EXPECT_EQ(starts[1].product, "604");
    // 50 is the starting balance. Starting a payment leaves it alone; diamonds are credited when a
    // delivery push arrives.
    EXPECT_EQ(UserInfo::GetDiamondCount(), 50);
    EXPECT_TRUE(Shown(kStore));
    Advance(0.5);
    ForgetSent();  // lets anything on its way arrive
    EXPECT_EQ(peer->Frames().size(), framesBefore) << "nothing goes to the game server";
    // The payment argument must not appear in any line logged since the capture was cleared, just
    // before the clicks.
    for (const auto& line : PlatformLog::Captured())
        EXPECT_EQ(line.text.find(kPayArgument), std::string::npos) << line.text;
}

// Runs without the HUD fixture because the mapping needs nothing but the record. Both the short
// form (1, 2) and the full item id (10001, 10002) are accepted; neighbouring values such as 0, 3
// and 10003 give no currency.
TEST(ExchangeCurrency, OneMappingOfTheOfferTypeForTabsIconsAndDelivery) {
    struct Case {
        std::int64_t type;
        std::optional<std::int64_t> currency;
    };
    const Case cases[] = {{1, 10001}, {10001, 10001}, {2, 10002}, {10002, 10002},
                          {0, std::nullopt}, {3, std::nullopt}, {10003, std::nullopt}, {-1, std::nullopt}};
    for (const Case& c : cases) {
        ExchangeRecord offer;
        offer.type = c.type;
        EXPECT_EQ(ExchangeInfo::CurrencyOf(offer), c.currency) << c.type;
    }
}

TEST_F(TopUpTest, OffersInEitherEncodingListOnTheirTabAndAnOfferOfNoCurrencyOnNone) {
    PlatformLog::ClearCaptured();
    // The loaded text replaces the demo table: afterwards the diamond tab lists 701 alone. Type 7
    // on offer 703 matches neither encoding, yet the load still succeeds.
    ASSERT_TRUE(ExchangeInfo::LoadText(R"([
        {"id": 701, "name_str": "a", "type": 1, "token_money": 10, "cny": 1, "usd": 0.5, "tag": 0},
        {"id": 702, "name_str": "b", "type": 10002, "token_money": 20, "cny": 1, "usd": 0.5, "tag": 0},
        {"id": 703, "name_str": "c", "type": 7, "token_money": 30, "cny": 1, "usd": 0.5, "tag": 0},
        {"id": 704, "name_str": "d", "type": 2, "token_money": 40, "cny": 1, "usd": 0.5, "tag": 0}])"));
    EXPECT_TRUE(PlatformLog::Contains("offer 703"));  // reported with the table
    Open(TopUpWindow::kDiamondTab);
    EXPECT_EQ(ShownRows(), std::vector<std::string>{"701"});
    Open(TopUpWindow::kGoldTab);
    // One offer in the full form and one in the short form share the tab, still in table order.
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"702", "704"}));

    const std::int64_t gold = UserInfo::GetGoldCount();
    Deliver(704);  // gold in the short form
    Advance(0.1);
    EXPECT_EQ(UserInfo::GetGoldCount(), gold + 40);
    Deliver(703);
    Advance(0.1);
    // Offer 703 is in the table but has no currency, so its delivery changes neither balance and
    // leaves a warning instead.
    EXPECT_EQ(UserInfo::GetGoldCount(), gold + 40);
    EXPECT_EQ(UserInfo::GetDiamondCount(), 50);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "delivery of offer 703"));
}

TEST_F(TopUpTest, ADeliveryCreditsItsOfferOnceAndTheCounterShowsItWhenTheIconLands) {
    const int before = MainScene::GetPopWindowIndex();
    Deliver(602);
    Deliver(605);  // both arrive while the pop-up is still loading
    Advance(0.4);
    EXPECT_TRUE(Shown(kReward));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    // Each delivery is credited although the pop-up had not loaded when it came: 50 + 330 = 380
    // diamonds from 602, and 5000 gold from 605. The single window then shows the later one, 605.
    EXPECT_EQ(UserInfo::GetDiamondCount(), 380);
    EXPECT_EQ(UserInfo::GetGoldCount(), 6000);
    EXPECT_EQ(TextOf(std::string(kReward) + "/Content/Reward/Num"), "5000");
    // The balance is already 380 here while the counter still reads 50: the credit is immediate,
    // and the counter waits for the flying icon.
    EXPECT_EQ(HudText("DiamondPanel/Num"), "50");  // not landed yet
    Advance(3.5);
    EXPECT_EQ(HudText("DiamondPanel/Num"), "380");
    EXPECT_EQ(HudText("GoldPanel/Num"), "6000");

    // A delivery while it is open redraws it and credits that offer; the counter counts it once.
    Deliver(601);
    Advance(0.4);
    EXPECT_EQ(TextOf(std::string(kReward) + "/Content/Reward/Num"), "60");
    EXPECT_EQ(Node(std::string(kReward) + "/Content/Reward/Icon")->GetComponent<Image>()->sprite, IconName(10001));
    // 380 + 60 = 440: only offer 601 is added, and the redraw does not credit the earlier
    // deliveries again.
    EXPECT_EQ(UserInfo::GetDiamondCount(), 440);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);

    // An id of no offer credits nothing.
    Deliver(999);
    Advance(0.4);
    EXPECT_EQ(UserInfo::GetDiamondCount(), 440);
    EXPECT_EQ(UserInfo::GetGoldCount(), 6000);

    ASSERT_TRUE(Click(std::string(kReward) + "/Content/Button"));
    EXPECT_FALSE(Shown(kReward));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    // The closed window no longer takes a click, so a second close cannot lower the pop-up index
    // below its starting value.
    EXPECT_FALSE(Click(std::string(kReward) + "/Content/CloseBtn"));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
}

}  // namespace
