// The profile over the HUD and the demo tables: the opening tab, the statistics rows, the
// achievement cells and a claim, and the icon picker with its reply.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/UIPage.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Support/HudFixture.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PlayerInfoWindow.h"
#include "platform/EventHub.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/UiWidgets.h"

namespace {

// Ends in a slash so that W() can append a path relative to the window.
constexpr std::string_view kWindow = "PopUpRoot/PlayerInfoWindow/Window/";

class PlayerInfoWindowTest : public HudFixture {
protected:
    // The icon id and farm name are set before a page is shown; the icon test relies on 3 being
    // the current icon, and the statistics test reads the farm name back.
    void SetUp() override {
        HudFixture::SetUp();
        PlatformLog::StartCapture();
        UIPage::RegisterClass<MainScene>(MainScene::kPageName);  // the grey material
        UIPage::RegisterClass<PlayerInfoWindow>(PlayerInfoWindow::kPageName);
        UserInfo::GetUserBaseData()->iconid = 3;
        UserInfo::GetUserBaseData()->farmname = "Sunny Acres";
    }
    void TearDown() override {
        PlatformLog::StopCapture();
        HudFixture::TearDown();
    }
    // Own achievement nodes (id, value, state) and statistics (id, value).
    static void Own(const std::vector<std::array<int, 3>>& achievements,
                    const std::vector<std::pair<int, int>>& stats = {}) {
        // The data is built as protocol messages and passed through UserInfo's own decoders, so
        // the window reads the containers they produce. Each call replaces what was there: leaving
        // out stats stores an empty set of statistics.
        farm_pb::achievementdata a;
        for (const auto& [id, value, state] : achievements) {
            auto* n = a.add_nodes();
            n->set_id(id);
            n->set_value(value);
            n->set_state(state);
        }
        // The decoder returns the nodes and their grouping by type as a pair; both are stored
        // together so that they describe the same achievements.
        auto [nodes, byType] = UserInfo::DecodeAchievementDataSer(a);
        UserInfo::GetUserData()->achievementdata = std::move(nodes);
        UserInfo::GetUserData()->achievementtypedata = std::move(byType);
        farm_pb::statisticsdata s;
        for (const auto& [id, value] : stats) {
            auto* n = s.add_nodes();
            n->set_id(id);
            n->set_value(value);
        }
        UserInfo::GetUserData()->statisticsdata = UserInfo::DecodeStatisticsdataData(s);
    }
    // The half second covers the page's opening, but it also passes the 0.2 s after which the
    // achievement list starts to move, so a test that needs the unmoved list shows the page
    // itself. A failed ASSERT here leaves only Open, and the calling test goes on.
    void Open() {
        UIPage::ShowPage(PlayerInfoWindow::kPageName, &PlayerInfoWindow::LoadFinish);
        Advance(0.5);
        ASSERT_TRUE(PlayerInfoWindow::IsActive());
    }
    static std::string W(std::string_view path) { return std::string(kWindow) + std::string(path); }
    // The cell drawing family `f` (from 1), or null while it is out of view: the list recycles
    // its rows as its content moves.
    static SceneObject* Cell(int f) {
        // Without the grid component the rows are plain children, so family 1 is child 0. With it
        // the row is looked up by index, because recycled rows no longer stand in family order,
        // and the result has to be checked for null.
        SceneObject* content = Node(W("AchievementPanel/ItemList/Mask/Content"));
        auto* grid = content->GetComponent<InfinityGridLayoutGroup>();
        if (!grid) return content->Child(f - 1);
        grid->Follow();
        return grid->RowFor(f - 1);
    }
    static std::string CellText(SceneObject* cell, std::string_view path) {
        return cell->Find(path)->GetComponent<Text>()->text;
    }
    static std::string Key(std::string_view key) { return StringConfig::GetStringByKey(key); }
};

TEST_F(PlayerInfoWindowTest, OpensOnTheAchievementsOnlyWhileARewardWaits) {
    // An id ends in the family and the level, so 711 is family 1, level 1. State 0 is in progress,
    // 1 is a reward waiting and 2 is taken. The value here is 12 and in the second half 10, so it
    // is the state and not the larger count that chooses the opening tab.
    Own({{711, 12, 0}});
    Open();
    EXPECT_TRUE(Shown(W("InfoPanel")));
    EXPECT_FALSE(Shown(W("AchievementPanel")));
    EXPECT_TRUE(Shown(W("Tab/PlayerInfoTab/Focus")));
    // The index counts this window while it is open and must return to 0 on closing, before the
    // second opening.
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    ASSERT_TRUE(Click(W("CloseButton")));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);

    Own({{711, 10, 1}});
    Open();
    EXPECT_TRUE(Shown(W("AchievementPanel")));
    EXPECT_TRUE(Shown(W("Tab/AchievementTab/Focus")));
    EXPECT_FALSE(Shown(W("Tab/PlayerInfoTab/Focus")));
}

TEST_F(PlayerInfoWindowTest, StatisticsListTheOpenRowsInOrderWithZeroForMissingNodes) {
    // Nodes 2 and 4 are left out on purpose; their rows must still appear, with "0".
    Own({}, {{1, 34}, {3, 7}, {5, 9}});  // level 5: rows 1 to 5 are open, 6 to 8 are not
    Open();
    SceneObject* content = Node(W("InfoPanel/StatisticsList/Mask/Content"));
    std::vector<std::pair<std::string, std::string>> shown;
    for (std::size_t i = 0; i < content->ChildCount(); ++i)
        if (SceneObject* row = content->Child(i); row->ActiveSelf())
            shown.emplace_back(row->Find("Name")->GetComponent<Text>()->text,
                               row->Find("Count")->GetComponent<Text>()->text);
    // This has to stop the test on a mismatch: the loop below runs over shown and indexes counts,
    // which has five entries.
    ASSERT_EQ(shown.size(), 5u);
    const char* counts[] = {"34", "0", "7", "0", "9"};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, Key("statistics_name_" + std::to_string(i + 1))) << i;
        EXPECT_EQ(shown[i].second, counts[i]) << i;
    }
    EXPECT_EQ(TextOf(W("InfoPanel/Info/Player/Name/Text")), "Sunny Acres");
    EXPECT_EQ(TextOf(W("InfoPanel/Info/Player/Level/Text")), "5");
}

TEST_F(PlayerInfoWindowTest, CellsShowTheLowestLevelNotTaken) {
    // Family 1 all taken; family 2 at level 2 in progress; family 3 at level 1 waiting.
    Own({{711, 10, 2}, {712, 100, 2}, {713, 1000, 2}, {721, 10, 2}, {722, 40, 0}, {723, 0, 0}, {731, 10, 1}});
    // Read the cells before the list starts moving to the waiting family (0.2 s after drawing).
    UIPage::ShowPage(PlayerInfoWindow::kPageName, &PlayerInfoWindow::LoadFinish);
    Advance(0.1);
    ASSERT_TRUE(PlayerInfoWindow::IsActive());
    SceneObject* done = Cell(1);
    ASSERT_NE(done, nullptr);
    // The name carries one bar for each level number. With all three levels taken the cell stays
    // on the last one, 713, and so ends in three bars.
    EXPECT_EQ(CellText(done, "Name"), Key("achievement_name_713") + "|||");
    EXPECT_FALSE(done->Find("GetRewardBtn")->ActiveSelf());
    EXPECT_FALSE(done->Find("CompleteProgress")->ActiveSelf());
    EXPECT_FALSE(done->Find("RewardPanel")->ActiveSelf());
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(done->Find("CompleteFlag")->Child(k)->Find("Complete")->ActiveSelf()) << k;

    SceneObject* going = Cell(2);
    EXPECT_EQ(CellText(going, "Name"), Key("achievement_name_722") + "||");
    EXPECT_TRUE(going->Find("CompleteProgress")->ActiveSelf());
    EXPECT_EQ(CellText(going, "CompleteProgress/ProgressNum"), "40/100");
    // 40 of 100 gives 0.4; the tolerance allows for floating-point rounding.
    EXPECT_NEAR(going->Find("CompleteProgress/Slider")->GetComponent<Slider>()->Value(), 0.4, 1e-5);
    EXPECT_EQ(CellText(going, "RewardPanel/Reward2/Num"), "4");   // diamonds of level 2
    EXPECT_EQ(CellText(going, "RewardPanel/Reward1/Num"), "80");  // experience of level 2
    // Flag k stands for level k + 1: level 1 is taken and marked, level 2 is still in progress and
    // is not.
    EXPECT_TRUE(going->Find("CompleteFlag")->Child(0)->Find("Complete")->ActiveSelf());
    EXPECT_FALSE(going->Find("CompleteFlag")->Child(1)->Find("Complete")->ActiveSelf());

    EXPECT_TRUE(Cell(3)->Find("GetRewardBtn")->ActiveSelf());
    // The list moves to the first waiting family, 0.2 s after it was drawn, in 0.6 s.
    Advance(0.9);
    // About 1.0 s has passed since opening, beyond the 0.2 s wait and the 0.6 s move, so the
    // content rests at 158 * 3 = 474.
    EXPECT_NEAR(Node(W("AchievementPanel/ItemList/Mask/Content"))->AnchoredPosition().y, 158 * 3, 0.5);
    // Only taken levels count: 711, 712, 713 and 721 make 4 of the 7 nodes owned. 731 is waiting
    // and is left out.
    EXPECT_EQ(TextOf(W("AchievementPanel/CompleteProp")), Key("complete_proportion") + " 4/7");
}

TEST_F(PlayerInfoWindowTest, AClaimCreditsFliesAndShowsTheNextLevel) {
    // Level 1 is waiting and level 2 is in progress, so a claim has a next level to show in the
    // same cell.
    Own({{711, 12, 1}, {712, 12, 0}});
    int refreshed = 0;
    EventHub::Subscription sub(CustomMsgId::cmdRefreshAchievementIcon,
                               [&](const EventArgs&) { ++refreshed; });
    Open();
    const std::int64_t diamonds = UserInfo::GetDiamondCount();
    // The pointer is kept across the claim, since the later checks expect this same cell to be
    // redrawn for 712.
    SceneObject* cell = Cell(1);
    ASSERT_EQ(cell->Name(), "711");
    ASSERT_TRUE(cell->Find("GetRewardBtn")->GetComponent<Button>()->Click());
    PlayerInfoWindow::Instance()->GetAchieveReward(*cell);  // the cell shows level 2 now: no claim
    // One request, one refresh event and one credit of 2 diamonds are expected although the claim
    // was run twice. The state and the diamonds are checked without the test delivering any reply.
    const auto sent = Sent(farm_pb::cmdReceiveAchievementRewardReq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(UserInfo::GetAchievementDataById(711)->state, 2);
    EXPECT_EQ(UserInfo::GetDiamondCount(), diamonds + 2);
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 2u);  // diamonds and experience, from the screen's middle
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(CellText(cell, "Name"), Key("achievement_name_712") + "||");
    EXPECT_TRUE(cell->Find("CompleteProgress")->ActiveSelf());
    // 711 is now taken and 712 is not, hence 1 of 2.
    EXPECT_EQ(TextOf(W("AchievementPanel/CompleteProp")), Key("complete_proportion") + " 1/2");
}

TEST_F(PlayerInfoWindowTest, TheIconReplyStoresTheSentIconNotALaterPick) {
    Open();
    ASSERT_TRUE(Click(W("InfoPanel/Info/PlayerIcon")));
    EXPECT_TRUE(Shown(W("IconWindow/Tip")));
    SceneObject* list = Node(W("IconWindow/IconList/Mask/Content"));
    // The picker's cells are named after their icon ids, so they are found by id and not by
    // position.
    SceneObject* current = list->Find("3");
    SceneObject* other = list->Find("5");
    ASSERT_TRUE(current && other);
    EXPECT_TRUE(current->Find("Cur")->ActiveSelf());
    // The own icon greys the confirm button and sends nothing.
    ASSERT_TRUE(Click(W("IconWindow/IconList/Mask/Content/3")));
    EXPECT_EQ(Node(W("IconWindow/Right/DetermineBtn/Image"))->GetComponent<Image>()->material,
              MainScene::GetGrayImgMaterial());
    // The click itself succeeds on the greyed button, so it is the handler that must hold back the
    // request when the icon is unchanged.
    ASSERT_TRUE(Click(W("IconWindow/Right/DetermineBtn")));
    EXPECT_TRUE(Sent(farm_pb::cmdModifyIconReq).empty());
    // Another icon: sent, then a third picked before the reply.
    ASSERT_TRUE(Click(W("IconWindow/IconList/Mask/Content/5")));
    EXPECT_EQ(Node(W("IconWindow/Right/DetermineBtn/Image"))->GetComponent<Image>()->material, "");
    ASSERT_TRUE(Click(W("IconWindow/Right/DetermineBtn")));
    ASSERT_EQ(Sent(farm_pb::cmdModifyIconReq).size(), 1u);
    // From here the selected icon is 6 while the request under way carries 5; the reply has to be
    // matched against the sent one.
    ASSERT_TRUE(Click(W("IconWindow/IconList/Mask/Content/6")));
    PlayerInfoWindow::ChangPlayerIcon(4);  // another request's reply: nothing
    EXPECT_EQ(UserInfo::GetUserBaseData()->iconid, 3);
    // The reply for 5 matches the request, so 5 is stored in spite of the later pick, and the
    // picker closes.
    PlayerInfoWindow::ChangPlayerIcon(5);
    EXPECT_EQ(UserInfo::GetUserBaseData()->iconid, 5);
    EXPECT_FALSE(Shown(W("IconWindow")));
}

}  // namespace
