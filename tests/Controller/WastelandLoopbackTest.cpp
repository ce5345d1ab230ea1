// Locked parcels and their walls across farm switches, with the farm records the loopback server
// sends: the own farm (the demo player), a friend's farm, and home again.
#include <gtest/gtest.h>

#include <set>

#include "Controller/ModelCtrl.h"
#include "Support/FarmBuilder.h"
#include "Support/LoopbackFixture.h"
#include "Support/TestServerProcess.h"
#include "User/UserInfo.h"
#include "platform/SceneGraph.h"

namespace {

class WastelandLoopbackTest : public LoopbackFarmFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoopbackFarmFixture::SetUp());
        FarmBuilder::SetUpScene(FarmBuilder::DemoSceneNodes());
        ASSERT_TRUE(testsupport::LoadOwnRecord());  // what the server serves
        ASSERT_TRUE(testsupport::ConnectToServer(server));
    }

    // Looks the farm up on the server and builds what its reply put on screen.
    bool Visit(std::int64_t uid) {
        if (!LoopbackFarmFixture::Visit(uid)) return false;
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
