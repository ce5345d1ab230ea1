/*
 * Checks which server addresses the game accepts, when it connects, and what has been started by
 * then. The parser is run over a table with no fixture. The fixture tests replace the connector
 * with a lambda that records endpoints, so they can count connects without a socket, and then read
 * the tick, layer and map state that SetAddress leaves behind. The last test installs no connector
 * and looks for the same endpoints in SocketService. In both setups OnInitOK only chooses the
 * default endpoint, and connecting waits for SetAddress.
 */
#include "Logic/Game.h"

#include <gtest/gtest.h>

#include <vector>

#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Support/AssetFixture.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/TickService.h"

namespace {

TEST(GameParseAddress, AcceptsHostAndPortAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        std::optional<Game::Endpoint> expected;
    };
    // Ports 1 and 65535 are the accepted ends, with 0 and 65536 just outside. 99999999999 does not
    // fit in 32 bits, so it must not wrap round into a valid port. The signed ports are here
    // because common integer parsers accept a sign. Brackets are stripped from the host: "[::1]"
    // gives "::1".
    const Case cases[] = {
        {"game.example.net:7000", Game::Endpoint{"game.example.net", 7000}},
        {"10.0.0.5:1", Game::Endpoint{"10.0.0.5", 1}},
        {"10.0.0.5:65535", Game::Endpoint{"10.0.0.5", 65535}},
        {"[::1]:30000", Game::Endpoint{"::1", 30000}},
        {"10.0.0.5", std::nullopt},        // no port part
        {":7000", std::nullopt},           // empty host
        {"host:", std::nullopt},           // empty port
        {"host:0", std::nullopt},          // out of range
        {"host:65536", std::nullopt},
        {"host:99999999999", std::nullopt},
        {"host:70a0", std::nullopt},       // not a number
        {"host:-1", std::nullopt},
        {"host:+80", std::nullopt},
        {"a:b:7000", std::nullopt},        // an IPv6 literal needs brackets
        {"[::1]7000", std::nullopt},
        {"ho st:7000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Game::ParseAddress(c.text), c.expected);
    }
}

// Each case needs a process of its own, as ctest runs them: a successful SetAddress leaves its
// tick registration and the object kinds' render layers for the rest of the process, and
// ABadAddressIsRefusedWithoutConnectingOrStartingAnything checks that none are there.
class GameTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        PlatformLog::SetEcho(false);
        // The lambda holds this fixture's address, so it may not stay installed after the test;
        // TearDown replaces it with an empty connector.
        Game::SetConnector([this](const Game::Endpoint& e) { connects.push_back(e); });
    }
    void TearDown() override {
        Game::SetConnector({});
        AssetFixture::TearDown();
    }
    std::vector<Game::Endpoint> connects;
};

TEST_F(GameTest, SetAddressConnectsToTheNamedServerAndStartsTheClock) {
    Game::SetAddress("game.example.net:7000");
    // Fatal, because the next lines index connects[0].
    ASSERT_EQ(connects.size(), 1u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(connects[0], (Game::Endpoint{"game.example.net", 7000}));
    EXPECT_EQ(Game::CurrentEndpoint(), connects[0]);
    EXPECT_TRUE(TickService::IsRegistered(TimerCtrl::kTickName));
    EXPECT_EQ(ModelCtrl::RenderLayerCount(), 7u);
    EXPECT_TRUE(MapCtrl::IsInited());
}

TEST_F(GameTest, SetAddressAgainLeavesOneTickAndOneSetOfLayerLists) {
    Game::SetAddress("10.0.0.5:7000");
    Game::SetAddress("10.0.0.6:7001");  // the verification after a reconnect
    EXPECT_EQ(connects.size(), 2u);
    EXPECT_EQ(Game::CurrentEndpoint(), (Game::Endpoint{"10.0.0.6", 7001}));
    EXPECT_EQ(TickService::Count(), 1u);
    EXPECT_EQ(ModelCtrl::RenderLayerCount(), 7u);
    // Counting ticks is not enough: the clock itself must move by exactly 3 over three seconds. A
    // second tick at work would push it further.
    const auto before = TimerCtrl::GetCurTime();
    HostLoop::AdvanceSeconds(3.0);
    EXPECT_EQ(TimerCtrl::GetCurTime(), before + 3);
}

TEST_F(GameTest, ABadAddressIsRefusedWithoutConnectingOrStartingAnything) {
    for (const char* bad : {"10.0.0.5", ":7000", "host:0", "host:port"}) {
        SCOPED_TRACE(bad);
        // Without this, the error logged for the previous address would satisfy the check for the
        // next one.
        PlatformLog::ClearCaptured();
        Game::SetAddress(bad);
        EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "refused game-server address"));
    }
    EXPECT_TRUE(connects.empty());
    EXPECT_FALSE(TickService::IsRegistered(TimerCtrl::kTickName));
    EXPECT_EQ(ModelCtrl::RenderLayerCount(), 0u);
}

TEST_F(GameTest, OnInitOKKeepsTheDefaultEndpointWithoutConnecting) {
    EXPECT_EQ(Game::DefaultEndpoint().port, 30000);
    Game::OnInitOK();
    EXPECT_TRUE(connects.empty());
    EXPECT_EQ(Game::CurrentEndpoint(), Game::DefaultEndpoint());
    // Every screen module built so far is known before the first page is shown.
    for (auto name : {"Toast", "TouchRootPanel", "MainScene", "MainMenu", "DialogPanel", "InterfaceToast"}) EXPECT_TRUE(UIPage::IsClassKnown(name)) << name;
}

}  // namespace

#include "platform/SocketService.h"

namespace {

TEST(GameSocket, OnInitOKGivesTheSocketTheDefaultEndpointAndSetAddressConnectsIt) {
    PlatformLog::SetEcho(false);
    Game::OnInitOK();
    EXPECT_EQ(SocketService::Host(), Game::DefaultEndpoint().host);
    EXPECT_EQ(SocketService::Port(), 30000);
    EXPECT_FALSE(SocketService::IsConnecting());
    Game::SetAddress("127.0.0.1:7000");
    EXPECT_EQ(SocketService::Host(), "127.0.0.1");
    EXPECT_EQ(SocketService::Port(), 7000);
    // The connect may still be pending or already complete when SetAddress returns, so either
    // state passes.
    EXPECT_TRUE(SocketService::IsConnecting() || SocketService::IsConnected());
    // No fixture cleans up here, so the socket and the UI root are reset by hand.
    SocketService::Reset();
    UIRoot::Reset();
}

}  // namespace
