#include "View/LoginWindow.h"

#include "Common/farm_pb.h"
#include "Common/functions.h"
#include "Common/protocal.h"
#include "Controller/TimerCtrl.h"
#include "Data/StringConfig.h"
#include "Logic/Game.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/DialogPanel.h"
#include "View/TouchRootPanel.h"
#include "platform/AppEnvironment.h"
#include "platform/CoroutineRunner.h"
#include "platform/HttpClient.h"
#include "platform/SceneGraph.h"
#include "platform/ThirdPluginMgr.h"

namespace {

using Phase = LoginWindow::Phase;

constexpr int kTextSignalsExpected = 3;

// The login road's state for the whole run; nothing of it is stored on the device.
struct Road {
    int textInitIndex = 0;
    bool isConnectSucc = false;  // the socket reported a connection (reset when a reconnect begins)
    bool isRestLogin = false;    // reconnect mode
    bool isPopup = false;        // the watchdog raised the reconnect dialog
    std::string tempToken;       // the token of the last successful verification (never logged)
    bool m_isClose = false;      // the loading bar has run and the screen has closed

    Phase phase = Phase::SigningIn;
    bool loggedIn = false;       // a first login has completed: the player's record is decoded
    bool verifying = false;      // a verification request is out
    bool touchRootShown = false;
    std::uint64_t attempt = 0;   // one more per attempt; answers of an earlier attempt are stale
    EventHub::ListenerId textListener = 0;
    EventHub::ListenerId loginListener = 0;
    bool refreshed = false;
};

Road g_road;
std::string g_endpoint;
LoginWindow* g_page = nullptr;

// Owner keys of the road's coroutines.
const char kLoadingBarOwner = 0;
const char kWatchdogOwner = 0;

std::string TextOf(std::string_view key, std::string_view fallback) {
    const std::string& t = StringConfig::GetStringByKey(key);
    return t.empty() ? std::string(fallback) : t;
}

void SetPhase(Phase p) { g_road.phase = p; }

}  // namespace

// The screen's nodes, reached through the page instance.
struct LoginRoadView {
    static void FindNodes() {
        if (!g_page || !g_page->rootObject) return;
        SceneObject* root = g_page->rootObject;
        g_page->m_loadProgress = root->Find("LoadProgress");
        g_page->m_tips = root->Find("LoadProgress/Tips");
        g_page->m_slider = root->Find("LoadProgress/Slider");
        g_page->m_icon = root->Find("LoadProgress/Icon");
        g_page->m_black = root->Find("Black");
        g_page->m_barWidth = g_page->m_slider ? g_page->m_slider->RectSize().x : 0.0f;
    }
    static void SetActive(SceneObject* node, bool on) {
        if (node) node->SetActive(on);
    }
    static void ShowProgress() { SetActive(g_page ? g_page->m_loadProgress : nullptr, true); }
    static void ShowBlack(bool on) { SetActive(g_page ? g_page->m_black : nullptr, on); }
    static void SetTips(const std::string& text) {
        if (!g_page || !g_page->m_tips) return;
        if (auto* t = g_page->m_tips->GetComponent<::Text>()) t->text = text;
    }
    static void SetBar(float value) {
        if (!g_page) return;
        if (g_page->m_slider)
            if (auto* s = g_page->m_slider->GetComponent<Slider>()) s->SetValueWithoutNotify(value);
        if (g_page->m_icon) g_page->m_icon->SetLocalPosition(Vec3{value * g_page->m_barWidth, 0, 0});
    }
    static void ShowScreen(bool on) {
        if (g_page && g_page->rootObject) g_page->rootObject->SetActive(on);
    }
};

namespace {

using View = LoginRoadView;

void ShowTouchRootOnce() {
    if (g_road.touchRootShown) return;
    g_road.touchRootShown = true;
    UIPage::ShowPage(TouchRootPanel::kPageName, LoginWindow::MainSceneLoadFinish);
}

void CloseAfterLoading() {
    View::ShowScreen(false);
    g_road.m_isClose = true;
    if (g_road.phase == Phase::Loading) SetPhase(Phase::Online);
    log("LoginWindow: the farm is open");
}

// The loading bar: 200 frames, the touch root page after the wait of frame 150.
Coroutine DelayColseWindow() {
    View::ShowBlack(false);
    if (!AppEnvironment::Get().isDebug) {
        View::ShowProgress();
        for (int i = 1; i <= LoginWindow::kLoadingFrames; ++i) {
            View::SetBar(0.005f * static_cast<float>(i));
            co_await WaitFrame();
            if (i == LoginWindow::kTouchRootFrame) ShowTouchRootOnce();
        }
    } else {
        ShowTouchRootOnce();
    }
    CloseAfterLoading();
}

void StopWatchdog() { CoroutineRunner::StopOwner(&kWatchdogOwner); }

// The watchdog of a reconnect attempt: each step must complete within the limit.
void RestartWatchdog() {
    StopWatchdog();
    if (!g_road.isRestLogin) return;
    const std::uint64_t attempt = g_road.attempt;
    CoroutineRunner::Start(&kWatchdogOwner, [attempt]() -> Coroutine {
        co_await WaitSeconds(LoginWindow::kReconnectWatchdogSeconds);
        if (attempt != g_road.attempt || !g_road.isRestLogin) co_return;
        logWarn("LoginWindow: the reconnect did not complete in time");
        g_road.isPopup = true;
        LoginWindow::DialogAgainConnect();
    });
}

// A step failed: outside reconnect mode the road waits for the player; in reconnect mode the
// watchdog brings the dialog back.
void StepFailed() { SetPhase(Phase::Waiting); }

// True when the address is a host and a port the socket can be given.
bool IsValidAddress(const std::string& shost) { return Game::ParseAddress(shost).has_value(); }

void OnDialogConfirm() { LoginWindow::ShowUI(); }

}  // namespace

LoginWindow::LoginWindow()
    : UIPage("UIView/fullscreen", "loginwindow", "LoginWindow", UIType::PopUp, UIMode::DoNothing, UICollider::None) {
    g_page = this;
}

std::unique_ptr<LoginWindow> LoginWindow::New() {
    if (g_road.textListener == 0)
        g_road.textListener = EventHub::AddListener(Protocal::TextInit, [](const EventArgs&) { OnInit(); });
    // The text table may have been parsed before the screen existed (assets that load at once).
    if (StringConfig::Count() > 0 && g_road.textInitIndex == 0) ++g_road.textInitIndex;
    return std::make_unique<LoginWindow>();
}

void LoginWindow::Refresh() {
    if (g_road.refreshed) return;  // the screen is shown once; a reconnect only reactivates it
    g_road.refreshed = true;
    if (g_road.loginListener == 0) g_road.loginListener = EventHub::AddListener(Network::MessageEventName(farm_pb::cmdLoginRsp), LoginRsp);
    View::FindNodes();
    OnInit();
    log("LoginWindow: signing in");
    ThirdPluginMgr::M_Instance().SDKStartLogin();
}

void LoginWindow::OnInit() {
    if (g_road.textInitIndex >= kTextSignalsExpected) return;
    ++g_road.textInitIndex;
    if (g_road.textInitIndex < kTextSignalsExpected) return;
    if (g_road.textListener) {
        EventHub::RemoveListener(g_road.textListener);
        g_road.textListener = 0;
    }
    if (!g_road.isConnectSucc) {
        View::ShowProgress();
        View::SetTips(TextOf("connecting", ""));
    }
}

void LoginWindow::OnLoginVerifyReq() {
    if (g_road.verifying) {
        log("LoginWindow: a verification is already under way");
        return;
    }
    switch (g_road.phase) {
        case Phase::Connecting:
        case Phase::LoggingIn:
        case Phase::Loading:
        case Phase::Online:
        case Phase::Dialog:
            log("LoginWindow: no verification needed now");
            return;
        default:
            break;
    }
    farm_pb::VerifyAcctReq req;
    req.set_acct(UserInfo::GetLoginId().value_or(""));
    req.set_pass(ThirdPluginMgr::M_Instance().SignInCredential());
    req.set_platid(1);
    g_road.verifying = true;
    SetPhase(Phase::Verifying);
    RestartWatchdog();
    const std::uint64_t attempt = g_road.attempt;
    log("LoginWindow: verifying account " + UserInfo::GetLoginId().value_or(""));
    auto request = VeltRequest::New(req.SerializeAsString(), g_endpoint, [attempt](int retCode, const std::string& data) {
        if (attempt != g_road.attempt) return;  // an answer for an attempt that was given up
        LoginVerifyRsp(retCode, data);
    });
    VeltClient::getInstance().pushRequestToQueue(std::move(request));
}

void LoginWindow::LoginVerifyRsp(int retCode, const std::string& rspData) {
    g_road.verifying = false;
    if (g_road.phase != Phase::Verifying) return;
    farm_pb::VerifyAcctRsp rsp;
    const bool parsed = rsp.ParseFromString(rspData);
    const char* why = nullptr;
    if (retCode != 1) why = "the exchange failed";
    else if (!parsed) why = "the reply is unreadable";
    else if (rsp.result() != 0) why = "the account was refused";
    else if (!IsValidAddress(rsp.shost())) why = "the reply names no valid game server";
    else if (rsp.token().empty()) why = "the reply carries no token";
    if (why) {
        logWarn(std::string("LoginWindow: verification failed: ") + why + " (result " + std::to_string(parsed ? rsp.result() : 0) + ")");
        Network::ShowErrorToast(parsed ? rsp.result() : 0);
        StepFailed();
        return;
    }
    log("LoginWindow: account verified; game server " + rsp.shost());
    g_road.tempToken = rsp.token();
    SetPhase(Phase::Connecting);
    RestartWatchdog();
    Game::SetAddress(rsp.shost());
}

void LoginWindow::OnNetConnectSucc() {
    g_road.isConnectSucc = true;
    if (g_road.phase != Phase::Connecting) {
        log("LoginWindow: a connection the login road did not ask for; no login sent");
        return;
    }
    SetPhase(Phase::LoggingIn);
    RestartWatchdog();
    LoginReq(g_road.tempToken);
}

void LoginWindow::LoginReq(const std::string& token) {
    farm_pb::LoginReq req;
    req.set_token(token);
    log("LoginWindow: logging in");
    Network::SendMessage(farm_pb::cmdLoginReq, req);
}

void LoginWindow::LoginRsp(const EventArgs& args) {
    if (g_road.phase != Phase::LoggingIn) {
        logWarn("LoginWindow: a login reply nobody asked for; dropped");
        return;
    }
    farm_pb::LoginRsp rsp;
    if (!Network::ReadMessage(args, rsp)) return;
    if (!Network::CheckResult(rsp.result())) {
        logWarn("LoginWindow: login refused (result " + std::to_string(rsp.result()) + ")");
        StepFailed();
        return;
    }
    StopWatchdog();
    if (g_road.isRestLogin && g_road.loggedIn) {
        log("LoginWindow: logged in again; reloading the own farm");
        View::ShowScreen(false);
        g_road.isRestLogin = false;
        SetPhase(Phase::Online);
        CommonUtils::VisitOtherFarm(UserInfo::GetUID().value_or(0));
        return;
    }
    // The first login (also when it was reached through the reconnect dialog).
    log("LoginWindow: logged in; loading the farm");
    g_road.isRestLogin = false;
    g_road.loggedIn = true;
    TimerCtrl::SetCurTime(rsp.timestamp());
    UserInfo::DecodeMyselfUserData(rsp.userdata());
    View::SetTips(TextOf("loading", ""));
    View::ShowProgress();
    SetPhase(Phase::Loading);
    CoroutineRunner::Start(&kLoadingBarOwner, [] { return DelayColseWindow(); });
}

void LoginWindow::MainSceneLoadFinish(UIPage&) {}

bool LoginWindow::IsClose() { return g_road.m_isClose; }

void LoginWindow::DialogAgainConnect() {
    if (g_road.phase == Phase::Dialog && DialogPanel::IsUp()) return;  // already asking the player
    if (g_road.phase == Phase::SigningIn || (g_road.phase == Phase::Verifying && !g_road.isRestLogin) ||
        (g_road.phase == Phase::Waiting && !g_road.isRestLogin && !g_road.loggedIn && !g_road.isConnectSucc)) {
        // No connection of the road exists yet: nothing was lost.
        log("LoginWindow: a connection event before the road connected; ignored");
        return;
    }
    if (g_road.isRestLogin && !g_road.isPopup) {
        // During a reconnect attempt only the connection of the attempt matters. When it fails
        // the attempt stops here, and the watchdog brings the dialog back when its time is up.
        if (g_road.phase == Phase::Connecting || g_road.phase == Phase::LoggingIn) {
            log("LoginWindow: the reconnect attempt lost its connection");
            StepFailed();
        }
        return;
    }
    SetPhase(Phase::Dialog);
    g_road.verifying = false;
    ++g_road.attempt;
    StopWatchdog();
    DialogData data;
    data.type = 1;
    data.title = TextOf("error_again_connect_title", "Connection lost");
    data.content = TextOf("error_again_connect_content", "The connection to the server was lost. Connect again?");
    data.confirmlCB = OnDialogConfirm;
    data.priority = 1;  // no other dialog takes its place while the client is offline
    logWarn("LoginWindow: connection lost; asking to reconnect");
    DialogPanel::Show(std::move(data));
}

void LoginWindow::ShowUI() {
    ++g_road.attempt;
    StopWatchdog();
    // A loading bar still running finishes at once: the reconnect ends on the farm.
    if (CoroutineRunner::StopOwner(&kLoadingBarOwner) > 0) {
        ShowTouchRootOnce();
        CloseAfterLoading();
    }
    g_road.isPopup = false;
    g_road.isConnectSucc = false;
    g_road.isRestLogin = true;
    g_road.verifying = false;
    SetPhase(Phase::Waiting);
    if (g_page) g_page->Active();
    View::ShowBlack(true);
    log("LoginWindow: reconnecting");
    OnLoginVerifyReq();
}

void LoginWindow::SetLoginEndpoint(std::string url) { g_endpoint = std::move(url); }
const std::string& LoginWindow::LoginEndpoint() { return g_endpoint; }

LoginWindow::Phase LoginWindow::CurrentPhase() { return g_road.phase; }
bool LoginWindow::IsReconnecting() { return g_road.isRestLogin; }
bool LoginWindow::HasToken() { return !g_road.tempToken.empty(); }
int LoginWindow::TextInitCount() { return g_road.textInitIndex; }

void LoginWindow::ResetForTests() {
    CoroutineRunner::StopOwner(&kLoadingBarOwner);
    CoroutineRunner::StopOwner(&kWatchdogOwner);
    if (g_road.textListener) EventHub::RemoveListener(g_road.textListener);
    if (g_road.loginListener) EventHub::RemoveListener(g_road.loginListener);
    g_road = Road{};
    g_page = nullptr;
}
