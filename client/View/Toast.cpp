/*
 * Keeps the banner text in one file-level string, so ShowToastText can store it before the page is
 * up and Refresh reads it at each draw. Of several texts given before a draw only the last is
 * seen, though each one is logged. Rising toasts do not touch this state: they are forwarded to
 * the farm scene or the HUD.
 */
#include "View/Toast.h"

#include "Common/functions.h"
#include "Logic/Game.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"

namespace {

std::string m_bannerText;

constexpr float kSlideFrom = -60;
constexpr double kSlideSeconds = 0.2;
constexpr double kShowSeconds = 3;

}  // namespace

Toast::Toast() : UIPage("UIView", "tips", "Toast", UIType::Tips, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<Toast> Toast::New() { return std::make_unique<Toast>(); }

void Toast::ShowToastText(std::string_view text) {
    m_bannerText = std::string(text);
    log("Toast: " + m_bannerText);
    if (!UIPage::IsClassKnown(kPageName)) UIPage::RegisterClass<Toast>(kPageName);
    UIPage::ShowPage(kPageName, Game::UILoadFinish);
}

const std::string& Toast::BannerText() { return m_bannerText; }

void Toast::ShowToast(ToastKind kind, Vec3 position, std::string_view text, Vec2 offset) {
    switch (kind) {
        case ToastKind::Scene:
            // A map point has two coordinates, so the z of the position is dropped here.
            MainScene::ShowSceneToast(Vec2{position.x, position.y}, text);
            break;
        case ToastKind::Interface:
            MainMenu::ShowSceneToast(position, offset, text);
            break;
    }
}

void Toast::Refresh() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    // Stops a slide left over from an earlier show, which would otherwise keep moving the root
    // against the new start position.
    TweenService::KillTarget(rootObject);
    rootObject->SetAnchoredPosition(Vec2{0, kSlideFrom});
    PageNodes::SetText(PageNodes::Find(*this, "Tips"), m_bannerText);
    SceneTweens::AnchorPos(*rootObject, Vec2{0, 0}, kSlideSeconds, TweenService::Ease::OutCubic);
    // 3 s after the latest show: a later show replaces (and so stops) this wait.
    m_hide = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(this, [this]() -> Coroutine {
        co_await WaitSeconds(kShowSeconds);
        if (rootObject) rootObject->SetActive(false);
    }));
}
