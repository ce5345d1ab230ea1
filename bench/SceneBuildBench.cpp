// The farm scene on a farm of 2,000 objects (decorations and obstacles over the three placed
// zones) set up from the repository's prefab and tables: the whole farm build from its record
// with the pools warm (target under 20 ms), and one culling pass on a camera step (target
// under 50 us).
#include <benchmark/benchmark.h>

#include <random>

#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

constexpr int kObjects = 2000;

// The scene page shown over the repository's pools and tables (every load at once).
bool SetUpScene() {
    static bool ready = [] {
        PlatformLog::SetEcho(false);
        AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
        AssetLoader::SetDebug(true);
        PoolCtrl::InitPoolInstance();
        HostLoop::StepFrames(4);
        MapCtrl::Init();
        ModelCtrl::Init();
        TimerCtrl::New();
        UIPage::RegisterClass<MainScene>(MainScene::kPageName);
        UIPage::ShowPage(MainScene::kPageName);
        HostLoop::StepFrames(2);
        return MainScene::IsLoadEnd();
    }();
    return ready;
}

// Decorations (one in four an obstacle) at random free anchors, 1 x 1 each.
FarmData BigFarm() {
    FarmData farm;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(-50, 50);
    std::vector<MapRect> taken;
    while (static_cast<int>(farm.buildings.size()) < kObjects) {
        const MapRect rect = MapRect::New(cell(rng), cell(rng), 1, 1);
        if (ModelCtrl::PlacementZoneLayer(rect.x, rect.y) == 0 || !ModelCtrl::CheckLandAvailable(rect)) continue;
        if (std::find(taken.begin(), taken.end(), rect) != taken.end()) continue;
        taken.push_back(rect);
        auto r = std::make_unique<PlacedBuilding>();
        r->base.objId = static_cast<std::int64_t>(farm.buildings.size()) + 1;
        r->base.buildingId = farm.buildings.size() % 4 == 3 ? 2302002 : 2104001;
        r->x = rect.x;
        r->y = rect.y;
        farm.buildings.push_back(std::move(r));
    }
    return farm;
}

void BM_FarmBuildOf2000Objects(benchmark::State& state) {
    if (!SetUpScene()) return state.SkipWithError("the scene did not set up");
    const FarmData farm = BigFarm();
    MainScene::CreateUserScene(farm);  // the pools fill once
    for (auto _ : state) MainScene::CreateUserScene(farm);
    state.counters["objects"] = static_cast<double>(ModelCtrl::GetList(ModelCtrl::List::ScreenCheck).size());
}
BENCHMARK(BM_FarmBuildOf2000Objects)->Unit(benchmark::kMillisecond);

void BM_CullingPassOnACameraStep(benchmark::State& state) {
    if (!SetUpScene()) return state.SkipWithError("the scene did not set up");
    const FarmData farm = BigFarm();
    MainScene::CreateUserScene(farm);
    float step = 1;
    for (auto _ : state) {
        MainScene::MovePostion({step, 0}, false);
        step = -step;
    }
    state.counters["culled"] = static_cast<double>(ModelCtrl::GetList(ModelCtrl::List::ScreenCheck).size());
}
BENCHMARK(BM_CullingPassOnACameraStep)->Unit(benchmark::kMicrosecond);

}  // namespace
