/*
 * Connects the real client code to a server process and drives it by stepping the host loop, so
 * nothing here may block while it waits for the network. The free functions do the shared work:
 * connecting, decoding a record as the own player, and counting replies through the event hub. The
 * two fixtures build on them and on PopupFixture, which supplies the UI and the asset root. Client
 * state is static and outlives a test, so what a test connects or loads has to be reset before the
 * next one.
 */
#include "Support/LoopbackFixture.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/UIPage.h"
#include "Logic/Network.h"
#include "Support/DemoPlayerFile.h"
#include "Support/FarmBuilder.h"
#include "Support/LoopbackPeer.h"
#include "Support/TestServerProcess.h"
#include "User/PlayerFixture.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "platform/EventHub.h"
#include "platform/PlatformLog.h"
#include "platform/SocketService.h"
#include "platform/TouchManager.h"

namespace testsupport {

namespace {

::testing::AssertionResult Decode(const std::optional<farm_pb::userdata>& record, const std::string& error) {
    // The loader's error text matters only here, where there is no record; a record that is there
    // but fails to decode gets its own message.
    if (!record) return ::testing::AssertionFailure() << "no player record: " << error;
    if (UserInfo::DecodeMyselfUserData(*record) == nullptr)
        return ::testing::AssertionFailure() << "the player record did not decode";
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult ConnectToServer(const TestServerProcess& server, double maxWallSeconds) {
    if (!server.Ready()) return ::testing::AssertionFailure() << "the loopback server did not start";
    // The server's count of accepted connections: a push asked for before the server took the
    // connection would reach no one.
    auto accepted = [&server] {
        // Asks the server anew on each call. The 9 is the length of "accepted=", so "accepted=3"
        // yields 3; a state without that field yields -1.
        const std::string state = server.Control("state");
        const std::size_t at = state.find("accepted=");
        return at == std::string::npos ? -1L : std::strtol(state.c_str() + at + 9, nullptr, 10);
    };
    // Read before connecting, because the count never restarts between connections: with 2 already
    // accepted, the wait below ends at 3. Read later, it could already include this connection and
    // the wait would run out.
    const long before = accepted();
    Network::Start();
    SocketService::SetFrameSink(Network::OnSocket);  // again after an earlier test's reset
    SocketService::Connect("127.0.0.1", static_cast<std::uint16_t>(server.GamePort()));
    // Each of the two waits has the full limit to itself, so a failing call can take about twice
    // maxWallSeconds.
    if (!PumpUntil([] { return SocketService::IsConnected(); }, maxWallSeconds))
        return ::testing::AssertionFailure() << "no connection to the game port " << server.GamePort();
    if (!PumpUntil([&] { return accepted() > before; }, maxWallSeconds))
        return ::testing::AssertionFailure() << "the server did not take the connection";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LoadOwnRecord() {
    std::string error;
    auto record = PlayerFixture::LoadDemoPlayer(FARM_SOURCE_DIR "/assets", &error);
    return Decode(record, error);
}

::testing::AssertionResult LoadOwnRecord(const std::string& path) {
    std::string error;
    auto record = PlayerFixture::Load(path, &error);
    return Decode(record, error);
}

bool AwaitReply(std::uint16_t replyId, const std::function<void()>& act, int count, double maxWallSeconds) {
    int seen = 0;
    // Subscribed before act runs, so a reply handled during act itself is counted too. The handler
    // writes to seen by reference, which is why seen is declared first and outlives the
    // subscription.
    EventHub::Subscription sub(MessageTable::MessageEventName(replyId), [&](const EventArgs&) { ++seen; });
    act();
    return PumpUntil([&] { return seen >= count; }, maxWallSeconds);
}

}  // namespace testsupport

void LoopbackFarmFixture::SetUp() {
    PopupFixture::SetUp();
    PlatformLog::SetEcho(false);
    ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
}

// Client state goes first and the base fixture last, since the base takes down the UI and the
// scene graph. It also runs when the assertion in SetUp fails.
void LoopbackFarmFixture::TearDown() {
    SocketService::Reset();
    ModelCtrl::Reset();
    PoolCtrl::Reset();
    DataCtrl::Reset();
    UserInfo::Clear();
    PopupFixture::TearDown();
}

::testing::AssertionResult LoopbackFarmFixture::ShowFarmScene() {
    UIPage::RegisterClass<MainScene>(MainScene::kPageName);
    UIPage::ShowPage(MainScene::kPageName);
    // This is loop time, not wall time; the load has to finish within these 0.1 seconds or the
    // check below reports a failure.
    Advance(0.1);
    if (!MainScene::IsLoadEnd()) return ::testing::AssertionFailure() << "the farm scene did not load";
    return ::testing::AssertionSuccess();
}

bool LoopbackFarmFixture::Visit(std::int64_t uid) {
    return testsupport::AwaitReply(farm_pb::cmdLookupOtherdataRsp, [uid] { CommonUtils::VisitOtherFarm(uid); });
}

// Members are built in declaration order, so m_fixture must stay declared ahead of server: the
// file is written first and its path then goes into the server's arguments.
DemoPlayerLoopbackFixture::DemoPlayerLoopbackFixture(int level, const std::string& tag)
    : m_fixture(testsupport::DemoPlayerAtLevel(level, tag)), server("", {"--fixture", m_fixture}) {}

void DemoPlayerLoopbackFixture::SetUp() {
    PopupFixture::SetUp();
    PlatformLog::SetEcho(false);
}

void DemoPlayerLoopbackFixture::TearDown() {
    PopupFixture::TearDown();
    std::error_code ec;
    // The error_code overload does not throw, so a file that is already gone does not fail the
    // test.
    std::filesystem::remove(m_fixture, ec);
}

// TearDown does not call this, so a test that connected calls it itself. It clears every event
// listener, not just those of the connection.
void DemoPlayerLoopbackFixture::Disconnect() {
    SocketService::Reset();
    Network::ResetForTests();
    EventHub::Clear();
    TouchManager::Reset();
}

::testing::AssertionResult DemoPlayerLoopbackFixture::ShowHud() {
    UIPage::ShowPage(MainMenu::kPageName);
    // The prefab arrives asynchronously, so the instance may be missing or still without its root
    // object; both are checked on each pass.
    if (!testsupport::PumpUntil([] { return MainMenu::Instance() && MainMenu::Instance()->rootObject; }))
        return ::testing::AssertionFailure() << "the HUD did not come up";
    return ::testing::AssertionSuccess();
}
