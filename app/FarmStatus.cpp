/*
 * Prints a one-line summary of the open farm, built from the user data, the model lists and the
 * login window. Start adds a pump to the Late phase of the host loop, and each call of that pump
 * asks Line for the current text. Line gives an empty string until the login window is closed and
 * the user's base data is there, and nothing is printed until then. g_last and g_lastTime remember
 * what was printed and when, so an unchanged line is held back until the interval has passed.
 */
#include "FarmStatus.h"

#include <cstdio>

#include "Controller/ModelCtrl.h"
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
    // The order matters: an open dialog is reported ahead of a running reconnect, and the last
    // test takes whatever other phase is not Online.
    if (LoginWindow::CurrentPhase() == LoginWindow::Phase::Dialog) return "  (offline: reconnect dialog open)";
    if (LoginWindow::IsReconnecting()) return "  (offline: reconnecting)";
    if (LoginWindow::CurrentPhase() != LoginWindow::Phase::Online) return "  (offline)";
    return {};
}
// The farm built on screen, by kind: "fields 3 (crops 2)  pens 1 (animals 2)  workshops 1 ...".
std::string BuiltFarm() {
    using ModelCtrl::List;
    constexpr std::int64_t kFieldId = 2101001;
    std::size_t fields = 0, pens = 0;
    // The Habitat list mixes fields and pens, so the id splits them: 2101001 counts as a field,
    // anything else as a pen.
    for (const BaseModel* m : ModelCtrl::GetList(List::Habitat)) (m->id == kFieldId ? fields : pens) += 1;
    auto n = [](List list) { return std::to_string(ModelCtrl::GetList(list).size()); };
    return "fields " + std::to_string(fields) + " (crops " + n(List::CropTree) + ")  pens " + std::to_string(pens) +
           " (animals " + n(List::Animal) + ")  workshops " + n(List::Mill) + "  trees " + n(List::FruitTree) +
           "  decorations " + n(List::Decorate) + "  obstacles " + n(List::Obstacle);
}
}  // namespace

std::string Line() {
    if (!LoginWindow::IsClose()) return {};
    const UserBase* base = UserInfo::GetUserBaseData();
    if (!base) return {};
    return "[farm] " + base->farmname + " (uid " + std::to_string(base->uid) + ")  level " +
           std::to_string(UserInfo::GetLevel()) + "  gold " + std::to_string(UserInfo::GetGoldCount()) +
           "  diamonds " + std::to_string(UserInfo::GetDiamondCount()) + "  " + BuiltFarm() + Connection();
}

void Start() {
    HostLoop::AddPump(HostLoop::Phase::Late, [](double) {
        const std::string line = Line();
        if (line.empty()) return;
        if (line == g_last && HostLoop::Time() - g_lastTime < kEverySeconds) return;
        g_last = line;
        g_lastTime = HostLoop::Time();
        std::printf("%s\n", line.c_str());
        // Output to a pipe or file is block-buffered, so without the flush a reader would see the
        // line late.
        std::fflush(stdout);
    });
}

}  // namespace FarmStatus
