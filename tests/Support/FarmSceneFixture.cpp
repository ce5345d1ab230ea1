/*
 * Puts the farm scene page over the HUD set-up and turns map cells, map points and scene nodes
 * into device screen points for gestures. Those conversions all end in
 * MainScene::GetScreenPosByMapPos, so BuildAndLook, which moves the camera, comes before them.
 */
#include "Support/FarmSceneFixture.h"

#include "Controller/MapCtrl.h"
#include "Controller/UIPage.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/MainScene.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"

void FarmSceneFixture::SetUp() {
    HudFixture::SetUp();
    UIPage::RegisterClass<MainScene>(MainScene::kPageName);
    UIPage::ShowPage(MainScene::kPageName);
    Advance(0.1);
    ASSERT_TRUE(MainScene::Instance() && MainScene::Instance()->rootObject);
    SetGuide(TutorialIndex::TutorialReward, 1);  // the guide has ended
    MainScene::SetSceneEnterEnd();
}

// The cell must be one that GetPosByCellCoord can place, since its result is dereferenced
// unchecked.
void FarmSceneFixture::BuildAndLook(const FarmData& farm, CellCoord cell) {
    MainScene::CreateUserScene(farm);
    const Vec2 at = *MapCtrl::GetPosByCellCoord(cell.x, cell.y);
    MainScene::SetCameraPosition({at.x, at.y, -650});
    CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
    // Gives the coroutine started above time to run before ForgetSent, so requests it causes don't
    // show up in a later Sent.
    Advance(0.05);
    ForgetSent();
}

Gesture FarmSceneFixture::At(Vec2 screenPos) {
    Gesture g;
    g.position = screenPos;
    return g;
}

Vec2 FarmSceneFixture::ScreenOf(CellCoord cell) { return ScreenOf(*MapCtrl::GetPosByCellCoord(cell.x, cell.y)); }

Vec2 FarmSceneFixture::ScreenOf(Vec2 mapPoint) { return MainScene::GetScreenPosByMapPos(mapPoint); }

// The node's world position is taken into the world map's own space first; its z is dropped.
Vec2 FarmSceneFixture::ScreenOfNode(const SceneObject& node) {
    const Vec3 local = MainScene::GetWorldContent()->InverseTransformPoint(node.WorldPosition());
    return ScreenOf(Vec2{local.x, local.y});
}

void FarmSceneFixture::Submit() {
    Advance(0.1);
    ASSERT_TRUE(DialogPanel::IsUp());
    ASSERT_TRUE(Click("PopUpRoot/DialogPanel/Panel/SubmitButton"));
}

// A missing world, toast or Text gives the same "" as a hidden toast.
std::string FarmSceneFixture::SceneToastText() {
    SceneObject* world = MainScene::GetWorldContent();
    SceneObject* toast = world ? world->Find("SceneToast") : nullptr;
    const Text* text = toast && toast->ActiveSelf() ? toast->GetComponent<Text>() : nullptr;
    return text ? text->text : std::string();
}
