// Locked parcels and their walls across farm switches, with the farm records the loopback server
// sends: the own farm (the demo player), a friend's farm, and home again.
#include <gtest/gtest.h>

#include <set>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Logic/Network.h"
#include "Support/FarmBuilder.h"
#include "Support/LoopbackPeer.h"
#include "Support/PopupFixture.h"
#include "Support/TestServerProcess.h"
#include "User/PlayerFixture.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "platform/EventHub.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SocketService.h"

namespace {

class WastelandLoopbackTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        PlatformLog::SetEcho(false);
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        FarmBuilder::SetUpScene(FarmBuilder::DemoSceneNodes());
        std::string error;
        auto own = PlayerFixture::LoadDemoPlayer(FARM_SOURCE_DIR "/assets", &error);  // what the server serves
        ASSERT_TRUE(own) << error;
        ASSERT_NE(UserInfo::DecodeMyselfUserData(*own), nullptr);
        ASSERT_TRUE(server.Ready());
        Network::Start();
        SocketService::SetFrameSink(Network::OnSocket);
        SocketService::Connect("127.0.0.1", static_cast<std::uint16_t>(server.GamePort()));
        ASSERT_TRUE(testsupport::PumpUntil([] { return SocketService::IsConnected(); }));
    }
    void TearDown() override {
        SocketService::Reset();
        ModelCtrl::Reset();
        PoolCtrl::Reset();
        DataCtrl::Reset();
        UserInfo::Clear();
        PopupFixture::TearDown();
    }

    // Looks the farm up on the server and builds what its reply put on screen.
    bool Visit(std::int64_t uid) {
        bool answered = false;
        EventHub::Subscription sub(MessageTable::MessageEventName(farm_pb::cmdLookupOtherdataRsp),
                                   [&](const EventArgs&) { answered = true; });
        CommonUtils::VisitOtherFarm(uid);
        if (!testsupport::PumpUntil([&] { return answered; })) return false;
        FarmBuilder::Build(UserInfo::GetCurUserData()->farmdata);
        return true;
    }
    static std::set<std::int64_t> ShownParcels() {
        std::set<std::int64_t> out;
        for (const BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Wasteland))
            if (m->m_isShow && m->m_tObj->ActiveSelf()) out.insert(m->objId);
        return out;
    }
    static bool Stands(std::int64_t wallId) { return ModelCtrl::GetEnclosingWall(wallId)->ActiveSelf(); }

    TestServerProcess server;
};

TEST_F(WastelandLoopbackTest, TheParcelsAndWallsThatStandFollowEachFarmsRecords) {
    const std::set<std::int64_t> home{903, 904, 905, 906};
    ASSERT_TRUE(Visit(0));
    EXPECT_TRUE(UserInfo::IsHomeFarm());
    EXPECT_EQ(ShownParcels(), home);
    EXPECT_EQ(FarmBuilder::WallMismatches(), "");
    EXPECT_FALSE(Stands(12));  // between the two plots open at home
    EXPECT_TRUE(Stands(45));
    EXPECT_FALSE(ModelCtrl::GetList(ModelCtrl::List::Connect1).empty());

    ASSERT_TRUE(Visit(20001));
    EXPECT_FALSE(UserInfo::IsHomeFarm());
    EXPECT_EQ(ShownParcels(), (std::set<std::int64_t>{901, 902, 906}));
    EXPECT_EQ(FarmBuilder::WallMismatches(), "");
    EXPECT_EQ(ModelCtrl::GetWallReference(12), 2);
    EXPECT_FALSE(Stands(45));
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Connect1).empty()) << "the friend has no fence";
    EXPECT_TRUE(ModelCtrl::IsWastelandOpen(2303004));
    EXPECT_FALSE(ModelCtrl::IsWastelandOpen(2303001));

    ASSERT_TRUE(Visit(0));
    EXPECT_TRUE(UserInfo::IsHomeFarm());
    EXPECT_EQ(ShownParcels(), home) << "home again: its locked parcels and their walls come back";
    EXPECT_EQ(FarmBuilder::WallMismatches(), "");
    EXPECT_FALSE(Stands(12));
    EXPECT_TRUE(Stands(45));
}

}  // namespace
