// One drag event of the newspaper's page curl: the leaf prepared anew (four page images
// placed, up to three page panels filled with adverts) and the fold posed. Target: under
// 0.1 ms per event.
#include <benchmark/benchmark.h>

#include "Common/farm_pb.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIRoot.h"
#include "Data/ItemInfo.h"
#include "User/UserInfo.h"
#include "View/MailBoxWindow.h"
#include "platform/AssetLoader.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace {

// The newspaper open on spread 2 with 34 adverts, a drag accepted on its right page.
bool SetUpBook() {
    PlatformLog::SetEcho(false);
    AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
    AssetLoader::SetDebug(true);
    ItemInfo::LoadText(R"([{"id": 2201001, "type": "2201", "name": "wheat", "open_level": 1}])");
    farm_pb::userdata own;
    own.mutable_base()->set_uid(1001);
    own.mutable_base()->set_level(5);
    UserInfo::DecodeMyselfUserData(own);
    TimerCtrl::New();
    farm_pb::adshopdata paper;
    for (int i = 1; i <= 34; ++i) {
        auto* ad = paper.add_adshopitems();
        ad->mutable_ubase()->set_uid(20000 + i);
        ad->mutable_ubase()->set_farmname("A farm with a rather long name " + std::to_string(i));
        ad->set_itemid(2201001);
        ad->set_amount(i);
        ad->set_price(7);
    }
    UserInfo::SetAdshopdata(paper);
    UIPage::RegisterClass<MailBoxWindow>(MailBoxWindow::kPageName);
    UIPage::ShowPage(MailBoxWindow::kPageName, &MailBoxWindow::LoadFinish);
    for (int i = 0; i < 200 && (MailBoxWindow::Opening() || MailBoxWindow::Animating()); ++i) HostLoop::StepFrames(1);
    const auto& area = MailBoxWindow::Area();
    Gesture start;
    start.position = {area.right - 20, area.bottom + 20};
    MailBoxWindow::On_DragStart(start);
    return MailBoxWindow::IsActive() && MailBoxWindow::DragInProgress() && MailBoxWindow::CurrentPage() == 2;
}

void BM_OneDragEvent(benchmark::State& state) {
    if (!SetUpBook()) {
        state.SkipWithError("the newspaper did not open");
        return;
    }
    const auto& area = MailBoxWindow::Area();
    Gesture g;
    int i = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(i++ % 64) / 64;
        g.position = {area.right - t * (area.right - area.left), area.bottom + 40 + 200 * t};
        MailBoxWindow::On_Drag(g);
    }
    state.counters["page_dragged"] = MailBoxWindow::PageDragged();
}
BENCHMARK(BM_OneDragEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
