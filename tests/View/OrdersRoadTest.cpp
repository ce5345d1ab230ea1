// The order board, the storage and the land expansion end to end against the loopback server:
// on the demo farm an order delivered, another given up and its cool-down cleared, each reply's
// spare order joining the list; with a player holding the materials (the server's --fixture),
// the storage upgrade and a plot's opening.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include "Common/MessageTable.h"
#include "Data/BuildingInfo.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ItemInfo.h"
#include "Data/OrderListInfo.h"
#include "Data/StorageInfo.h"
#include "Data/WastelandInfo.h"
#include "Support/DemoPlayerFile.h"
#include "Support/LoginRoadFixture.h"
#include "Support/LoopbackFixture.h"
#include "Support/TestServerProcess.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/MainScene.h"
#include "View/OrderBoard.h"
#include "View/StorageWindow.h"
#include "View/WastelandOpenWindow.h"
#include "platform/EventHub.h"

namespace {

// Ends in a slash so that the tests can append a child's name directly, as in kBoard +
// "DeliverBtn".
constexpr const char* kBoard = "PopUpRoot/OrderBoard/Content/";

// Decodes the JSON of the frames the server logged under one id. A frame that does not parse is
// dropped, so an index into the result counts parsed messages rather than frames, and .at(0)
// throws when there are none.
template <typename Msg>
std::vector<Msg> Parsed(const TestServerProcess& server, int id) {
    std::vector<Msg> out;
    for (const auto& f : server.FramesWithId(id)) {
        Msg m;
        if (google::protobuf::util::JsonStringToMessage(f.json, &m).ok()) out.push_back(m);
    }
    return out;
}

// FARM_SOURCE_DIR has to be a string literal macro, since it is joined to the path by literal
// concatenation. The tables are read from the source tree, so the working directory does not
// matter.
std::string Table(const std::string& name) {
    return testsupport::ReadFile(FARM_SOURCE_DIR "/assets/BundleData/data_common/" + name + ".json");
}

class OrdersRoad : public TradingFixture {
protected:
    // The tables and the player's record are loaded and the clock is set before the connection is
    // made. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        TradingFixture::SetUp();
        ASSERT_TRUE(server.Ready());
        ASSERT_TRUE(GolbalDataInfo::LoadText(Table("global_data")));
        ASSERT_TRUE(OrderListInfo::LoadText(Table("orderlist")));
        ASSERT_TRUE(testsupport::LoadOwnRecord());
        SetClock(1700010000);
        ASSERT_TRUE(ConnectToServer(server));
    }
    static void ShowBoard() {
        UIPage::ShowPage(OrderBoard::kPageName, &OrderBoard::LoadFinish);
        Advance(0.4);
    }
    // A spare is an entry with an order but no slot yet: objId 0 and a non-zero orderid. The
    // condition adds 1 or 0 to the count.
    static int Spares() {
        int n = 0;
        for (const auto& o : UserInfo::GetUserData()->farmdata.orders) n += o->objId == 0 && o->orderid != 0;
        return n;
    }
    // Looks an order up by its slot's objId, which stays the same when the order in it changes.
    // Returns null if no entry has that objId.
    static std::shared_ptr<OrderEntry> InSlot(std::int64_t objId) {
        for (const auto& o : UserInfo::GetUserData()->farmdata.orders)
            if (o->objId == objId) return o;
        return nullptr;
    }
    TestServerProcess server;
};

TEST_F(OrdersRoad, DeliverGiveUpAndClearOnTheDemoFarm) {
    ShowBoard();
    ASSERT_EQ(OrderBoard::Instance()->Selected()->objId, 52);
    // The click is passed in as a lambda for Await to run. An ASSERT inside it leaves only the
    // lambda, so the outer ASSERT_TRUE is what stops the test.
    ASSERT_TRUE(Await(farm_pb::cmdDeliveryOrderRsp, [] { ASSERT_TRUE(Click(std::string(kBoard) + "DeliverBtn")); }));
    ASSERT_EQ(Parsed<farm_pb::DeliveryOrderReq>(server, farm_pb::cmdDeliveryOrderReq).at(0).objid(), 52);
    // Slot 52 keeps its objId while its orderid becomes 5003. That spare no longer counts and the
    // reply brings another, so the total is 1 again.
    EXPECT_EQ(InSlot(52)->orderid, 5003) << "the demo farm's spare took the slot";
    EXPECT_EQ(Spares(), 1) << "the reply's spare joined the list";
    EXPECT_EQ(Amount(3101001), 1);

    ShowBoard();
    // The panel is clicked by position but the request carries an objId, so the pairing of 3 with
    // 30 is confirmed first.
    ASSERT_EQ(UserInfo::GetOrderByPos(3)->objId, 30);
    ASSERT_TRUE(Click(std::string(kBoard) + "OrderPanel/3"));
    ASSERT_TRUE(Await(farm_pb::cmdCancelOrderRsp, [] { ASSERT_TRUE(Click(std::string(kBoard) + "GiveUpBtn")); }));
    ASSERT_EQ(Parsed<farm_pb::CancelOrderReq>(server, farm_pb::cmdCancelOrderReq).at(0).objid(), 30);
    // The cool-down starts at the clock value given in SetUp.
    EXPECT_EQ(InSlot(30)->starttime, 1700010000);
    EXPECT_EQ(Spares(), 1);

    ASSERT_TRUE(Click(std::string(kBoard) + "EmptyContent/CDClearBtn"));
    Advance(0.4);
    auto* dialog = UIPage::FindPage<DialogPanel>("DialogPanel");
    ASSERT_TRUE(dialog && dialog->IsDialogOpen());
    // Read once the dialog is open and before it is confirmed, so the difference of 31 measures
    // the confirmation alone.
    const std::int64_t diamonds = Amount(kDiamond);
    ASSERT_TRUE(Await(farm_pb::cmdOrderClearCancelCdRsp, [&] { dialog->ClickSubmit(); }));
    ASSERT_EQ(Parsed<farm_pb::OrderClearCancelCdReq>(server, farm_pb::cmdOrderClearCancelCdReq).at(0).objid(), 30);
    EXPECT_EQ(Amount(kDiamond), diamonds - 31);
    Advance(1.1);
    EXPECT_EQ(InSlot(30)->starttime, 0);
    EXPECT_TRUE(Shown(std::string(kBoard) + "ItemContent"));
}

class MaterialsRoad : public LoginRoadFixture {
protected:
    void SetUp() override {
        LoginRoadFixture::SetUp();
        // The fixture file is a start-up argument, so this test needs its own process. Assigning
        // it destroys any server the pointer held before, and the login endpoint must then be set
        // to the new one's address.
        server = std::make_unique<TestServerProcess>(
            kCredential, std::vector<std::string>{"--fixture", FARM_SOURCE_DIR "/assets/fixtures/materials_player.json"});
        ASSERT_TRUE(server->Ready());
        LoginWindow::SetLoginEndpoint(server->LoginUrl());
    }
    // These tables are static and outlive the fixture, so rows left here would be visible to later
    // tests in the same process.
    void TearDown() override {
        StorageInfo::Clear();
        WastelandInfo::Clear();
        BuildingInfo::Clear();
        ItemInfo::Clear();
        LoginRoadFixture::TearDown();
    }
    // False covers a missing node, a node without a Button and a click the button refuses. The
    // path is relative to UICamera.
    bool Clicked(const std::string& path) {
        SceneObject* n = UIRoot::Instance().root->Find("UICamera/" + path);
        Button* b = n ? n->GetComponent<Button>() : nullptr;
        return b && b->Click();
    }
};

TEST_F(MaterialsRoad, StorageUpgradeAndAPlotsOpeningReachTheServer) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    ASSERT_TRUE(ItemInfo::LoadText(Table("item")));
    ASSERT_TRUE(BuildingInfo::LoadText(Table("building")));
    ASSERT_TRUE(StorageInfo::LoadText(Table("warehouse")));
    ASSERT_TRUE(WastelandInfo::LoadText(Table("wasteland")));
    // Checks the starting stock first, so a wrong fixture fails here and not as a missing upgrade
    // request later.
    ASSERT_EQ(UserInfo::GetAmountInBackpack(3106003), 1) << "the fixture's record";

    UIPage::ShowPage(StorageWindow::kPageName, &StorageWindow::LoadFinish, StorageWindow::kUpgradePage);
    RunFrames(15);
    ASSERT_TRUE(Clicked("PopUpRoot/StorageWindow/Content/UpgradeContent/UpgradeBtn"));
    ASSERT_TRUE(RunUntil([&] { return Count(farm_pb::cmdLevelupWarehouseReq) == 1; }));
    EXPECT_EQ(UserInfo::GetStorageLevel(), 2);
    ASSERT_TRUE(Clicked("PopUpRoot/StorageWindow/Content/CloseButton"));

    // The braces fix the argument's type as a 64-bit integer; a bare 2303001 would be passed as an
    // int.
    UIPage::ShowPage(WastelandOpenWindow::kPageName, &WastelandOpenWindow::LoadFinish, std::int64_t{2303001});
    RunFrames(15);
    ASSERT_TRUE(Clicked("PopUpRoot/WastelandOpenWindow/Content/ConfirmBtn"));
    ASSERT_TRUE(RunUntil([&] { return Count(farm_pb::cmdRemoveObstacleReq) == 1; }));
    farm_pb::RemoveObstacleReq req;
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(server->FramesWithId(farm_pb::cmdRemoveObstacleReq).at(0).json, &req).ok());
    // The window was opened with the table id 2303001, but the request must carry the objId from
    // that row.
    EXPECT_EQ(req.objid(), WastelandInfo::GetItemById(2303001)->objId);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(3106004), 0);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

}  // namespace
