// The trading road end to end against the loopback server: list on the own stall, a sale
// pushed, its gold collected, a purchase on a friend's stall, a booth request posted, filled
// by a friend (pushed) and collected. The mirror is checked after every step.
#include <gtest/gtest.h>

#include "Logic/Network.h"
#include "Support/TestServerProcess.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/GoodsUpWindow.h"
#include "View/RoadsideStallWindow.h"
#include "View/TelephoneBoothWindow.h"

namespace {

constexpr const char* kShelves = "PopUpRoot/RoadsideStallWindow/Content/ShelfList/";

class TradingRoad : public TradingFixture {
protected:
    void SetUp() override {
        TradingFixture::SetUp();
        ASSERT_TRUE(ConnectToServer(server));
    }
    void Release(std::int64_t item) {
        Advance(0.4);
        ASSERT_TRUE(GoodsUpWindow::IsActive());
        SceneObject* tile = Node("PopUpRoot/GoodsUpWindow/Content/Goods/List/" + std::to_string(item));
        ASSERT_TRUE(tile);
        GoodsUpWindow::SelectGoods(*tile);
        GoodsUpWindow::ClickRelease();
    }
    TestServerProcess server;
};

TEST_F(TradingRoad, ListSellCollectBuyAndFillABoothRequest) {
    InstallOwn({{kGold, 1000}, {kWheat, 10}}, {{1, kWheat, 5, 12, 1}, {2}});
    ShowStall();

    // A refused listing leaves the goods where they were.
    server.Control("reply?id=257&result=203");
    ASSERT_TRUE(Click(std::string(kShelves) + "2_Idel"));
    ASSERT_TRUE(Await(farm_pb::cmdSellgoodsRsp, [&] { Release(kWheat); }));
    EXPECT_EQ(Amount(kWheat), 10);
    EXPECT_TRUE(!OwnShelf(2)->item || OwnShelf(2)->item->itemid == 0);
    EXPECT_EQ(UserInfo::PendingStallListings(), 0u);
    server.Control("reply?id=257&result=0");

    // List on shelf 2 (256/257), with the advert a stall that never advertised offers.
    ASSERT_TRUE(Click(std::string(kShelves) + "2_Idel"));
    ASSERT_TRUE(Await(farm_pb::cmdSellgoodsRsp, [&] { Release(kWheat); }));
    ASSERT_TRUE(OwnShelf(2)->item.has_value());
    EXPECT_GT(OwnShelf(2)->item->objId, 0);
    EXPECT_EQ(OwnShelf(2)->item->amount, 5);
    EXPECT_EQ(OwnShelf(2)->item->state, 1);
    EXPECT_EQ(Amount(kWheat), 5);
    EXPECT_EQ(UserInfo::GetFarmData()->roadsideshop.lastadtime, kNow);
    EXPECT_TRUE(Node(std::string(kShelves) + "2"));

    // Shelf 1 sold (push 262), then its gold collected (263/264).
    ASSERT_TRUE(Await(262, [&] { server.Control("send?id=262", R"({"shelfid":1,"buyer":{"uid":20002,"farmname":"Buyer"}})"); }));
    EXPECT_EQ(OwnShelf(1)->item->state, 2);
    EXPECT_TRUE(Shown(std::string(kShelves) + "1/Details/SoldPanel"));
    ASSERT_TRUE(Await(farm_pb::cmdReceiveRoadsideshopIncomeRsp, [&] { ASSERT_TRUE(Click(std::string(kShelves) + "1")); }));
    EXPECT_EQ(Amount(kGold), 1060);
    EXPECT_EQ(OwnShelf(1)->item->itemid, 0);
    EXPECT_TRUE(Node(std::string(kShelves) + "1_Idel"));

    // Buy on friend 20001's stall (260/261): five wheat at 12.
    RoadsideStallWindow::HidePanel();
    ASSERT_TRUE(Await(farm_pb::cmdLookupOtherdataRsp, [] { CommonUtils::VisitOtherFarm(20001); }));
    ASSERT_FALSE(UserInfo::IsHomeFarm());
    ShowStall();
    ASSERT_TRUE(Await(farm_pb::cmdBuygoodsRsp, [&] { ASSERT_TRUE(Click(std::string(kShelves) + "1")); }));
    EXPECT_EQ(Amount(kGold), 1000);
    EXPECT_EQ(Amount(kWheat), 10);
    const auto& friendShelf = UserInfo::GetRoadsideShopdData()->roadsideshop.front();
    EXPECT_EQ(friendShelf->item->state, 2);
    EXPECT_EQ(friendShelf->item->buyer->uid, kOwnUid);
    EXPECT_EQ(OwnShelf(2)->item->state, 1) << "the own stall is untouched";
    RoadsideStallWindow::HidePanel();
    UserInfo::SetCurUserData(UserInfo::GetUserData());  // home again

    // Post a booth request (271/272): five wheat at the lowest price, 5.
    ShowBooth();
    ASSERT_TRUE(Click("PopUpRoot/TelephoneBoothWindow/Content/MyDemand/List/Idel/Body"));
    ASSERT_TRUE(Await(farm_pb::cmdPhoneboothStartBuyingRsp, [&] { Release(kWheat); }));
    ASSERT_EQ(UserInfo::GetPhoneboothdata()->items.size(), 1u);
    const PhoneboothItem& request = *UserInfo::GetPhoneboothdata()->items.front();
    EXPECT_EQ(request.state, 1);
    EXPECT_EQ(request.amount, 5);
    EXPECT_EQ(Amount(kGold), 975);
    const std::string slot = "PopUpRoot/TelephoneBoothWindow/Content/MyDemand/List/" + std::to_string(request.objId);
    EXPECT_TRUE(Shown(slot + "/TimeLine"));

    // A friend fills it (push 277, state 3) and the player collects the goods (273/274).
    const std::string push = R"({"objId":)" + std::to_string(request.objId) + R"(,"state":3,"helperuid":20001})";
    ASSERT_TRUE(Await(277, [&] { server.Control("send?id=277", push); }));
    EXPECT_EQ(request.state, 3);
    EXPECT_TRUE(Shown(slot + "/Helper"));
    EXPECT_EQ(TelephoneBoothWindow::CountdownEntries(), 0u);
    ASSERT_TRUE(Await(farm_pb::cmdPhoneboothEndOrderRsp, [&] { ASSERT_TRUE(Click(slot + "/Body")); }));
    EXPECT_EQ(Amount(kWheat), 15);
    EXPECT_EQ(Amount(kGold), 975);
    EXPECT_TRUE(UserInfo::GetPhoneboothdata()->items.empty());
    EXPECT_EQ(Network::NotesInFlight(), 0u);
}

// A friend's record counting more shelves than its stall can have: the visit opens the stall
// with at most the friend's one listed shelf plus the four that "openslot" prices.
TEST_F(TradingRoad, AVisitedStallCountingTooManyShelvesOpensWithItsBoundedShelves) {
    InstallOwn({{kGold, 1000}}, {{1}});
    server.Control("friend-stall?shelves=40");
    ASSERT_TRUE(Await(farm_pb::cmdLookupOtherdataRsp, [] { CommonUtils::VisitOtherFarm(20001); }));
    ASSERT_FALSE(UserInfo::IsHomeFarm());
    EXPECT_EQ(UserInfo::GetRoadsideShopdData()->shelves, 5);
    ShowStall();
    ASSERT_TRUE(RoadsideStallWindow::IsActive());
    EXPECT_TRUE(Shown(std::string(kShelves) + "1"));
    for (int n = 2; n <= 5; ++n) EXPECT_TRUE(Shown(std::string(kShelves) + std::to_string(n) + "_Idel")) << n;
    EXPECT_FALSE(Node(std::string(kShelves) + "6_Idel"));
    SceneObject* list = Node("PopUpRoot/RoadsideStallWindow/Content/ShelfList");
    ASSERT_TRUE(list);
    std::size_t tiles = 0;
    for (std::size_t i = 0; i < list->ChildCount(); ++i)
        tiles += list->Child(i)->Name() != "FriendSlot" && list->Child(i)->Name() != "DiamondSlot";
    EXPECT_EQ(tiles, 5u) << "one tile per shelf";
}

}  // namespace
