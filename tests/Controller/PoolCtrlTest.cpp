/*
 * Runs the pool start-up chain against small JSON assets written to disk, then checks what it
 * leaves behind. The fixture writes a pool root, three pool prefabs, their list and two tables;
 * RunChain starts the chain and steps the loop until the loads have answered. PoolCtrl, DataCtrl
 * and the captured log are static state shared by the cases, so they are reset around a run, and
 * an asset a case replaces must be written before RunChain. Later cases load building records
 * after the chain, which pool their models as they parse. The last two cases check path building
 * and loading in ResCtrl directly.
 */
#include "Controller/PoolCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Controller/DataCtrl.h"
#include "Controller/ResCtrl.h"
#include "Data/BuildingInfo.h"
#include "Support/AssetFixture.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/PoolService.h"
#include "platform/SceneGraph.h"

namespace {

// Part of a log line, matched as a substring. If the logged wording changes, the counts built on
// it drop to 0 and the cases fail.
constexpr const char* kChainStart = "starting the configuration tables";

class PoolCtrlTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        PlatformLog::SetEcho(false);
        PlatformLog::ClearCaptured();  // the log counts start afresh, also after an earlier case
        WriteAsset("Prefabs/pool/PoolRoot.json", R"({"name": "PoolRoot"})");
        // The pool name goes in twice, as the object's name and as the component's poolName;
        // PoolService::Find is later asked for the same name.
        for (const char* pool : {"BuildPool", "UIPool", "EffectPool"})
            WriteAsset(std::string("Prefabs/pool/") + pool + ".json",
                       std::string(R"({"name": ")") + pool + R"(", "components": [{"type": "SpawnPool", "poolName": ")" +
                           pool + R"("}]})");
        // Three entries, matching the 3 pools and the "(3/3)" the first case expects.
        WriteAsset("data_common/pool_list.json", R"([
            {"poolname": "BuildPool", "tablename": "pool_build"},
            {"poolname": "UIPool", "tablename": "pool_ui"},
            {"poolname": "EffectPool", "tablename": ""}])");
        WriteAsset("data_common/pool_build.json", R"([
            {"name": "BuildingCD", "isID": 0, "foldername": "Prefabs", "bundlename": "pool_common",
             "assetname": "BuildingCD", "belong_pool": "BuildPool", "pool_preload_amount": 2,
             "pool_limit_amount": 5, "cull_despawned": 0, "cull_above": 50, "cull_delay": 60, "cull_max_per_pass": 5}])");
        // FlyIcon gives its preload amount as text, where BuildingCD uses a number. Nameless has
        // no assetname, so no record may come of it.
        WriteAsset("data_common/pool_ui.json", R"([
            {"name": "FlyIcon", "isID": 0, "foldername": "Prefabs", "bundlename": "pool_common",
             "assetname": "FlyIcon", "belong_pool": "UIPool", "pool_preload_amount": "3"},
            {"name": "Nameless", "isID": 0, "bundlename": "pool_common", "belong_pool": "UIPool"}])");
        // The position is not zero, so a spawned copy at local zero proves that spawning resets
        // the transform.
        WriteAsset("Prefabs/pool_common/BuildingCD.json", R"({"name": "BuildingCD", "position": [4, 5, 6]})");
        WriteAsset("Prefabs/pool_common/FlyIcon.json", R"({"name": "FlyIcon", "rect": {"size": [64, 64]}})");
    }
    // The controllers are static and would carry their pools and tables into the next case.
    void TearDown() override {
        PoolCtrl::Reset();
        DataCtrl::Reset();
        AssetFixture::TearDown();
    }

    // Runs the chain to its end: pool root, list, prefabs, tables, pooled prefabs.
    void RunChain() {
        // The call only begins the chain; loads answer on later frames, so results can be read
        // after the steps. A stage added to the chain may need more than 6.
        PoolCtrl::InitPoolInstance();
        HostLoop::StepFrames(6);
    }
    // Counts lines, not occurrences: a line that holds the text twice adds 1.
    std::size_t CountLog(std::string_view text) {
        const auto& lines = PlatformLog::Captured();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const PlatformLog::Line& l) {
            return l.text.find(text) != std::string::npos;
        }));
    }
};

TEST_F(PoolCtrlTest, TheConfigurationChainStartsOnceOnTheLastPoolPrefabWhateverTheOrder) {
    // Each seed starts from cleared controllers and an empty log. Without the clearing, the second
    // round would count 2 chain starts.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        PoolCtrl::Reset();
        DataCtrl::Reset();
        PlatformLog::ClearCaptured();
        AssetLoader::SetShuffleSeed(seed);
        RunChain();
        EXPECT_EQ(PoolCtrl::PoolCount(), 3u);
        EXPECT_EQ(PoolCtrl::ArrivedPools(), 3u);
        EXPECT_EQ(CountLog(kChainStart), 1u);
        // The chain starts on the third prefab, before any pool table is in.
        const auto& lines = PlatformLog::Captured();
        // Gives the index of the first line holding the text, or the number of lines when there is
        // none. A missing "(3/3)" therefore fails the comparison below, while a missing chain
        // start is caught by the count above.
        auto at = [&](std::string_view text) {
            return std::find_if(lines.begin(), lines.end(),
                                [&](const PlatformLog::Line& l) { return l.text.find(text) != std::string::npos; }) -
                   lines.begin();
        };
        EXPECT_LT(at("(3/3)"), at(kChainStart));
        EXPECT_TRUE(PoolCtrl::HasPoolRecord("BuildingCD"));
        EXPECT_TRUE(PoolCtrl::HasPoolRecord("FlyIcon"));
    }
}

TEST_F(PoolCtrlTest, SpawnedObjectsSitUnderTheirParentAndPoolsAreNotCappedByTheTableLimit) {
    RunChain();
    SceneObject& parent = SceneGraph::Create("Farm");
    // A set drops duplicates, so a size of 7 shows that no object was handed out twice.
    std::set<SceneObject*> out;
    for (int i = 0; i < 7; ++i) {  // the table says a limit of 5
        SceneObject* obj = PoolCtrl::GetPoolObject("BuildingCD", &parent);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->Parent(), &parent);
        EXPECT_EQ(obj->LocalPosition(), (Vec3{}));
        EXPECT_EQ(obj->LocalEulerAngles(), (Vec3{}));
        EXPECT_EQ(obj->LocalScale(), Vec3::One());
        EXPECT_TRUE(obj->ActiveSelf());
        out.insert(obj);
    }
    EXPECT_EQ(out.size(), 7u);
    SpawnPool* pool = PoolService::Find("BuildPool");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->SpawnedCount("BuildingCD"), 7u);

    // The set is ordered by address, so this is an arbitrary one of the seven; the checks hold for
    // whichever it is.
    SceneObject* back = *out.begin();
    PoolCtrl::DespawnObject(back);
    EXPECT_FALSE(pool->IsSpawned(back));
    // A despawned object leaves "Farm" for the pool root, so destroying its former parent would
    // not take it along.
    EXPECT_EQ(back->Parent(), PoolCtrl::PoolRoot());
    EXPECT_EQ(PoolCtrl::GetPoolObject("BuildingCD", &parent), back);  // reused, not instantiated again
}

TEST_F(PoolCtrlTest, PreloadAmountReadsNumbersAndNumericText) {
    RunChain();
    SpawnPool* ui = PoolService::Find("UIPool");
    ASSERT_NE(ui, nullptr);
    // The text "3" must count as the number 3; nothing has been spawned yet, so the despawned
    // count equals the preload.
    EXPECT_EQ(ui->DespawnedCount("FlyIcon"), 3u);
    EXPECT_EQ(PoolService::Find("BuildPool")->DespawnedCount("BuildingCD"), 2u);
    EXPECT_FALSE(PoolCtrl::HasPoolRecord("Nameless"));  // reported and skipped
    EXPECT_FALSE(DataCtrl::LoadProblems().empty());
}

TEST_F(PoolCtrlTest, NamesWithoutAPoolAreLoggedNotCrashed) {
    RunChain();
    EXPECT_EQ(PoolCtrl::GetPoolObject("NoSuchPrefab"), nullptr);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "nothing to spawn for \"NoSuchPrefab\""));
    SceneObject& stray = SceneGraph::Create("Stray");
    // The reference turns false once its object is destroyed, which a raw pointer could not show.
    // An object that belongs to no pool is destroyed on despawn.
    ObjectRef ref(&stray);
    PoolCtrl::DespawnObject(&stray);
    EXPECT_FALSE(ref);
}

TEST_F(PoolCtrlTest, AnEmptyPoolListStillStartsTheConfigurationTables) {
    // With no entries there is no last pool prefab to set the tables off, so the chain must start
    // them by another route. The file replaces the one from SetUp.
    WriteAsset("data_common/pool_list.json", "[]");
    RunChain();
    EXPECT_EQ(CountLog(kChainStart), 1u);
}

TEST_F(PoolCtrlTest, ConfigurationRecordsPoolTheirModelAndObjectsNamedByIdGoBackToIt) {
    WriteAsset("Prefabs/pool/ModelPool.json",
               R"({"name": "ModelPool", "components": [{"type": "SpawnPool", "poolName": "ModelPool"}]})");
    WriteAsset("data_common/pool_list.json", R"([{"poolname": "BuildPool", "tablename": "pool_build"},
                                                  {"poolname": "ModelPool", "tablename": ""}])");
    // The path is bundle and asset without a leading "Prefabs", unlike the table-driven prefabs.
    WriteAsset("model_habitat/Field_2101001.json", R"({"name": "field"})");
    RunChain();
    // The building table pools every record with a model as it parses.
    ASSERT_TRUE(BuildingInfo::LoadText(R"([{"id": 2101001, "type": "2101", "name": "building_field",
        "model": "Field_2101001", "model_bundle": "model_habitat", "belong_pool": "ModelPool",
        "pool_preload_amount": 1}])"));
    // Parsing requests the model's prefab; the frame lets it arrive before the record is checked.
    HostLoop::StepFrames(1);
    ASSERT_TRUE(PoolCtrl::HasPoolRecord("Field_2101001"));
    SpawnPool* models = PoolService::Find("ModelPool");
    ASSERT_NE(models, nullptr);

    SceneObject* field = PoolCtrl::GetPoolObject("Field_2101001");
    ASSERT_NE(field, nullptr);
    field->SetName("2101001");  // farm objects carry their configuration id while out
    PoolCtrl::DespawnObject(field);
    EXPECT_FALSE(models->IsSpawned(field));
    // One was preloaded, taken out and returned, so the count is 1 again, under the prefab's name
    // and not under "2101001".
    EXPECT_EQ(models->DespawnedCount("Field_2101001"), 1u);

    SceneObject* site = PoolCtrl::GetPoolObject("BuildingCD");
    ASSERT_NE(site, nullptr);
    PoolCtrl::DespawnObject(site, 0.5);  // back after half a second of loop time
    EXPECT_TRUE(PoolService::Find("BuildPool")->IsSpawned(site));
    // 0.6 s of loop time passes the 0.5 s delay; the check before it shows that the object stays
    // out until then.
    HostLoop::AdvanceSeconds(0.6);
    EXPECT_FALSE(PoolService::Find("BuildPool")->IsSpawned(site));
    // TearDown does not clear the building table, so the case does it.
    BuildingInfo::Clear();
}

TEST_F(PoolCtrlTest, RecordsSharingAModelLeaveOnePrefabUnderThePoolRoot) {
    WriteAsset("Prefabs/pool/ModelPool.json",
               R"({"name": "ModelPool", "components": [{"type": "SpawnPool", "poolName": "ModelPool"}]})");
    WriteAsset("data_common/pool_list.json", R"([{"poolname": "ModelPool", "tablename": ""}])");
    WriteAsset("model_decorate/Flower.json", R"({"name": "flower"})");
    RunChain();
    ASSERT_TRUE(BuildingInfo::LoadText(R"([
        {"id": 2104001, "type": "2104", "model": "Flower", "model_bundle": "model_decorate", "belong_pool": "ModelPool"},
        {"id": 2104002, "type": "2104", "model": "Flower", "model_bundle": "model_decorate", "belong_pool": "ModelPool"},
        {"id": 2104003, "type": "2104", "model": "Flower", "model_bundle": "model_decorate", "belong_pool": "ModelPool"}])"));
    HostLoop::StepFrames(2);
    SceneObject* root = PoolCtrl::PoolRoot();
    ASSERT_NE(root, nullptr);
    std::size_t copies = 0;
    // The comparison adds 0 or 1, and only direct children of the root are looked at.
    for (std::size_t i = 0; i < root->ChildCount(); ++i) copies += root->Child(i)->Name() == "Flower";
    EXPECT_EQ(copies, 1u);
    SceneObject* flower = PoolCtrl::GetPoolObject("Flower");
    ASSERT_NE(flower, nullptr);
    // This is the id of the third record. All three share one model, so the object must find its
    // way back whichever record's id it carries.
    flower->SetName("2104003");
    PoolCtrl::DespawnObject(flower);
    EXPECT_EQ(PoolService::Find("ModelPool")->DespawnedCount("Flower"), 1u);
    BuildingInfo::Clear();
}

TEST(ResCtrl, LocalPathLeavesTheFolderOutWhenEmpty) {
    EXPECT_EQ(ResCtrl::LocalPath("", "pool", "PoolRoot"), "pool/PoolRoot");
    EXPECT_EQ(ResCtrl::LocalPath("Prefabs", "pool", "PoolRoot"), "Prefabs/pool/PoolRoot");
}

using ResCtrlTest = AssetFixture;

TEST_F(ResCtrlTest, TwoPendingLoadsOfOneAssetEachGetTheirOwnInstanceAndExtra) {
    WriteAsset("Prefabs/pool_common/HarvestEffect.json", R"({"name": "HarvestEffect"})");
    std::vector<std::pair<SceneObject*, int>> got;
    // The any_cast throws unless the extra is exactly an int, so the loads below pass plain int
    // literals.
    auto record = [&](SceneObject* obj, const std::any& extra) { got.emplace_back(obj, std::any_cast<int>(extra)); };
    ResCtrl::LoadAsset("Prefabs", "pool_common", "HarvestEffect", record, 1);
    ResCtrl::LoadAsset("Prefabs", "pool_common", "HarvestEffect", record, 2);
    // Nothing is delivered within the call; both answers come with the next frame, in the order
    // asked.
    EXPECT_TRUE(got.empty());
    HostLoop::StepFrames(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].first, got[1].first);
    EXPECT_EQ(got[0].second, 1);
    EXPECT_EQ(got[1].second, 2);
    EXPECT_EQ(got[0].first->Name(), "HarvestEffect");

    AssetLoader::SetDebug(true);  // at once from "BundleData/<bundle>/<asset>" without a folder
    // The file says "root" but the instance is expected as "Sparkle": the asset name replaces the
    // name in the file.
    WriteAsset("pool_common/Sparkle.json", R"({"name": "root"})");
    ResCtrl::LoadAsset("", "pool_common", "Sparkle", record, 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].first->Name(), "Sparkle");
}

}  // namespace
