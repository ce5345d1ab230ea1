#include "User/UserInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Controller/UnLockCtrl.h"
#include "Data/RoadsideShopInfo.h"
#include "Logic/Network.h"
#include "View/Toast.h"
#include "User/UserTestSupport.h"

using namespace usertest;

namespace {

std::vector<std::int64_t> BackpackIds() {
    std::vector<std::int64_t> ids;
    for (const auto& e : *UserInfo::GetBackpackData()) ids.push_back(e->itemId);
    return ids;
}

std::vector<std::int64_t> OrderIds(const OrderList& list) {
    std::vector<std::int64_t> ids;
    for (const auto& e : list) ids.push_back(e->objId);
    return ids;
}

std::vector<std::int64_t> OrderPositions(const OrderList& list) {
    std::vector<std::int64_t> pos;
    for (const auto& e : list) pos.push_back(e->pos.value_or(-1));
    return pos;
}

}  // namespace

TEST_F(UserTest, DemoFixtureDecodesIntoOneOwnAndShownRecord) {
    EXPECT_FALSE(UserInfo::GetUID());
    UserDataPtr own = Login();
    ASSERT_TRUE(own);
    EXPECT_EQ(UserInfo::GetUID(), 100001);
    EXPECT_EQ(UserInfo::GetCurUserData(), own);
    EXPECT_TRUE(UserInfo::IsHomeFarm());
    EXPECT_EQ(UserInfo::GetLevel(), 8);
    EXPECT_EQ(own->userbase.farmname, "Sunny Acres");

    // Pre-filled goods in item-table order, then what only the wire brought, in wire order.
    EXPECT_EQ(BackpackIds(), (std::vector<std::int64_t>{2201001, 2201002, 2203001, 3101001, 3102001, 3102002, 3106001,
                                                        3107001, 3108001, 10001, 10002, 10003, 3104001}));
    EXPECT_EQ(UserInfo::GetAmountInBackpack(2201001), 12);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(2203001), 0);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(4242), 0);
    EXPECT_EQ(UserInfo::GetStorageLevel(), 1);

    // The currency getters read the backpack entries themselves and follow every later change.
    EXPECT_EQ(UserInfo::GetGoldCount(), 1200);
    UserInfo::InsertItemToBackpack(MoneyType::Gold, -200);
    EXPECT_EQ(UserInfo::GetGoldCount(), 1000);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(MoneyType::Gold), 1000);
    for (int i = 0; i < 100; ++i) UserInfo::InsertItemToBackpack(500000 + i, 1);  // the list grows
    UserInfo::ModifyDiamondCount(-20);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(MoneyType::Diamond), 30);
    EXPECT_EQ(UserInfo::GetDiamondCount(), 30);

    // Orders sorted by descending object id, board positions from 1, spare orders last.
    EXPECT_EQ(OrderIds(*UserInfo::GetOrderData()), (std::vector<std::int64_t>{52, 41, 30, 0}));
    EXPECT_EQ(OrderPositions(*UserInfo::GetOrderData()), (std::vector<std::int64_t>{1, 2, 3, 0}));
    EXPECT_EQ(UserInfo::GetOrderData()->at(3)->materials.at(0).count, 1);

    // The farm: counts of buildings and what lives on them, extra rewards only where sent.
    const FarmData& farm = *UserInfo::GetFarmData();
    EXPECT_EQ(UserInfo::GetBuildingAmout(farm, 2101001), 3);
    EXPECT_EQ(UserInfo::GetBuildingAmout(farm, 2202001), 2);
    EXPECT_EQ(UserInfo::GetBuildingAmout(farm, 3105001), 1);
    EXPECT_EQ(UserInfo::GetBuildingAmout(farm, 999), 0);
    EXPECT_FALSE(farm.buildings[0]->parasites[0]->materials);
    ASSERT_TRUE(farm.buildings[1]->parasites[0]->materials);
    EXPECT_EQ(farm.buildings[1]->parasites[0]->materials->at(0).id, 3107001);
    EXPECT_TRUE(farm.buildings[2]->parasites.empty());
    EXPECT_EQ(farm.roadsideshop.roadsideshop[1]->item->itemid, 0);  // an empty shelf
    EXPECT_TRUE(UserInfo::IsTutorialEnd());
    ASSERT_TRUE(UserInfo::GetBoatorderdata());
    EXPECT_EQ(UserInfo::GetBoatorderdata()->boatstate, 10);

    // At home a change through one record is seen through the other.
    UserInfo::ChangUserName("Renamed");
    EXPECT_EQ(UserInfo::GetCurUserData()->userbase.farmname, "Renamed");
}

TEST_F(UserTest, AWireBackpackWithoutCurrenciesEndsWithThemAtZero) {
    farm_pb::userdata data = DemoPlayer();
    data.mutable_backpack()->clear_backpack();
    data.mutable_backpack()->add_backpack()->set_itemid(3104001);
    UserInfo::DecodeMyselfUserData(data);
    auto ids = BackpackIds();
    EXPECT_EQ(std::vector<std::int64_t>(ids.end() - 4, ids.end()),
              (std::vector<std::int64_t>{3104001, 10001, 10002, 10003}));
    EXPECT_EQ(UserInfo::GetDiamondCount(), 0);
    EXPECT_EQ(UserInfo::GetGoldCount(), 0);
    EXPECT_EQ(UserInfo::GetExpCount(), 0);
}

TEST_F(UserTest, VisitAndReturnKeepTheTwoRecordsApart) {
    SentRequests sent;
    UserDataPtr own = Login();
    UserInfo::ChangUserIcon(5);

    UserDataPtr friendFarm = UserInfo::DecodeUserData(FriendPlayer());
    UserInfo::SetCurUserData(friendFarm);
    EXPECT_FALSE(UserInfo::IsHomeFarm());
    EXPECT_EQ(UserInfo::GetUserData(), own);
    EXPECT_EQ(UserInfo::GetCurUserData()->userbase.iconid, 2);  // no icon: shown as 2, nothing sent
    EXPECT_TRUE(sent.Of<farm_pb::ModifyIconReq>(farm_pb::cmdModifyIconReq).empty());
    EXPECT_EQ(UserInfo::GetUserBaseData()->iconid, 5);
    EXPECT_TRUE(friendFarm->backpack.empty());                  // the own-only parts stay empty
    EXPECT_TRUE(friendFarm->decoratedata.alldecoratedata.empty());
    EXPECT_EQ(UserInfo::GetGoldCount(), 1200);                  // still the own currencies

    // The order list is read from the farm on screen and replaced in the own record.
    OrderList mine;
    mine.push_back(std::make_shared<OrderEntry>(OrderEntry{77, 4009, 0, {}, {}, 1}));
    UserInfo::SetOrderData(mine);
    EXPECT_EQ(OrderIds(*UserInfo::GetOrderData()), (std::vector<std::int64_t>{52, 41, 30, 0}));
    EXPECT_EQ(OrderIds(own->farmdata.orders), (std::vector<std::int64_t>{77}));
    EXPECT_FALSE(UserInfo::IsExistRewardOrder());

    // Going home replaces both records with one fresh record; holders keep the old ones.
    std::weak_ptr<UserData> oldFriend = friendFarm;
    friendFarm.reset();
    UserDataPtr home = UserInfo::DecodeMyselfUserData(DemoPlayer());
    ASSERT_TRUE(home);
    UserInfo::SetCurUserData(home);
    EXPECT_TRUE(UserInfo::IsHomeFarm());
    EXPECT_EQ(UserInfo::GetUserData(), home);
    EXPECT_TRUE(oldFriend.expired());
    EXPECT_EQ(own->farmdata.orders.size(), 1u);  // the old own record is intact for its holder
    UserInfo::InsertItemToBackpack(MoneyType::Gold, 5);
    EXPECT_EQ(UserInfo::GetGoldCount(), 1205);
    EXPECT_EQ(home->backpack[10]->amount, 1205);
}

TEST_F(UserTest, ALoginReplyOfAnotherAccountIsRefused) {
    UserDataPtr own = Login();
    EXPECT_FALSE(UserInfo::DecodeMyselfUserData(FriendPlayer(300003, 4)));
    EXPECT_EQ(UserInfo::GetUserData(), own);
    EXPECT_EQ(UserInfo::GetCurUserData(), own);
    EXPECT_EQ(UserInfo::GetGoldCount(), 1200);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "refused a player record of uid 300003"));
    // After a sign-out another account may log in.
    UserInfo::Clear();
    ASSERT_TRUE(UserInfo::DecodeMyselfUserData(FriendPlayer(300003, 4)));
    EXPECT_EQ(UserInfo::GetUID(), 300003);
}

TEST_F(UserTest, AMissingOwnIconIsDrawnAndReportedOnce) {
    SentRequests sent;
    farm_pb::userdata data = DemoPlayer();
    data.mutable_base()->set_iconid(0);
    UserInfo::DecodeMyselfUserData(data);
    const std::int64_t icon = UserInfo::GetUserBaseData()->iconid;
    EXPECT_GE(icon, 2);
    EXPECT_LE(icon, 7);
    auto requests = sent.Of<farm_pb::ModifyIconReq>(farm_pb::cmdModifyIconReq, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].iconid(), icon);
}

TEST_F(UserTest, ExperienceRaisesSeveralLevelsAndCreditsEachRewardOnceInOrder) {
    SentRequests sent;
    farm_pb::userdata data = DemoPlayer();
    data.mutable_base()->set_level(1);
    UserInfo::DecodeMyselfUserData(data);
    UserInfo::InsertItemToBackpack(MoneyType::Exp, -1000);  // experience 0 within level 1
    int levelUps = 0;
    EventHub::Subscription sub(CustomMsgId::cmdLevelUpgrade, [&](const EventArgs&) {
        ++levelUps;
        // The rewards are in the backpack before the notice.
        EXPECT_EQ(UserInfo::GetAmountInBackpack(990009), 9);
    });
    const std::size_t before = UserInfo::GetBackpackData()->size();

    // 5000 = 100 + ... + 900 (levels 1 to 9) + 500; level 3's reward adds 50 on the way.
    EXPECT_EQ(UserInfo::InsertItemToBackpack(MoneyType::Exp, 5000), 550);
    EXPECT_EQ(UserInfo::GetLevel(), 10);
    EXPECT_EQ(UserInfo::GetExpCount(), 550);
    EXPECT_EQ(levelUps, 1);
    const auto& bag = *UserInfo::GetBackpackData();
    ASSERT_EQ(bag.size(), before + 9);
    for (int l = 1; l <= 9; ++l) {
        EXPECT_EQ(bag[before + l - 1]->itemId, 990000 + l);
        EXPECT_EQ(bag[before + l - 1]->amount, l);
    }
    // The ship unlocks at level 4: its data is asked for once. Level 5 (the buyers) was
    // passed, not reached; the order board grew, so the list is refreshed half a second later.
    EXPECT_TRUE(UserInfo::IsUpgradeUnShip());
    EXPECT_EQ(CoroutineRunner::Count(), 1u);  // the order-list refresh waits its half second
    HostLoop::AdvanceSeconds(0.5);
    EXPECT_EQ(CoroutineRunner::Count(), 0u);
    auto ship = sent.Of<farm_pb::LookupBoatorderdataReq>(farm_pb::cmdLookupBoatorderdataReq, 1);
    ASSERT_EQ(ship.size(), 1u);
    EXPECT_EQ(ship[0].uid(), 100001);
    EXPECT_EQ(sent.Of<farm_pb::RefreshOrderlistReq>(farm_pb::cmdRefreshOrderlistReq, 1).size(), 1u);
    EXPECT_TRUE(sent.Of<farm_pb::NpcorderopReq>(farm_pb::cmdNpcorderopReq).empty());
}

TEST_F(UserTest, ReachingTheBuyersLevelExactlyAsksForThemLater) {
    SentRequests sent;
    farm_pb::userdata data = DemoPlayer();
    data.mutable_base()->set_level(4);
    UserInfo::DecodeMyselfUserData(data);
    UserInfo::InsertItemToBackpack(MoneyType::Exp, -1000);
    UserInfo::InsertItemToBackpack(MoneyType::Exp, 400);
    EXPECT_EQ(UserInfo::GetLevel(), 5);
    EXPECT_EQ(UserInfo::GetExpCount(), 0);
    HostLoop::AdvanceSeconds(0.5);
    auto npc = sent.Of<farm_pb::NpcorderopReq>(farm_pb::cmdNpcorderopReq, 1);
    ASSERT_EQ(npc.size(), 1u);
    EXPECT_EQ(npc[0].cmd(), 1);
    EXPECT_EQ(npc[0].npcid(), 0);
}

TEST_F(UserTest, EachLevelGainedOpensItsSystemsBeforeItsRewardIsCredited) {
    UnLockCtrl::Reset();
    std::vector<std::pair<std::int64_t, std::int64_t>> opened;  // system id, level at the call
    std::vector<std::int64_t> rewardSeen;
    for (auto [id, level] : std::vector<std::pair<int, int>>{{3, 3}, {1, 2}, {5, 5}})
        UnLockCtrl::RegisterLock({id, level, [&](std::int64_t system) {
                                      opened.emplace_back(system, UserInfo::GetLevel());
                                      rewardSeen.push_back(UserInfo::GetAmountInBackpack(990000 + UserInfo::GetLevel() - 1));
                                  }});
    farm_pb::userdata data = DemoPlayer();
    data.mutable_base()->set_level(1);
    UserInfo::DecodeMyselfUserData(data);
    UserInfo::InsertItemToBackpack(MoneyType::Exp, -1000);

    UserInfo::InsertItemToBackpack(MoneyType::Exp, 300);  // levels 2 and 3
    EXPECT_EQ(UserInfo::GetLevel(), 3);
    EXPECT_EQ(opened, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}, {3, 3}}));
    EXPECT_EQ(rewardSeen, (std::vector<std::int64_t>{0, 0}));  // the passed level's reward comes after
    EXPECT_EQ(UserInfo::GetAmountInBackpack(990002), 2);
    // Levels 1 and 3 have as many order-board slots: no order-list refresh is started.
    EXPECT_EQ(CoroutineRunner::Count(), 0u);
    UnLockCtrl::Reset();
}

TEST_F(UserTest, LevelUpStopsWhereTheLevelTableEnds) {
    ASSERT_TRUE(UserLevelInfo::LoadText(LevelTable(3)));
    farm_pb::userdata data = DemoPlayer();
    data.mutable_base()->set_level(1);
    UserInfo::DecodeMyselfUserData(data);
    UserInfo::InsertItemToBackpack(MoneyType::Exp, -1000);
    UserInfo::InsertItemToBackpack(MoneyType::Exp, 1'000'000);
    EXPECT_EQ(UserInfo::GetLevel(), 4);  // level 4 has no row: nothing more to reach
    EXPECT_EQ(UserInfo::GetExpCount(), 1'000'000 + 50 - 600);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "no next level after 4"));
}

TEST_F(UserTest, NoAmountGoesBelowZero) {
    Login();
    struct Case {
        std::int64_t id, change, expected;
    };
    for (const Case& c : {Case{2201002, -6, 0}, Case{2201002, 3, 3}, Case{424242, -5, 0}, Case{MoneyType::Gold, -5000, 0},
                          Case{MoneyType::Exp, -5000, 0}}) {
        EXPECT_EQ(UserInfo::InsertItemToBackpack(c.id, c.change), c.expected) << c.id << " " << c.change;
        EXPECT_EQ(UserInfo::GetAmountInBackpack(c.id), c.expected) << c.id;
    }
    UserInfo::ModifyDiamondCount(-1000);
    EXPECT_EQ(UserInfo::GetDiamondCount(), 0);
}

TEST_F(UserTest, StorageOverflowAtBelowAndAboveCapacity) {
    Login();  // 22 stored goods (currencies do not count), capacity 50 at level 1
    EXPECT_EQ(UserInfo::GetStorageCount(), 22);
    UserInfo::InsertItemToBackpack(10005, 40);  // ship points take no room
    EXPECT_EQ(UserInfo::GetStorageCount(), 22);
    EXPECT_TRUE(UserInfo::CheckStorageOverflow(0));
    EXPECT_TRUE(UserInfo::CheckStorageOverflow(27));
    EXPECT_TRUE(UserInfo::CheckStorageOverflow(28));  // fills it exactly
    EXPECT_FALSE(PlatformLog::Contains("Toast:"));
    EXPECT_FALSE(UserInfo::CheckStorageOverflow(29));
    EXPECT_EQ(Toast::BannerText(), StringConfig::GetStringByKey("error_warehouse_spillover"));
    EXPECT_EQ(CountLog("Toast: "), 1);
    UserInfo::IncreaseStorageLevel();
    EXPECT_TRUE(UserInfo::CheckStorageOverflow(29));
}

// The index is never reset within a process: this case needs a process of its own, as ctest
// runs every case.
TEST_F(UserTest, OperationIndexCountsFromOneAndIsNeverReset) {
    EXPECT_EQ(UserInfo::GetOpIndex(), 1);
    EXPECT_EQ(UserInfo::GetOpIndex(), 2);
    Login();
    UserInfo::Clear();
    EXPECT_EQ(UserInfo::GetOpIndex(), 3);
}

TEST_F(UserTest, OrderSortKeepsEqualIdsInArrivalOrder) {
    OrderList list;
    for (auto [objId, orderid] : std::vector<std::pair<int, int>>{{30, 1}, {0, 2}, {52, 3}, {0, 0}, {41, 4}, {0, 5}})
        UserInfo::InsertOrderItem(list, std::make_shared<OrderEntry>(OrderEntry{objId, orderid, 0, {}, {}, {}}), false);
    std::shared_ptr<OrderEntry> held = list[0];  // a screen holds the order with id 30
    UserInfo::OrderDataSort(list);
    EXPECT_EQ(OrderIds(list), (std::vector<std::int64_t>{52, 41, 30, 0, 0, 0}));
    EXPECT_EQ(OrderPositions(list), (std::vector<std::int64_t>{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(list[3]->orderid, 2);  // spare, reward, spare: as they came
    EXPECT_EQ(list[4]->orderid, 0);
    EXPECT_EQ(list[5]->orderid, 5);
    EXPECT_EQ(held->objId, 30);
    EXPECT_EQ(held->pos, 3);
}

TEST_F(UserTest, OrderBoardLifeCycleKeepsTheInvariant) {
    Login();
    OrderList& orders = *UserInfo::GetOrderData();
    ASSERT_TRUE(UserInfo::GetSpareOrder());
    EXPECT_EQ(UserInfo::GetSpareOrder()->orderid, 5003);
    EXPECT_EQ(UserInfo::GetOrderByPos(2)->objId, 41);
    EXPECT_FALSE(UserInfo::GetOrderByPos(7));

    // Delivery of the order at position 1: the spare takes its id, it becomes a reward order.
    auto delivered = UserInfo::GetOrderByPos(1);
    auto spare = UserInfo::GetSpareOrder();
    spare->objId = delivered->objId;
    delivered->objId = 0;
    delivered->orderid = 0;
    UserInfo::OrderDataSort(orders);
    EXPECT_EQ(OrderPositions(orders), (std::vector<std::int64_t>{1, 2, 3, 0}));
    EXPECT_TRUE(UserInfo::IsExistRewardOrder());
    EXPECT_FALSE(UserInfo::GetSpareOrder());

    // Collecting the cart: the removed entry stays valid for the collector.
    std::shared_ptr<OrderEntry> reward = UserInfo::RemoveRewardOrder();
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->rewards.at(0).amount, 200);
    EXPECT_FALSE(UserInfo::IsExistRewardOrder());
    EXPECT_FALSE(UserInfo::RemoveRewardOrder());

    UserInfo::RemoveOrderByPos(9);
    UserInfo::RemoveOrderByPos(0);
    EXPECT_EQ(orders.size(), 3u);
    UserInfo::RemoveOrderByPos(2);
    EXPECT_EQ(OrderIds(orders), (std::vector<std::int64_t>{52, 30}));

    farm_pb::orderitem wire;
    wire.set_orderid(4010);
    UserInfo::InsertOrderItem(orders, UserInfo::DecodeOrderItem(wire), true);
    EXPECT_EQ(OrderPositions(orders), (std::vector<std::int64_t>{1, 2, 0}));
    EXPECT_TRUE(UserInfo::DecodeOrderData({}).empty());
}

TEST_F(UserTest, AccessorsBeforeLoginAnswerNothing) {
    EXPECT_FALSE(UserInfo::GetUID());
    EXPECT_FALSE(UserInfo::GetUserData());
    EXPECT_FALSE(UserInfo::GetFarmData());
    EXPECT_FALSE(UserInfo::GetOrderData());
    EXPECT_FALSE(UserInfo::GetBoatorderdata());
    EXPECT_EQ(UserInfo::InsertItemToBackpack(MoneyType::Gold, 10), 0);
    EXPECT_EQ(UserInfo::GetGoldCount(), 0);
    EXPECT_FALSE(UserInfo::GetLoginId());
    EXPECT_FALSE(UserInfo::GetIsAmbrix());
    EXPECT_FALSE(UserInfo::IsHomeFarm());
}

TEST_F(UserTest, BuildingCountsStartAtOne) {
    FarmData farm;
    EXPECT_EQ(UserInfo::GetBuildingAmout(farm, 2101001), 0);
    UserInfo::IncreaseBuildingCount(farm, 2101001);
    EXPECT_EQ(UserInfo::GetBuildingAmout(farm, 2101001), 1);
    UserInfo::IncreaseBuildingCount(farm, 2101001);
    EXPECT_EQ(UserInfo::GetBuildingAmout(farm, 2101001), 2);
}

namespace {
std::string ReadDemoTable(const char* name) {
    std::ifstream in(std::string(FARM_SOURCE_DIR "/assets/BundleData/data_common/") + name + ".json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

TEST_F(UserTest, TheDemoPlayerFitsTheDemoDataSet) {
    ASSERT_TRUE(ItemInfo::LoadText(ReadDemoTable("item")));
    ASSERT_TRUE(BuildingInfo::LoadText(ReadDemoTable("building")));
    ASSERT_TRUE(AchievementInfo::LoadText(ReadDemoTable("achievement")));
    ASSERT_TRUE(UserLevelInfo::LoadText(ReadDemoTable("userlevel")));
    ASSERT_TRUE(StorageInfo::LoadText(ReadDemoTable("warehouse")));
    ASSERT_TRUE(GolbalDataInfo::LoadText(ReadDemoTable("global_data")));
    ASSERT_TRUE(SystemUnlockInfo::LoadText(ReadDemoTable("systemunlock")));
    UserDataPtr own = Login();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->achievementdata.size(), 2u);  // every node has its record
    for (const auto& b : own->farmdata.buildings)
        EXPECT_TRUE(DataCtrl::GetDataInfoById(b->base.buildingId)) << b->base.buildingId;
    for (const auto& e : own->backpack)
        EXPECT_TRUE(e->itemId >= 990000 || DataCtrl::GetDataInfoById(e->itemId)) << e->itemId;
    EXPECT_EQ(own->decoratedata.alldecoratedata.size(), BuildingInfo::GetAllDecorateInfo().size());
    EXPECT_TRUE(UserInfo::CheckStorageOverflow(0));
    const std::int64_t level = UserInfo::GetLevel();
    UserInfo::InsertItemToBackpack(MoneyType::Exp, *UserLevelInfo::GetLevelExp(level));
    EXPECT_EQ(UserInfo::GetLevel(), level + 1);
}

// A stall's shelf count sizes the tiles the stall draws: the decode keeps it within what the
// stall can have, the shelves it lists that were not bought (initial, opened by friends) plus
// every shelf "openslot" prices, and never below what it lists.
TEST_F(UserTest, AStallShelfCountIsBoundedByWhatTheStallCanHave) {
    ASSERT_TRUE(RoadsideShopInfo::LoadText(R"([{"key": "openslot", "value": "10|20|40|80"}])"));
    struct Case {
        std::int32_t sent;
        std::vector<std::int32_t> listedTypes;  // the shelves the record lists, by type
        std::int64_t kept;
    };
    for (const Case& c : {Case{2, {1, 1}, 2}, Case{6, {1, 1}, 6}, Case{7, {1, 1}, 6},
                          Case{2147483647, {1, 1}, 6}, Case{2147483647, {1, 2, 2}, 5},
                          Case{10, {1, 1, 4, 4, 4, 4, 4, 4, 4, 4}, 10}, Case{0, {}, 0},
                          Case{1700000000, {}, 4}, Case{-3, {1}, -3}}) {
        farm_pb::userdata wire = FriendPlayer();
        auto* shop = wire.mutable_farmdata()->mutable_roadsideshop();
        shop->clear_roadsideshop();
        shop->set_shelves(c.sent);
        for (std::size_t i = 0; i < c.listedTypes.size(); ++i) {
            auto* shelf = shop->add_roadsideshop();
            shelf->set_id(static_cast<std::int32_t>(i) + 1);
            shelf->set_type(c.listedTypes[i]);
        }
        PlatformLog::ClearCaptured();
        const UserDataPtr decoded = UserInfo::DecodeUserData(wire);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->farmdata.roadsideshop.shelves, c.kept) << c.sent;
        EXPECT_EQ(decoded->farmdata.roadsideshop.roadsideshop.size(), c.listedTypes.size()) << c.sent;
        EXPECT_EQ(CountLog("more than the"), c.sent > c.kept ? 1 : 0) << c.sent;
    }
}
