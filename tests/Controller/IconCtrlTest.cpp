/*
 * Queues icons through IconCtrl over small fake texture files and checks their order, their keys
 * and what happens when one fails. LoadIcon puts an entry in the queue, a stepped frame delivers
 * the texture at its head, and that arrival requests the next one, so tests count frames to see
 * progress. Finished icons are read back with GetIconById. Queue and cache outlive a single test,
 * which is why the fixture resets them.
 */
#include "Controller/IconCtrl.h"

#include <gtest/gtest.h>

#include "Support/AssetFixture.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

class IconCtrlTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        for (const char* name : {"icon_a", "icon_b", "icon_c"})
            WriteAsset(std::string("Sprites/shop_icon_crop/") + name + ".png", "\x89PNG fake texture");
    }
    void TearDown() override {
        // IconCtrl is used through static calls, so icons left in its cache would answer lookups
        // in the next test. They are dropped while the fixture's assets are still set up.
        IconCtrl::Reset();
        AssetFixture::TearDown();
    }
};

TEST_F(IconCtrlTest, TexturesLoadOneAtATimeInQueueOrder) {
    IconCtrl::LoadIcon(2201001, "Sprites", "shop_icon_crop", "icon_a");
    IconCtrl::LoadIcon(2201002, "Sprites", "shop_icon_crop", "icon_b");
    IconCtrl::LoadIcon("2201003", "Sprites", "shop_icon_crop", "icon_c");
    EXPECT_EQ(AssetLoader::PendingCount(), 1u);  // only the first is requested
    // The length includes the entry whose texture is under way: three icons are queued although
    // just one load is pending.
    EXPECT_EQ(IconCtrl::QueueLength(), 3u);

    HostLoop::StepFrames(1);
    EXPECT_NE(IconCtrl::GetIconById(2201001), nullptr);
    EXPECT_EQ(IconCtrl::GetIconById(2201002), nullptr);
    EXPECT_EQ(AssetLoader::PendingCount(), 1u);  // the second, requested on the first's arrival

    HostLoop::StepFrames(1);
    EXPECT_NE(IconCtrl::GetIconById(2201002), nullptr);
    EXPECT_EQ(IconCtrl::GetIconById(2201003), nullptr);
    HostLoop::StepFrames(1);
    ASSERT_NE(IconCtrl::GetIconById(2201003), nullptr);
    EXPECT_EQ(IconCtrl::GetIconById(2201003)->name, "icon_c");
    EXPECT_EQ(IconCtrl::QueueLength(), 0u);
    EXPECT_EQ(AssetLoader::PendingCount(), 0u);
}

TEST_F(IconCtrlTest, NumberAndNumericTextShareOneEntry) {
    IconCtrl::LoadIcon("21040", "Sprites", "shop_icon_crop", "icon_a");
    HostLoop::StepFrames(1);
    const Sprite* byNumber = IconCtrl::GetIconById(21040);
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(byNumber, IconCtrl::GetIconById("21040"));
    // A later icon under the same id replaces the earlier one.
    IconCtrl::LoadIcon(21040, "Sprites", "shop_icon_crop", "icon_b");
    HostLoop::StepFrames(1);
    EXPECT_EQ(IconCtrl::GetIconById("21040")->name, "icon_b");
    // The count stays at 1 because 21040 and "21040" are one key; the second load replaced the
    // sprite and added no entry.
    EXPECT_EQ(IconCtrl::CachedCount(), 1u);
}

TEST_F(IconCtrlTest, DebugModeCachesTheIconInsideTheCall) {
    AssetLoader::SetDebug(true);
    IconCtrl::LoadIcon(2201001, "Sprites", "shop_icon_crop", "icon_a");
    EXPECT_NE(IconCtrl::GetIconById(2201001), nullptr);
    EXPECT_EQ(IconCtrl::QueueLength(), 0u);
}

TEST_F(IconCtrlTest, InitTwiceQueuesTheDecorationIconsOnceAndARefusedNameDoesNotStopTheQueue) {
    PlatformLog::SetEcho(false);
    IconCtrl::LoadIcon(1, "Sprites", "shop_icon_crop", "../../secret");
    IconCtrl::LoadIcon(2, "Sprites", "shop_icon_crop", "icon_a");
    // The refused name is dropped within its own LoadIcon call, so only icon_a waits and a single
    // frame is enough to deliver it.
    EXPECT_EQ(IconCtrl::QueueLength(), 1u);
    HostLoop::StepFrames(1);
    EXPECT_NE(IconCtrl::GetIconById(2), nullptr);

    for (int n = 0; n <= 5; ++n)
        WriteAsset("Sprites/shop_icon_decorate/icon_decorate_type_" + std::to_string(n) + ".png", "\x89PNG fake");
    IconCtrl::Init();
    IconCtrl::Init();  // the set-up after a reconnect
    // Types 0 to 5 take the ids 21040 to 21045, which makes six entries. The second Init comes
    // while they are still waiting and must not raise this to twelve.
    EXPECT_EQ(IconCtrl::QueueLength(), 6u);
    for (int i = 0; i < 6; ++i) HostLoop::StepFrames(1);
    for (int n = 0; n <= 5; ++n) EXPECT_NE(IconCtrl::GetIconById(21040 + n), nullptr) << n;
}

TEST_F(IconCtrlTest, AMissingTextureIsLoggedAndTheIconsBehindItStillLoad) {
    PlatformLog::SetEcho(false);
    IconCtrl::LoadIcon(2201001, "Sprites", "shop_icon_crop", "icon_a");
    IconCtrl::LoadIcon(2201009, "Sprites", "shop_icon_crop", "icon_missing");
    IconCtrl::LoadIcon(2201003, "Sprites", "shop_icon_crop", "icon_c");
    HostLoop::StepFrames(1);
    // Two frames serve three entries: the missing texture uses no frame of its own, and icon_c is
    // requested in its place.
    HostLoop::StepFrames(1);
    EXPECT_NE(IconCtrl::GetIconById(2201001), nullptr);
    EXPECT_EQ(IconCtrl::GetIconById(2201009), nullptr);
    EXPECT_NE(IconCtrl::GetIconById(2201003), nullptr);
    EXPECT_EQ(IconCtrl::QueueLength(), 0u);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "shop_icon_crop/icon_missing"));
}

TEST_F(IconCtrlTest, TheSameIdAndTextureFromAnotherBundleIsQueuedAndReplacesTheIcon) {
    WriteAsset("Sprites/shop_icon_item/icon_a.png", "\x89PNG another texture");
    IconCtrl::LoadIcon(7, "Sprites", "shop_icon_crop", "icon_a");
    IconCtrl::LoadIcon(7, "Sprites", "shop_icon_item", "icon_a");
    // Id and texture name are equal here, so the bundle has to count when duplicates are sorted
    // out. The later entry is delivered last and therefore wins.
    EXPECT_EQ(IconCtrl::QueueLength(), 2u);
    HostLoop::StepFrames(1);
    HostLoop::StepFrames(1);
    ASSERT_NE(IconCtrl::GetIconById(7), nullptr);
    // Both sprites are named icon_a, so only the bytes can tell which bundle the icon came from.
    EXPECT_EQ(*IconCtrl::GetIconById(7)->texture, "\x89PNG another texture");
    EXPECT_EQ(IconCtrl::QueueLength(), 0u);
}

}  // namespace
