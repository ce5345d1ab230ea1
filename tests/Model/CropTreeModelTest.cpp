/*
 * Plants crops on a single field and follows their growth stage and the animation their skeleton
 * plays. Plant() creates a crop whose start time lies in the past and attaches it to the field.
 * From there a test moves it on with ticks (ModelCtrl::UpdateCropsStatus), which count growth, or
 * with HostLoop time, which lets delayed looks and despawns fall due. The two clocks are
 * independent: advancing the host loop does not tick the crops here. Random draws come from the
 * fixture's queue, so delays are fixed by the test.
 */
#include "Model/CropTreeModel.h"

#include <gtest/gtest.h>

#include <deque>

#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Model/HabitatModel.h"
#include "Support/FarmBuilder.h"
#include "Utils/CommonUtils.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"
#include "platform/TweenService.h"

namespace {

constexpr std::int64_t kNow = 100000;
// On the repository's pools: a field, a crop with the thresholds 60, 120 and 300, and one whose
// looks stop after its first stage.
constexpr const char* kBuildings = R"([
  {"id": 2101001, "type": "2101", "model": "Field", "scene_layer": 1, "width": 2, "height": 2, "dist_check": "120|120|190|30"},
  {"id": 3105001, "type": "3105", "model": "CropWheat", "scene_layer": 100, "width": 2, "height": 2,
   "production_time": "60|120|300", "action_name": "seed|sprout|grow|ripe|ripe_idle|harvest", "action_loop": "1|1|1|0|1|0"},
  {"id": 3105002, "type": "3105", "model": "CropCorn", "scene_layer": 100, "width": 2, "height": 2,
   "production_time": "60", "action_name": "seed", "action_loop": "1"}
])";

class CropTreeModelTest : public ::testing::Test {
protected:
    // The test's own config is loaded after the demo assets, so the thresholds the cases rely on
    // are those of kBuildings. The clock is set before anything is created because start times are
    // computed back from kNow.
    void SetUp() override {
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        ASSERT_TRUE(BuildingInfo::LoadText(kBuildings));
        FarmBuilder::SetUpScene();
        TimerCtrl::SetCurTime(kNow);
        // Draws come from the queue in order; with the queue empty the lowest allowed value is
        // returned. The lambda captures the fixture, so a test may refill the queue at a later
        // point.
        CommonUtils::SetRandomIntSource([this](int lo, int) {
            if (draws.empty()) return lo;
            const int d = draws.front();
            draws.pop_front();
            return d;
        });
        field = static_cast<HabitatModel*>(ModelCtrl::CreateModel(
            PoolCtrl::GetPoolObject("Field", FarmBuilder::WorldContent()), 2101001, MapRect::New(12, 8, 2, 2), 1001,
            0, false));
        ASSERT_TRUE(field);
    }
    void TearDown() override {
        FarmBuilder::Reset();
        PlatformLog::StopCapture();
    }

    // Growth is given by back-dating the start: Plant(61) starts at 99939. Point 0 leaves the
    // choice of the place to the field. The result is null when the crop cannot be made or the
    // field has no point for it, which is why the tests assert it first.
    CropTreeModel* Plant(std::int64_t growth, bool delayed = false, std::int64_t id = 3105001) {
        CropTreeModel* crop = CropTreeModel::CreateCropTreeModel(id, kNow - growth, 0, 0, 0, 0, delayed, field);
        if (crop && !field->AddDependModel(crop, 0)) return nullptr;
        return crop;
    }
    static std::string Look(const CropTreeModel* crop, const char* child = "Normal") { return Look(crop->m_tObj, child); }
    // This overload takes the scene object, so a look can still be read after its model has been
    // removed. An empty string means that track 0 plays nothing.
    static std::string Look(const SceneObject* object, const char* child = "Normal") {
        const auto* skeleton = object->Find(child)->GetComponent<SkeletonAnimator>();
        const TrackEntry* e = skeleton->Current(0);
        return e ? e->animation : "";
    }
    static bool Shown(const CropTreeModel* crop, const char* child) { return crop->m_tObj->Find(child)->ActiveSelf(); }

    std::deque<int> draws;
    HabitatModel* field = nullptr;
};

TEST_F(CropTreeModelTest, AGrowthExceedingAThresholdStrictlyEntersTheNextStage) {
    CropTreeModel* crop = Plant(0);
    ASSERT_TRUE(crop);
    // The stage is one plus the number of thresholds exceeded. A growth of 60 equals the first
    // threshold and stays in stage 1, 61 enters stage 2, and 301 exceeds all three and gives stage
    // 4.
    const std::pair<std::int64_t, int> cases[] = {{0, 1}, {60, 1}, {61, 2}, {120, 2}, {121, 3}, {300, 3}, {301, 4}};
    for (auto [growth, stage] : cases) EXPECT_EQ(crop->StageOf(growth), stage) << growth;
    EXPECT_EQ(crop->StageCount(), 4);
}

TEST_F(CropTreeModelTest, APlantedCropSharesItsFieldAndShowsTheLookOfItsStage) {
    CropTreeModel* crop = Plant(61);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->m_tObj->Name(), "3105001");
    EXPECT_EQ(crop->rect, field->rect);
    EXPECT_EQ(crop->m_tObj->Parent(), field->dependRoot);
    // With no draws queued the field picks its lowest free point.
    EXPECT_EQ(crop->pos, 1);
    EXPECT_EQ(crop->starttime, kNow - 61);
    EXPECT_EQ(crop->growtime, 61);
    EXPECT_EQ(crop->stage, 2);
    EXPECT_EQ(Look(crop), "sprout");
    EXPECT_TRUE(Shown(crop, "Normal"));
    EXPECT_FALSE(Shown(crop, "Harvest"));
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::CropTree).size(), 1u);
}

TEST_F(CropTreeModelTest, ACropCreatedRipeStartsOnTheRipeIdleLook) {
    // 400 exceeds the last threshold of 300, so the crop is created in stage 4. Its look is the
    // fifth action, not the fourth, because the crop did not ripen on screen.
    CropTreeModel* crop = Plant(400);
    ASSERT_TRUE(crop && crop->IsRipe());
    EXPECT_EQ(Look(crop), "ripe_idle");
    // One second is longer than the wait between the ripe look and the idle look, so a wrongly
    // scheduled change would show by now.
    HostLoop::AdvanceSeconds(1);
    EXPECT_EQ(Look(crop), "ripe_idle");
}

TEST_F(CropTreeModelTest, TicksPlayEachStagesLookOnEnteringItAndTheIdleLookAfterRipening) {
    CropTreeModel* crop = Plant(60);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->stage, 1);
    // The tick adds one to the growth before the stage is judged: 60 becomes 61 and passes the
    // first threshold.
    ModelCtrl::UpdateCropsStatus();
    EXPECT_EQ(crop->stage, 2);
    EXPECT_EQ(Look(crop), "sprout");
    // The next tick brings the growth to 301, straight from stage 2 to stage 4, so "grow" is not
    // played.
    crop->growtime = 300;
    ModelCtrl::UpdateCropsStatus();
    EXPECT_EQ(Look(crop), "ripe");
    // The two advances bracket the switch to the idle look: not yet at 0.75 s, done at 0.85 s.
    HostLoop::AdvanceSeconds(0.75);
    EXPECT_EQ(Look(crop), "ripe");
    HostLoop::AdvanceSeconds(0.1);
    EXPECT_EQ(Look(crop), "ripe_idle");
    // Further ticks change nothing visible; the growth keeps counting.
    for (int i = 0; i < 5; ++i) ModelCtrl::UpdateCropsStatus();
    // 301 after the ripening tick, plus five more.
    EXPECT_EQ(crop->growtime, 306);
    EXPECT_EQ(Look(crop), "ripe_idle");
}

TEST_F(CropTreeModelTest, ASpeedUpRipensAtOnceAndAHarvestRightAfterKeepsTheHarvestLook) {
    CropTreeModel* crop = Plant(10);
    ASSERT_TRUE(crop);
    // The speed-up sets a growth far above the last threshold and updates the stage itself,
    // without waiting for a tick.
    crop->ClearCd();
    EXPECT_EQ(crop->growtime, 1000001);
    EXPECT_EQ(crop->stage, 4);
    EXPECT_EQ(Look(crop), "ripe");  // the middle stages' looks are skipped

    // The harvest as the action panel runs it, within 0.8 s of the speed-up.
    SceneObject* object = crop->m_tObj;
    // The harvest look starts while the model still owns the object. The object is kept in a local
    // because it outlives the model by the 3 s of the delayed despawn.
    crop->ShowHarvestAction();
    field->RemoveDependModel(crop);
    ModelCtrl::RemoveModel(crop);
    PoolCtrl::DespawnObject(object, 3);
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::CropTree).empty());
    EXPECT_TRUE(field->GetDependModels().empty());
    EXPECT_EQ(ModelCtrl::GetEmptyField(), field);
    // Passes the moment when the idle look of the speed-up would have come due.
    HostLoop::AdvanceSeconds(1);
    EXPECT_TRUE(object->Find("Harvest")->ActiveSelf());
    EXPECT_FALSE(object->Find("Normal")->ActiveSelf()) << "the ripe idle look must not come back";
    EXPECT_EQ(object->Find("Harvest")->GetComponent<SkeletonAnimator>()->Current(0)->animation, "harvest");
    EXPECT_NE(object->Parent(), PoolCtrl::PoolRoot());
    // 3.1 s in total since the despawn call, so the 3 s delay is over and the object is back under
    // the pool root.
    HostLoop::AdvanceSeconds(2.1);
    EXPECT_EQ(object->Parent(), PoolCtrl::PoolRoot());
}

TEST_F(CropTreeModelTest, ADelayedFirstLookPlaysOnlyAtTheStageItWasMeantFor) {
    draws = {20000, 10000};  // 2 s, then 1 s
    CropTreeModel* grows = Plant(60, true);
    ASSERT_TRUE(grows);
    HabitatModel* other = static_cast<HabitatModel*>(ModelCtrl::CreateModel(
        PoolCtrl::GetPoolObject("Field", FarmBuilder::WorldContent()), 2101001, MapRect::New(16, 8, 2, 2), 1002, 0,
        false));
    CropTreeModel* harvested = CropTreeModel::CreateCropTreeModel(3105001, kNow - 10, 0, 0, 0, 0, true, other);
    ASSERT_TRUE(harvested);
    SceneObject* harvestedObject = harvested->m_tObj;  // the model goes when it is removed
    const std::string before = Look(harvestedObject);
    EXPECT_EQ(Look(grows), before) << "nothing played yet";

    // The tick takes the first crop from 60 to 61 and plays "sprout" at once. The first look still
    // pending belongs to stage 1 and must not replace it with "seed".
    ModelCtrl::UpdateCropsStatus();  // stage 2 before the first look is due
    EXPECT_EQ(Look(grows), "sprout");
    // The second crop leaves before its first look is due, so its object has to keep the look it
    // had.
    ModelCtrl::RemoveModel(harvested);
    // Passes the longer of the two delays, so both pending looks have had their chance.
    HostLoop::AdvanceSeconds(2.1);
    EXPECT_EQ(Look(grows), "sprout");
    EXPECT_EQ(Look(harvestedObject), before);
}

TEST_F(CropTreeModelTest, ACropOnTheObjectOfAHarvestedOneStandsInItsGrowingPartsBeforeItsFirstLook) {
    // With the spares held back, the pool can only hand out the object returned below. Otherwise
    // the second crop could get a fresh object and the test would show nothing.
    ASSERT_TRUE(FarmBuilder::HoldSpares("CropPool", "CropWheat"));
    CropTreeModel* harvested = Plant(400);
    ASSERT_TRUE(harvested);
    SceneObject* object = harvested->m_tObj;
    harvested->ShowHarvestAction();  // as the action panel harvests it
    field->RemoveDependModel(harvested);
    ModelCtrl::RemoveModel(harvested);
    PoolCtrl::DespawnObject(object, 3);
    HostLoop::AdvanceSeconds(3.1);
    ASSERT_EQ(object->Parent(), PoolCtrl::PoolRoot());

    draws = {20000};  // the farm build's delayed first look: 2 s
    CropTreeModel* next = Plant(10, true);
    ASSERT_TRUE(next);
    ASSERT_EQ(next->m_tObj, object) << "the next crop takes the harvested crop's object";
    // Checked before any time passes: the parts must be right from creation on, not only once the
    // delayed look plays.
    EXPECT_TRUE(Shown(next, "Normal"));
    EXPECT_FALSE(Shown(next, "Harvest")) << "no harvest look on a crop still to grow";
    HostLoop::AdvanceSeconds(2.1);
    EXPECT_EQ(Look(next), "seed");
    EXPECT_FALSE(Shown(next, "Harvest"));
}

TEST_F(CropTreeModelTest, ALookTheConfigDoesNotListPlaysNothing) {
    // This crop has one threshold and one look, so it has two stages but nothing to play for the
    // second.
    CropTreeModel* crop = Plant(0, false, 3105002);
    ASSERT_TRUE(crop);
    EXPECT_EQ(Look(crop), "seed");
    crop->ClearCd();  // ripe: look 2 and the idle look 3 are missing
    EXPECT_EQ(crop->stage, 2);
    // Gives the idle look time to come due; with no entry for it, "seed" keeps playing.
    HostLoop::AdvanceSeconds(1);
    EXPECT_EQ(Look(crop), "seed");
}

}  // namespace
