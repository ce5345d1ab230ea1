// Shell costs on the hot paths: an icon looked up by number (every list row), re-showing an
// open page (Refresh and callback, no load), and the one-second tick.
#include <benchmark/benchmark.h>


#include "BenchScene.h"
#include "Controller/IconCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "platform/AssetLoader.h"
#include "platform/PlatformLog.h"

namespace {

// Six icons, ids 21040 to 21045, go through LoadIcon before the loop starts, so an iteration times
// only GetIconById and the step to the next id.
void BM_GetIconByNumber(benchmark::State& state) {
    IconCtrl::Reset();
    AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
    AssetLoader::SetDebug(true);
    for (int n = 0; n < 6; ++n)
        IconCtrl::LoadIcon(21040 + n, "Sprites", "shop_icon_decorate", "icon_decorate_type_" + std::to_string(n));
    std::int64_t id = 21040;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IconCtrl::GetIconById(id));
        // Wraps from 21045 back to 21040, so every id asked for is one that was passed to LoadIcon
        // above.
        id = id == 21045 ? 21040 : id + 1;
    }
    AssetLoader::SetDebug(false);
}
BENCHMARK(BM_GetIconByNumber);

void BM_ShowOpenPage(benchmark::State& state) {
    AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
    AssetLoader::SetDebug(true);
    PlatformLog::SetEcho(false);
    // The class is registered under the same name that ShowPage is given below.
    UIPage::RegisterClass("LoginWindow", [] {
        return std::make_unique<UIPage>("UIView/fullscreen", "loginwindow", "LoginWindow", UIType::PopUp,
                                        UIMode::DoNothing, UICollider::None);
    });
    long shows = 0;
    // The first show stays outside the timed loop, so the cost of opening the page is not counted
    // with the repeated shows.
    UIPage::ShowPage("LoginWindow", [&](UIPage&) { ++shows; });
    for (auto _ : state) UIPage::ShowPage("LoginWindow", [&](UIPage&) { ++shows; }, 7);
    benchmark::DoNotOptimize(shows);
    DropUIRoot();
    AssetLoader::SetDebug(false);
}
BENCHMARK(BM_ShowOpenPage);

void BM_TimerTick(benchmark::State& state) {
    // The loop sets no start time, as only the cost of the update call matters.
    for (auto _ : state) TimerCtrl::TimerUpdate();
    benchmark::DoNotOptimize(TimerCtrl::GetCurTime());
}
BENCHMARK(BM_TimerTick);

}  // namespace
