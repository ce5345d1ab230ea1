#include "FarmStatus.h"

#include <cstdio>

#include "User/UserInfo.h"
#include "View/LoginWindow.h"
#include "platform/HostLoop.h"

namespace FarmStatus {

namespace {
constexpr double kEverySeconds = 5.0;
std::string g_last;
double g_lastTime = -1e9;
// What the line says about the connection: nothing while the farm is online.
std::string Connection() {
    if (LoginWindow::CurrentPhase() == LoginWindow::Phase::Dialog) return "  (offline: reconnect dialog open)";
    if (LoginWindow::IsReconnecting()) return "  (offline: reconnecting)";
    if (LoginWindow::CurrentPhase() != LoginWindow::Phase::Online) return "  (offline)";
    return {};
}
}  // namespace

std::string Line() {
    if (!LoginWindow::IsClose()) return {};
    const UserBase* base = UserInfo::GetUserBaseData();
    const FarmData* farm = UserInfo::GetFarmData();
    if (!base) return {};
    return "[farm] " + base->farmname + " (uid " + std::to_string(base->uid) + ")  level " +
           std::to_string(UserInfo::GetLevel()) + "  gold " + std::to_string(UserInfo::GetGoldCount()) +
           "  diamonds " + std::to_string(UserInfo::GetDiamondCount()) + "  objects " +
           std::to_string(farm ? farm->buildings.size() : 0) + Connection();
}

void Start() {
    HostLoop::AddPump(HostLoop::Phase::Late, [](double) {
        const std::string line = Line();
        if (line.empty()) return;
        if (line == g_last && HostLoop::Time() - g_lastTime < kEverySeconds) return;
        g_last = line;
        g_lastTime = HostLoop::Time();
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
}

}  // namespace FarmStatus
