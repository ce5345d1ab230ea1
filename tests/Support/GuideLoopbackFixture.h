#pragma once
// The guide against the loopback server serving a new player (the server's --fixture): the new
// player's record as the own one, the client connected, the scene's enter sequence over, what a
// derived fixture puts up before the farm scene, then the farm scene page, whose build starts
// the guide.
#include "Support/LoopbackFixture.h"
#include "Support/TestServerProcess.h"

class GuideLoopbackFixture : public LoopbackFarmFixture {
protected:
    static constexpr const char* kNewPlayer = FARM_SOURCE_DIR "/assets/fixtures/new_player.json";

    void SetUp() override;
    // What a derived fixture puts up before the farm scene comes (and its build starts the guide).
    virtual void BeforeScene() {}
    // The own farm loaded again from the server (its reply brings the stored guide stages).
    static bool LoadOwnFarm() { return Visit(0); }

    TestServerProcess server{"", {"--fixture", kNewPlayer}};
};
