/*
 * Drives the asset loader through HostLoop passes and checks when, how often and for which names
 * its callbacks run. A bundle load is queued, counted by PendingCount, and handed to its callback
 * on a later pass, while LoadLocal answers at once with an asset or nothing. Names that are
 * refused or not found are logged as errors and never reach a callback. Many tests therefore step
 * the loop before they count calls, since a count taken right after Load would be zero either way.
 */
#include "platform/AssetLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/SceneTestSupport.h"

using AssetLoader::AssetKind;
using AssetLoaderTest = SceneTest;

TEST_F(AssetLoaderTest, BundleLoadsArriveOnALaterPassInTheAssetsPhase) {
    std::vector<std::string> got;
    auto cb = [&](const std::vector<AssetLoader::Asset>& a) {
        ASSERT_EQ(a.size(), 1u);
        got.push_back(a[0].bundle + "/" + a[0].name);
        EXPECT_TRUE(a[0].bytes && !a[0].bytes->empty());
    };
    AssetLoader::Load(AssetKind::Text, "data_common", "pool_list", cb);
    AssetLoader::Load(AssetKind::Sound, "sound", "sound_uiclick", cb);
    AssetLoader::Load(AssetKind::Font, "sound", "font_main", cb);
    AssetLoader::Load(AssetKind::Texture, "item_icon", "10002", cb);
    AssetLoader::Load(AssetKind::Prefab, "popup_common", "DialogPanel", cb);  // found by bundle, any folder
    // Nothing may arrive inside Load itself, even for files that exist: all five requests are
    // still pending until the loop makes a pass.
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(AssetLoader::PendingCount(), 5u);
    HostLoop::StepFrames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"data_common/pool_list", "sound/sound_uiclick", "sound/font_main",
                                             "item_icon/10002", "popup_common/DialogPanel"}));
    // A kind looks only at its own extensions.
    AssetLoader::Load(AssetKind::Texture, "data_common", "pool_list", cb);
    // The file exists as text but not as a texture, so the pass brings no sixth arrival.
    HostLoop::StepFrames(1);
    EXPECT_EQ(got.size(), 5u);
}

TEST_F(AssetLoaderTest, ALoadAskedInAnEarlierPhaseOfAPassArrivesOnTheNext) {
    // Asked from the input and the coroutine phases, which run before the assets phase.
    std::vector<std::string> got;
    // Notes the pass of the arrival, not of the request, which is what the test compares.
    auto note = [&](const auto&) { got.push_back("pass " + std::to_string(HostLoop::Frame())); };
    AssetLoader::Load(AssetKind::Text, "data_common", "pool_list", note);
    HostLoop::StepFrames(1);  // the loader's pump runs from now on
    got.clear();
    // Pumps run on every pass, so the frame check inside limits the requests to pass 2, one from
    // each phase. Both are still pending when that pass ends and arrive on pass 3.
    for (auto phase : {HostLoop::Phase::Input, HostLoop::Phase::Coroutines}) {
        HostLoop::AddPump(phase, [&](double) {
            if (HostLoop::Frame() == 2) AssetLoader::Load(AssetKind::Text, "data_common", "pool_list", note);
        });
    }
    HostLoop::StepFrames(1);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(AssetLoader::PendingCount(), 2u);
    HostLoop::StepFrames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"pass 3", "pass 3"}));
}

TEST_F(AssetLoaderTest, HeldAndShuffledArrivalsEachComeOnce) {
    std::vector<std::string> order;
    const char* names[] = {"LoadProgress", "ShopList", "Broken", "Garbage"};
    AssetLoader::SetHold(true);
    AssetLoader::SetShuffleSeed(7);
    for (const char* n : names)
        AssetLoader::Load(AssetKind::Prefab, "testui", n,
                          [&](const std::vector<AssetLoader::Asset>& a) { order.push_back(a[0].name); });
    // While the hold is on, passes go by without delivering anything.
    HostLoop::StepFrames(3);
    EXPECT_TRUE(order.empty());
    AssetLoader::SetHold(false);
    HostLoop::StepFrames(2);
    ASSERT_EQ(order.size(), 4u);
    // This depends on the seed: one that happened to keep the request order would fail here,
    // though the loader worked.
    EXPECT_NE(order, (std::vector<std::string>(std::begin(names), std::end(names))));  // seed 7 reorders
    // Sorting takes the shuffle out, so the comparison shows that the four names came once each,
    // with none lost or doubled.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"Broken", "Garbage", "LoadProgress", "ShopList"}));
}

TEST_F(AssetLoaderTest, NamesThatLeaveTheAssetsFolderAreRefused) {
    using namespace std::string_literals;
    int calls = 0;
    auto cb = [&](const std::vector<AssetLoader::Asset>&) { ++calls; };
    // The s suffix keeps the zero byte and the b after it; as a plain literal the name would end
    // at the zero and become just "a".
    const std::string bad[] = {"..", "../secret", "a/../../b", "/etc/passwd", "\\share", "C:evil", "a\0b"s, ""};
    for (const auto& name : bad) {
        EXPECT_FALSE(AssetLoader::IsSafeName(name)) << name;
        // Cleared for each name, or the message from an earlier one would satisfy the check below.
        PlatformLog::ClearCaptured();
        AssetLoader::Load(AssetKind::Prefab, "testui", name, cb);
        EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "refused asset name")) << name;
        // The same bad name is tried in the other places a path can enter: as the bundle, and as
        // the path of a local load.
        AssetLoader::Load(AssetKind::Prefab, name, "LoadProgress", cb);
        EXPECT_FALSE(AssetLoader::LoadLocal(AssetKind::Prefab, name)) << name;
    }
    // A bundle load names one folder and one file: no sub-paths.
    AssetLoader::Load(AssetKind::Prefab, "Prefabs/testui", "LoadProgress", cb);
    AssetLoader::Load(AssetKind::Prefab, "testui", "sub/LoadProgress", cb);
    EXPECT_TRUE(AssetLoader::IsSafeName("UIView/popup/popup_common/DialogPanel"));
    EXPECT_TRUE(AssetLoader::IsSafeName("a..b"));  // dots inside a name are fine
    // A request queued by mistake would only call back during a pass, so the count means something
    // only after these steps.
    HostLoop::StepFrames(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(AssetLoader::PendingCount(), 0u);
}

TEST_F(AssetLoaderTest, MissingAssetsAreLoggedAndNoCallbackRuns) {
    int calls = 0;
    AssetLoader::Load(AssetKind::Prefab, "testui", "NoSuchPrefab",
                      [&](const std::vector<AssetLoader::Asset>&) { ++calls; });
    // The error is there before any pass has run: a missing file is noticed when it is asked for.
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "asset not found: testui/NoSuchPrefab"));
    EXPECT_FALSE(AssetLoader::LoadLocal(AssetKind::Prefab, "Prefabs/testui/NoSuchPrefab"));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "local asset not found"));
    HostLoop::StepFrames(2);
    EXPECT_EQ(calls, 0);

    // Debug mode reads at once, with the bundle taken from the parent folder.
    AssetLoader::SetDebug(true);
    EXPECT_TRUE(AssetLoader::IsDebug());
    auto a = AssetLoader::LoadLocal(AssetKind::Texture, "icon/item_icon/10002");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bundle, "item_icon");
    EXPECT_EQ(a->kind, AssetKind::Texture);
}

TEST_F(AssetLoaderTest, SurvivesAResetOfTheLoop) {
    int calls = 0;
    AssetLoader::Load(AssetKind::Text, "data_common", "pool_list", [&](const auto&) { ++calls; });
    HostLoop::StepFrames(1);
    HostLoop::Reset();  // drops every pump
    // The reset took away the pump that the first load had set up, so this one arrives only if the
    // loader adds its pump again. Otherwise the request would stay pending and the count would
    // stop at 1.
    AssetLoader::Load(AssetKind::Text, "data_common", "pool_list", [&](const auto&) { ++calls; });
    HostLoop::StepFrames(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(AssetLoaderTest, OneNameInTwoFoldersResolvesToTheSameFileEveryRun) {
    std::string text;
    // Two folders of this bundle hold a Twin prefab with different texts, so the text of the built
    // object tells which file was picked.
    AssetLoader::Load(AssetKind::Prefab, "dupbundle", "Twin", [&](const std::vector<AssetLoader::Asset>& a) {
        SceneObject* o = SceneGraph::Instantiate(a[0]);
        ASSERT_NE(o, nullptr);
        text = o->GetComponent<Text>()->text;
    });
    HostLoop::StepFrames(1);
    EXPECT_EQ(text, "from A");
    // The choice is not silent: the second file is reported as a warning, and the load still
    // succeeds.
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "dupbundle/Twin.json found twice"));
}
