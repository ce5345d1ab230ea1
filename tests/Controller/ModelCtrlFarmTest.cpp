// The demo farm through the farm build, on the repository's assets: pools, tables, prefabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Model/CropTreeModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/ObstacleModel.h"
#include "Support/FarmBuilder.h"
#include "User/PlayerFixture.h"
#include "User/UserInfo.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/PoolService.h"
#include "platform/SceneGraph.h"
#include "platform/TweenService.h"

namespace {

// Base for the demo farm tests. SetUp loads the assets, puts up the scene and decodes the farm,
// but builds nothing: each test decides when to call FarmBuilder::Build, and several call it again
// with an empty farm to play a farm switch.
class ModelCtrlFarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        // Assets come first because the scene and the records refer to them. A fatal assertion
        // here ends SetUp and skips the test body, while TearDown still runs.
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        FarmBuilder::SetUpScene(FarmBuilder::DemoSceneNodes());
        std::string error;
        auto player = PlayerFixture::LoadDemoPlayer(FARM_SOURCE_DIR "/assets", &error);
        ASSERT_TRUE(player) << error;
        farm = UserInfo::DecodeFarmData(player->farmdata());
        // With few or no records the loops over the farm would pass without checking much, so at
        // least six are demanded.
        ASSERT_GT(farm.buildings.size(), 5u);
    }
    void TearDown() override {
        // Reset runs while the log is still captured, so messages it causes stay out of the test
        // output.
        FarmBuilder::Reset();
        PlatformLog::StopCapture();
    }
    static const BuildingRecord* Config(std::int64_t id) { return BuildingInfo::GetItemInfoById(id); }
    // The kinds for which a model is expected on the record's land. Records of other kinds get the
    // placement checks alone, and their land must stay available.
    static bool Built(DataKind kind) {
        return kind == DataKind::Decorate || kind == DataKind::Obstacle || kind == DataKind::Mill ||
               kind == DataKind::FruitTree || kind == DataKind::Habitat;
    }
    FarmData farm;
};

TEST_F(ModelCtrlFarmTest, EveryRecordIsFiledAndEachFootprintPassesThePlacementTestAgainstTheOthers) {
    FarmBuilder::Build(farm);
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::SceneBuilding).size(), 6u);  // the mine and selling area among them
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Decorate).size(), 10u);
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Obstacle).size(), 2u);

    // Holds the footprints of the records already visited. Each new one is compared with these
    // before it is added, so every pair is tested once and no rectangle is compared with itself.
    std::vector<MapRect> footprints;
    for (const auto& record : farm.buildings) {
        const BuildingRecord* config = Config(record->base.buildingId);
        ASSERT_TRUE(config) << record->base.buildingId;
        if (config->kind == DataKind::Wasteland) continue;  // a locked parcel of the scene, not placed
        MapRect rect = MapRect::New(record->x, record->y, config->width, config->height);
        // A rotated piece keeps its corner and swaps its sides: a 4 x 2 config at rotate 1 takes 2
        // x 4 cells. The overlap and lookup checks below need this turned size, as the model's own
        // rect is turned too.
        if (record->rotate == 1) rect.SetSize(rect.height, rect.width);
        SCOPED_TRACE(::testing::Message() << config->id << " at " << rect.x << "," << rect.y);
        // Placed kinds file by where they stand, and none stands on the road rows.
        EXPECT_GT(config->scene_layer, 0);
        EXPECT_LT(config->scene_layer, 100);
        EXPECT_NE(ModelCtrl::PlacementZoneLayer(rect.x, rect.y), 0);
        EXPECT_TRUE(config->dist_check && config->dist_check->size() == 4u);
        for (const MapRect& other : footprints) EXPECT_FALSE(rect.Overlaps(other));
        footprints.push_back(rect);
        if (!Built(config->kind)) {
            EXPECT_TRUE(ModelCtrl::CheckLandAvailable(rect));
            continue;
        }
        // A 1 x 1 probe on the corner cell is enough to find the model, whatever the size of its
        // footprint.
        BaseModel* model = ModelCtrl::FindModelByCell(MapRect::New(rect.x, rect.y, 1, 1));
        ASSERT_TRUE(model);
        EXPECT_EQ(model->objId, record->base.objId);
        EXPECT_EQ(model->rect, rect);
        EXPECT_EQ(model->m_tObj->Name(), std::to_string(config->id));
        const int layer = ModelCtrl::GetModelLayer(*model);
        EXPECT_EQ(model->m_tObj->Parent(), FarmBuilder::Layer(layer));
        // The same rectangle gives opposite answers: the plain check is refused because the model
        // itself stands there, while the move check is told which model is moving and must not
        // count it as an obstacle.
        EXPECT_FALSE(ModelCtrl::CheckLandAvailable(rect));
        EXPECT_TRUE(ModelCtrl::CheckMoveLandAvailable(rect, model));
    }
    for (int layer : {3, 5, 7}) {
        // Depth weights in the order of the container's children. The inner loop finds the model
        // that owns each child, and children without a model add nothing.
        std::vector<int> weights;
        SceneObject* container = FarmBuilder::Layer(layer);
        for (std::size_t i = 0; i < container->ChildCount(); ++i)
            for (BaseModel* m : ModelCtrl::GetLayerModels(layer))
                if (m->m_tObj == container->Child(i)) weights.push_back(ModelCtrl::DepthWeight2(m->rect));
        // Guards the sort check: a model whose object hangs under another parent would be missing
        // from the weights, and the shorter list could still be sorted.
        EXPECT_EQ(weights.size(), ModelCtrl::GetLayerModels(layer).size());
        // Equal neighbours are accepted, so 3, 5, 5, 8 passes and 3, 8, 5 fails.
        EXPECT_TRUE(std::is_sorted(weights.begin(), weights.end())) << layer;
    }
}

// The demo farm is not built here, so none of its placed records can be the cause of a refusal.
TEST_F(ModelCtrlFarmTest, AZoneCrossingFootprintIsRefusedByTheNoBuildAreas) {
    // Across the river band (columns -12..-9: layers 3 and 5), across the road (rows 3..7).
    for (MapRect crossing : {MapRect::New(-9, 10, 4, 1), MapRect::New(20, 3, 1, 5), MapRect::New(-1, 2, 2, 3)})
        EXPECT_FALSE(ModelCtrl::CheckLandAvailable(crossing)) << crossing.x << "," << crossing.y;
    // The largest placed footprint (4 x 4) fits on either side.
    EXPECT_TRUE(ModelCtrl::CheckLandAvailable(MapRect::New(-11, 10, 4, 4)));
    // This piece starts on row 7, a row the refused (20, 3, 1, 5) also takes in: standing at the
    // edge of the road is allowed, spanning it is not.
    EXPECT_TRUE(ModelCtrl::CheckLandAvailable(MapRect::New(3, 7, 4, 4)));
    EXPECT_TRUE(ModelCtrl::CheckLandAvailable(MapRect::New(12, 0, 4, 4)));
}

TEST_F(ModelCtrlFarmTest, ObstaclesShowTheirLookWithinASecondUnlessDroppedFirst) {
    FarmBuilder::Build(farm);
    const auto& obstacles = ModelCtrl::GetList(ModelCtrl::List::Obstacle);
    ASSERT_EQ(obstacles.size(), 2u);
    // Both looks are switched off first, so an active "model" node later on can come only from the
    // delayed display.
    for (BaseModel* m : obstacles) m->m_tObj->Find("model")->SetActive(false);
    // The front and back entries are picked before RemoveModel changes the list, and the object is
    // saved as well because the later steps work on it without going through the removed model.
    BaseModel* cleared = obstacles.front();
    SceneObject* clearedObject = cleared->m_tObj;
    BaseModel* kept = obstacles.back();
    static_cast<ObstacleModel*>(cleared)->ShowClearModel();
    ModelCtrl::RemoveModel(cleared);
    // The despawn is delayed by 5 seconds. The first advance stops at 1.1, when the look is due
    // but the object has not yet been returned; the second brings the total to 6.1, past the
    // delay.
    PoolCtrl::DespawnObject(clearedObject, 5);
    HostLoop::AdvanceSeconds(1.1);
    EXPECT_TRUE(kept->m_tObj->Find("model")->ActiveSelf());
    // The removed obstacle must not get its look from a display that was still pending when it was
    // dropped.
    EXPECT_FALSE(clearedObject->Find("model")->ActiveSelf());
    HostLoop::AdvanceSeconds(5);
    EXPECT_FALSE(clearedObject->ActiveSelf());  // back in its pool
    EXPECT_EQ(clearedObject->Parent(), PoolCtrl::PoolRoot());
}

TEST_F(ModelCtrlFarmTest, AFarmSwitchReturnsEveryObjectToItsPoolAndKeepsTheFixedParts) {
    FarmBuilder::Build(farm);
    // The objects are collected before the next build, since the models that point to them go away
    // with the old farm.
    std::vector<SceneObject*> objects;
    for (auto list : {ModelCtrl::List::Decorate, ModelCtrl::List::Obstacle, ModelCtrl::List::Mill,
                      ModelCtrl::List::FruitTree})
        for (BaseModel* m : ModelCtrl::GetList(list)) objects.push_back(m->m_tObj);
    // Ten decorations and two obstacles leave four for the mills and fruit trees together.
    ASSERT_EQ(objects.size(), 16u);

    FarmBuilder::Build(FarmData{});  // a farm without buildings
    for (SceneObject* o : objects) {
        EXPECT_FALSE(o->ActiveSelf()) << o->Name();
        EXPECT_EQ(o->Parent(), PoolCtrl::PoolRoot()) << o->Name();
    }
    for (const char* pool : {"DecoratePool", "ObstaclePool"})
        for (const char* prefab : {"DecoWindmill", "DecoLogcabin", "DecoWoodenfence", "DecoPond", "Obstacle1", "Obstacle2"})
            if (SpawnPool* p = PoolService::Find(pool)) {
                // Both pools are asked for all six names, also those that belong to the other
                // pool, where the count is zero anyway. A pool that is not found is skipped.
                EXPECT_EQ(p->SpawnedCount(prefab), 0u) << prefab;
            }
    // The connection and screen check lists hold models that are filed elsewhere too, so they must
    // be emptied along with the main lists or they would keep pointing to dropped models.
    for (auto list : {ModelCtrl::List::Decorate, ModelCtrl::List::Obstacle, ModelCtrl::List::Mill,
                      ModelCtrl::List::FruitTree, ModelCtrl::List::Connect1, ModelCtrl::List::Connect2,
                      ModelCtrl::List::ScreenCheck})
        EXPECT_TRUE(ModelCtrl::GetList(list).empty());
    // The six fixed buildings survive the switch. The layer counts that follow, 2 + 3 + 1, account
    // for all of them, so none is filed twice or left out.
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::SceneBuilding).size(), 6u);
    // Only the fixed buildings are left, each in the layer of where it stands.
    EXPECT_EQ(ModelCtrl::GetLayerModels(2).size(), 2u);
    EXPECT_EQ(ModelCtrl::GetLayerModels(3).size(), 3u);
    EXPECT_EQ(ModelCtrl::GetLayerModels(4).size(), 1u);
    for (int layer : {5, 7}) EXPECT_TRUE(ModelCtrl::GetLayerModels(layer).empty());

    // The same farm again: the pooled objects come back.
    FarmBuilder::Build(farm);
    EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Decorate).size(), 10u);
    HostLoop::StepFrames(1);  // the dropped models go at the end of the pass
}

TEST_F(ModelCtrlFarmTest, FieldsCarryTheirRecordedCropsAndThePenItsFootprint) {
    FarmBuilder::Build(farm);
    // The positions matter below: entries 0 and 1 are the planted fields and entry 3 is the pen.
    // The casts are unchecked, so the sizes are asserted before any entry is used.
    const auto& habitats = ModelCtrl::GetList(ModelCtrl::List::Habitat);
    ASSERT_EQ(habitats.size(), 4u);  // three fields and the cow pasture
    const auto& crops = ModelCtrl::GetList(ModelCtrl::List::CropTree);
    ASSERT_EQ(crops.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto* field = static_cast<HabitatModel*>(habitats[static_cast<std::size_t>(i)]);
        ASSERT_EQ(field->GetDependModels().size(), 1u);
        auto* crop = static_cast<CropTreeModel*>(field->GetDependModels().front());
        // A crop is reachable in two ways, from its field and from the crop list, and both must
        // give the same model. The crops are listed in the order of their fields.
        EXPECT_EQ(crop, crops[static_cast<std::size_t>(i)]);
        EXPECT_EQ(crop->objId, 5001 + i);
        // The crop takes over the field's footprint, while its object hangs under the field's
        // dependRoot and not directly in a scene layer.
        EXPECT_EQ(crop->rect, field->rect);
        EXPECT_EQ(crop->m_tObj->Parent(), field->dependRoot);
        EXPECT_EQ(crop->index, 0);
    }
    auto* second = static_cast<CropTreeModel*>(crops[1]);
    // Asserted before it is read in the next line; the first crop has no extra reward, which shows
    // that the value belongs to the single crop.
    ASSERT_TRUE(second->m_extraReward);
    EXPECT_EQ(second->m_extraReward->front().id, 3107001);
    EXPECT_FALSE(static_cast<CropTreeModel*>(crops[0])->m_extraReward);
    // The first two fields carry crops, which leaves 1003 as the empty one.
    EXPECT_EQ(ModelCtrl::GetEmptyField()->objId, 1003);
    EXPECT_EQ(ModelCtrl::GetHarvestField()->objId, 1001);  // both on row 8: the smaller column
    auto* pen = static_cast<HabitatModel*>(habitats[3]);
    EXPECT_EQ(pen->m_rotate, 1);
    EXPECT_EQ(pen->MovePoints().size(), 16u);
    ASSERT_EQ(pen->GetDependModels().size(), 2u);  // its two cows
    for (const BaseModel* cow : pen->GetDependModels()) {
        EXPECT_EQ(cow->mType, ModelType::Animal);
        EXPECT_EQ(cow->m_tObj->Parent(), pen->dependRoot);
    }

    // Recycled with the farm: the crops' objects go back to their pool with the fields'.
    SceneObject* cropObject = crops[0]->m_tObj;
    // Taken before the rebuild, as the pen and its cows belong to the farm that is about to be
    // dropped.
    SceneObject* cowObject = pen->GetDependModels().front()->m_tObj;
    FarmBuilder::Build(FarmData{});
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Animal).empty());
    EXPECT_EQ(cowObject->Parent(), PoolCtrl::PoolRoot());
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::CropTree).empty());
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Habitat).empty());
    EXPECT_EQ(cropObject->Parent(), PoolCtrl::PoolRoot());
    HostLoop::AdvanceSeconds(2.1);  // the scene's culling check after each build
    // The total is compared, not the count of a single model, so a coroutine left behind by any
    // dropped model upsets the equation. CountOf gives the share of the home, and the 1 is the
    // cloud drift.
    EXPECT_EQ(CoroutineRunner::Count(), CoroutineRunner::CountOf(ModelCtrl::FindSceneModelById(2301001)) + 1)
        << "no look or walk of the old farm is left, only the home's idle loop and the cloud drift";
}

}  // namespace

namespace {

// Farm records of the given (config id, x, y), server ids from 1.
FarmData Pieces(std::initializer_list<std::tuple<std::int64_t, int, int>> pieces) {
    // The rotation is not set here and keeps its default; farms that need one are made by
    // OneTurned.
    FarmData farm;
    std::int64_t objId = 0;
    for (auto [id, x, y] : pieces) {
        auto record = std::make_unique<PlacedBuilding>();
        record->base = {++objId, id, 0};
        record->x = x;
        record->y = y;
        farm.buildings.push_back(std::move(record));
    }
    return farm;
}

// The joints a fence piece at the cell shows: "R" model_right, "L" model_left.
std::string Joints(CellCoord cell, std::int64_t id = 2104007) {
    // The right joint is written first, so a piece that shows both gives "RL". Pieces of another
    // config are passed over even on the same cell, so their id has to be given.
    for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Connect1))
        if (m->id == id && m->rect.x == cell.x && m->rect.y == cell.y)
            return std::string(m->m_tObj->Find("model_right")->ActiveSelf() ? "R" : "") +
                   (m->m_tObj->Find("model_left")->ActiveSelf() ? "L" : "");
    // Differs from the empty string, which stands for a piece without joints. A missing piece
    // therefore fails a test that expects "".
    return "none";
}

// Gives the number of the first active "model_k" node. Zero means that no piece is at the cell or
// that none of its sixteen shapes is active.
int WaterShape(CellCoord cell) {
    for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Connect2))
        if (m->rect.x == cell.x && m->rect.y == cell.y)
            for (int k = 1; k <= 16; ++k)
                if (m->m_tObj->Find("model_" + std::to_string(k))->ActiveSelf()) return k;
    return 0;
}

// Needs both the model's flag and its object to be on. An unknown id also gives false, so the
// caller first asserts that the parcels are listed.
bool Shown(std::int64_t objId) {
    for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Wasteland))
        if (m->objId == objId) return m->m_isShow && m->m_tObj->ActiveSelf();
    return false;
}

}  // namespace

TEST_F(ModelCtrlFarmTest, TheDemoFarmShowsItsLockedParcelsItsJoinedFenceAndItsPond) {
    // The parcels are part of the scene and are listed before any farm is built; a build changes
    // whether they show.
    ASSERT_EQ(ModelCtrl::GetList(ModelCtrl::List::Wasteland).size(), 6u);
    for (int round = 0; round < 2; ++round) {  // again after a farm switch, on pooled objects
        SCOPED_TRACE(round);
        FarmBuilder::Build(farm);
        for (std::int64_t objId : {901, 902}) EXPECT_FALSE(Shown(objId)) << objId;
        for (std::int64_t objId : {903, 904, 905, 906}) EXPECT_TRUE(Shown(objId)) << objId;
        EXPECT_EQ(FarmBuilder::WallMismatches(), "");
        // The count follows the locked parcels beside a wall: two locked neighbours give 2, two
        // open ones give 0.
        EXPECT_EQ(ModelCtrl::GetWallReference(36), 2);  // between the locked 3 and 6
        EXPECT_EQ(ModelCtrl::GetWallReference(12), 0);  // between the open 1 and 2
        EXPECT_FALSE(ModelCtrl::CheckLandAvailable(MapRect::New(-1, 31, 1, 1))) << "a locked parcel is occupied";
        EXPECT_TRUE(ModelCtrl::CheckLandAvailable(MapRect::New(-21, 31, 1, 1))) << "an open one is free";
        // The fence, listed out of order: each link drawn by the piece behind it.
        EXPECT_EQ(Joints({8, 22}), "R");
        // A neighbour at x + 1 is joined by "R" and one at y - 1 by "L". Here (8, 22) and (9, 22)
        // each reach to the next column, (10, 22) has nothing at column 11, and (10, 23) reaches
        // back to (10, 22): three links, each drawn once.
        EXPECT_EQ(Joints({9, 22}), "R");
        EXPECT_EQ(Joints({10, 22}), "");
        EXPECT_EQ(Joints({10, 23}), "L");
        // The 2 x 2 pond.
        EXPECT_EQ(WaterShape({14, 22}), 9);
        // Each cell of the pond has its neighbours on different sides, so the four cells show four
        // different shapes.
        EXPECT_EQ(WaterShape({15, 22}), 11);
        EXPECT_EQ(WaterShape({14, 23}), 8);
        EXPECT_EQ(WaterShape({15, 23}), 10);
        FarmBuilder::Build(FarmData{});
        // 901 was hidden already, while 903 and 906 were shown a moment ago and have to be
        // switched off by the empty farm.
        for (std::int64_t objId : {901, 903, 906}) EXPECT_FALSE(Shown(objId)) << "an empty farm shows no parcel";
        EXPECT_EQ(FarmBuilder::WallMismatches(), "");
        for (std::int64_t wallId : ModelCtrl::GetAllEnclosingWallId())
            EXPECT_FALSE(ModelCtrl::GetEnclosingWall(wallId)->ActiveSelf());
    }
}

TEST_F(ModelCtrlFarmTest, FencePiecesJoinTheirOwnKindWhateverTheirOrderInTheFarmData) {
    struct Case {
        const char* name;
        FarmData farm;
        std::vector<std::pair<CellCoord, std::string>> joints;
    };
    // Each direction is given in both orders with the same expected joints. The piece at 20 is
    // listed once before and once after its neighbour at 21, yet must end with "R" both times, so
    // a piece may not settle its look by what was there when it was added.
    Case cases[] = {
        {"along x", Pieces({{2104007, 20, 10}, {2104007, 21, 10}}), {{{20, 10}, "R"}, {{21, 10}, ""}}},
        {"along x, reversed", Pieces({{2104007, 21, 10}, {2104007, 20, 10}}), {{{20, 10}, "R"}, {{21, 10}, ""}}},
        {"along y", Pieces({{2104007, 20, 10}, {2104007, 20, 11}}), {{{20, 10}, ""}, {{20, 11}, "L"}}},
        {"along y, reversed", Pieces({{2104007, 20, 11}, {2104007, 20, 10}}), {{{20, 10}, ""}, {{20, 11}, "L"}}},
        {"a brick wall beside a fence", Pieces({{2104007, 20, 10}, {2104009, 21, 10}}), {{{20, 10}, ""}}},
    };
    // Taken by reference, so the farm owned by the case is built without being copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        FarmBuilder::Build(c.farm);
        for (const auto& [cell, look] : c.joints) EXPECT_EQ(Joints(cell), look) << cell.x << "," << cell.y;
    }
    // The last case is still standing here. The wall is asked for by its own id, since the default
    // id would give "none" for this cell.
    EXPECT_EQ(Joints({21, 10}, 2104009), "");
    // After a farm switch no piece of the old farm is found.
    FarmBuilder::Build(FarmData{});
    // A value-initialised result stands for no neighbour in any direction.
    const ModelCtrl::Neighbours none{};
    // The fence of the last case stood at (20, 10). The first query looks from the cell beside it
    // and the second at the cell itself, so an entry left in the lookup could turn up in either.
    EXPECT_EQ(ModelCtrl::FindDecorateModelByCell(2104007, 0, CellCoord{21, 10}, 1), none);
    EXPECT_EQ(ModelCtrl::FindSameDecorateModelByCell(2104007, 0, CellCoord{20, 10}, 1), nullptr);
}

// ---- pooled objects and fixed buildings take each farm's own rotation -------------------------

namespace {

// A farm of one record of config `id` at (x, y) with the given rotation and dependants.
FarmData OneTurned(std::int64_t id, int x, int y, int rotate, std::int64_t buildtime = 0,
                   std::vector<Parasite> dependants = {}) {
    FarmData farm;
    auto record = std::make_unique<PlacedBuilding>();
    // Every farm made here uses the server id 100, so a model can't be told from the one of the
    // farm before by its id.
    record->base = {100, id, buildtime};
    record->x = x;
    record->y = y;
    record->rotate = rotate;
    // The dependants arrive by value and are moved into separately owned objects, which the record
    // then holds.
    for (Parasite& p : dependants) record->parasites.push_back(std::make_unique<Parasite>(std::move(p)));
    farm.buildings.push_back(std::move(record));
    return farm;
}

}  // namespace

TEST_F(ModelCtrlFarmTest, APooledObjectStandsMirroredExactlyWhereItsFarmRotatesItAndATreeIsPickedWhereItsFruitIsDrawn) {
    constexpr std::int64_t kNow = 1'800'000'000;
    // Set before any build, because the ages of the tree and its fruits are given relative to this
    // time.
    TimerCtrl::SetCurTime(kNow);
    struct Case {
        const char* name;
        std::int64_t id;
        const char* pool;
        ModelCtrl::List list;
        const char* mirrored;  // the node the mirror applies to
    };
    const Case cases[] = {
        {"field", 2101001, "FieldPool", ModelCtrl::List::Habitat, "model"},
        {"pen", 2101002, "BuildingPool", ModelCtrl::List::Habitat, "model"},
        {"built workshop", 2102003, "BuildingPool", ModelCtrl::List::Mill, "model"},
        {"decoration", 2104001, "DecoratePool", ModelCtrl::List::Decorate, "model"},
        {"fruit tree", 2103001, "TreePool", ModelCtrl::List::FruitTree, "Normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BuildingRecord* config = Config(c.id);
        ASSERT_TRUE(config);
        // The reuse check below compares object pointers, so the pool must not have another spare
        // of this prefab to hand out.
        ASSERT_TRUE(FarmBuilder::HoldSpares(c.pool, config->model));
        // Null for the first build of a case, which has no earlier object to compare with.
        SceneObject* object = nullptr;
        // The sequence goes through 1 to 0, 0 to 0 and 0 to 1, so a mirror left on a pooled object
        // and one that is not applied again both show up.
        for (int rotate : {1, 0, 0, 1, 0}) {  // rotated on one farm, not on the next, ...
            SCOPED_TRACE(::testing::Message() << "rotate " << rotate);
            // A tree planted long ago with its three stage-1 fruits: ripe.
            std::vector<Parasite> fruits;
            // Only the tree gets dependants. The vector is made anew for each build, since its
            // contents are moved into the farm below.
            if (c.list == ModelCtrl::List::FruitTree)
                for (std::int64_t k = 1; k <= 3; ++k) fruits.push_back({7000 + k, 2203001, kNow - 10, std::nullopt});
            FarmBuilder::Build(OneTurned(c.id, 20, 10, rotate, c.list == ModelCtrl::List::FruitTree ? kNow - 5000 : 0,
                                         std::move(fruits)));
            const auto& models = ModelCtrl::GetList(c.list);
            ASSERT_EQ(models.size(), 1u);
            BaseModel* model = models.front();
            if (object) ASSERT_EQ(model->m_tObj, object) << "the pooled object of the last farm is reused";
            object = model->m_tObj;
            EXPECT_EQ(model->m_rotate, rotate);
            const MapRect expected = MapRect::New(20, 10, rotate ? config->height : config->width,
                                                  rotate ? config->width : config->height);
            EXPECT_EQ(model->rect, expected);
            // The mirror is a scale of -1 in x on the named node, written out again for rotation
            // 0. The root has to stay at 1, because a second -1 there would cancel the first.
            EXPECT_EQ(object->Find(c.mirrored)->LocalScale(), rotate ? (Vec3{-1, 1, 1}) : Vec3::One());
            EXPECT_EQ(object->LocalScale(), Vec3::One());
            if (c.list != ModelCtrl::List::FruitTree) continue;
            // Fruit k is drawn by "Normal", mirrored with it; a touch there picks fruit k.
            auto* tree = static_cast<FruitTreeModel*>(model);
            ASSERT_TRUE(tree->IsRipe());
            // The fruit positions are read from "HarvestArea", whose values don't include the
            // mirror of "Normal", so the sign is applied by hand. A fruit at x = 30 is touched at
            // 30 on an unrotated tree and at -30 on a rotated one, with y unchanged.
            const float sign = object->Find("Normal")->LocalScale().x;
            for (int k = 1; k <= 3; ++k) {
                const Vec2 at = object->Find("HarvestArea/stage_1/fruit_" + std::to_string(k))->AnchoredPosition();
                EXPECT_EQ(tree->GetHarvestFruit(tree->AnchoredPos() + Vec2{sign * at.x, at.y}), k) << "fruit " << k;
            }
        }
    }
}

namespace {

constexpr std::int64_t kStorage = 2301002;  // a fixed building; movable and 4 x 2 here

// Works on one fixed building, which stays the same model through all farm switches and so must
// take its rotation from each new farm instead of from a fresh object.
class SceneBuildingRotationTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        // The config is changed before the scene is set up, so that the building is created with
        // these values. The sides differ on purpose: on a square footprint a missing swap would
        // not be seen.
        BuildingRecord& storage = *BuildingInfo::GetMutableInfoById(kStorage);
        storage.is_move = 1;
        storage.width = 4;
        storage.height = 2;
        FarmBuilder::SetUpScene(FarmBuilder::DemoSceneNodes());
        building = ModelCtrl::FindSceneModelById(kStorage);
        // The mirror is checked on rotateModel, so it has to exist and be a node other than the
        // building's root.
        ASSERT_TRUE(building && building->rotateModel && building->rotateModel != building->m_tObj);
    }
    void TearDown() override {
        FarmBuilder::Reset();
        PlatformLog::StopCapture();
    }
    // Found once in SetUp and used across every build of the test; the scene owns it.
    BaseModel* building = nullptr;
};

}  // namespace

TEST_F(SceneBuildingRotationTest, AfterEveryBuildTheBuildingStandsAsThatFarmsRecordSaysWhateverCameBefore) {
    constexpr int kNone = -1;  // a farm without a record of the building: it keeps its last values
    struct Case {
        const char* name;
        std::vector<int> farms;  // the rotation each farm's record gives, in build order
    };
    const Case cases[] = {
        {"rotated", {1}},
        {"the own rotated farm twice", {1, 1}},
        {"rotated, then a farm with rotation 0", {1, 0}},
        {"unrotated, then rotated", {0, 1}},
        {"back and forth", {1, 0, 1, 1, 0, 0, 1}},
        {"rotated, then a farm without it, then rotated", {1, kNone, 1}},
        {"rotated, then a farm without it, then unrotated", {1, kNone, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this build a case would begin with whatever rotation the previous case left on
        // the shared building.
        FarmBuilder::Build(OneTurned(kStorage, -20, 12, 0));  // each case starts from the unrotated building
        // The rotation expected at this point. A farm without a record leaves it alone, so
        // rotated, none, unrotated gives 1, 1, 0.
        int standing = 0;
        for (std::size_t i = 0; i < c.farms.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "build " << i + 1);
            const int r = c.farms[i];
            // The column moves with each build, -18, -17, -16 and so on, so a position kept from
            // the farm before is noticed even when the rotation is the same.
            FarmBuilder::Build(r == kNone ? FarmData{} : OneTurned(kStorage, -18 + static_cast<int>(i), 12, r));
            if (r != kNone) standing = r;
            EXPECT_EQ(building->m_rotate, standing);
            // Both sides are compared at once: 2 x 4 when rotated, 4 x 2 when not. Swapping the
            // current sides on each rotated build would fail at the second of two rotated farms.
            EXPECT_EQ((std::array{building->rect.width, building->rect.height}),
                      standing ? (std::array{2, 4}) : (std::array{4, 2}));
            EXPECT_EQ(building->rotateModel->LocalScale(), standing ? (Vec3{-1, 1, 1}) : Vec3::One());
            // The position is checked just for farms that have a record, since the others give no
            // cell to compare with.
            if (r != kNone) EXPECT_EQ((CellCoord{building->rect.x, building->rect.y}), (CellCoord{-18 + static_cast<int>(i), 12}));
        }
    }
}
