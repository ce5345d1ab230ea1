// The HUD over the demo assets: set-up, counters, owner card, badge, buttons and flying rewards.
#include "View/MainMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "Common/farm_pb.h"
#include "Controller/UIRoot.h"
#include "Data/StorageInfo.h"
#include "Data/StringConfig.h"
#include "Data/UserLevelInfo.h"
#include "Support/HudFixture.h"
#include "Support/PlayerState.h"
#include "Support/PlayerTextCases.h"
#include "User/FriendInfo.h"
#include "View/DialogPanel.h"
#include "View/FriendPanel.h"
#include "View/InterfaceToast.h"
#include "View/MainScene.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SoundService.h"
#include "platform/UiFuncUtil.h"

namespace {

// A goods id: its flight ends beside the storage panel with sound_warehouse, while the ids from
// 10001 to 10005 that fly end at other panels with other sounds.
constexpr std::int64_t kEgg = 3101001;
const Vec2 kScreenPoint{400, 300};

// Stands for a window the HUD opens: records the page data it was shown with.
class WindowProbe : public UIPage {
public:
    WindowProbe()
        : UIPage("UIView/popup", "popup_common", "DialogPanel", UIType::PopUp, UIMode::NeedBack,
                 UICollider::None) {}
    static std::unique_ptr<WindowProbe> New() { return std::make_unique<WindowProbe>(); }
    // The pointer form of any_cast gives null instead of throwing when the page data is empty or
    // of another type. Such a showing is recorded as -1, so it still leaves an entry.
    void Refresh() override {
        const int* tab = std::any_cast<int>(&m_data);
        tabs.push_back(tab ? *tab : -1);
    }
    // One entry per Refresh, in order. Comparing the whole vector with {2} therefore checks the
    // page data and also that the window was refreshed exactly once.
    std::vector<int> tabs;
};

class MainMenuHudTest : public HudFixture {
protected:
    static const std::string& Key(std::string_view key) { return StringConfig::GetStringByKey(key); }
    // A missing node counts as not shown. A false result therefore does not prove that the path
    // exists; another check that sees the same path shown does.
    static bool Shown(std::string_view path) {
        SceneObject* n = Hud(path);
        return n && n->ActiveSelf();
    }
    // An empty material is a real answer here (the image is drawn without the grey), so a missing
    // node or image gets a text of its own that cannot be taken for it.
    static std::string MaterialOf(std::string_view path) {
        SceneObject* n = Hud(path);
        Image* img = n ? n->GetComponent<Image>() : nullptr;
        return img ? img->material : std::string("<no image>");
    }
    static SceneObject* Button(std::string_view path) { return Hud(path); }
    // The fly icon object made for the first flight.
    static SceneObject* FirstFlyIcon() {
        // Searches only the direct children of the tips root, in child order, and gives null
        // before the first flight. Tests that start several flights rely on the first icon made
        // also being the first child found.
        SceneObject* tips = UIRoot::Instance().tipsRoot;
        for (std::size_t i = 0; i < tips->ChildCount(); ++i)
            if (tips->Child(i)->Name() == "FlyIcon") return tips->Child(i);
        return nullptr;
    }
    // Counts over the whole play log, so a test that wants the sounds of a single flight clears
    // the log with SoundService::ClearPlayed first.
    static std::size_t SoundsPlayed(std::string_view clip) {
        std::size_t n = 0;
        for (const auto& p : SoundService::Played()) n += p.clip == clip;
        return n;
    }
    // The list is passed as a number in the entry's first field, so the same helper fills the
    // friend list, the requests and both block lists. The entries of one list differ only in their
    // uid.
    static void AddFriend(FriendType type, std::int64_t uid) {
        FriendInfo::SetFriendInfo(FriendEntry{static_cast<std::int64_t>(type), UserBase{uid, 4, 2, "f", 0}});
    }
    // Exactly one farm look-up was sent since the last ForgetSent, and it asks for the own farm.
    void ExpectOneLookupOfTheOwnFarm() {
        // A failing ASSERT leaves only this helper, not the test that called it, so callers make
        // this their last check or go on to a fresh round.
        const auto looks = Sent(farm_pb::cmdLookupOtherdataReq);
        ASSERT_EQ(looks.size(), 1u);
        farm_pb::LookupOtherdataReq req;
        ASSERT_TRUE(req.ParseFromString(looks[0].payload));
        // An unset uid reads as 0 as well, so a request without an owner passes too.
        EXPECT_EQ(req.uid(), 0);  // the own farm
    }
};

// The body triggers nothing itself: the requests and texts it checks are the ones left by the
// fixture's set-up. That set-up gives a player of level 5 with 30 experience, 1000 gold, 50
// diamonds and 3 goods in a storage of level 1.
TEST_F(MainMenuHudTest, SetUpSendsItsFourRequestsAndDrawsTheOwnCounters) {
    const auto community = Sent(farm_pb::cmdCommunityReq);
    ASSERT_EQ(community.size(), 1u);
    farm_pb::CommunityReq c;
    ASSERT_TRUE(c.ParseFromString(community[0].payload));
    EXPECT_EQ(c.cmd(), 1);
    const auto social = Sent(farm_pb::cmdSocialOpReq);
    ASSERT_EQ(social.size(), 1u);
    farm_pb::SocialOpReq s;
    ASSERT_TRUE(s.ParseFromString(social[0].payload));
    EXPECT_EQ(s.cmd(), 1);
    EXPECT_EQ(Sent(farm_pb::cmdLookupRecentHelperReq).size(), 1u);
    EXPECT_EQ(Sent(farm_pb::cmdLookupRecentNeedHelpReq).size(), 1u);

    EXPECT_FALSE(Shown("FPS"));
    EXPECT_TRUE(Shown("OpenClould"));
    EXPECT_EQ(HudText("GoldPanel/Num"), "1000");
    EXPECT_EQ(HudText("DiamondPanel/Num"), "50");
    // Read from the loaded configuration so that the test follows the demo assets. With a need of
    // 200, for example, the text would be 30/200 and the slider would stand at 0.15.
    const std::int64_t need = *UserLevelInfo::GetLevelExp(5);
    EXPECT_EQ(HudText("ExpPanel/Level"), "5");
    EXPECT_EQ(HudText("ExpPanel/Num"), "30/" + std::to_string(need));
    EXPECT_NEAR(Hud("ExpPanel/Slider")->GetComponent<Slider>()->Value(), 30.0 / static_cast<double>(need),
                1e-6);
    const std::int64_t slot = StorageInfo::GetItemByLevel(1)->slot;
    EXPECT_EQ(HudText("StoragePanel/Num"), "3/" + std::to_string(slot));
    EXPECT_TRUE(MainMenu::IsLoadEnd());
    // At home: the shop holder and the experience panel, no home button, no owner card.
    EXPECT_TRUE(Shown("ShopPanel"));
    EXPECT_TRUE(Shown("ExpPanel"));
    EXPECT_FALSE(Shown("HomeBtn"));
    EXPECT_FALSE(Shown("FriendInfoPanel"));
}

TEST_F(MainMenuHudTest, ACounterWithoutItsConfigurationStaysAsItWasAndTheErrorIsLogged) {
    // The texts drawn at set-up are kept for comparison. The deductions below leave 20 experience
    // and 2 goods, so an unchanged text shows that the redraw gave up before writing anything, not
    // that there was nothing new to write.
    const std::string exp = HudText("ExpPanel/Num"), storage = HudText("StoragePanel/Num");
    UserLevelInfo::LoadText(R"([{"id": 5, "exp": 0}])");  // a need of 0 is no need
    StorageInfo::LoadText(R"([{"id": 1, "slot": 0}])");
    UserInfo::InsertItemToBackpack(10003, -10);  // deductions redraw at once
    UserInfo::InsertItemToBackpack(kEgg, -1);
    EXPECT_EQ(HudText("ExpPanel/Num"), exp);
    EXPECT_EQ(HudText("StoragePanel/Num"), storage);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "no experience need for level 5"));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "no capacity for storage level 1"));
    // Writing the field directly redraws nothing, which is why the update is called by hand on the
    // next line.
    UserInfo::GetUserData()->backpackLv = 7;  // no record at all
    MainMenu::UpdateStorageInfo();
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "no capacity for storage level 7"));
    EXPECT_EQ(HudText("StoragePanel/Num"), storage);
}

// The card's buttons depend on three separate sources: the friend list decides Add, the owner's
// community decides the grey of Invitation, and the list of players asking for help decides
// Prompt. Each source is filled here for a single owner, so a mix-up between them shows in the
// other rows.
TEST_F(MainMenuHudTest, OwnerCardsOfVisitedFarms) {
    AddFriend(FriendType::FORMAL, 20001);
    farm_pb::userbase asking;
    asking.set_uid(20004);
    google::protobuf::RepeatedPtrField<farm_pb::userbase> needHelp;
    *needHelp.Add() = asking;
    FriendInfo::SetNeedHelpList(needHelp);
    struct Case {
        const char* what;
        UserBase owner;
        bool add, invitation, grey, prompt;
    };
    // Add is hidden for 20001 alone, the one uid put on the friend list. The built-in friend is
    // not on that list, so it keeps Add but gets no Invitation. Community 55 does not hide the
    // Invitation of 20003, it only greys it.
    const Case cases[] = {
        {"a friend", {20001, 9, 4, "Farm 20001", 0}, false, true, false, false},
        {"a stranger", {20002, 3, 5, "<b>Bold</b> Acres", 0}, true, true, false, false},
        {"the built-in friend", {100000, 30, 2, "Old Farmer", 0}, true, false, false, false},
        {"an owner in a community", {20003, 7, 2, "Farm 20003", 55}, true, true, true, false},
        {"an owner asking for help", {20004, 6, 2, "Farm 20004", 0}, true, true, false, true},
    };
    // The farms are visited one after another without going home, so each card must also undo what
    // the last one left. The grey set for 20003, for example, has to be gone again for 20004.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Visit(c.owner);
        EXPECT_TRUE(Shown("HomeBtn"));
        EXPECT_FALSE(Shown("ShopPanel"));
        EXPECT_FALSE(Shown("ExpPanel"));
        EXPECT_TRUE(Shown("FriendInfoPanel"));
        EXPECT_EQ(HudText("FriendInfoPanel/Name"), c.owner.farmname);
        EXPECT_FALSE(Hud("FriendInfoPanel/Name")->GetComponent<Text>()->richText);  // player text, no markup
        EXPECT_EQ(HudText("FriendInfoPanel/Level"), std::to_string(c.owner.level));
        EXPECT_EQ(Shown("FriendInfoPanel/Add"), c.add);
        EXPECT_EQ(Shown("FriendInfoPanel/Invitation"), c.invitation);
        // The material matters only while the button can be seen, so the row of the built-in
        // friend skips this check.
        if (c.invitation) {
            EXPECT_EQ(MaterialOf("FriendInfoPanel/Invitation"),
                      c.grey ? MainScene::GetGrayImgMaterial() : "");
        }
        EXPECT_EQ(Shown("FriendInfoPanel/Prompt"), c.prompt);
    }
    // The counters stay the own player's on a visit; home brings the own layout back.
    EXPECT_EQ(HudText("GoldPanel/Num"), "1000");
    GoHome();
    EXPECT_FALSE(Shown("HomeBtn"));
    EXPECT_TRUE(Shown("ShopPanel"));
    EXPECT_TRUE(Shown("ExpPanel"));
    EXPECT_FALSE(Shown("FriendInfoPanel"));
}

// Three points of the range: 0 hides the badge, 3 is shown as it is, and 150 is cut to a plain
// "99" with no plus sign.
TEST_F(MainMenuHudTest, TheRequestBadgeShowsTheCountUpToNinetyNine) {
    const struct {
        int requests;
        bool shown;
        const char* text;
    } cases[] = {{0, false, nullptr}, {3, true, "3"}, {150, true, "99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requests);
        // Without the clearing the requests of the rounds would add up, and the badge would no
        // longer show the row's own count.
        FriendInfo::Clear();
        for (int i = 0; i < c.requests; ++i) AddFriend(FriendType::REQUEST, 30000 + i);
        MainMenu::SetUnread();
        EXPECT_EQ(Shown("FriendButton/UnreadObj"), c.shown);
        // The row with 0 requests has no text to compare: the badge is hidden, and what its label
        // still holds does not matter.
        if (c.text) {
            EXPECT_EQ(HudText("FriendButton/UnreadObj/Text"), c.text);
        }
    }
}

// The backpack and the counter deliberately disagree while an icon is in the air: the gain is
// credited first and drawn at the landing. A deduction has no flight to wait for, so it is drawn
// as soon as it is booked.
TEST_F(MainMenuHudTest, AGainShowsWhenItsIconLandsADeductionAtOnce) {
    UserInfo::InsertItemToBackpack(10002, 50);  // the caller credits, then flies the icon
    MainMenu::ShowFlyIcon(kScreenPoint, 10002, 50, false);
    SceneObject* icon = FirstFlyIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Find("Content/Num")->GetComponent<Text>()->text, "+50");
    EXPECT_FALSE(icon->Find("Content/ExtraReward")->ActiveSelf());
    // A plain flight lasts 2 s. The checks sit on both sides of that moment, at 1.9 s and 2.1 s,
    // so a redraw or a sound that comes too early is caught as well as one that does not come.
    Advance(1.9);
    EXPECT_EQ(HudText("GoldPanel/Num"), "1000");
    EXPECT_EQ(SoundsPlayed("sound_getcoin"), 0u);
    Advance(0.2);
    EXPECT_EQ(HudText("GoldPanel/Num"), "1050");
    EXPECT_EQ(SoundsPlayed("sound_getcoin"), 1u);
    EXPECT_FALSE(icon->ActiveSelf());
    EXPECT_GT(Hud("GoldPanel/Icon")->LocalScale().x, 1.0f);  // the counter's icon pulses

    // The landing left 1050, so the deduction gives 1020 without any time passing.
    UserInfo::InsertItemToBackpack(10002, -30);
    EXPECT_EQ(HudText("GoldPanel/Num"), "1020");
    UserInfo::InsertItemToBackpack(10001, 5);  // a gain: no redraw until a landing
    // With false as the second argument a pending gain stays off the counter, so it still reads 50
    // although the backpack holds 55. With true, as for a landing, the new amount is drawn.
    MainMenu::UpdateTopbar(TopbarCounter::Diamond, false);
    EXPECT_EQ(HudText("DiamondPanel/Num"), "50");
    MainMenu::UpdateTopbar(TopbarCounter::Diamond, true);
    EXPECT_EQ(HudText("DiamondPanel/Num"), "55");
}

TEST_F(MainMenuHudTest, EachItemFliesToItsCounter) {
    Advance(3);  // the pulses of earlier landings have settled
    // The positions are taken at home and before any goods flight, because such a flight slides
    // the storage panel away and the expected target is reckoned from its resting place.
    const Vec3 gold = Hud("GoldPanel")->LocalPosition(), diamond = Hud("DiamondPanel")->LocalPosition();
    const Vec3 exp = Hud("ExpPanel")->LocalPosition(), storage = Hud("StoragePanel")->LocalPosition();
    const Vec3 home = Hud("HomeBtn")->LocalPosition();
    const InterfaceToast::ShipPanel ship = InterfaceToast::GetShipPanel();
    ASSERT_NE(ship.panel, nullptr);
    // The ship panel shows the total held, not the amount that flies: its text must name 12
    // although the flight below carries 7.
    UserInfo::InsertItemToBackpack(10005, 12);
    struct Case {
        std::int64_t id;
        bool visited;
        bool flies;
        Vec2 target;
        const char* sound;
    };
    // Experience has two targets. At home it flies to its own panel; on a visit that panel is
    // hidden, so the icon goes to a point offset from the home button. The last two ids have no
    // counter to fly to and must start nothing.
    const Case cases[] = {
        {10001, false, true, {diamond.x, diamond.y}, "sound_getcoin"},
        {10002, false, true, {gold.x, gold.y}, "sound_getcoin"},
        {10003, false, true, {exp.x, exp.y}, "sound_getEXP"},
        {10003, true, true, {home.x + 72.4f, home.y + 80.45f}, "sound_getEXP"},
        {10005, false, true, {ship.localPosition.x, ship.localPosition.y}, "sound_getcoin"},
        {kEgg, false, true, {storage.x - 225, storage.y}, "sound_warehouse"},
        {10004, false, false, {}, nullptr},
        {10006, false, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.visited) Visit(UserBase{20002, 3, 2, "Farm 20002", 0});
        // The log is cleared for each row, since several rows share a sound and the check below
        // expects exactly one play.
        SoundService::ClearPlayed();
        MainMenu::ShowFlyIcon(kScreenPoint, c.id, 7, false);
        EXPECT_EQ(MainMenu::FlightsInTheAir(), c.flies ? 1u : 0u);
        if (c.id == 10005) {
            EXPECT_TRUE(ship.panel->ActiveSelf());
            EXPECT_EQ(ship.text->GetComponent<Text>()->text,
                      StringConfig::ReplaceAll(Key("shiprank_get_points_tip"), "{0}", "12"));
        }
        Advance(2.1);
        EXPECT_EQ(MainMenu::FlightsInTheAir(), 0u);
        // This branch skips the way home at the end of the loop, so a row that does not fly must
        // not be a visited one, or the next row would start on the wrong farm.
        if (!c.flies) {
            EXPECT_TRUE(SoundService::Played().empty());
            continue;
        }
        // An icon is hidden at its landing but keeps its last position, so the target can still be
        // read afterwards. The first icon is the right one because the flights follow each other
        // and share it.
        const Vec3 landed = FirstFlyIcon()->LocalPosition();
        EXPECT_NEAR(landed.x, c.target.x, 1e-3);
        EXPECT_NEAR(landed.y, c.target.y, 1e-3);
        EXPECT_EQ(SoundsPlayed(c.sound), 1u);
        if (c.id == 10005) {
            EXPECT_FALSE(ship.panel->ActiveSelf());  // its landing hides the panel
        }
        if (c.visited) GoHome();
        Advance(1);  // the storage panel back in place
    }
    EXPECT_EQ(MainMenu::FlyIconCount(), 1u);  // one icon, reused by every flight
}

TEST_F(MainMenuHudTest, ExperienceEarnedOnAVisitRedrawsTheHiddenCounterAtItsLanding) {
    Visit(UserBase{20002, 3, 2, "Farm 20002", 0});
    UserInfo::InsertItemToBackpack(10003, 20);
    MainMenu::ShowFlyIcon(kScreenPoint, 10003, 20, false);
    // Only the part up to the slash is compared, as the need behind it comes from the
    // configuration. The counter goes from 30 to 30 + 20 = 50 at the landing, although its panel
    // is hidden during the visit.
    EXPECT_EQ(HudText("ExpPanel/Num").substr(0, 3), "30/");
    Advance(2.1);
    EXPECT_EQ(HudText("ExpPanel/Num").substr(0, 3), "50/");
}

// The two flights start together but land in the opposite order of their start. Were landings
// taken off in starting order, the diamond's landing at 2 s would redraw the gold and hide the
// wrong icon.
TEST_F(MainMenuHudTest, AnExtraFlightTakesThreeSecondsWithItsBadgeAndEveryLandingIsWorkedOffOnce) {
    UserInfo::InsertItemToBackpack(10002, 5);
    UserInfo::InsertItemToBackpack(10001, 1);
    MainMenu::ShowFlyIcon(kScreenPoint, 10002, 5, true);   // 3 s
    MainMenu::ShowFlyIcon(kScreenPoint, 10001, 1, false);  // 2 s, started together
    SceneObject* extra = FirstFlyIcon();
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->Find("Content/ExtraReward")->ActiveSelf());
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 2u);
    Advance(2.1);
    // At 2.1 s the extra icon's content is enlarged to about one and a half times its size, while
    // the plain flight has already landed.
    EXPECT_NEAR(extra->Find("Content")->LocalScale().x, 1.5f, 0.02f);
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 1u);  // the short flight landed first, with its own record
    EXPECT_EQ(HudText("DiamondPanel/Num"), "51");
    EXPECT_EQ(HudText("GoldPanel/Num"), "1000");
    EXPECT_TRUE(extra->ActiveSelf());
    // The clock now reads 2.9 s, just short of the extra flight's 3 s; the next step takes it to
    // 3.1 s.
    Advance(0.8);
    EXPECT_TRUE(extra->ActiveSelf());
    Advance(0.2);
    EXPECT_FALSE(extra->ActiveSelf());
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 0u);
    EXPECT_EQ(HudText("GoldPanel/Num"), "1005");
    EXPECT_EQ(SoundsPlayed("sound_getcoin"), 2u);  // once each
    // A landing left in the list would be worked off again in these seconds and play its sound
    // once more.
    Advance(5);
    EXPECT_EQ(SoundsPlayed("sound_getcoin"), 2u);
    // The flights overlapped, so the second could not reuse the first one's icon as flights that
    // follow each other do.
    EXPECT_EQ(MainMenu::FlyIconCount(), 2u);
}

TEST_F(MainMenuHudTest, TheStoragePanelStaysInViewUntilTheLastGoodsDeadline) {
    SceneObject* panel = Hud("StoragePanel");
    // The panel moves between two places: 112 at rest and -257 in view.
    const float rest = panel->AnchoredPosition().x;
    EXPECT_FLOAT_EQ(rest, 112);
    // Seconds until the panel starts back (at most 5).
    auto untilItSlidesBack = [panel] {
        // Moves the clock in frames of a thirtieth of a second and stops at the first one that
        // finds the panel off its place in view. A panel that is not in view gives 0, and one that
        // stays there gives about 5, which the upper bound below rejects.
        double waited = 0;
        while (panel->AnchoredPosition().x <= -257 && waited < 5) {
            Advance(1.0 / 30);
            waited += 1.0 / 30;
        }
        return waited;
    };
    // Three goods flights 1 s apart: the panel stays out until the game clock (whole seconds)
    // has passed the last deadline, 2 + 0.75 s after the last start.
    for (int i = 0; i < 3; ++i) {
        MainMenu::ShowFlyIcon(kScreenPoint, kEgg, 1, false);
        // The last wait is just long enough for the panel to be in place, so that the measuring
        // begins soon after the last start.
        Advance(i < 2 ? 1.0 : 0.6);
        EXPECT_FLOAT_EQ(panel->AnchoredPosition().x, -257);
    }
    // The 0.6 s already spent since the last start are added, so the total compares directly with
    // the deadline of 2.75 s. The upper bound of 4 leaves room for the whole-second clock and the
    // frame steps.
    const double back = 0.6 + untilItSlidesBack();
    EXPECT_GE(back, 2.75);
    EXPECT_LE(back, 4.0);
    Advance(0.6);
    EXPECT_FLOAT_EQ(panel->AnchoredPosition().x, 112);

    // A goods flight during the slide back sends the panel out again.
    MainMenu::ShowFlyIcon(kScreenPoint, kEgg, 1, false);
    // The waiting time is not needed here; the call just brings the clock to the moment the panel
    // starts back, so that 0.2 s later it is between its two places.
    untilItSlidesBack();
    Advance(0.2);
    const float sliding = panel->AnchoredPosition().x;
    EXPECT_GT(sliding, -257);
    EXPECT_LT(sliding, 112);
    MainMenu::ShowFlyIcon(kScreenPoint, kEgg, 1, false);
    Advance(0.6);
    EXPECT_FLOAT_EQ(panel->AnchoredPosition().x, -257);
    untilItSlidesBack();
    Advance(0.6);
    EXPECT_FLOAT_EQ(panel->AnchoredPosition().x, 112);
}

// The consume icon is a node of the HUD itself, not one of the flying icons: it starts 80 above
// the converted point, shrinks from 0.8 to 0.6 and is not counted as a flight in the air.
TEST_F(MainMenuHudTest, TheConsumeIconShrinksAboveThePointAndHidesAfterOneSecond) {
    MainMenu::ShowFeedAnim(2201001, kScreenPoint);
    SceneObject* feed = Hud("AnimalFeedAnim");
    ASSERT_NE(feed, nullptr);
    const Vec2 at = MainMenu::GetWindowPosByScreenPos(kScreenPoint);
    EXPECT_NEAR(feed->LocalPosition().y, at.y + 80, 1e-3);
    EXPECT_NEAR(feed->LocalScale().x, 0.8f, 1e-4);
    Advance(0.9);
    EXPECT_TRUE(feed->ActiveSelf());
    Advance(0.2);
    EXPECT_FALSE(feed->ActiveSelf());
    EXPECT_NEAR(feed->LocalScale().x, 0.6f, 1e-4);
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 0u);
}

TEST_F(MainMenuHudTest, StoreLevelAndSettingsWaitWhileTheStripIsOpenDuringTheGuide) {
    // Registers the probe under the store's page name, so that opening the store shows the probe
    // and the page data can be read back.
    UIPage::RegisterClass<WindowProbe>("TopUpWindow");
    MainMenu::FriendBtnClick(Button("FriendButton"));
    ASSERT_TRUE(FriendPanel::IsOpen());
    MainMenu::TopUpGold(Button("GoldPanel/PlusIcon"));
    // A little time passes before the check, so a window that opened with a delay would be noticed
    // too.
    Advance(0.1);
    EXPECT_EQ(UIPage::FindPage("TopUpWindow"), nullptr);  // nothing at all: no window, no toast
    EXPECT_EQ(ToastText(), "");
    EXPECT_TRUE(FriendPanel::IsOpen());

    // This entry ends the guide. The same click now closes the strip first, which brings the
    // friends button from 165 back to 11, and then opens the store.
    SetGuide(TutorialIndex::TutorialReward, 1);
    MainMenu::TopUpGold(Button("GoldPanel/PlusIcon"));
    Advance(0.3);
    EXPECT_FALSE(FriendPanel::IsOpen());
    EXPECT_FLOAT_EQ(Hud("FriendButton")->AnchoredPosition().y, 11);
    auto* store = UIPage::FindPage<WindowProbe>("TopUpWindow");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->tabs, std::vector<int>{2});
}

TEST_F(MainMenuHudTest, TheFriendsButtonRefusesBeforeItsLevelAndDuringTheGuide) {
    SceneObject* button = Button("FriendButton");
    UserInfo::GetUserBaseData()->level = 1;  // the friends button opens at level 2
    MainMenu::FriendBtnClick(button);
    EXPECT_FALSE(FriendPanel::IsOpen());
    EXPECT_EQ(ToastText(), StringConfig::ReplaceAll(Key("systemunlock_hint_10"), "{0}", "2"));
    UserInfo::GetUserBaseData()->level = 5;

    SetGuide(TutorialIndex::OrderPanel, 1);  // the guide is at the order board
    MainMenu::FriendBtnClick(button);
    EXPECT_FALSE(FriendPanel::IsOpen());
    EXPECT_EQ(ToastText(), Key("guide_desc_26"));

    // The order board stage is taken back but the guide as a whole still runs: the strip may now
    // be opened, yet not closed again.
    SetGuide(TutorialIndex::OrderPanel, 0);
    MainMenu::FriendBtnClick(button);
    Advance(0.3);
    EXPECT_TRUE(FriendPanel::IsOpen());
    EXPECT_FLOAT_EQ(button->AnchoredPosition().y, 165);
    // Both refusals show the same text, so without this wait the check below could pass on the
    // toast of the first one.
    Advance(2.1);                      // the earlier toast has gone
    MainMenu::FriendBtnClick(button);  // open during the guide: it stays open
    EXPECT_TRUE(FriendPanel::IsOpen());
    EXPECT_EQ(ToastText(), Key("guide_desc_26"));

    SetGuide(TutorialIndex::TutorialReward, 1);
    MainMenu::FriendBtnClick(button);
    Advance(0.3);
    EXPECT_FALSE(FriendPanel::IsOpen());
    EXPECT_FLOAT_EQ(button->AnchoredPosition().y, 11);
}

TEST_F(MainMenuHudTest, TheHomeButtonFollowsTheVisitGuideStage) {
    Visit(UserBase{20002, 3, 2, "Farm 20002", 0});
    // Drops what the visit itself sent, so that the requests counted below come from the clicks
    // alone.
    ForgetSent();
    SetGuide(TutorialIndex::VisitOther, 3);
    MainMenu::HomeBtnClick(Button("HomeBtn"));
    Advance(0.2);
    EXPECT_EQ(ToastText(), Key("guide_desc_26"));
    EXPECT_TRUE(Sent(farm_pb::cmdLookupOtherdataReq).empty());

    // Stage 4 is where the guide lets the player go home. The click moves the stage from 4
    // straight to 6, reports it once to the server and asks for the own farm.
    SetGuide(TutorialIndex::VisitOther, 4);
    MainMenu::HomeBtnClick(Button("HomeBtn"));
    Advance(0.2);
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther), 6);
    EXPECT_EQ(Sent(farm_pb::cmdUpdateTutorialdataReq).size(), 1u);
    ExpectOneLookupOfTheOwnFarm();
}

// A guide that has ended no longer holds the player on a visited farm, whatever stage of the
// visit it ended with (an older record may have ended it before the visit stage was done).
TEST_F(MainMenuHudTest, AfterTheGuidesEndTheHomeButtonAlwaysLeadsHome) {
    SetGuide(TutorialIndex::TutorialReward, 1);
    for (const std::int64_t stage : {0, 1, 2, 3}) {
        SCOPED_TRACE(stage);
        Visit(UserBase{20002, 3, 2, "Farm 20002", 0});
        SetGuide(TutorialIndex::VisitOther, stage);
        Advance(2.5);  // any earlier toast has gone
        ForgetSent();
        MainMenu::HomeBtnClick(Button("HomeBtn"));
        Advance(0.2);
        EXPECT_EQ(ToastText(), "");
        // With the guide over, the button leaves the visit stage alone, so there is nothing to
        // report either.
        EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther), stage);
        EXPECT_TRUE(Sent(farm_pb::cmdUpdateTutorialdataReq).empty());
        ExpectOneLookupOfTheOwnFarm();
    }
}

// The friend strip opens on the own farm in the stages before the visit (the fields, the workshop,
// the rename), and a row visits that farm. The visit stage has not begun there (it is still 0)
// and the guide plays nothing on a friend's farm before it, so the home button must lead home.
TEST_F(MainMenuHudTest, BeforeTheVisitStageHasBegunTheHomeButtonLeadsHome) {
    SetGuide(TutorialIndex::HarvestCrop, 3);
    SetGuide(TutorialIndex::PlantField, 2);
    SetGuide(TutorialIndex::PlantCrop, 1);  // the guide runs, at the planting
    // Unlike in the test before, the guide is still running, so it is the stage of 0 itself that
    // lets the player leave.
    SetGuide(TutorialIndex::VisitOther, 0);
    Visit(UserBase{20002, 3, 2, "Farm 20002", 0});
    ForgetSent();
    MainMenu::HomeBtnClick(Button("HomeBtn"));
    Advance(0.2);
    EXPECT_EQ(ToastText(), "");
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther), 0);
    EXPECT_TRUE(Sent(farm_pb::cmdUpdateTutorialdataReq).empty());
    ExpectOneLookupOfTheOwnFarm();
}

// Each refusal shows its own toast and opens no dialog. The second half then stands one friend
// below the limit and follows the request from the dialog to the server.
TEST_F(MainMenuHudTest, AddFriendChecksTheBlockListsAndTheLimitBeforeItAsks) {
    const UserBase owner{20002, 3, 2, "Farm 20002", 0};
    Visit(owner);
    SceneObject* add = Button("FriendInfoPanel/Add");
    const auto limit = *UserLevelInfo::GetFriendOpenAmount(5);
    struct Case {
        const char* what;
        FriendType list;
        std::int64_t friends;  // entries of the friend list
        const char* tip;
    };
    const Case cases[] = {
        {"the owner is on the own block list", FriendType::BLACKLIST, 0, "otherfarm_add_request_tip"},
        {"the owner blocks the player", FriendType::INBLACKLIST, 0, "otherfarm_add_friend_tip"},
        {"the friend list is full", FriendType::FORMAL, limit, "friendbook_count_max"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FriendInfo::Clear();
        // In the row of the full list the owner must not be on it, or the player would already be
        // a friend. The list is filled with other uids instead.
        if (c.list != FriendType::FORMAL) AddFriend(c.list, owner.uid);
        for (std::int64_t i = 0; i < c.friends; ++i) AddFriend(FriendType::FORMAL, 40000 + i);
        MainMenu::ClickAddFriend(add);
        EXPECT_EQ(ToastText(), Key(c.tip));
        EXPECT_FALSE(DialogPanel::IsUp());
        // Lets the toast go, so the next row reads its own tip and not this one.
        Advance(2.1);
    }
    FriendInfo::Clear();
    // One friend below the limit is the last count that still lets a request through; at the limit
    // itself the row above was refused.
    for (std::int64_t i = 0; i < limit - 1; ++i) AddFriend(FriendType::FORMAL, 40000 + i);
    ForgetSent();
    MainMenu::ClickAddFriend(add);
    Advance(0.4);
    auto* dialog = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
    ASSERT_TRUE(dialog && dialog->IsDialogOpen());
    const auto* data = std::any_cast<DialogData>(&dialog->m_data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->content, StringConfig::ReplaceAll(Key("dialog_add_friend_message"), "{0}", "Farm 20002"));
    GoHome();  // the request still goes to the owner the dialog named
    dialog->ClickSubmit();
    const auto sent = Sent(farm_pb::cmdSocialOpReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::SocialOpReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.cmd(), 5);
    EXPECT_EQ(req.adduserreq(), 20002);
}

// The checks are met one at a time: first the player has no community, then the owner already has
// one, then both conditions hold and the invitation goes out.
TEST_F(MainMenuHudTest, OneCommunityInvitationPerSetUp) {
    SceneObject* invite = Button("FriendInfoPanel/Invitation");
    Visit(UserBase{20002, 3, 2, "Farm 20002", 0});
    MainMenu::ClickmInvitationFriend(invite);
    EXPECT_EQ(ToastText(), Key("communitywindow_dialog_my_invite_tip"));  // the player has no community

    UserInfo::GetUserBaseData()->communityId = 77;
    Visit(UserBase{20003, 3, 2, "Farm 20003", 55});
    Advance(2.1);
    MainMenu::ClickmInvitationFriend(invite);
    EXPECT_EQ(ToastText(), Key("communitywindow_dialog_invite_tip"));  // the owner is in one

    Visit(UserBase{20002, 3, 2, "Farm 20002", 0});
    ForgetSent();
    MainMenu::ClickmInvitationFriend(invite);
    Advance(0.4);
    auto* dialog = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
    ASSERT_TRUE(dialog && dialog->IsDialogOpen());
    dialog->ClickSubmit();
    // The owner has no community, so this grey does not come from the card's own rule: it marks
    // the set-up's one invitation as used.
    EXPECT_EQ(MaterialOf("FriendInfoPanel/Invitation"), MainScene::GetGrayImgMaterial());
    const auto sent = Sent(farm_pb::cmdCommunityReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::CommunityReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.cmd(), 4);
    EXPECT_EQ(req.invitereq().uid(), 20002);

    // A second invitation, to anyone, is answered without a request until the next set-up.
    Advance(2.1);
    Visit(UserBase{20005, 3, 2, "Farm 20005", 0});
    ForgetSent();
    // The player has a community and this owner has none, so the earlier invitation is the one
    // reason left to refuse.
    MainMenu::ClickmInvitationFriend(invite);
    EXPECT_EQ(ToastText(), Key("communitywindow_dialog_has_invite_succeed"));
    Advance(0.4);
    EXPECT_FALSE(dialog->IsDialogOpen());
    EXPECT_TRUE(Sent(farm_pb::cmdCommunityReq).empty());
}

// The level text must be written before the need is looked up. If the update gave up first, the
// panel would go on showing 5 for a player who has reached level 6.
TEST_F(MainMenuHudTest, ALevelWithoutAnExperienceNeedStillShowsItsLevel) {
    const std::string num = HudText("ExpPanel/Num");
    UserLevelInfo::LoadText(R"([{"id": 5, "exp": 500}, {"id": 6, "exp": 0}])");  // 6: the last level
    UserInfo::GetUserBaseData()->level = 6;
    MainMenu::UpdateExpInfo();
    EXPECT_EQ(HudText("ExpPanel/Level"), "6");
    EXPECT_EQ(HudText("ExpPanel/Num"), num) << "what needs the level's record stays as it was";
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "no experience need for level 6"));
}

TEST_F(MainMenuHudTest, AnOwnersFarmNameWithMarkupShowsAsItStandsInTheAddAndInvitationDialogs) {
    // The dialog texts' own markup still shapes them around the names.
    PlayerState::LoadTexts({{"dialog_add_friend_message", "<b>{0}</b>, a friend?"},
                            {"communitywindow_dialog_invite_message", "<color=#00ff00>{0}</color> to {1}?"}});
    UserInfo::GetUserBaseData()->communityId = 77;
    auto* dialog = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
    // Gives the text as the player sees it: the markup of the dialog's own text is applied and
    // gone, while tags in a name must stay readable as characters.
    auto content = [] { return PlayerTextCases::Shown(Node("PopUpRoot/DialogPanel/Panel/TextBg/ContentText")); };
    for (std::string_view name : PlayerTextCases::kMarkupNames) {
        SCOPED_TRACE(name);
        farm_pb::community own;
        own.mutable_base()->set_id(77);
        // The tag is left open on purpose of the check: if it were taken as markup, it would
        // vanish from the text expected below.
        own.mutable_base()->set_name("<i>" + std::string(name));  // a community name is player text too
        UserInfo::SetCommunityInfo(&own);
        Visit(UserBase{20002, 3, 2, std::string(name), 0});
        EXPECT_EQ(PlayerTextCases::Shown(Hud("FriendInfoPanel/Name")), name);
        MainMenu::ClickAddFriend(Button("FriendInfoPanel/Add"));
        Advance(0.4);
        // Looked up again after the opening, since the page need not exist before the first dialog
        // is shown.
        dialog = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
        ASSERT_TRUE(dialog && dialog->IsDialogOpen());
        EXPECT_EQ(content(), std::string(name) + ", a friend?");
        // Closed without submitting, so the open dialog checked next can only be the invitation's.
        // That one is not submitted either, because an invitation sent would use up the one
        // allowed and the next name would get a toast instead.
        dialog->HidePanel();
        MainMenu::ClickmInvitationFriend(Button("FriendInfoPanel/Invitation"));
        Advance(0.4);
        ASSERT_TRUE(dialog->IsDialogOpen());
        EXPECT_EQ(content(), std::string(name) + " to <i>" + std::string(name) + "?");
        dialog->HidePanel();
    }
}

}  // namespace
