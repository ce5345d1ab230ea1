#pragma once
// Shared set-up of the player-state tests: small configuration tables loaded from text, a
// fresh player state, the log captured, and the demo player record.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Common/farm_pb.h"
#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ItemInfo.h"
#include "Data/StorageInfo.h"
#include "Data/StringConfig.h"
#include "Data/SystemUnlockInfo.h"
#include "Data/UserLevelInfo.h"
#include "User/FriendInfo.h"
#include "User/PlayerFixture.h"
#include "User/UserInfo.h"
#include "platform/CoroutineRunner.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/SocketService.h"
#include "Support/LoopbackPeer.h"

namespace usertest {

// Items in table order: the pre-filled kinds, a tool and the currencies.
inline constexpr std::string_view kItems = R"([
  {"id": 10001, "type": "10"}, {"id": 10002, "type": "10"}, {"id": 10003, "type": "10"},
  {"id": 2201001, "type": "2201"}, {"id": 2201002, "type": "2201"}, {"id": 2203001, "type": "2203"},
  {"id": 3101001, "type": "3101"}, {"id": 3102001, "type": "3102"}, {"id": 3102002, "type": "3102"},
  {"id": 3104001, "type": "3104"}, {"id": 3106001, "type": "3106"}, {"id": 3107001, "type": "3107"},
  {"id": 3108001, "type": "3108"}
])";

// Decorations: 2104001 costs 100 gold and 50 more per purchase; 2104002 has no price step;
// 2104003 sits on another page.
inline constexpr std::string_view kBuildings = R"([
  {"id": 2104001, "type": "2104", "page": 2, "index": 2, "consume": "10002|100", "consume_1": "10002|50"},
  {"id": 2104002, "type": "2104", "page": 2, "index": 1, "consume": "10002|80"},
  {"id": 2104003, "type": "2104", "page": 3, "index": 1, "consume": "10001|5", "consume_1": "10001|1"},
  {"id": 2101001, "type": "2101", "page": 1, "index": 1}
])";

inline constexpr std::string_view kAchievements = R"([
  {"id": 1001, "type": 1, "level": 2, "value1": 10, "value2": 20, "progressvalue": 1},
  {"id": 1002, "type": 1, "level": 1, "value1": 5, "value2": 50, "progressvalue": 2},
  {"id": 1003, "type": 2, "level": 1, "value1": 3, "value2": 9, "progressvalue": 1}
])";

// Ten levels needing 100 x level experience; each level's reward is a piece of its own item
// (990000 + level), and level 3 also gives 50 experience.
inline std::string LevelTable(int levels = 10) {
    std::string json = "[";
    for (int l = 1; l <= levels; ++l) {
        std::string reward = std::to_string(990000 + l) + "|" + std::to_string(l);
        if (l == 3) reward += ";10003|50";
        json += (l > 1 ? "," : "") + std::string("{\"id\":") + std::to_string(l) + ",\"exp\":" +
                std::to_string(100 * l) + ",\"order_list_num\":" + (l < 5 ? "3" : "4") +
                ",\"levelup_reward\":\"" + reward + "\"}";
    }
    return json + "]";
}

inline constexpr std::string_view kStorage = R"([{"id": 1, "slot": 50}, {"id": 2, "slot": 75}])";
inline constexpr std::string_view kGlobal = R"({"npc_order_open_level": 5, "system_npc_id": "900001"})";
inline constexpr std::string_view kSystemUnlock = R"([{"id": 6, "lv": 4, "unlockedhint": ""}])";
inline constexpr std::string_view kStrings =
    R"([{"strkey": "error_warehouse_spillover", "chinese": "仓库已满", "english": "The warehouse is full"}])";

inline farm_pb::userdata DemoPlayer() {
    std::string error;
    auto data = PlayerFixture::LoadDemoPlayer(FARM_SOURCE_DIR "/assets", &error);
    EXPECT_TRUE(data) << error;
    return data.value_or(farm_pb::userdata{});
}

// Another player's record: the demo farm under another uid.
inline farm_pb::userdata FriendPlayer(int uid = 200002, int icon = 0) {
    farm_pb::userdata data = DemoPlayer();
    data.mutable_base()->set_uid(uid);
    data.mutable_base()->set_iconid(icon);
    data.mutable_base()->set_farmname("Friend Farm");
    return data;
}

inline int CountLog(std::string_view text) {
    int n = 0;
    for (const auto& line : PlatformLog::Captured())
        if (line.text.find(text) != std::string::npos) ++n;
    return n;
}

// The requests the client sends, as a game server on 127.0.0.1 receives them.
class SentRequests {
public:
    SentRequests() : m_peer(false) {
        SocketService::Connect("127.0.0.1", m_peer.port());
        EXPECT_TRUE(testsupport::PumpUntil([] { return SocketService::IsConnected(); }));
    }
    ~SentRequests() { SocketService::Close(); }
    SentRequests(const SentRequests&) = delete;
    SentRequests& operator=(const SentRequests&) = delete;

    // The messages of that id received so far, once at least `atLeast` of them have arrived
    // (and a few passes more, so that none still on its way is missed).
    template <typename M>
    std::vector<M> Of(std::uint16_t id, std::size_t atLeast = 0) {
        std::vector<M> out;
        testsupport::PumpUntil([&] { return (out = Parse<M>(id)).size() >= atLeast; }, 5);
        HostLoop::StepFrames(2);
        return Parse<M>(id);
    }

private:
    template <typename M>
    std::vector<M> Parse(std::uint16_t id) const {
        std::vector<M> out;
        FrameReader reader;
        reader.Feed(m_peer.received());
        while (auto frame = reader.Next()) {
            if (frame->id != id) continue;
            M m;
            m.ParseFromArray(frame->payload.data(), static_cast<int>(frame->payload.size()));
            out.push_back(std::move(m));
        }
        return out;
    }

    testsupport::LoopbackPeer m_peer;
};

class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostLoop::Reset();
        CoroutineRunner::Reset();
        SocketService::Reset();
        EventHub::Clear();
        PlatformLog::StartCapture();
        PlatformLog::ClearCaptured();
        PlatformLog::SetEcho(false);
        UserInfo::Clear();
        FriendInfo::Clear();
        ASSERT_TRUE(ItemInfo::LoadText(kItems));
        ASSERT_TRUE(BuildingInfo::LoadText(kBuildings));
        ASSERT_TRUE(AchievementInfo::LoadText(kAchievements));
        ASSERT_TRUE(UserLevelInfo::LoadText(LevelTable()));
        ASSERT_TRUE(StorageInfo::LoadText(kStorage));
        ASSERT_TRUE(GolbalDataInfo::LoadText(kGlobal));
        ASSERT_TRUE(SystemUnlockInfo::LoadText(kSystemUnlock));
        ASSERT_TRUE(StringConfig::LoadText(kStrings));
    }
    void TearDown() override {
        UserInfo::Clear();
        FriendInfo::Clear();
        CoroutineRunner::Reset();
        SocketService::Reset();
        HostLoop::Reset();
        PlatformLog::StopCapture();
        PlatformLog::SetEcho(true);
    }
    // Logs in as the demo player.
    UserDataPtr Login() { return UserInfo::DecodeMyselfUserData(DemoPlayer()); }
};

}  // namespace usertest
