// Decorations, obstacles, scene buildings and wastelands: what they read from their prefab
// and config, and their looks.
#include <gtest/gtest.h>

#include "Controller/MapCtrl.h"
#include "Data/WastelandInfo.h"
#include "Model/DecorateModel.h"
#include "Model/ObstacleModel.h"
#include "Model/SceneBuildingModel.h"
#include "Model/WastelandModel.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

namespace {

// Fixture for models built over a small scene tree. Each test fills the shared record, builds a
// tree from JSON text, hands both to a model's constructor, then checks the scene objects
// themselves as well as the model's fields. The record must be filled before the model is
// constructed, because the constructor's results are what most checks look at.
class StaticKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MapCtrl::Init();
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        config.dist_check = std::vector<std::string>{"1", "1", "1", "1"};
    }
    // Coroutines, scene objects and log capture are shared by the whole process, so they are put
    // back here; otherwise a loop started by one test could still be running in the next.
    void TearDown() override {
        CoroutineRunner::Reset();
        SceneGraph::Reset();
        PlatformLog::StopCapture();
    }
    // Children are pasted into the JSON array as they stand, so the caller supplies the commas
    // between them; an empty string gives an object with no children.
    static SceneObject* Object(std::string_view name, const std::string& children) {
        auto tree = SceneGraph::ParsePrefab(
            R"({"name": ")" + std::string(name) + R"(", "rect": {"size": [120, 120]}, "children": [)" + children + "]}",
            "test");
        // The parsed tree is local to this helper, so the test works on a clone, which stays in
        // the scene graph until TearDown resets it.
        return &SceneGraph::Clone(*tree);
    }
    // Freeze defaults to true, so a test that later finds it false knows the value did not come
    // from the prefab.
    static std::string Skeleton(std::string_view name, bool freeze = true) {
        return R"({"name": ")" + std::string(name) + R"(", "components": [{"type": "SkeletonAnimator", "freeze": )" +
               (freeze ? "true" : "false") + "}]}";
    }
    static std::string Picture(std::string_view name) {
        return R"({"name": ")" + std::string(name) + R"(", "components": [{"type": "Image", "sprite": "s"}]})";
    }
    // GoogleTest builds a new fixture for each test, so edits to this record never reach another
    // test.
    BuildingRecord config;
};

TEST_F(StaticKindsTest, WaterShowsOneShapeOfSixteen) {
    config.id = 2104006;
    config.connect_type = 2;
    std::string shapes;
    // The comma is added from the second shape on, giving model_1,model_2 and so forth without a
    // leading one.
    for (int k = 1; k <= 16; ++k) shapes += (k > 1 ? "," : "") + Picture("model_" + std::to_string(k));
    SceneObject* o = Object("2104006", shapes);
    DecorateModel water(o, 2104006, MapRect::New(0, 10, 1, 1), &config, 0, 0, 0);
    ASSERT_TRUE(water.GetColorChangeParts());
    ASSERT_EQ(water.GetColorChangeParts()->size(), 16u);
    EXPECT_EQ(water.GetColorChangeParts()->front().image, o->Find("model_1")->GetComponent<Image>());
    // Collects the number of every active shape rather than testing one, so a shape left visible
    // by an earlier call fails the comparison too.
    auto shown = [&] {
        std::vector<int> out;
        for (int k = 1; k <= 16; ++k)
            if (o->Find("model_" + std::to_string(k))->ActiveSelf()) out.push_back(k);
        return out;
    };
    water.ShowConnect2Part(16);
    EXPECT_EQ(shown(), (std::vector<int>{16}));
    water.ShowConnect2Part(3);
    EXPECT_EQ(shown(), (std::vector<int>{3}));
    // Numbers just outside 1 to 16 hide everything, including shape 3 left showing by the call
    // before.
    for (int k : {0, 17, -1}) {
        water.ShowConnect2Part(k);
        EXPECT_TRUE(shown().empty()) << k;
    }
}

TEST_F(StaticKindsTest, FencesShowTheirJointsAndAnimateOnlyWhenNotFrozen) {
    config.id = 2104005;
    config.connect_type = 1;
    config.isfreeze = 0;
    SceneObject* o = Object("2104005", Skeleton("model") + "," + Skeleton("model_right") + "," + Skeleton("model_left"));
    // The object id 9 and index 3 differ so that swapping the two would be noticed.
    DecorateModel fence(o, 2104005, MapRect::New(0, 10, 1, 1), &config, 9, 3, 1);
    EXPECT_EQ((std::pair{fence.objId, fence.index}), (std::pair{std::int64_t{9}, std::int64_t{3}}));
    EXPECT_FALSE(o->Find("model")->GetComponent<SkeletonAnimator>()->freeze);
    // Three skeletons exist but only two parts are listed, with model_right first: the middle
    // piece is not at the front of the list.
    ASSERT_EQ(fence.GetColorChangeParts()->size(), 2u);
    EXPECT_EQ(fence.GetColorChangeParts()->at(0).skeleton, o->Find("model_right")->GetComponent<SkeletonAnimator>());
    fence.ShowConnect1Part(1, false);
    fence.ShowConnect1Part(2, false);
    fence.ShowConnect1Part(3, true);  // no such joint
    // Checked after the call for joint 3, so this also proves that an unknown joint turns neither
    // side back on.
    EXPECT_FALSE(o->Find("model_right")->ActiveSelf());
    EXPECT_FALSE(o->Find("model_left")->ActiveSelf());
    fence.ShowConnect1Part(2, true);
    EXPECT_TRUE(o->Find("model_left")->ActiveSelf());

    // The same record now describes a frozen decoration with no connections; the fence is not used
    // past this point.
    config.isfreeze = 1;
    config.connect_type = 0;
    SceneObject* still = Object("2104001", Skeleton("model"));
    DecorateModel plain(still, 2104001, MapRect::New(0, 10, 1, 1), &config, 0, 0, 0);
    EXPECT_TRUE(still->Find("model")->GetComponent<SkeletonAnimator>()->freeze);
    EXPECT_FALSE(plain.GetColorChangeParts());  // left to the first selection
}

TEST_F(StaticKindsTest, AnObstacleSwitchesBetweenItsLooksAndMissesNoneItLacks) {
    config.id = 2302001;
    SceneObject* o = Object("2302001", Picture("model") + "," + Picture("model_clear"));
    ObstacleModel obstacle(o, 2302001, MapRect::New(0, 10, 1, 1), &config, 77);
    EXPECT_EQ((std::pair{obstacle.objId, obstacle.index}), (std::pair{std::int64_t{77}, std::int64_t{0}}));
    obstacle.ShowClearModel();
    EXPECT_FALSE(o->Find("model")->ActiveSelf());
    EXPECT_TRUE(o->Find("model_clear")->ActiveSelf());
    obstacle.ShowNormalModel();
    EXPECT_TRUE(o->Find("model")->ActiveSelf());
    EXPECT_FALSE(o->Find("model_clear")->ActiveSelf());

    // Without a model_clear child, the clear look still hides model, and the normal look must
    // bring it back.
    SceneObject* plain = Object("2302002", Picture("model"));
    ObstacleModel lacking(plain, 2302002, MapRect::New(0, 10, 1, 1), &config, 0);
    lacking.ShowClearModel();
    EXPECT_FALSE(plain->Find("model")->ActiveSelf());
    lacking.ShowNormalModel();
    EXPECT_TRUE(plain->Find("model")->ActiveSelf());
}

TEST_F(StaticKindsTest, ASceneBuildingReplaysItsLoopEveryPeriodAndCutsOffAClick) {
    config.id = 2301001;
    SceneObject* o = Object("2301001", Skeleton("model"));
    SceneBuildingModel home(o, 2301001, MapRect::New(0, 10, 4, 4), &config);
    auto* skeleton = o->Find("model")->GetComponent<SkeletonAnimator>();
    EXPECT_FALSE(skeleton->freeze);
    // Track 0 may have no entry, which is reported as an empty name so that the checks need no
    // null test.
    auto current = [&] { return skeleton->Current(0) ? skeleton->Current(0)->animation : std::string(); };

    // The host clock is not reset between tests, so later times are measured from here.
    const double start = HostLoop::Time();
    home.PlayLoopAction("home_idle", true, 4.2);
    HostLoop::AdvanceSeconds(4.1);
    EXPECT_EQ(current(), "");
    // 4.1 s have passed and nothing has played, so the first play waits a full period; 0.15 s more
    // makes 4.25 s, just past 4.2.
    HostLoop::AdvanceSeconds(0.15);
    EXPECT_EQ(current(), "home_idle");
    // The click replaces the idle animation at once and does not loop; the next idle is due at 8.4
    // s, which the wait to 8.45 s covers.
    home.PlayAction("home_click", false);
    EXPECT_EQ(current(), "home_click");
    EXPECT_FALSE(skeleton->Current(0)->loop);
    while (HostLoop::Time() < start + 8.45) HostLoop::StepFrames(1);
    EXPECT_EQ(current(), "home_idle");  // the next replay, 4.2 s after the first

    // With loop false the task plays nothing and ends at once; without a skeleton nothing plays.
    const std::size_t running = CoroutineRunner::Count();
    // Compared with a count taken just before, so tasks that are already running do not affect the
    // result.
    home.PlayLoopAction("other", false, 1);
    EXPECT_EQ(CoroutineRunner::Count(), running);
    SceneBuildingModel bare(Object("2301002", ""), 2301002, MapRect::New(0, 10, 4, 4), &config);
    bare.PlayAction("storage_click", false);
}

TEST_F(StaticKindsTest, AWastelandIsLockedWithItsPrerequisitesAndTintsItsDirectImages) {
    config.id = 2303003;
    config.v2_ids = {2303001, 2303002};
    ASSERT_TRUE(WastelandInfo::LoadText(R"([{"buildingId": 2303003, "objId": 903, "x": -20, "y": 30}])"));
    const WastelandRecord* relation = WastelandInfo::GetItemById(2303003);
    // The label child has no Image and sits between two that do, so two parts with b at position 1
    // show that it is skipped and the order kept.
    SceneObject* o = Object("2303003", Picture("a") + R"(, {"name": "label"}, )" + Picture("b"));
    WastelandModel land(o, 2303003, MapRect::New(-20, 30, 8, 8), 903, &config, relation);
    EXPECT_TRUE(land.m_isShow);
    EXPECT_EQ(land.objId, 903);
    EXPECT_EQ(land.m_relationInfo, relation);
    EXPECT_EQ(land.m_front, (std::vector<std::int64_t>{2303001, 2303002}));
    ASSERT_EQ(land.GetColorChangeParts()->size(), 2u);
    EXPECT_EQ(land.GetColorChangeParts()->at(1).image, o->Find("b")->GetComponent<Image>());

    config.v2_ids.clear();  // v2 absent, empty or 0
    // The relation may be null, and with no prerequisites m_front is unset rather than an empty
    // list.
    WastelandModel open(Object("2303001", ""), 2303001, MapRect::New(-10, 30, 8, 8), 901, &config, nullptr);
    EXPECT_FALSE(open.m_front);
    // TearDown does not empty the wasteland table, so the test does it, after its last use of
    // relation.
    WastelandInfo::Clear();
}

}  // namespace
