#include "ClientStart.h"

#include "Controller/ThirdPluginCtrl.h"
#include "FarmStatus.h"
#include "Logic/Game.h"
#include "Logic/Network.h"
#include "View/LoginWindow.h"
#include "platform/HttpClient.h"
#include "platform/PlatformLog.h"
#include "platform/PrefsStore.h"
#include "platform/SocketService.h"
#include "platform/ThirdPluginMgr.h"

bool StartClient(const ClientOptions& options) {
    // ---- client start-up ------------------------------------------------------------------
    // The game's start is called from here; the host is ready (environment set, loop idle).
    // ----------------------------------------------------------------------------------------
    // The phone services: the sign-in answers with the configured account; the credential it
    // hands over comes from the environment (FARM_LOGIN_PASS), never from the command line.
    ThirdPluginMgr::M_Instance().Configure({options.accountId, {}});
    ThirdPluginCtrl::Install();
    if (options.loginUrl.empty())
        PlatformLog::Write(PlatformLog::Level::Warn, "farm-client: no --login endpoint; the verification will fail");
    LoginWindow::SetLoginEndpoint(options.loginUrl);
    // The game server that SetAddress names is connected through the socket service.
    Game::SetConnector([](const Game::Endpoint& ep) {
        SocketService::Connect(ep.host, static_cast<std::uint16_t>(ep.port));
    });
    Network::Start();
    Main();
    Game::OnInitOK();
    FarmStatus::Start();
    return true;
}

void StopClient() {
    VeltClient::getInstance().CancelAll();
    SocketService::Close();
    PrefsStore::Close();
}
