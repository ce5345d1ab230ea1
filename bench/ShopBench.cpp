// The build shop's drag to place: one drag step of a 2 x 2 field carried over a farm of about
// 1,000 objects, each step onto a new cell (the preview moves, the land under it is tested and
// the tint told). Target: under 0.1 ms a step.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "BenchScene.h"
#include "Common/farm_pb.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "User/UserInfo.h"
#include "View/InterfaceToast.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/ShopPanel.h"
#include "platform/AssetLoader.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

constexpr int kObjects = 1000;
constexpr std::int64_t kField = 2101001, kWindmill = 2104001;

// The repository's pools and tables, an own record, the farm scene and the HUD with its shop.
bool SetUp() {
    FreshClient();
    PlatformLog::SetEcho(false);
    AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
    AssetLoader::SetDebug(true);
    PoolCtrl::InitPoolInstance();
    HostLoop::StepFrames(10);  // the pools, the tables and the object prefabs
    MapCtrl::Init();
    ModelCtrl::Init();
    farm_pb::userdata own;
    own.mutable_base()->set_uid(1001);
    own.mutable_base()->set_level(20);
    own.mutable_backpack()->set_level(1);
    auto* gold = own.mutable_backpack()->add_backpack();
    gold->set_itemid(10002);
    gold->set_amount(100000);
    UserInfo::DecodeMyselfUserData(own);
    TimerCtrl::New();
    UIPage::RegisterClass<InterfaceToast>(InterfaceToast::kPageName);
    UIPage::RegisterClass<MainScene>(MainScene::kPageName);
    UIPage::RegisterClass<MainMenu>(MainMenu::kPageName);
    UIPage::ShowPage(MainScene::kPageName);
    UIPage::ShowPage(MainMenu::kPageName);
    HostLoop::StepFrames(2);
    if (!MainScene::IsLoadEnd() || !ShopPanel::IsLoaded()) return false;
    // About 1,000 windmills at random free anchors of the placed zones.
    auto prefab = SceneGraph::ParsePrefab(R"({"name": "2104001", "rect": {"size": [240, 200]}})", "bench");
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> column(-55, 55), row(-55, 55);
    int placed = 0;
    for (int tries = 0; placed < kObjects && tries < 200000; ++tries) {
        const MapRect rect = MapRect::New(column(rng), row(rng), 2, 2);
        if (ModelCtrl::PlacementZoneLayer(rect.x, rect.y) == 0 || !ModelCtrl::CheckLandAvailable(rect)) continue;
        SceneObject& object = SceneGraph::Clone(*prefab, MainScene::GetModelsParent());
        if (ModelCtrl::CreateModel(&object, kWindmill, rect, 0, 0, false)) ++placed;
    }
    MainScene::SetCameraPosition({0, 0, -650});
    return placed >= kObjects * 9 / 10;
}

// The field's icon pressed in the open shop and carried out of the panel onto the farm; the
// drag stays on for every run of the benchmark.
bool StartDrag() {
    ShopPanel::OpenShopPanel();
    ShopPanel::SlideTarget(kField, false);
    HostLoop::StepFrames(20);
    SceneObject* content = MainMenu::Instance()->rootObject->Find("ShopPanel/ContentPanel/ProductList/Viewport/Content");
    SceneObject* row = content ? content->Find(std::to_string(kField)) : nullptr;
    if (!row) return false;
    ShopPanel::ItemSelected(*row->Find("Icon"));
    Gesture g;
    g.position = {200, 375};
    ShopPanel::On_DragStart(g);
    g.position = {260, 375};
    ShopPanel::On_Drag(g);  // out of the panel: the preview comes
    return ShopPanel::GetDragProduct() != nullptr;
}

void BM_ShopDragStepOverThousandObjects(benchmark::State& state) {
    static const bool ready = SetUp() && StartDrag();  // once: the benchmark runs this body several times
    if (!ready) {
        state.SkipWithError("the farm scene, the shop or the drag did not start");
        return;
    }
    Gesture g;
    int step = 0;
    for (auto _ : state) {
        // Across the middle of the screen, one cell or more per step, away from the edges.
        g.position = {400.0f + static_cast<float>((step * 67) % 500), 250.0f + static_cast<float>((step * 29) % 250)};
        ShopPanel::On_Drag(g);
        ++step;
    }
}
BENCHMARK(BM_ShopDragStepOverThousandObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
