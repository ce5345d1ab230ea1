// The HUD friend strip over the demo assets: start tab and unlock, guide refusals, badges, the
// book button's pulse and key, showing and closing, rows and their taps.
#include "View/FriendPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Common/farm_pb.h"
#include "Controller/UnLockCtrl.h"
#include "Data/StringConfig.h"
#include "Support/HudFixture.h"
#include "User/FriendInfo.h"
#include "View/FriendBookWindow.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "platform/PlatformLog.h"
#include "platform/PrefsStore.h"
#include "platform/SceneGraph.h"
#include "platform/TweenService.h"
#include "platform/UiWidgets.h"

namespace {

// Drives the friend strip through its static calls and reads the outcome from scene nodes, the
// toast and the requests recorded as sent. Every case gets a preferences store of its own, because
// the key stored there decides whether the book button still pulses. Friends and requests go into
// FriendInfo first and show up once the strip is refreshed, so a case adds entries and then calls
// RefreshInfo, SetUnread or a tab click. Calling Init again on the same strip plays the part of a
// later run.
class FriendPanelTest : public HudFixture {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run side by side out of each
        // other's store.
        m_dir = std::filesystem::temp_directory_path() / ("friendpanel-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // Open before the HUD is built, since setting up the strip reads the first-click key. A
        // failure here skips the case body, but gtest still calls TearDown.
        ASSERT_TRUE(PrefsStore::Open((m_dir / "prefs.db").string()));
        HudFixture::SetUp();
    }
    void TearDown() override {
        // The reverse of SetUp: the HUD goes while the store is still open, and the store closes
        // before its directory is removed.
        HudFixture::TearDown();
        PrefsStore::Close();
        std::filesystem::remove_all(m_dir);
    }
    static const std::string& Key(std::string_view key) { return StringConfig::GetStringByKey(key); }
    // The first argument sorts the entry: the cases use 4 for friends, which become rows, and 2
    // for requests, which the badges count.
    static void Add(std::int64_t type, std::int64_t uid) {
        FriendInfo::SetFriendInfo(FriendEntry{type, UserBase{uid, 7, 3, "Farm " + std::to_string(uid), 0}});
    }
    static SceneObject* Strip(std::string_view path) { return Hud(std::string("FriendPanel/") + std::string(path)); }
    static void SetUpAgain() { FriendPanel::Init(Hud("FriendPanel")); }

    std::filesystem::path m_dir;
};

TEST_F(FriendPanelTest, TheStartTabFollowsTheCommunityUnlock) {
    // Level 5, the community opens at 14: hidden, registered, and the strip starts on "Friend".
    EXPECT_FALSE(Strip("TabBar/LabourUnion")->ActiveSelf());
    EXPECT_EQ(FriendPanel::CurrentTab()->Name(), "Friend");
    // The chat panel of the HUD registers the community system too.
    const auto& registered = UnLockCtrl::Registrations();
    EXPECT_TRUE(std::any_of(registered.begin(), registered.end(),
                            [](const UnlockRegistration& r) { return r.id == 11 && r.unlockLv == 14; }));

    // Reached during the run: shown, not selected; the next set-up starts there with no rows.
    SetGuide(TutorialIndex::TutorialReward, 1);
    UnLockCtrl::LevelUpgrade(14);
    EXPECT_TRUE(Strip("TabBar/LabourUnion")->ActiveSelf());
    EXPECT_EQ(FriendPanel::CurrentTab()->Name(), "Friend");
    Add(4, 100000);
    SetUpAgain();
    EXPECT_EQ(FriendPanel::CurrentTab()->Name(), "LabourUnion");
    EXPECT_TRUE(Strip("TabBar/LabourUnion/Focus")->ActiveSelf());
    EXPECT_FALSE(Strip("TabBar/Friend/Focus")->ActiveSelf());
    // A friend was stored before the set-up, so the empty grid shows that this tab does not take
    // its rows from the friend list.
    EXPECT_EQ(Strip("ScrollView/Content")->GetComponent<InfinityGridLayoutGroup>()->Count(), 0);
}

TEST_F(FriendPanelTest, DuringTheGuideTabsAndTheBookOnlyShowTheGuideToastButRowsStillVisit) {
    SetGuide(TutorialIndex::OrderPanel, 0);  // the guide runs
    ASSERT_FALSE(UserInfo::IsTutorialEnd());
    Add(4, 100000);
    Add(4, 20001);
    FriendPanel::RefreshInfo();
    SceneObject* help = Strip("TabBar/Help");
    FriendPanel::TabItemClick(help);
    EXPECT_EQ(FriendPanel::CurrentTab()->Name(), "Friend");
    EXPECT_EQ(ToastText(), Key("guide_desc_26"));
    // Lets the first toast run out; otherwise its text, the same for both refusals, would satisfy
    // the next check on its own.
    Advance(2.1);
    FriendPanel::OpenFriendBook(Strip("BookButton"));
    EXPECT_EQ(ToastText(), Key("guide_desc_26"));
    EXPECT_EQ(FriendBookWindow::Instance(), nullptr);
    // A refused tap must not count as the first opening, or the pulse would end before the book
    // was ever seen.
    EXPECT_TRUE(PrefsStore::GetString(FriendPanel::kFirstClickKey).empty());

    MainMenu::FriendBtnClick(nullptr);
    ASSERT_TRUE(FriendPanel::IsOpen());
    SceneObject* first = FriendPanel::GetChildItemFirst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "100000");  // the built-in friend first
    ForgetSent();
    ASSERT_TRUE(first->GetComponent<Button>()->Click());
    EXPECT_FALSE(FriendPanel::IsOpen());
    Advance(0.5);
    const auto visits = Sent(farm_pb::cmdLookupOtherdataReq);
    ASSERT_EQ(visits.size(), 1u) << "the visit of the row's farm";
}

TEST_F(FriendPanelTest, TheBadgesCountEveryRequestTheHudStopsAtNinetyNine) {
    // More than 99 on purpose: up to that number the two badges would show the same text.
    for (int i = 0; i < 120; ++i) Add(2, 50000 + i);
    FriendPanel::SetUnread();
    MainMenu::SetUnread();
    EXPECT_EQ(HudText("FriendPanel/BookButton/Badge/Text"), "120");
    EXPECT_EQ(HudText("FriendButton/UnreadObj/Text"), "99");
    FriendInfo::Clear();
    FriendPanel::SetUnread();
    EXPECT_FALSE(Strip("BookButton/Badge")->ActiveSelf());
}

TEST_F(FriendPanelTest, ThePulseRunsOnceUntilTheBookIsFirstOpenedFromTheStrip) {
    EXPECT_TRUE(FriendPanel::IsPulsing());
    // Compared with the count before and not with 1, since other tweens of the HUD may be running.
    const std::size_t tweens = TweenService::Count();
    SetUpAgain();
    EXPECT_EQ(TweenService::Count(), tweens) << "one pulse across two set-ups";

    // The book opened elsewhere (the stall) leaves both alone.
    FriendBookWindow::Show();
    Advance(0.5);
    EXPECT_TRUE(FriendPanel::IsPulsing());
    EXPECT_TRUE(PrefsStore::GetString(FriendPanel::kFirstClickKey).empty());
    FriendBookWindow::Instance()->HidePanel();
    Advance(0.5);

    SetGuide(TutorialIndex::TutorialReward, 1);
    MainMenu::FriendBtnClick(nullptr);
    ASSERT_TRUE(FriendPanel::IsOpen());
    FriendPanel::OpenFriendBook(Strip("BookButton"));
    Advance(0.5);
    EXPECT_FALSE(FriendPanel::IsPulsing());
    EXPECT_EQ(PrefsStore::GetString(FriendPanel::kFirstClickKey), "true");
    // The pulse can be caught at any point of its beat, so stopping it has to put scale and colour
    // back; the exact comparison rules out an icon left halfway.
    EXPECT_EQ(Strip("BookButton/Icon")->LocalScale().x, 1.0f);
    EXPECT_EQ(Strip("BookButton/Icon")->GetComponent<Image>()->color, Color::White());
    EXPECT_TRUE(FriendBookWindow::Instance()->IsBookOpen());
    EXPECT_FALSE(FriendPanel::IsOpen()) << "the strip closes behind the book";

    SetUpAgain();  // a later run with the key set: still
    EXPECT_FALSE(FriendPanel::IsPulsing());
}

TEST_F(FriendPanelTest, ShowingAndClosingAreIdempotentAndHoldTheTouchLock) {
    SceneObject* strip = Hud("FriendPanel");
    ForgetSent();
    FriendPanel::ShowFriendPanel();
    FriendPanel::ShowFriendPanel();
    EXPECT_EQ(Sent(337).size(), 1u);
    EXPECT_EQ(Sent(339).size(), 1u);
    Advance(0.3);
    EXPECT_FLOAT_EQ(strip->AnchoredPosition().y, 154 + 50);
    // The lock covers the area of the raised strip, not the whole screen: at y 100 it holds, at y
    // 300 touches still get through.
    EXPECT_TRUE(MainScene::IsLock({600, 100}));
    EXPECT_FALSE(MainScene::IsLock({600, 300}));

    FriendPanel::CloseFriendPanel();
    FriendPanel::CloseFriendPanel();
    Advance(0.05);
    EXPECT_TRUE(MainScene::IsLock({600, 100})) << "released 0.1 s after the close";
    Advance(0.3);
    EXPECT_FALSE(MainScene::IsLock({600, 100}));
    EXPECT_FLOAT_EQ(strip->AnchoredPosition().y, 0);
    ForgetSent();
    FriendPanel::CloseFriendPanel();
    EXPECT_TRUE(Sent(337).empty());
}

TEST_F(FriendPanelTest, RowsShowTheHelpMarkOnEveryTabAndLeaveMissingEntriesAlone) {
    SetGuide(TutorialIndex::TutorialReward, 1);
    Add(4, 100000);
    Add(4, 20001);
    farm_pb::LookupRecentNeedHelpRsp need;
    auto* u = need.add_ubase();
    u->set_uid(20001);
    u->set_farmname("<b>Bold</b> Acres");
    FriendInfo::SetNeedHelpList(need.ubase());
    FriendPanel::RefreshInfo();
    auto* grid = Strip("ScrollView/Content")->GetComponent<InfinityGridLayoutGroup>();
    ASSERT_EQ(grid->Count(), 2);
    EXPECT_FALSE(grid->RowFor(0)->Find("Prompt")->ActiveSelf());
    // 20001 is on both lists, 100000 only among the friends, so the mark follows the help list and
    // not the row's position.
    EXPECT_TRUE(grid->RowFor(1)->Find("Prompt")->ActiveSelf());

    FriendPanel::TabItemClick(Strip("TabBar/Help"));
    ASSERT_EQ(grid->Count(), 1);
    SceneObject* row = grid->RowFor(0);
    EXPECT_EQ(row->Name(), "20001");
    EXPECT_TRUE(row->Find("Prompt")->ActiveSelf());
    const Text* name = row->Find("Name")->GetComponent<Text>();
    EXPECT_FALSE(name->richText);
    // rfind from position 0 is a starts-with test: the tags stay in the name as plain characters
    // because rich text is off.
    EXPECT_EQ(name->text.rfind("<b>", 0), 0u);

    FriendPanel::TabItemClick(Strip("TabBar/RecentHelp"));
    EXPECT_EQ(grid->Count(), 0) << "before the helper list has arrived";
    // A filler call past the list leaves the row as it is; a row whose name is no id does nothing.
    FriendPanel::UpdateCallback(*Strip("ScrollView/Content"), 5, *row);
    EXPECT_EQ(row->Name(), "20001");
    row->SetName("not-a-uid");
    // The strip is opened first, because a tap on a valid row would close it; only then can
    // staying open show that nothing happened.
    MainMenu::FriendBtnClick(nullptr);
    FriendPanel::ClickItem(row);
    EXPECT_TRUE(FriendPanel::IsOpen());
}

}  // namespace
