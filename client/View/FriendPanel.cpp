#include "View/FriendPanel.h"

#include "platform/SceneGraph.h"

namespace {

ObjectRef m_holder;
bool m_isOpen = false;

}  // namespace

void FriendPanel::Init(SceneObject* holder) {
    m_holder = ObjectRef(holder);
    m_isOpen = false;
}
bool FriendPanel::IsOpen() {
    return m_isOpen;
}
void FriendPanel::ShowFriendPanel(SceneObject*) {
    if (m_holder) m_isOpen = true;
}
void FriendPanel::CloseFriendPanel(SceneObject*) {
    m_isOpen = false;
}
SceneObject* FriendPanel::GetChildItemFirst() {
    return nullptr;
}
void FriendPanel::RefreshInfo() {}
void FriendPanel::SetUnread() {}
