#pragma once
// The client against farm-testserver on loopback, for the end-to-end tests: the client's socket
// connected to a server process's game port, the own record read from a file the server serves
// too, a reply awaited; the fixture of the farm scene's end-to-end tests (the repository's
// assets under the scene, its registry undone afterwards), whose tests keep their own server as
// a member, started with the test's own arguments; and the fixture of the pages' end-to-end
// tests, whose server serves the demo player at another level.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Support/PopupFixture.h"
#include "Support/TestServerProcess.h"

namespace testsupport {

// The client's dispatch started and taking the socket's frames, the socket connected to the
// server's game port; runs the loop until the connection stands (at most that wall time).
::testing::AssertionResult ConnectToServer(const TestServerProcess& server, double maxWallSeconds = 10);
// The player record of the file decoded as the own record; without a file, the demo player's
// (what the server serves without --fixture).
::testing::AssertionResult LoadOwnRecord();
::testing::AssertionResult LoadOwnRecord(const std::string& path);
// Runs `act`, then the loop until `count` frames of `replyId` were handled; false when they
// did not come within the wall time.
bool AwaitReply(std::uint16_t replyId, const std::function<void()>& act, int count = 1, double maxWallSeconds = 10);

}  // namespace testsupport

// The farm scene against the loopback server: the repository's pools and tables loaded, the
// log quiet; afterwards the socket, the registry, the pools, the tables and the player's state
// are reset.
class LoopbackFarmFixture : public PopupFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The farm scene page shown from the repository's prefab (its set-up builds the own farm).
    static ::testing::AssertionResult ShowFarmScene();
    // Looks the farm up on the server (0: the own one) and runs the loop until its reply was
    // handled; the reply rebuilds the farm when the scene page is up.
    static bool Visit(std::int64_t uid);
};

// A page against the loopback server serving the demo player at another level (written to a
// file for the server's --fixture, and removed afterwards), the log quiet.
class DemoPlayerLoopbackFixture : public PopupFixture {
protected:
    // `tag` keeps the files of different tests apart.
    DemoPlayerLoopbackFixture(int level, const std::string& tag);
    void SetUp() override;
    void TearDown() override;

    // What the connection leaves for the next test let go: the socket, the dispatch's start,
    // the event listeners and the touch state.
    static void Disconnect();
    // The HUD page shown (its set-up sets up the panels it holds), once its prefab arrived.
    static ::testing::AssertionResult ShowHud();

    std::string m_fixture;
    TestServerProcess server;
};
