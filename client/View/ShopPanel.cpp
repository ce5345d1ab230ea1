#include "View/ShopPanel.h"

#include "platform/SceneGraph.h"

namespace {

ObjectRef m_holder;
bool m_buttonShown = true;

}  // namespace

void ShopPanel::Init(SceneObject* holder) {
    m_holder = ObjectRef(holder);
}
bool ShopPanel::IsLoaded() {
    return static_cast<bool>(m_holder);
}
bool ShopPanel::IsOpen() {
    return false;
}
bool ShopPanel::IsDragging() { return false; }

void ShopPanel::SlideTarget(std::int64_t, bool) {}

void ShopPanel::CloseShopPanel() {}
void ShopPanel::RefreshTabInfo() {}
void ShopPanel::SetButtonShow(bool show) {
    m_buttonShown = show;
}
bool ShopPanel::IsButtonShown() {
    return m_buttonShown;
}
