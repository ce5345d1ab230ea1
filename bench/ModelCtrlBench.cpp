// Farm registry costs on a heavily decorated farm of 2,000 objects spread over the three
// placed zones (layers 3, 5 and 7): the full depth sort of a farm build, one placement check
// on a drag step, and picking the object under a touch. Targets: under 5 ms, 10 us and 20 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Data/BuildingInfo.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

constexpr int kObjects = 2000;

struct Farm {
    std::vector<SceneObject*> layers;
    std::vector<BaseModel*> models;
};

// 1 x 1 decorations with a tap rectangle, at random free anchors of the three zones.
Farm MakeFarm() {
    PlatformLog::SetEcho(false);
    DropScene();
    BuildingInfo::LoadText(R"([{"id": 2104001, "type": "2104", "scene_layer": 1, "width": 1, "height": 1,
                                "dist_check": "60|60|130|30"}])");
    MapCtrl::Init();
    ModelCtrl::Init();
    Farm farm;
    SceneObject& world = SceneGraph::Create("WorldContent");
    for (int i = 1; i <= ModelCtrl::kLayerCount; ++i)
        farm.layers.push_back(&SceneGraph::Create("Layer_" + std::to_string(i), &world));
    ModelCtrl::SetAllLayerModelParent(farm.layers);
    auto prefab = SceneGraph::ParsePrefab(R"({"name": "2104001", "rect": {"size": [120, 160]}, "children": [
        {"name": "ClickArea", "children": [{"name": "a", "rect": {"anchoredPosition": [0, 40], "size": [100, 110]}}]}]})",
                                          "bench");
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> column(-50, 50), row(-50, 50);
    while (static_cast<int>(farm.models.size()) < kObjects) {
        MapRect rect = MapRect::New(column(rng), row(rng), 1, 1);
        if (ModelCtrl::PlacementZoneLayer(rect.x, rect.y) == 0 || !ModelCtrl::CheckLandAvailable(rect)) continue;
        SceneObject& object = SceneGraph::Clone(*prefab, &world);
        farm.models.push_back(ModelCtrl::CreateModel(&object, 2104001, rect, 0, 0, false));
    }
    return farm;
}

void Shuffle(Farm& farm, std::mt19937& rng) {
    for (SceneObject* layer : farm.layers) {
        std::vector<SceneObject*> children;
        for (std::size_t i = 0; i < layer->ChildCount(); ++i) children.push_back(layer->Child(i));
        std::shuffle(children.begin(), children.end(), rng);
        for (SceneObject* c : children) c->SetAsLastSibling();
    }
}

void BM_FullDepthSort2000(benchmark::State& state) {
    Farm farm = MakeFarm();
    std::mt19937 rng(5);
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(farm, rng);  // children in the order of a fresh build
        ModelCtrl::ResetAllModelLayers();
        for (BaseModel* m : farm.models) ModelCtrl::SetModelParent(m);  // refiled, not timed
        state.ResumeTiming();
        ModelCtrl::SetAllModelSibiling();
    }
}
BENCHMARK(BM_FullDepthSort2000)->Unit(benchmark::kMillisecond);

void BM_PlacementCheckOnDragStep2000(benchmark::State& state) {
    Farm farm = MakeFarm();
    BaseModel* moving = farm.models[farm.models.size() / 2];
    int step = 0;
    for (auto _ : state) {
        // A 4 x 4 footprint dragged across the upper right zone.
        MapRect rect = MapRect::New(step % 40, 10 + (step / 40) % 30, 4, 4);
        benchmark::DoNotOptimize(ModelCtrl::CheckMoveLandAvailable(rect, moving));
        ++step;
    }
}
BENCHMARK(BM_PlacementCheckOnDragStep2000)->Unit(benchmark::kMicrosecond);

void BM_PickUnderTouch2000(benchmark::State& state) {
    Farm farm = MakeFarm();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(-3000, 3000), y(-1800, 1800);
    for (auto _ : state) {
        Vec2 point{x(rng), y(rng)};
        CellCoord cell = MapCtrl::GetClosestCellCoord(point);
        BaseModel* hit = ModelCtrl::FindModelByCell(MapRect::New(cell.x, cell.y, 1, 1));
        if (!hit) hit = ModelCtrl::FindModelByClickArea(cell, point);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PickUnderTouch2000)->Unit(benchmark::kMicrosecond);

}  // namespace
