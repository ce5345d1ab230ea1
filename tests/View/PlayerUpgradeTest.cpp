// The level panel over the HUD and the demo level table: a level gain's rows, announcements and
// flights, the preview, and the configuration faults it survives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controller/UIPage.h"
#include "Data/BuildingInfo.h"
#include "Data/ListText.h"
#include "Data/UserLevelInfo.h"
#include "Support/HudFixture.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PlayerUpgrade.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

constexpr std::string_view kRows = "PopUpRoot/PlayerUpgrade/Content/UnLockPanel/Scroll/Mask/Content";

// Drives the panel through experience credits or a click on the experience bar, then reads its
// rows from the scene. Announcements to the shop are seen only through the captured log, so
// capture starts in SetUp, before any credit.
class PlayerUpgradeTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        PlatformLog::StartCapture();
        UIPage::RegisterClass<PlayerUpgrade>(PlayerUpgrade::kPageName);
    }
    void TearDown() override {
        PlatformLog::StopCapture();
        HudFixture::TearDown();
    }
    // The experience that takes the own player from where it stands to `level` exactly.
    static std::int64_t ExpTo(std::int64_t level) {
        // Starts below zero by the experience already held in the current level. With 30 held at
        // level 5, which needs 650, reaching level 6 takes -30 + 650 = 620.
        std::int64_t need = -UserInfo::GetExpCount();
        // Adds the need of each level that is left behind, not that of the target. Each of them
        // must have an entry in the level table, as the result is dereferenced unchecked.
        for (std::int64_t lv = UserInfo::GetLevel(); lv < level; ++lv)
            need += *UserLevelInfo::GetLevelExp(lv);
        return need;
    }

public:
    // Public because ExpectRows, a free function, names this type.
    struct Row {
        std::string name, count;
        bool reward;
    };

protected:
    static std::vector<Row> Rows() {
        std::vector<Row> out;
        SceneObject* content = Node(kRows);
        // A missing content node gives an empty list, so the size check in ExpectRows reports it
        // instead of a null access here.
        for (std::size_t i = 0; content && i < content->ChildCount(); ++i) {
            SceneObject* row = content->Child(i);
            if (!row->ActiveSelf()) continue;
            out.push_back({row->Name(), row->Find("Text")->GetComponent<Text>()->text,
                           row->Find("RewardText")->ActiveSelf()});
        }
        return out;
    }
    // What the rows of a level should read: the rewards of the level before it, then its unlocks.
    static std::vector<Row> Expected(std::int64_t level) {
        std::vector<Row> out;
        // A count above 1 is written with an X, as in "300X"; 1 or 0 leaves the label empty.
        auto text = [](std::int64_t n) { return n > 1 ? std::to_string(n) + "X" : std::string(); };
        const std::string rewards(*UserLevelInfo::GetLevelUpReward(level - 1));
        for (const ConsumeEntry& e : ListText::ParseItemCounts(rewards))
            out.push_back({std::to_string(e.itemid), text(e.count), true});
        for (const OpenCountChange& u : BuildingInfo::GetOpenCountByNextLevel(level))
            out.push_back({std::to_string(u.itemId), text(u.addNum), false});
        return out;
    }
    static bool Announced(std::int64_t id, std::int64_t count) {
        // The comma and the closing bracket make both numbers match in full: a count of 2 is not
        // found in a logged 20.
        return PlatformLog::Contains("ShopPanel.AddUpgradeUnLockInfo(" + std::to_string(id) + ", " +
                                     std::to_string(count) + ")");
    }
    static bool AnyAnnounced() { return PlatformLog::Contains("ShopPanel.AddUpgradeUnLockInfo("); }
};

void ExpectRows(const std::vector<PlayerUpgradeTest::Row>& got,
                const std::vector<PlayerUpgradeTest::Row>& want) {
    // Leaves this function when the sizes differ, so that want is not indexed past its end; the
    // calling test still continues. Rows are compared by position, so their order matters as well.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name) << i;
        EXPECT_EQ(got[i].count, want[i].count) << i;
        EXPECT_EQ(got[i].reward, want[i].reward) << i;
    }
}

TEST_F(PlayerUpgradeTest, SeveralLevelsInOneCreditOpenOnePanelForTheLast) {
    // Item 10003 is the experience. The single credit passes level 6 and ends 10 into level 7, yet
    // just one panel may open, showing 7.
    UserInfo::InsertItemToBackpack(10003, ExpTo(7) + 10);
    Advance(0.1);
    ASSERT_TRUE(PlayerUpgrade::Instance());
    EXPECT_EQ(PlayerUpgrade::Instance()->ShownLevel(), 7);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    EXPECT_FALSE(Shown("PopUpRoot/PlayerUpgrade/Content/ExpPanel"));
    EXPECT_TRUE(Shown("PopUpRoot/PlayerUpgrade/Content/UnLockPanel/UpgradeTitle"));
    const auto want = Expected(7);
    ExpectRows(Rows(), want);
    // Guards the access to want[0] and makes sure that level 7 has at least one row besides the
    // two rewards of level 6.
    ASSERT_GE(want.size(), 3u);
    EXPECT_EQ(want[0].count, "300X");  // level 6 gave 300 gold and 2 diamonds
    // Every building row is announced to the shop, a count of 0 as 1; currencies are not.
    for (const OpenCountChange& u : BuildingInfo::GetOpenCountByNextLevel(7))
        EXPECT_TRUE(Announced(u.itemId, u.addNum == 0 ? 1 : u.addNum)) << u.itemId;
    EXPECT_FALSE(PlatformLog::Contains("ShopPanel.AddUpgradeUnLockInfo(10002"));
    // The rewards fly 2 s later, and only then.
    Advance(1.8);
    // 1.9 s after the credit nothing flies yet; at 2.2 s the gold and the diamonds do.
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 0u);
    Advance(0.3);
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 2u);
}

TEST_F(PlayerUpgradeTest, EachLevelGainFliesItsOwnRewards) {
    UserInfo::InsertItemToBackpack(10003, ExpTo(6));  // level 5 gave gold, diamonds and a material
    Advance(1);
    // The second gain comes 1 s after the first, while the first one's rewards are still waiting
    // out their 2 s, and must neither cancel nor replace them.
    UserInfo::InsertItemToBackpack(10003, ExpTo(7));  // level 6 gave gold and diamonds
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    Advance(1.1);
    // At 2.1 s only the first gain's delay is over, so the three flights are level 5's rewards.
    // Level 6's two are due about 1 s later.
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 3u);
}

TEST_F(PlayerUpgradeTest, ReachingLevelTwoNeverAnnouncesTheFirstWorkshop) {
    // Level 1 hands out the first workshop and a decoration; level 2 lists both as its rewards.
    ASSERT_TRUE(UserLevelInfo::LoadText(R"([
        {"id": 1, "exp": 50, "levelup_reward": "10002|10;2102003|1;2104001|2"},
        {"id": 2, "exp": 100, "levelup_reward": "10002|20"},
        {"id": 3, "exp": 150, "levelup_reward": "10002|30;2102003|1"}])"));
    // Set after the small table is loaded, so that ExpTo reads its needs from that table.
    UserInfo::GetUserData()->userbase.level = 1;
    UserInfo::InsertItemToBackpack(10003, ExpTo(2));
    Advance(0.1);
    ASSERT_EQ(PlayerUpgrade::Instance()->ShownLevel(), 2);
    // The workshop still has its row in the panel; only its announcement is left out.
    ExpectRows(Rows(), Expected(2));
    EXPECT_TRUE(Announced(2104001, 2));
    // No count is given, so an announcement of the workshop with any count would be caught.
    EXPECT_FALSE(PlatformLog::Contains("ShopPanel.AddUpgradeUnLockInfo(2102003"));
    ASSERT_TRUE(Click("PopUpRoot/PlayerUpgrade/Content/CloseButton"));
    // At any other level the workshop is announced like every building.
    UserInfo::InsertItemToBackpack(10003, ExpTo(4));
    Advance(0.1);
    ASSERT_EQ(PlayerUpgrade::Instance()->ShownLevel(), 4);
    // Level 3's reward lists the workshop, which the panel for level 4 announces. The log was not
    // cleared, but the check above showed no such entry up to level 2, so this one comes from the
    // second credit.
    EXPECT_TRUE(Announced(2102003, 1));
}

TEST_F(PlayerUpgradeTest, ThePreviewShowsTheBarAndTheNextLevelAndFliesNothing) {
    MainMenu::ClickExp();
    Advance(0.1);
    ASSERT_TRUE(PlayerUpgrade::Instance());
    // The player is at level 5: the rows preview level 6, while the bar and its label describe the
    // present level.
    EXPECT_EQ(PlayerUpgrade::Instance()->ShownLevel(), 6);
    EXPECT_TRUE(Shown("PopUpRoot/PlayerUpgrade/Content/ExpPanel"));
    EXPECT_FALSE(Shown("PopUpRoot/PlayerUpgrade/Content/UnLockPanel/UpgradeBg"));
    EXPECT_EQ(TextOf("PopUpRoot/PlayerUpgrade/Content/ExpPanel/Num"), "30/650");
    EXPECT_EQ(TextOf("PopUpRoot/PlayerUpgrade/Content/ExpPanel/Level"), "5");
    EXPECT_NEAR(Node("PopUpRoot/PlayerUpgrade/Content/ExpPanel/Slider")->GetComponent<Slider>()->Value(),
                30.0 / 650, 1e-4);
    ExpectRows(Rows(), Expected(6));
    // Longer than the 2 s delay of a real level gain, so a count of zero means that no flight was
    // scheduled, not that it is still to come.
    Advance(2.5);
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 0u);
    EXPECT_FALSE(AnyAnnounced());
    ASSERT_TRUE(Click("PopUpRoot/PlayerUpgrade/Content/CloseButton"));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    EXPECT_FALSE(Shown("PopUpRoot/PlayerUpgrade"));
}

TEST_F(PlayerUpgradeTest, ALevelWithoutAnExperienceNeedLeavesTheBarEmpty) {
    // The level is written directly because ExpTo cannot step through levels that have no need in
    // the table.
    UserInfo::GetUserData()->userbase.level = 41;  // beyond the level table
    MainMenu::ClickExp();
    Advance(0.1);
    // With no need to divide by, the slider stays at 0 and the panel logs an error naming the
    // level.
    EXPECT_EQ(Node("PopUpRoot/PlayerUpgrade/Content/ExpPanel/Slider")->GetComponent<Slider>()->Value(), 0);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "level 41 has no experience need"));
}

}  // namespace
