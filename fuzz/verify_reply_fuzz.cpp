// Fuzzes the account verification's reply: the input's bytes are the HTTP body handed to the
// login road's verification step, as the HTTP client hands it over, on a first login or during
// a reconnect.
//
// Checked: the road connects (to the address the reply names, and only once) exactly when the
// exchange succeeded and the body is a well-formed reply with result 0, a valid host and port
// and a token; otherwise it connects nowhere, keeps no token and waits.
//
// The input: one byte, then the body.
//   byte 0   bit 0: a reconnect (the dialog's confirm) instead of the first login;
//            bit 1: the exchange failed (retCode 0) instead of succeeding (retCode 1)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Logic/Game.h"
#include "User/UserInfo.h"
#include "View/LoginWindow.h"
#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/HttpClient.h"
#include "platform/PlatformLog.h"

namespace {

std::vector<Game::Endpoint> g_connects;

[[noreturn]] void Fail(const std::string& why) {
    PlatformLog::Write(PlatformLog::Level::Error, "verify_reply_fuzz: " + why);
    std::abort();
}

void SetUpOnce() {
    PlatformLog::SetEcho(std::getenv("VERIFY_REPLY_FUZZ_LOG") != nullptr);
    auto env = AppEnvironment::Get();
    env.assetsDir = FARM_DEFAULT_ASSETS_DIR;
    env.isDebug = false;
    AppEnvironment::Set(env);
    AssetLoader::SetRoot(env.assetsDir);
    Game::LoadScreenModules();
    // No socket: the road's connects are recorded.
    Game::SetConnector([](const Game::Endpoint& ep) { g_connects.push_back(ep); });
    UserInfo::SetLoginId("demo");
    LoginWindow::SetLoginEndpoint("");  // the request the road sends fails; it is cancelled first
}

// True when the reply's address text names that endpoint: its host, then a colon and the port.
bool Names(const std::string& shost, const Game::Endpoint& ep) {
    const std::size_t colon = shost.rfind(':');
    if (colon == std::string::npos || shost.find(ep.host) == std::string::npos) return false;
    const std::string port = shost.substr(colon + 1);
    return !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos &&
           std::stoi(port) == ep.port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (SetUpOnce(), true);
    (void)once;
    if (size < 1) return 0;
    const bool reconnect = data[0] & 1;
    const int retCode = (data[0] & 2) ? 0 : 1;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    LoginWindow::ResetForTests();
    CoroutineRunner::Reset();
    g_connects.clear();
    if (reconnect)
        LoginWindow::ShowUI();
    else
        LoginWindow::OnLoginVerifyReq();
    if (LoginWindow::CurrentPhase() != LoginWindow::Phase::Verifying) Fail("the road is not verifying");
    VeltClient::getInstance().CancelAll();

    LoginWindow::LoginVerifyRsp(retCode, body);

    farm_pb::VerifyAcctRsp rsp;
    const bool usable = retCode == 1 && rsp.ParseFromString(body) && rsp.result() == 0 && !rsp.token().empty() &&
                        Game::ParseAddress(rsp.shost()).has_value();
    if (!usable) {
        if (!g_connects.empty()) Fail("a reply that must not be used connected somewhere");
        if (LoginWindow::HasToken()) Fail("a reply that must not be used left a token");
        if (LoginWindow::CurrentPhase() != LoginWindow::Phase::Waiting) Fail("a refused reply does not wait");
    } else {
        if (g_connects.size() != 1) Fail("a usable reply did not connect exactly once");
        const Game::Endpoint& ep = g_connects.front();
        if (ep.port < 1 || ep.port > 65535 || ep.host.empty()) Fail("connected to an invalid endpoint");
        if (ep.host.find_first_of(" \t\r\n") != std::string::npos) Fail("a host with blanks");
        if (!Names(rsp.shost(), ep)) Fail("connected elsewhere than the reply names");
        if (!LoginWindow::HasToken()) Fail("a usable reply left no token");
        if (LoginWindow::CurrentPhase() != LoginWindow::Phase::Connecting) Fail("a usable reply is not connecting");
    }
    HostLoop::StepFrames(1);  // what the step started runs a frame (the toast, the clock, asset loads)
    return 0;
}
