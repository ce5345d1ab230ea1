/*
 * Checks the shared helpers that compare costs with the backpack, change its amounts, track a held
 * button, measure the camera's view, bounce an icon and seed the random generator. The backpack
 * tests first fill the player state, then read the result back through the user data. Time passes
 * only when a test steps frames, so the timed checks count frames instead of waiting.
 */
#include "Utils/CommonUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Support/PlayerState.h"
#include "Support/PopupFixture.h"
#include "User/UserInfo.h"
#include "platform/HostLoop.h"
#include "platform/SceneGraph.h"

namespace {

// The helpers keep their state in statics, so tear-down resets them and the player state before
// the popup fixture takes down its own part; otherwise a held button or an amount would reach the
// next test.
class CommonUtilsTest : public PopupFixture {
protected:
    void TearDown() override {
        CommonUtils::Reset();
        PlayerState::Clear();
        PopupFixture::TearDown();
    }
};

struct CostCase {
    const char* name;
    ConsumeList costs;
    ConsumeList missing;
};

TEST_F(CommonUtilsTest, CheckConsumeEnoughComparesEachItemsTotalWithTheBackpack) {
    PlayerState::SetOwn(5, {{3101001, 5}, {3101002, 3}});
    // Shortages are per item, not per entry: in the fifth case 3101002 is asked for 4 + 1 = 5 with
    // 3 held, so 2 are missing, while 3101001 fits and is left out.
    const CostCase cases[] = {
        {"exactly held", {{3101001, 5}}, {}},
        {"one short", {{3101001, 6}}, {{3101001, 1}}},
        {"not held at all", {{3102001, 2}}, {{3102001, 2}}},
        // Each entry alone fits; together they are 6 of the 5 held.
        {"same item twice", {{3101001, 3}, {3101001, 3}}, {{3101001, 1}}},
        {"order of first entry", {{3101002, 4}, {3101001, 2}, {3101002, 1}}, {{3101002, 2}}},
        {"empty list", {}, {}},
    };
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommonUtils::CheckConsumeEnough(c.costs), c.missing);
    }
    // An absent list gives an absent answer, unlike the empty list above, which gives an empty
    // one.
    EXPECT_FALSE(CommonUtils::CheckConsumeEnough(std::optional<ConsumeList>{}).has_value());
}

TEST_F(CommonUtilsTest, DeductAddAndRewardsChangeTheBackpackAtOnce) {
    PlayerState::SetOwn(5, {{3101001, 5}, {10002, 100}});
    CommonUtils::DeductionConsume(ConsumeList{{3101001, 2}, {10002, 30}});
    EXPECT_EQ(UserInfo::GetAmountInBackpack(3101001), 3);
    EXPECT_EQ(UserInfo::GetGoldCount(), 70);
    CommonUtils::DeductionConsume(ConsumeList{{3101001, 9}});  // more than held: floor 0
    EXPECT_EQ(UserInfo::GetAmountInBackpack(3101001), 0);
    CommonUtils::AddConsume(ConsumeList{{3101001, 4}});
    EXPECT_EQ(UserInfo::GetAmountInBackpack(3101001), 4);
    CommonUtils::AddConsume(std::optional<ConsumeList>{});  // absent: nothing changes

    // No frame is stepped before the checks, so 4 + 2 = 6 and 70 + 5 = 75 must already stand when
    // the call returns.
    CommonUtils::ShowRewardEffect(std::vector<HarvestItem>{{3101001, 2}, {10002, 5}}, Vec2{100, 100}, true);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(3101001), 6);  // credited before any icon lands
    EXPECT_EQ(UserInfo::GetGoldCount(), 75);
}

// The loop runs at 30 frames a second: 0.16 s is between the 4th and the 5th frame.
TEST_F(CommonUtilsTest, PressFlagClearsOnlyAfterTheLatestRelease) {
    EXPECT_FALSE(CommonUtils::IsUIButtonPress());
    CommonUtils::UIButtonDown();
    EXPECT_TRUE(CommonUtils::IsUIButtonPress());
    CommonUtils::UIButtonUp();
    HostLoop::StepFrames(3);
    // This press has to cancel the clearing that the first release started; otherwise the flag
    // would drop during the next three frames, which end 0.2 s after that release.
    CommonUtils::UIButtonDown();  // pressed again within 0.16 s
    HostLoop::StepFrames(3);      // past 0.16 s after the first release, still held
    EXPECT_TRUE(CommonUtils::IsUIButtonPress());
    CommonUtils::UIButtonUp();
    // Four frames are 0.133 s, still short of 0.16 s.
    HostLoop::StepFrames(4);
    EXPECT_TRUE(CommonUtils::IsUIButtonPress());
    HostLoop::StepFrames(1);  // 0.167 s after the second release
    EXPECT_FALSE(CommonUtils::IsUIButtonPress());
}

TEST_F(CommonUtilsTest, CameraViewRectangle) {
    // Half the height is 1000 x tan 30° = 577.35, and the width is the height times the aspect of
    // 2.
    const auto r = CommonUtils::CalcCameraFov(Vec3{0, 0, -1000}, 2.0f);
    EXPECT_NEAR(r.height, 1154.7, 0.01);
    EXPECT_NEAR(r.width, 2309.4, 0.01);
    EXPECT_NEAR(r.left, -1154.7, 0.01);
    EXPECT_NEAR(r.right, 1154.7, 0.01);
    EXPECT_NEAR(r.top, 577.35, 0.01);
    EXPECT_NEAR(r.bottom, -577.35, 0.01);
    // The distance counts without its sign, and the edges move with the camera: left is 100 -
    // 433.01 = -333.01, top is -50 + 288.68 = 238.68.
    const auto moved = CommonUtils::CalcCameraFov(Vec3{100, -50, 500}, 1.5f);
    EXPECT_NEAR(moved.left, 100 - 500 * 0.57735 * 1.5, 0.01);
    EXPECT_NEAR(moved.top, -50 + 500 * 0.57735, 0.01);
}

TEST_F(CommonUtilsTest, IconBouncesUpAndBack) {
    SceneObject& icon = SceneGraph::Create("Icon");
    icon.EnsureRect();
    // Starts away from the origin, so that the effect's immediate move to (0, 0) can be seen.
    icon.SetAnchoredPosition(Vec2{30, 40});
    CommonUtils::IconShakeEffect(&icon);
    EXPECT_EQ(icon.AnchoredPosition(), (Vec2{0, 0}));
    float highest = 0;
    for (int i = 0; i < 9; ++i) {  // 0.3 s
        HostLoop::StepFrames(1);
        highest = std::max(highest, icon.LocalPosition().y);
    }
    EXPECT_NEAR(highest, 20, 1e-3);
    EXPECT_NEAR(icon.LocalPosition().y, 0, 1e-3);
    CommonUtils::IconShakeEffect(nullptr);  // nothing to bounce
}

TEST_F(CommonUtilsTest, TheRandomGeneratorRepeatsFromTheSameClock) {
    CommonUtils::InitMathRandom(1'700'000'000);
    const auto a = CommonUtils::Random()();
    CommonUtils::InitMathRandom(1'700'000'000);
    EXPECT_EQ(CommonUtils::Random()(), a);
}

}  // namespace
