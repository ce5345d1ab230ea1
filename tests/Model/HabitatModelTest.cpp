/*
 * Checks how a habitat hands out its numbered move points, keeps them marked, orders its
 * dependants and makes them walk. Make() builds a habitat with a chosen number of points, and
 * NewWalker() supplies dependants whose moves are recorded in `steps` instead of depending on real
 * animals or buyers. Walking runs as a timed task of the habitat, so tests advance HostLoop and
 * then read `steps`, the dependants' points and the marks. The queue `draws` decides both whether
 * a walker moves and which free point is picked; when it is empty, each draw takes the lowest
 * value.
 */
#include "Model/HabitatModel.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Controller/ModelCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/InvalidAreaInfo.h"
#include "Support/AssetFixture.h"
#include "Support/FarmBuilder.h"
#include "Utils/CommonUtils.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/TweenService.h"

namespace {

// Pens 3 x 3 (2101002), 3 x 3 with points 1 and 4 kept free (2101003), 2 x 2 (2101004); the
// buyers' selling area 3 x 3.
constexpr const char* kBuildings = R"([
  {"id": 2101002, "type": "2101", "scene_layer": 1, "width": 3, "height": 3, "dist_check": "100|100|100|100"},
  {"id": 2101003, "type": "2101", "scene_layer": 1, "width": 3, "height": 3, "show_v1": "1|4", "dist_check": "100|100|100|100"},
  {"id": 2101004, "type": "2101", "scene_layer": 1, "width": 2, "height": 2, "dist_check": "100|100|100|100"},
  {"id": 2301011, "type": "2301", "name": "scene_sellarea", "scene_layer": 2, "width": 3, "height": 3}
])";

// A walker as animals and buyers walk: a 5 s move to the point, recorded.
class Walker : public BaseModel {
public:
    // One recorded move. `from` is the point the walker still holds when the move is ordered,
    // since its pos changes only afterwards; the target point is not known to MoveTo, so `to` is
    // stored as 0.
    struct Step {
        int from, to, direction;
        double at;
    };
    // The stage decides whether a walker takes part: the tests use 2 for an animal that walks and
    // 1 for a hungry one, and for buyers 1 for a visible and 0 for a hidden one. The log is
    // borrowed and must outlive the walker.
    Walker(SceneObject* object, ModelType kind, int atStage, std::vector<Step>* log)
        : BaseModel(object, 2202001, MapRect::New(0, 0, 1, 1), kind, nullptr, 0, 0, 0), m_log(log) {
        stage = atStage;
    }
    using BaseModel::MoveTo;
    // m_isMove stays true until the 5 s tween completes. The callback captures the walker, so the
    // walker has to exist as long as the tween can still finish.
    void MoveTo(Vec3 localPos, int direction) override {
        m_log->push_back({pos, 0, direction, HostLoop::Time()});
        m_isMove = true;
        SceneTweens::LocalMove(*m_tObj, localPos, 5, TweenService::kDefaultEase, [this] { m_isMove = false; });
    }

private:
    std::vector<Step>* m_log;
};

class HabitatModelTest : public AssetFixture {
protected:
    // The base fixture comes first because the scene and the config are set up on top of it;
    // TearDown ends with it for the same reason.
    void SetUp() override {
        AssetFixture::SetUp();
        PlatformLog::SetEcho(false);
        ASSERT_TRUE(BuildingInfo::LoadText(kBuildings));
        FarmBuilder::SetUpScene();
        // Draws take the lowest value unless a test scripts them.
        CommonUtils::SetRandomIntSource([this](int lo, int) {
            if (draws.empty()) return lo;
            const int d = draws.front();
            draws.pop_front();
            return d;
        });
    }
    void TearDown() override {
        walkers.clear();
        ModelCtrl::Reset();
        BuildingInfo::Clear();
        InvalidAreaInfo::Clear();
        CoroutineRunner::Reset();
        TweenService::Reset();
        CommonUtils::Reset();
        AssetFixture::TearDown();
    }

    // A habitat of the config id with `points` move points 10 apart, "Root" and "model".
    static HabitatModel* Make(std::int64_t id, int points, int x = 20, int y = 20, int rotate = 0) {
        std::string list;
        // Names the points from 1 and spaces them so that a position reveals its point: point 6
        // lies at (60, -60). Asking for fewer points than the footprint has cells yields a habitat
        // with missing points.
        for (int k = 1; k <= points; ++k)
            list += (k > 1 ? "," : "") + std::string(R"({"name": ")") + std::to_string(k) + R"(", "position": [)" +
                    std::to_string(10 * k) + ", " + std::to_string(-10 * k) + ", 0]}";
        // The id must be one of kBuildings, as the record is used without a check to size the
        // footprint.
        const BuildingRecord* config = BuildingInfo::GetItemInfoById(id);
        return static_cast<HabitatModel*>(ModelCtrl::CreateModel(
            FarmBuilder::MakeObject(id, R"({"name": "model"}, {"name": "Root"}, {"name": "MovePoints", "children": [)" +
                                            list + "]}"),
            id, MapRect::New(x, y, static_cast<int>(config->width), static_cast<int>(config->height)), 0, 0, false,
            rotate));
    }
    Walker* NewWalker(ModelType kind = ModelType::Animal, int stage = 2) {
        // The fixture owns the walkers through `walkers`; the pointer handed out is valid until
        // TearDown clears that list.
        SceneObject& o = SceneGraph::Create("walker", FarmBuilder::WorldContent());
        walkers.push_back(std::make_unique<Walker>(&o, kind, stage, &steps));
        return walkers.back().get();
    }
    // Returns the points in the order of the dependants' list, so the result also shows the
    // drawing order.
    static std::vector<int> Points(const HabitatModel& h) {
        std::vector<int> out;
        for (const BaseModel* m : h.GetDependModels()) out.push_back(m->pos);
        return out;
    }

    std::deque<int> draws;
    std::vector<Walker::Step> steps;
    std::vector<std::unique_ptr<Walker>> walkers;
};

TEST_F(HabitatModelTest, NeighboursStepDirectionsAndCellsFollowThePointGrid) {
    HabitatModel* pen = Make(2101002, 9);
    ASSERT_TRUE(pen);
    // On the 3 x 3 grid points 1 to 3 form the first column, 4 to 6 the second and 7 to 9 the
    // third. Diagonals count, so corner 1 touches 2, 4 and 5 and the centre touches all the
    // others.
    EXPECT_EQ(pen->Neighbours(1), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(pen->Neighbours(5), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(pen->Neighbours(9), (std::vector<int>{5, 6, 8}));
    // Direction 1 is a step to a lower row or to a later column (5 to 4, 5 to 8); direction 0 is
    // the opposite (5 to 6, 5 to 2).
    EXPECT_EQ(pen->StepDirection(5, 4), 1);
    EXPECT_EQ(pen->StepDirection(5, 6), 0);
    EXPECT_EQ(pen->StepDirection(5, 8), 1);
    EXPECT_EQ(pen->StepDirection(5, 2), 0);

    // Point k stands on the cell of column 1 - ceil(k / 3) from the anchor and row (k - 1) % 3.
    Walker* a = NewWalker();
    ASSERT_TRUE(pen->AddDependModel(a, 6));
    EXPECT_EQ(a->m_tObj->Parent(), pen->dependRoot);
    EXPECT_EQ(a->m_tObj->LocalPosition(), (Vec3{60, -60, 0}));
    // Point 6 with the anchor (20, 20): column offset 1 - 2 = -1 gives x = 19, and row (6 - 1) % 3
    // = 2 gives y = 22.
    EXPECT_EQ(pen->GetDependModelByCellPos({19, 22}), a);  // column 2, row 3
    // Inside the footprint this cell belongs to point 5, where nobody stands.
    EXPECT_EQ(pen->GetDependModelByCellPos({19, 21}), nullptr);
    EXPECT_EQ(pen->GetDependModelByCellPos({23, 22}), nullptr);  // off the footprint
}

TEST_F(HabitatModelTest, KeptFreePointsAreNeverTakenNorWalkedToAndStayMarkedAfterClearing) {
    HabitatModel* pen = Make(2101003, 9);
    ASSERT_TRUE(pen);
    // Nine points less the two that show_v1 keeps free.
    EXPECT_EQ(pen->GetIdlePosCount(), 7);
    std::vector<int> taken;
    // Point 0 asks the pen to choose. With the lowest draw each time, the free points are taken in
    // ascending order and the gaps show up at 1 and 4.
    for (int i = 0; i < 7; ++i) {
        Walker* w = NewWalker();
        ASSERT_TRUE(pen->AddDependModel(w, 0));
        taken.push_back(w->pos);
    }
    EXPECT_EQ(taken, (std::vector<int>{2, 3, 5, 6, 7, 8, 9}));

    // No point left: the dependant is refused and stays where it was.
    Walker* extra = NewWalker();
    EXPECT_FALSE(pen->AddDependModel(extra, 0));
    EXPECT_EQ(extra->m_tObj->Parent(), FarmBuilder::WorldContent());
    EXPECT_EQ(pen->GetDependModels().size(), 7u);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "no free move point"));

    // Clearing removes the dependants' marks but must put the two reserved ones back, or animals
    // could later stand on the kept free points.
    pen->ClearAllDepend();
    EXPECT_TRUE(pen->GetDependModels().empty());
    EXPECT_EQ(pen->MarkCount(), 2u);
    EXPECT_TRUE(pen->CheckPosUsed(1) && pen->CheckPosUsed(4));
    for (int pick : {0, 1, 2}) {  // from 2, the free neighbours are 3, 5 and 6
        draws = {pick};
        // The draw is an index into the free neighbours. Point 2 touches 1, 3, 4, 5 and 6; without
        // the reserved 1 and 4 the candidates are 3, 5 and 6.
        const int target = pen->GetMovePos(2);
        EXPECT_NE(target, 1);
        EXPECT_NE(target, 4);
        EXPECT_EQ(target, (std::vector<int>{3, 5, 6})[static_cast<std::size_t>(pick)]);
    }
}

TEST_F(HabitatModelTest, AMovePointThePrefabLacksIsNeverAPlaceNorATarget) {
    HabitatModel* pen = Make(2101004, 3);  // 2 x 2 with three points: point 4 is missing
    ASSERT_TRUE(pen);
    // A refused dependant must leave no mark behind, or the count of free points would drift.
    EXPECT_FALSE(pen->AddDependModel(NewWalker(), 4));
    EXPECT_EQ(pen->MarkCount(), 0u);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pen->AddDependModel(NewWalker(), 0));
    // Three dependants fill the three existing points; the fourth cell of the footprint does not
    // count as a place.
    EXPECT_FALSE(pen->AddDependModel(NewWalker(), 0));
    pen->RemoveDependModel(pen->GetDependModels().front());  // the one on point 3 (drawn first)
    EXPECT_EQ(Points(*pen), (std::vector<int>{2, 1}));
    // From 1 the neighbours are 2, 3 and 4. Point 2 is taken and 4 does not exist, so only the
    // point just vacated is left.
    EXPECT_EQ(pen->GetMovePos(1), 3);
    EXPECT_EQ(pen->GetMovePos(2), 3);
    ASSERT_TRUE(pen->AddDependModel(NewWalker(), 3));
    EXPECT_EQ(pen->GetMovePos(1), 0);  // 2 and 3 taken, 4 missing
}

TEST_F(HabitatModelTest, DependantsAreDrawnLowerPointsInFront) {
    HabitatModel* pen = Make(2101002, 9);
    // Added out of order on purpose, so the descending order below can only come from sorting on
    // insertion.
    for (int point : {4, 9, 1, 6}) ASSERT_TRUE(pen->AddDependModel(NewWalker(), point));
    EXPECT_EQ(Points(*pen), (std::vector<int>{9, 6, 4, 1}));
    std::vector<int> drawn;
    // Reads the order from the scene children and not from the list: later siblings are drawn on
    // top, so both have to agree for lower points to appear in front.
    for (std::size_t i = 0; i < pen->dependRoot->ChildCount(); ++i)
        for (BaseModel* m : pen->GetDependModels())
            if (m->m_tObj == pen->dependRoot->Child(i)) drawn.push_back(m->pos);
    EXPECT_EQ(drawn, (std::vector<int>{9, 6, 4, 1}));
}

TEST_F(HabitatModelTest, AWalkerWithoutRoomLetsTheNextEligibleOneTryInTheSamePass) {
    HabitatModel* pen = Make(2101002, 9);
    // 9 is boxed in by 5, 6 and 8 (hungry animals do not walk); 3 has room at 2; 1 comes last.
    Walker* boxed = NewWalker();
    Walker* free = NewWalker();
    Walker* last = NewWalker();
    ASSERT_TRUE(pen->AddDependModel(boxed, 9));
    for (int p : {5, 6, 8}) ASSERT_TRUE(pen->AddDependModel(NewWalker(ModelType::Animal, 1), p));
    ASSERT_TRUE(pen->AddDependModel(free, 3));
    ASSERT_TRUE(pen->AddDependModel(last, 1));
    // The first pass runs within this call. It goes through the dependants from the highest point
    // down: 9 finds no free neighbour, 8, 6 and 5 are skipped for their stage, and 3 moves to 2.
    pen->StartWalk();  // every draw hits
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].from, 3);
    EXPECT_EQ(free->pos, 2);
    EXPECT_EQ(steps[0].direction, 1);  // to a lower row of its column
    // The old point is released and the new one marked when the step starts, although the tween
    // still takes 5 s. This keeps others from choosing the same target meanwhile.
    EXPECT_FALSE(pen->CheckPosUsed(3));
    EXPECT_TRUE(pen->CheckPosUsed(2));
    EXPECT_EQ(boxed->pos, 9);
    // Point 1 still had a free neighbour at 4, but one step ends the pass.
    EXPECT_EQ(last->pos, 1);

    // The next pass comes 2.2 s later; a draw at the probability misses.
    draws = {3000, 3000, 3000};
    HostLoop::AdvanceSeconds(2.25);
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(HabitatModelTest, APenShownAgainWalksWhileOneOnScreenAtTheBuildStaysStill) {
    HabitatModel* pen = Make(2101002, 9);
    ASSERT_TRUE(pen->AddDependModel(NewWalker(), 5));
    const Vec2 at = pen->AnchoredPos();
    // The pen counts as shown since its creation, so this check changes nothing and starts no
    // walk.
    ModelCtrl::ModelInScreenCheck(at, {400, 400});
    HostLoop::AdvanceSeconds(5);
    EXPECT_TRUE(steps.empty()) << "shown from the start: no walk";

    // Moving the view far to the side hides the pen; only a change from hidden to shown starts the
    // walk.
    ModelCtrl::ModelInScreenCheck({at.x + 5000, at.y}, {400, 400});
    EXPECT_FALSE(pen->m_isShow);
    PlatformLog::ClearCaptured();
    ModelCtrl::ModelInScreenCheck(at, {400, 400});
    // The walk starts inside the check, with no time advanced.
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(pen->m_moveIndex, 1);

    // Culled again: the task ends at its next pass; one walk task at a time.
    pen->StartWalk();
    EXPECT_EQ(CoroutineRunner::CountOf(pen), 1u);
    ModelCtrl::ModelInScreenCheck({at.x + 5000, at.y}, {400, 400});
    // Hiding does not stop the task at once. It notices at its next pass, 2.2 s after the last,
    // and then resets its index.
    HostLoop::AdvanceSeconds(2.3);
    EXPECT_EQ(pen->m_moveIndex, 0);
    EXPECT_EQ(CoroutineRunner::CountOf(pen), 0u);
}

TEST_F(HabitatModelTest, NoWalkOfAnOldPenRunsAfterTheFarmIsRecycled) {
    HabitatModel* pen = Make(2101002, 9);
    Walker* w = NewWalker();
    ASSERT_TRUE(pen->AddDependModel(w, 5));
    pen->StartWalk();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_TRUE(TweenService::IsTweening(w->m_tObj));

    ModelCtrl::RecycleAllSceneModel();
    EXPECT_EQ(CoroutineRunner::CountOf(pen), 0u);
    EXPECT_FALSE(TweenService::IsTweening(w->m_tObj)) << "its walkers' moves end with it";
    // Long enough for several passes and for the interrupted 5 s move, so anything left running
    // would add a step or touch a dropped pen.
    HostLoop::AdvanceSeconds(10);
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(HabitatModelTest, BuyersSentToOnePointMarkItTwiceAndStepInTurnEvery16OverNSeconds) {
    auto* area = static_cast<HabitatModel*>(ModelCtrl::CreateModel(
        FarmBuilder::MakeObject(2301011, R"({"name": "Root"}, {"name": "MovePoints", "children": [)"
                                         R"({"name": "1"}, {"name": "2"}, {"name": "3"}, {"name": "4"},)"
                                         R"({"name": "5"}, {"name": "6"}, {"name": "7"}, {"name": "8"},)"
                                         R"({"name": "9"}]})"),
        2301011, MapRect::New(-40, 30, 3, 3), 0, 0, false));
    ASSERT_TRUE(area);
    EXPECT_EQ(ModelCtrl::FindSceneModelById(2301011), area);
    // The selling area has its own interval and probability, because buyers take turns where
    // animals are tried one after another in a pass.
    EXPECT_EQ(area->m_moveCheckInterval, 8);
    EXPECT_EQ(area->m_moveProb, 6000);

    // Two buyers at point 5 while their draws miss: two marks, and no third buyer goes there.
    draws = {6000, 6000, 6000, 6000, 6000};
    // Buyers may share a point when it is named explicitly, while a point chosen by the area
    // itself is a free one.
    Walker* a = NewWalker(ModelType::Npc, 1);
    Walker* b = NewWalker(ModelType::Npc, 1);
    ASSERT_TRUE(area->AddDependModel(a, 5));
    ASSERT_TRUE(area->AddDependModel(b, 5));
    EXPECT_EQ(area->MarkCount(), 2u);
    for (int pick = 0; pick < 8; ++pick) {
        // The pick goes to the front so that GetIdlePos uses it before the queued misses. Eight of
        // nine points are free, which makes 0 to 7 the full range of picks.
        draws.push_front(pick);
        const int p = area->GetIdlePos();
        EXPECT_NE(p, 5);
        // GetIdlePos marks the point it returns; releasing it gives each round the same eight
        // candidates.
        area->ReleasePos(p);
    }
    // Each buyer holds its own mark on the point, so it becomes free only when the second one
    // leaves as well.
    area->RemoveDependModel(a);
    EXPECT_TRUE(area->CheckPosUsed(5));
    area->RemoveDependModel(b);
    EXPECT_FALSE(area->CheckPosUsed(5));

    // Three buyers join while the task of the single buyer waits out its 16 s; from then on each
    // step comes 16/3 s after the last.
    draws.clear();
    for (int p : {1, 5, 9}) ASSERT_TRUE(area->AddDependModel(NewWalker(ModelType::Npc, 1), p));
    steps.clear();
    // With three buyers, the steps come at about 16, 21.3, 26.7 and 32 s, so 33 s covers four of
    // them.
    HostLoop::AdvanceSeconds(33);
    ASSERT_GE(steps.size(), 4u);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(steps[i].at - steps[i - 1].at, 16.0 / 3, 0.05);
    // A hidden buyer (stage 0) keeps the turn.
    for (BaseModel* m : area->GetDependModels()) m->stage = 0;
    steps.clear();
    // Three turns pass. The hidden buyers use them up without a step, and the task must survive to
    // serve buyers that appear later.
    HostLoop::AdvanceSeconds(17);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(CoroutineRunner::CountOf(area), 1u);
}

TEST_F(HabitatModelTest, RotationMirrorsTheGroundOnlyAndARotatedPenIsMadeMirrored) {
    // The last argument asks for a pen already rotated, so the mirrored ground must come from
    // creation and not from a later RotateModel call.
    HabitatModel* pen = Make(2101004, 4, 20, 20, 1);
    ASSERT_TRUE(pen);
    SceneObject* ground = pen->m_tObj->Find("model");
    EXPECT_EQ(pen->rotateModel, ground);
    EXPECT_EQ(ground->LocalScale(), (Vec3{-1, 1, 1}));
    const MapRect before = pen->rect;
    pen->RotateModel();
    EXPECT_EQ(pen->m_rotate, 0);
    EXPECT_EQ(ground->LocalScale(), Vec3::One());
    // The footprint must survive the turn, since cell look-ups and marks are based on it.
    EXPECT_EQ(pen->rect, before);
}

}  // namespace
