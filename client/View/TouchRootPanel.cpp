/*
 * Acts as a starter page: each refresh requests the HUD first and the farm scene second, even when
 * there is no root object to place.
 */
#include "View/TouchRootPanel.h"

#include "Logic/Game.h"
#include "platform/SceneGraph.h"

TouchRootPanel::TouchRootPanel()
    : UIPage("UIView/fullscreen", "mainscene", "TouchRootPanel", UIType::FarmScene, UIMode::DoNothing,
             UICollider::None) {}

std::unique_ptr<TouchRootPanel> TouchRootPanel::New() { return std::make_unique<TouchRootPanel>(); }

void TouchRootPanel::Refresh() {
    if (rootObject) rootObject->SetAnchoredPosition3D(Vec3{0, 0, 10});
    UIPage::ShowPage("MainMenu", Game::UILoadFinish);
    UIPage::ShowPage("MainScene", Game::UILoadFinish);
}
