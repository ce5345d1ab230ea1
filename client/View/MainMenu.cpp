#include "View/MainMenu.h"

#include <string>

#include "Common/functions.h"
#include "View/InterfaceToast.h"
#include "View/LoginWindow.h"
#include "View/MainScene.h"
#include "platform/SceneGraph.h"

namespace {

constexpr double kCloudOpeningSeconds = 2.0;

bool m_cloudStopped = false;

bool Loaded(const UIPage* page) { return page && page->rootObject; }

}  // namespace

MainMenu::MainMenu()
    : UIPage("UIView/fullscreen", "mainmenu", "MainMenu", UIType::FullScreen, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<MainMenu> MainMenu::New() { return std::make_unique<MainMenu>(); }

MainMenu* MainMenu::Instance() { return UIPage::FindPage<MainMenu>(kPageName); }

void MainMenu::Refresh() {
    if (rootObject) rootObject->SetAsLastSibling();
    if (!m_cloudStarted) {  // a later show of the HUD does not replay it
        m_cloudStarted = true;
        // It reaches the pages by name only, so it outlives nothing it touches.
        CoroutineRunner::Start(this, CorShowOpenClould());
    }
}

bool MainMenu::GetClouldStop() { return m_cloudStopped; }

Coroutine MainMenu::CorShowOpenClould() {
    while (!Loaded(Instance()) || !Loaded(MainScene::Instance()) || !LoginWindow::IsClose()) co_await WaitFrame();
    log("MainMenu: the cloud opening plays");
    co_await WaitSeconds(kCloudOpeningSeconds);
    OnCloudOpeningEnded();
}

void MainMenu::OnCloudOpeningEnded() { m_cloudStopped = true; }
void MainMenu::UpdateTopbar(TopbarCounter, bool) {}
void MainMenu::ShowFlyIcon(Vec2, std::int64_t, std::int64_t, bool) {}
void MainMenu::ShowSceneToast(Vec3 position, Vec2 offset, std::string_view text) {
    InterfaceToast::ShowText(position, offset, text);
}
void MainMenu::ShowUserInfo() {}
void MainMenu::SetUnread() {}
void MainMenu::TopUpRewardShow(std::int64_t id) {
    log("MainMenu.TopUpRewardShow(" + std::to_string(id) + "): the HUD is not built");
}
