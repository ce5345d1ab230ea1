/*
 * Drives a single shared text node for toasts and hands out the ship panel's nodes. LoadFinish
 * must have bound them first; the static methods look the page up by name and do nothing, or
 * return nulls, without it.
 */
#include "View/InterfaceToast.h"

#include "View/PageNodes.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"

namespace {

constexpr float kRise = 120;
constexpr double kRiseSeconds = 2.5;
// Shorter than the rise, so the text is hidden before the movement ends.
constexpr double kShowSeconds = 2;

InterfaceToast* Page() {
    return UIPage::FindPage<InterfaceToast>(InterfaceToast::kPageName);
}

}  // namespace

InterfaceToast::InterfaceToast()
    : UIPage("UIView", "tips", "InterfaceToast", UIType::Tips, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<InterfaceToast> InterfaceToast::New() {
    return std::make_unique<InterfaceToast>();
}

SceneObject* InterfaceToast::ToastText() const {
    return m_text.Get();
}

void InterfaceToast::LoadFinish(UIPage& page) {
    auto* self = dynamic_cast<InterfaceToast*>(&page);
    if (!self) return;
    if (!self->m_text) self->m_text = ObjectRef(PageNodes::Find(page, "SceneToast"));
    if (!self->m_shipPanel) self->m_shipPanel = ObjectRef(PageNodes::Find(page, "ShipRankPanel"));
    PageNodes::SetActive(self->m_text.Get(), false);
}

InterfaceToast::ShipPanel InterfaceToast::GetShipPanel() {
    InterfaceToast* self = Page();
    SceneObject* panel = self ? self->m_shipPanel.Get() : nullptr;
    if (!panel) return {};
    return ShipPanel{panel, panel->LocalPosition(), PageNodes::Find(panel, "Text", kPageName),
                     PageNodes::Find(panel, "Icon", kPageName)};
}

void InterfaceToast::CorShowSceneToast(Vec3 worldPosition, Vec2 offset, std::string_view text) {
    InterfaceToast* self = Page();
    SceneObject* node = self ? self->m_text.Get() : nullptr;
    if (!node) return;
    // A rise still running would keep moving the node after it is placed anew below.
    TweenService::KillTarget(node);
    node->SetAsLastSibling();
    node->SetActive(true);
    if (Text* t = node->GetComponent<Text>()) {
        t->text = std::string(text);
        t->color = Color::White();
    }
    node->SetWorldPosition(worldPosition);
    // Read back after the world position is set, because the offset is in anchored units: y 200
    // with offset 30 starts at 230 and rises to 350.
    const Vec2 at = node->AnchoredPosition() + offset;
    node->SetAnchoredPosition(at);
    SceneTweens::AnchorPos(*node, Vec2{at.x, at.y + kRise}, kRiseSeconds);
    // Replacing the hide drops the earlier toast's: every toast keeps its full time.
    self->m_hide =
        CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(self, [ref = self->m_text]() -> Coroutine {
            co_await WaitSeconds(kShowSeconds);
            if (SceneObject* n = ref.Get()) n->SetActive(false);
        }));
}
