/*
 * Drives UIPage through the show, load and re-show of pages that are registered by name and built
 * from prefab files the tests write. A typical test writes a prefab, registers a factory, calls
 * ShowPage and steps the host loop, and only after that step expects Awake, Refresh and the
 * callback to have run. It then fetches the page back by name and compares its counters and public
 * fields. AssetLoader's hold and debug switches move the moment the load completes, while the last
 * test sends host notices to a page.
 */
#include "Controller/UIPage.h"

#include <gtest/gtest.h>

#include <vector>

#include "Controller/UIRoot.h"
#include "Support/AssetFixture.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

// A page that counts its overridable calls.
class CountingPage : public UIPage {
public:
    CountingPage(std::string folder, std::string bundle, std::string asset, UIType type)
        : UIPage(std::move(folder), std::move(bundle), std::move(asset), type, UIMode::NeedBack, UICollider::None) {}
    void Awake() override { ++awakes; }
    void Refresh() override {
        ++refreshes;
        // Taken during the call, so a test can tell afterwards whether the object was already
        // active when Refresh ran. A page without a root object gives false.
        activeAtRefresh = rootObject && rootObject->ActiveSelf();
    }
    int awakes = 0;
    int refreshes = 0;
    bool activeAtRefresh = false;
};

// The callbacks made here hold a pointer to this log, so it has to stay alive and in place for as
// long as a page may still call one.
struct CallbackLog {
    std::vector<std::pair<int, int>> calls;  // (callback number, page data seen)
    UIPage::ShowCallback Make(int number) {
        return [this, number](UIPage& page) {
            // The pointer form of any_cast gives null instead of throwing when the page has no
            // data or data of another type; such a call is logged as -1.
            const int* data = std::any_cast<int>(&page.m_data);
            calls.emplace_back(number, data ? *data : -1);
        };
    }
};

class UIPageTest : public AssetFixture {
protected:
    // The factory runs after this function has returned, so it captures copies of the strings, and
    // each run copies them again for the new page.
    void Register(std::string_view pageName, std::string folder, std::string bundle, std::string asset,
                  UIType type = UIType::PopUp) {
        UIPage::RegisterClass(pageName, [=] {
            return std::make_unique<CountingPage>(folder, bundle, asset, type);
        });
    }
    CountingPage* Page(std::string_view name) { return UIPage::FindPage<CountingPage>(name); }
};

// Holding the loader keeps the first load pending, so the second and third show meet a page that
// is already loading. They start no load of their own and only replace the stored data and
// callback, so the single completion reports callback 3 with data 3.
TEST_F(UIPageTest, ThreeShowsWhileLoadingLoadOnceAndRunOnlyTheNewestCallback) {
    WritePrefab("UIView/popup/popup_common/DialogPanel.json", "DialogPanel");
    Register("DialogPanel", "UIView/popup", "popup_common", "DialogPanel");
    CallbackLog log;
    AssetLoader::SetHold(true);
    UIPage::ShowPage("DialogPanel", log.Make(1), 1);
    UIPage::ShowPage("DialogPanel", log.Make(2), 2);
    UIPage::ShowPage("DialogPanel", log.Make(3), 3);
    EXPECT_EQ(AssetLoader::PendingCount(), 1u);
    ASSERT_NE(Page("DialogPanel"), nullptr);
    EXPECT_TRUE(Page("DialogPanel")->isLoadingAsset);
    EXPECT_TRUE(log.calls.empty());

    AssetLoader::SetHold(false);
    HostLoop::StepFrames(1);
    CountingPage* page = Page("DialogPanel");
    EXPECT_FALSE(page->isLoadingAsset);
    EXPECT_EQ(page->awakes, 1);
    EXPECT_EQ(page->refreshes, 1);
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, int>>{{3, 3}}));
}

// Four shows of one page: each runs Refresh, three carry a callback, and only the first load runs
// Awake. That gives the final counts of 4 refreshes, 3 logged calls and 1 awake.
TEST_F(UIPageTest, ShowPageInEachStateOfALoadedPage) {
    WritePrefab("UIView/popup/popup_common/DialogPanel.json", "DialogPanel");
    Register("DialogPanel", "UIView/popup", "popup_common", "DialogPanel");
    CallbackLog log;
    UIPage::ShowPage("DialogPanel", log.Make(1), 1);
    HostLoop::StepFrames(1);
    CountingPage* page = Page("DialogPanel");
    ASSERT_TRUE(page && page->IsOpen());

    // Open: shown again at once, without a close in between.
    UIPage::ShowPage("DialogPanel", log.Make(2), 2);
    // No frame is stepped since the show: with the prefab loaded, Refresh and the callback run
    // inside ShowPage.
    EXPECT_EQ(page->refreshes, 2);
    EXPECT_EQ(log.calls.back(), std::make_pair(2, 2));

    // Closed by itself: keeps its page data and callback.
    page->rootObject->SetActive(false);
    EXPECT_EQ(std::any_cast<int>(page->m_data), 2);
    EXPECT_TRUE(static_cast<bool>(page->isAsyncCalled));

    // Closed: re-activated before Refresh, then the callback.
    UIPage::ShowPage("DialogPanel", log.Make(3), 3);
    EXPECT_TRUE(page->activeAtRefresh);
    EXPECT_TRUE(page->IsOpen());
    EXPECT_EQ(log.calls.back(), std::make_pair(3, 3));

    // Without page data or callback both are replaced by none.
    UIPage::ShowPage("DialogPanel");
    EXPECT_FALSE(page->m_data.has_value());
    EXPECT_FALSE(static_cast<bool>(page->isAsyncCalled));
    EXPECT_EQ(page->refreshes, 4);
    EXPECT_EQ(page->awakes, 1);
    EXPECT_EQ(log.calls.size(), 3u);
}

// The class is registered as TopUpRewardView but its asset is TopUpRewardWindow, so a mix-up of
// the two names would show: only the first finds the page, and only the second names the scene
// object.
TEST_F(UIPageTest, RegistryKeyIsTheClassNameAndTheRootTakesTheAssetName) {
    WritePrefab("UIView/popup/popup_common/TopUpRewardWindow.json", "TopUpRewardWindow");
    Register("TopUpRewardView", "UIView/popup", "popup_common", "TopUpRewardWindow");
    UIPage::ShowPage("TopUpRewardView");
    HostLoop::StepFrames(1);
    CountingPage* page = Page("TopUpRewardView");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(UIPage::FindPage("TopUpRewardWindow"), nullptr);
    ASSERT_NE(page->rootObject, nullptr);
    EXPECT_EQ(page->rootObject->Name(), "TopUpRewardWindow");
    EXPECT_EQ(page->rootObject->Parent(), UIRoot::Instance().popupRoot);
    EXPECT_NE(SceneGraph::Find("UIRoot/UICamera/PopUpRoot/TopUpRewardWindow"), nullptr);
}

TEST_F(UIPageTest, APageNameWithoutAClassIsLoggedAndNothingIsShown) {
    UIPage::ShowPage("NoSuchWindow", [](UIPage&) { FAIL() << "callback of an unknown page"; });
    EXPECT_TRUE(PlatformLog::Contains("[UI] show page error with :NoSuchWindow maybe null instance."));
    EXPECT_EQ(UIRoot::Instance().allPages.size(), 0u);
}

// No prefab is written, so the load never completes and the loading flag stays set. The second
// show is taken as one more show of a loading page: it replaces the data, 1 by 2, but neither
// callback runs.
TEST_F(UIPageTest, APrefabThatNeverArrivesLeavesThePageLoading) {
    PlatformLog::SetEcho(false);
    Register("GoodsUpWindow", "UIView/popup", "popup_common", "GoodsUpWindow");
    int calls = 0;
    UIPage::ShowPage("GoodsUpWindow", [&](UIPage&) { ++calls; }, 1);
    HostLoop::StepFrames(3);
    UIPage::ShowPage("GoodsUpWindow", [&](UIPage&) { ++calls; }, 2);
    HostLoop::StepFrames(3);
    CountingPage* page = Page("GoodsUpWindow");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isLoadingAsset);
    EXPECT_EQ(page->rootObject, nullptr);
    EXPECT_EQ(std::any_cast<int>(page->m_data), 2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(page->awakes, 0);
}

// Here the file exists but cannot be parsed. Unlike a missing file, this ends the load and clears
// the loading flag, and that is what lets a later ShowPage start a new load.
TEST_F(UIPageTest, APrefabThatCannotBeMadeLeavesThePageFreeToLoadAgain) {
    PlatformLog::SetEcho(false);
    WriteAsset("UIView/popup/popup_common/GoodsUpWindow.json", "{ not a prefab");
    Register("GoodsUpWindow", "UIView/popup", "popup_common", "GoodsUpWindow");
    int calls = 0;
    UIPage::ShowPage("GoodsUpWindow", [&](UIPage&) { ++calls; });
    HostLoop::StepFrames(2);
    CountingPage* page = Page("GoodsUpWindow");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isLoadingAsset);
    // Mended on disk: the next show loads it.
    AssetLoader::SetRoot(AssetLoader::Root());  // forget the cached bytes
    WritePrefab("UIView/popup/popup_common/GoodsUpWindow.json", "GoodsUpWindow");
    UIPage::ShowPage("GoodsUpWindow", [&](UIPage&) { ++calls; });
    HostLoop::StepFrames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(page->rootObject, nullptr);
}

TEST_F(UIPageTest, DebugModeCompletesTheShowInsideShowPage) {
    WritePrefab("UIView/popup/popup_common/DialogPanel.json", "DialogPanel");
    Register("DialogPanel", "UIView/popup", "popup_common", "DialogPanel");
    AssetLoader::SetDebug(true);
    CallbackLog log;
    // No frame is stepped before the checks: in debug mode the load, Awake and the callback are
    // done when ShowPage returns.
    UIPage::ShowPage("DialogPanel", log.Make(7), 7);
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, int>>{{7, 7}}));
    EXPECT_EQ(Page("DialogPanel")->awakes, 1);
}

// All five prefabs share one authored rect and scale with values unlike the usual defaults, so an
// attach that reset them would be noticed.
TEST_F(UIPageTest, PagesSitInTheirLayersAsAuthoredAndDrawTipsOverPopUpsOverHudOverFarm) {
    const std::string authored =
        R"({"name": "P", "rect": {"anchoredPosition": [12, -34, 5], "size": [300, 200]}, "scale": [2, 2, 1]})";
    WriteAsset("UIView/fullscreen/mainscene/Farm.json", authored);
    WriteAsset("UIView/fullscreen/mainmenu/Hud.json", authored);
    WriteAsset("UIView/popup/popup_common/Pop.json", authored);
    WriteAsset("UIView/tips/Tip.json", authored);
    WriteAsset("UIView/free/Loose.json", authored);
    Register("Farm", "UIView/fullscreen", "mainscene", "Farm", UIType::FarmScene);
    Register("Hud", "UIView/fullscreen", "mainmenu", "Hud", UIType::FullScreen);
    Register("Pop", "UIView/popup", "popup_common", "Pop", UIType::PopUp);
    Register("Tip", "UIView", "tips", "Tip", UIType::Tips);
    Register("Loose", "UIView", "free", "Loose", UIType::None);
    // Shown in reverse draw order of their layers: the layers decide, not the order of showing.
    for (const char* name : {"Tip", "Pop", "Hud", "Farm", "Loose"}) UIPage::ShowPage(name);
    HostLoop::StepFrames(1);

    const UIRoot& ui = UIRoot::Instance();
    EXPECT_EQ(Page("Farm")->rootObject->Parent(), ui.farmSceneRoot);
    EXPECT_EQ(Page("Hud")->rootObject->Parent(), ui.fullscreenRoot);
    EXPECT_EQ(Page("Pop")->rootObject->Parent(), ui.popupRoot);
    EXPECT_EQ(Page("Tip")->rootObject->Parent(), ui.tipsRoot);
    EXPECT_EQ(Page("Loose")->rootObject->Parent(), nullptr);

    SceneObject* pop = Page("Pop")->rootObject;
    EXPECT_EQ(pop->AnchoredPosition3D(), (Vec3{12, -34, 5}));
    EXPECT_EQ(pop->SizeDelta(), (Vec2{300, 200}));
    EXPECT_EQ(pop->LocalScale(), (Vec3{2, 2, 1}));

    // A positive result means the first object is drawn over the second. Three neighbouring pairs
    // cover the order of the four layers.
    auto above = [&](const char* a, const char* b) {
        return SceneGraph::CompareDrawOrder(*Page(a)->rootObject, *Page(b)->rootObject) > 0;
    };
    EXPECT_TRUE(above("Tip", "Pop"));
    EXPECT_TRUE(above("Pop", "Hud"));
    EXPECT_TRUE(above("Hud", "Farm"));
}

}  // namespace

namespace {

class NoticedPage : public UIPage {
public:
    NoticedPage() : UIPage("UIView/fullscreen", "mainscene", "MainScene", UIType::FarmScene, UIMode::DoNothing, UICollider::None) {}
    void OnDisable() override { ++disables; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    int disables = 0;
    std::vector<bool> pauses;
};

using PageBehaviourTest = AssetFixture;

// Notices reach the page through a behaviour that exists only once the prefab has loaded. The
// pause sent during the hold is therefore lost, not queued, and does not appear in the final list.
TEST_F(PageBehaviourTest, HostNoticesReachThePageNamedLikeTheObjectOnceItsPrefabHasArrived) {
    WritePrefab("UIView/fullscreen/mainscene/MainScene.json", "MainScene");
    UIPage::RegisterClass("MainScene", [] { return std::make_unique<NoticedPage>(); });
    AssetLoader::SetHold(true);
    UIPage::ShowPage("MainScene");
    auto* page = UIPage::FindPage<NoticedPage>("MainScene");
    ASSERT_NE(page, nullptr);
    PageBehaviour::DeliverApplicationPause(true);  // no behaviour before the prefab arrives
    EXPECT_TRUE(page->pauses.empty());

    AssetLoader::SetHold(false);
    HostLoop::StepFrames(1);
    PageBehaviour::DeliverDisable("MainScene");
    PageBehaviour::DeliverDisable("MainMenu");
    PageBehaviour::DeliverApplicationPause(true);
    PageBehaviour::DeliverApplicationPause(false);
    EXPECT_EQ(page->disables, 1);
    EXPECT_EQ(page->pauses, (std::vector<bool>{true, false}));
}

}  // namespace
