// The visiting buyer's window, the storage and the land expansion over a recording peer: sales
// with exact and short goods and to a buyer gone meanwhile (also across a build of the farm
// scene), the storage tabs and upgrade, the plot's cost rows, purchase and opening, and the
// pop-up count over every way in and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/ItemInfo.h"
#include "Data/StorageInfo.h"
#include "Data/WastelandInfo.h"
#include "Model/NpcModel.h"
#include "Support/FarmSceneFixture.h"
#include "Support/PlayerState.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/NpcBuyWindow.h"
#include "View/StorageWindow.h"
#include "View/WastelandOpenWindow.h"
#include "platform/SceneGraph.h"

namespace {

constexpr std::int64_t kTool = 3104001, kPlank = 3106001, kNail = 3106002, kBolt = 3106003, kSpray = 3107001, kApple = 2203001;
constexpr std::int64_t kRelic = 3106009;  // cannot be bought
// The first two have a wasteland row with an object id. The third has only a building row, which
// leaves it with a cost but nothing to open.
constexpr std::int64_t kPlot = 2303001, kBarePlot = 2303002, kLostPlot = 2303003;

// Loads small item, storage and plot tables whose numbers the tests calculate with, and offers
// helpers that open one window and let time pass until it can be read or clicked.
class FarmPopupsTest : public TradingFixture {
protected:
    void SetUp() override {
        TradingFixture::SetUp();
        // The rows differ in what the windows decide by: egg has a minimum price of 10 and a
        // maximum of 40, milk and spray have high open levels, and relic has a buy price of 0,
        // which makes it the material without a buy button.
        ASSERT_TRUE(ItemInfo::LoadText(R"([
            {"id": 10001, "type": "10", "name": "diamond"}, {"id": 10002, "type": "10", "name": "gold"},
            {"id": 2201001, "type": "2201", "name": "wheat", "open_level": 1, "buy_price": 1, "sell_price_min": 5, "sell_price_max": 2000},
            {"id": 2203001, "type": "2203", "name": "apple", "open_level": 1, "buy_price": 1},
            {"id": 3101001, "type": "3101", "name": "egg", "open_level": 2, "buy_price": 2, "sell_price_min": 10, "sell_price_max": 40},
            {"id": 3101002, "type": "3101", "name": "milk", "open_level": 30, "buy_price": 2},
            {"id": 3104001, "type": "3104", "name": "axe", "open_level": 1, "buy_price": 4},
            {"id": 3106001, "type": "3106", "name": "plank", "open_level": 1, "buy_price": 3},
            {"id": 3106002, "type": "3106", "name": "nail", "open_level": 1, "buy_price": 2},
            {"id": 3106003, "type": "3106", "name": "bolt", "open_level": 1, "buy_price": 5},
            {"id": 3106009, "type": "3106", "name": "relic", "open_level": 1, "buy_price": 0},
            {"id": 3107001, "type": "3107", "name": "spray", "open_level": 9, "buy_price": 6},
            {"id": 3108001, "type": "3108", "name": "gem", "open_level": 3, "buy_price": 5}])"));
        // A row's cost is paid to leave that level: level 1 takes 1 plank and 2 nails to reach 75
        // slots. Level 3 has no cost, and level 4 has zero slots and no level after it, for the
        // edge cases.
        ASSERT_TRUE(StorageInfo::LoadText(R"([{"id": 1, "slot": 50, "consume": "3106001|1;3106002|2"},
            {"id": 2, "slot": 75, "consume": "3106001|5;3106003|1"}, {"id": 3, "slot": 100, "consume": ""},
            {"id": 4, "slot": 0, "consume": "3106001|1"}])"));
        // The first plot mixes two buyable materials with the relic, so it fills two ordinary rows
        // and the special item; the other two cost one nail.
        ASSERT_TRUE(BuildingInfo::LoadText(R"([
            {"id": 2303001, "type": "2303", "name": "plot_a", "consume": "3106001|5;3106009|1;3106002|1"},
            {"id": 2303002, "type": "2303", "name": "plot_b", "consume": "3106002|1"},
            {"id": 2303003, "type": "2303", "name": "plot_c", "consume": "3106002|1"}])"));
        // Opening a plot sends objId, not the building id. 2303003 is left out on purpose for the
        // test of a plot without a row.
        ASSERT_TRUE(WastelandInfo::LoadText(R"([{"buildingId": 2303001, "objId": 901, "x": 0, "y": 0, "relationObjs": "", "frontObjs": ""},
            {"buildingId": 2303002, "objId": 902, "x": 0, "y": 0, "relationObjs": "", "frontObjs": ""}])"));
        // The {0} takes the capacity of the next level, as in "Upgrade to 75".
        PlayerState::LoadTexts({{"upgrade_storage_to", "Upgrade to {0}"}, {"material_not_enough", "Not enough"},
                                {"npc_say_content_1", "Hello"}, {"npc_say_content_2", "Hello"}, {"npc_say_content_3", "Hello"}});
    }
    void TearDown() override {
        // Drops the buyers first, while the scene objects they were created on have not yet gone
        // through the base teardown.
        ModelCtrl::Reset();
        TradingFixture::TearDown();
    }
    // A buyer of the scene waiting in the selling area for `amount` of the item.
    static NpcModel& Buyer(std::int64_t id, std::int64_t item, std::int64_t amount) {
        SceneObject& obj = SceneGraph::Create("model_npc_" + std::to_string(id));
        NpcModel* npc = ModelCtrl::CreateNpcModel(&obj, id, MapRect::New(0, 0, 1, 1));
        npc->SetOrderData(NpcOrder{id, kNow - 50, item, amount, 2});
        // Sets the stage by hand, so no tick is needed to bring the buyer in.
        npc->stage = static_cast<int>(NpcStage::Selling);
        return *npc;
    }
    static void ShowBuyer(NpcModel& npc) {
        // The window gets the buyer as a std::any holding an NpcModel*; any_cast gives it back
        // only for exactly that type.
        UIPage::ShowPage(NpcBuyWindow::kPageName, &NpcBuyWindow::LoadFinish, std::any(&npc));
        Advance(0.1);
    }
    static void ShowStorage(int page = 1) {
        UIPage::ShowPage(StorageWindow::kPageName, &StorageWindow::LoadFinish, page);
        Advance(0.4);
    }
    static void ShowPlot(std::int64_t id) {
        UIPage::ShowPage(WastelandOpenWindow::kPageName, &WastelandOpenWindow::LoadFinish, id);
        Advance(0.4);
    }
    static MaterialBuyWindow* Buy() { return UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName); }
    // Null when the page does not exist, is not open or holds data of another type, because the
    // pointer form of any_cast returns null instead of throwing. So one check covers both the open
    // pop-up and its data. The pointer leads into the page's own m_data: read it afresh after
    // another show.
    static const MaterialBuyData* BuyData() {
        return Buy() && Buy()->IsWindowOpen() ? std::any_cast<MaterialBuyData>(&Buy()->m_data) : nullptr;
    }
};

constexpr const char* kNpc = "PopUpRoot/NpcBuyWindow/Content/";
constexpr const char* kStore = "PopUpRoot/StorageWindow/Content/";
constexpr const char* kLand = "PopUpRoot/WastelandOpenWindow/Content/";
std::string At(const char* root, const std::string& p) { return root + p; }

// ---- the visiting buyer -------------------------------------------------------------------------

TEST_F(FarmPopupsTest, BuyerWithExactGoodsSellsAtOnceForTheMinimumPrice) {
    // Four eggs held and four asked leave no shortfall, so the sale needs no purchase. It pays 4 x
    // 10 = 40, taking the gold from 100 to 140.
    InstallOwn({{kEgg, 4}, {kGold, 100}}, {});
    NpcModel& npc = Buyer(2, kEgg, 4);
    ShowBuyer(npc);
    EXPECT_EQ(TextOf(At(kNpc, "RewardAmount")), "40") << "sell_price_min x amount, never the maximum";
    EXPECT_EQ(TextOf(At(kNpc, "TxtOwnAmount")), "4");
    EXPECT_TRUE(Shown(At(kNpc, "NpcIcons/Npc2")));
    EXPECT_FALSE(Shown(At(kNpc, "NpcIcons/Npc1")));
    ASSERT_TRUE(Click(At(kNpc, "SellBtn")));
    const auto sent = Sent<farm_pb::NpcorderopReq>(farm_pb::cmdNpcorderopReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    // Command 2 is the sale; the refusal further down sends 3.
    EXPECT_EQ(sent[0].cmd(), 2);
    EXPECT_EQ(sent[0].npcid(), 2);
    EXPECT_EQ(Amount(kEgg), 0);
    EXPECT_EQ(Amount(kGold), 140);
    EXPECT_EQ(npc.Stage(), NpcStage::Hidden);
    EXPECT_FALSE(NpcBuyWindow::IsActive());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

TEST_F(FarmPopupsTest, BuyerWithShortGoodsSellsAfterThePurchase) {
    // One egg held of three asked: 2 must be bought before the sale can go out.
    InstallOwn({{kEgg, 1}, {kDiamond, 50}}, {});
    NpcModel& npc = Buyer(7, kEgg, 3);  // no portrait 7: none shown
    ShowBuyer(npc);
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(Shown(At(kNpc, "NpcIcons/Npc" + std::to_string(i))));
    ASSERT_TRUE(Click(At(kNpc, "SellBtn")));
    Advance(0.4);
    EXPECT_FALSE(NpcBuyWindow::IsActive()) << "closes as the purchase opens";
    ASSERT_TRUE(BuyData());
    EXPECT_EQ(BuyData()->type, 1);
    EXPECT_EQ(BuyData()->materials.at(0).count, 2);
    // Opening the purchase must not sell yet, as the player can still leave it.
    EXPECT_TRUE(Sent<farm_pb::NpcorderopReq>(farm_pb::cmdNpcorderopReq).empty());
    Buy()->BuyBtnClick();
    ASSERT_EQ(Sent<farm_pb::NpcorderopReq>(farm_pb::cmdNpcorderopReq, 1).at(0).cmd(), 2);
    // 1 held + 2 bought - 3 sold = 0, and the gold is 3 x 10 = 30 for the whole order, the bought
    // eggs included.
    EXPECT_EQ(Amount(kEgg), 0);
    EXPECT_EQ(Amount(kGold), 30);
    EXPECT_EQ(npc.Stage(), NpcStage::Hidden);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

TEST_F(FarmPopupsTest, APurchaseForABuyerGoneMeanwhileBuysAndSellsNothing) {
    InstallOwn({{kEgg, 1}, {kDiamond, 50}}, {});
    NpcModel& npc = Buyer(3, kEgg, 3);
    ShowBuyer(npc);
    ASSERT_TRUE(Click(At(kNpc, "SellBtn")));
    Advance(0.4);
    // Takes the buyer away while the purchase pop-up made for it is still open.
    npc.RecycleAllNpcModel();  // the farm was rebuilt
    ASSERT_TRUE(BuyData());
    Buy()->BuyBtnClick();
    Advance(0.1);
    EXPECT_TRUE(Sent<farm_pb::NpcorderopReq>(farm_pb::cmdNpcorderopReq).empty());
    // The buyer has to be checked before the purchase, not just before the sale: otherwise the
    // diamonds would be spent on eggs that nobody takes.
    EXPECT_TRUE(Sent<farm_pb::BuyMaterialReq>(farm_pb::cmdBuyMaterialReq).empty());
    EXPECT_EQ(Amount(kEgg), 1) << "nothing bought";
    EXPECT_EQ(Amount(kDiamond), 50);
    EXPECT_EQ(Amount(kGold), 0);
    EXPECT_FALSE(BuyData()) << "the pop-up closed";
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

TEST_F(FarmPopupsTest, RefuseSendsTheBuyerOutAndWaitOnlyCloses) {
    InstallOwn({{kEgg, 9}}, {});
    NpcModel& npc = Buyer(1, kEgg, 3);
    ShowBuyer(npc);
    // Shows the page again while it is open, which must not raise the count a second time; a
    // surplus count would remain after the single close.
    ShowBuyer(npc);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1) << "one count per opening";
    ASSERT_TRUE(Click(At(kNpc, "WaitBtn")));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    // Waiting leaves the buyer in its stage, which is why the same buyer can be shown again below.
    EXPECT_EQ(npc.Stage(), NpcStage::Selling);
    ShowBuyer(npc);
    ASSERT_TRUE(Click(At(kNpc, "NotSellBtn")));
    // Command 3 is the refusal. It sends the buyer away like a sale does, but the eggs stay at 9.
    ASSERT_EQ(Sent<farm_pb::NpcorderopReq>(farm_pb::cmdNpcorderopReq, 1).at(0).cmd(), 3);
    EXPECT_EQ(npc.Stage(), NpcStage::Hidden);
    EXPECT_EQ(Amount(kEgg), 9);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

// ---- the storage --------------------------------------------------------------------------------

TEST_F(FarmPopupsTest, StorageTabsListTheirKindsUnlockedOrHeld) {
    // Level 5: milk (30) and spray (9) are locked; currencies are never storage. The record
    // holds every upgrade material, at 0 where none is owned.
    InstallOwn({{kDiamond, 70}, {kGold, 900}, {15000, 3}, {kWheat, 4}, {kApple, 0}, {kEgg, 9}, {kMilk, 0}, {kGem, 2},
                {kTool, 3}, {kPlank, 6}, {kSpray, 1}, {kNail, 0}},
               {});
    // One tab with the ids it should list. Spray is locked at level 5 but listed because one is
    // held, while locked milk at 0 is absent. The axe appears under All and in none of the three
    // narrower tabs.
    struct Case {
        const char* tab;
        std::vector<std::int64_t> held;   // amounts above 0, largest first
        std::vector<std::int64_t> empty;  // unlocked at 0, in any order
    };
    const Case cases[] = {
        {"All", {kEgg, kPlank, kWheat, kTool, kGem, kSpray}, {kApple, kNail, kBolt, kRelic}},
        {"Crop", {kWheat}, {kApple}},
        {"Processed", {kEgg, kGem}, {}},
        {"Material", {kPlank, kSpray}, {kNail, kBolt, kRelic}},
    };
    ShowStorage();
    // 9 + 6 + 4 + 3 + 2 + 1 = 25: the diamonds, the gold and item 15000, which has no row in the
    // item table, take up no space.
    EXPECT_EQ(TextOf(At(kStore, "Capacity/CapacityContent")), "25/50");
    EXPECT_FLOAT_EQ(Node(At(kStore, "Capacity/Slider"))->GetComponent<Slider>()->Value(), 25.0f / 50);
    for (const Case& c : cases) {
        std::vector<std::int64_t> ids;
        for (const auto& [id, amount] : StorageWindow::TabEntries(c.tab)) ids.push_back(id);
        // Must stop the test on a mismatch: the ranges below step held.size() places into ids and
        // would run past the end of a shorter list.
        ASSERT_EQ(ids.size(), c.held.size() + c.empty.size()) << c.tab;
        EXPECT_EQ(std::vector<std::int64_t>(ids.begin(), ids.begin() + static_cast<long>(c.held.size())), c.held) << c.tab;
        // Items at 0 have no promised order among themselves, so both sides are sorted before the
        // comparison; only the held part is checked in sequence.
        std::vector<std::int64_t> rest(ids.begin() + static_cast<long>(c.held.size()), ids.end()), empty = c.empty;
        std::sort(rest.begin(), rest.end());
        std::sort(empty.begin(), empty.end());
        EXPECT_EQ(rest, empty) << c.tab;
        ASSERT_TRUE(Click(At(kStore, std::string("StorageContent/Tabs/") + c.tab)));
        EXPECT_TRUE(Shown(At(kStore, std::string("StorageContent/Tabs/") + c.tab + "/Focus")));
        SceneObject* list = Node(At(kStore, "StorageContent/List"));
        // Counts active children rather than all of them, since rows left from a longer tab may
        // stay in the list hidden: All needs 10, Crop only 2.
        std::size_t shown = 0;
        for (std::size_t i = 0; i < list->ChildCount(); ++i) shown += list->Child(i)->ActiveSelf();
        EXPECT_EQ(shown, ids.size()) << c.tab;
        // A row is named after its item id, so this checks that the drawn order starts with the
        // largest amount too.
        EXPECT_EQ(list->Child(0)->Name(), std::to_string(c.held[0])) << c.tab;
    }
    EXPECT_EQ(TextOf(At(kStore, "StorageContent/List/3106001/Num")), "6");
    EXPECT_EQ(TextOf(At(kStore, "StorageContent/List/3106002/Num")), "0");
    // Material was clicked last, so the focus mark must have left the earlier tab.
    EXPECT_FALSE(Shown(At(kStore, "StorageContent/Tabs/Crop/Focus")));
}

TEST_F(FarmPopupsTest, StorageUpgradeSendsFirstThenTakesAndRises) {
    // Level 1 asks for 1 plank and 2 nails. The planks suffice and one nail is missing, so the
    // page shows one satisfied row and one with a buy button.
    InstallOwn({{kPlank, 3}, {kNail, 1}, {kDiamond, 50}}, {});
    ShowStorage(StorageWindow::kUpgradePage);
    EXPECT_EQ(TextOf(At(kStore, "UpgradeContent/UpgradeBtn/Text")), "Upgrade to 75");
    EXPECT_EQ(TextOf(At(kStore, "UpgradeContent/Materials/3106002/Num")), "<color=#ff0000>1</color>/2");
    EXPECT_TRUE(Shown(At(kStore, "UpgradeContent/Materials/3106002/BuyBtn")));
    EXPECT_EQ(TextOf(At(kStore, "UpgradeContent/Materials/3106002/BuyBtn/MoneyCount")), "2");
    EXPECT_TRUE(Shown(At(kStore, "UpgradeContent/Materials/3106001/Satisfy")));
    EXPECT_TRUE(Grey(At(kStore, "UpgradeContent/UpgradeBtn")));
    EXPECT_FALSE(Click(At(kStore, "UpgradeContent/UpgradeBtn"))) << "grey and unbound";

    // One material bought: only the material list is drawn again.
    ASSERT_TRUE(Click(At(kStore, "UpgradeContent/Materials/3106002/BuyBtn")));
    Advance(0.4);
    ASSERT_TRUE(BuyData());
    EXPECT_EQ(BuyData()->materials.at(0).count, 1);
    // Changes the record behind the window's back, to reveal whether the purchase redraws more
    // than the materials.
    UserInfo::InsertItemToBackpack(kWheat, 5);  // the fill text keeps its old count
    Buy()->BuyBtnClick();
    EXPECT_FALSE(Grey(At(kStore, "UpgradeContent/UpgradeBtn")));
    EXPECT_FALSE(Shown(At(kStore, "UpgradeContent/Materials/3106002/BuyBtn")));
    // The true total is now 3 planks + 2 nails + 5 wheat = 10. A redraw of the whole window would
    // show 10/50 instead of the 4 counted at opening.
    EXPECT_EQ(TextOf(At(kStore, "Capacity/CapacityContent")), "4/50");

    ASSERT_TRUE(Click(At(kStore, "UpgradeContent/UpgradeBtn")));
    // Two frames, the nail purchase and then the upgrade, which is why the last one is checked for
    // the upgrade's id.
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_EQ(peer->Frames().back().id, farm_pb::cmdLevelupWarehouseReq);
    EXPECT_EQ(UserInfo::GetStorageLevel(), 2);
    // 3 - 1 = 2 planks and 2 - 2 = 0 nails. With the 5 wheat that makes the 7 in the capacity text
    // below.
    EXPECT_EQ(Amount(kPlank), 2);
    EXPECT_EQ(Amount(kNail), 0);
    // The next level at once: its materials short, the button grey.
    EXPECT_EQ(TextOf(At(kStore, "Capacity/CapacityContent")), "7/75");
    EXPECT_EQ(TextOf(At(kStore, "UpgradeContent/UpgradeBtn/Text")), "Upgrade to 100");
    // Level 2 costs 5 planks and 1 bolt. The bolt row has to appear and the nail row to vanish
    // without reopening the page; 2 planks and no bolt keep the button grey.
    EXPECT_TRUE(Shown(At(kStore, "UpgradeContent/Materials/3106003")));
    EXPECT_FALSE(Shown(At(kStore, "UpgradeContent/Materials/3106002")));
    EXPECT_TRUE(Grey(At(kStore, "UpgradeContent/UpgradeBtn")));
}

TEST_F(FarmPopupsTest, StorageAtALevelWithoutMaterialsOrCapacityOffersNoUpgrade) {
    InstallOwn({{kPlank, 9}}, {});
    UserInfo::IncreaseStorageLevel();
    UserInfo::IncreaseStorageLevel();  // level 3: no materials
    ShowStorage(StorageWindow::kUpgradePage);
    EXPECT_FALSE(Shown(At(kStore, "UpgradeContent/Materials/3106001")));
    EXPECT_TRUE(Grey(At(kStore, "UpgradeContent/UpgradeBtn")));
    // Calls the handler directly, past the grey button: the method itself has to refuse a level
    // without a cost, rather than treat an empty list as paid.
    StorageWindow::Instance()->UpgradeBtnClick();
    EXPECT_EQ(UserInfo::GetStorageLevel(), 3);
    UserInfo::IncreaseStorageLevel();  // level 4: zero capacity, last level
    // Going back to the storage page draws the capacity anew, now for level 4.
    ASSERT_TRUE(Click(At(kStore, "UpgradeContent/ReturnBtn")));
    // 9 items over 0 slots has no usable quotient, so the bar is expected full.
    EXPECT_FLOAT_EQ(Node(At(kStore, "Capacity/Slider"))->GetComponent<Slider>()->Value(), 1.0f);
    ASSERT_TRUE(Click(At(kStore, "StorageContent/OpenUpgradeBtn")));
    EXPECT_TRUE(Grey(At(kStore, "UpgradeContent/UpgradeBtn")));
    // Level 4 has no successor, so there is no capacity to put into the text.
    EXPECT_EQ(TextOf(At(kStore, "UpgradeContent/UpgradeBtn/Text")), "");
    Advance(0.1);
    // Neither the direct call nor the page changes may have sent anything.
    EXPECT_EQ(FrameCount(), 0u);
    EXPECT_EQ(Amount(kPlank), 9);
}

TEST_F(FarmPopupsTest, StorageCountsOncePerOpening) {
    InstallOwn({}, {});
    ShowStorage();
    // A second show of the open window: the one close below must still bring the count back to 0.
    ShowStorage();
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    ASSERT_TRUE(Click(At(kStore, "CloseButton")));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    EXPECT_FALSE(StorageWindow::IsActive());
}

// ---- the land expansion -------------------------------------------------------------------------

TEST_F(FarmPopupsTest, PlotCostRowsBuyTheShortfallAndRedraw) {
    // The plot costs 5 planks, 1 relic and 1 nail: 3 planks are missing, the nails are more than
    // enough and there is no relic.
    InstallOwn({{kPlank, 2}, {kNail, 4}, {kDiamond, 50}}, {});
    ShowPlot(kPlot);
    EXPECT_EQ(TextOf(At(kLand, "Materials/3106001/Count")), "<color=#ff0000>2</color>/5");
    EXPECT_EQ(TextOf(At(kLand, "Materials/3106001/BuyBtn/Price")), "9") << "3 diamonds x 3 missing";
    EXPECT_FALSE(Shown(At(kLand, "Materials/3106002/BuyBtn")));
    EXPECT_TRUE(Shown(At(kLand, "Materials/3106002/Tick")));
    // The special material is short: no buy button, the confirm grey.
    EXPECT_TRUE(Shown(At(kLand, "SpecialItem")));
    EXPECT_EQ(TextOf(At(kLand, "SpecialItem/Count")), "<color=#ff0000>0</color>/1");
    EXPECT_TRUE(Grey(At(kLand, "ConfirmBtn")));

    ASSERT_TRUE(Click(At(kLand, "Materials/3106001/BuyBtn")));
    Advance(0.4);
    ASSERT_TRUE(BuyData());
    EXPECT_EQ(BuyData()->type, 1);
    EXPECT_EQ(BuyData()->materials.at(0).count, 3);
    Buy()->BuyBtnClick();
    // The row changes without reopening the window, so the finished purchase must redraw it.
    EXPECT_TRUE(Shown(At(kLand, "Materials/3106001/Tick")));
    EXPECT_FALSE(Shown(At(kLand, "Materials/3106001/BuyBtn")));
    EXPECT_TRUE(Grey(At(kLand, "ConfirmBtn"))) << "the special material is still short";
    EXPECT_FALSE(Click(At(kLand, "ConfirmBtn")));
    // The relic goes straight into the record, which does not touch the window; the explicit
    // refresh is needed before the button can change.
    UserInfo::InsertItemToBackpack(kRelic, 1);
    WastelandOpenWindow::Instance()->RefreshContent();
    EXPECT_FALSE(Grey(At(kLand, "ConfirmBtn")));

    // A plot with fewer materials hides the surplus row.
    ASSERT_TRUE(Click(At(kLand, "CloseBtn")));
    ShowPlot(kBarePlot);
    EXPECT_TRUE(Shown(At(kLand, "Materials/3106002")));
    // Rows are reused, not destroyed. The first plot made two and this one needs one, so the
    // second still exists but is inactive; left active, it would show a material this plot does
    // not cost.
    EXPECT_EQ(Node(At(kLand, "Materials"))->ChildCount(), 2u);
    EXPECT_FALSE(Node(At(kLand, "Materials"))->Child(1)->ActiveSelf());
    EXPECT_FALSE(Shown(At(kLand, "SpecialItem")));
}

TEST_F(FarmPopupsTest, OpeningAPlotSendsItsObjectIdAndTakesExactlyTheCost) {
    // Planks and nail match the cost exactly and the relics exceed it by 2, so taking too much,
    // too little or the whole stack would show in the amounts below.
    InstallOwn({{kPlank, 5}, {kRelic, 3}, {kNail, 1}}, {});
    ShowPlot(kPlot);
    ShowPlot(kPlot);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 1);
    ASSERT_TRUE(Click(At(kLand, "ConfirmBtn")));
    const auto sent = Sent<farm_pb::RemoveObstacleReq>(farm_pb::cmdRemoveObstacleReq, 1);
    ASSERT_EQ(sent.size(), 1u);
    // The wasteland row's objId, found through building id 2303001.
    EXPECT_EQ(sent[0].objid(), 901);
    EXPECT_EQ(Amount(kPlank), 0);
    EXPECT_EQ(Amount(kRelic), 2);
    EXPECT_EQ(Amount(kNail), 0);
    EXPECT_FALSE(WastelandOpenWindow::IsActive());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

TEST_F(FarmPopupsTest, AnItemNamedTwiceInACostNeedsItsAmountsTogether) {
    // Each entry alone (2 planks) is in store, both together (4) are not.
    ASSERT_TRUE(StorageInfo::LoadText(R"([{"id": 1, "slot": 50, "consume": "3106001|2;3106001|2"}, {"id": 2, "slot": 75, "consume": ""}])"));
    ASSERT_TRUE(BuildingInfo::LoadText(R"([{"id": 2303004, "type": "2303", "name": "plot_d", "consume": "3106001|2;3106001|2"}])"));
    // The plot gets its row here so that only the cost can be the reason for the refusal.
    ASSERT_TRUE(WastelandInfo::LoadText(R"([{"buildingId": 2303004, "objId": 904, "x": 0, "y": 0, "relationObjs": "", "frontObjs": ""}])"));
    // 3 planks pass a check of 2 made twice, but not one of 4. Checked entry by entry, the cost
    // would then take 3 - 2 - 2 = -1.
    InstallOwn({{kPlank, 3}}, {});
    struct Case {
        const char* screen;
        // show opens the screen, and act calls its action directly, so the refusal is tested in
        // the method as well as on the grey button.
        std::function<void()> show, act;
        std::string button;
    };
    const Case cases[] = {
        {"storage upgrade", [] { ShowStorage(StorageWindow::kUpgradePage); }, [] { StorageWindow::Instance()->UpgradeBtnClick(); },
         At(kStore, "UpgradeContent/UpgradeBtn")},
        {"land opening", [] { ShowPlot(2303004); }, [] { WastelandOpenWindow::Instance()->OpenWasteland(); },
         At(kLand, "ConfirmBtn")},
    };
    for (const Case& c : cases) {
        c.show();
        EXPECT_TRUE(Grey(c.button)) << c.screen;
        c.act();
        EXPECT_EQ(Amount(kPlank), 3) << c.screen;
    }
    EXPECT_EQ(UserInfo::GetStorageLevel(), 1);
    EXPECT_TRUE(WastelandOpenWindow::IsActive()) << "the plot stays";
    // Waits a while for a frame that must not come, since one could arrive later than the call
    // that sent it.
    EXPECT_FALSE(peer->WaitFrames(1, 0.3)) << "nothing sent";
}

TEST_F(FarmPopupsTest, APlotWithoutItsWastelandRowCannotOpen) {
    // 5 nails cover the cost of 1, which leaves the missing wasteland row as the only obstacle.
    InstallOwn({{kNail, 5}}, {});
    ShowPlot(kLostPlot);
    EXPECT_TRUE(Grey(At(kLand, "ConfirmBtn")));
    EXPECT_FALSE(Click(At(kLand, "ConfirmBtn")));
    // The direct call must refuse too: there is no object id to send, and the nails must not be
    // taken.
    WastelandOpenWindow::Instance()->OpenWasteland();
    Advance(0.1);
    EXPECT_EQ(FrameCount(), 0u);
    EXPECT_EQ(Amount(kNail), 5);
    ASSERT_TRUE(Click(At(kLand, "CloseBtn")));
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

}  // namespace

// ---- the visiting buyer across a farm build -------------------------------------------------------

namespace {

// The buyer window and its purchase pop-up stay open while the own farm is built again (the
// phone pausing the game reloads it, a reconnect ends with it). The build hides and unbinds every
// buyer, and the next tick may bring the same buyer back with its next order: a press made then,
// on the window or on the pop-up, sends, takes and credits nothing, and the buyer keeps waiting.
enum class Press { Sell, Refuse, BuyTheShortfall };
// One press to make after the build, with the order size that leads to the right screen
// beforehand.
struct AcrossCase {
    const char* name;
    Press press;
    std::int64_t shownAmount;  // of the order the window opened for (the own record holds 3 eggs)
};
// GoogleTest calls this to print the parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const AcrossCase& c, std::ostream* os) { *os << c.name; }

// Runs on the real farm scene build instead of hand-made buyers, because hiding, unbinding and
// bringing back the buyer is what the case depends on.
class BuyerAcrossAFarmBuild : public FarmSceneFixture, public ::testing::WithParamInterface<AcrossCase> {
protected:
    static constexpr std::int64_t kEgg = 3101001, kGold = 10002, kDiamond = 10001;

    void SetUp() override {
        FarmSceneFixture::SetUp();
        // The pages are opened by name, so their classes must be registered under those names
        // first.
        UIPage::RegisterClass<NpcBuyWindow>(NpcBuyWindow::kPageName);
        UIPage::RegisterClass<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    }
    // The farm's buyer orders become these; then the tick brings their buyers in.
    static void Orders(const std::vector<NpcOrder>& orders) {
        NpcOrderList list;
        // The list owns its orders through unique_ptr, so each one is copied into its own
        // allocation.
        for (const NpcOrder& o : orders) list.push_back(std::make_unique<NpcOrder>(o));
        UserInfo::SetNpcData(std::move(list));
        // Runs the tick by hand; an order that began 100 seconds ago has its buyer in the selling
        // stage right after it.
        ModelCtrl::UpdateNpcStatus(TimerCtrl::GetCurTime());
    }
    // Looked up at each call rather than kept, since a build may leave an earlier pointer stale.
    static NpcModel* Buyer1() { return static_cast<NpcModel*>(ModelCtrl::GetNpcModelById(1)); }
    // Null unless the pop-up exists and is open, so it serves as a check and as access to the
    // page.
    static MaterialBuyWindow* OpenBuy() {
        auto* w = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        return w && w->IsWindowOpen() ? w : nullptr;
    }
    static std::int64_t Amount(std::int64_t item) { return UserInfo::GetAmountInBackpack(item); }
    static std::string Button(const char* name) { return std::string(kNpc) + name; }
};

TEST_P(BuyerAcrossAFarmBuild, APressAfterTheBuildSendsTakesAndCreditsNothing) {
    const AcrossCase& c = GetParam();
    const std::int64_t now = TimerCtrl::GetCurTime();
    // The order the window opens for. Its time and amount both differ from the later one, while
    // the buyer id stays 1, so the id alone cannot tell the two orders apart.
    Orders({{1, now - 100, kEgg, c.shownAmount, 0}});
    ASSERT_TRUE(Buyer1());
    ASSERT_EQ(Buyer1()->Stage(), NpcStage::Selling);
    MainScene::NpcClick(1);  // the buyer's bubble
    Advance(0.1);
    ASSERT_TRUE(NpcBuyWindow::IsActive());
    // This case needs the purchase pop-up before the build: 5 asked and 3 held leave 2 to buy.
    if (c.press == Press::BuyTheShortfall) {
        ASSERT_TRUE(Click(Button("SellBtn")));
        Advance(0.4);
        ASSERT_TRUE(OpenBuy());
    }

    // The own farm reloaded: the first order was settled meanwhile, and the buyer comes back
    // with its next one.
    MainScene::CreateUserScene(FarmData{});
    // The next order asks for 2 eggs, which the 3 held would cover. A window that simply acted on
    // the buyer's current order would therefore sell, and the test would catch it.
    Orders({{1, now - 95, kEgg, 2, 0}});
    ASSERT_EQ(Buyer1()->Stage(), NpcStage::Selling);
    // Confirms that the new order is in place before the press; otherwise the case could pass
    // without testing anything.
    ASSERT_EQ(Buyer1()->m_npcorderdata->amount, 2);
    // Clears what opening and building sent, so the empty lists below speak of the press alone.
    ForgetSent();
    switch (c.press) {
        case Press::Sell:
            ASSERT_TRUE(NpcBuyWindow::IsActive()) << "the build leaves the window open";
            ASSERT_TRUE(Click(Button("SellBtn")));
            break;
        case Press::Refuse:
            ASSERT_TRUE(NpcBuyWindow::IsActive()) << "the build leaves the window open";
            ASSERT_TRUE(Click(Button("NotSellBtn")));
            break;
        case Press::BuyTheShortfall:
            ASSERT_TRUE(OpenBuy()) << "the build leaves the pop-up open";
            OpenBuy()->BuyBtnClick();
            break;
    }
    Advance(0.1);
    EXPECT_TRUE(Sent(farm_pb::cmdNpcorderopReq).empty());
    EXPECT_TRUE(Sent(farm_pb::cmdBuyMaterialReq).empty());
    // The farm's starting 3 eggs, 1000 gold and 50 diamonds, all untouched.
    EXPECT_EQ(Amount(kEgg), 3);
    EXPECT_EQ(Amount(kGold), 1000);
    EXPECT_EQ(Amount(kDiamond), 50);
    EXPECT_EQ(Buyer1()->Stage(), NpcStage::Selling) << "it waits with its next order";
    // The press still closes what it was made on, so the player is not left with a window for an
    // order that no longer exists.
    EXPECT_FALSE(NpcBuyWindow::IsActive());
    EXPECT_FALSE(OpenBuy());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
}

// An order of 1 is covered by the 3 eggs held, so the buyer window stays up for Sell and Refuse.
// An order of 5 is not, which opens the purchase.
INSTANTIATE_TEST_SUITE_P(Presses, BuyerAcrossAFarmBuild,
                         ::testing::Values(AcrossCase{"Sell", Press::Sell, 1},
                                           AcrossCase{"Refuse", Press::Refuse, 1},
                                           AcrossCase{"BuyTheShortfall", Press::BuyTheShortfall, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
