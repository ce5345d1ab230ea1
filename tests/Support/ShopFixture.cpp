/*
 * Plays shop purchases the way a player makes them: the panel is opened, a row pressed, and a
 * building dragged onto a map cell by handing gestures straight to ShopPanel. SetUp brings up the
 * farm scene over the HUD, and Build replaces the farm's buildings and aims the camera. Screen
 * positions depend on that camera, so they are worked out when needed and not kept. DragOnto runs
 * the whole sequence; the smaller steps let a test stop partway.
 */
#include "Support/ShopFixture.h"

#include "Controller/MapCtrl.h"
#include "Controller/UIPage.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "View/ShopPanel.h"
#include "platform/CoroutineRunner.h"
#include "platform/GestureService.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/TouchManager.h"

void ShopFixture::SetUp() {
    HudFixture::SetUp();
    PlatformLog::StartCapture();
    UIPage::RegisterClass<MainScene>(MainScene::kPageName);
    UIPage::ShowPage(MainScene::kPageName);
    Advance(0.1);
    ASSERT_TRUE(MainScene::Instance() && MainScene::Instance()->rootObject);
    MainScene::SetSceneEnterEnd();
    SetGuide(TutorialIndex::TutorialReward, 1);  // the guide has ended
    ASSERT_TRUE(ShopPanel::IsLoaded());
}

void ShopFixture::TearDown() {
    MainScene::LockMap(false);
    MainScene::UnLockArea();
    PlatformLog::StopCapture();
    HudFixture::TearDown();
}

// Replaces the farm's whole building list, then rebuilds the scene from it. The camera moves
// before the on-screen check starts, so the check sees the new view, and the short advance lets it
// run. A cell without a position falls back to the map origin.
void ShopFixture::Build(RecordList<PlacedBuilding> buildings, CellCoord lookAt) {
    FarmData* farm = UserInfo::GetFarmData();
    farm->buildings = std::move(buildings);
    MainScene::CreateUserScene(*farm);
    const Vec2 at = MapCtrl::GetPosByCellCoord(lookAt.x, lookAt.y).value_or(Vec2{});
    MainScene::SetCameraPosition({at.x, at.y, -650});
    CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
    Advance(0.05);
}

SceneObject* ShopFixture::Shop(std::string_view path) {
    return Hud("ShopPanel/" + std::string(path));
}

std::string ShopFixture::ShopText(std::string_view path) { return HudText("ShopPanel/" + std::string(path)); }

SceneObject* ShopFixture::Row(std::int64_t id) {
    SceneObject* content = Shop("ContentPanel/ProductList/Viewport/Content");
    if (!content) return nullptr;
    // Rows are named by product id; inactive ones are skipped, so a hidden row with the same name
    // is not returned.
    for (std::size_t i = 0; i < content->ChildCount(); ++i)
        if (SceneObject* row = content->Child(i); row->ActiveSelf() && row->Name() == std::to_string(id)) return row;
    return nullptr;
}

Vec2 ShopFixture::ScreenOf(CellCoord cell) {
    return MainScene::GetScreenPosByMapPos(MapCtrl::GetPosByCellCoord(cell.x, cell.y).value_or(Vec2{}));
}

std::string ShopFixture::SceneToast() {
    SceneObject* toast = MainScene::GetWorldContent()->Find("SceneToast");
    // A hidden toast can still hold its old text, so it counts as empty.
    return toast && toast->ActiveSelf() ? toast->GetComponent<Text>()->text : "";
}

std::int64_t ShopFixture::Gold() { return UserInfo::GetAmountInBackpack(10002); }

std::int64_t ShopFixture::Count(std::int64_t id) { return UserInfo::GetBuildingAmout(*UserInfo::GetFarmData(), id); }

SceneObject* ShopFixture::OpenAt(std::int64_t id) {
    if (!ShopPanel::IsOpen()) ShopPanel::OpenShopPanel();
    ShopPanel::SlideTarget(id, false);
    Advance(0.7);  // the slide and the scroll
    return Row(id);
}

// Needs the row to be in the list already, as after OpenAt. A failed assertion leaves only this
// helper, not the calling test.
void ShopFixture::Press(std::int64_t id) {
    SceneObject* row = Row(id);
    ASSERT_TRUE(row) << "no row for " << id;
    ShopPanel::ItemSelected(*row->Find("Icon"));
}

// Sends the start and the moves but no end, so Release has to follow. From x 0 to 100 in 4 steps
// the moves land on 25, 50, 75 and 100.
void ShopFixture::DragTo(Vec2 from, Vec2 to, int steps) {
    Gesture g;
    g.position = from;
    g.startPosition = from;
    ShopPanel::On_DragStart(g);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        g.position = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        ShopPanel::On_Drag(g);
    }
}

// Moves 40 sideways first, then goes to the target in four equal moves of the same drag. With
// panelPoint (100, 200) and target (300, 400), it passes (140, 200), (180, 250), (220, 300) and
// (260, 350) before arriving.
void ShopFixture::DragOut(Vec2 to) {
    const Vec2 out{panelPoint.x + 40, panelPoint.y};
    DragTo(panelPoint, out, 1);
    Gesture g;
    for (int i = 1; i <= 4; ++i) {
        const float t = static_cast<float>(i) / 4;
        g.position = {out.x + (to.x - out.x) * t, out.y + (to.y - out.y) * t};
        ShopPanel::On_Drag(g);
    }
}

// The drag end is sent before the touch up, both at the same point.
void ShopFixture::Release(Vec2 at) {
    Gesture g;
    g.position = at;
    ShopPanel::On_DragEnd(g);
    ShopPanel::On_TouchUp(g);
}

void ShopFixture::DragOnto(std::int64_t id, CellCoord cell) {
    ASSERT_TRUE(OpenAt(id)) << "no row for " << id;
    Press(id);
    DragOut(ScreenOf(cell));
    Release(ScreenOf(cell));  // after any edge scroll on the way
}
