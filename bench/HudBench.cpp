// The HUD's flying rewards: 100 icons in the air at once (currencies, experience, goods, a
// fifth with the extra badge), the loop stepped frame by frame until all have landed. Each
// benchmark iteration is one frame of that flight. Target: every frame under 0.5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "Common/farm_pb.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIRoot.h"
#include "User/UserInfo.h"
#include "View/InterfaceToast.h"
#include "View/MainMenu.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

constexpr int kIcons = 100;

// The repository's pools and tables, an own record and the HUD, all loaded at once.
bool SetUpHud() {
    PlatformLog::SetEcho(false);
    AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
    AssetLoader::SetDebug(true);
    PoolCtrl::InitPoolInstance();
    HostLoop::StepFrames(4);
    farm_pb::userdata own;
    own.mutable_base()->set_uid(1001);
    own.mutable_base()->set_level(5);
    own.mutable_backpack()->set_level(1);
    UserInfo::DecodeMyselfUserData(own);
    TimerCtrl::New();
    UIPage::RegisterClass<InterfaceToast>(InterfaceToast::kPageName);
    UIPage::ShowPage(InterfaceToast::kPageName, InterfaceToast::LoadFinish);
    UIPage::RegisterClass<MainMenu>(MainMenu::kPageName);
    UIPage::ShowPage(MainMenu::kPageName);
    HostLoop::StepFrames(1);
    return MainMenu::Instance() && MainMenu::Instance()->rootObject;
}

void Launch() {
    constexpr std::int64_t kItems[] = {10001, 10002, 10003, 3101001, 2201001};
    for (int i = 0; i < kIcons; ++i) {
        const Vec2 from{static_cast<float>(100 + (i * 37) % 1100), static_cast<float>(80 + (i * 53) % 600)};
        MainMenu::ShowFlyIcon(from, kItems[i % 5], i + 1, i % 5 == 4);
    }
}

void BM_HundredIconsInTheAir(benchmark::State& state) {
    if (!SetUpHud()) {
        state.SkipWithError("the HUD did not load");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        if (MainMenu::FlightsInTheAir() == 0) {
            state.PauseTiming();
            Launch();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        HostLoop::StepFrames(1);
        worst = std::max(
            worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["icons"] = static_cast<double>(MainMenu::FlyIconCount());
}
BENCHMARK(BM_HundredIconsInTheAir)->Unit(benchmark::kMicrosecond);

}  // namespace
