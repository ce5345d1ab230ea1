#include "View/MainScene.h"

#include <string>

#include "Common/functions.h"
#include "Controller/SoundCtrl.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/SceneLoadingWindow.h"
#include "platform/AppEnvironment.h"
#include "platform/UiFuncUtil.h"

namespace {

int m_popWindowIndex = 0;

}  // namespace

MainScene::MainScene()
    : UIPage("UIView/fullscreen", "mainscene", "MainScene", UIType::FarmScene, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<MainScene> MainScene::New() { return std::make_unique<MainScene>(); }

MainScene* MainScene::Instance() { return UIPage::FindPage<MainScene>(kPageName); }

void MainScene::Refresh() { SoundCtrl::InitSound(); }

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

// ---- what the trading screens call -------------------------------------------------------------

void MainScene::SetRoadsideTip() {
    const bool show = UserInfo::IsHomeFarm() && UserInfo::ReceiveRoadsideShopCount() > 0;
    log(std::string("MainScene.SetRoadsideTip: ") + (show ? "sold goods wait" : "hidden") + "; no stall building on screen");
}

std::string_view MainScene::GetGrayImgMaterial() { return UiFuncUtil::kGreyMaterial; }

std::string_view MainScene::GetDefaultImgMaterial() { return {}; }

Coroutine MainScene::UpdateTutorialStatus() { co_return; }
