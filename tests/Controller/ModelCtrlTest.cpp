/*
 * Checks the model registry behind ModelCtrl: how models are filed into render layers, ordered by
 * depth, looked up by cell or tap, removed, culled, tinted, bound to server replies and ticked.
 * The registry, the building table and the sound, tween and coroutine services are static, so the
 * fixture fills them before a test and resets them afterwards. Most tests create models on bare
 * scene objects through Place, then compare two views of the same state: the registry's own lists
 * and the children of the layer containers. Sounds and log lines are captured, and serve as
 * evidence of what an operation did or refused to do.
 */
#include "Controller/ModelCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "Controller/MapCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/InvalidAreaInfo.h"
#include "Model/AnimalModel.h"
#include "Model/CropTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/ObstacleModel.h"
#include "Model/WastelandModel.h"
#include "Support/AssetFixture.h"
#include "Support/FarmBuilder.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/SkeletonAnimator.h"
#include "platform/SoundService.h"
#include "platform/TweenService.h"

namespace {

// Decorations 2104001.. file by anchor (1), in layer 4, in no layer, in layer 2; 2104007 is a
// decoration without culling extents.
constexpr const char* kBuildings = R"([
  {"id": 2104001, "type": "2104", "scene_layer": 1, "width": 1, "height": 1, "dist_check": "60|60|90|30"},
  {"id": 2104002, "type": "2104", "scene_layer": 4, "width": 1, "height": 1, "dist_check": "60|60|90|30"},
  {"id": 2104003, "type": "2104", "scene_layer": 100, "width": 1, "height": 1, "dist_check": "60|60|90|30"},
  {"id": 2104004, "type": "2104", "scene_layer": 2, "width": 1, "height": 1, "dist_check": "60|60|90|30"},
  {"id": 2104005, "type": "2104", "scene_layer": 1, "width": 1, "height": 1, "connect_type": 1, "dist_check": "1|1|1|1"},
  {"id": 2104006, "type": "2104", "scene_layer": 1, "width": 1, "height": 1, "connect_type": 2, "dist_check": "1|1|1|1"},
  {"id": 2104007, "type": "2104", "scene_layer": 1, "width": 2, "height": 2, "dist_check": 0},
  {"id": 2302010, "type": "2302", "scene_layer": 1, "width": 1, "height": 1, "dist_check": "60|60|90|30"},
  {"id": 2302013, "type": "2302", "scene_layer": 1, "width": 1, "height": 1, "dist_check": "60|60|90|30"},
  {"id": 2301001, "type": "2301", "name": "scene_home", "scene_layer": 2, "width": 4, "height": 4},
  {"id": 2301005, "type": "2301", "name": "scene_mine", "scene_layer": 2, "width": 4, "height": 4},
  {"id": 2101001, "type": "2101", "scene_layer": 1, "width": 2, "height": 2, "dist_check": "1|1|1|1"},
  {"id": 2202001, "type": "2202", "scene_layer": 100, "width": 1, "height": 1},
  {"id": 3105001, "type": "3105", "scene_layer": 100, "width": 2, "height": 2, "production_time": "60"},
  {"id": 2104008, "type": "2104", "scene_layer": 1, "width": 1, "height": 1, "coloranim": "model;shadow;missing;bare"},
  {"id": 2104009, "type": "2104", "scene_layer": 1, "width": 1, "height": 1},
  {"id": 2303001, "type": "2303", "scene_layer": 100, "width": 8, "height": 8, "v2": "0"}
])";

// Gives each test a farm with a home and a mine already registered, three loaded sounds and the
// building table above. Tests that compare ModelCount must allow for what the scene set-up
// registers, which is more than the two fixed buildings.
class ModelCtrlTest : public AssetFixture {
protected:
    // The order matters: the sound table has to be on disk before InitSound, and the building
    // records are loaded before the scene, whose two buildings have their ids in that table. A
    // fatal assertion here makes gtest skip the test body, so a broken set-up is not reported as a
    // registry failure.
    void SetUp() override {
        AssetFixture::SetUp();
        PlatformLog::SetEcho(false);
        const char* sounds[] = {"sound_mine", "sound_pay", "sound_shovel"};
        std::string table = "[";
        for (const char* name : sounds) {
            WriteAsset(std::string("Sound/sound_effect/") + name + ".wav", "RIFF fake clip");
            // The table starts as "[", length 1, so the first entry gets no comma and the later
            // ones do. The result is a JSON array without a trailing comma.
            table += std::string(table.size() > 1 ? "," : "") + R"({"name": ")" + name + R"(", "type": "sound_effect"})";
        }
        WriteAsset("data_common/sound.json", table + "]");
        SoundCtrl::InitSound();
        HostLoop::StepFrames(2);  // the table, then the clips
        ASSERT_EQ(SoundCtrl::LoadCount(), 3u);
        // Tests compare the whole list of played clips, so anything recorded while the scene and
        // sounds were set up would make those comparisons fail.
        SoundService::ClearPlayed();
        ASSERT_TRUE(BuildingInfo::LoadText(kBuildings));
        FarmBuilder::SetUpScene({{2, "scene_home", {-40, 20}}, {2, "scene_mine", {-44, 40}}});
        PlatformLog::ClearCaptured();
    }
    // State held in statics would otherwise reach the next test. The registry goes first, while
    // the services its models use are still there, and the asset fixture goes last, in reverse of
    // SetUp.
    void TearDown() override {
        ModelCtrl::Reset();
        BuildingInfo::Clear();
        InvalidAreaInfo::Clear();
        CoroutineRunner::Reset();
        TweenService::Reset();
        SoundCtrl::Reset();
        SoundService::Reset();
        AssetFixture::TearDown();
    }

    // A bare object of the config id with the footprint (anchor, size), registered.
    static BaseModel* Place(std::int64_t id, int x, int y, int w = 1, int h = 1, bool resort = false,
                            const std::string& children = "") {
        // Creation does not test whether the land is free, so tests may stack models on one cell.
        // With resort false the new model goes to the end of its layer whatever its depth weight,
        // which lets a test build a wrong order on purpose. The last 0 before resort is the index
        // that server replies are matched by.
        return ModelCtrl::CreateModel(FarmBuilder::MakeObject(id, children), id, MapRect::New(x, y, w, h), 0, 0,
                                      resort);
    }
    // A decoration of weight w (twice the weight: 2w) in layer 5.
    static BaseModel* InLayer5(int weight) { return Place(2104001, 7 + weight, 7); }
    // Walks the scene children, not the registry list, so a test can catch the two drifting apart.
    // Children that belong to no model, such as a "background", are skipped, so positions in the
    // result are not sibling indices.
    static std::vector<BaseModel*> ChildOrder(int layer) {
        std::vector<BaseModel*> out;
        SceneObject* container = FarmBuilder::Layer(layer);
        for (std::size_t i = 0; i < container->ChildCount(); ++i)
            for (BaseModel* m : ModelCtrl::GetLayerModels(layer))
                if (m->m_tObj == container->Child(i)) out.push_back(m);
        return out;
    }
    // Clip names in the order they were played since the last ClearPlayed.
    static std::vector<std::string> Played() {
        std::vector<std::string> out;
        for (const auto& p : SoundService::Played()) out.push_back(p.clip);
        return out;
    }
};

TEST_F(ModelCtrlTest, TheSceneSetUpRegistersTheFixedBuildingsItHasAModelFor) {
    ASSERT_EQ(ModelCtrl::GetList(ModelCtrl::List::SceneBuilding).size(), 2u);
    BaseModel* home = ModelCtrl::FindSceneModelById(2301001);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->mType, ModelType::SceneBuilding);
    EXPECT_EQ(home->m_tObj->Name(), "2301001");
    EXPECT_EQ((CellCoord{home->rect.x, home->rect.y}), (CellCoord{-40, 20}));
    EXPECT_EQ(ModelCtrl::GetModelById(2301001), home);
    // The mine is the registry's mine, kept among the fixed buildings.
    BaseModel* mine = ModelCtrl::FindSceneModelById(2301005);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->mType, ModelType::Mine);
    EXPECT_EQ(ModelCtrl::GetMineModel(), mine);
    // Both buildings are configured with scene_layer 2 and keep the order in which the set-up
    // listed them.
    EXPECT_EQ(ModelCtrl::GetLayerModels(2), (ModelCtrl::ModelList{home, mine}));
}

TEST_F(ModelCtrlTest, FilingRuleByConfigLayerAndAnchor) {
    struct Case {
        std::int64_t id;
        int x, y;
        int layer;
    };
    // The cases sit on the zone borders. With scene_layer 1 the anchor decides: column -11 gives
    // layer 3 even on the road rows, while from column -10 on, rows 7 and up give 5, rows 3 and
    // down give 7, and rows 4 to 6 give none. Configured layers 2 and 4 hold wherever the anchor
    // is, and 100 means no layer.
    const Case cases[] = {
        {2104001, -11, 5, 3}, {2104001, -10, 7, 5}, {2104001, -10, 3, 7}, {2104001, -10, 5, 0},
        {2104001, 30, 4, 0},  {2104001, 30, 6, 0},  {2104002, -40, 30, 4}, {2104002, 20, 5, 4},
        {2104003, -20, 0, 0}, {2104003, 20, 20, 0}, {2104004, 20, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " at " << c.x << "," << c.y);
        BaseModel* m = Place(c.id, c.x, c.y);
        ASSERT_TRUE(m);
        EXPECT_EQ(ModelCtrl::GetModelLayer(*m), c.layer);
        if (c.layer) {
            EXPECT_EQ(m->m_tObj->Parent(), FarmBuilder::Layer(c.layer));
            // Without a resort the newest model is appended, so it has to be the last in its
            // layer's list.
            EXPECT_EQ(ModelCtrl::GetLayerModels(c.layer).back(), m);
        } else {
            EXPECT_EQ(m->m_tObj->Parent(), FarmBuilder::WorldContent());  // not re-parented
            EXPECT_FALSE(ModelCtrl::FindModelByCell(m->rect));
        }
    }
}

TEST_F(ModelCtrlTest, DepthWeights) {
    struct Case {
        MapRect rect;
        int twice;
    };
    // The weight is the footprint's centre column minus its centre row, doubled to stay an
    // integer. A footprint grows towards lower columns and higher rows, so 2 by 2 at (0, 0) has
    // its centre at (-0.5, 0.5): the weight is -1 and the doubled value -2. A higher weight is
    // drawn further in front.
    const Case cases[] = {{MapRect::New(0, 0, 1, 1), 0},
                          {MapRect::New(0, 0, 2, 2), -2},
                          {MapRect::New(0, 0, 2, 1), -1},
                          {MapRect::New(1, 0, 1, 1), 2},
                          {MapRect::New(0, 1, 1, 1), -2}};
    for (const Case& c : cases) EXPECT_EQ(ModelCtrl::DepthWeight2(c.rect), c.twice) << c.rect.x << "," << c.rect.y;
}

TEST_F(ModelCtrlTest, CreateModelRefusesWhatItCannotMakeAndRegistersNothing) {
    // The set-up has already registered models, so the count is compared with this starting value
    // and not with zero.
    const std::size_t before = ModelCtrl::ModelCount();
    struct Case {
        std::int64_t id;
        int x, y;
        const char* why;
    };
    // One case for each refusal: no record for the id, a record whose type CreateModel does not
    // handle (2303001 has its own CreateWastelandModel), and an anchor just outside the grid on
    // either axis. The text must appear in the error log, so rewording a message breaks this test.
    const Case cases[] = {
        {2104999, 20, 20, "no building record"},
        {3104001, 20, 20, "no building record"},  // an item id
        {2303001, 20, 20, "not a kind the registry makes"},
        {2104001, 63, 0, "anchor off the grid"},
        {2104001, 0, -61, "anchor off the grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " at " << c.x << "," << c.y);
        PlatformLog::ClearCaptured();
        EXPECT_FALSE(Place(c.id, c.x, c.y));
        EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, c.why));
    }
    // A null object is refused as well, although the id and the place are valid.
    EXPECT_FALSE(ModelCtrl::CreateModel(nullptr, 2104001, MapRect::New(0, 10, 1, 1), 0, 0, false));
    EXPECT_EQ(ModelCtrl::ModelCount(), before);
    // Layer 2 is left out because the home and the mine already stand there.
    for (int l = 3; l <= 7; ++l) EXPECT_TRUE(ModelCtrl::GetLayerModels(l).empty());

    // A rotation other than 0 or 1 counts as 0; a scene building is never rotated at creation.
    BaseModel* odd = ModelCtrl::CreateModel(FarmBuilder::MakeObject(2104007), 2104007, MapRect::New(20, 20, 2, 1),
                                            0, 0, false, 2);
    // The rectangle is 2 by 1 rather than square, so an unwanted swap of its sides would show up
    // as a width of 1.
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->m_rotate, 0);
    EXPECT_EQ(odd->rect.width, 2);
    // Here the rotation passed is 1, a valid value, so it is the building's kind that makes it
    // stay 0.
    BaseModel* home = ModelCtrl::CreateModel(FarmBuilder::MakeObject(2301001), 2301001, MapRect::New(20, 30, 4, 2),
                                             0, 0, false, 1);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->m_rotate, 0);
    EXPECT_EQ(home->rect.width, 4);
}

TEST_F(ModelCtrlTest, SinglePlacementGoesInFrontOfTheFrontmostLighterModelOrFirst) {
    // Into an empty layer, or among heavier models only: first.
    SceneGraph::Create("background", FarmBuilder::Layer(5));
    // The background takes sibling index 0 and the heavy model index 1. The next placement finds
    // no lighter model and goes to index 0, even before the background, which pushes the heavy one
    // to index 2.
    BaseModel* heavy = InLayer5(10);
    BaseModel* first = Place(2104001, 8, 7, 1, 1, true);  // weight 1
    EXPECT_EQ(first->m_tObj->SiblingIndex(), 0);
    EXPECT_EQ(heavy->m_tObj->SiblingIndex(), 2);

    // A lighter model behind: directly in front of it, heavier ones behind stay.
    BaseModel* mid = Place(2104001, 12, 7, 1, 1, true);  // weight 5
    EXPECT_EQ(ChildOrder(5), (std::vector<BaseModel*>{first, mid, heavy}));
    EXPECT_EQ(ModelCtrl::GetLayerModels(5), (ModelCtrl::ModelList{first, mid, heavy}));
}

TEST_F(ModelCtrlTest, APlacedModelStandingBeforeItsTargetCountsWithoutItsOwnSlot) {
    // The weights are 5, 1, 10 at indices 0, 1, 2. The frontmost lighter model is at index 1, so
    // the naive target is 2. But once p leaves index 0, the others move down by one, and index 2
    // would put p in front of the heavier h. The right target is 1.
    BaseModel* p = InLayer5(5);
    BaseModel* l = InLayer5(1);
    BaseModel* h = InLayer5(10);
    ASSERT_EQ(ChildOrder(5), (std::vector<BaseModel*>{p, l, h}));
    ModelCtrl::SetModelSibling(p);
    EXPECT_EQ(ChildOrder(5), (std::vector<BaseModel*>{l, p, h}));
    EXPECT_EQ(ModelCtrl::GetLayerModels(5), (ModelCtrl::ModelList{l, p, h}));
}

TEST_F(ModelCtrlTest, AfterAPlacementTheClickScanFindsTheFrontmostObject) {
    // Two objects whose tap rectangles cover the same point.
    const std::string area = R"({"name": "ClickArea", "children": [{"name": "a", "rect": {"size": [2000, 2000]}}]})";
    // Weights follow from the anchors: 17 - 7 = 10 and 8 - 7 = 1. Both are appended without a
    // resort, so the lighter one, created last, wrongly stands in front until SetModelSibling
    // moves it.
    BaseModel* heavy = Place(2104001, 17, 7, 1, 1, false, area);  // weight 10
    BaseModel* light = Place(2104001, 8, 7, 1, 1, false, area);   // weight 1, drawn in front for now
    const Vec2 point{600, 300};
    // The cell picks the layer to search and the point is tested against the tap rectangles.
    // Column 0 and row 9 lead to layer 5, where both models are filed.
    const CellCoord cell{0, 9};
    EXPECT_EQ(ModelCtrl::FindModelByClickArea(cell, point), light);
    // No model in the layer is lighter, so this one goes first. The tap then finds the heavy
    // model, which shows that the scan starts from the front and that a placement updates the
    // order it reads.
    ModelCtrl::SetModelSibling(light);  // goes behind the heavier one
    EXPECT_EQ(ChildOrder(5), (std::vector<BaseModel*>{light, heavy}));
    EXPECT_EQ(ModelCtrl::FindModelByClickArea(cell, point), heavy);
}

TEST_F(ModelCtrlTest, TheFullSortOrdersLayers357ByWeightAndLeavesLayer4) {
    // The seed is fixed so that a failure can be repeated. The standard does not fix the output of
    // uniform_int_distribution, though, so the positions may differ between standard libraries and
    // the checks below rely on no exact layout.
    std::mt19937 rng(7);
    // A child without a model in each sorted layer makes sure that the sort copes with container
    // children that the registry does not know.
    for (int layer : {3, 5, 7}) SceneGraph::Create("walkpoint", FarmBuilder::Layer(layer));
    for (int i = 0; i < 60; ++i) {
        int x = std::uniform_int_distribution<int>(-40, 40)(rng);
        // Rows are chosen so that no object falls on the road rows 4 to 6, where it would be filed
        // in no layer. West of column -10 each row is fine. Elsewhere odd turns use rows 7 to 40
        // for layer 5 and even turns rows -40 to 3 for layer 7.
        int y = x < -10 ? std::uniform_int_distribution<int>(-40, 40)(rng)
                        : (i % 2 ? std::uniform_int_distribution<int>(7, 40)(rng)
                                 : std::uniform_int_distribution<int>(-40, 3)(rng));
        ASSERT_TRUE(Place(2104001, x, y));
    }
    std::vector<BaseModel*> river;
    // The weights run 5, 3, 1, -1, -3, exactly the reverse of sorted order, so a sort that touched
    // layer 4 would change the result.
    for (int i = 0; i < 5; ++i) river.push_back(Place(2104002, 10 - i, 5 + i));
    ModelCtrl::SetAllModelSibiling();
    for (int layer : {3, 5, 7}) {
        SCOPED_TRACE(layer);
        auto order = ChildOrder(layer);
        // Guards against a vacuous pass: an empty or tiny layer counts as sorted.
        ASSERT_GT(order.size(), 5u);
        // Equal weights may stand in either order, since the comparison is strict. The registry
        // list must still match whichever order the scene has.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [](BaseModel* a, BaseModel* b) {
            return ModelCtrl::DepthWeight2(a->rect) < ModelCtrl::DepthWeight2(b->rect);
        }));
        EXPECT_EQ(ModelCtrl::GetLayerModels(layer), ModelCtrl::ModelList(order.begin(), order.end()));
    }
    EXPECT_EQ(ChildOrder(4), river);
}

TEST_F(ModelCtrlTest, RemovingAnObstaclePlaysItsToolSoundAndDropsItAtOnce) {
    BaseModel* shovel = Place(2302010, 20, 20);
    BaseModel* other = Place(2302013, 22, 20);
    auto* obstacle = static_cast<ObstacleModel*>(shovel);
    bool looked = false, tweened = false;
    // Starts a coroutine and a tween that would both finish after 0.5 seconds. Removal has to
    // cancel both, because their callbacks would otherwise run for a model that is gone.
    obstacle->StartTask([&]() -> Coroutine {
        co_await WaitSeconds(0.5);
        looked = true;
    });
    SceneTweens::Scale(*shovel->m_tObj, {2, 2, 2}, 0.5, TweenService::Ease::Linear, [&] { tweened = true; });

    ModelCtrl::RemoveModel(shovel);
    // These checks come before the loop runs again. The model has already left its lists and is
    // marked disposed, but the caller may still read it and its object until this pass is over.
    EXPECT_EQ(Played(), (std::vector<std::string>{"sound_shovel"}));
    EXPECT_TRUE(shovel->IsDisposed());
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Obstacle), (ModelCtrl::ModelList{other}));
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::ScreenCheck), (ModelCtrl::ModelList{other}));
    EXPECT_EQ(ModelCtrl::GetLayerModels(5), (ModelCtrl::ModelList{other}));
    EXPECT_EQ(shovel->m_tObj->Name(), "2302010");  // still readable by the caller in this pass
    // One second is twice the length of the task and the tween, so either would have fired by now
    // had it survived the removal.
    HostLoop::AdvanceSeconds(1);
    EXPECT_FALSE(looked);
    EXPECT_FALSE(tweened);
    EXPECT_EQ(ModelCtrl::ModelCount(), 6u);  // the home, the mine, the other obstacle, three buyers

    SoundService::ClearPlayed();
    ModelCtrl::RemoveModel(other);  // not in the sound table
    ModelCtrl::RemoveModel(other);  // again: changes nothing
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Obstacle).empty());
}

TEST_F(ModelCtrlTest, RemovalReadsTheKindFromTheObjectsName) {
    BaseModel* fence = Place(2104005, 20, 20);
    BaseModel* water = Place(2104006, 21, 20);
    // A connecting decoration is kept in two lists: the one for its connect_type and the general
    // decoration list. Removing it has to clear both, or the decoration list would keep a dead
    // pointer.
    ASSERT_EQ(ModelCtrl::GetList(ModelCtrl::List::Connect1), (ModelCtrl::ModelList{fence}));
    ASSERT_EQ(ModelCtrl::GetList(ModelCtrl::List::Connect2), (ModelCtrl::ModelList{water}));
    ModelCtrl::RemoveModel(fence);
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Connect1).empty());
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Decorate), (ModelCtrl::ModelList{water}));

    // A scene building is not taken out of its list: it only leaves its layer and stays.
    BaseModel* home = ModelCtrl::FindSceneModelById(2301001);
    BaseModel* mine = ModelCtrl::GetMineModel();
    ModelCtrl::RemoveModel(home);
    EXPECT_EQ(ModelCtrl::GetLayerModels(2), (ModelCtrl::ModelList{mine}));
    EXPECT_EQ(ModelCtrl::FindSceneModelById(2301001), home);
    EXPECT_FALSE(home->IsDisposed());
    // Files the fixed buildings again in registry order, so the home is back in front of the mine
    // in the list. The layers are emptied first and farm objects are not filed again: layer 5,
    // where the second decoration stood, stays empty.
    ModelCtrl::ResetAllModelLayers();
    EXPECT_EQ(ModelCtrl::GetLayerModels(2), (ModelCtrl::ModelList{home, mine}));
    EXPECT_TRUE(ModelCtrl::GetLayerModels(5).empty());
}

// Removal takes a farm object out of the kind list it was registered in: also an animal (the
// one a pen refused), and whatever its object is named by then.
TEST_F(ModelCtrlTest, RemovalTakesAFarmObjectOutOfItsOwnKindListAndDropsIt) {
    BaseModel* animal = Place(2202001, 20, 20);
    BaseModel* renamed = Place(2104007, 22, 20, 2, 2);
    // The new name holds no config id, so the removal cannot succeed by parsing the object's name.
    renamed->m_tObj->SetName("Flower");
    ASSERT_EQ(ModelCtrl::GetList(ModelCtrl::List::Animal), (ModelCtrl::ModelList{animal}));
    const std::size_t registered = ModelCtrl::ModelCount();
    ModelCtrl::RemoveModel(animal);
    ModelCtrl::RemoveModel(renamed);
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Animal).empty());
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Decorate).empty());
    for (const BaseModel* m : {animal, renamed}) {
        EXPECT_FALSE(ModelCtrl::IsRegistered(m));
        EXPECT_TRUE(m->IsDisposed());  // still readable by the caller in this pass
    }
    // The exact difference shows that each removal dropped one model and left the rest of the
    // registry alone. No clip is heard, as neither model is an obstacle.
    EXPECT_EQ(ModelCtrl::ModelCount(), registered - 2);
    EXPECT_TRUE(Played().empty());
}

TEST_F(ModelCtrlTest, AMoverPassesOnItsOwnCellsWhereAPlacementFails) {
    BaseModel* deco = Place(2104007, 20, 20, 2, 2);
    // The same rectangle is refused as a placement and accepted as a move, because a move leaves
    // out the model it is given. With a null mover nothing is left out: the 2 by 2 footprint at
    // (21, 21) covers columns 20 to 21 and shares cell (20, 21) with the decoration.
    EXPECT_FALSE(ModelCtrl::CheckLandAvailable(deco->rect));
    EXPECT_TRUE(ModelCtrl::CheckMoveLandAvailable(deco->rect, deco));
    EXPECT_FALSE(ModelCtrl::CheckMoveLandAvailable(MapRect::New(21, 21, 2, 2), nullptr));
    EXPECT_TRUE(ModelCtrl::CheckLandAvailable(MapRect::New(22, 20, 1, 1)));

    // Only the anchor's zone is tested: a footprint anchored at (-5, 10), columns -12..-5,
    // meets layer 5 only; one on the road rows meets no model at all.
    Place(2104001, -12, 10);  // layer 3
    // The footprint does cover column -12, where a model stands, but its anchor lies in the zone
    // of layer 5 and that model is in layer 3, so the two are never compared.
    EXPECT_TRUE(ModelCtrl::CheckLandAvailable(MapRect::New(-5, 10, 8, 1)));
    BaseModel* road = Place(2104002, 2, 5);  // layer 4, on the road rows
    EXPECT_TRUE(ModelCtrl::CheckLandAvailable(road->rect));

    // A no-build rectangle refuses whatever the zone.
    ASSERT_TRUE(InvalidAreaInfo::LoadText(R"([{"id": 1, "x": 2, "y": 4, "width": 1, "height": 3}])"));
    ModelCtrl::CreateInvalidAreaRect();
    EXPECT_FALSE(ModelCtrl::CheckLandAvailable(MapRect::New(2, 5, 1, 1)));
    EXPECT_FALSE(ModelCtrl::CheckMoveLandAvailable(MapRect::New(3, 6, 2, 1), nullptr));
}

TEST_F(ModelCtrlTest, AShownWastelandBlocksAndIsFoundFirstAnOpenedOneNeither) {
    const BuildingRecord* config = BuildingInfo::GetItemInfoById(2303001);
    SceneObject& node = SceneGraph::Create("2303001", FarmBuilder::WorldContent());
    // An 8 by 8 footprint anchored at (-18, 8) covers columns -25 to -18 and rows 8 to 15. The
    // decoration at (-20, 10) therefore lies inside it, and (-25, 14) is on its far column.
    WastelandModel* land =
        ModelCtrl::CreateWastelandModel(&node, 2303001, MapRect::New(-18, 8, 8, 8), 901, config, nullptr);
    ASSERT_TRUE(land);
    EXPECT_FALSE(land->m_front);  // v2 "0": no prerequisites
    BaseModel* deco = Place(2104001, -20, 10);
    const MapRect cell = MapRect::New(-20, 10, 1, 1);
    EXPECT_EQ(ModelCtrl::FindModelByCell(cell), land);
    EXPECT_EQ(ModelCtrl::FindModelByCellAndType(cell, ModelType::Wasteland), land);
    EXPECT_FALSE(ModelCtrl::CheckMoveLandAvailable(MapRect::New(-25, 14, 1, 1), nullptr));
    // On the road rows only wastelands are found.
    EXPECT_EQ(ModelCtrl::FindModelByCell(MapRect::New(-16, 5, 1, 1)), nullptr);

    // The wasteland stays registered here. Clearing this flag alone is enough to make look-ups and
    // land checks pass over it, so the decoration beneath is found again.
    land->m_isShow = false;  // opened
    EXPECT_EQ(ModelCtrl::FindModelByCell(cell), deco);
    EXPECT_FALSE(ModelCtrl::FindModelByCellAndType(cell, ModelType::Wasteland));
    EXPECT_TRUE(ModelCtrl::CheckLandAvailable(MapRect::New(-25, 14, 1, 1)));
}

TEST_F(ModelCtrlTest, TouchZonesAndClickEdges) {
    struct Case {
        int x, y, layer;
    };
    // Taps and placements use different zones. A tap east of column -36 and west of -1 splits at
    // column -10 into layers 3 and 4, and column -36 itself gives layer 2, while a placement knows
    // neither of the layers 2 and 4. From column -1 on, the road rows 4 to 6 give 0 for both.
    for (const Case& c : {Case{-36, 0, 2}, {-35, 0, 3}, {-20, 5, 3}, {-11, 0, 3}, {-10, 0, 4}, {-2, 9, 4},
                          {-1, 9, 5}, {0, 5, 0}, {0, 4, 0}, {0, 6, 0}, {0, 7, 5}, {0, 3, 7}})
        EXPECT_EQ(ModelCtrl::TouchZoneLayer(c.x, c.y), c.layer) << c.x << "," << c.y;
    for (const Case& c : {Case{-11, 0, 3}, {-10, 7, 5}, {-10, 3, 7}, {-10, 4, 0}, {2, 6, 0}})
        EXPECT_EQ(ModelCtrl::PlacementZoneLayer(c.x, c.y), c.layer) << c.x << "," << c.y;

    // A 100 x 60 tap rectangle with its lower-left corner at the object's anchored position.
    BaseModel* m = Place(2104001, 10, 10, 1, 1, false,
                         R"({"name": "ClickArea", "children": [{"name": "a", "rect": {"anchoredPosition": [50, 30],
                             "size": [100, 60]}}]})");
    ASSERT_EQ(m->clickArea.size(), 1u);
    const Vec2 o = m->AnchoredPos();
    const CellCoord cell{10, 10};
    EXPECT_EQ(ModelCtrl::FindModelByClickArea(cell, {o.x + 50, o.y + 30}), m);
    // The midpoints of the four sides all miss, so the test is strict on each border and a point
    // has to lie inside the rectangle.
    for (Vec2 edge : {Vec2{o.x, o.y + 30}, Vec2{o.x + 100, o.y + 30}, Vec2{o.x + 50, o.y}, Vec2{o.x + 50, o.y + 60}})
        EXPECT_FALSE(ModelCtrl::FindModelByClickArea(cell, edge)) << edge.x << "," << edge.y;
    EXPECT_FALSE(ModelCtrl::FindModelByClickArea({0, 5}, {o.x + 50, o.y + 30}));  // no layer searched
}

TEST_F(ModelCtrlTest, LookUpsAnswerOnlyTheirKinds) {
    BaseModel* obstacle = Place(2302010, 20, 20);
    const MapRect cell = MapRect::New(20, 20, 1, 1);
    // The cell is occupied by an obstacle, so asking there for an animal or a decoration must give
    // null instead of the wrong kind. GetModelById does not find the obstacle by its config id
    // either, though it does find the home by its own.
    EXPECT_EQ(ModelCtrl::FindModelByCellAndType(cell, ModelType::Obstacle), obstacle);
    EXPECT_FALSE(ModelCtrl::FindModelByCellAndType(cell, ModelType::Animal));
    EXPECT_FALSE(ModelCtrl::FindModelByCellAndType(cell, ModelType::Decorate));
    EXPECT_FALSE(ModelCtrl::GetModelById(2302010));
    EXPECT_FALSE(ModelCtrl::GetModelById(2302001));
    EXPECT_FALSE(ModelCtrl::FindNpcModelByClickArea({0, 0}));
    EXPECT_FALSE(ModelCtrl::GetHarvestFruit({0, 0}, 2103001));
    EXPECT_FALSE(ModelCtrl::GetHarvestField());
    EXPECT_FALSE(ModelCtrl::GetFruitTreeByObjId(0));
}

TEST_F(ModelCtrlTest, InitAgainKeepsTheLayersAndTheirModels) {
    BaseModel* deco = Place(2104001, 20, 20);
    // Init may be called again on a running farm. It must neither add layers to the seven nor drop
    // what is filed in them.
    ModelCtrl::Init();
    ModelCtrl::Init();
    EXPECT_EQ(ModelCtrl::RenderLayerCount(), 7u);
    EXPECT_EQ(ModelCtrl::GetLayerModels(5), (ModelCtrl::ModelList{deco}));
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Decorate), (ModelCtrl::ModelList{deco}));
}

TEST_F(ModelCtrlTest, TheCullingPassHidesWhatLeavesTheViewAndShowsWhatComesBack) {
    BaseModel* near = Place(2104001, 0, 10);   // at (600, 300)
    BaseModel* far = Place(2104001, 40, 10);   // at (3000, -900)
    BaseModel* never = Place(2104007, 40, 12, 2, 2);  // no extents
    // The view is 1334 by 750 around the given centre, so here it spans x from -67 to 1267. The
    // model at x 3000 lies outside and is hidden. The one without extents is just as far away but
    // stays active, as the pass has nothing to measure it by.
    ModelCtrl::ModelInScreenCheck({600, 300}, {1334, 750});
    EXPECT_TRUE(near->m_tObj->ActiveSelf());
    EXPECT_FALSE(far->m_tObj->ActiveSelf());
    EXPECT_FALSE(far->m_isShow);
    EXPECT_TRUE(never->m_tObj->ActiveSelf());
    ModelCtrl::ModelInScreenCheck({3000, -900}, {1334, 750}, true);
    EXPECT_FALSE(near->m_tObj->ActiveSelf());
    EXPECT_TRUE(far->m_tObj->ActiveSelf());
    EXPECT_TRUE(far->m_isShow);

    // The guide's order-board stage shows layer 3 whatever the flags say.
    BaseModel* left = Place(2104001, -20, 0);
    left->m_tObj->SetActive(false);
    left->m_isShow = false;
    // Activates the scene object but leaves m_isShow as it was, so the two may disagree after this
    // call.
    ModelCtrl::ShowLayer3Model();
    EXPECT_TRUE(left->m_tObj->ActiveSelf());
    EXPECT_FALSE(left->m_isShow);
}

TEST_F(ModelCtrlTest, ADecorationBindsTheServerIdOfItsPlacingRequest) {
    BaseModel* deco = ModelCtrl::CreateModel(FarmBuilder::MakeObject(2104001), 2104001, MapRect::New(20, 20, 1, 1), 0,
                                             5, true);
    // The decoration carries index 5. A reply for index 4 must leave its id at 0 and stay silent,
    // as the sound confirms a binding and not the arrival of a reply.
    ModelCtrl::SetDecorateObjidByIndex(4, 800);
    EXPECT_EQ(deco->objId, 0);
    EXPECT_TRUE(Played().empty());
    ModelCtrl::SetDecorateObjidByIndex(5, 801);
    EXPECT_EQ(deco->objId, 801);
    EXPECT_EQ(Played(), (std::vector<std::string>{"sound_pay"}));
}

TEST_F(ModelCtrlTest, ABlastIsHeardAlsoWithoutOresWhileABindingThatFindsNoModelIsSilent) {
    // An empty ore list still gives exactly one clip: the sound belongs to the blast, not to the
    // ores.
    ModelCtrl::AddMinerals({});
    ASSERT_EQ(SoundService::Played().size(), 1u);
    EXPECT_EQ(SoundService::Played().front().clip, "sound_mine");

    // On a farm without models no binding matches: no "sound_pay", nothing returned.
    SoundService::ClearPlayed();
    ModelCtrl::SetHabitatSerIdByIndex(5, 900);
    ModelCtrl::SetAnimalObjIdByIndex(5, 901);
    ModelCtrl::SetDecorateObjidByIndex(5, 902);
    EXPECT_EQ(ModelCtrl::SetFruitTreeObjId(5, 903), nullptr);
    EXPECT_TRUE(SoundService::Played().empty());
}

// Children of a tinted object: a skeleton "model" and an image "shadow", both half transparent,
// a child "bare" with neither, and a construction site's "Building".
constexpr const char* kTinted =
    R"({"name": "model", "components": [{"type": "SkeletonAnimator", "color": [1, 1, 1, 0.5]}]},)"
    R"({"name": "shadow", "components": [{"type": "Image", "color": [1, 1, 1, 0.5]}]}, {"name": "bare"},)"
    R"({"name": "Building", "components": [{"type": "SkeletonAnimator"}]})";

// The child and its skeleton must exist, since neither result is checked before use. The same
// holds for ImageColor and its image.
Color SkeletonColor(const BaseModel* m, const char* child) {
    return m->m_tObj->Find(child)->GetComponent<SkeletonAnimator>()->color;
}
Color ImageColor(const BaseModel* m, const char* child) { return m->m_tObj->Find(child)->GetComponent<Image>()->color; }

TEST_F(ModelCtrlTest, SelectionTintsTheConfiguredPartsOrTheConstructionSiteAndKeepsTheirAlpha) {
    BaseModel* deco = Place(2104008, 20, 20, 1, 1, false, kTinted);
    ModelCtrl::SetModelTouchColor(deco);
    ASSERT_TRUE(deco->colorChangeParts);
    // Four names are configured but two parts are found: "missing" has no child and "bare" has
    // neither a skeleton nor an image, and both are skipped without an error.
    EXPECT_EQ(deco->colorChangeParts->size(), 2u);
    // The tint replaces red, green and blue and leaves the alpha of 0.5 alone. Clearing puts the
    // colours back to 1 and again keeps the alpha.
    EXPECT_EQ(SkeletonColor(deco, "model"), (Color{0.6f, 0.6f, 0.6f, 0.5f}));
    EXPECT_EQ(ImageColor(deco, "shadow"), (Color{0.6f, 0.6f, 0.6f, 0.5f}));
    EXPECT_EQ(SkeletonColor(deco, "Building"), Color::White()) << "the config names its parts";
    ModelCtrl::ClearModelTouchColor(deco);
    EXPECT_EQ(SkeletonColor(deco, "model"), (Color{1, 1, 1, 0.5f}));

    // No configured parts: the construction site's skeleton; neither: nothing.
    BaseModel* site = Place(2104009, 22, 20, 1, 1, false, kTinted);
    ModelCtrl::SetModelTouchColor(site);
    EXPECT_EQ(SkeletonColor(site, "Building"), (Color{0.6f, 0.6f, 0.6f, 1}));
    EXPECT_EQ(SkeletonColor(site, "model"), (Color{1, 1, 1, 0.5f}));
    // This object has no configured parts and no "Building" child, so the selection finds nothing
    // to tint, even though a child named "model" is there.
    BaseModel* plain = Place(2104009, 24, 20, 1, 1, false, R"({"name": "model", "components": [{"type": "Image"}]})");
    ModelCtrl::SetModelTouchColor(plain);
    EXPECT_EQ(ImageColor(plain, "model"), Color::White());

    // A wasteland's selection clears to its own purple.
    const BuildingRecord* config = BuildingInfo::GetItemInfoById(2303001);
    BaseModel* land = ModelCtrl::CreateWastelandModel(FarmBuilder::MakeObject(2303001, kTinted), 2303001,
                                                      MapRect::New(20, 30, 8, 8), 901, config, nullptr);
    // A part is a pair of skeleton and image, with null for the one it lacks. The parts are set by
    // hand here so that clearing has an image to colour.
    land->SetColorChangeParts({{nullptr, land->m_tObj->Find("shadow")->GetComponent<Image>()}});
    ModelCtrl::ClearModelTouchColor(land);
    EXPECT_EQ(ImageColor(land, "shadow"), (Color{0.55f, 0.18f, 0.6f, 0.5f}));
}

TEST_F(ModelCtrlTest, TheDragPulseRisesAndFallsByTwoAFrameAndOneStartReplacesTheLast) {
    BaseModel* deco = Place(2104008, 20, 20, 1, 1, false, kTinted);
    // Reads green because red stays at 1 while the place is blocked, so green shows the pulse in
    // both states. Scaling by 255 gives the units in which the pulse moves.
    auto level = [&] { return SkeletonColor(deco, "model").g * 255; };
    ModelCtrl::PlayModelDraggingAnim(nullptr, deco);
    EXPECT_NEAR(level(), 182, 1e-3);
    // The pulse makes the parts opaque, unlike a selection tint, which keeps their alpha of 0.5.
    EXPECT_EQ(SkeletonColor(deco, "model").a, 1);
    EXPECT_NEAR(SkeletonColor(deco, "Building").g * 255, 182, 1e-3) << "the site's skeleton joins the parts";
    // From 182, 35 frames of 2 each reach 252, the upper turning point. The next frame already
    // falls to 250.
    HostLoop::StepFrames(35);
    EXPECT_NEAR(level(), 252, 1e-3);
    HostLoop::StepFrames(1);
    EXPECT_NEAR(level(), 250, 1e-3);

    // Blocked at 240 while rising: red-tinted 242, then down to 98 and up again.
    ModelCtrl::StopModelDraggingAnim();
    ModelCtrl::PlayModelDraggingAnim(nullptr, deco);
    // 182 + 29 * 2 = 240, still rising. The place then becomes blocked, and the next step goes to
    // 242 before the pulse turns. 72 frames down take off 144 and reach 98, the lower turning
    // point while blocked.
    HostLoop::StepFrames(29);
    ASSERT_NEAR(level(), 240, 1e-3);
    ModelCtrl::SetDraggingLandAvailable(false);
    HostLoop::StepFrames(1);
    EXPECT_NEAR(level(), 242, 1e-3);
    EXPECT_EQ(SkeletonColor(deco, "model").r, 1);
    HostLoop::StepFrames(72);
    EXPECT_NEAR(level(), 98, 1e-3);
    HostLoop::StepFrames(1);
    EXPECT_NEAR(level(), 100, 1e-3);

    // A stop and a start in one frame: one pulse, still 2 a frame, red as the last drag ended.
    ModelCtrl::StopModelDraggingAnim();
    EXPECT_EQ(SkeletonColor(deco, "model"), Color::White());
    EXPECT_EQ(ImageColor(deco, "shadow"), Color::White()) << "opaque, whatever its alpha was";
    ModelCtrl::PlayModelDraggingAnim(nullptr, deco);
    // Two pulses running at once would move the level by 4 a frame, so the steps from 182 to 180
    // and on to 178 prove that the stopped one is gone. The blocked state is not cleared by a
    // stop, which is why red is still 1.
    HostLoop::StepFrames(1);
    EXPECT_NEAR(level(), 180, 1e-3);  // 182 on a blocked place turns, then falls
    HostLoop::StepFrames(1);
    EXPECT_NEAR(level(), 178, 1e-3);
    EXPECT_EQ(SkeletonColor(deco, "model").r, 1);

    // The shop's preview object, named by its config id, and destroyed before the stop.
    ModelCtrl::StopModelDraggingAnim();
    // The blocked flag outlives a stop, so it has to be put back by hand before the next drag.
    ModelCtrl::SetDraggingLandAvailable(true);
    SceneObject* preview = FarmBuilder::MakeObject(2104008, kTinted);
    ModelCtrl::PlayModelDraggingAnim(preview, nullptr);
    EXPECT_NEAR(preview->Find("shadow")->GetComponent<Image>()->color.g * 255, 182, 1e-3);
    // The pulse loses its target while it is running. The following frames and the stop must cope
    // with that, and the pulse must still count as ended.
    SceneGraph::Destroy(preview);
    HostLoop::StepFrames(2);
    ModelCtrl::StopModelDraggingAnim();
    EXPECT_FALSE(ModelCtrl::IsPlayDragModelAnim());
}

// Every reply binding: the first model of its kind that carries the index takes what the reply
// returns and its sound plays; any other index binds nothing and plays nothing.
TEST_F(ModelCtrlTest, EachReplyBindsTheFirstModelOfItsKindCarryingItsIndex) {
    // One row for each binding call: how to make a model that carries an index, how to send the
    // reply, how to see that it arrived, and the clip it plays. A null make leaves just the checks
    // that need no model.
    struct Binding {
        const char* op;
        std::function<BaseModel*(std::int64_t index)> make;  // null: the kind is not built yet
        std::function<void(std::int64_t index)> bind;
        std::function<bool(const BaseModel&)> bound;
        const char* sound;  // "" for none
    };
    // Returns a maker with the config id and the place fixed, which leaves the index open. It
    // captures by copy because it is used after this call has returned.
    auto model = [](std::int64_t id, int x, int y, int w, int h) {
        return [=](std::int64_t index) {
            return ModelCtrl::CreateModel(FarmBuilder::MakeObject(id), id, MapRect::New(x, y, w, h), 0, index, false);
        };
    };
    int n = 0;
    // Reads n through a reference at the time a model is made, not when the table is built. The
    // loop raises n first, so row 1 builds at base + 3 and row 5 at base + 15.
    auto at = [&n](int base) { return base + 3 * n; };
    const std::vector<Binding> rows = {
        {"SetHabitatSerIdByIndex", [&](auto i) { return model(2101001, at(20), 20, 2, 2)(i); },
         [](auto i) { ModelCtrl::SetHabitatSerIdByIndex(i, 700); }, [](const BaseModel& m) { return m.objId == 700; },
         "sound_pay"},
        {"SetCropTreeExtraReward", [&](auto i) { return model(3105001, at(20), 30, 2, 2)(i); },
         [](auto i) { ModelCtrl::SetCropTreeExtraReward(i, {{10003, 5}}); },
         [](const BaseModel& m) {
             const auto& r = static_cast<const CropTreeModel&>(m).m_extraReward;
             return r && r->size() == 1 && r->front().id == 10003 && r->front().count == 5;
         },
         ""},
        {"SetDecorateObjidByIndex", [&](auto i) { return model(2104001, at(20), 40, 1, 1)(i); },
         [](auto i) { ModelCtrl::SetDecorateObjidByIndex(i, 701); }, [](const BaseModel& m) { return m.objId == 701; },
         "sound_pay"},
        {"SetAnimalObjIdByIndex", [&](auto i) { return model(2202001, at(20), 50, 1, 1)(i); },
         [](auto i) { ModelCtrl::SetAnimalObjIdByIndex(i, 702); }, [](const BaseModel& m) { return m.objId == 702; },
         "sound_pay"},
        {"SetAnimalExtraReward", [&](auto i) { return model(2202001, at(20), 52, 1, 1)(i); },
         [](auto i) { ModelCtrl::SetAnimalExtraReward(i, {{10002, 30}}); },
         [](const BaseModel& m) {
             const auto& r = static_cast<const AnimalModel&>(m).m_extraReward;
             return r && r->size() == 1 && r->front().id == 10002 && r->front().count == 30;
         },
         ""},
        {"SetMillSerIdByIndex", nullptr, [](auto i) { ModelCtrl::SetMillSerIdByIndex(i, 703); }, nullptr, ""},
        {"SetPeocessTaskInfoByIndex", nullptr, [](auto i) { ModelCtrl::SetPeocessTaskInfoByIndex(i, 0, 77); }, nullptr, ""},
        {"SetFruitTreeObjId", nullptr, [](auto i) { EXPECT_EQ(ModelCtrl::SetFruitTreeObjId(i, 704), nullptr); }, nullptr, ""},
        {"SetFruitTreeFruits", nullptr, [](auto i) { ModelCtrl::SetFruitTreeFruits(i, {{1, 2203001, 5}}); }, nullptr, ""},
    };
    for (const Binding& row : rows) {
        SCOPED_TRACE(row.op);
        ++n;
        // Models from earlier rows stay registered, so the indices must not collide. For the nine
        // rows the index runs from 41 to 49, the unmatched one from 91 to 99, and the third
        // model's starts at 141. This also keeps the two animal rows apart.
        const std::int64_t index = 40 + n;
        BaseModel* first = row.make ? row.make(index) : nullptr;
        // Carries the same index as the first, to show that a binding stops at the first match
        // instead of filling every model.
        BaseModel* second = row.make ? row.make(index) : nullptr;
        BaseModel* other = row.make ? row.make(index + 100) : nullptr;
        if (row.make) {
            ASSERT_TRUE(first && second && other);
        }

        SoundService::ClearPlayed();
        PlatformLog::ClearCaptured();
        row.bind(index + 50);  // no model carries it
        EXPECT_TRUE(Played().empty());
        // A reply that finds no model is logged with the call's name and index. The text stops
        // before the closing bracket because some calls log further arguments.
        EXPECT_TRUE(PlatformLog::Contains("ModelCtrl." + std::string(row.op) + "(" + std::to_string(index + 50)));
        for (BaseModel* m : {first, second, other}) {
            if (m) {
                EXPECT_FALSE(row.bound(*m));
            }
        }

        // Also sent for rows without a maker, where it just has to pass without a match.
        row.bind(index);
        if (!row.make) continue;
        EXPECT_TRUE(row.bound(*first));
        EXPECT_FALSE(row.bound(*second));
        EXPECT_FALSE(row.bound(*other));
        // An empty clip name means the expected list is empty, so a binding without a sound is
        // checked for silence too.
        EXPECT_EQ(Played(), *row.sound ? std::vector<std::string>{row.sound} : std::vector<std::string>{});
    }
}

// A model that notes its tick.
class TickRecorder : public BaseModel {
public:
    // Has no scene object and no building record, which is enough for a model that is just ticked.
    // The log belongs to the caller and has to outlive the last tick.
    TickRecorder(ModelType kind, std::string name, std::vector<std::string>* log)
        : BaseModel(nullptr, 0, MapRect::New(0, 0, 1, 1), kind, nullptr, 0, 0, 0), m_name(std::move(name)), m_log(log) {}
    void UpdateStatus(std::int64_t now) override { m_log->push_back(m_name + "@" + std::to_string(now)); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

TEST_F(ModelCtrlTest, TheTickUpdatesCropsAnimalsWorkshopsAndTreesInThatOrderEachInRegistryOrder) {
    std::vector<std::string> log;
    using L = ModelCtrl::List;
    // Registered in the reverse of the expected tick order, so the result cannot come from the
    // order of registration. Two rounds put two models in each list, which shows the order within
    // a list.
    const std::pair<L, ModelType> kinds[] = {{L::FruitTree, ModelType::FruitTree}, {L::Mill, ModelType::Mill},
                                             {L::Animal, ModelType::Animal}, {L::CropTree, ModelType::CropTree}};
    for (int round = 1; round <= 2; ++round)
        for (auto [list, kind] : kinds) {
            const std::string name = std::to_string(static_cast<int>(kind)) + "." + std::to_string(round);
            // The registry takes ownership, and the recorders stay in it until TearDown, after the
            // local log is gone. No tick may run in between.
            ModelCtrl::AdoptModel(std::make_unique<TickRecorder>(kind, name, &log), list);
        }
    // The update raises the time by one before it ticks the models, so they see 501. In the names
    // the first number is the kind: 1 for crops, 3 for animals, 5 for workshops and 9 for trees.
    TimerCtrl::SetCurTime(500);
    TimerCtrl::TimerUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"1.1@501", "1.2@501", "3.1@501", "3.2@501", "5.1@501", "5.2@501",
                                             "9.1@501", "9.2@501"}));
    TimerCtrl::Reset();
}

TEST_F(ModelCtrlTest, TheGuideFindsTheFrontmostPlantedAndEmptyFields) {
    auto field = [](int x, int y) {
        return static_cast<HabitatModel*>(ModelCtrl::CreateModel(
            FarmBuilder::MakeObject(2101001, R"({"name": "Root"}, {"name": "MovePoints", "children": [{"name": "1"}]})"),
            2101001, MapRect::New(x, y, 2, 2), 0, 0, false));
    };
    // A crop takes the field's own rectangle and then has to be attached to the field. Creating it
    // on the same cells alone does not plant it.
    auto plant = [](HabitatModel* f) {
        BaseModel* crop = ModelCtrl::CreateModel(FarmBuilder::MakeObject(3105001), 3105001, f->rect, 0, 0, false);
        return f->AddDependModel(crop, 0);
    };
    EXPECT_EQ(ModelCtrl::GetHarvestField(), nullptr);
    HabitatModel* a = field(3, 10);
    HabitatModel* b = field(-2, 10);
    HabitatModel* empty = field(20, 20);
    ASSERT_TRUE(plant(a) && plant(b));
    // The choice does not follow the draw weight: the doubled weight of a is -16 and that of b is
    // -24, yet b is taken. The two share a row and b has the lower column.
    EXPECT_EQ(ModelCtrl::GetHarvestField(), b);
    HabitatModel* c = field(3, 14);
    ASSERT_TRUE(plant(c));
    // Fields b and c have the same doubled weight, -24, and c stands on the higher row. The empty
    // field at (20, 20) lies on a higher row still, but has no crop and is passed over here.
    EXPECT_EQ(ModelCtrl::GetHarvestField(), c);
    EXPECT_EQ(ModelCtrl::GetEmptyField(), empty);
}

}  // namespace
