// Moving objects on the own farm over the repository's scene prefab: the long press lifts, the
// drag carries the object cell by cell, the drop settles it or puts it back; the rotate and
// recycle panel; fence and water joins along the way.
#include <gtest/gtest.h>

#include <optional>

#include "Common/farm_pb.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/StringConfig.h"
#include "Model/BaseModel.h"
#include "Model/DecorateModel.h"
#include "Support/FarmSceneFixture.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/SceneGraph.h"

namespace {

constexpr std::int64_t kWindmill = 2104001;  // 2 x 2, turns
constexpr std::int64_t kCabin = 2104002;     // 2 x 2, turns
constexpr std::int64_t kPond = 2104006;      // 1 x 1 water
constexpr std::int64_t kFence = 2104007;     // 1 x 1 fence
constexpr std::int64_t kField = 2101001;

// A test fills `farm` with records, calls Build, and then plays the finger itself by calling
// MainScene's touch handlers with screen points. Results are read in three places: the model's
// footprint, the scene object on screen, and the requests sent. Models are looked up by object id
// after each Build, never carried over from an earlier one.
class MainSceneMoveTest : public FarmSceneFixture {
protected:
    // Only a record is added here; the scene knows nothing of it until Build runs. The position is
    // the object's anchor cell, from which a footprint runs towards lower columns and higher rows:
    // a 3 x 2 object at (14, 12) covers columns 12..14 and rows 12..13.
    void Add(std::int64_t objId, std::int64_t id, int x, int y, std::int64_t buildtime = 0) {
        farm.buildings.push_back(Placed(objId, id, x, y, buildtime));
    }
    void Build() { BuildAndLook(farm, {12, 12}); }
    // Searches the decorations, habitats and workshops only, so an object of another list is not
    // found. The null result has a use: the recycle test takes it as proof that the object has
    // left the farm.
    static BaseModel* ByObjId(std::int64_t objId) {
        for (ModelCtrl::List list : {ModelCtrl::List::Decorate, ModelCtrl::List::Habitat, ModelCtrl::List::Mill})
            for (BaseModel* m : ModelCtrl::GetList(list))
                if (m->objId == objId) return m;
        return nullptr;
    }
    static Vec2 Cell(int x, int y) { return ScreenOf(CellCoord{x, y}); }
    // Presses on the anchor cell, touch first and long tap second, as a finger would. The ASSERT
    // leaves only this helper when it fails, so the calling test still runs on. When two objects
    // share the cell, the lift succeeds only for the one the press finds.
    static void Lift(BaseModel* m) {
        const Vec2 p = Cell(m->rect.x, m->rect.y);
        MainScene::On_TouchStart(At(p));
        MainScene::On_LongTapStart(At(p));
        ASSERT_EQ(MainScene::GetDragModel(), m);
    }
    // One drag of the lifted object over the cells, released at the last screen point.
    static void DragThrough(std::initializer_list<Vec2> points) {
        // The first point serves twice, as the start and as the first drag step, so a single point
        // makes a full drag that goes nowhere. The list must not be empty, since both its first
        // and last elements are read.
        MainScene::On_DragStart(At(*points.begin()));
        for (Vec2 p : points) MainScene::On_Drag(At(p));
        MainScene::On_DragEnd(At(*(points.end() - 1)));
    }
    // The cell nearest to where the object is drawn. During a drag this runs ahead of Anchor,
    // which is why the tests check both.
    static CellCoord Shown(const BaseModel* m) { return MapCtrl::GetClosestCellCoord(m->m_tObj->AnchoredPosition()); }
    // The cell the farm's logic holds for the object. It changes on a successful drop, not while
    // the object is carried.
    static CellCoord Anchor(const BaseModel* m) { return {m->rect.x, m->rect.y}; }
    // Part 1 is the right-hand joint and any other number the left-hand one. A prefab without that
    // child counts as having no joint.
    static bool Joint(const BaseModel* m, int part) {
        SceneObject* j = m->m_tObj->Find(part == 1 ? "model_right" : "model_left");
        return j && j->ActiveSelf();
    }
    // Returns the number of the first active shape child, or 0 when none is active. The tests
    // compare these numbers with each other and never with a fixed one, so they do not depend on
    // which shape belongs to which neighbourhood.
    static int WaterShape(const BaseModel* m) {
        for (int k = 1; k <= 16; ++k)
            if (SceneObject* s = m->m_tObj->Find("model_" + std::to_string(k)); s && s->ActiveSelf()) return k;
        return 0;
    }
    // With no path this is the panel's root, otherwise a child below it. Null comes back when the
    // world content or the panel is absent.
    static SceneObject* Panel(std::string_view path = {}) {
        SceneObject* world = MainScene::GetWorldContent();
        SceneObject* panel = world ? world->Find("RotateRecycleOperate") : nullptr;
        return path.empty() || !panel ? panel : panel->Find(path);
    }
    // Gives write access to the table's own record, not to a copy, so the tests change it before
    // Build creates models from it. The id must exist, as the pointer is dereferenced unchecked.
    static BuildingRecord& Record(std::int64_t id) { return *BuildingInfo::GetMutableInfoById(id); }
    // Exactly one move has been sent so far: of that object to that cell.
    void ExpectOneMoveSent(std::int64_t objId, CellCoord cell) {
        const auto sent = Sent(farm_pb::cmdMoveHabitatReq);
        ASSERT_EQ(sent.size(), 1u);
        // The payload is decoded again, so the id and the cell are checked as they go to the
        // server and not as the client holds them.
        farm_pb::MoveHabitatReq req;
        ASSERT_TRUE(req.ParseFromString(sent[0].payload));
        EXPECT_EQ(req.objid(), objId);
        EXPECT_EQ(req.x(), cell.x);
        EXPECT_EQ(req.y(), cell.y);
    }
    // Build leaves the records in place, so a test can add one more and build again to compare the
    // farm with and without it.
    FarmData farm;
};

TEST_F(MainSceneMoveTest, ADecorationDraggedThreeCellsSettlesThereAndTellsTheServer) {
    Add(5, kWindmill, 12, 12);
    Build();
    BaseModel* mill = ByObjId(5);
    ASSERT_TRUE(mill);
    // Read before the lift, because dragging takes the object out of its layer; the number later
    // tells which parent it has to return to.
    const int layer = ModelCtrl::GetModelLayer(*mill);
    Lift(mill);
    // The handlers are called one by one here, not through DragThrough, because the parent and
    // both cells have to be checked between the steps.
    MainScene::On_DragStart(At(Cell(12, 12)));
    EXPECT_EQ(mill->m_tObj->Parent(), MainScene::GetWorldContent()) << "carried above the layers";
    for (int x : {13, 14, 15}) {
        MainScene::On_Drag(At(Cell(x, 12)));
        EXPECT_EQ(Shown(mill), (CellCoord{x, 12}));
        EXPECT_EQ(Anchor(mill), (CellCoord{12, 12})) << "the footprint stays until the drop";
    }
    MainScene::On_DragEnd(At(Cell(15, 12)));
    EXPECT_EQ(Anchor(mill), (CellCoord{15, 12}));
    EXPECT_EQ(mill->m_tObj->Parent(), ModelCtrl::GetLayerModelParent(layer));
    EXPECT_EQ(MainScene::GetDragModel(), mill) << "it stays lifted";
    ExpectOneMoveSent(5, {15, 12});
    // A drop back on its own cell counts as free and is still sent.
    DragThrough({Cell(15, 12)});
    // No second Lift was needed: the object was still the drag model after the first drop. The
    // count of 2 covers both drops.
    EXPECT_EQ(Sent(farm_pb::cmdMoveHabitatReq).size(), 2u);
}

struct BadDrop {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the table.
    const char* name;
    CellCoord release;
};

class MainSceneBadDrop : public MainSceneMoveTest, public ::testing::WithParamInterface<BadDrop> {};

TEST_P(MainSceneBadDrop, PutsTheObjectBackWithTheToastAndSendsNothing) {
    Add(5, kWindmill, 12, 12);
    Add(6, kCabin, 16, 12);
    Build();
    BaseModel* mill = ByObjId(5);
    const int layer = ModelCtrl::GetModelLayer(*mill);
    Lift(mill);
    // A cell outside the grid gets its map position from the isometric formula: {63, 12} gives x =
    // 60 * (63 + 12) = 4500 and y = 30 * (12 - 63) = -1530.
    const CellCoord to = GetParam().release;
    // The release point: a cell off the grid lies beyond the map's edge cells on screen.
    const Vec2 release = MapCtrl::IsOnGrid(to.x, to.y)
                             ? Cell(to.x, to.y)
                             : ScreenOf(Vec2{60.0f * (to.x + to.y), 30.0f * (to.y - to.x)});
    // The stop at (13, 12) carries the object off its own cell first, so finding it at (12, 12)
    // afterwards shows that it was put back.
    DragThrough({Cell(13, 12), release});
    EXPECT_EQ(Anchor(mill), (CellCoord{12, 12}));
    EXPECT_EQ(Shown(mill), (CellCoord{12, 12}));
    EXPECT_EQ(mill->m_tObj->Parent(), ModelCtrl::GetLayerModelParent(layer));
    EXPECT_EQ(SceneToastText(), StringConfig::GetStringByKey("scene_land_occupied"));
    EXPECT_TRUE(Sent(farm_pb::cmdMoveHabitatReq).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MainSceneBadDrop,
                         ::testing::Values(BadDrop{"Occupied", {16, 12}}, BadDrop{"OffTheGrid", {63, 12}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSceneMoveTest, APickUpEndedMidDragPutsTheObjectBackOnItsCellAndLayer) {
    Add(5, kWindmill, 12, 12);
    Build();
    BaseModel* mill = ByObjId(5);
    const int layer = ModelCtrl::GetModelLayer(*mill);
    Lift(mill);
    MainScene::On_DragStart(At(Cell(12, 12)));
    MainScene::On_Drag(At(Cell(14, 12)));
    ASSERT_EQ(Shown(mill), (CellCoord{14, 12}));
    // Ends the pick-up while the finger is still down. The drag has shown the object at (14, 12)
    // without settling it, so the cell to return to is still (12, 12).
    MainScene::HideSceneUI();
    EXPECT_EQ(MainScene::GetDragModel(), nullptr);
    EXPECT_EQ(Shown(mill), (CellCoord{12, 12}));
    EXPECT_EQ(mill->m_tObj->Parent(), ModelCtrl::GetLayerModelParent(layer));
    EXPECT_FALSE(Panel()->ActiveSelf());
    // The finger's release arrives after the pick-up is over. With no drag model left it must
    // neither move the object nor send a request.
    MainScene::On_DragEnd(At(Cell(14, 12)));
    EXPECT_EQ(Anchor(mill), (CellCoord{12, 12}));
    EXPECT_TRUE(Sent(farm_pb::cmdMoveHabitatReq).empty());
}

// A second finger while the lifted object is dragged ends that drag as a release would: the
// object settles on the cell it is shown at, the move is sent once, and it stays lifted. The
// pinch that follows moves nothing, and ending the pick-up later leaves it where it settled.
TEST_F(MainSceneMoveTest, ASecondFingerMidDragDropsTheObjectWhereItIsShownAndKeepsItLifted) {
    Add(5, kWindmill, 12, 12);
    Build();
    BaseModel* mill = ByObjId(5);
    ASSERT_TRUE(mill);
    const int layer = ModelCtrl::GetModelLayer(*mill);
    // This test feeds raw fingers to GestureService instead of calling MainScene's handlers,
    // because what counts is how a second finger is turned into the end of a drag. Frames are
    // stepped after the touches so that the gestures are worked out.
    GestureService::TouchBegin(0, Cell(12, 12));
    HostLoop::AdvanceSeconds(0.8);  // the long press lifts it
    ASSERT_EQ(MainScene::GetDragModel(), mill);
    for (int x : {13, 14}) {
        GestureService::TouchMove(0, Cell(x, 12));
        HostLoop::StepFrames(1);
    }
    ASSERT_EQ(Shown(mill), (CellCoord{14, 12}));
    ASSERT_EQ(mill->m_tObj->Parent(), MainScene::GetWorldContent());

    const Vec2 first = Cell(14, 12);
    // The second finger lands 150 to the right of the first, which stays down. The drop is checked
    // right after this frame, before either finger lifts.
    GestureService::TouchBegin(1, first + Vec2{150, 0});
    HostLoop::StepFrames(1);
    EXPECT_EQ(Anchor(mill), (CellCoord{14, 12}));
    EXPECT_EQ(Shown(mill), (CellCoord{14, 12}));
    EXPECT_EQ(mill->m_tObj->Parent(), ModelCtrl::GetLayerModelParent(layer));
    EXPECT_EQ(MainScene::GetDragModel(), mill) << "it stays lifted";
    for (float spread : {200.0f, 260.0f}) {  // a pinch
        GestureService::TouchMove(1, first + Vec2{spread, 0});
        HostLoop::StepFrames(1);
    }
    GestureService::TouchEnd(1, first + Vec2{260, 0});
    GestureService::TouchEnd(0, first);
    // The extra frames let anything still pending from the two releases play out before the final
    // state and the number of requests are checked.
    HostLoop::StepFrames(10);
    EXPECT_EQ(GestureService::HeldFingers(), 0);
    EXPECT_EQ(Anchor(mill), (CellCoord{14, 12}));
    EXPECT_EQ(MainScene::GetDragModel(), mill);
    ExpectOneMoveSent(5, {14, 12});

    // Unlike a pick-up ended in mid-drag, this one has already settled, so the object belongs at
    // (14, 12) and does not go back to (12, 12).
    MainScene::HideSceneUI();
    EXPECT_EQ(MainScene::GetDragModel(), nullptr);
    EXPECT_EQ(Anchor(mill), (CellCoord{14, 12}));
    EXPECT_EQ(Shown(mill), (CellCoord{14, 12}));
    EXPECT_EQ(mill->m_tObj->Parent(), ModelCtrl::GetLayerModelParent(layer));
}

// ---- the rotate and recycle panel -----------------------------------------------------------------

struct PanelCase {
    const char* name;
    std::int64_t id;
    // Written into the record's is_rotate before the build, so each case sets the flag itself and
    // does not rely on the table's value.
    bool turns;
    std::int64_t buildtime;       // a workshop site when above 0
    const char* variant;          // nullptr: no panel
};

class MainScenePanelVariant : public MainSceneMoveTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(MainScenePanelVariant, ShowsTheVariantForTheObject) {
    const PanelCase& c = GetParam();
    Record(c.id).is_rotate = c.turns ? 1 : 0;
    Add(5, c.id, 12, 12, c.buildtime);
    Build();
    BaseModel* m = ByObjId(5);
    ASSERT_TRUE(m);
    Lift(m);
    EXPECT_EQ(MainScene::IsDragStatusShow(), c.variant != nullptr);
    EXPECT_EQ(Panel()->ActiveSelf(), c.variant != nullptr);
    // Checks all three variants, so a wrong one showing beside the right one fails too. The test
    // for a null variant comes first because a string_view must not be compared with a null
    // pointer.
    for (const char* v : {"RotateRecyclePanel", "RotatePanel", "RecyclePanel"})
        EXPECT_EQ(Panel(v)->ActiveSelf(), c.variant && std::string_view(v) == c.variant) << v;
    // Lifted objects move whether or not a panel shows.
    DragThrough({Cell(14, 12)});
    EXPECT_EQ(Anchor(m), (CellCoord{14, 12}));
}

// The cases show that the recycle half goes with decorations and the rotate half with the turning
// flag. A fixed field has neither, so no panel shows, and a workshop site gets none even with the
// flag set.
INSTANTIATE_TEST_SUITE_P(
    Table, MainScenePanelVariant,
    ::testing::Values(PanelCase{"TurningDecoration", kCabin, true, 0, "RotateRecyclePanel"},
                      PanelCase{"FixedDecoration", kCabin, false, 0, "RecyclePanel"},
                      PanelCase{"TurningField", kField, true, 0, "RotatePanel"},
                      PanelCase{"FixedField", kField, false, 0, nullptr},
                      PanelCase{"WorkshopSite", 2102001, true, 900, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSceneMoveTest, ANonSquareObjectTurnsOnlyOntoAFreeFootprintDecidedAfterEveryDrop) {
    BuildingRecord& cabin = Record(kCabin);
    cabin.width = 3;  // columns 12..14, rows 12..13; turned: columns 13..14, rows 12..14
    cabin.height = 2;
    Add(5, kCabin, 14, 12);
    Add(6, kFence, 14, 14);  // in the turned footprint only
    Build();
    BaseModel* m = ByObjId(5);
    Lift(m);
    SceneObject* rotate = Panel("RotateRecyclePanel/RotateBtn");
    ASSERT_TRUE(rotate);
    // Grey directly after the lift: whether the turned footprint is free is worked out at pick-up
    // as well as after a drop.
    EXPECT_EQ(rotate->GetComponent<Image>()->material, MainScene::GetGrayImgMaterial());
    // The click itself is delivered and returns true although the button looks inert, so the
    // refusal has to come from the turn's own check.
    ASSERT_TRUE(rotate->GetComponent<Button>()->Click());
    EXPECT_EQ(m->rect.width, 3) << "an inert button turns nothing";
    EXPECT_TRUE(Sent(farm_pb::cmdRotateHabitatReq).empty());
    // At (14, 16) the turned footprint would cover columns 13..14 and rows 16..18, which leaves
    // the fence in row 14 outside.
    DragThrough({Cell(14, 16)});  // clear of the fence
    ASSERT_EQ(Anchor(m), (CellCoord{14, 16}));
    EXPECT_EQ(rotate->GetComponent<Image>()->material, MainScene::GetDefaultImgMaterial());
    rotate->GetComponent<Button>()->Click();
    // Width and height change places, 3 x 2 becoming 2 x 3, while the anchor cell stays where it
    // is.
    EXPECT_EQ(m->rect.width, 2);
    EXPECT_EQ(m->rect.height, 3);
    EXPECT_EQ(Anchor(m), (CellCoord{14, 16}));
    const auto sent = Sent(farm_pb::cmdRotateHabitatReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::RotateHabitatReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.objid(), 5);
    EXPECT_EQ(MainScene::GetDragModel(), m) << "a turn keeps it lifted";
}

TEST_F(MainSceneMoveTest, ASquareObjectAlwaysTurns) {
    Add(5, kCabin, 12, 12);
    // The 2 x 2 cabin covers rows 12..13 and keeps the same cells when turned, so a fence right
    // next to it in row 14 cannot block the turn.
    Add(6, kFence, 12, 14);
    Build();
    Lift(ByObjId(5));
    SceneObject* rotate = Panel("RotateRecyclePanel/RotateBtn");
    EXPECT_EQ(rotate->GetComponent<Image>()->material, MainScene::GetDefaultImgMaterial());
    rotate->GetComponent<Button>()->Click();
    EXPECT_EQ(Sent(farm_pb::cmdRotateHabitatReq).size(), 1u);
}

TEST_F(MainSceneMoveTest, RecyclingADecorationSendsItToStorage) {
    Add(5, kCabin, 12, 12);
    Build();
    BaseModel* m = ByObjId(5);
    const std::int64_t page = m->info->page;
    const DecorateEntry* stock = UserInfo::GetDecorateDataByTypeId(page, kCabin);
    ASSERT_TRUE(stock);
    // Copied as a number, because `stock` points at an entry that the recycling may change in
    // place.
    const std::int64_t before = stock->amount;
    Lift(m);
    Panel("RotateRecyclePanel/RecycleBtn")->GetComponent<Button>()->Click();
    EXPECT_EQ(UserInfo::GetDecorateDataByTypeId(page, kCabin)->amount, before + 1);
    // The model is gone from the lists at this point, so `m` is not used again.
    EXPECT_EQ(ByObjId(5), nullptr);
    EXPECT_EQ(MainScene::GetDragModel(), nullptr);
    EXPECT_FALSE(Panel()->ActiveSelf());
    const auto sent = Sent(farm_pb::cmdReclaimAdorningReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::ReclaimAdorningReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.objid(), 5);
}

// ---- joins ------------------------------------------------------------------------------------------

TEST_F(MainSceneMoveTest, AFenceDroppedOnAnOccupiedCellRestoresItsOldJointsAndClearsThoseOnTheWay) {
    Add(1, kFence, 12, 12);    // A: left-back of B
    Add(2, kFence, 13, 12);    // B, moved
    Add(3, kFence, 12, 14);    // C: left-back of (13, 14)
    Add(4, kWindmill, 13, 16);
    Build();
    BaseModel *a = ByObjId(1), *b = ByObjId(2), *c = ByObjId(3);
    // A shows its right joint because B stands next to it at (13, 12). C has none yet, since (13,
    // 14) is empty. These are the two states the failed drop has to bring back.
    ASSERT_TRUE(Joint(a, 1));
    ASSERT_FALSE(Joint(c, 1));
    Lift(b);
    MainScene::On_DragStart(At(Cell(13, 12)));
    MainScene::On_Drag(At(Cell(13, 14)));
    EXPECT_FALSE(Joint(a, 1)) << "B left A's side";
    EXPECT_TRUE(Joint(c, 1)) << "B passes C's side";
    // The windmill stands here, so the release is refused. B has also left C's side by now, and
    // C's joint must not stay behind.
    MainScene::On_Drag(At(Cell(13, 16)));
    MainScene::On_DragEnd(At(Cell(13, 16)));
    EXPECT_EQ(Anchor(b), (CellCoord{13, 12}));
    EXPECT_TRUE(Joint(a, 1));
    EXPECT_FALSE(Joint(c, 1));
}

TEST_F(MainSceneMoveTest, MovingOneOfTwoFencePiecesOnACellKeepsTheNeighboursJoints) {
    Add(1, kFence, 11, 12);  // left-back of (12, 12)
    Add(2, kFence, 12, 12);
    Add(3, kFence, 12, 12);
    Build();
    BaseModel* left = ByObjId(1);
    ASSERT_TRUE(Joint(left, 1));
    Lift(ByObjId(2));  // the first piece of the cell is the one a press finds
    DragThrough({Cell(12, 18)});
    EXPECT_EQ(Anchor(ByObjId(2)), (CellCoord{12, 18}));
    // The third piece still stands on (12, 12), so the joint towards that cell stays: what remains
    // on the cell decides, not the departure of one piece.
    EXPECT_TRUE(Joint(left, 1));
}

TEST_F(MainSceneMoveTest, RecycledWaterReshapesItsNeighboursAsIfItHadNeverBeenThere) {
    // The shapes the two neighbours take on a farm without the middle piece.
    Add(2, kPond, 13, 12);
    Add(3, kPond, 12, 13);
    Build();
    // Kept as plain numbers, since the models they are read from belong to the first build.
    const int rightAlone = WaterShape(ByObjId(2)), upAlone = WaterShape(ByObjId(3));
    Add(1, kPond, 12, 12);
    Build();
    // Makes sure the middle piece did change the neighbour; otherwise the comparison after
    // recycling would pass without any reshaping.
    ASSERT_NE(WaterShape(ByObjId(2)), rightAlone);
    Lift(ByObjId(1));
    Panel("RotateRecyclePanel/RecycleBtn")->GetComponent<Button>()->Click();
    EXPECT_EQ(WaterShape(ByObjId(2)), rightAlone);
    EXPECT_EQ(WaterShape(ByObjId(3)), upAlone);
}

TEST_F(MainSceneMoveTest, WaterDraggedAwayAndBackReshapesItsNeighboursOnTheWay) {
    Add(2, kPond, 13, 12);
    Build();
    const int alone = WaterShape(ByObjId(2));
    Add(1, kPond, 12, 12);
    Build();
    BaseModel* right = ByObjId(2);
    const int joined = WaterShape(right);
    ASSERT_NE(joined, alone);
    Lift(ByObjId(1));
    MainScene::On_DragStart(At(Cell(12, 12)));
    MainScene::On_Drag(At(Cell(12, 18)));
    // The neighbour reshapes during the drag itself; no drop has happened and the footprint has
    // not moved.
    EXPECT_EQ(WaterShape(right), alone);
    MainScene::On_Drag(At(Cell(12, 12)));
    EXPECT_EQ(WaterShape(right), joined);
    MainScene::On_DragEnd(At(Cell(12, 12)));
}

}  // namespace
