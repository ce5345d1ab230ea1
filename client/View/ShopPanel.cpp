#include "View/ShopPanel.h"

#include "platform/SceneGraph.h"

namespace {

ObjectRef m_holder;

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
void ShopPanel::CloseShopPanel() {}
void ShopPanel::RefreshTabInfo() {}
