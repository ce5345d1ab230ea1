#include "platform/TweenService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/HostLoop.h"

using TweenService::Ease;
using TweenService::Property;

namespace {

class TweenServiceTest : public ::testing::Test {
protected:
    void SetUp() override { HostLoop::Reset(); }
    void TearDown() override { TweenService::Reset(); }
};

constexpr float kEps = 1e-4f;

}  // namespace

TEST(TweenEase, CurvesAtChosenPoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},     {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::InOutBack, 0.5f, 0.5f},     {Ease::OutSine, 0.5f, 0.7071068f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(TweenService::Evaluate(c.ease, c.t), c.expected, kEps);
        EXPECT_NEAR(TweenService::Evaluate(c.ease, 0), 0, kEps);
        EXPECT_NEAR(TweenService::Evaluate(c.ease, 1), 1, kEps);
    }
}

TEST_F(TweenServiceTest, ValuesAtChosenTimesForTwoEasings) {
    // A slide of the anchored y from -60 to 0 in 0.3 s (9 passes) with out-cubic easing, and
    // a scale of 0 to 1 with out-back easing that overshoots before it settles.
    float y = -60;
    float scale[3] = {0, 0, 0};
    int completed = 0;
    TweenService::To(TweenService::FloatsAt(&y, 1, Property::AnchoredPosition), {0}, 0.3,
                     Ease::OutCubic, [&] { ++completed; });
    TweenService::To(TweenService::FloatsAt(scale, 3, Property::Scale), {1, 1, 1}, 0.3, Ease::OutBack);
    EXPECT_EQ(y, -60);  // nothing moves before the next pass

    HostLoop::StepFrames(3);  // t = 1/3
    EXPECT_NEAR(y, -60 * (1 - TweenService::Evaluate(Ease::OutCubic, 1.0f / 3)), 1e-3);
    EXPECT_NEAR(y, -17.7778f, 1e-3);
    HostLoop::StepFrames(2);  // t = 5/9: past 1 for out-back
    EXPECT_GT(scale[0], 1.0f);
    EXPECT_EQ(scale[0], scale[2]);
    HostLoop::StepFrames(3);
    EXPECT_EQ(completed, 0);
    HostLoop::StepFrames(1);  // 0.3 s: exact end values, then the callback
    EXPECT_EQ(y, 0);
    EXPECT_EQ(scale[1], 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(TweenService::Count(), 0u);
}

TEST_F(TweenServiceTest, YoyoLoopGoesBackAndForthAndNeverCompletes) {
    float v = 0;
    bool completed = false;
    TweenService::TweenOptions loop;
    loop.ease = Ease::Linear;
    loop.yoyo = true;
    loop.onComplete = [&] { completed = true; };
    auto id = TweenService::To(TweenService::FloatsAt(&v, 1), {10}, 0.5, loop);
    HostLoop::StepFrames(6);  // 0.2 s out
    EXPECT_NEAR(v, 4, 1e-3);
    HostLoop::StepFrames(9);  // 0.5 s: the far end
    EXPECT_NEAR(v, 10, 1e-3);
    HostLoop::StepFrames(5);  // 0.1667 s back
    EXPECT_NEAR(v, 6.6667f, 1e-3);
    HostLoop::StepFrames(10);  // 1 s: home again
    EXPECT_NEAR(v, 0, 1e-3);
    HostLoop::StepFrames(30 * 20 + 6);  // twenty more round trips, then 0.2 s out
    EXPECT_NEAR(v, 4, 1e-2);
    EXPECT_TRUE(TweenService::IsPlaying(id));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(TweenService::Kill(id, /*complete=*/true));  // an endless loop just stops
    EXPECT_FALSE(completed);
}

TEST_F(TweenServiceTest, KillTargetStopsOnlyThatTargetsTweensWhereTheyStand) {
    float a[2] = {0, 0};
    float b = 0;
    bool aDone = false;
    TweenService::To(TweenService::FloatsAt(a, 1, Property::Fill), {1}, 1.0,
                     Ease::Linear, [&] { aDone = true; });
    auto second = TweenService::FloatsAt(&a[1], 1, Property::Position);
    second.key = a;  // both values belong to one object
    TweenService::To(second, {5}, 1.0, Ease::Linear);
    TweenService::To(TweenService::FloatsAt(&b, 1), {1}, 1.0, Ease::Linear);
    HostLoop::StepFrames(15);
    EXPECT_EQ(TweenService::KillTarget(a, Property::Position), 1u);
    const float stoodAt = a[1];
    EXPECT_EQ(TweenService::KillTarget(a), 1u);
    EXPECT_FALSE(TweenService::IsTweening(a));
    EXPECT_TRUE(TweenService::IsTweening(&b));
    const float fill = a[0];
    HostLoop::StepFrames(30);
    EXPECT_EQ(a[0], fill);
    EXPECT_EQ(a[1], stoodAt);
    EXPECT_FALSE(aDone);
    EXPECT_EQ(b, 1);
}

TEST_F(TweenServiceTest, DelayAndStartFromWhereTheValueStands) {
    // The bar stands at 0.5 when the tween to 1 is made; the delayed one reads its start
    // only when its delay ends.
    float bar = 0.5f;
    float later = 0;
    TweenService::To(TweenService::FloatsAt(&bar, 1, Property::Fill), {1}, 0.5, Ease::Linear);
    TweenService::TweenOptions delayed;
    delayed.ease = Ease::Linear;
    delayed.delay = 0.1;
    TweenService::To(TweenService::FloatsAt(&later, 1), {2}, 0.2, delayed);
    later = 1;  // changed before the delay ends: the tween starts from here
    HostLoop::StepFrames(3);
    EXPECT_EQ(later, 1);
    EXPECT_NEAR(bar, 0.6f, 1e-4);
    HostLoop::StepFrames(3);  // 0.1 s into the motion
    EXPECT_NEAR(later, 1.5f, 1e-4);
    HostLoop::StepFrames(3);
    EXPECT_EQ(later, 2);
}

TEST_F(TweenServiceTest, CallbacksThatStartAndKillTweensKeepThePassWhole) {
    // The first tween ends and, from its callback, kills the second, kills itself again and
    // starts a third; the third first moves on the next pass.
    float a = 0, b = 0, c = 0;
    TweenService::TweenId second = 0;
    TweenService::TweenId first = 0;
    first = TweenService::To(TweenService::FloatsAt(&a, 1), {1}, 0.1, Ease::Linear, [&] {
        EXPECT_TRUE(TweenService::Kill(second));
        EXPECT_FALSE(TweenService::Kill(first));
        TweenService::To(TweenService::FloatsAt(&c, 1), {3}, 0.1, Ease::Linear);
    });
    second = TweenService::To(TweenService::FloatsAt(&b, 1), {9}, 1.0, Ease::Linear);
    HostLoop::StepFrames(3);
    EXPECT_EQ(a, 1);
    EXPECT_NEAR(b, 0.6f, 1e-4);  // moved in the first two passes only
    EXPECT_EQ(c, 0);
    HostLoop::StepFrames(1);
    EXPECT_NEAR(c, 1, 1e-4);
    EXPECT_NEAR(b, 0.6f, 1e-4);
    HostLoop::StepFrames(2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(TweenService::Count(), 0u);
}

TEST_F(TweenServiceTest, KillWithCompleteJumpsToTheEndAndCallsBack) {
    float v = 0;
    int done = 0;
    TweenService::TweenOptions options;
    options.onComplete = [&] { ++done; };
    auto id = TweenService::FromTo(TweenService::FloatsAt(&v, 1), {2}, {4}, 1.0, options);
    EXPECT_EQ(v, 2);  // a given start is set at once
    HostLoop::StepFrames(1);
    EXPECT_TRUE(TweenService::Kill(id, true));
    EXPECT_EQ(v, 4);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(TweenService::Kill(id, true));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(TweenService::To(TweenService::TweenTarget{}, {1}, 1.0), 0u);  // no setter: nothing starts
}

TEST_F(TweenServiceTest, ATweenKilledByItsOwnFirstSetReturnsItsId) {
    // A target that ends its tweens when it is written (as a destroyed object's once did).
    float v = 0;
    auto target = TweenService::FloatsAt(&v, 1);
    target.set = [&v](const TweenService::Floats& f) {
        v = f[0];
        TweenService::KillTarget(&v);
    };
    const auto before = TweenService::To(TweenService::FloatsAt(&v, 1), {1}, 1.0);
    TweenService::KillAll();
    const auto id = TweenService::FromTo(target, {2}, {3}, 1.0);
    EXPECT_EQ(id, before + 1);
    EXPECT_FALSE(TweenService::IsPlaying(id));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(TweenService::Count(), 0u);
}

TEST_F(TweenServiceTest, ACallbackWhoseCapturesKillAnotherTweenIsSweptOnce) {
    // The first tween's callback holds a guard that kills the second; the third keeps
    // running, so the sweep that frees the first moves the third while the guard kills.
    struct Kills {
        TweenService::TweenId id;
        ~Kills() { TweenService::Kill(id); }
    };
    float a = 0, b = 0, c = 0;
    const auto second = TweenService::To(TweenService::FloatsAt(&b, 1), {1}, 1.0);
    const auto first = TweenService::To(TweenService::FloatsAt(&a, 1), {1}, 1.0, Ease::Linear,
                                        [guard = std::shared_ptr<Kills>(new Kills{second})] {});
    TweenService::To(TweenService::FloatsAt(&c, 1), {1}, 0.1, Ease::Linear);
    EXPECT_TRUE(TweenService::Kill(first));
    EXPECT_FALSE(TweenService::IsPlaying(second));
    EXPECT_EQ(TweenService::Count(), 1u);
    HostLoop::StepFrames(3);
    EXPECT_EQ(c, 1);
}

TEST_F(TweenServiceTest, ATweenStartedInAnEarlierPhaseFirstMovesOnTheNextPass) {
    float v = 0, other = 0;
    TweenService::To(TweenService::FloatsAt(&other, 1), {1}, 1.0);  // the tween pump runs from now on
    HostLoop::AddPump(HostLoop::Phase::Input, [&](double) {
        if (HostLoop::Frame() == 1) TweenService::To(TweenService::FloatsAt(&v, 1), {3}, 0.1, Ease::Linear);
    });
    HostLoop::StepFrames(1);
    EXPECT_EQ(v, 0) << "moved in the pass it was started in";
    HostLoop::StepFrames(1);
    EXPECT_NEAR(v, 1, 1e-4);
    HostLoop::StepFrames(2);
    EXPECT_EQ(v, 3);
}

TEST_F(TweenServiceTest, PauseTargetHoldsThatTargetsTweensUntilTheyAreKilled) {
    float a = 0, b = 0;
    bool aDone = false;
    const auto paused = TweenService::To(TweenService::FloatsAt(&a, 1), {1}, 1.0, Ease::Linear, [&] { aDone = true; });
    TweenService::To(TweenService::FloatsAt(&b, 1), {1}, 1.0, Ease::Linear);
    HostLoop::StepFrames(15);
    EXPECT_EQ(TweenService::PauseTarget(&a), 1u);
    EXPECT_EQ(TweenService::PauseTarget(&a), 0u);  // already held
    const float heldAt = a;
    HostLoop::StepFrames(60);
    EXPECT_EQ(a, heldAt);
    EXPECT_FALSE(aDone);
    EXPECT_TRUE(TweenService::IsPaused(paused));
    EXPECT_TRUE(TweenService::IsPlaying(paused));
    EXPECT_EQ(b, 1);  // another target runs on
    // A new tween of the paused target runs; killing the held one calls nothing back.
    TweenService::To(TweenService::FloatsAt(&a, 1), {3}, 0.5, Ease::Linear);
    HostLoop::StepFrames(20);
    EXPECT_EQ(a, 3);
    EXPECT_TRUE(TweenService::Kill(paused));
    EXPECT_FALSE(TweenService::IsPaused(paused));
    EXPECT_FALSE(aDone);
}
