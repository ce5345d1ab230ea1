#include "View/MainMenu.h"

#include "View/InterfaceToast.h"

namespace {

bool m_cloudStopped = false;

}  // namespace

MainMenu::MainMenu()
    : UIPage("UIView/fullscreen", "mainmenu", "MainMenu", UIType::FullScreen, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<MainMenu> MainMenu::New() { return std::make_unique<MainMenu>(); }

MainMenu* MainMenu::Instance() { return UIPage::FindPage<MainMenu>(kPageName); }

bool MainMenu::GetClouldStop() { return m_cloudStopped; }
void MainMenu::OnCloudOpeningEnded() { m_cloudStopped = true; }
void MainMenu::UpdateTopbar(TopbarCounter, bool) {}
void MainMenu::ShowFlyIcon(Vec2, std::int64_t, std::int64_t, bool) {}
void MainMenu::ShowSceneToast(Vec3 position, Vec2 offset, std::string_view text) {
    InterfaceToast::ShowText(position, offset, text);
}
void MainMenu::ShowUserInfo() {}
void MainMenu::SetUnread() {}
