/*
 * Exercises a pool of scene objects through its whole cycle: copies of a prefab are preloaded,
 * handed out, taken back at once or after a delay, and handed out again. The fixture builds a
 * root, a pool found by name and a source object, and each test registers that object with the
 * pool before spawning by its name. Delays run on loop time, so the tests advance the host loop by
 * hand instead of sleeping.
 */
#include "platform/PoolService.h"

#include <gtest/gtest.h>

#include "platform/SceneTestSupport.h"

class PoolServiceTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The service is static and outlives a test, so it is reset on both sides; here that
        // happens before the spawn below brings in a pool.
        PoolService::Reset();
        poolRoot = &SceneGraph::Create("PoolRoot");
        SceneObject* group = Spawn("Prefabs/pool/ModelPool", poolRoot);
        ASSERT_NE(group, nullptr);
        pool = PoolService::Find("ModelPool");
        ASSERT_NE(pool, nullptr);
        prefab = Spawn("Prefabs/pool/BuildingCD", poolRoot);
        ASSERT_NE(prefab, nullptr);
    }
    void TearDown() override {
        PoolService::Reset();
        SceneTest::TearDown();
    }
    SceneObject* poolRoot = nullptr;
    SceneObject* prefab = nullptr;
    SpawnPool* pool = nullptr;
};

TEST_F(PoolServiceTest, PreloadsAndReusesInstances) {
    ASSERT_TRUE(pool->AddPrefabPool(*prefab, {.preloadAmount = 2}));
    // Still 2, not 5 or 7: the refused registration neither replaces the first one nor adds to its
    // preload.
    EXPECT_EQ(pool->DespawnedCount("BuildingCD"), 2u);
    // A second prefab pool for the same prefab name is ignored.
    EXPECT_FALSE(pool->AddPrefabPool(*prefab, {.preloadAmount = 5}));
    EXPECT_EQ(pool->DespawnedCount("BuildingCD"), 2u);

    SceneObject& parent = SceneGraph::Create("World");
    SceneObject* a = pool->Spawn("BuildingCD", &parent);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(a->Parent(), &parent);
    EXPECT_EQ(a->Name(), "BuildingCD");
    EXPECT_EQ(a->Find("Time")->GetComponent<Text>()->text, "00:00");  // a full copy of the prefab
    SceneObject* b = pool->Spawn("BuildingCD");
    SceneObject* c = pool->Spawn("BuildingCD");  // beyond the preload: a new instance
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(pool->SpawnedCount("BuildingCD"), 3u);

    a->SetName("2101001");  // users rename what they hold
    // The third argument chooses where the idle object is parked; it must leave its user's tree,
    // or it would go when that tree is destroyed.
    ASSERT_TRUE(pool->Despawn(a, 0, poolRoot));
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(a->Parent(), poolRoot);
    EXPECT_FALSE(pool->Despawn(a));  // not out any more
    // With b and c still out, a is the one idle instance, so it has to come back before a new copy
    // is made, with its prefab name restored.
    EXPECT_EQ(pool->Spawn("BuildingCD"), a);
    EXPECT_EQ(a->Name(), "BuildingCD");
    EXPECT_EQ(pool->Spawn("Nothing"), nullptr);
    EXPECT_FALSE(pool->Despawn(&parent));
}

TEST_F(PoolServiceTest, DespawnAfterADelayOfLoopTime) {
    pool->AddPrefabPool(*prefab);
    SceneObject* a = pool->Spawn("BuildingCD");
    ASSERT_TRUE(pool->Despawn(a, 1.0));
    EXPECT_TRUE(pool->IsSpawned(a));
    // The two steps straddle the 1.0 second delay: at 0.9 the object is still out, at 1.1 it has
    // been taken back.
    HostLoop::AdvanceSeconds(0.9);
    EXPECT_TRUE(a->ActiveSelf());
    HostLoop::AdvanceSeconds(0.2);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(pool->IsSpawned(a));
    // No parent was passed to Despawn, so the object goes under the pool's own owner.
    EXPECT_EQ(a->Parent(), pool->Owner());
    EXPECT_EQ(PoolService::PendingDespawns(), 0u);
}

TEST_F(PoolServiceTest, AStaleDelayedDespawnLeavesTheNextSpawnAlone) {
    pool->AddPrefabPool(*prefab);
    SceneObject* a = pool->Spawn("BuildingCD");
    pool->Despawn(a, 1.0);
    pool->Despawn(a);  // taken back at once ...
    EXPECT_EQ(pool->Spawn("BuildingCD"), a);  // ... and handed out again
    // Moves past the first despawn's 1.0 second deadline. That request belongs to an earlier use
    // of the same object, so the pointer alone is not enough to decide whether it still applies.
    HostLoop::AdvanceSeconds(1.5);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_TRUE(pool->IsSpawned(a));
    // An instance destroyed while out is simply gone from the pool.
    pool->Despawn(a, 0.5);
    SceneGraph::Destroy(a);
    HostLoop::AdvanceSeconds(1.0);
    EXPECT_EQ(pool->SpawnedCount("BuildingCD"), 0u);
    EXPECT_NE(pool->Spawn("BuildingCD"), nullptr);
}

TEST_F(PoolServiceTest, InstanceLimitIsOffByDefaultAndFifoWhenOn) {
    pool->AddPrefabPool(*prefab, {.limitInstances = false, .limitAmount = 5});
    for (int i = 0; i < 8; ++i) ASSERT_NE(pool->Spawn("BuildingCD"), nullptr);
    EXPECT_EQ(pool->SpawnedCount("BuildingCD"), 8u);

    SpawnPool& capped = PoolService::CreateSpawnPool("Capped", poolRoot);
    EXPECT_EQ(PoolService::Find("Capped"), &capped);
    // The name is already registered in the other pool, yet duplicates count per pool. With a
    // limit of 2, the third spawn recycles the first object instead of adding one, so the count
    // stays at 2.
    capped.AddPrefabPool(*prefab, {.limitInstances = true, .limitFIFO = true, .limitAmount = 2});
    SceneObject* first = capped.Spawn("BuildingCD");
    capped.Spawn("BuildingCD");
    EXPECT_EQ(capped.Spawn("BuildingCD"), first);  // the oldest comes back
    EXPECT_EQ(capped.SpawnedCount("BuildingCD"), 2u);

    SpawnPool& hard = PoolService::CreateSpawnPool("Hard", poolRoot);
    // Without FIFO a full pool refuses: the second spawn gives null and callers must check for it.
    hard.AddPrefabPool(*prefab, {.limitInstances = true, .limitFIFO = false, .limitAmount = 1});
    EXPECT_NE(hard.Spawn("BuildingCD"), nullptr);
    EXPECT_EQ(hard.Spawn("BuildingCD"), nullptr);
}
