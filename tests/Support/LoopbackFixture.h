#pragma once
// The client against farm-testserver on loopback, for the end-to-end tests: the client's socket
// connected to a server process's game port, the own record read from a file the server serves
// too, a reply awaited; and the fixture of the farm scene's end-to-end tests (the repository's
// assets under the scene, its registry undone afterwards). Each test's fixture keeps its own
// server as a member, started with the test's own arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Support/PopupFixture.h"

class TestServerProcess;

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
