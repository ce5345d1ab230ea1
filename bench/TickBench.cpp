// One second of the game clock's tick over a farm of 2,000 growing crops: the clock advances
// and every crop, animal, workshop and fruit tree of the farm takes its per-second step.
// Target: under 200 us.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchScene.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "platform/CoroutineRunner.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

constexpr int kCrops = 2000;

void BM_OneSecondTick2000Crops(benchmark::State& state) {
    PlatformLog::SetEcho(false);
    DropScene();
    // Crops far from their next stage: the steady cost of a growing farm.
    BuildingInfo::LoadText(R"([{"id": 3105001, "type": "3105", "scene_layer": 100, "width": 2, "height": 2,
                                "production_time": "100000000|200000000|300000000",
                                "action_name": "seed|sprout|grow|ripe|ripe_idle|harvest", "action_loop": "1|1|1|0|1|0"}])");
    MapCtrl::Init();
    ModelCtrl::Init();
    TimerCtrl::SetCurTime(1'700'000'000);
    SceneObject& world = SceneGraph::Create("WorldContent");
    auto prefab = SceneGraph::ParsePrefab(R"({"name": "3105001", "children": [
        {"name": "Normal", "components": [{"type": "SkeletonAnimator"}]},
        {"name": "Harvest", "active": false, "components": [{"type": "SkeletonAnimator"}]}]})",
                                          "bench");
    for (int i = 0; i < kCrops; ++i)
        ModelCtrl::CreateModel(&SceneGraph::Clone(*prefab, &world), 3105001, MapRect::New(i % 100 - 50, i / 100, 2, 2),
                               0, 0, false);
    for (auto _ : state) TimerCtrl::TimerUpdate();
    state.counters["crops"] = static_cast<double>(ModelCtrl::GetList(ModelCtrl::List::CropTree).size());
    ModelCtrl::Reset();
    CoroutineRunner::Reset();
    TimerCtrl::Reset();
    DropScene();
    BuildingInfo::Clear();
}
BENCHMARK(BM_OneSecondTick2000Crops)->Unit(benchmark::kMicrosecond);

}  // namespace
