// The login road end to end against farm-testserver on 127.0.0.1.
#include "View/LoginWindow.h"

#include <cctype>
#include <regex>

#include "Common/farm_pb.h"
#include "Support/LoginRoadFixture.h"

namespace {

using Phase = LoginWindow::Phase;

// Runs the client against a real server process along its whole road: verification, connection,
// login request, loading bar, farm, and after a lost connection the reconnect dialog and the road
// again. A case steers the server with text commands through Control, starts the client, runs
// frames until LoginWindow reports a phase, and then compares both sides: the server's counters
// and recorded frames with the client's pages, toast, dialog and log. A command has to be given
// before the client reaches the step it shapes. The two helpers here serve the checks that tokens
// differ between logins and stay out of the log.
std::string TokenOf(const TestServerProcess::Frame& loginReq) {
    std::smatch m;
    static const std::regex re("\"token\":\"([^\"]*)\"");
    return std::regex_search(loginReq.json, m, re) ? m[1].str() : std::string();
}

bool LogMentions(const std::string& secret) {
    // Every line contains the empty string, so the search would succeed on any captured line;
    // false here means that a caller has to check for itself that it holds a secret, as the first
    // case does with the token.
    if (secret.empty()) return false;
    for (const auto& line : PlatformLog::Captured())
        if (line.text.find(secret) != std::string::npos) return true;
    return false;
}


}  // namespace

TEST_F(LoginRoadFixture, TheFirstLoginReachesTheFarmWithTheLoadingBar) {
    StartClient();
    ASSERT_TRUE(ReachLoading());
    const auto start = HostLoop::Frame();  // the pass that handled the login reply
    while (HostLoop::Frame() < start + LoginWindow::kTouchRootFrame - 1) RunFrames(1);
    EXPECT_EQ(UIPage::FindPage("TouchRootPanel"), nullptr) << "frame 149 of the bar";
    RunFrames(1);
    EXPECT_NE(UIPage::FindPage("TouchRootPanel"), nullptr) << "frame 150 of the bar";
    // The bar fills by 0.005 a frame and the icon rides along it.
    SceneObject* root = UIPage::FindPage("LoginWindow")->rootObject;
    auto* slider = root->Find("LoadProgress/Slider")->GetComponent<Slider>();
    SceneObject* icon = root->Find("LoadProgress/Icon");
    const float width = root->Find("LoadProgress/Slider")->RectSize().x;
    // With a width of 0 an icon that never moved would pass the position checks.
    ASSERT_GT(width, 0.0f);
    // Each frame sets the next value before it waits, so at frame 150 the bar already stands at
    // 151 x 0.005 = 0.755.
    EXPECT_FLOAT_EQ(slider->Value(), 0.755f) << "step 151 set before its wait";
    EXPECT_FLOAT_EQ(icon->LocalPosition().x, 0.755f * width);
    while (HostLoop::Frame() < start + LoginWindow::kLoadingFrames - 1) RunFrames(1);
    EXPECT_FALSE(LoginWindow::IsClose());
    RunFrames(1);
    EXPECT_TRUE(LoginWindow::IsClose()) << "frame 200 of the bar";
    // Compared exactly: adding 0.005 two hundred times can end beside 1, and the full bar must
    // not.
    EXPECT_EQ(slider->Value(), 1.0f);
    EXPECT_FLOAT_EQ(icon->LocalPosition().x, width);
    EXPECT_EQ(LoginWindow::CurrentPhase(), Phase::Online);

    // One login, with the token of the verification, and the player's record decoded.
    const auto logins = server->FramesWithId(farm_pb::cmdLoginReq);
    ASSERT_EQ(logins.size(), 1u);
    const std::string token = TokenOf(logins[0]);
    EXPECT_FALSE(token.empty());
    EXPECT_NE(server->Control("state").find("verifies=1 logins=1"), std::string::npos);
    EXPECT_EQ(UserInfo::GetUID().value_or(0), 100001);
    EXPECT_GT(TimerCtrl::GetCurTime(), 1'600'000'000);
    EXPECT_EQ(ThirdPluginMgr::M_Instance().LastRoleReport(),
              (std::vector<std::string>{"1", ThirdPluginCtrl::kRoleServerId, "demo", "dd"}));
    // Neither the token nor the credential ever reaches the log.
    EXPECT_FALSE(LogMentions(token));
    EXPECT_FALSE(LogMentions(kCredential));
}

// Takes the place of the base SetUp instead of adding to it, so the road is set up once, with the
// flag on.
class LoginRoadDebugFixture : public LoginRoadFixture {
protected:
    void SetUp() override { SetUpRoad(true); }
};

TEST_F(LoginRoadDebugFixture, InDebugModeTheFarmOpensAtOnce) {
    StartClient();
    ASSERT_TRUE(RunUntil([] { return LoginWindow::IsClose(); }));
    EXPECT_NE(UIPage::FindPage("TouchRootPanel"), nullptr);
    EXPECT_EQ(Count(farm_pb::cmdLoginReq), 1u);
}

// A verification reply that must not be used: the toast, no connection, the road waits.
struct VerifyCase {
    const char* control;
    const char* banner;  // the error table's text for the reply's result ("" for 0)
};
void PrintTo(const VerifyCase& c, std::ostream* os) { *os << c.control; }
class RefusedVerification : public LoginRoadFixture, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(RefusedVerification, ShowsTheToastAndConnectsNowhere) {
    // Given before the client starts, so that the first verification already meets it.
    server->Control(GetParam().control);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Waiting; }));
    RunFrames(30);
    EXPECT_TRUE(ToastShows(GetParam().banner));
    EXPECT_FALSE(LoginWindow::HasToken());
    // Asked on both sides: the client neither holds nor tries a connection, and the server has
    // accepted none.
    EXPECT_FALSE(SocketService::IsConnected() || SocketService::IsConnecting());
    EXPECT_NE(server->Control("state").find("accepted=0"), std::string::npos);
    EXPECT_EQ(LoginWindow::CurrentPhase(), Phase::Waiting);
}

// The last three replies carry an address without a port, with port 0, and with so many colons
// that host and port cannot be told apart; a road that connected anyway would fail the accepted=0
// check.
INSTANTIATE_TEST_SUITE_P(Replies, RefusedVerification,
                         ::testing::Values(VerifyCase{"verify?result=101", "Wrong account or password"},
                                           VerifyCase{"verify?mode=empty", ""}, VerifyCase{"verify?mode=garbage", ""},
                                           VerifyCase{"verify?mode=http500", ""},
                                           VerifyCase{"verify?shost=127.0.0.1", ""},
                                           VerifyCase{"verify?shost=127.0.0.1:0", ""},
                                           VerifyCase{"verify?shost=::1:30000", ""}),
                         [](const auto& info) {
                             // Turns a command into a valid test name: verify?result=101 becomes
                             // verify_result_101. The cast matters because isalnum is undefined
                             // for negative char values.
                             std::string name;
                             for (char c : std::string(info.param.control))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(LoginRoadFixture, AWrongCredentialIsRefusedByTheServer) {
    // No command prepares the server here, so the refusal comes from its own check of the
    // password.
    ThirdPluginMgr::M_Instance().Configure({"demo", "not-the-password"});
    StartClient();
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Waiting; }));
    EXPECT_TRUE(ToastShows("Wrong account or password"));
    EXPECT_FALSE(LogMentions("not-the-password"));
}

TEST_F(LoginRoadFixture, ARefusedLoginShowsTheToastAndStops) {
    server->Control("login?result=102");
    StartClient();
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Waiting; }));
    RunFrames(30);
    EXPECT_TRUE(ToastShows("Please log in again"));
    // A refusal is final for this attempt: no second request follows within the frames run, and no
    // player data is kept.
    EXPECT_EQ(Count(farm_pb::cmdLoginReq), 1u);
    EXPECT_FALSE(LoginWindow::IsClose());
    EXPECT_EQ(UIPage::FindPage("TouchRootPanel"), nullptr);
    EXPECT_FALSE(UserInfo::GetUID().has_value());
}

TEST_F(LoginRoadFixture, AfterADropTheReconnectVerifiesLogsInWithTheNewTokenAndReloadsTheOwnFarm) {
    server->Control("drop-after-login?count=1");
    StartClient();
    ASSERT_TRUE(DialogUp());
    // The pointer form of any_cast gives null when the dialog holds other data, where the
    // reference form would throw.
    const auto* data = std::any_cast<DialogData>(&Dialog()->m_data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->title, "Network");
    EXPECT_EQ(data->content, "Reconnect?");
    RunFrames(30);
    EXPECT_EQ(LoginWindow::CurrentPhase(), Phase::Dialog);

    ASSERT_TRUE(ConfirmDialog());
    EXPECT_TRUE(LoginWindow::IsReconnecting());
    EXPECT_TRUE(LoginWindow::IsClose()) << "the loading bar, cut short, has opened the farm";
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Online && !LoginWindow::IsReconnecting(); }));
    // This request reloads the own farm after a reconnect; the first login sends none, so one is
    // the full count.
    ASSERT_TRUE(RunUntil([&] { return Count(farm_pb::cmdLookupOtherdataReq) == 1; }));
    RunFrames(400);  // nothing more happens: no loop of verifications, no further dialog

    EXPECT_NE(server->Control("state").find("verifies=2 logins=2"), std::string::npos) << server->Control("state");
    const auto logins = server->FramesWithId(farm_pb::cmdLoginReq);
    ASSERT_EQ(logins.size(), 2u);
    // The reconnect must use the token of its own verification, on a new connection, and not
    // repeat the first request.
    EXPECT_NE(TokenOf(logins[0]), TokenOf(logins[1]));
    EXPECT_NE(logins[0].conn, logins[1].conn);
    const auto looks = server->FramesWithId(farm_pb::cmdLookupOtherdataReq);
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_NE(looks[0].json.find("100001"), std::string::npos) << looks[0].json;
    EXPECT_EQ(LoginWindow::CurrentPhase(), Phase::Online);
    EXPECT_FALSE(LogMentions(TokenOf(logins[1])));
}

TEST_F(LoginRoadFixture, AConfirmDialogDoesNotTakeThePlaceOfTheReconnectDialog) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    server->Control("drop");
    ASSERT_TRUE(DialogUp());
    // A screen asks the player something while the client is offline.
    bool submitted = false;
    DialogData ask;
    ask.title = "Buy?";
    ask.submitCB = [&] { submitted = true; };
    DialogPanel::Show(std::move(ask));
    RunFrames(2);
    const auto* data = std::any_cast<DialogData>(&Dialog()->m_data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->title, "Network");
    EXPECT_EQ(data->type, 1);

    // Should the reconnect dialog be closed by anything else, the next lost connection asks again.
    Dialog()->HidePanel();
    // Closing the dialog from outside must not leave a mark that one is still showing, or this
    // call would do nothing and the player would stay offline.
    LoginWindow::DialogAgainConnect();
    ASSERT_TRUE(DialogUp());
    ASSERT_TRUE(ConfirmDialog());
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Online && !LoginWindow::IsReconnecting(); }));
    // The question is dropped, not put off: had it replaced the dialog or come up in its place
    // later, the confirm would have run its callback.
    EXPECT_FALSE(submitted);
}

TEST_F(LoginRoadFixture, WhileTheServerRefusesConnectionsTheDialogComesBackAfterTenSeconds) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    server->Control("refuse?on=1");
    server->Control("drop");
    ASSERT_TRUE(DialogUp());

    // Read before the confirm that starts the watchdog, so the measured wait cannot come out
    // shorter than the watchdog itself.
    const double confirmed = HostLoop::Time();
    ASSERT_TRUE(ConfirmDialog());
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Waiting; }));  // the connect failed
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Dialog; }, 20.0));
    EXPECT_TRUE(DialogUp());
    const double waited = HostLoop::Time() - confirmed;
    EXPECT_GE(waited, LoginWindow::kReconnectWatchdogSeconds);
    EXPECT_LT(waited, LoginWindow::kReconnectWatchdogSeconds + 1.0);
    RunFrames(400);
    // The first login made one verification and the failed attempt one more; a road that kept
    // trying under the open dialog would have raised the number during these frames.
    EXPECT_NE(server->Control("state").find("verifies=2"), std::string::npos) << "one verification per attempt";

    // The next confirm, with the server accepting again, ends on the farm.
    server->Control("refuse?on=0");
    ASSERT_TRUE(ConfirmDialog());
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Online && !LoginWindow::IsReconnecting(); }));
    // Two logins for three attempts: the refused connection never got as far as a login request.
    EXPECT_EQ(Count(farm_pb::cmdLoginReq), 2u);
    RunFrames(400);  // the watchdogs of the earlier attempts are gone
    EXPECT_EQ(LoginWindow::CurrentPhase(), Phase::Online);
    EXPECT_FALSE(Dialog()->IsDialogOpen());
}

// A reconnect attempt whose verification or login fails, or whose login reply never comes,
// ends at the reconnect dialog again, 10 s after its last step began, with one verification for
// the attempt; the next confirm, with the server well again, still ends on the own farm.
struct ReconnectFailure {
    const char* control;
    const char* banner;  // the toast of the failed step; null when nothing answers
};
void PrintTo(const ReconnectFailure& c, std::ostream* os) { *os << c.control; }
class FailedReconnectStep : public LoginRoadFixture, public ::testing::WithParamInterface<ReconnectFailure> {};

TEST_P(FailedReconnectStep, BringsTheDialogBackWithoutAnotherVerification) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    // Set while the farm is already open, so the failure hits the reconnect and not the first
    // login.
    server->Control(GetParam().control);
    server->Control("drop");
    ASSERT_TRUE(ConfirmDialog());
    // A refused step puts the road into Waiting with a toast. With the reply swallowed nothing
    // arrives, and it stays at LoggingIn until the watchdog ends it.
    if (GetParam().banner) {
        ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Waiting; }));
        EXPECT_TRUE(ToastShows(GetParam().banner)) << Toast::BannerText();
    } else {
        ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::LoggingIn; }));
    }
    // Taken once the phase has been seen, so the watchdog of that step started no later than this
    // and must end within its 10 s, plus 0.1 s for the frames.
    const double lastStep = HostLoop::Time();
    EXPECT_TRUE(LoginWindow::IsReconnecting());
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Dialog; }, 20.0));
    EXPECT_TRUE(DialogUp());
    EXPECT_LE(HostLoop::Time() - lastStep, LoginWindow::kReconnectWatchdogSeconds + 0.1);
    RunFrames(400);
    EXPECT_EQ(LoginWindow::CurrentPhase(), Phase::Dialog);
    // The space after the 2 keeps numbers such as 20 from matching.
    EXPECT_NE(server->Control("state").find("verifies=2 "), std::string::npos) << server->Control("state");

    // Clears the prepared failure; the next confirm would meet it again otherwise.
    server->Control("reset");
    ASSERT_TRUE(ConfirmDialog());
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Online && !LoginWindow::IsReconnecting(); }));
    ASSERT_TRUE(RunUntil([&] { return Count(farm_pb::cmdLookupOtherdataReq) == 1; }));
    EXPECT_NE(UIPage::FindPage("TouchRootPanel"), nullptr);
}

// Three places where an attempt can stop: the verification refused, the login refused, and the
// login reply, id 202, never delivered.
INSTANTIATE_TEST_SUITE_P(Steps, FailedReconnectStep,
                         ::testing::Values(ReconnectFailure{"verify?result=101", "Wrong account or password"},
                                           ReconnectFailure{"login?result=102", "Please log in again"},
                                           ReconnectFailure{"reply?id=202&swallow=1", nullptr}),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.control))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(LoginRoadFixture, ServerFramesWithForeignIdsOrBrokenPayloadsChangeNothing) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    int notices = 0;
    std::vector<EventHub::Subscription> subs;
    // Other cases broadcast 12, 13 and 15 as events of the client itself. A server frame with such
    // a number must not become one, or it could set off a connection event or a text signal.
    for (const char* n : {"11", "12", "13", "15", "11001", "11002"})
        subs.emplace_back(n, [&notices](const EventArgs&) { ++notices; });
    server->Control("send?id=11&hex=0801");
    server->Control("send?id=15");
    server->Control("send?id=11001&hex=0801");
    server->Control("send?id=202&hex=ffff");  // a broken login reply
    farm_pb::LoginRsp stray;
    stray.set_result(0);
    stray.mutable_userdata()->mutable_base()->set_uid(4242);
    server->Control("send?id=202&hex=" + [&] {
        std::string hex;
        // Each byte gives two digits, 0x9c for example 9 and c. unsigned char keeps bytes from
        // 0x80 up positive, so that the shift gives an index from 0 to 15.
        for (unsigned char c : stray.SerializeAsString()) {
            static const char* d = "0123456789abcdef";
            hex += d[c >> 4];
            hex += d[c & 15];
        }
        return hex;
    }());  // a login reply nobody asked for
    // Frames run before and after Settle, so that what arrives late is handled too before the
    // checks.
    RunFrames(60);
    Settle();
    RunFrames(60);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(LoginWindow::CurrentPhase(), Phase::Online);
    EXPECT_TRUE(SocketService::IsConnected());
    EXPECT_EQ(UserInfo::GetUID().value_or(0), 100001);
}

TEST_F(LoginRoadFixture, AFailedFirstConnectGoesThroughTheDialogToAFirstLogin) {
    server->Control("refuse?on=1");
    StartClient();
    ASSERT_TRUE(DialogUp());
    server->Control("refuse?on=0");
    ASSERT_TRUE(ConfirmDialog());
    ASSERT_TRUE(ReachFarm());
    EXPECT_NE(UIPage::FindPage("TouchRootPanel"), nullptr);
    EXPECT_EQ(UserInfo::GetUID().value_or(0), 100001);
    // A confirmed dialog alone does not make a reconnect: no login had succeeded before, so no
    // reload is due.
    EXPECT_EQ(Count(farm_pb::cmdLookupOtherdataReq), 0u) << "a first login loads the farm itself";
}

TEST_F(LoginRoadFixture, ConnectionEventsBeforeTheRoadConnectedAreIgnored) {
    // The delay holds the road at the verification long enough for the two events to arrive before
    // there is a connection.
    server->Control("verify?delay_ms=300");
    StartClient();
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Verifying; }));
    EventHub::Broadcast("12");
    EventHub::Broadcast("13");
    EXPECT_EQ(LoginWindow::CurrentPhase(), Phase::Verifying);
    ASSERT_TRUE(ReachFarm());
}

TEST_F(LoginRoadFixture, TheThirdTextSignalShowsConnectingOnlyBeforeTheConnection) {
    server->Control("verify?delay_ms=400");
    StartClient();
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Verifying; }));
    auto* page = UIPage::FindPage("LoginWindow");
    ASSERT_TRUE(page && page->rootObject);
    SceneObject* progress = page->rootObject->Find("LoadProgress");
    auto* tips = page->rootObject->Find("LoadProgress/Tips")->GetComponent<Text>();
    EXPECT_EQ(LoginWindow::TextInitCount(), 2) << "the text table and the screen's own first show";
    // Two of the three signals are in, and the row stays hidden until the third.
    EXPECT_FALSE(progress->ActiveSelf());
    EventHub::Broadcast("15");  // the font
    EXPECT_EQ(LoginWindow::TextInitCount(), 3);
    EXPECT_TRUE(progress->ActiveSelf());
    EXPECT_EQ(tips->text, "Connecting");
    EventHub::Broadcast("15");  // no further counting once three came
    EXPECT_EQ(LoginWindow::TextInitCount(), 3);
    ASSERT_TRUE(ReachLoading());
    EXPECT_EQ(tips->text, "Loading");
}

TEST_F(LoginRoadFixture, TheThirdTextSignalAfterTheConnectionChangesNothing) {
    server->Control("reply?id=202&swallow=1");  // the road stays at the login request
    StartClient();
    ASSERT_TRUE(RunUntil([] { return LoginWindow::CurrentPhase() == Phase::LoggingIn; }));
    auto* page = UIPage::FindPage("LoginWindow");
    ASSERT_TRUE(page && page->rootObject);
    SceneObject* progress = page->rootObject->Find("LoadProgress");
    auto* tips = page->rootObject->Find("LoadProgress/Tips")->GetComponent<Text>();
    ASSERT_EQ(LoginWindow::TextInitCount(), 2);
    EventHub::Broadcast("15");  // the font, after the connection came up
    EXPECT_EQ(LoginWindow::TextInitCount(), 3);
    EXPECT_FALSE(progress->ActiveSelf());
    EXPECT_EQ(tips->text, "");
}

TEST_F(LoginRoadFixture, AFailedSignInOnlyKeepsTheLoginId) {
    // The variable is removed as well, so that no account from the environment fills in for the
    // empty one.
    unsetenv("FARM_ACCOUNT");
    ThirdPluginMgr::M_Instance().Configure({"", ""});
    StartClient();
    RunFrames(60);
    Settle();
    RunFrames(10);
    EXPECT_EQ(LoginWindow::CurrentPhase(), Phase::SigningIn);
    // value_or tells an id that was kept, though empty, from one that was never set.
    EXPECT_EQ(UserInfo::GetLoginId().value_or("unset"), "");
    EXPECT_NE(server->Control("state").find("verifies=0"), std::string::npos);
}

TEST(ThirdPluginCtrl, ThePaymentFlagIsOnOnlyForOne) {
    // 11 begins with the right digit and still counts as off: the whole text has to match.
    for (auto [flag, on] : {std::pair{"1", true}, {"0", false}, {"", false}, {"11", false}}) {
        ThirdPluginCtrl::ReturnPaymentflag(flag);
        EXPECT_EQ(UserInfo::GetIsAmbrix(), on) << flag;
    }
}
