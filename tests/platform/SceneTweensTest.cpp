/*
 * Starts tweens on scene objects, moves the host loop by hand and reads the objects back. The
 * fixture puts a reset of the tween service around the shared scene set-up, so the tween counts
 * checked at the end belong to the test itself. Besides the end values, the tests cover what a
 * tween does when its object is destroyed under it.
 */
#include "platform/SceneTweens.h"

#include <gtest/gtest.h>

#include "platform/SceneTestSupport.h"

class SceneTweensTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        TweenService::Reset();
    }
    // The reverse of the set-up: the tweens go first, while the objects they point at still exist,
    // and the scene is reset after them.
    void TearDown() override {
        TweenService::Reset();
        SceneTest::TearDown();
    }
};

TEST_F(SceneTweensTest, HelpersReachTheirProperties) {
    SceneObject& o = SceneGraph::Create("Content");
    o.AddComponent<Image>().fillAmount = 1;
    o.AddComponent<Slider>();
    bool done = false;
    SceneTweens::Scale(o, {2, 2, 2}, 0.3, TweenService::Ease::OutBack, [&] { done = true; });
    SceneTweens::AnchorPos3D(o, {10, 20, -500}, 0.5);
    SceneTweens::Size(o, {50, 60}, 0.5);
    SceneTweens::Colour(o, {1, 0, 0, 0.5f}, 0.5);
    SceneTweens::Fill(o, 0, 0.5, TweenService::Ease::Linear);
    SceneTweens::SliderValue(o, 0.8f, 0.5);
    // Half of the 0.5 s linear fill from 1 to 0, so the amount is near 0.5. The band of 0.1 on
    // either side leaves room for time advancing in whole passes.
    HostLoop::AdvanceSeconds(0.25);
    EXPECT_GT(o.GetComponent<Image>()->fillAmount, 0.4f);
    EXPECT_LT(o.GetComponent<Image>()->fillAmount, 0.6f);
    // 0.65 s in all, past both the 0.3 s scale and the 0.5 s tweens, so the end values are
    // compared exactly.
    HostLoop::AdvanceSeconds(0.4);
    EXPECT_TRUE(done);
    EXPECT_EQ(o.LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(o.AnchoredPosition3D(), (Vec3{10, 20, -500}));
    EXPECT_EQ(o.SizeDelta(), (Vec2{50, 60}));
    EXPECT_EQ(o.GetComponent<Image>()->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(o.GetComponent<Image>()->fillAmount, 0);
    EXPECT_FLOAT_EQ(o.GetComponent<Slider>()->Value(), 0.8f);
}

TEST_F(SceneTweensTest, ATweenOfADestroyedObjectStopsQuietly) {
    SceneObject& parent = SceneGraph::Create("Parent");
    parent.SetLocalPosition({100, 0, 0});
    SceneObject& o = SceneGraph::Create("Icon", &parent);
    bool done = false;
    SceneTweens::Move(o, {200, 50, 0}, 1.0, TweenService::Ease::Linear, [&] { done = true; });
    HostLoop::AdvanceSeconds(0.5);
    // Move works in world space: the icon starts at its parent's x of 100 and heads for 200, so
    // half of the second gives 150.
    EXPECT_NEAR(o.WorldPosition().x, 150, 2);
    EXPECT_TRUE(TweenService::IsTweening(&o));
    // Destroying the parent takes the icon with it; the tween must then drop out without calling
    // its completion.
    SceneGraph::Destroy(&parent);
    HostLoop::AdvanceSeconds(1.0);
    EXPECT_FALSE(done);
    EXPECT_EQ(TweenService::Count(), 0u);
}

TEST_F(SceneTweensTest, ATweenOfADestroyedObjectLeavesANewObjectAtItsAddressAlone) {
    // A pop-up closed while it scales in, freed at the end of that pass; the next pop-up lands
    // at the same address and scales in: the old tween, still there until its next step, must
    // end only itself.
    SceneObject& old = SceneGraph::Create("OldPopup");
    SceneTweens::Scale(old, {1, 1, 1}, 0.3);
    HostLoop::StepFrames(1);
    const void* address = &old;
    SceneGraph::Destroy(&old);
    SceneGraph::CollectDestroyed();
    SceneObject* fresh = nullptr;
    // The misses stay alive, so each turn makes the allocator hand out another block until the
    // freed one comes up.
    for (int i = 0; i < 64 && !fresh; ++i) {
        SceneObject& o = SceneGraph::Create("NewPopup");
        if (static_cast<const void*>(&o) == address) fresh = &o;
    }
    if (!fresh) GTEST_SKIP() << "the allocator gave the new object another address";
    fresh->SetLocalScale({0, 0, 0});
    bool done = false;
    SceneTweens::Scale(*fresh, {1, 1, 1}, 0.3, TweenService::Ease::Linear, [&] { done = true; });
    EXPECT_TRUE(TweenService::IsTweening(fresh));
    HostLoop::AdvanceSeconds(0.5);
    // Both tweens aim at the same scale, so the scale alone would not show which one ran. The
    // completion proves that the new tween was not ended along with the old.
    EXPECT_TRUE(done);
    EXPECT_EQ(fresh->LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(TweenService::Count(), 0u);
}
