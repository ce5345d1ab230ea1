// The developer grant panel over the HUD, on the real prefab: only a developer build knows the
// page; each grant sends its materials text and changes the backpack at once.
#include "View/PluginWindow.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Logic/Game.h"
#include "Support/HudFixture.h"
#include "Support/PopupFixture.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "platform/AppEnvironment.h"
#include "platform/PlatformLog.h"

namespace {

constexpr const char* kPanel = "PopUpRoot/PluginWindow";
// Turns a path below the panel's Content node into the full scene path that Click needs, so
// "CloseButton" becomes "PopUpRoot/PluginWindow/Content/CloseButton".
std::string Button(const std::string& path) { return std::string(kPanel) + "/Content/" + path; }

// Stands for the level panel: records the page data of each show.
class LevelPanelProbe : public UIPage {
public:
    LevelPanelProbe()
        : UIPage("UIView/popup", "popup_common", "DialogPanel", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}
    static std::unique_ptr<LevelPanelProbe> New() { return std::make_unique<LevelPanelProbe>(); }
    // The pointer form of any_cast gives null when the page data holds no bool, so a show without
    // data is recorded as false instead of throwing.
    void Refresh() override {
        const bool* gained = std::any_cast<bool>(&m_data);
        shows.push_back(gained && *gained);
    }
    std::vector<bool> shows;
};

class PluginWindowTest : public HudFixture {
protected:
    // The probe takes the page name "PlayerUpgrade", so whatever opens the level panel under that
    // name creates the probe, and the level test can read its record.
    void SetUp() override {
        HudFixture::SetUp();
        SetFlags(true, false);
        PluginWindow::Register();
        UIPage::RegisterClass<LevelPanelProbe>("PlayerUpgrade");
    }
    void TearDown() override {
        SetFlags(false, false);
        HudFixture::TearDown();
    }
    // Copies the current settings and changes only the two flags, so anything else set in the
    // environment stays as it was.
    static void SetFlags(bool debug, bool editor) {
        AppEnvironment::Settings s = AppEnvironment::Get();
        s.isDebug = debug;
        s.isEditor = editor;
        AppEnvironment::Set(s);
    }
    void Open() {
        MainMenu::ClickPlugin();
        Advance(0.4);
    }
    // Gives the materials texts of the sent requests with this id, in the order of Sent. A payload
    // that does not parse fails the test but still adds an entry.
    std::vector<std::string> SentMaterials(std::uint16_t id) {
        std::vector<std::string> out;
        for (const auto& f : Sent(id)) {
            farm_pb::AddMaterialReq req;  // both requests carry one materials text
            EXPECT_TRUE(req.ParseFromString(f.payload));
            out.push_back(req.materials());
        }
        return out;
    }
};

// A build's flags decide once, at start-up, whether the page is known.
class PluginWindowBuildTest : public PopupFixture {
protected:
    // ShownIn replaces the whole settings object, so the defaults are put back here before the
    // next test reads them.
    void TearDown() override {
        AppEnvironment::Set({});
        PopupFixture::TearDown();
    }
    // The flags must be set before LoadScreenModules, which is where they decide about the page.
    // Showing by page name also covers the case of an unknown page; Instance() is then null and
    // the result is false.
    static bool ShownIn(bool debug, bool editor) {
        AppEnvironment::Settings s;
        s.isDebug = debug;
        s.isEditor = editor;
        AppEnvironment::Set(s);
        Game::LoadScreenModules();
        UIPage::ShowPage(PluginWindow::kPageName, &PluginWindow::LoadFinish, false);
        Advance(0.4);
        return PluginWindow::Instance() && Shown(kPanel);
    }
};

TEST_F(PluginWindowBuildTest, WithoutTheDeveloperFlagsShowingThePanelWarnsAndShowsNothing) {
    EXPECT_FALSE(ShownIn(false, false));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "only in developer builds"));
}

TEST_F(PluginWindowBuildTest, TheDebugFlagBringsThePanelAndItsOpeningIsLogged) {
    EXPECT_TRUE(ShownIn(true, false));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "developer grant panel opened"));
}

TEST_F(PluginWindowBuildTest, TheEditorFlagBringsThePanel) { EXPECT_TRUE(ShownIn(false, true)); }

TEST_F(PluginWindowTest, GrantsSendTheirMaterialsInTableOrderAndChangeTheBackpackAtOnce) {
    std::string crops;
    // Builds "2201001|100;2201002|100;" and so on up to 2201013, thirteen crops with a separator
    // before each one but the first.
    for (int id = 2201001; id <= 2201013; ++id) crops += (crops.empty() ? "" : ";") + std::to_string(id) + "|100";
    // The order matters twice: it must match Grants(), and the checks below pick entries by index:
    // 3 is 100 diamonds, 7 the animal goods, 8 and 9 the amounts the clear buttons take away.
    const std::vector<std::string> expected = {"10003|50", "10003|500", "10003|5000", "10001|100", "10001|10000",
                                               "10002|10000", crops,
                                               "3101001|100;3101002|100;3101003|100;3101004|100",
                                               "10001|100000000", "10002|100000000"};
    std::vector<std::string> texts;
    for (const auto& g : PluginWindow::Grants()) texts.push_back(PluginWindow::MaterialsText(g));
    EXPECT_EQ(texts, expected);

    Open();
    // Drops what was sent up to the opening, so the lists below hold only the requests of the
    // clicks.
    ForgetSent();
    ASSERT_TRUE(Click(Button("AddBtns/AddAnimalProd")));
    // The grant adds to what is there: 3 held before plus 100 makes 103, while 3101004 starts from
    // none.
    EXPECT_EQ(UserInfo::GetAmountInBackpack(3101001), 103);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(3101004), 100);
    ASSERT_TRUE(Click(Button("AddBtns/Add100Diamond")));
    EXPECT_EQ(UserInfo::GetDiamondCount(), 150);
    EXPECT_EQ(HudText("DiamondPanel/Num"), "150");  // redrawn at once, nothing flies
    // Requests come in click order, animal goods before diamonds, not in table order.
    EXPECT_EQ(SentMaterials(farm_pb::cmdAddMaterialReq), (std::vector<std::string>{expected[7], expected[3]}));

    // The clear buttons leave 0, whatever there was.
    ASSERT_TRUE(Click(Button("ClearBtns/ClearDiamond")));
    ASSERT_TRUE(Click(Button("ClearBtns/ClearGold")));
    // The request takes 100000000 although only 150 diamonds are held; the balance stops at 0
    // instead of falling to -99999850.
    EXPECT_EQ(UserInfo::GetDiamondCount(), 0);
    EXPECT_EQ(UserInfo::GetGoldCount(), 0);
    EXPECT_EQ(HudText("DiamondPanel/Num"), "0");
    EXPECT_EQ(HudText("GoldPanel/Num"), "0");
    EXPECT_EQ(SentMaterials(farm_pb::cmdDecMaterialReq), (std::vector<std::string>{expected[8], expected[9]}));
}

TEST_F(PluginWindowTest, FiveThousandExperienceRaisesTheLevelAndOpensTheLevelPanel) {
    const std::int64_t level = UserInfo::GetLevel();
    Open();
    ASSERT_TRUE(Click(Button("AddBtns/AddExp5000")));
    EXPECT_GT(UserInfo::GetLevel(), level);
    Advance(0.1);
    auto* panel = UIPage::FindPage<LevelPanelProbe>("PlayerUpgrade");
    ASSERT_NE(panel, nullptr);
    // Comparing the whole list also proves that the panel was shown exactly once; a second show
    // would add an entry.
    EXPECT_EQ(panel->shows, std::vector<bool>{true});  // in its level-gained mode
}

TEST_F(PluginWindowTest, EachOpeningCountsOnceAndItsCloseLowersTheCounterOnce) {
    const int before = MainScene::GetPopWindowIndex();
    Open();
    // Opening a panel that is already open must not raise the counter again, or one close would
    // leave it too high.
    Open();
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    ASSERT_TRUE(Click(Button("CloseButton")));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);  // at once
    // The button still takes a click while the panel scales out. This second close must not lower
    // the counter below its starting value.
    ASSERT_TRUE(Click(Button("CloseButton")));
    EXPECT_TRUE(Shown(kPanel));  // still scaling out
    Advance(0.4);
    EXPECT_FALSE(Shown(kPanel));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
}

}  // namespace
