#include "View/MainScene.h"

#include <gtest/gtest.h>

#include "platform/PlatformLog.h"

namespace {

TEST(MainScene, ThePopUpCounterLocksTouchesAndNeverGoesBelowZero) {
    PlatformLog::StartCapture();
    PlatformLog::SetEcho(false);
    EXPECT_FALSE(MainScene::IsLock(Vec2{10, 10}));
    MainScene::IncreasePopWindowIndex();
    MainScene::IncreasePopWindowIndex();
    EXPECT_TRUE(MainScene::IsLock(Vec2{10, 10}));
    MainScene::DecreasePopWindowIndex();
    MainScene::DecreasePopWindowIndex();
    EXPECT_FALSE(MainScene::IsLock(Vec2{10, 10}));
    MainScene::DecreasePopWindowIndex();  // a close without a matching open
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "pop-up closed without a matching open"));
    MainScene::IncreasePopWindowIndex();  // the next pop-up still locks the farm
    EXPECT_TRUE(MainScene::IsLock(Vec2{10, 10}));
    PlatformLog::StopCapture();
}

}  // namespace
