/*
 * Places and toggles one arrow object held in a file-level reference, so the static calls work
 * without a page instance; LoadFinish fills that reference.
 */
#include "View/TutorialUIArrow.h"

#include "Common/functions.h"
#include "platform/SceneGraph.h"

namespace {

ObjectRef m_arrow;

}  // namespace

TutorialUIArrow::TutorialUIArrow()
    : UIPage("UIView", "tips", "TutorialUIArrow", UIType::Tips, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<TutorialUIArrow> TutorialUIArrow::New() { return std::make_unique<TutorialUIArrow>(); }

TutorialUIArrow* TutorialUIArrow::Instance() { return UIPage::FindPage<TutorialUIArrow>(kPageName); }

void TutorialUIArrow::LoadFinish(UIPage& page) {
    SceneObject* arrow = page.rootObject ? page.rootObject->Find("Arrow") : nullptr;
    // A page without the child leaves the reference as it was.
    if (!arrow) {
        logError("TutorialUIArrow: the page has no \"Arrow\"");
        return;
    }
    m_arrow = ObjectRef(arrow);
    arrow->SetActive(false);
}

SceneObject* TutorialUIArrow::Arrow() { return m_arrow.Get(); }

void TutorialUIArrow::HideObj() {
    if (SceneObject* arrow = m_arrow.Get()) arrow->SetActive(false);
}

void TutorialUIArrow::ShowArrow(Vec3 worldPosition, Vec2 offset) {
    SceneObject* arrow = m_arrow.Get();
    if (!arrow) return;
    arrow->SetWorldPosition(worldPosition);
    // Read after the world placement, because the offset is in local units: local (100, 50) with
    // offset (0, 20) ends at (100, 70), depth unchanged.
    const Vec3 local = arrow->LocalPosition();
    arrow->SetLocalPosition(Vec3{local.x + offset.x, local.y + offset.y, local.z});
    arrow->SetActive(true);
}
