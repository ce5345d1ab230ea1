// The registry's locked parcels with their enclosing walls, and the water shapes of the
// decoration joins, on small tables and the scene fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/WastelandInfo.h"
#include "Model/DecorateModel.h"
#include "Model/WastelandModel.h"
#include "Support/AssetFixture.h"
#include "Support/FarmBuilder.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

// Parcels a, b, c (2303001..3; c needs a or b open first), 2303004 without a wasteland record;
// water 2104006 and 2104016; a fence 2104005.
constexpr const char* kBuildings = R"([
  {"id": 2303001, "type": "2303", "scene_layer": 100, "width": 8, "height": 8, "v2": "0"},
  {"id": 2303002, "type": "2303", "scene_layer": 100, "width": 8, "height": 8, "v2": "0"},
  {"id": 2303003, "type": "2303", "scene_layer": 100, "width": 8, "height": 8, "v2": "2303001|2303002"},
  {"id": 2303004, "type": "2303", "scene_layer": 100, "width": 8, "height": 8},
  {"id": 2104006, "type": "2104", "scene_layer": 1, "width": 1, "height": 1, "connect_type": 2, "dist_check": "1|1|1|1"},
  {"id": 2104016, "type": "2104", "scene_layer": 1, "width": 1, "height": 1, "connect_type": 2, "dist_check": "1|1|1|1"},
  {"id": 2104005, "type": "2104", "scene_layer": 1, "width": 1, "height": 1, "connect_type": 1, "dist_check": "1|1|1|1"}
])";
// a and b both name wall 7; c names no wall.
constexpr const char* kWasteland = R"([
  {"buildingId": 2303001, "objId": 901, "x": -20, "y": 30, "relationObjs": "7|8"},
  {"buildingId": 2303002, "objId": 902, "x": -10, "y": 30, "relationObjs": "7"},
  {"buildingId": 2303003, "objId": 903, "x": 0, "y": 30}
])";

// Sets up three parcels on a small farm scene: a, b and c are the objects 901, 902 and 903.
// ModelCtrl and the tables are static, so what a test changes there stays until TearDown. Mind the
// two kinds of number: enabling and clearing take the objId, IsWastelandOpen takes the building
// id.
class WastelandJoinTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        PlatformLog::SetEcho(false);
        WritePrefab("Prefabs/common_prefabs/OpenEffect.json", "OpenEffect");
        // The tables come before the scene, whose set-up registers the parcels from their records.
        ASSERT_TRUE(BuildingInfo::LoadText(kBuildings));
        ASSERT_TRUE(WastelandInfo::LoadText(kWasteland));
        FarmBuilder::SetUpScene();
        PlatformLog::ClearCaptured();
    }
    void TearDown() override {
        // Models go before the tables, since a parcel keeps a pointer to its wasteland record.
        ModelCtrl::Reset();
        BuildingInfo::Clear();
        WastelandInfo::Clear();
        AssetFixture::TearDown();
    }

    static WastelandModel* Land(std::int64_t objId) {
        for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Wasteland))
            if (m->objId == objId) return static_cast<WastelandModel*>(m);
        return nullptr;
    }
    // -99 marks a wall without a count, so it cannot pass for a wall that counts 0.
    static int Count(std::int64_t wallId) { return ModelCtrl::GetWallReference(wallId).value_or(-99); }
    static bool Stands(std::int64_t wallId) { return ModelCtrl::GetEnclosingWall(wallId)->ActiveSelf(); }
    static std::size_t EffectsShown() {
        std::size_t n = 0;
        for (const auto& line : PlatformLog::Captured()) n += line.text.find("MainScene.ShowOpenEffect(") == 0;
        return n;
    }
    // Rebuilds the log line the effect is expected to leave. Coordinates are rounded to whole
    // units, so smaller differences can go unseen.
    static std::string EffectAt(Vec3 at, int sibling) {
        return "MainScene.ShowOpenEffect(" + std::to_string(std::lround(at.x)) + ", " +
               std::to_string(std::lround(at.y)) + ", sibling " + std::to_string(sibling) + ")";
    }

    // A water piece of the config id anchored at the cell.
    static DecorateModel* Water(int x, int y, std::int64_t id = 2104006) {
        std::string shapes;
        for (int k = 1; k <= 16; ++k) shapes += std::string(k > 1 ? "," : "") + R"({"name": "model_)" + std::to_string(k) + R"("})";
        // The objId follows from the cell: (20, 10) gives 1000 + 200 + 10 = 1210. Two pieces at
        // one cell therefore share an objId.
        return static_cast<DecorateModel*>(ModelCtrl::CreateModel(FarmBuilder::MakeObject(id, shapes), id,
                                                                  MapRect::New(x, y, 1, 1), 1000 + x * 10 + y, 0, false));
    }
    // The shape a piece or object shows (0: none, -1: more than one).
    static int Shape(const SceneObject* object) {
        // The first active child sets the number; a second turns it into -1, and it stays -1 for a
        // third. The object must have all sixteen children.
        int shown = 0;
        for (int k = 1; k <= 16; ++k)
            if (object->Find("model_" + std::to_string(k))->ActiveSelf()) shown = shown ? -1 : k;
        return shown;
    }
};

// Building 2303004 has no wasteland record, so three parcels are registered, not four. A
// registered wall has a count of 0 from the start, while an unknown wall has no count at all.
TEST_F(WastelandJoinTest, TheSceneSetUpRegistersItsWallsAndTheParcelsItHasRecordsFor) {
    EXPECT_EQ(ModelCtrl::GetAllEnclosingWallId(), (std::vector<std::int64_t>{7, 8}));
    ASSERT_EQ(ModelCtrl::GetList(ModelCtrl::List::Wasteland).size(), 3u);
    WastelandModel* a = Land(901);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, 2303001);
    EXPECT_EQ(a->rect, MapRect::New(-20, 30, 8, 8));
    EXPECT_EQ(a->m_relationInfo, WastelandInfo::GetItemById(2303001));
    EXPECT_EQ(Count(7), 0);
    // Walls stand as the scene made them until the first build.
    EXPECT_TRUE(Stands(7));
    EXPECT_FALSE(ModelCtrl::GetWallReference(99));
}

// Wall 7 is named by a and b, wall 8 by a alone, so enabling all three gives the counts 2 and 1.
// Clearing a leaves 1 and 0: wall 8 falls while wall 7 still stands for b.
TEST_F(WastelandJoinTest, AWallStandsWhileAShownParcelCountsOnIt) {
    ModelCtrl::DisableAllWasteland();
    EXPECT_FALSE(Stands(7));
    EXPECT_FALSE(Land(901)->m_tObj->ActiveSelf());
    for (std::int64_t objId : {901, 902, 903}) ModelCtrl::EnableWasteland(objId);
    EXPECT_TRUE(Land(901)->m_isShow);
    EXPECT_TRUE(Land(901)->m_tObj->ActiveSelf());
    EXPECT_EQ(Count(7), 2);
    EXPECT_EQ(Count(8), 1);

    ModelCtrl::ClearWasteland(901);
    EXPECT_FALSE(Land(901)->m_isShow);
    EXPECT_FALSE(Land(901)->m_tObj->ActiveSelf());
    EXPECT_EQ(Count(7), 1);
    EXPECT_TRUE(Stands(7));
    EXPECT_EQ(Count(8), 0);
    EXPECT_FALSE(Stands(8));
    // If the second call counted down again, wall 7 would reach 0 and fall although b is still
    // locked.
    ModelCtrl::ClearWasteland(901);  // already open: no count changes
    EXPECT_EQ(Count(7), 1);
    ModelCtrl::ClearWasteland(902);
    EXPECT_EQ(Count(7), 0);
    EXPECT_FALSE(Stands(7));
    ModelCtrl::ClearWasteland(903);  // no walls: only the parcel goes
    EXPECT_FALSE(Land(903)->m_isShow);
    ModelCtrl::ClearWasteland(999);  // no such parcel
    // The effects are loaded and appear only after a step. Three belong to 901, 902 and 903; the
    // repeat and the unknown 999 add none.
    HostLoop::StepFrames(2);
    EXPECT_EQ(EffectsShown(), 3u) << "one effect per opening, none for a second open";

    // Not idempotent: twice counts twice; the build's reset starts every count over.
    ModelCtrl::EnableWasteland(902);
    ModelCtrl::EnableWasteland(902);
    EXPECT_EQ(Count(7), 2);
    ModelCtrl::DisableAllWasteland();
    EXPECT_EQ(Count(7), 0);
    EXPECT_FALSE(Land(902)->m_isShow);
}

// All three loads are pending together when the first answers, so each must remember its own
// parcel; state shared between them would put the effects at the last one cleared.
TEST_F(WastelandJoinTest, TheOpenEffectLandsAtItsOwnParcelEvenWhenTwoLoadAtOnce) {
    for (std::int64_t objId : {901, 902}) ModelCtrl::EnableWasteland(objId);
    // A parcel without children: the effect stands at the parcel itself.
    WastelandRecord bare{2303001, 909, 10, 30, std::vector<std::int64_t>{}, std::nullopt};
    SceneObject& node = SceneGraph::Create("bare", FarmBuilder::WorldContent());
    ModelCtrl::CreateWastelandModel(&node, 2303001, MapRect::New(10, 30, 8, 8), 909,
                                    BuildingInfo::GetItemInfoById(2303001), &bare);
    const SceneObject* a = Land(901)->m_tObj;
    const SceneObject* b = Land(902)->m_tObj;
    // Keeps the test meaningful: if child and parcel had the same height, the position might not
    // tell which of them was used.
    ASSERT_NE(a->Child(0)->WorldPosition().y, a->WorldPosition().y);
    const std::string bareAt = EffectAt(node.WorldPosition(), node.SiblingIndex() + 1);  // before effects join the map

    // The bundle loads answer on a later pass: all three are pending together.
    ModelCtrl::ClearWasteland(902);
    ModelCtrl::ClearWasteland(901);
    ModelCtrl::ClearWasteland(909);
    EXPECT_EQ(EffectsShown(), 0u);
    HostLoop::StepFrames(2);
    EXPECT_EQ(EffectsShown(), 3u);
    EXPECT_TRUE(PlatformLog::Contains(EffectAt(b->Child(0)->WorldPosition(), 2)));
    EXPECT_TRUE(PlatformLog::Contains(EffectAt(a->Child(0)->WorldPosition(), 1)));
    EXPECT_TRUE(PlatformLog::Contains(bareAt));
}

// The record names wall 7, which exists, and wall 99, which does not. Two enables and one clear
// take wall 7 to 2 and then 1, while 99 gets no count and is reported once for all these calls
// together.
TEST_F(WastelandJoinTest, AWallTheSceneLacksIsLoggedOnceAndCountsNothing) {
    WastelandRecord stray{2303001, 910, 10, 30, std::vector<std::int64_t>{7, 99}, std::nullopt};
    ModelCtrl::CreateWastelandModel(&SceneGraph::Create("stray", FarmBuilder::WorldContent()), 2303001,
                                    MapRect::New(10, 30, 8, 8), 910, BuildingInfo::GetItemInfoById(2303001), &stray);
    ModelCtrl::DisableAllWasteland();
    ModelCtrl::EnableWasteland(910);
    ModelCtrl::EnableWasteland(910);
    EXPECT_EQ(Count(7), 2);
    EXPECT_FALSE(ModelCtrl::GetWallReference(99));
    ModelCtrl::ClearWasteland(910);
    EXPECT_EQ(Count(7), 1);
    std::size_t logged = 0;
    for (const auto& line : PlatformLog::Captured()) logged += line.text.find("wall 99") != std::string::npos;
    EXPECT_EQ(logged, 1u);
}

TEST_F(WastelandJoinTest, AParcelOpensWhenItNeedsNoneOrOneOfItsFrontsIsOpen) {
    auto canOpen = [](const WastelandModel& land) {
        // Absent and empty fronts both mean no condition. Otherwise one open front is enough; they
        // need not all be open.
        if (!land.m_front || land.m_front->empty()) return true;
        for (std::int64_t front : *land.m_front)
            if (ModelCtrl::IsWastelandOpen(front)) return true;
        return false;
    };
    ModelCtrl::DisableAllWasteland();
    for (std::int64_t objId : {901, 902, 903}) ModelCtrl::EnableWasteland(objId);
    EXPECT_FALSE(ModelCtrl::IsWastelandOpen(2303001));
    EXPECT_TRUE(ModelCtrl::IsWastelandOpen(2303999)) << "an id no parcel has counts as open";
    EXPECT_TRUE(canOpen(*Land(901))) << "v2 0: no fronts";
    EXPECT_FALSE(canOpen(*Land(903))) << "wasteland_not_connect_farm";
    ModelCtrl::ClearWasteland(902);
    EXPECT_TRUE(ModelCtrl::IsWastelandOpen(2303002));
    EXPECT_TRUE(canOpen(*Land(903))) << "only b of a and b is open";
}

// A neighbour at x + 1 is right-front, x - 1 left-back, y + 1 right-back and y - 1 left-front. The
// pieces are placed first and the shapes worked out in one pass afterwards, as a shape depends on
// neighbours placed later.
TEST_F(WastelandJoinTest, WaterTakesTheShapeOfItsWetNeighbours) {
    struct Case {
        const char* name;
        std::vector<CellCoord> neighbours;
        int shape;
    };
    const Case cases[] = {
        {"alone", {}, 1},
        {"right-back", {{0, 1}}, 5},
        {"left-front", {{0, -1}}, 4},
        {"right-front and left-front", {{1, 0}, {0, -1}}, 8},
        {"right-front and right-back", {{1, 0}, {0, 1}}, 9},
        {"all four", {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, 16},
        {"a diagonal is no neighbour", {{1, 1}}, 1},
    };
    std::vector<DecorateModel*> centres;
    int x = 0;
    for (const Case& c : cases) {  // each pond five columns right of the last
        // Centres stand at x = 5, 10 and so on to 35. A pond reaches at most one column to each
        // side, so the nearest pieces of two ponds, such as 6 and 9, do not touch.
        centres.push_back(Water(x += 5, 10));
        for (CellCoord n : c.neighbours) Water(x + n.x, 10 + n.y, 2104016);  // another config id counts
    }
    ModelCtrl::ProcessAllWaterDecorate();
    for (std::size_t i = 0; i < centres.size(); ++i) EXPECT_EQ(Shape(centres[i]->m_tObj), cases[i].shape) << cases[i].name;
}

// a has b at its right-front, shape 2; b has a at its left-back, shape 3. The calls after that ask
// about a cell without placing a piece, with one cell taken as dry, one taken as water or one
// piece left out.
TEST_F(WastelandJoinTest, APairOfWaterPiecesAndTheDragOverrides) {
    DecorateModel* a = Water(20, 10);
    DecorateModel* b = Water(21, 10);
    ModelCtrl::ProcessAllWaterDecorate();
    EXPECT_EQ(Shape(a->m_tObj), 2);
    EXPECT_EQ(Shape(b->m_tObj), 3);

    const CellCoord at{20, 10};
    EXPECT_EQ(ModelCtrl::CheckDecorateWaterStatus(nullptr, nullptr, at), 2);
    EXPECT_EQ(ModelCtrl::CheckDecorateWaterStatus(nullptr, nullptr, at, CellCoord{21, 10}), 1) << "emptyCell is dry";
    // b at (21, 10) is right-front and the assumed (20, 11) is right-back, the pair that gives 9.
    EXPECT_EQ(ModelCtrl::CheckDecorateWaterStatus(nullptr, nullptr, at, std::nullopt, CellCoord{20, 11}), 9)
        << "existCell is water";
    EXPECT_EQ(ModelCtrl::CheckDecorateWaterStatus(nullptr, nullptr, at, std::nullopt, std::nullopt, b), 1)
        << "the dragged piece counts nowhere";
    // Without a model the shape goes onto the object (the shop's preview).
    SceneObject* preview = FarmBuilder::MakeObject(2104006, R"({"name": "model_1"}, {"name": "model_3"})");
    // The cell (22, 10) has b at its left-back, hence shape 3: model_3 on and model_1 off.
    ModelCtrl::CheckDecorateWaterStatus(nullptr, preview, CellCoord{22, 10});
    EXPECT_TRUE(preview->Find("model_3")->ActiveSelf());
    EXPECT_FALSE(preview->Find("model_1")->ActiveSelf());
}

// These look-ups want the same config id, unlike the water shapes, where 2104016 joins 2104006.
// Where two pieces stand at one cell, FindDecorateModelByCell gives the last and
// FindSameDecorateModelByCell the first.
TEST_F(WastelandJoinTest, NeighbourLookUpsMatchTheIdAndSkipTheAskingObjId) {
    DecorateModel* lb = Water(19, 10);      // left-back of (20, 10)
    DecorateModel* rf = Water(21, 10);      // right-front
    DecorateModel* rfLast = Water(21, 10);  // a second piece there: the last one is given
    Water(20, 11, 2104016);                 // right-back, another id
    // 0 as the asking objId skips none of these pieces, whose ids are not 0; 2 picks the join
    // list, as in their connect_type.
    ModelCtrl::Neighbours n = ModelCtrl::FindDecorateModelByCell(2104006, 0, CellCoord{20, 10}, 2);
    EXPECT_EQ(n[ModelCtrl::LeftBack], lb);
    EXPECT_EQ(n[ModelCtrl::RightBack], nullptr);
    EXPECT_EQ(n[ModelCtrl::LeftFront], nullptr);
    EXPECT_EQ(n[ModelCtrl::RightFront], rfLast);
    EXPECT_EQ(ModelCtrl::FindSameDecorateModelByCell(2104006, 0, rf->rect, 2), rf) << "the first at the cell";
    // Both have objId 1000 + 210 + 10 = 1220, so asking as one of them skips the other too.
    EXPECT_EQ(ModelCtrl::FindSameDecorateModelByCell(2104006, rf->objId, rf->rect, 2), nullptr)
        << "both pieces there share that objId";
    EXPECT_EQ(ModelCtrl::FindDecorateModelByCell(2104006, lb->objId, CellCoord{20, 10}, 2)[ModelCtrl::LeftBack],
              nullptr);
    EXPECT_EQ(ModelCtrl::FindSameDecorateModelByCell(2104006, 0, rf->rect, 1), nullptr) << "another join list";
    // Pieces still waiting for their server id (0) are not found by a preview (0).
    auto* waiting = static_cast<DecorateModel*>(ModelCtrl::CreateModel(
        FarmBuilder::MakeObject(2104006), 2104006, MapRect::New(30, 10, 1, 1), 0, 5, false));
    EXPECT_EQ(ModelCtrl::FindSameDecorateModelByCell(2104006, 0, waiting->rect, 2), nullptr);
}

}  // namespace
