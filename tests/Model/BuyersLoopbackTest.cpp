// Visiting buyers, end to end: the client signs in against the loopback server, the demo farm
// is built, the buyers are loaded; they arrive by their birth times, and a sale's reply (the
// orders left) leaves the other buyers where they are.
#include <gtest/gtest.h>

#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Model/HabitatModel.h"
#include "Model/NpcModel.h"
#include "Support/LoginRoadFixture.h"

namespace {

class BuyersLoopback : public LoginRoadFarmFixture {
protected:
    static NpcModel* Buyer(int id) { return static_cast<NpcModel*>(ModelCtrl::GetNpcModelById(id)); }
    static std::size_t Orders() { return UserInfo::GetCurNpcData() ? UserInfo::GetCurNpcData()->size() : 0; }
};

TEST_F(BuyersLoopback, BuyersArriveByTheirBirthAndASaleLeavesTheOthersWhereTheyAre) {
    Network::NpcorderopReq(1, 0);
    ASSERT_TRUE(RunUntil([] { return Orders() == 3; }));
    TimerCtrl::TimerUpdate();
    EXPECT_EQ(Buyer(1)->Stage(), NpcStage::Selling);  // born 100 s ago
    EXPECT_EQ(Buyer(2)->Stage(), NpcStage::Entering);  // born 30 s ago
    EXPECT_EQ(Buyer(3)->Stage(), NpcStage::Hidden);    // born in 20 s
    for (int i = 0; i < 21 && Buyer(3)->Stage() == NpcStage::Hidden; ++i) TimerCtrl::TimerUpdate();
    EXPECT_EQ(Buyer(3)->Stage(), NpcStage::Entering);
    const int standingAt = Buyer(1)->pos;

    // Buyer 1 is served and walks out; the reply lists the two others, at the stages they have.
    Network::NpcorderopReq(2, 1);
    Buyer(1)->NpcWalkOut();
    ASSERT_TRUE(RunUntil([] { return Orders() == 2; }));
    TimerCtrl::TimerUpdate();
    EXPECT_EQ(UserInfo::GetCurNpcData()->at(0)->stage, 1);
    EXPECT_EQ(UserInfo::GetCurNpcData()->at(1)->stage, 1);
    EXPECT_EQ(Buyer(2)->Stage(), NpcStage::Entering);
    EXPECT_EQ(Buyer(3)->Stage(), NpcStage::Entering);
    EXPECT_TRUE(ModelCtrl::GetNpcHabitat()->GetDependModels().empty());
    EXPECT_FALSE(ModelCtrl::GetNpcHabitat()->CheckPosUsed(standingAt));
    for (int id : {1, 2, 3}) EXPECT_TRUE(Buyer(id)->IsWalking()) << id;  // one road each, none restarted
}

}  // namespace
