/*
 * Checks the track bookkeeping of the skeleton component: what plays now, what waits behind it,
 * and what completing, setting or clearing a track does to both. A second test follows the
 * component's state, which exists only after the object has been active for a pass and is not
 * carried over to a clone.
 */
#include "platform/SkeletonAnimator.h"

#include <gtest/gtest.h>

#include "platform/SceneTestSupport.h"

using SkeletonAnimatorTest = SceneTest;

TEST_F(SkeletonAnimatorTest, SetQueueCompleteAndClear) {
    SceneObject& o = SceneGraph::Create("model");
    auto& s = o.AddComponent<SkeletonAnimator>();
    s.AddAnimation(0, "action_plat", false);
    s.AddAnimation(0, "1_1", true, 0.5f);
    // The first entry added to an empty track becomes current at once; the second waits in the
    // queue with its 0.5 value.
    EXPECT_EQ(s.Current(0)->animation, "action_plat");
    EXPECT_EQ(s.Queue(0), (std::vector<TrackEntry>{{"1_1", true, 0.5f}}));
    s.Complete(0);
    EXPECT_EQ(*s.Current(0), (TrackEntry{"1_1", true, 0.5f}));
    s.Complete(0);  // a looping entry never ends
    EXPECT_EQ(s.Current(0)->animation, "1_1");
    s.SetAnimation(0, "3_4", false);
    EXPECT_TRUE(s.Queue(0).empty());
    // The entry does not loop and SetAnimation emptied the queue, so completing it leaves the
    // track without a current entry.
    s.Complete(0);
    EXPECT_EQ(s.Current(0), nullptr);

    s.SetAnimation(1, "blink", true);
    s.color = {1, 0.5f, 0.5f, 1};
    s.SetSlotVisible("2_3_1", false);
    EXPECT_FALSE(s.SlotVisible("2_3_1"));
    // Track 0 has run empty by now, so the dump lists track 1 alone.
    EXPECT_EQ(SceneGraph::Dump(o), "model [SkeletonAnimator 1=blink(loop) tint=(1,0.5,0.5,1)]\n");
    s.SetSlotsToSetupPose();
    EXPECT_TRUE(s.SlotVisible("2_3_1"));
    s.ClearTracks();
    EXPECT_EQ(s.Current(1), nullptr);
}

TEST_F(SkeletonAnimatorTest, StateOfAJustShownSkeletonComesOnTheNextPass) {
    auto tree = SceneGraph::ParsePrefab(
        R"({"name":"Crop","children":[{"name":"Normal","active":false,
            "components":[{"type":"SkeletonAnimator","animation":"1_1","loop":true}]}]})",
        "crop");
    ASSERT_NE(tree, nullptr);
    SceneObject& crop = SceneGraph::Clone(*tree);
    SceneObject* normal = crop.Find("Normal");
    auto* s = normal->GetComponent<SkeletonAnimator>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Current(0)->animation, "1_1");
    EXPECT_FALSE(s->HasState());  // hidden: no state
    // Passes spent hidden do not count: showing the object afterwards still leaves it without a
    // state until one more pass has run.
    HostLoop::StepFrames(2);
    normal->SetActive(true);
    EXPECT_FALSE(s->HasState());  // just shown
    HostLoop::StepFrames(1);
    EXPECT_TRUE(s->HasState());
    // A copy of a ready skeleton starts again without a state.
    SceneObject& copy = SceneGraph::Clone(*normal);
    EXPECT_FALSE(copy.GetComponent<SkeletonAnimator>()->HasState());
    EXPECT_EQ(copy.GetComponent<SkeletonAnimator>()->Current(0)->animation, "1_1");
}
