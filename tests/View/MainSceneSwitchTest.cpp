// The farm scene over many switches between the own farm and a friend's: what a build or a
// visit starts or makes is taken back or reused by the next one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/farm_pb.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Logic/Network.h"
#include "Support/FarmSceneFixture.h"
#include "User/PlayerFixture.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "platform/CoroutineRunner.h"
#include "platform/MessageBuffer.h"
#include "platform/SceneGraph.h"
#include "platform/TweenService.h"

namespace {

constexpr std::int64_t kFriendUid = 20001;
// The demo ship set off at 1700000000 and arrives 4 h later: its cool-down runs at this time.
constexpr std::int64_t kNow = 1700010000;

std::size_t Nodes(const SceneObject& o) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < o.ChildCount(); ++i) n += Nodes(*o.Child(i));
    return n;
}

struct Counts {
    std::size_t nodes = 0, models = 0, coroutines = 0, tweens = 0;
    bool operator==(const Counts&) const = default;
};

Counts Now() {
    Counts c;
    for (std::size_t i = 0; i < SceneGraph::RootCount(); ++i) c.nodes += Nodes(*SceneGraph::Root(i));
    c.models = ModelCtrl::ModelCount();
    c.coroutines = CoroutineRunner::Count();
    c.tweens = TweenService::Count();
    return c;
}

std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "nodes " << c.nodes << ", models " << c.models << ", coroutines " << c.coroutines << ", tweens "
              << c.tweens;
}

class MainSceneSwitchTest : public FarmSceneFixture {
protected:
    void SetUp() override {
        FarmSceneFixture::SetUp();
        Network::Start();
        std::string error;
        auto demo = PlayerFixture::LoadDemoPlayer(FARM_DEFAULT_ASSETS_DIR, &error);
        ASSERT_TRUE(demo) << error;
        record = std::move(*demo);
        record.mutable_base()->set_level(40);  // the ship's system is open
        TimerCtrl::SetCurTime(kNow);
        UserInfo::Clear();
        ASSERT_TRUE(UserInfo::DecodeMyselfUserData(record));
        MainScene::CreateUserScene(*UserInfo::GetFarmData());
        MainMenu::ShowUserInfo();
        Advance(0.1);
    }
    // A farm switch the way the game makes one: the loading screen, its request, the reply.
    void Switch(std::int64_t uid) {
        CommonUtils::VisitOtherFarm(uid);
        Advance(0.7);
        farm_pb::LookupOtherdataRsp rsp;
        rsp.set_result(0);
        rsp.set_timestamp(static_cast<std::int32_t>(kNow));
        *rsp.mutable_data() = record;
        rsp.mutable_data()->mutable_base()->set_uid(static_cast<std::int32_t>(uid));
        MessageBuffer buf(rsp.SerializeAsString());
        Network::OnSocket(farm_pb::cmdLookupOtherdataRsp, buf);
        Advance(1.0);
    }
    void Cycles(int n) {
        for (int i = 0; i < n; ++i) {
            Switch(kFriendUid);
            Switch(record.base().uid());
        }
    }
    farm_pb::userdata record;
};

TEST_F(MainSceneSwitchTest, VisitsDuringTheShipsCoolDownLeaveNothingBehind) {
    Cycles(10);
    ASSERT_GT(MainScene::GetShipCDTime(), TimerCtrl::GetCurTime());  // the cool-down runs
    const Counts after10 = Now();
    Cycles(40);
    EXPECT_EQ(Now(), after10);
}

}  // namespace
