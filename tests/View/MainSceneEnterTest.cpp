// The farm scene's enter sequence over the whole login road: it waits for the login screen to
// close, opens the scene to touches 2.3 s later, and moves the camera to the guide's target.
#include <gtest/gtest.h>

#include "Support/LoginRoadFixture.h"
#include "Controller/ModelCtrl.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"

namespace {

struct EnterCase {
    const char* name;
    std::vector<std::pair<TutorialIndex, std::int64_t>> stages;
    Vec3 target;
};

class MainSceneEnter : public LoginRoadFixture, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(MainSceneEnter, TheCameraMovesToTheGuidesTargetAndTheSceneOpensAfter2Point3Seconds) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    ASSERT_TRUE(MainScene::IsLoadEnd());
    auto set = [](TutorialIndex stage, std::int64_t step) {
        const auto id = static_cast<std::int64_t>(stage);
        UserInfo::GetUserData()->tutorialdata[std::to_string(id)] = TutorialNode{id, step};
    };
    // The stages the choice reads, past their steps 1 and 2 (the server's record has its own).
    for (TutorialIndex stage : {TutorialIndex::ProduceFeed, TutorialIndex::OpenMill, TutorialIndex::OrderPanel,
                                TutorialIndex::ProduceFeedQuicken, TutorialIndex::ModifyName, TutorialIndex::VisitOther})
        set(stage, 3);
    for (auto [stage, step] : GetParam().stages) set(stage, step);
    const double frame = HostLoop::FrameInterval();
    RunFrames(static_cast<int>(2.2 / frame));
    EXPECT_FALSE(MainScene::IsSceneEnterEnd()) << "2.2 s after the login screen closed";
    RunFrames(static_cast<int>(0.2 / frame) + 2);
    EXPECT_TRUE(MainScene::IsSceneEnterEnd());
    const Vec3 at = MainScene::GetCameraPosition();
    EXPECT_NEAR(at.x, GetParam().target.x, 0.01);
    EXPECT_NEAR(at.y, GetParam().target.y, 0.01);
    EXPECT_NEAR(at.z, -500, 0.01);
    EXPECT_NEAR(MainScene::GetCameraState().distanceX, GetParam().target.x, 0.01) << "tracked after the move";
}

INSTANTIATE_TEST_SUITE_P(
    Stages, MainSceneEnter,
    ::testing::Values(EnterCase{"none", {}, {-900, 640, -500}},
                      EnterCase{"open_mill_2", {{TutorialIndex::OpenMill, 2}}, {-400, 920, -500}},
                      EnterCase{"visit_other_1", {{TutorialIndex::VisitOther, 1}}, {-400, 920, -500}},
                      EnterCase{"order_panel_1", {{TutorialIndex::OrderPanel, 1}}, {80, 740, -500}},
                      EnterCase{"order_panel_and_name",
                                {{TutorialIndex::OrderPanel, 1}, {TutorialIndex::ModifyName, 1}},
                                {-400, 920, -500}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
