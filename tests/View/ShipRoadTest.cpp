// The ship end to end against the loopback server: the own ship at the wharf, its three boxes
// loaded (the missing goods of one bought), the full ship sent off with loading time left, then
// called back early for diamonds. The backpack is checked after every step.
#include <gtest/gtest.h>

#include <ctime>

#include "Common/MessageTable.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ItemInfo.h"
#include "Support/TestServerProcess.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/MaterialBuyWindow.h"
#include "View/ShipLoadWindow.h"
#include "View/ShipWaitWindow.h"
#include "platform/PlatformLog.h"

namespace {

constexpr std::int64_t kDemoUid = 100001;  // the loopback server's demo player
constexpr std::int64_t kPoints = 10005;
constexpr const char* kBoxes = "PopUpRoot/ShipLoadWindow/Content/Boxes/List";

class ShipRoad : public TradingFixture {
protected:
    void SetUp() override {
        TradingFixture::SetUp();
        ASSERT_TRUE(server.Ready());
        // The server's ship starts at its own clock.
        SetClock(static_cast<std::int64_t>(std::time(nullptr)));
        ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"boat_order_loading_goods_time": 28800, "boat_order_arrival_time": 14400,
            "boat_order_full_load_reward_param": 5, "boat_order_point_param": 10, "boat_order_time_reward_param": 0.05,
            "boat_order_help_num": 3, "clear_cd_diamond": "0|60|1|1;60|600|0.5|61"})"));
        ASSERT_TRUE(ItemInfo::LoadText(R"([
            {"id": 10001, "type": "10", "name": "diamond"}, {"id": 10002, "type": "10", "name": "gold"},
            {"id": 3101001, "type": "3101", "name": "egg", "buy_price": 2}, {"id": 3101002, "type": "3101", "name": "milk", "buy_price": 2},
            {"id": 3101003, "type": "3101", "name": "wool", "buy_price": 3}])"));
        farm_pb::userdata u = Record(kDemoUid, {});
        auto* bag = u.mutable_backpack();
        bag->set_level(1);
        for (auto [item, amount] : std::vector<std::pair<std::int64_t, std::int64_t>>{{3101001, 2}, {3101002, 5}, {kDiamond, 1000}}) {
            auto* e = bag->add_backpack();
            e->set_itemid(static_cast<std::int32_t>(item));
            e->set_amount(static_cast<std::int32_t>(amount));
        }
        ASSERT_NE(UserInfo::DecodeMyselfUserData(u), nullptr);
        ASSERT_TRUE(ConnectToServer(server));
    }
    static BoatOrderData& OwnShip() { return *UserInfo::GetUserData()->boatorderdata; }
    static SceneObject* Tile(std::size_t i) {
        SceneObject* list = Node(kBoxes);
        return list && i < list->ChildCount() ? list->Child(i) : nullptr;
    }
    TestServerProcess server;
};

TEST_F(ShipRoad, LoadSailAndCallTheShipBack) {
    ASSERT_TRUE(Await(farm_pb::cmdLookupBoatorderdataRsp,
                      [] { UIPage::ShowPage(ShipLoadWindow::kPageName, &ShipLoadWindow::LoadFinish); }));
    ASSERT_EQ(OwnShip().boatstate, 11);
    ASSERT_EQ(OwnShip().orders.size(), 3u);
    ASSERT_TRUE(Tile(2) && Tile(2)->ActiveSelf());

    // Each box pays its 200 gold when the server confirms it; the third one's goods are bought.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SceneObject* tile = Tile(i);
        ASSERT_TRUE(tile);
        ShipLoadWindow::ClickItem(*tile);
        if (i < 2) {
            ASSERT_TRUE(Await(farm_pb::cmdBoatLoadgoodsRsp, [] { ShipLoadWindow::ClickLoad(); }));
        } else {
            ShipLoadWindow::ClickLoad();
            Advance(0.4);
            auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
            ASSERT_TRUE(buy && buy->IsWindowOpen());
            ASSERT_TRUE(Await(farm_pb::cmdBoatLoadgoodsRsp, [&] { ASSERT_TRUE(Click("PopUpRoot/MaterialBuyWindow/Content/BuyBtn")); }));
        }
        EXPECT_EQ(OwnShip().orders[i]->state, 2);
        EXPECT_EQ(Amount(kGold), 200 * static_cast<std::int64_t>(i + 1));
    }
    EXPECT_EQ(Amount(3101001), 0);
    EXPECT_EQ(Amount(3101002), 3);
    EXPECT_EQ(Amount(3101003), 0);
    const std::int64_t diamonds = Amount(kDiamond);
    EXPECT_EQ(diamonds, 1000 - 6);

    // A full ship leaves at once. Totals: 600 / 5 = 120 gold, 12 points; 8 started hours of
    // loading time are left: bonus ceil(0.4 x 120) = 48 and ceil(0.4 x 12) = 5.
    ASSERT_TRUE(Await(farm_pb::cmdBoatRequestLeaveRsp, [] { ShipLoadWindow::ClickSetSail(); }));
    EXPECT_TRUE(ShipLoadWindow::IsSetSail());
    EXPECT_EQ(OwnShip().boatstate, 10);
    EXPECT_EQ(Amount(kGold), 600);
    Advance(2.5);
    EXPECT_EQ(Amount(kGold), 768);
    EXPECT_EQ(Amount(kPoints), 17);
    EXPECT_FALSE(ShipLoadWindow::IsActive());

    // At sea: the skip costs the price of the time left, and brings the ship back.
    ASSERT_TRUE(Await(farm_pb::cmdLookupBoatorderdataRsp,
                      [] { UIPage::ShowPage(ShipWaitWindow::kPageName, &ShipWaitWindow::LoadFinish); }));
    ASSERT_TRUE(ShipWaitWindow::IsActive());
    const std::int64_t price = GolbalDataInfo::CalcCDClearPrice(
        static_cast<double>(OwnShip().starttime + 14400 - TimerCtrl::GetCurTime()));
    EXPECT_GT(price, 0);
    ShipWaitWindow::ClickArrive();
    Advance(0.4);
    auto* dialog = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
    ASSERT_TRUE(dialog && dialog->IsDialogOpen());
    ASSERT_TRUE(Await(farm_pb::cmdBoatRequestArrivalRsp, [&] { dialog->ClickSubmit(); }));
    EXPECT_EQ(Amount(kDiamond), diamonds - price);
    EXPECT_EQ(OwnShip().boatstate, 11);
    ASSERT_EQ(OwnShip().orders.size(), 3u);
    for (const auto& box : OwnShip().orders) EXPECT_EQ(box->state, 0);
    EXPECT_TRUE(PlatformLog::Contains("MainScene.ShowShipInAnim"));
    Advance(0.4);
    EXPECT_FALSE(ShipWaitWindow::IsActive());
}

}  // namespace
