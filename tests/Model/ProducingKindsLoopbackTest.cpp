// Trees, workshops and the mine against the loopback server: what each request sends and what
// its reply binds, on the repository's assets with the server's demo player as the own record.
#include <gtest/gtest.h>

#include "Common/MessageTable.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/WorkShopInfo.h"
#include "Logic/Network.h"
#include "Model/FruitTreeModel.h"
#include "Model/MillModel.h"
#include "Model/MineModel.h"
#include "Support/FarmBuilder.h"
#include "Support/LoopbackFixture.h"
#include "Support/LoopbackPeer.h"
#include "Support/TestServerProcess.h"
#include "User/UserInfo.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/EventHub.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SocketService.h"
#include "platform/TweenService.h"

namespace {

using testsupport::PumpUntil;
constexpr std::int64_t kNow = 1'800'000'000;

// Each test creates a model locally first and then sends the matching request, as the reply looks
// the model up. The own record is the server's demo player, so what the client shows and what the
// server knows agree.
class ProducingKindsLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        ASSERT_TRUE(testsupport::LoadOwnRecord());
        FarmBuilder::SetUpScene(FarmBuilder::DemoSceneNodes());
        TimerCtrl::SetCurTime(kNow);
        // The connection is made last, when the record and the scene its messages act on are in
        // place.
        ASSERT_TRUE(testsupport::ConnectToServer(server));
    }
    // The socket and the message layer go first, so no late reply can arrive while the farm's
    // models are being dropped.
    void TearDown() override {
        SocketService::Reset();
        Network::ResetForTests();
        FarmBuilder::Reset();
        EventHub::Clear();
        PlatformLog::StopCapture();
    }

    // The frames of that id the server received, once it has `count` of them.
    std::vector<TestServerProcess::Frame> Received(int id, std::size_t count) {
        std::vector<TestServerProcess::Frame> frames;
        // Each round fetches the frames anew, so the last round's result is what is returned. If
        // the wait runs out, the expectation fails but the shorter list still comes back; callers
        // therefore assert its size before indexing.
        EXPECT_TRUE(PumpUntil([&] {
            frames = server.FramesWithId(id);
            return frames.size() >= count;
        }));
        return frames;
    }
    // Prepares a pooled object as the shop would: active, under the world content and named after
    // its id. The id must exist in the config, as the record is used unchecked.
    static SceneObject* Spawn(std::int64_t id) {
        SceneObject* object = PoolCtrl::GetPoolObject(BuildingInfo::GetItemInfoById(id)->model, FarmBuilder::WorldContent());
        object->SetActive(true);
        object->SetName(std::to_string(id));
        return object;
    }

    TestServerProcess server;
};

TEST_F(ProducingKindsLoopbackTest, APlantedTreeIsNamedAndGivenFruitsAndItsLastPickBringsTheNextStagesFruits) {
    // The same operation index goes into the tree and into the request. It is the only link
    // between them until the reply brings the object id.
    const std::int64_t planting = UserInfo::GetOpIndex();
    FruitTreeModel* tree = FruitTreeModel::CreateFruitTreeModel(Spawn(2103001), 2103001, kNow, 0, planting, 30, 0,
                                                                nullptr, true, false, true, 0, nullptr);
    ASSERT_TRUE(tree);
    Network::PlantFruitTreeReq(planting, 2103001, 30, 0);
    // Waits for both parts of the reply, since the picks below need the object id as well as the
    // fruits.
    ASSERT_TRUE(PumpUntil([&] { return tree->objId != 0 && tree->fruits; }));
    ASSERT_EQ(tree->fruits->size(), 3u);

    // The speed-up only clears the waiting time; the timer tick after it is what makes the tree
    // ripe.
    tree->ClearCd();
    TimerCtrl::TimerUpdate();
    ASSERT_TRUE(tree->IsRipe());
    // Each pick sends its own request. The third one empties the tree, which moves it to stage 2
    // and drops the fruit list until the server supplies a new one.
    for (int k = 1; k <= 3; ++k) tree->HarvestFruit(k);
    EXPECT_EQ(tree->m_stage, 2);
    EXPECT_FALSE(tree->fruits);
    const auto picks = Received(farm_pb::cmdPickFruitReq, 3);
    ASSERT_EQ(picks.size(), 3u);
    for (const auto& f : picks) EXPECT_NE(f.json.find(std::to_string(tree->objId)), std::string::npos) << f.json;
    // Only the pick that emptied the tree is answered with fruits: the second stage's four.
    ASSERT_TRUE(PumpUntil([&] { return tree->fruits.has_value(); }));
    EXPECT_EQ(tree->fruits->size(), 4u);
}

TEST_F(ProducingKindsLoopbackTest, AQueuedRecipeIsBoundToItsTaskAndCollectedWithItAndAnOreIsMinedAndCollected) {
    const std::int64_t placing = UserInfo::GetOpIndex();
    // The workshop exists with object id 0 until its reply arrives; producing before that would
    // send a request without a valid workshop.
    auto* mill = static_cast<MillModel*>(
        ModelCtrl::CreateModel(Spawn(2102003), 2102003, MapRect::New(12, 20, 3, 3), 0, placing, true));
    ASSERT_TRUE(mill);
    Network::PlaceWorkshopReq(placing, 2102003, 12, 20);
    ASSERT_TRUE(PumpUntil([&] { return mill->objId != 0; }));

    const std::int64_t recipe = 3102011, producing = UserInfo::GetOpIndex();
    const std::int64_t time = WorkShopInfo::GetItemById(recipe)->time;
    // The entry is queued locally before the request is sent, so the reply finds an entry with its
    // index and can write the task id into it.
    mill->AddProcessItem(TimerCtrl::GetCurTime(), recipe, time, 0, producing);
    Network::ProcessedTaskReq(producing, mill->objId, recipe);
    ASSERT_TRUE(PumpUntil([&] { return mill->processing.front().taskid != 0; }));
    const std::int64_t taskId = mill->processing.front().taskid;

    // The tick adds one second itself: set to one second short, it lands exactly on the end of the
    // recipe's time.
    TimerCtrl::SetCurTime(kNow + time - 1);
    TimerCtrl::TimerUpdate();
    ASSERT_EQ(mill->alldeposit.size(), 1u);
    ASSERT_TRUE(mill->CollectDeposit({}));
    const auto collect = Received(farm_pb::cmdHarvestProductsReq, 1);
    ASSERT_EQ(collect.size(), 1u);
    // The collection must name the server's task id, which shows that it travelled from the queue
    // entry into the deposit.
    EXPECT_NE(collect[0].json.find(std::to_string(taskId)), std::string::npos) << collect[0].json;

    auto* mine = static_cast<MineModel*>(ModelCtrl::GetMineModel());
    ASSERT_TRUE(mine);
    // The demo player may already have ores waiting, so the sizes below are relative to this
    // count.
    const std::size_t waiting = mine->m_allMinerals.size();
    mine->PlayMineEffect();
    Network::FireOreReq(UserInfo::GetOpIndex(), 3104004);
    ASSERT_TRUE(PumpUntil([&] { return mine->m_allMinerals.size() == waiting + 2; }));
    // Copied, because the collection removes the element from the list.
    const Mineral newest = mine->m_allMinerals.back();
    mine->CollectMineral({});
    const auto collected = Received(farm_pb::cmdCollectMineralsReq, 1);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_NE(collected[0].json.find(std::to_string(newest.objId)), std::string::npos) << collected[0].json;
    // Two ores came from the blast and one was collected.
    EXPECT_EQ(mine->m_allMinerals.size(), waiting + 1);
}

}  // namespace
