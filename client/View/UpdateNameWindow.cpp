#include "View/UpdateNameWindow.h"

#include <utility>

#include "Common/functions.h"
#include "User/UserInfo.h"

void UpdateNameWindow::ChangPlayerName(std::string name) {
    UserInfo::ChangUserName(std::move(name));
    log("UpdateNameWindow.ChangPlayerName: the window is not shown");
}
