#include "View/ChatPanel.h"

void ChatPanel::TabRefresh(const farm_pb::community*) {}
