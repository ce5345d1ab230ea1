/*
 * Shows one tip at a time through state shared by the whole file: ShowTips raises the open flag
 * and stores the text, LoadFinish copies that text into the page and starts the timed hide, and
 * HideObj lowers the flag so that the next tip is accepted.
 */
#include "View/AchievementCompleteTips.h"

#include "Controller/SoundCtrl.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

namespace {

bool m_isOpen = false;
std::string m_text;

constexpr double kShowSeconds = 3;

}  // namespace

AchievementCompleteTips::AchievementCompleteTips()
    : UIPage("UIView", "tips", "AchievementCompleteTips", UIType::Tips, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<AchievementCompleteTips> AchievementCompleteTips::New() {
    return std::make_unique<AchievementCompleteTips>();
}

bool AchievementCompleteTips::IsTipOpen() { return m_isOpen; }

void AchievementCompleteTips::ShowTips(std::string_view text) {
    if (m_isOpen) return;
    // Raised before the page is requested, so a second call made while the page is still loading
    // is dropped too.
    m_isOpen = true;
    m_text = std::string(text);
    if (!UIPage::IsClassKnown(kPageName)) UIPage::RegisterClass<AchievementCompleteTips>(kPageName);
    UIPage::ShowPage(kPageName, &AchievementCompleteTips::LoadFinish);
    SoundCtrl::PlayMusic("sound_levelup");
}

void AchievementCompleteTips::LoadFinish(UIPage& page) {
    auto* self = dynamic_cast<AchievementCompleteTips*>(&page);
    if (!self) return;
    PageNodes::SetText(PageNodes::Find(page, "Content/Text"), m_text);
    self->m_hide = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(self, [self]() -> Coroutine {
        co_await WaitSeconds(kShowSeconds);
        self->HideObj();
    }));
}

void AchievementCompleteTips::HideObj() {
    if (rootObject) rootObject->SetActive(false);
    // Lowered even when the root object is gone; otherwise every later tip would be dropped.
    m_isOpen = false;
}
