// Scene graph costs: instantiating a 200-node prefab, and finding by path in a 1,000-node tree.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchScene.h"
#include "platform/AssetLoader.h"
#include "platform/SceneGraph.h"

namespace {

// A page-like prefab: a root, 19 panels, each with 9 widgets and a few components (200 nodes).
std::string PrefabJson() {
    // The loops write one root, 19 panels and 19 x 9 = 171 widgets.
    std::string j = R"({"name":"Page","rect":{"size":[1334,750]},"components":[{"type":"Canvas","sortingOrder":5}],"children":[)";
    for (int p = 0; p < 19; ++p) {
        // JSON allows no trailing comma, so a comma goes before every panel but the first; the
        // widgets do the same.
        if (p) j += ',';
        j += R"({"name":"Panel)" + std::to_string(p) + R"(","rect":{"anchoredPosition":[0,)" + std::to_string(p * 40) +
             R"(],"size":[600,40]},"components":[{"type":"Image","sprite":"panel_bg"}],"children":[)";
        for (int w = 0; w < 9; ++w) {
            if (w) j += ',';
            j += R"({"name":"W)" + std::to_string(w) + R"(","rect":{"size":[60,40]},"components":[)";
            // Widgets 0, 3 and 6 carry a Text, 1, 4 and 7 an Image with a Button, and 2, 5 and 8 a
            // Slider.
            j += w % 3 == 0 ? R"({"type":"Text","text":"label","fontSize":20})"
                 : w % 3 == 1 ? R"({"type":"Image","sprite":"icon"},{"type":"Button"})"
                              : R"({"type":"Slider","value":0.5})";
            j += "]}";
        }
        j += "]}";
    }
    j += "]}";
    return j;
}

AssetLoader::Asset PrefabAsset() {
    return {"Page", "bench", AssetLoader::AssetKind::Prefab, std::make_shared<const std::string>(PrefabJson())};
}

void BM_ParsePrefab200(benchmark::State& state) {
    // The text is built ahead of the loop, so only its parsing is timed.
    std::string json = PrefabJson();
    for (auto _ : state) benchmark::DoNotOptimize(SceneGraph::ParsePrefab(json, "bench"));
}
BENCHMARK(BM_ParsePrefab200);

void BM_InstantiatePrefab200(benchmark::State& state) {
    DropScene();
    auto asset = PrefabAsset();
    SceneObject& parent = SceneGraph::Create("Layer");
    // Without this call the first timed pass could include parsing the prefab.
    SceneGraph::PrefabTemplate(asset);  // parsed once, as in a run
    for (auto _ : state) {
        SceneObject* page = SceneGraph::Instantiate(asset, &parent);
        benchmark::DoNotOptimize(page);
        // Removal is kept out of the timing, but has to happen in each pass: otherwise pages would
        // pile up under the parent and later passes would run in a growing scene.
        state.PauseTiming();
        SceneGraph::Destroy(page);
        SceneGraph::CollectDestroyed();
        state.ResumeTiming();
    }
    DropScene();
}
BENCHMARK(BM_InstantiatePrefab200);

// 10 roots x 10 x 10: 1,110 nodes; the path walked is the last at every level.
void BuildTree() {
    DropScene();
    for (int a = 0; a < 10; ++a) {
        SceneObject& ra = SceneGraph::Create("Node" + std::to_string(a));
        for (int b = 0; b < 10; ++b) {
            SceneObject& rb = SceneGraph::Create("Node" + std::to_string(b), &ra);
            for (int c = 0; c < 10; ++c) SceneGraph::Create("Node" + std::to_string(c), &rb);
        }
    }
}

void BM_FindByPath1000(benchmark::State& state) {
    BuildTree();
    for (auto _ : state) benchmark::DoNotOptimize(SceneGraph::Find("Node9/Node9/Node9"));
    DropScene();
}
BENCHMARK(BM_FindByPath1000);

void BM_FindRelative1000(benchmark::State& state) {
    BuildTree();
    // Taken after BuildTree, which drops the former scene and any pointer into it. Starting at the
    // tenth root, two steps reach the same leaf that the full path reaches in three.
    SceneObject* root = SceneGraph::Root(9);
    for (auto _ : state) benchmark::DoNotOptimize(root->Find("Node9/Node9"));
    DropScene();
}
BENCHMARK(BM_FindRelative1000);

void BM_FindByNameAnywhere1000(benchmark::State& state) {
    BuildTree();
    // The new name occurs once, on the last leaf created, so a search in creation order passes the
    // other 1,109 nodes first.
    SceneGraph::Root(9)->Child(9)->Child(9)->SetName("Target");
    for (auto _ : state) benchmark::DoNotOptimize(SceneGraph::Find("Target"));
    DropScene();
}
BENCHMARK(BM_FindByNameAnywhere1000);

void BM_DrawOrder1000(benchmark::State& state) {
    BuildTree();
    // The tree stays unchanged between passes, so this times repeated calls on the same 1,110
    // nodes.
    for (auto _ : state) benchmark::DoNotOptimize(SceneGraph::DrawOrder());
    DropScene();
}
BENCHMARK(BM_DrawOrder1000);

}  // namespace
