/*
 * Brings the client up in two steps and takes it down again. OnInitOK records the default
 * endpoint, registers the page classes from kScreenModules, starts the pools and shows the login
 * page. SetAddress later parses the game server's address, connects and starts the services that
 * play needs; it shows pages by name, so OnInitOK has to run first. m_default, m_current and
 * m_connector are the shared state behind the endpoint functions, and OnQuit resets the subsystems
 * in a fixed order.
 */
#include "Logic/Game.h"

#include <charconv>

#include "Common/functions.h"
#include "Controller/IconCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SensitiveWordCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Utils/TextUtils.h"
#include "View/AchievementCompleteTips.h"
#include "View/ChangGoodsWindow.h"
#include "View/CommunityWindow.h"
#include "View/DialogPanel.h"
#include "View/DonateWindow.h"
#include "View/FriendBookWindow.h"
#include "View/GoodsUpWindow.h"
#include "View/InterfaceToast.h"
#include "View/LoginWindow.h"
#include "View/MailBoxWindow.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/NpcBuyWindow.h"
#include "View/OrderBoard.h"
#include "View/PluginWindow.h"
#include "View/ProductInfoTips.h"
#include "View/RoadsideStallWindow.h"
#include "View/SceneLoadingWindow.h"
#include "View/ShipLoadWindow.h"
#include "View/ShipRankWindow.h"
#include "View/ShipWaitWindow.h"
#include "View/ShopPanel.h"
#include "View/StorageWindow.h"
#include "View/SystemSetWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "View/Toast.h"
#include "View/TopUpRewardView.h"
#include "View/TopUpWindow.h"
#include "View/TouchRootPanel.h"
#include "View/PlayerInfoWindow.h"
#include "View/PlayerUpgrade.h"
#include "View/TutorialNpcTalkWindow.h"
#include "View/TutorialRewardWindow.h"
#include "View/TutorialUIArrow.h"
#include "View/UpdateNameWindow.h"
#include "View/WastelandOpenWindow.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"
#include "platform/SocketService.h"
#include "platform/TweenService.h"

void Main() { logWarn("Main: client start"); }

void OnLevelWasLoaded(int) {}

namespace Game {
namespace {

Endpoint m_default{"127.0.0.1", kDefaultPort};
Endpoint m_current;
Connector m_connector;

// The endpoint is recorded before the connector runs, so a connector that reads CurrentEndpoint
// already sees the new one. The cast to 16 bits loses nothing, because the endpoint comes from
// ParseAddress, which has limited the port to 1 to 65535.
void Connect(const Endpoint& endpoint) {
    m_current = endpoint;
    if (m_connector) {
        m_connector(endpoint);
        return;
    }
    SocketService::Connect(endpoint.host, static_cast<std::uint16_t>(endpoint.port));
}

template <class Page>
void LoadPage() {
    UIPage::RegisterClass<Page>(Page::kPageName);
}

// The name serves the list that ScreenModules returns. It plays no part in registration, since
// LoadPage registers a page under the page's own kPageName, so the two have to be kept in step by
// hand.
struct ScreenModule {
    std::string_view name;
    void (*load)();  // null for the HUD's side panels, which the HUD sets up itself
};

// The screen modules in the order OnInitOK loads them.
const ScreenModule kScreenModules[] = {
    {"TouchRootPanel", &LoadPage<TouchRootPanel>},
    {"MainScene", &LoadPage<MainScene>},
    {"MainMenu", &LoadPage<MainMenu>},
    {"StorageWindow", &LoadPage<StorageWindow>},
    {"ShopPanel", &ShopPanel::Load},
    {"LoginWindow", &LoadPage<LoginWindow>},
    {"OrderBoard", &LoadPage<OrderBoard>},
    {"MaterialBuyWindow", &LoadPage<MaterialBuyWindow>},
    {"ProductInfoTips", &LoadPage<ProductInfoTips>},
    {"FriendPanel", nullptr},
    {"FriendBookWindow", &LoadPage<FriendBookWindow>},
    {"DialogPanel", &LoadPage<DialogPanel>},
    {"WastelandOpenWindow", &LoadPage<WastelandOpenWindow>},
    {"SceneLoadingWindow", &LoadPage<SceneLoadingWindow>},
    {"RoadsideStallWindow", &LoadPage<RoadsideStallWindow>},
    {"MailBoxWindow", &LoadPage<MailBoxWindow>},
    {"GoodsUpWindow", &LoadPage<GoodsUpWindow>},
    {"ChangGoodsWindow", &LoadPage<ChangGoodsWindow>},
    {"TelephoneBoothWindow", &LoadPage<TelephoneBoothWindow>},
    {"NpcBuyWindow", &LoadPage<NpcBuyWindow>},
    {"PlayerInfoWindow", &LoadPage<PlayerInfoWindow>},
    {"PlayerUpgrade", &LoadPage<PlayerUpgrade>},
    {"PluginWindow", &PluginWindow::Register},  // developer builds only
    {"TopUpWindow", &LoadPage<TopUpWindow>},
    {"ChatPanel", nullptr},
    {"AchievementCompleteTips", &LoadPage<AchievementCompleteTips>},
    {"ShipLoadWindow", &LoadPage<ShipLoadWindow>},
    {"ShipWaitWindow", &LoadPage<ShipWaitWindow>},
    {"SystemSetWindow", &LoadPage<SystemSetWindow>},
    {"UpdateNameWindow", &LoadPage<UpdateNameWindow>},
    {"TutorialNpcTalkWindow", &LoadPage<TutorialNpcTalkWindow>},
    {"TutorialUIArrow", &LoadPage<TutorialUIArrow>},
    {"TutorialRewardWindow", &LoadPage<TutorialRewardWindow>},
    {"ShipRankWindow", &LoadPage<ShipRankWindow>},
    {"InterfaceToast", &LoadPage<InterfaceToast>},
    {"CommunityWindow", &LoadPage<CommunityWindow>},
    {"DonateWindow", &LoadPage<DonateWindow>},
    {"TopUpRewardView", &LoadPage<TopUpRewardView>},
};

// from_chars stops quietly at the first character that is not a digit and would read "70x" as 70,
// so the whole text is checked beforehand. Signs and blanks fail here as well.
bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::optional<Endpoint> ParseAddress(std::string_view address) {
    std::string_view host, port;
    if (!address.empty() && address.front() == '[') {
        // A bracketed IPv6 literal: "[::1]:7000".
        auto close = address.find(']');
        // The size test comes before the read of address[close + 1], so a text that ends at the
        // bracket is refused without reading past its end.
        if (close == std::string_view::npos || close + 1 >= address.size() || address[close + 1] != ':')
            return std::nullopt;
        // In the sample above the bracket closes at index 4, so the host is the 3 characters from
        // index 1 and the port is the text from index 6. The brackets are not part of the host.
        host = address.substr(1, close - 1);
        port = address.substr(close + 2);
    } else {
        auto colon = address.find(':');
        // A second colon is refused because a bare IPv6 literal leaves it unclear where the host
        // ends and the port begins; such hosts must come in brackets.
        if (colon == std::string_view::npos || address.find(':', colon + 1) != std::string_view::npos)
            return std::nullopt;
        host = address.substr(0, colon);
        port = address.substr(colon + 1);
    }
    if (host.empty() || host.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
    // At most five digits means at most 99999, which fits an int, so from_chars cannot overflow
    // and its error code need not be read. The range test below then refuses 0 and 65536 to 99999,
    // while leading zeros pass: "00080" gives 80.
    if (!IsDigits(port) || port.size() > 5) return std::nullopt;
    int value = 0;
    std::from_chars(port.data(), port.data() + port.size(), value);
    if (value < 1 || value > 65535) return std::nullopt;
    return Endpoint{std::string(host), value};
}

// OnInitOK copies the default into m_current and hands it to the socket, so a change made after
// that call reaches neither.
void SetDefaultEndpoint(Endpoint endpoint) { m_default = std::move(endpoint); }
const Endpoint& DefaultEndpoint() { return m_default; }
const Endpoint& CurrentEndpoint() { return m_current; }
// An empty connector brings back the direct call to SocketService in Connect.
void SetConnector(Connector connector) { m_connector = std::move(connector); }

const std::vector<std::string_view>& ScreenModules() {
    // Built on the first call and kept, so the returned reference stays valid; the views point at
    // string literals in the table.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const auto& m : kScreenModules) out.push_back(m.name);
        return out;
    }();
    return names;
}

void LoadScreenModules() {
    LoadPage<Toast>();  // the banner toast comes with the service modules, before the screens
    for (const auto& m : kScreenModules)
        if (m.load) m.load();
}

void OnInitOK() {
    // The socket learns the default endpoint; the first connect waits for the verified server.
    m_current = m_default;
    SocketService::SetAddress(m_default.host, static_cast<std::uint16_t>(m_default.port));
    // Registration has to come before ShowPage below, which asks for LoginWindow by its name.
    LoadScreenModules();
    PoolCtrl::InitPoolInstance();
    UIPage::ShowPage("LoginWindow", UILoadFinish);
    logWarn("Game.OnInitOK: init complete");
}

void OnQuit() {
    // The order matters: the farm objects and pages go first and the scene they use goes last,
    // with coroutines, tweens and pools in between.
    ModelCtrl::Reset();
    UIRoot::Reset();
    CoroutineRunner::Reset();
    TweenService::Reset();
    PoolCtrl::Reset();
    SceneGraph::Reset();
}

void SetAddress(std::string_view address) {
    auto endpoint = ParseAddress(address);
    // A refused address returns before Connect, so CurrentEndpoint keeps its earlier value.
    if (!endpoint) {
        logError("Game.SetAddress: refused game-server address \"" + std::string(address) + "\"");
        return;
    }
    log("Game.SetAddress: " + endpoint->host + ":" + std::to_string(endpoint->port));
    Connect(*endpoint);
    TimerCtrl::New();
    TextUtils::InitFont();
    ModelCtrl::Init();
    IconCtrl::Init();
    SensitiveWordCtrl::InitSensitiveWord();
    // Both pages were registered by LoadScreenModules during OnInitOK, which is why they can be
    // shown by name here.
    UIPage::ShowPage("TutorialUIArrow", TutorialUIArrow::LoadFinish);
    UIPage::ShowPage("InterfaceToast", InterfaceToast::LoadFinish);
    MapCtrl::Init();
}

void UILoadFinish(UIPage& page) {
    // A page without a root object is logged with an empty name instead of being dereferenced.
    log("Game.UILoadFinish Init UI:" + (page.rootObject ? page.rootObject->Name() : std::string()));
}

}  // namespace Game
