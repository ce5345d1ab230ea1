#pragma once
// A fixture for the trading screens (stall, listing and change popups, phone booth): the real
// prefabs, the manual clock at a fixed second, small stall, level, item and text tables, and
// an own record with a stall and a booth. Requests go to a recording peer on loopback.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/farm_pb.h"
#include "Support/PopupFixture.h"
#include "Support/RecordingPeer.h"
#include "User/UserData.h"

class TestServerProcess;

class TradingFixture : public PopupFixture {
protected:
    static constexpr std::int64_t kNow = 1'000'000;
    static constexpr std::int64_t kOwnUid = 1001;
    static constexpr std::int64_t kWheat = 2201001, kEgg = 3101001, kMilk = 3101002, kGem = 3108001;
    static constexpr std::int64_t kGold = 10002, kDiamond = 10001;

    void SetUp() override;
    void TearDown() override;

    // The own record: level 5, the backpack, stall shelves and booth requests given.
    struct ShelfSpec {
        std::int64_t id = 0;
        std::int64_t itemid = 0;  // 0: idle
        std::int64_t amount = 0;
        std::int64_t price = 0;
        std::int64_t state = 1;
        std::int64_t adtime = 0;
        std::int64_t type = 1;
        std::int64_t objId = 0;
    };
    struct RequestSpec {
        std::int64_t objId = 0, itemid = 0, amount = 0, price = 0, addtime = 0, state = 1, helperuid = 0;
    };
    static farm_pb::userdata Record(std::int64_t uid, const std::vector<ShelfSpec>& shelves, std::int64_t lastadtime = 0);
    // The own player record as the server sends it: Record with the backpack, the booth
    // requests and the guide finished.
    static farm_pb::userdata OwnRecord(const std::vector<std::pair<std::int64_t, std::int64_t>>& backpack,
                                       const std::vector<ShelfSpec>& shelves, const std::vector<RequestSpec>& requests = {},
                                       std::int64_t lastadtime = 0);
    void InstallOwn(const std::vector<std::pair<std::int64_t, std::int64_t>>& backpack, const std::vector<ShelfSpec>& shelves,
                    const std::vector<RequestSpec>& requests = {}, std::int64_t lastadtime = 0);
    // A friend's farm on screen (the own record stays).
    UserDataPtr Visit(std::int64_t uid, const std::vector<ShelfSpec>& shelves);
    // `n` friends 20001, 20002, ... in the friend list (the built-in friend not among them).
    static void SetFriends(int n);

    static void SetClock(std::int64_t seconds);
    // The frames of that id the peer received since the test began, parsed; with `wait`, the
    // loop runs until that many of them arrived (or the time limit passed).
    template <typename Msg>
    std::vector<Msg> Sent(std::uint16_t id, std::size_t wait = 0) {
        auto parsed = [&] {
            std::vector<Msg> out;
            for (const auto& f : peer->Frames())
                if (f.id == id) {
                    Msg m;
                    m.ParseFromString(f.payload);
                    out.push_back(m);
                }
            return out;
        };
        if (wait) RunUntil([&] { return parsed().size() >= wait; });
        return parsed();
    }
    // Runs the loop (one frame at a time) until `done` holds, at most a few seconds.
    static bool RunUntil(const std::function<bool()>& done);
    // Runs `act`, then the loop until a frame of `replyId` was handled (a loopback server's).
    static bool Await(std::uint16_t replyId, const std::function<void()>& act);
    // Leaves the recording peer for the loopback server: the client's socket connected to its
    // game port.
    static ::testing::AssertionResult ConnectToServer(const TestServerProcess& server);
    // A frame from the server (a reply or a push), handled as the socket hands it over.
    static void Receive(std::uint16_t id, const google::protobuf::MessageLite& message);
    // Runs the loop until `n` frames arrived at the peer in all.
    bool WaitFrames(std::size_t n) { return peer->WaitFrames(n); }
    std::size_t FrameCount() { return peer->Frames().size(); }

    static void ShowStall();
    static void ShowBooth();
    static RoadsideShelf* OwnShelf(std::int64_t id);
    static std::int64_t Amount(std::int64_t item);
    static bool Grey(const std::string& path);

    std::unique_ptr<RecordingPeer> peer;
};
