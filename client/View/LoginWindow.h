#pragma once
// The login screen and the login road: from the phone's sign-in to the farm, and back onto the
// server after a lost connection.
//
// The road, first login and reconnect alike: verify the account over HTTP, then connect to the
// game server that the verification names (SetAddress of Game), then send the login request
// with the verified token on that connection. No connection is made before a verification.
//
// - The verification reply is used only when its exchange succeeded, its result is 0, its
//   game-server address is a valid host and port and its token is not empty. Otherwise the
//   error toast shows and the road waits for the player.
// - The login reply of the first login sets the clock, decodes the player's record and runs the
//   loading bar (200 frames; the touch root page opens at frame 150; at once in debug mode).
//   The login reply of a reconnect hides the screen and reloads the own farm.
// - A lost connection ("12" or "13") shows the reconnect dialog, once. Its confirm starts one
//   reconnect attempt: every earlier timer and pending answer is cancelled, the screen comes
//   back with its cover, and a watchdog raises the dialog again when a step of the attempt has
//   not completed within 10 s (a failed step leaves the attempt to the watchdog).
//
// The login token and the sign-in credential are kept in memory only and never logged.
#include <memory>
#include <string>
#include <string_view>

#include "Controller/UIPage.h"
#include "platform/EventHub.h"

class SceneObject;

class LoginWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "LoginWindow";
    // Each step of a reconnect attempt must complete within this time.
    static constexpr double kReconnectWatchdogSeconds = 10.0;
    static constexpr int kLoadingFrames = 200;
    static constexpr int kTouchRootFrame = 150;

    LoginWindow();
    // Adds the text-ready listener and creates the page (the registry calls it once).
    static std::unique_ptr<LoginWindow> New();

    void Awake() override {}
    // The first show: the login reply listener, the nodes, the screen's own text-ready signal and
    // the sign-in.
    void Refresh() override;

    // Counts a text-ready signal; at the third, shows "connecting" unless already connected.
    static void OnInit();
    // Sends the account verification (one at a time).
    static void OnLoginVerifyReq();
    // The verification's HTTP answer: retCode 1 when the exchange succeeded, the reply body.
    static void LoginVerifyRsp(int retCode, const std::string& rspData);
    // Every connect event of the socket.
    static void OnNetConnectSucc();
    // Sends the login request with that token.
    static void LoginReq(const std::string& token);
    // The login reply (202).
    static void LoginRsp(const EventArgs& args);
    static void MainSceneLoadFinish(UIPage& page);
    // True once the loading bar has run and the screen has closed.
    static bool IsClose();
    // The reconnect dialog (for "12" and "13" and the watchdog).
    static void DialogAgainConnect();
    // Reconnect mode: the dialog's confirm.
    static void ShowUI();

    // The URL of the verification service (path "/login"); configuration, no default.
    static void SetLoginEndpoint(std::string url);
    static const std::string& LoginEndpoint();

    // Where the road stands (status lines and tests).
    enum class Phase {
        SigningIn,     // waiting for the sign-in answer
        Verifying,     // the verification request is out
        Connecting,    // the verified server is being connected
        LoggingIn,     // the login request is out
        Loading,       // the loading bar runs
        Online,        // on the farm
        Waiting,       // a step failed; the road waits for the player (or the watchdog)
        Dialog,        // the reconnect dialog is up
    };
    static Phase CurrentPhase();
    static bool IsReconnecting();  // reconnect mode (`isRestLogin`)
    static bool HasToken();        // a verified token is held
    static int TextInitCount();

    // Forgets the whole road (tests).
    static void ResetForTests();

private:
    SceneObject* m_loadProgress = nullptr;
    SceneObject* m_tips = nullptr;
    SceneObject* m_slider = nullptr;
    SceneObject* m_icon = nullptr;
    SceneObject* m_black = nullptr;
    float m_barWidth = 0;

    friend struct LoginRoadView;
};
