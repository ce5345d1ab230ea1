#include "View/MainScene.h"

#include <cmath>
#include <string>

#include "Common/functions.h"
#include "Controller/SoundCtrl.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/LoginWindow.h"
#include "View/MainMenu.h"
#include "View/SceneLoadingWindow.h"
#include "platform/AppEnvironment.h"
#include "platform/SceneGraph.h"
#include "platform/UiFuncUtil.h"

namespace {

int m_popWindowIndex = 0;
bool m_isLoadEnd = false;  // the first farm build of the run has run
ObjectRef m_modelsParent;

}  // namespace

MainScene::MainScene()
    : UIPage("UIView/fullscreen", "mainscene", "MainScene", UIType::FarmScene, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<MainScene> MainScene::New() { return std::make_unique<MainScene>(); }

MainScene* MainScene::Instance() { return UIPage::FindPage<MainScene>(kPageName); }

void MainScene::Refresh() {
    SoundCtrl::InitSound();
    m_isLoadEnd = true;  // the (empty) farm is built
    CoroutineRunner::Start(this, ShowEnterSceneEffect());
}

void MainScene::OnApplicationPause(bool paused) {
    if (paused && AppEnvironment::Get().isMobile) CommonUtils::BackToHomeFarm();
}

void MainScene::IncreasePopWindowIndex() { ++m_popWindowIndex; }

void MainScene::DecreasePopWindowIndex() {
    if (m_popWindowIndex <= 0) {
        // A negative count would let the farm take touches under an open pop-up.
        logWarn("MainScene: pop-up closed without a matching open");
        m_popWindowIndex = 0;
        return;
    }
    --m_popWindowIndex;
}

int MainScene::GetPopWindowIndex() { return m_popWindowIndex; }

bool MainScene::IsLock(Vec2) { return m_popWindowIndex > 0 || CommonUtils::IsUIButtonPress(); }

void MainScene::ShowSceneToast(Vec2, std::string_view) {}

void MainScene::RefreshOrderPanel() {}

void MainScene::SetBoatorderdataCDTime() {}

void MainScene::ShowShipInAnim() {}

void MainScene::CreateUserScene(const FarmData& farm) {
    // An empty farm is built at once: the scene-loading screen goes through its last stage.
    SceneLoadingWindow::ShowLoadingTips();
    log("MainScene.CreateUserScene(" + std::to_string(farm.buildings.size()) + " buildings): no farm scene to rebuild");
    SceneLoadingWindow::CloseWindow();
}

void MainScene::SetShipPlay() { log("MainScene.SetShipPlay: no farm scene"); }

void MainScene::HelpReviveTreeSuccess(std::int64_t objid) {
    log("MainScene.HelpReviveTreeSuccess(" + std::to_string(objid) + "): no tree on screen");
}

void MainScene::ReviveTreeSuccess(std::int64_t objid, FruitList fruits) {
    log("MainScene.ReviveTreeSuccess(" + std::to_string(objid) + ", " + std::to_string(fruits.size()) +
        " fruits): no tree on screen");
}

void MainScene::RemoveReviveTree(std::int64_t objId) {
    log("MainScene.RemoveReviveTree(" + std::to_string(objId) + "): no help-tree list on screen");
}

void MainScene::ShowOpenEffect(SceneObject* effect, Vec3 position, int siblingIndex) {
    log("MainScene.ShowOpenEffect(" + std::to_string(std::lround(position.x)) + ", " +
        std::to_string(std::lround(position.y)) + ", sibling " + std::to_string(siblingIndex) + "): no farm scene");
    if (effect) SceneGraph::Destroy(effect);
}

Coroutine MainScene::UpdateTutorialStatus() {
    log("MainScene.UpdateTutorialStatus: no farm scene, no guide step");
    co_return;
}

// ---- what the HUD calls ------------------------------------------------------------------

bool MainScene::IsLoadEnd() { return m_isLoadEnd; }

Coroutine MainScene::ShowEnterSceneEffect() {
    constexpr double kCloudDelaySeconds = 0.6;
    while (!LoginWindow::IsClose()) co_await WaitFrame();
    co_await WaitSeconds(kCloudDelaySeconds);
    MainMenu::ShowOpenClould();
}

void MainScene::HideSceneUI() {}

std::string MainScene::GetGrayImgMaterial() { return UiFuncUtil::kGreyMaterial; }

SceneObject* MainScene::GetModelsParent() { return m_modelsParent.Get(); }

void MainScene::SetModelsParent(SceneObject* worldContent) { m_modelsParent = ObjectRef(worldContent); }

void MainScene::PlayAnimalSound(std::int64_t id, bool isClick) {
    log("MainScene.PlayAnimalSound(" + std::to_string(id) + ", " + (isClick ? "true" : "false") +
        "): no farm scene camera");
}

// ---- what the trading screens call -------------------------------------------------------------

void MainScene::SetRoadsideTip() {
    const bool show = UserInfo::IsHomeFarm() && UserInfo::ReceiveRoadsideShopCount() > 0;
    log(std::string("MainScene.SetRoadsideTip: ") + (show ? "sold goods wait" : "hidden") + "; no stall building on screen");
}

std::string MainScene::GetDefaultImgMaterial() { return {}; }

// ---- the side panels' touch lock -------------------------------------------------------------

namespace {
MainScene::LockArea m_lockArea;
}  // namespace

void MainScene::LockTouchArea(float x, float y, float width, float height) { m_lockArea = {x, y, width, height}; }
void MainScene::UnLockArea() { m_lockArea = {}; }
MainScene::LockArea MainScene::GetLockArea() { return m_lockArea; }
