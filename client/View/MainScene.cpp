#include "View/MainScene.h"

#include "Common/functions.h"

namespace {

int m_popWindowIndex = 0;

}  // namespace

MainScene::MainScene()
    : UIPage("UIView/fullscreen", "mainscene", "MainScene", UIType::FarmScene, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<MainScene> MainScene::New() { return std::make_unique<MainScene>(); }

MainScene* MainScene::Instance() { return UIPage::FindPage<MainScene>(kPageName); }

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

bool MainScene::IsLock(Vec2) { return m_popWindowIndex > 0; }

void MainScene::ShowSceneToast(Vec2, std::string_view) {}

void MainScene::RefreshOrderPanel() {}

void MainScene::SetBoatorderdataCDTime() {}

void MainScene::ShowShipInAnim() {}
