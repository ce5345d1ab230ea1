/*
 * Opens a queue of screens one at a time from a Late pump on the host loop. Start fills g_pending
 * and adds Pump, which takes one name from the front, looks it up in the table from Screens and
 * shows that page. g_waitingFor then holds the queue back until the page is active on the scene
 * graph, after which g_nextAt puts a short pause before the next one. Names is built from the same
 * table, so a name checked against it is one that Pump can find.
 */
#include "ScreenOpener.h"

#include <algorithm>
#include <any>
#include <cstdio>
#include <string_view>

#include "Controller/UIPage.h"
#include "User/UserInfo.h"
#include "View/CommunityWindow.h"
#include "View/LoginWindow.h"
#include "View/MailBoxWindow.h"
#include "View/MainScene.h"
#include "View/OrderBoard.h"
#include "View/PlayerInfoWindow.h"
#include "View/RoadsideStallWindow.h"
#include "View/ShipRankWindow.h"
#include "View/StorageWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "platform/HostLoop.h"

namespace ScreenOpener {

namespace {

struct Screen {
    // A view, so the text behind it must live as long as the static table.
    std::string_view name;
    UIPage::ShowCallback show;
    std::any data;
};

// Each as the farm scene's tap on its building shows it.
const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens{
        {OrderBoard::kPageName, &OrderBoard::LoadFinish, {}},
        {RoadsideStallWindow::kPageName, &RoadsideStallWindow::LoadFinish, {}},
        {TelephoneBoothWindow::kPageName, &TelephoneBoothWindow::LoadFinish, {}},
        {MailBoxWindow::kPageName, &MailBoxWindow::LoadFinish, {}},
        {CommunityWindow::kPageName, &CommunityWindow::LoadFinish, {}},
        {PlayerInfoWindow::kPageName, &PlayerInfoWindow::LoadFinish, {}},
        {StorageWindow::kPageName, &StorageWindow::LoadFinish, std::any(1)},
        {ShipRankWindow::kPageName, &ShipRankWindow::LoadFinish, {}},
    };
    return screens;
}

constexpr double kBetweenScreens = 0.5;

std::vector<std::string> g_pending;
std::string g_waitingFor;  // the page last opened, until it shows
double g_nextAt = 0;

bool PageShows(const std::string& name) {
    UIPage* page = UIPage::FindPage(name);
    // A page that is found may not have its root object yet, so that is tested before its active
    // state is read.
    return page && page->rootObject && page->rootObject->ActiveInHierarchy();
}

void Pump(double) {
    // Tested on each call, not just before the first screen, so the queue also halts whenever one
    // of these conditions stops holding.
    if (!LoginWindow::IsClose() || !UserInfo::GetUserData() || !MainScene::IsSceneEnterEnd()) return;
    if (!g_waitingFor.empty()) {
        if (!PageShows(g_waitingFor)) return;
        std::printf("farm-client: screen %s open\n", g_waitingFor.c_str());
        std::fflush(stdout);
        g_waitingFor.clear();
        // A page seen at 12.0 s lets the next one open at 12.5 s at the earliest.
        g_nextAt = HostLoop::Time() + kBetweenScreens;
    }
    if (g_pending.empty() || HostLoop::Time() < g_nextAt) return;
    const std::string name = g_pending.front();
    // Removed before the lookup, so a name with no entry is dropped and the next call moves on to
    // the one after it.
    g_pending.erase(g_pending.begin());
    const auto& screens = Screens();
    const auto it = std::find_if(screens.begin(), screens.end(), [&](const Screen& s) { return s.name == name; });
    if (it == screens.end()) return;
    g_waitingFor = name;
    UIPage::ShowPage(it->name, it->show, it->data);
}

}  // namespace

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Screen& s : Screens()) out.emplace_back(s.name);
        return out;
    }();
    return names;
}


void Start(std::vector<std::string> names) {
    if (names.empty()) return;
    g_pending = std::move(names);
    HostLoop::AddPump(HostLoop::Phase::Late, Pump);
}

}  // namespace ScreenOpener
