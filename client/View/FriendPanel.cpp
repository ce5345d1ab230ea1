#include "View/FriendPanel.h"

void FriendPanel::RefreshInfo() {}
void FriendPanel::SetUnread() {}
