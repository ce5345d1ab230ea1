// The new-player guide over the repository's scene prefab and the HUD: one run per stage and
// value (what it writes, shows, points at and opens, and whether it starts the next run), the
// one-run-at-a-time rule, the talk window's close and the field slots.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Data/StringConfig.h"
#include "Model/BaseModel.h"
#include "Support/HudFixture.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/AchievementCompleteTips.h"
#include "View/FriendPanel.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PlayerUpgrade.h"
#include "View/ShopPanel.h"
#include "View/TutorialNpcTalkWindow.h"
#include "View/TutorialRewardWindow.h"
#include "View/TutorialUIArrow.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

using Stage = TutorialIndex;
using Writes = std::vector<std::pair<int, int>>;  // (stage id, value) in the order sent

// Each stage is paired with the value that counts as finished, and the order of the entries is the
// order of play. Progress walks the table in that order, so moving a row changes which stages it
// marks as finished and which it leaves at 0.
constexpr std::pair<Stage, int> kFinish[] = {
    {Stage::HarvestCrop, 3}, {Stage::PlantField, 2}, {Stage::PlantCrop, 2}, {Stage::OpenMill, 3},
    {Stage::ProduceFeed, 2}, {Stage::ProduceFeedQuicken, 2}, {Stage::ModifyName, 2}, {Stage::VisitOther, 6},
    {Stage::OrderPanel, 3}, {Stage::TutorialReward, 1}};

// Which farm the run sees.
enum class Farm {
    Crops,       // a field with a crop, an empty field, the workshop 2102003
    NoCrops,     // two empty fields and the workshop
    AllPlanted,  // two fields with crops and the workshop
    SlotsTaken,  // the Crops farm and a field on each guide slot
};

// Shared ground for the guide tests. A test calls Build, then Progress, then Run, then Advance.
// Build marks every stage finished before it creates the farm, so a Progress call made ahead of it
// would be overwritten. Results are read from the scene nodes and from the captured frames.
class GuideTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        PlatformLog::StartCapture();
        UIPage::RegisterClass<AchievementCompleteTips>(AchievementCompleteTips::kPageName);
        UIPage::RegisterClass<TutorialUIArrow>(TutorialUIArrow::kPageName);
        UIPage::RegisterClass<TutorialRewardWindow>(TutorialRewardWindow::kPageName);
        UIPage::ShowPage(TutorialUIArrow::kPageName, &TutorialUIArrow::LoadFinish);
        Progress(std::nullopt, 0);  // the set-up's own build finds the guide finished
        UIPage::RegisterClass<MainScene>(MainScene::kPageName);
        UIPage::ShowPage(MainScene::kPageName);
        // The scene page needs some frames before its instance and root object exist. A fatal
        // failure in SetUp makes the test framework skip the test body, so the bodies may use both
        // without checking again.
        Advance(0.1);
        ASSERT_TRUE(MainScene::Instance() && MainScene::Instance()->rootObject);
        ASSERT_TRUE(TutorialUIArrow::Arrow());
        MainScene::SetSceneEnterEnd();
    }
    void TearDown() override {
        PlatformLog::StopCapture();
        HudFixture::TearDown();
    }
    // Makes one building record, which the caller owns. A crop gets the id 100 + objId, so the
    // crop on field 1 is 101 and clear of the farm's building ids 1 to 5. Its time lies ten
    // seconds before the current one, and the harvest cases expect GetHarvestField to find such a
    // field.
    static std::unique_ptr<PlacedBuilding> Placed(std::int64_t objId, std::int64_t id, int x, int y, bool crop = false) {
        auto record = std::make_unique<PlacedBuilding>();
        record->base.objId = objId;
        record->base.buildingId = id;
        record->x = x;
        record->y = y;
        if (crop)
            record->parasites.push_back(
                std::make_unique<Parasite>(Parasite{100 + objId, 3105001, TimerCtrl::GetCurTime() - 10, {}}));
        return record;
    }
    // Every stage before `stage` finished, `stage` at `value`, the later ones at 0.
    static void Progress(std::optional<Stage> stage, int value) {
        // Stays true until the named stage is met and never turns back. With no stage named it
        // stays true throughout, so every stage gets its finish value.
        bool before = true;
        for (const auto& [s, finish] : kFinish) {
            // Must be cleared before the write below, so that the named stage gets `value` and not
            // its finish value. Progress(PlantCrop, 1) gives HarvestCrop 3, PlantField 2,
            // PlantCrop 1 and 0 for the seven stages after it.
            if (stage && s == *stage) before = false;
            SetGuide(s, before ? finish : (stage && s == *stage ? value : 0));
        }
    }
    // Builds the farm with the guide finished (the build's own run finds nothing to do).
    void Build(Farm kind) {
        Progress(std::nullopt, 0);
        MainScene::CreateUserScene(FarmOf(kind));
        // Gives the build's own run time to end while the guide still reads as finished, so that
        // it does not meet the progress the test sets next.
        Advance(0.1);
    }
    static FarmData FarmOf(Farm kind) {
        FarmData farm;
        // The first field has a crop on every farm but NoCrops, the second only on AllPlanted.
        // Crops and SlotsTaken therefore offer one field to harvest and one to plant.
        farm.buildings.push_back(Placed(1, 2101001, 12, 8, kind != Farm::NoCrops));
        farm.buildings.push_back(Placed(2, 2101001, 14, 8, kind == Farm::AllPlanted));
        farm.buildings.push_back(Placed(3, 2102003, 6, 18));
        // These are the two cells IsOnAssignPos accepts in the PlantField stage. Both new fields
        // are empty, so a planting stage that follows still finds somewhere to plant.
        if (kind == Farm::SlotsTaken) {
            farm.buildings.push_back(Placed(4, 2101001, -18, 5));
            farm.buildings.push_back(Placed(5, 2101001, -16, 5));
        }
        return farm;
    }
    // Drops the frames sent so far, so Written() covers this run and whatever it starts. Steps of
    // the run that wait for time go on only when the test calls Advance.
    void Run() {
        ForgetSent();
        CoroutineRunner::Start(this, MainScene::UpdateTutorialStatus());
    }
    // Decodes the captured stage writes in the order sent. A payload that does not parse fails the
    // test but still adds an entry, so the list is as long as the number of frames.
    Writes Written() {
        Writes out;
        for (const auto& f : Sent(farm_pb::cmdUpdateTutorialdataReq)) {
            farm_pb::UpdateTutorialdataReq req;
            EXPECT_TRUE(req.ParseFromString(f.payload));
            out.emplace_back(static_cast<int>(req.node().id()), static_cast<int>(req.node().index()));
        }
        return out;
    }
    static SceneObject* World(std::string_view path) { return MainScene::GetWorldContent()->Find(path); }
    // Looks under the world content first and then under the scene root, so a test need not know
    // which of the two the arrow hangs from at that moment. The result is null if neither has it.
    static SceneObject* MapArrow() {
        if (SceneObject* a = World("TutorialArrow")) return a;
        return MainScene::Instance()->rootObject->Find("TutorialArrow");
    }
    static bool NpcShown() { return World("TutorialNpc")->ActiveSelf(); }
    // The bubble's text key when it shows, "" when it does not.
    static std::string Bubble() {
        SceneObject* say = World("TutorialNpc/SayContent");
        // Asks for the whole hierarchy, because the bubble can be switched on itself while the
        // guide figure above it is hidden. What comes back is the text on display, so expectations
        // pass their key through Key() before comparing.
        if (!say->ActiveInHierarchy()) return "";
        return World("TutorialNpc/SayContent/Text")->GetComponent<Text>()->text;
    }
    static std::string Key(std::string_view key) { return StringConfig::GetStringByKey(key); }
    static TutorialNpcTalkWindow* Talk() { return TutorialNpcTalkWindow::Instance(); }
    // The instance can still be null when no talk window has been shown, and that counts as
    // closed.
    static bool TalkOpen() { return Talk() && Talk()->IsOpen(); }
    static std::string TalkText() { return TextOf("PopUpRoot/TutorialNpcTalkWindow/Content/SayContent/Text"); }
};

// ---- one run per stage and value ------------------------------------------------------------

enum class Target { Hidden, HarvestField, EmptyField, Mill, Stall, Board, Any };

// One row of the stage table: the state before the run, how long to watch, and what must be seen
// afterwards. `bubble` and `talk` are read through their first character, so "nothing" is written
// as "" and never as a null pointer. `talkIndex` matters only when `talk` is set: 2 expects the
// OperateContent page, other values the Content page.
struct GuideCase {
    const char* name;
    std::optional<Stage> stage;  // none: every stage finished
    int value;
    Farm farm;
    bool visited;
    double seconds;  // how long the run (and any run it starts) is watched
    Writes writes;
    bool npc;
    const char* bubble;  // its key; "" hidden
    Target arrow;
    Vec2 offset;
    const char* talk;  // the talk window's key; "" none
    int talkIndex;
};

// The test framework finds this overload by argument type and prints the case name in failure
// messages instead of the bytes of the struct.
void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.name; }

// HudFixture already brings the framework's Test base, so only the parameter interface is added.
// TestWithParam would bring in Test a second time.
class GuideStep : public GuideTest, public ::testing::WithParamInterface<GuideCase> {};

// Finds the model the arrow should stand at, looked up after the run and so on the farm as the run
// left it. Hidden and Any give null, for which the caller compares no position.
BaseModel* TargetModel(Target t) {
    switch (t) {
        case Target::HarvestField: return ModelCtrl::GetHarvestField();
        case Target::EmptyField: return ModelCtrl::GetEmptyField();
        case Target::Mill: return ModelCtrl::GetModelById(2102003);
        case Target::Stall: return ModelCtrl::GetModelById(2301008);
        case Target::Board: return ModelCtrl::GetModelById(2301003);
        default: return nullptr;
    }
}

TEST_P(GuideStep, WritesShowsAndOpens) {
    const GuideCase& c = GetParam();
    Build(c.farm);
    // Has to follow Build, which leaves every stage finished.
    Progress(c.stage, c.value);
    if (c.visited) Visit(UserBase{.uid = 2002, .farmname = "Neighbour"});
    Run();
    Advance(c.seconds);

    EXPECT_EQ(Written(), c.writes);
    EXPECT_EQ(NpcShown(), c.npc);
    EXPECT_EQ(Bubble(), *c.bubble ? Key(c.bubble) : "");
    SceneObject* arrow = MapArrow();
    ASSERT_TRUE(arrow);
    if (c.arrow == Target::Hidden) {
        EXPECT_FALSE(arrow->ActiveSelf());
    } else {
        EXPECT_TRUE(arrow->ActiveSelf());
        if (BaseModel* m = TargetModel(c.arrow)) {
            // The arrow is placed relative to its model: with the offset {0, 120} it must have the
            // model's x and a y greater by 120.
            const Vec2 want = m->AnchoredPos() + c.offset;
            EXPECT_NEAR(arrow->AnchoredPosition().x, want.x, 0.01);
            EXPECT_NEAR(arrow->AnchoredPosition().y, want.y, 0.01);
        }
    }
    EXPECT_EQ(TalkOpen(), *c.talk != 0);
    if (*c.talk) {
        EXPECT_EQ(TalkText(), Key(c.talk));
        // The window has two pages and shows one at a time. Both are checked, so a page left on
        // from another showing would be noticed.
        EXPECT_EQ(Shown("PopUpRoot/TutorialNpcTalkWindow/OperateContent"), c.talkIndex == 2);
        EXPECT_EQ(Shown("PopUpRoot/TutorialNpcTalkWindow/Content"), c.talkIndex != 2);
    }
    // An upper bound, because some cases open no window at all. Counting one window twice would
    // give 2.
    EXPECT_LE(MainScene::GetPopWindowIndex(), 1);
}

// Each row fixes one stage value and the writes that must follow. SlotsFilledStartsPlanting begins
// at PlantField 1 with both slots taken: the run writes {2, 2}, and the run it starts writes {3,
// 1}. LastHarvestEndsWithoutARun sees only {1, 3} in three seconds, since the fields stage waits
// for the level panel to close. VisitOther at 2 or 3 appears both with and without a visit: at the
// friend's farm the visit goes on, while at home it is closed with {8, 6} and the orders begin
// with {9, 1}.
const GuideCase kGuideCases[] = {
    {"NewPlayerWavesThenTalks", Stage::HarvestCrop, 0, Farm::Crops, false, 2, {{1, 1}}, true, "", Target::Hidden, {}, "guide_desc_01", 1},
    {"HarvestAfterTheTalk", Stage::HarvestCrop, 1, Farm::Crops, false, 1, {{1, 2}}, true, "guide_desc_03", Target::HarvestField, {0, 120}, "", 0},
    {"HarvestStillStanding", Stage::HarvestCrop, 2, Farm::Crops, false, 1, {}, true, "guide_desc_03", Target::HarvestField, {0, 120}, "", 0},
    {"LastHarvestEndsWithoutARun", Stage::HarvestCrop, 2, Farm::NoCrops, false, 3, {{1, 3}}, true, "", Target::Hidden, {}, "", 0},
    {"FieldsToPlace", Stage::PlantField, 0, Farm::Crops, false, 1, {{2, 1}}, true, "guide_desc_04", Target::Hidden, {}, "", 0},
    {"SlotsFilledStartsPlanting", Stage::PlantField, 1, Farm::SlotsTaken, false, 1, {{2, 2}, {3, 1}}, true, "guide_desc_05", Target::EmptyField, {0, 70}, "", 0},
    {"PlantTheEmptyField", Stage::PlantCrop, 0, Farm::Crops, false, 1, {{3, 1}}, true, "guide_desc_05", Target::EmptyField, {0, 70}, "", 0},
    {"EverythingPlanted", Stage::PlantCrop, 1, Farm::AllPlanted, false, 2, {{3, 2}}, false, "", Target::Hidden, {}, "guide_desc_06", 1},
    {"OpenMillMovesTheCamera", Stage::OpenMill, 0, Farm::Crops, false, 3, {{4, 1}}, true, "guide_desc_08", Target::Mill, {10, 220}, "", 0},
    {"MillOpenedStartsProduction", Stage::OpenMill, 2, Farm::Crops, false, 1.5, {{4, 3}, {5, 1}}, true, "guide_desc_09", Target::Mill, {0, 200}, "", 0},
    {"SpeedUp", Stage::ProduceFeedQuicken, 0, Farm::Crops, false, 1, {{6, 1}}, true, "guide_desc_12", Target::Mill, {-24, 190}, "", 0},
    {"NameComesNext", Stage::ModifyName, 0, Farm::Crops, false, 1, {{7, 1}}, true, "", Target::Hidden, {}, "", 0},
    {"NameWindowOpens", Stage::ModifyName, 1, Farm::Crops, false, 1, {{7, 2}}, true, "", Target::Hidden, {}, "", 0},
    {"VisitAFriend", Stage::VisitOther, 0, Farm::Crops, false, 1, {{8, 1}}, true, "guide_desc_15", Target::Hidden, {}, "", 0},
    {"ArrivedAtTheFriend", Stage::VisitOther, 1, Farm::Crops, true, 1.5, {{8, 2}}, false, "", Target::Hidden, {}, "guide_desc_16", 2},
    {"TenSecondsOnTheFarm", Stage::VisitOther, 2, Farm::Crops, true, 10.5, {{8, 3}}, false, "", Target::Hidden, {}, "guide_desc_20", 1},
    {"ToTheStall", Stage::VisitOther, 3, Farm::Crops, true, 1, {}, true, "guide_desc_21", Target::Stall, {-20, 200}, "", 0},
    {"StallClosedGoHome", Stage::VisitOther, 4, Farm::Crops, true, 1, {{8, 5}}, false, "", Target::Hidden, {}, "", 0},
    {"RestartAtTwoGoesOnWithOrders", Stage::VisitOther, 2, Farm::Crops, false, 1.5, {{8, 6}, {9, 1}}, true, "guide_desc_23", Target::Board, {20, 200}, "", 0},
    {"RestartAtThreeGoesOnWithOrders", Stage::VisitOther, 3, Farm::Crops, false, 1.5, {{8, 6}, {9, 1}}, true, "guide_desc_23", Target::Board, {20, 200}, "", 0},
    {"OrderDelivered", Stage::OrderPanel, 2, Farm::Crops, false, 4, {{9, 3}, {10, 1}}, false, "", Target::Hidden, {}, "", 0},
    {"EverythingFinished", std::nullopt, 0, Farm::Crops, false, 2, {}, false, "", Target::Hidden, {}, "", 0},
};

// The case name becomes part of the test name, so names in the table must be unique and made of
// letters, digits or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Stages, GuideStep, ::testing::ValuesIn(kGuideCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- starts, windows and the slots --------------------------------------------------------

TEST_F(GuideTest, ClosingTheFirstTalkLeadsToTheHarvest) {
    Build(Farm::Crops);
    Progress(Stage::HarvestCrop, 0);
    Run();
    Advance(1.4);
    EXPECT_FALSE(TalkOpen());  // 1.5 s after the wave
    // Brings the time to 1.6 s, just past the 1.5 s at which the talk opens. The window has then
    // been open for about 0.1 s.
    Advance(0.2);
    ASSERT_TRUE(TalkOpen());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    // The click itself succeeds, which says only that the button took it. The window ignores it
    // until its own 1.5 s are over.
    ASSERT_TRUE(Click("PopUpRoot/TutorialNpcTalkWindow/Bg"));  // within its first 1.5 s
    EXPECT_TRUE(TalkOpen());
    Advance(1.5);
    EXPECT_TRUE(Shown("PopUpRoot/TutorialNpcTalkWindow/CloseTips"));
    ASSERT_TRUE(Click("PopUpRoot/TutorialNpcTalkWindow/Bg"));
    EXPECT_FALSE(TalkOpen());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    // Closing the talk starts the next run, which finds HarvestCrop at 1 and writes 2.
    Advance(0.5);
    EXPECT_EQ(Written(), (Writes{{1, 1}, {1, 2}}));
    EXPECT_EQ(Bubble(), Key("guide_desc_03"));
}

TEST_F(GuideTest, StartsDuringARunMakeOneMoreRunAfterIt) {
    Build(Farm::Crops);
    Progress(Stage::HarvestCrop, 0);
    Run();
    // Both of these starts arrive while the first run is under way. They do not run beside it,
    // where each could find HarvestCrop at 0 and open the talk again, but are merged into one
    // later run.
    CoroutineRunner::Start(this, MainScene::UpdateTutorialStatus());
    CoroutineRunner::Start(this, MainScene::UpdateTutorialStatus());
    EXPECT_TRUE(MainScene::IsTutorialRunning());
    Advance(2);
    // One talk window, counted once; the run after it found HarvestCrop at 1.
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    EXPECT_EQ(Written(), (Writes{{1, 1}, {1, 2}}));
    EXPECT_FALSE(MainScene::IsTutorialRunning());
}

TEST_F(GuideTest, TheTalkWindowCountsOncePerOpening) {
    Build(Farm::Crops);
    TutorialTalkData first;
    first.sayContent = "first";
    int closed = 0;
    first.cbFun = [&](const std::any&) { ++closed; };
    TutorialNpcTalkWindow::Show(first);
    Advance(1);
    // The copy keeps the callback, so both showings would add to the same counter. The final count
    // of 1 shows that replacing the first talk did not report it as closed.
    TutorialTalkData second = first;
    second.sayContent = "second";
    second.index = 2;
    TutorialNpcTalkWindow::Show(second);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    // Two seconds have passed since the first showing but only one since the second. A wait
    // counted from the first would have ended by now.
    Advance(1);  // the second showing restarted the wait
    EXPECT_FALSE(Talk()->CanClose());
    EXPECT_TRUE(Shown("PopUpRoot/TutorialNpcTalkWindow/OperateContent"));
    EXPECT_FALSE(Shown("PopUpRoot/TutorialNpcTalkWindow/Content"));
    Advance(0.6);
    ASSERT_TRUE(Click("PopUpRoot/TutorialNpcTalkWindow/Bg"));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    EXPECT_EQ(closed, 1);
}

TEST_F(GuideTest, FieldSlotsAreKnownFromTheFirstPlantFieldRun) {
    Build(Farm::Crops);
    // Before a PlantField run the slots are not known, so even a cell that will become one is
    // refused.
    EXPECT_FALSE(MainScene::IsOnAssignPos({-18, 5}));
    Progress(Stage::PlantField, 0);
    Run();
    Advance(0.5);
    EXPECT_TRUE(MainScene::IsOnAssignPos({-18, 5}));
    EXPECT_TRUE(MainScene::IsOnAssignPos({-16, 5}));
    // The cell between the two slots is not a slot: the match is on the exact cell, not on the
    // area around it.
    EXPECT_FALSE(MainScene::IsOnAssignPos({-17, 5}));
    EXPECT_TRUE(World("TutorialPlantField")->ActiveSelf());
    EXPECT_TRUE(World("TutorialPlantField")->Child(0)->ActiveSelf());
    // The shop places fields only on the slots in this stage, and anything else anywhere.
    EXPECT_TRUE(ShopPanel::TutorialFieldDropAllowed(2101001, {-18, 5}));
    EXPECT_TRUE(ShopPanel::TutorialFieldDropAllowed(2104001, {20, 20}));
    // The refused drop comes last because refusing is what raises the toast checked below. It asks
    // the player to place the field at the marked position.
    EXPECT_FALSE(ShopPanel::TutorialFieldDropAllowed(2101001, {20, 20}));
    EXPECT_TRUE(World("SceneToast")->ActiveSelf());
    EXPECT_EQ(World("SceneToast")->GetComponent<Text>()->text, "请摆放到指定位置");
}

TEST_F(GuideTest, TheGiftIsCreditedOnceAndTheRewardWindowOpens) {
    Build(Farm::Crops);
    Progress(Stage::TutorialReward, 0);
    // The amounts are read before the run and compared as differences, so the test does not depend
    // on what the player starts with.
    const std::int64_t diamonds = UserInfo::GetAmountInBackpack(10001), gold = UserInfo::GetAmountInBackpack(10002);
    Run();
    Advance(0.5);
    Run();  // the guide has ended: a later run credits nothing
    Advance(0.5);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(10001), diamonds + 10);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(10002), gold + 500);
    EXPECT_TRUE(UserInfo::IsTutorialEnd());
    ASSERT_TRUE(TutorialRewardWindow::Instance());
    EXPECT_TRUE(TutorialRewardWindow::Instance()->IsOpen());
    EXPECT_FALSE(NpcShown());
}

TEST_F(GuideTest, TheRewardWindowListsEveryGiftItemAndClosesOnce) {
    Build(Farm::Crops);
    UIPage::ShowPage(TutorialRewardWindow::kPageName, &TutorialRewardWindow::LoadFinish);
    Advance(0.1);
    // "10001|10;10002|500;2201001|5" on a prefab with one row: three rows, three flights.
    SceneObject* rows = Node("PopUpRoot/TutorialRewardWindow/Content/RewardContent");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->ChildCount(), 3u);
    const char* ids[] = {"10001", "10002", "2201001"};
    const char* counts[] = {"10", "500", "5"};
    for (std::size_t k = 0; k < 3; ++k) {
        // Each row holds a node named after its item id, so finding that name in row k also proves
        // the order of the items.
        EXPECT_TRUE(rows->Child(k)->Find(ids[k])) << k;
        EXPECT_EQ(rows->Child(k)->Find("Text")->GetComponent<Text>()->text, counts[k]) << k;
    }
    EXPECT_EQ(MainMenu::FlightsInTheAir(), 3u);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    ASSERT_TRUE(Click("PopUpRoot/TutorialRewardWindow/Content/CloseButton"));
    // The second click lands while the window is still closing, so its button is still there. It
    // must not lower the window count again or start a second close.
    ASSERT_TRUE(Click("PopUpRoot/TutorialRewardWindow/Content/CloseButton"));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    Advance(0.4);
    EXPECT_FALSE(Shown("PopUpRoot/TutorialRewardWindow"));
}

TEST_F(GuideTest, TheUiArrowLeadsToAFriendAndBackHome) {
    Build(Farm::Crops);
    Progress(Stage::VisitOther, 1);
    SceneObject* arrow = TutorialUIArrow::Arrow();
    // Where the arrow stands off an element: the offset in the tips layer's frame.
    auto offsetFrom = [&](SceneObject* element) {
        // Dividing by the scale of the arrow's parent turns a world distance into that parent's
        // units. A world difference of (-30, 90) under a scale of 0.5 gives (-60, 180), whatever
        // size the canvas is scaled to.
        const Vec3 d = arrow->WorldPosition() - element->WorldPosition();
        const Vec3 s = arrow->Parent()->LossyScale();
        return Vec2{d.x / s.x, d.y / s.y};
    };
    CoroutineRunner::Start(this, MainMenu::TutorialStatusUpdate());
    ASSERT_TRUE(arrow->ActiveSelf());
    EXPECT_NEAR(offsetFrom(Hud("FriendButton")).x, -60, 0.01);
    EXPECT_NEAR(offsetFrom(Hud("FriendButton")).y, 180, 0.01);

    Visit(UserBase{.uid = 2002, .farmname = "Neighbour"});
    Progress(Stage::VisitOther, 4);
    // Leaves only what the next update sends, so the {8, 5} below belongs to the arrow being put
    // at the home button.
    ForgetSent();
    CoroutineRunner::Start(this, MainMenu::TutorialStatusUpdate());
    EXPECT_NEAR(offsetFrom(Hud("HomeBtn")).x, 78.9824, 0.01);
    EXPECT_NEAR(offsetFrom(Hud("HomeBtn")).y, 259.3703, 0.01);
    EXPECT_EQ(Written(), (Writes{{8, 5}}));
}

// The way home need not be the home button: a phone sent to the background goes home by itself,
// and a new login serves the own farm. The arrow at the home button must not stay over the own
// farm, where that button is hidden, while the guide goes on to the order board.
TEST_F(GuideTest, ComingHomeOtherwiseThanByTheHomeButtonTakesTheArrowOffIt) {
    // The value the stage has on coming home. Pointing at the home button moves it from 4 to 5, so
    // 5 needs nothing more and 4 has to be set back by hand.
    for (const int visit : {4, 5}) {
        SCOPED_TRACE(visit);
        GoHome();
        Build(Farm::Crops);
        Visit(UserBase{.uid = 2002, .farmname = "Neighbour"});
        Progress(Stage::VisitOther, 4);
        CoroutineRunner::Start(this, MainMenu::TutorialStatusUpdate());
        ASSERT_TRUE(TutorialUIArrow::Arrow()->ActiveSelf());
        if (visit == 4) SetGuide(Stage::VisitOther, 4);  // a login that served the stage before the arrow's write
        GoHome();
        ForgetSent();
        // Coming home does not finish the visit in this test until the own farm is built, since
        // the build is what starts the guide's run. That run must close the visit at 6, open the
        // order stage and hide the arrow.
        MainScene::CreateUserScene(FarmOf(Farm::Crops));
        Advance(1);
        EXPECT_EQ(UserInfo::GetTutorialDataIndex(Stage::VisitOther), 6);
        EXPECT_EQ(UserInfo::GetTutorialDataIndex(Stage::OrderPanel), 1);
        EXPECT_FALSE(TutorialUIArrow::Arrow()->ActiveSelf());
        // Lets the order stage's run play out before the next round rebuilds the farm.
        Advance(3);
    }
}

// The build of a friend's farm starts the guide as every build does, but what stands there is
// the friend's: only the visit stage moves on there.
TEST_F(GuideTest, OnAFriendsFarmOnlyTheVisitStageMovesOn) {
    // An empty `writes` means the stage must keep its value although the friend's farm meets its
    // condition. For instance, HarvestCrop at 2 with no crop in sight would write {1, 3} at home.
    const struct {
        const char* name;
        Stage stage;
        int value;
        Farm friendFarm;
        Writes writes;
    } kCases[] = {
        {"harvest, the friend has no crop", Stage::HarvestCrop, 2, Farm::NoCrops, {}},
        {"fields, the friend's fill the slots", Stage::PlantField, 1, Farm::SlotsTaken, {}},
        {"planting, the friend's fields are planted", Stage::PlantCrop, 1, Farm::AllPlanted, {}},
        {"feed production", Stage::ProduceFeed, 0, Farm::Crops, {}},
        {"name", Stage::ModifyName, 0, Farm::Crops, {}},
        {"visit", Stage::VisitOther, 1, Farm::Crops, {{8, 2}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        GoHome();
        Build(Farm::Crops);
        Progress(c.stage, c.value);
        // These cases do not go through Run, so the earlier frames have to be dropped here, before
        // the friend's farm is built.
        ForgetSent();
        Visit(UserBase{.uid = 2002, .farmname = "Neighbour"});
        // Called directly instead of through Build, which would mark the whole guide finished and
        // leave nothing to test.
        MainScene::CreateUserScene(FarmOf(c.friendFarm));
        Advance(3);
        EXPECT_EQ(Written(), c.writes);
        EXPECT_EQ(UserInfo::GetTutorialDataIndex(c.stage), c.writes.empty() ? c.value : c.writes.back().second);
        EXPECT_EQ(TalkOpen(), c.stage == Stage::VisitOther);  // the visit's picture page
        // Closes the page the visit opened, so that it is not carried over into another round.
        if (TalkOpen()) Talk()->CloseClick();
        Advance(3);
    }
}

// The arrow over the open strip waits 0.5 s for the rows; what happened meanwhile holds.
TEST_F(GuideTest, TheStripArrowShowsOnlyIfTheStripIsStillOpenOnTheOwnFarmAfterItsWait) {
    // `meanwhile` is a plain function pointer, so the lambdas in the table cannot capture anything
    // and work through static calls.
    const struct {
        const char* name;
        void (*meanwhile)();
        bool shown;
    } kCases[] = {
        {"nothing", [] {}, true},
        {"strip closed", [] { FriendPanel::CloseFriendPanel(); }, false},
        {"friend's farm on screen", [] { Visit(UserBase{.uid = 2002, .farmname = "Neighbour"}); }, false},
        {"stage moved on", [] { SetGuide(Stage::VisitOther, 2); }, false},
    };
    Build(Farm::Crops);
    SceneObject* arrow = TutorialUIArrow::Arrow();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        GoHome();
        Progress(Stage::VisitOther, 1);
        FriendPanel::ShowFriendPanel();
        Advance(0.5);
        // The strip must be open with a first row before the update starts. Otherwise the arrow
        // could stay hidden for a reason other than the one under test.
        ASSERT_TRUE(FriendPanel::IsOpen());
        ASSERT_TRUE(FriendPanel::GetChildItemFirst());
        CoroutineRunner::Start(this, MainMenu::TutorialStatusUpdate());
        EXPECT_FALSE(arrow->ActiveSelf());
        // The change comes 0.2 s into the 0.5 s wait, and the check at 0.7 s, after the wait has
        // ended. The conditions therefore have to be tested again when the wait is over.
        Advance(0.2);
        c.meanwhile();
        Advance(0.5);
        EXPECT_EQ(arrow->ActiveSelf(), c.shown);
        // The first case leaves the arrow showing, and each round begins by expecting it hidden,
        // so it is put away by hand. The strip is closed for the same reason, if the case has not
        // done so already.
        TutorialUIArrow::HideObj();
        if (FriendPanel::IsOpen()) FriendPanel::CloseFriendPanel();
        Advance(0.5);
    }
}

TEST_F(GuideTest, ClosingTheLevelPanelStartsTheFieldsStage) {
    Build(Farm::NoCrops);
    Progress(Stage::PlantField, 0);
    ForgetSent();
    UIPage::RegisterClass<PlayerUpgrade>(PlayerUpgrade::kPageName);
    UIPage::ShowPage(PlayerUpgrade::kPageName, &PlayerUpgrade::LoadFinish, std::any(true));
    Advance(0.1);
    // Showing the panel alone must not move the guide; the write may come only after the click on
    // its close button.
    EXPECT_EQ(Written(), Writes{});
    ASSERT_TRUE(Click("PopUpRoot/PlayerUpgrade/Content/CloseButton"));
    Advance(0.5);
    EXPECT_EQ(Written(), (Writes{{2, 1}}));
    EXPECT_EQ(Bubble(), Key("guide_desc_04"));
}

}  // namespace
