// The farm scene on a farm of 2,000 objects (decorations and obstacles over the three placed
// zones) set up from the repository's prefab and tables: the whole farm build from its record
// with the pools warm (target under 20 ms), one culling pass on a camera step (target under
// 50 us), and whole frames of a farm with its walkers moving, the one-second tick included
// (target under 1 ms a frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "BenchScene.h"
#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Model/HabitatModel.h"
#include "Model/NpcModel.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

constexpr int kObjects = 2000;
constexpr std::int64_t kNow = 1'800'000'000;

// The scene page shown over the repository's pools and tables (every load at once).
bool SetUpScene() {
    static bool ready = [] {
        FreshClient();
        PlatformLog::SetEcho(false);
        AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
        AssetLoader::SetDebug(true);
        farm_pb::userdata me;
        me.mutable_base()->set_uid(1001);
        me.mutable_base()->set_level(20);
        UserInfo::DecodeMyselfUserData(me);
        TimerCtrl::SetCurTime(kNow);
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

// `pens` cow pens of four growing cows each, then decorations (one in four an obstacle) at
// random free anchors, 1 x 1 each, up to kObjects objects in all (pens and cows counted).
FarmData BigFarm(int pens = 0) {
    FarmData farm;
    std::mt19937 rng(7);
    std::vector<MapRect> taken;
    auto place = [&](MapRect rect) {
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                if (ModelCtrl::PlacementZoneLayer(x, y) == 0) return false;
        if (!ModelCtrl::CheckLandAvailable(rect)) return false;
        for (const MapRect& t : taken)
            if (rect.x < t.x + t.width && t.x < rect.x + rect.width && rect.y < t.y + t.height && t.y < rect.y + rect.height)
                return false;
        taken.push_back(rect);
        return true;
    };
    constexpr std::int64_t kPen = 2101002, kCow = 2202001;
    std::uniform_int_distribution<int> cell(-50, 50);
    int objects = 0;
    while (static_cast<int>(farm.buildings.size()) < pens) {
        const MapRect rect = MapRect::New(cell(rng), cell(rng), 4, 4);
        if (!place(rect)) continue;
        auto r = std::make_unique<PlacedBuilding>();
        r->base.objId = static_cast<std::int64_t>(farm.buildings.size()) + 1;
        r->base.buildingId = kPen;
        r->x = rect.x;
        r->y = rect.y;
        for (int i = 0; i < 4; ++i)
            r->parasites.push_back(std::make_unique<Parasite>(Parasite{100000 + r->base.objId * 10 + i, kCow, kNow - 100, {}}));
        objects += 5;
        farm.buildings.push_back(std::move(r));
    }
    for (; objects < kObjects; ++objects) {
        MapRect rect;
        do rect = MapRect::New(cell(rng), cell(rng), 1, 1);
        while (!place(rect));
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

// One iteration is one second of frames, so it holds the one-second tick once; the per-frame
// counter is that second divided by its frames. Twenty cow pens (80 growing cows) among 1,900
// decorations and obstacles, all in view; the three buyers on the road or in the selling area.
// "walking": walkers under way at the end of a second, on average (counted inside the timing,
// a few dozen reads).
void BM_SecondOfFramesWithWalkers(benchmark::State& state) {
    if (!SetUpScene()) return state.SkipWithError("the scene did not set up");
    const FarmData farm = BigFarm(20);
    NpcOrderList orders;
    for (const NpcOrder& o : {NpcOrder{1, kNow - 30, 2201001, 2, 0}, NpcOrder{2, kNow - 88, 2201001, 1, 0},
                              NpcOrder{3, kNow - 80, 2201001, 3, 0}})
        orders.push_back(std::make_unique<NpcOrder>(o));
    UserInfo::SetNpcData(std::move(orders));
    MainScene::CreateUserScene(farm);
    const int frames = static_cast<int>(std::lround(1 / HostLoop::FrameInterval()));
    HostLoop::StepFrames(3 * frames);  // past the culling pass 2 s after the build
    // A view over the whole farm: every pen comes into view and walks its cows.
    ModelCtrl::ModelInScreenCheck({0, 0}, {MainScene::mapWidth, MainScene::mapHeight});
    int walkerSteps = 0;
    for (auto _ : state) {
        HostLoop::StepFrames(frames);
        for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Habitat))
            for (BaseModel* walker : static_cast<HabitatModel*>(m)->GetDependModels()) walkerSteps += walker->m_isMove;
        for (int id = 1; id <= 3; ++id) walkerSteps += static_cast<NpcModel*>(ModelCtrl::GetNpcModelById(id))->IsWalking();
    }
    state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations() * frames),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::size_t animals = 0;
    for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Habitat)) animals += static_cast<HabitatModel*>(m)->GetDependModels().size();
    state.counters["pens"] = static_cast<double>(ModelCtrl::GetList(ModelCtrl::List::Habitat).size());
    state.counters["animals"] = static_cast<double>(animals);
    state.counters["walking"] = static_cast<double>(walkerSteps) / static_cast<double>(state.iterations());
}
// 600 game seconds: the cows (3,600 s to grow) walk throughout.
BENCHMARK(BM_SecondOfFramesWithWalkers)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
