#pragma once
// Start-up of the client from the host's entry points, the second start-up step that the login
// road runs once the account is verified and the game server is known, and the client's end.
//
// OnInitOK sets the default game-server endpoint (port 30000) but does not connect: the first
// connect goes to the server that the account verification names, through SetAddress. Every
// successful verification (the one after a reconnect too) runs SetAddress again; what it sets
// up is set up once: one tick, one set of render-layer lists, one grid, no listener twice.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIPage;

// The host's first call: logs the start and asks for the script bundles (nothing to load here:
// the client's modules are linked in and do no work until called).
void Main();
// The host's notice that a scene has loaded; nothing to do.
void OnLevelWasLoaded(int level);

namespace Game {

struct Endpoint {
    std::string host;
    int port = 0;
    bool operator==(const Endpoint&) const = default;
};

inline constexpr int kDefaultPort = 30000;

// The host's second call, once its managers are ready: default endpoint, screen modules, the
// pool chain (which starts the configuration chain) and the login page.
void OnInitOK();

// The host's last call, once its loop has stopped and before the statics go (a host that ends
// by exit() calls it at exit): nothing of the game outlives it. The farm objects, the pages
// with the subscriptions they hold, the running coroutines and tweens, the pools and the scene
// go while the event hub and the scene they use are still there (static destruction has no
// order between them).
void OnQuit();

// `address` names the game server as host and port joined by a colon ("10.0.0.5:7000",
// "[::1]:7000"). It comes from outside (the verification reply): a missing colon, an empty
// host or a port that is not a number from 1 to 65535 is refused with an error log, and
// nothing is connected or started.
void SetAddress(std::string_view address);
std::optional<Endpoint> ParseAddress(std::string_view address);

// The generic show callback: logs the page's root object name.
void UILoadFinish(UIPage& page);

// The default game-server endpoint (a setting; OnInitOK hands it to the socket).
void SetDefaultEndpoint(Endpoint endpoint);
const Endpoint& DefaultEndpoint();
// The endpoint the socket was last given.
const Endpoint& CurrentEndpoint();

// How the socket is told to connect to an endpoint: SocketService's Connect unless a test
// installs a recorder.
using Connector = std::function<void(const Endpoint&)>;
void SetConnector(Connector connector);

// The screen modules OnInitOK loads, in order ("ShopPanel", "FriendPanel" and "ChatPanel" are
// panels of the HUD, not pages).
const std::vector<std::string_view>& ScreenModules();
// Registers the page classes of the screen modules built so far.
void LoadScreenModules();

}  // namespace Game
