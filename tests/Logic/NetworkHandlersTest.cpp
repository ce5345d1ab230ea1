// The request builders and reply handlers against the loopback server: what each reply binds or
// stores, the error toast of a failing code, the farm switch, the pushes, and malformed payloads.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Controller/TimerCtrl.h"
#include "Data/AchievementInfo.h"
#include "Data/ErrorCode.h"
#include "Data/RoadsideShopInfo.h"
#include "Data/StringConfig.h"
#include "Data/UserLevelInfo.h"
#include "Logic/Network.h"
#include "Support/LoopbackFixture.h"
#include "Support/PopupFixture.h"
#include "Support/TestServerProcess.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/ChatPanel.h"
#include "platform/HostLoop.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/SocketService.h"
#include "Support/LoopbackPeer.h"

namespace {

using testsupport::PumpUntil;
constexpr std::int64_t kOwnUid = 100001;  // the loopback server's demo player (assets/fixtures)
// Must equal the English text that SetUp loads for err_203: result 203 is looked up as "err_203"
// in the error table, and that key gives this text in the string table.
constexpr const char* kGoldText = "Not enough gold";

// Builds the message that SetUp decodes into the own record. The tests address its parts by these
// ids: shelves 1 and 2, booth request 8001, boxes 9001 and 9002, and achievement 4001. Changing an
// id or a count here changes what they expect, such as the sizes 2 and 3 checked after a shelf is
// added.
farm_pb::userdata OwnRecord() {
    farm_pb::userdata u;
    auto* base = u.mutable_base();
    base->set_uid(kOwnUid);
    base->set_level(7);
    base->set_iconid(3);
    base->set_farmname("Sunny Acres");
    auto* bp = u.mutable_backpack();
    bp->set_level(1);
    // The first entry spells out its type because the element type of the list is deduced from it;
    // the bare braces after it are then converted to the same pair.
    for (auto [id, n] : {std::pair{10001, 35}, {10002, 1250}, {10003, 480}, {2201001, 20}}) {
        auto* it = bp->add_backpack();
        it->set_itemid(id);
        it->set_amount(n);
    }
    auto* shop = u.mutable_farmdata()->mutable_roadsideshop();
    shop->set_shelves(2);
    for (int id : {1, 2}) {
        auto* shelf = shop->add_roadsideshop();
        shelf->set_id(id);
        shelf->set_type(1);
        // Shelf 2 stays empty on purpose: the Sellgoods row lists goods on it, so an item found
        // there can only have come from the reply.
        if (id == 1) {
            auto* item = shelf->mutable_item();
            item->set_objid(7001);
            item->set_itemid(2201001);
            item->set_amount(2);
            item->set_price(10);
            item->set_state(1);
        }
    }
    auto* booth = u.mutable_phoneboothdata()->add_items();
    booth->set_objid(8001);
    booth->set_itemid(2201001);
    booth->set_amount(3);
    booth->set_price(5);
    booth->set_state(1);
    auto* ship = u.mutable_boatorderdata();
    ship->set_boatstate(11);
    // Two boxes, while the ship the server returns has three. A size of 3 therefore shows that a
    // loaded ship has replaced this one, and a size of 2 that it has not.
    for (int box : {9001, 9002}) ship->add_orders()->set_objid(box);
    auto* ach = u.mutable_achievementdata()->add_nodes();
    ach->set_id(4001);
    ach->set_value(2);
    ach->set_state(0);
    auto* tut = u.mutable_tutorialdata()->add_nodes();
    tut->set_id(1);
    tut->set_index(99);
    return u;
}

// Searches the own record, not the one on screen, so it still reads the player's stall during a
// visit. It returns null for an unknown id. The record keeps ownership, so the pointer must not be
// held across a Clear or a new decode.
RoadsideShelf* OwnShelf(std::int64_t id) {
    for (auto& s : UserInfo::GetUserData()->farmdata.roadsideshop.roadsideshop)
        if (s->id == id) return s.get();
    return nullptr;
}

// Counts instead of stopping at the first match, so an order stored twice gives 2 and fails a
// check for 1.
int OrdersWithId(std::int64_t orderid) {
    int n = 0;
    for (const auto& o : UserInfo::GetUserData()->farmdata.orders) n += o->orderid == orderid;
    return n;
}

// The shared pop-ups of the assets tree are there (the farm switch goes through the
// scene-loading screen), the client is connected to a loopback server, and the own record is
// the server's demo player with a stall, a booth request, a ship and an achievement.
class LoopbackFarm : public PopupFixture {
protected:
    // The tables and the own record are in place before the client connects, so the first reply
    // already has a record to act on. A failed ASSERT here makes gtest skip the test body, while
    // TearDown still runs.
    void SetUp() override {
        PopupFixture::SetUp();
        PlatformLog::SetEcho(false);
        PlatformLog::StartCapture();
        ASSERT_TRUE(ErrorCode::LoadText(R"([{"id":203,"code":"err_203"}])"));
        ASSERT_TRUE(StringConfig::LoadText(R"([{"strkey":"err_203","chinese":"金币不足","english":"Not enough gold"}])"));
        // The value1 of 10 matches the value that the achievement push sends later, together with
        // state 1.
        ASSERT_TRUE(AchievementInfo::LoadText(R"([{"id":4001,"name":"a","type":1,"level":1,"value1":10,"progressvalue":1}])"));
        ASSERT_NE(UserInfo::DecodeMyselfUserData(OwnRecord()), nullptr);
        ASSERT_TRUE(testsupport::ConnectToServer(server));
        // The client's connect can complete before the server has taken the connection; a push
        // sent before then would reach no one.
        ASSERT_TRUE(PumpUntil([&] { return server.Control("state").find("connections=1") != std::string::npos; }));
    }
    // Undoes SetUp in reverse: the connection goes first, so nothing more arrives for the records
    // being cleared, and the pop-up fixture that was set up first goes last.
    void TearDown() override {
        SocketService::Reset();
        UserInfo::Clear();
        FriendInfo::Clear();
        PopupFixture::TearDown();
    }

    // Runs `send`, then the loop until `count` frames of `replyId` have been handled.
    bool Exchange(std::uint16_t replyId, const std::function<void()>& send, int count = 1) {
        // The result tells whether the frames were handled. Callers assert it, since the checks
        // after it read state that only a handled reply changes.
        return testsupport::AwaitReply(replyId, send, count);
    }
    // Runs `send` with the server swallowing the replies of `replyId`, until the server has
    // received the request: its reply never comes.
    void SendUnanswered(std::uint16_t replyId, const std::function<void()>& send) {
        const std::string id = std::to_string(replyId);
        server.Control("reply?id=" + id + "&swallow=1");
        // Marks the newest frame the server has seen so far, or 0 when it has seen none.
        // Frames(before) then gives later frames only, so an earlier request with the same id
        // cannot end the wait.
        const long before = server.Frames().empty() ? 0 : server.Frames().back().seq;
        send();
        // Goes from the reply's row to its request's row, for example from 351 to 350 for the
        // community messages. Both lookups are dereferenced unchecked, so replyId must be a reply
        // listed in the message table.
        const auto* request = MessageTable::Find(MessageTable::Find(replyId)->requestId);
        EXPECT_TRUE(PumpUntil([&] {
            for (const auto& f : server.Frames(before))
                if (f.id == request->id) return true;
            return false;
        }));
        // Switched off only after the request has been seen. Doing it right after send() could let
        // the reply through, as the frame may not have reached the server by then.
        server.Control("reply?id=" + id + "&swallow=0");
    }
    // Tells the server to send a push (its JSON) and runs the loop until it was handled.
    bool Push(std::uint16_t id, const std::string& json) {
        // A push has no request, so its own id is what Exchange waits for. The call that makes the
        // server send it takes the place of the request.
        return Exchange(id, [&] { server.Control("send?id=" + std::to_string(id), json); });
    }

    // gtest builds a new fixture object for each test, so this member is new as well, and a reply
    // override that one test leaves set does not carry over to the next.
    TestServerProcess server;
};

// One row of the table below. The expected text is a function and not a string because the
// operation index is known only when the row runs; the same index goes to send and to binds. An
// empty std::function tests false, which is how a row leaves out a check.
struct IndexCase {
    const char* name;
    std::uint16_t replyId;
    std::function<void(std::int64_t index)> send;
    // The binding a successful reply logs (empty: the reply binds nothing).
    std::function<std::string(std::int64_t index)> binds;
    // What a successful reply stores (optional).
    std::function<void()> stored;
};

// Builds the start of a logged binding. With "SetCropTreeExtraReward", index 12 and rest
// "10003|5)" it gives "ModelCtrl.SetCropTreeExtraReward(12, 10003|5)". With no rest the text ends
// after the comma, so it matches whatever object id the server handed out.
std::string Bind(const char* op, std::int64_t index, const std::string& rest = "") {
    return "ModelCtrl." + std::string(op) + "(" + std::to_string(index) + ", " + rest;
}

}  // namespace

TEST_F(LoopbackFarm, EveryIndexEchoingRequestBindsItsReplyOrShowsTheCodesText) {
    using namespace Network;
    // A std::function made from nullptr is empty, so rows with none skip the binding check both
    // for the accepted reply and for the refused one.
    auto none = nullptr;
    const std::vector<IndexCase> cases = {
        {"PlaceHabitat", 204, [](auto i) { PlaceHabitatReq(i, 2101001, 3, -2); }, [](auto i) { return Bind("SetHabitatSerIdByIndex", i); }, {}},
        {"PlantCrops", 206, [](auto i) { PlantCropsReq(i, 500, 2201001); }, [](auto i) { return Bind("SetCropTreeExtraReward", i, "10003|5)"); }, {}},
        {"HarvestCrops", 208, [](auto i) { HarvestCropsReq(i, 500); }, none, {}},
        {"MoveHabitat", 210, [](auto i) { MoveHabitatReq(i, 500, 1, 1); }, none, {}},
        {"PlantAnimal", 212, [](auto i) { PlantAnimalReq(i, 501, 2202001); }, [](auto i) { return Bind("SetAnimalObjIdByIndex", i); }, {}},
        {"FeedingAnimal", 214, [](auto i) { FeedingAnimalReq(i, 501, 61); }, [](auto i) { return Bind("SetAnimalExtraReward", i, "10002|30)"); }, {}},
        {"HarvestAnimal", 216, [](auto i) { HarvestAnimalReq(i, 501, 61); }, none, {}},
        {"PlaceWorkshop", 218, [](auto i) { PlaceWorkshopReq(i, 2102001, 5, 5); }, [](auto i) { return Bind("SetMillSerIdByIndex", i); }, {}},
        {"ProcessedTask", 220, [](auto i) { ProcessedTaskReq(i, 502, 3102001); }, [](auto i) { return Bind("SetPeocessTaskInfoByIndex", i); }, {}},
        {"HarvestProducts", 222, [](auto i) { HarvestProductsReq(i, 502, 77); }, none, {}},
        {"RotateHabitat", 282, [](auto i) { RotateHabitatReq(i, 500); }, none, {}},
        {"RefreshOrderlist", 224, [](auto i) { RefreshOrderlistReq(i); }, none,
         [] { EXPECT_EQ(UserInfo::GetUserData()->farmdata.orders.size(), 3u); }},
        {"DeliveryOrder", 226, [](auto i) { DeliveryOrderReq(i, 600); }, none, [] { EXPECT_EQ(OrdersWithId(5005), 1); }},
        {"CancelOrder", 228, [](auto i) { CancelOrderReq(i, 601); }, none, [] { EXPECT_EQ(OrdersWithId(5006), 1); }},
        {"IncomeOrder", 230, [](auto i) { IncomeOrderReq(i); }, none, {}},
        {"LevelupWarehouse", 232, [](auto i) { LevelupWarehouseReq(i); }, none, {}},
        {"BuyMaterial", 234, [](auto i) {
             BuyMaterialReq(i, ConsumeList{{3106001, 2, true}, {3106002, 1, true}});
         }, none, {}},
        {"OpenWorkshopSlot", 236, [](auto i) { OpenWorkshopSlotReq(i, 502); }, none, {}},
        {"RemoveObstacle", 238, [](auto i) { RemoveObstacleReq(i, 503); }, none, {}},
        {"FireOre", 240, [](auto i) { FireOreReq(i, 3104001); }, [](auto) { return std::string("ModelCtrl.AddMinerals(2 ores)"); }, {}},
        {"CollectMinerals", 242, [](auto i) { CollectMineralsReq(i, 504); }, none, {}},
        {"WorkshopOpen", 244, [](auto i) { WorkshopOpenReq(i, 502); }, none, {}},
        {"PlantFruitTree", 246, [](auto i) { PlantFruitTreeReq(i, 2103001, 7, 7); }, [](auto i) { return Bind("SetFruitTreeObjId", i); }, {}},
        {"PickFruit", 248, [](auto i) { PickFruitReq(i, 505, 71); }, none, {}},  // a tree the server does not know
        {"WeedoutFruitTree", 250, [](auto i) { WeedoutFruitTreeReq(i, 505); }, none, {}},
        {"CropsClearcd", 288, [](auto i) { CropsClearcdReq(i, 500); }, none, {}},
        {"AnimalClearcd", 290, [](auto i) { AnimalClearcdReq(i, 501, 61); }, none, {}},
        {"FruitTreeClearcd", 292, [](auto i) { FruitTreeClearcdReq(i, 505); }, none, {}},
        {"WorkshopClearSlotcd", 280, [](auto i) { WorkshopClearSlotcdReq(i, 502, 77); }, none, {}},
        {"WorkshopClearBuildcd", 294, [](auto i) { WorkshopClearBuildcdReq(i, 502); }, none, {}},
        {"OrderClearCancelCd", 296, [](auto i) { OrderClearCancelCdReq(i, 600); }, none, {}},
        {"PlaceAdorning", 331, [](auto i) { PlaceAdorningReq(i, 2104001, 9, 9); }, [](auto i) { return Bind("SetDecorateObjidByIndex", i); }, {}},
        {"ReclaimAdorning", 333, [](auto i) { ReclaimAdorningReq(i, 506); }, none, {}},
        {"FruitTreeRevive", 343, [](auto i) { FruitTreeReviveReq(i, 505); }, none, {}},
        {"FruitTreeHelpRevive", 345, [](auto i) { FruitTreeHelpReviveReq(i, 555, 20001); },
         [](auto) { return std::string("MainScene.HelpReviveTreeSuccess(555)"); }, {}},
        {"FruitTreeActiveRevive", 347, [](auto i) { FruitTreeActiveReviveReq(i, 556); },
         [](auto) { return std::string("MainScene.ReviveTreeSuccess(556, 2 fruits)"); }, {}},
        {"Sellgoods", 257, [](auto i) {
             // The listing has to be saved as pending before the request is sent. It carries the
             // operation index as its fourth value and names shelf 2 last; once the reply is
             // handled, shelf 2 holds the amount of 4 and the pending list is empty again.
             TempGoodsData listing{2201001, 4, 9, i, 0, 2};
             UserInfo::SaveTempGoodsData(listing);
             SellgoodsReq(listing);
         }, [](auto) { return std::string("RoadsideStallWindow.GoodsUpUpdate(2)"); },
         [] {
             // A fatal failure returns from this lambda only, which is enough to protect the
             // dereference below; the loop over the rows goes on.
             ASSERT_TRUE(OwnShelf(2) && OwnShelf(2)->item);
             EXPECT_EQ(OwnShelf(2)->item->amount, 4);
             EXPECT_EQ(UserInfo::PendingStallListings(), 0u);
         }},
    };
    // Pins the size of the table, so a row lost in an edit fails here instead of silently going
    // unchecked.
    ASSERT_EQ(cases.size(), 37u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted: the server echoes the index and the reply binds or stores what it returns.
        PlatformLog::ClearCaptured();
        // Taken outside the lambda because the same number is needed twice: in the request and in
        // the log text the reply should produce.
        const std::int64_t index = UserInfo::GetOpIndex();
        ASSERT_TRUE(Exchange(c.replyId, [&] { c.send(index); }));
        // Rules out a reply that binds correctly but also shows a toast.
        EXPECT_FALSE(PlatformLog::Contains("Toast:"));
        if (c.binds) {
            EXPECT_TRUE(PlatformLog::Contains(c.binds(index)));
        }
        if (c.stored) c.stored();

        // Refused: the banner shows the code's text and nothing is bound.
        server.Control("reply?id=" + std::to_string(c.replyId) + "&result=203");
        // Needed for the rows whose expected text ignores the index, such as
        // "MainScene.HelpReviveTreeSuccess(555)". The accepted round logged that very line, and it
        // would make the check for no binding fail.
        PlatformLog::ClearCaptured();
        const std::int64_t refused = UserInfo::GetOpIndex();
        ASSERT_TRUE(Exchange(c.replyId, [&] { c.send(refused); }));
        EXPECT_TRUE(PlatformLog::Contains(std::string("Toast: ") + kGoldText));
        if (c.binds) {
            EXPECT_FALSE(PlatformLog::Contains(c.binds(refused)));
        }
        // Sets the code back to success, so the refusal does not outlast its row.
        server.Control("reply?id=" + std::to_string(c.replyId) + "&result=0");
    }
    EXPECT_EQ(UserInfo::PendingStallListings(), 0u) << "a refused listing leaves the pending list";
    // Accepted and refused replies must both use up what was noted for their request. A note left
    // behind by either kind would be counted here.
    EXPECT_EQ(Network::NotesInFlight(), 0u);
}

TEST_F(LoopbackFarm, AFarmSwitchShowsTheFriendsRecordAndTheOwnOneBackHome) {
    // Kept as a pointer so that the check after the visit compares identity: the own record must
    // be the same object, not an equal copy.
    const UserDataPtr own = UserInfo::GetUserData();
    ASSERT_TRUE(Exchange(farm_pb::cmdLookupOtherdataRsp, [] { CommonUtils::VisitOtherFarm(20001); }));
    EXPECT_FALSE(UserInfo::IsHomeFarm());
    EXPECT_EQ(UserInfo::GetCurUserData()->userbase.uid, 20001);
    EXPECT_EQ(UserInfo::GetCurUserData()->userbase.farmname, "Farm 20001");
    EXPECT_EQ(UserInfo::GetUserData(), own) << "the own record stays";
    EXPECT_GT(TimerCtrl::GetCurTime(), 0) << "the clock is set from the reply";
    EXPECT_TRUE(PlatformLog::Contains("MainScene.CreateUserScene"));
    // Gives the loading screen time to close before its visibility is checked.
    Advance(1.0);
    EXPECT_FALSE(Shown("PopUpRoot/SceneLoadingWindow")) << "the rebuilt farm closes the loading screen";

    // Uid 0 asks for the player's own farm. Afterwards the record on screen and the own record
    // must be one object again, or later changes would reach only one of them.
    ASSERT_TRUE(Exchange(farm_pb::cmdLookupOtherdataRsp, [] { CommonUtils::VisitOtherFarm(0); }));
    EXPECT_TRUE(UserInfo::IsHomeFarm());
    EXPECT_EQ(UserInfo::GetCurUserData(), UserInfo::GetUserData());
    EXPECT_EQ(UserInfo::GetUserData()->userbase.uid, kOwnUid);

    // A refused look-up leaves the farm on screen as it was.
    server.Control("reply?id=266&result=203");
    // Taken after the return home, so this is the own record. The refused visit must leave this
    // very object on screen and still close the loading screen.
    const UserDataPtr shown = UserInfo::GetCurUserData();
    ASSERT_TRUE(Exchange(farm_pb::cmdLookupOtherdataRsp, [] { CommonUtils::VisitOtherFarm(20001); }));
    EXPECT_EQ(UserInfo::GetCurUserData(), shown);
    Advance(1.0);
    EXPECT_FALSE(Shown("PopUpRoot/SceneLoadingWindow"));
}

TEST_F(LoopbackFarm, RepliesAndPushesAboutTheOwnFarmReachTheOwnRecordDuringAVisit) {
    ASSERT_TRUE(Exchange(farm_pb::cmdLookupOtherdataRsp, [] { CommonUtils::VisitOtherFarm(20001); }));
    ASSERT_FALSE(UserInfo::IsHomeFarm());
    // Both records are held for the whole test. A handler that wrote to the farm on screen instead
    // of the player's own would change friendFarm, so most steps below check both sides or count
    // the friend's entries.
    const UserDataPtr own = UserInfo::GetUserData();
    const UserDataPtr friendFarm = UserInfo::GetCurUserData();
    const auto friendShelves = friendFarm->farmdata.roadsideshop.roadsideshop.size();

    // Both farms have a first shelf with an item on sale. The push names just a shelf number, so
    // the handler must take it as the player's own: state 2 there, and still 1 at the friend's.
    ASSERT_TRUE(Push(262, R"({"shelfid":1,"buyer":{"uid":20002,"farmname":"Buyer"}})"));
    EXPECT_EQ(OwnShelf(1)->item->state, 2);
    EXPECT_EQ(OwnShelf(1)->item->buyer->uid, 20002);
    EXPECT_EQ(friendFarm->farmdata.roadsideshop.roadsideshop.front()->item->state, 1);

    // The stall starts with two shelves and the push says 3, yet one shelf is added, with id 3.
    // Shelves unlocked by a push have type 4, while the bought one below has type 2.
    ASSERT_TRUE(Push(334, R"({"opencount":3})"));
    ASSERT_EQ(own->farmdata.roadsideshop.roadsideshop.size(), 3u) << "one shelf whatever the count";
    EXPECT_EQ(own->farmdata.roadsideshop.roadsideshop.back()->id, 3);
    EXPECT_EQ(own->farmdata.roadsideshop.roadsideshop.back()->type, 4);
    EXPECT_EQ(friendFarm->farmdata.roadsideshop.roadsideshop.size(), friendShelves);

    ASSERT_TRUE(Exchange(farm_pb::cmdOpenRoadsideshelfRsp, [] { Network::OpenRoadsideshelfReq(4); }));
    EXPECT_EQ(own->farmdata.roadsideshop.roadsideshop.back()->id, 4);
    EXPECT_EQ(own->farmdata.roadsideshop.roadsideshop.back()->type, 2);
    // Buys shelf 4 a second time. The server answers again, and the size must stay at 4: two from
    // the record, one pushed, one bought.
    ASSERT_TRUE(Exchange(farm_pb::cmdOpenRoadsideshelfRsp, [] { Network::OpenRoadsideshelfReq(4); }));
    EXPECT_EQ(own->farmdata.roadsideshop.roadsideshop.size(), 4u) << "a shelf open already is not added twice";

    ASSERT_TRUE(Push(277, R"({"objId":8001,"state":3,"helperuid":20002})"));
    EXPECT_EQ(own->phoneboothdata.items.front()->state, 3);
    EXPECT_EQ(own->phoneboothdata.items.front()->helperuid, 20002);

    // Box 9002 is the second order of the record, hence index 1 in the checks.
    ASSERT_TRUE(Push(329, R"({"boxid":9002,"helper":{"uid":20003}})"));
    EXPECT_EQ(own->boatorderdata->orders[1]->state, 3);
    EXPECT_EQ(own->boatorderdata->orders[1]->helper.uid, 20003);

    // The delivered order is answered with a new one, 5005, which must be stored once in the own
    // record and not at all in the friend's.
    ASSERT_TRUE(Exchange(farm_pb::cmdDeliveryOrderRsp, [] { Network::DeliveryOrderReq(UserInfo::GetOpIndex(), 600); }));
    EXPECT_EQ(OrdersWithId(5005), 1);
    for (const auto& o : friendFarm->farmdata.orders) EXPECT_NE(o->orderid, 5005);

    // The ship asked for by uid lands in that owner's record; the friend's ship is untouched.
    const auto friendBoxes = friendFarm->boatorderdata->orders.size();
    // Asks for the own ship by uid while the friend's farm is on screen. The own ship grows from
    // the record's two boxes to the server's three.
    ASSERT_TRUE(Exchange(farm_pb::cmdLookupBoatorderdataRsp, [] { Network::LookupBoatorderdataReq(kOwnUid); }));
    EXPECT_EQ(own->boatorderdata->orders.size(), 3u);
    EXPECT_EQ(friendFarm->boatorderdata->orders.size(), friendBoxes);
    EXPECT_NE(friendFarm->boatorderdata->orders.front()->objid, own->boatorderdata->orders.front()->objid);

    // The same reply logs "ModelCtrl.AddMinerals(2 ores)" when the player is at home. During a
    // visit the two ores are stored in the own record without that call.
    ASSERT_TRUE(Exchange(farm_pb::cmdFireOreRsp, [] { Network::FireOreReq(UserInfo::GetOpIndex(), 3104001); }));
    EXPECT_EQ(own->farmdata.minerals.size(), 2u) << "the ores wait for the own mine";
    EXPECT_FALSE(PlatformLog::Contains("ModelCtrl.AddMinerals"));
}

// The own stall takes no more shelves than it can have (it draws one tile per shelf): bought
// ones one per "openslot" price, friend-unlocked ones one per "friends_add_shop_num:i" friends
// of the largest friend list of the level table. A push or reply past that adds nothing.
TEST_F(LoopbackFarm, ShelvesPushedOrBoughtStopAtWhatTheStallCanHave) {
    // One kind of shelf with its limit: levels and stall are the tables the limit is computed
    // from, type is 4 for friend-unlocked and 2 for bought, and most is how many shelves of that
    // type may be added to the two already there.
    struct Case {
        const char* what;
        const char* levels;
        const char* stall;
        std::int64_t type;
        std::size_t most;
    };
    // The first row has amounts 4 and 10; the largest counts, so 10 / 5 gives 2, where taking the
    // first would give 1. The second has 11 / 5 = 2.2, which must become 3. The third has three
    // prices, so 3.
    const Case cases[] = {
        {"friends, 10 / 5", R"([{"id":1,"friend_open_amount":4},{"id":2,"friend_open_amount":10}])",
         R"([{"key":"friends_add_shop_num:i","value":5}])", 4, 2},
        {"friends, 11 / 5 rounded up", R"([{"id":1,"friend_open_amount":11}])",
         R"([{"key":"friends_add_shop_num:i","value":5}])", 4, 3},
        {"bought, three prices", "[]", R"([{"key":"openslot","value":"10|20|40"}])", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Decoding the record again brings the stall back to two shelves, and the tables are
        // cleared so that each row is limited by its own numbers and not by those of the row
        // before.
        UserInfo::Clear();
        ASSERT_NE(UserInfo::DecodeMyselfUserData(OwnRecord()), nullptr);
        UserLevelInfo::Clear();
        RoadsideShopInfo::Clear();
        ASSERT_TRUE(UserLevelInfo::LoadText(c.levels));
        ASSERT_TRUE(RoadsideShopInfo::LoadText(c.stall));
        PlatformLog::StartCapture();
        // The <= makes one attempt more than the limit allows. With most = 3 there are four, and
        // the fourth must add nothing.
        for (std::size_t i = 0; i <= c.most; ++i) {
            if (c.type == 4) {
                ASSERT_TRUE(Push(334, R"({"opencount":1})"));
            } else {
                // The record has shelves 1 and 2, so buying goes on from 3. With most = 3 the ids
                // are 3, 4, 5 and then the excess 6.
                const auto id = static_cast<std::int64_t>(3 + i);
                ASSERT_TRUE(Exchange(farm_pb::cmdOpenRoadsideshelfRsp, [id] { Network::OpenRoadsideshelfReq(id); }));
            }
        }
        const RoadsideShop& shop = UserInfo::GetUserData()->farmdata.roadsideshop;
        // The list and the separate shelves counter must agree: both are 2 + most, so the excess
        // attempt may not raise either of them.
        EXPECT_EQ(shop.roadsideshop.size(), 2 + c.most);
        EXPECT_EQ(shop.shelves, static_cast<std::int64_t>(2 + c.most));
        EXPECT_EQ(shop.roadsideshop.back()->type, c.type);
        // The logged number counts shelves of this type, not shelf ids. For the bought row it is
        // "shelf 4 of type 2", although the request named shelf 6.
        EXPECT_TRUE(PlatformLog::Contains("would open shelf " + std::to_string(c.most + 1) + " of type " +
                                          std::to_string(c.type)));
    }
}

TEST_F(LoopbackFarm, EachPushOfTheSchemaIsApplied) {
    ASSERT_TRUE(Push(253, R"({"cmd":19,"adduserReq":{"type":2,"ubase":{"uid":40001,"farmname":"New"}}})"));
    EXPECT_TRUE(PlatformLog::Contains("FriendBookWindow.FriendEvent(19, 40001"));

    ASSERT_TRUE(Push(262, R"({"shelfid":1,"buyer":{"uid":20002}})"));
    EXPECT_EQ(OwnShelf(1)->item->state, 2);
    EXPECT_TRUE(PlatformLog::Contains("RoadsideStallWindow.GoodsChangUpdateEvent(1, 20002)"));

    ASSERT_TRUE(Push(277, R"({"objId":8001,"state":2})"));
    EXPECT_EQ(UserInfo::GetPhoneboothdata()->items.front()->state, 2);
    PlatformLog::ClearCaptured();
    // The stored state stays at the 2 set by the push before, while the window event still carries
    // the 4. The log is cleared first, so the event found comes from this push.
    ASSERT_TRUE(Push(277, R"({"objId":8001,"state":4})"));
    EXPECT_EQ(UserInfo::GetPhoneboothdata()->items.front()->state, 2) << "4 removes a friend's request from the help list";
    EXPECT_TRUE(PlatformLog::Contains("TelephoneBoothWindow.EventUpdateItemInfo(8001, 4)"));

    // The subscription's lambda refers to this counter, which is declared first and therefore
    // outlives it. Counting, instead of setting a flag, also catches the event being raised twice.
    int completed = 0;
    EventHub::Subscription done(CustomMsgId::cmdAchievementComplete, [&](const EventArgs& a) {
        EXPECT_EQ(EventHub::Arg<std::int64_t>(a, 0, 0), 4001);
        ++completed;
    });
    ASSERT_TRUE(Push(297, R"({"nodes":[{"id":4001,"value":10,"state":1}]})"));
    EXPECT_EQ(UserInfo::GetAchievementDataById(4001)->value, 10);
    EXPECT_EQ(completed, 1);

    ASSERT_TRUE(Push(318, R"({"message":{"speaker":{"uid":20001},"audience":0,"content":"hi"}})"));
    EXPECT_EQ(ChatPanel::WorldCount(), 0u) << "the chat panel, never set up here, drops pushed messages";

    // Box 9001 is the record's first order. This push is applied at home in the same way as during
    // a visit.
    ASSERT_TRUE(Push(329, R"({"boxid":9001,"helper":{"uid":20003}})"));
    EXPECT_EQ(UserInfo::GetBoatorderdata()->orders[0]->state, 3);

    ASSERT_TRUE(Push(334, R"({"opencount":1})"));
    EXPECT_EQ(UserInfo::GetRoadsideShopdData()->roadsideshop.back()->type, 4);

    // Two shelves from the record and one from the push just above. The next push lists a single
    // shelf, so applying it would show as a change of size.
    const auto shelves = UserInfo::GetRoadsideShopdData()->roadsideshop.size();
    ASSERT_TRUE(Push(341, R"({"roadsideshop":[{"id":1,"type":1}]})"));
    EXPECT_EQ(UserInfo::GetRoadsideShopdData()->roadsideshop.size(), shelves) << "at home the push changes nothing";

    // Remembers the last frame before the push, so that only a community request sent after it can
    // end the wait below.
    const long before = server.Frames().empty() ? 0 : server.Frames().back().seq;
    ASSERT_TRUE(Push(352, R"({"event":{"id":1,"event_type":2}})"));
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& f : server.Frames(before))
            if (f.id == farm_pb::cmdCommunityReq && f.json.find("\"cmd\":1") != std::string::npos) return true;
        return false;
    })) << "a community push loads the community again";

    // The top-up reward page is not built yet: the HUD asks for it with the offer as page data.
    ASSERT_TRUE(Push(353, R"({"id":3})"));
    EXPECT_TRUE(PlatformLog::Contains("show page error with :TopUpRewardView"));
}

TEST_F(LoopbackFarm, RepliesCompleteTheActionTheirRequestNamed) {
    // Two revivals in flight: each reply acts on the tree its own request named.
    const std::int64_t a = UserInfo::GetOpIndex(), b = UserInfo::GetOpIndex();
    // Both requests are sent before the loop runs, so both are waiting when the first reply is
    // handled. Exchange is told to wait for two replies.
    ASSERT_TRUE(Exchange(farm_pb::cmdFruitTreeHelpReviveRsp, [&] {
        Network::FruitTreeHelpReviveReq(a, 701, 20001);
        Network::FruitTreeHelpReviveReq(b, 702, 20001);
    }, 2));
    const auto& lines = PlatformLog::Captured();
    std::vector<std::string> trees;
    for (const auto& l : lines)
        if (l.text.find("HelpReviveTreeSuccess(") != std::string::npos) trees.push_back(l.text);
    // The log keeps the order in which the replies were handled: 701, then 702. A handler that
    // remembered just the latest request would log 702 twice, which the count alone would not
    // show.
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_NE(trees[0].find("(701)"), std::string::npos);
    EXPECT_NE(trees[1].find("(702)"), std::string::npos);

    // The rename stores the name that was sent.
    for (const char* name : {"Windmill Hill", "Clover Field"}) {
        // Done with two names in turn, so that a name kept from the first rename would be found in
        // the second round.
        ASSERT_TRUE(Exchange(farm_pb::cmdModifyFarmNameRsp, [&] { Network::ModifyFarmNameReq(name); }));
        EXPECT_EQ(UserInfo::GetUserBaseData()->farmname, name);
    }

    // The community window completes the kick of the member it named (in the player's community;
    // its founding is followed by the server's notice and the reload that it causes).
    Network::CommunityReqData create;
    create.name = "Green";
    ASSERT_TRUE(Exchange(farm_pb::cmdCommunityRsp, [&] { Network::CommunityReq(2, create); }, 2));
    Network::CommunityReqData kick;
    kick.uid = 20001;
    // The uid checked in the log is the one in the request, which shows that the reply was matched
    // to the member being kicked.
    ASSERT_TRUE(Exchange(farm_pb::cmdCommunityRsp, [&] { Network::CommunityReq(9, kick); }));
    EXPECT_TRUE(PlatformLog::Contains("CommunityWindow.KickRefresh(20001)"));
    EXPECT_EQ(Network::NotesInFlight(), 0u);
}

TEST_F(LoopbackFarm, ALostReplyLeavesTheLaterRepliesToTheirOwnRequests) {
    const UserDataPtr own = UserInfo::GetUserData();
    // The own ship look-up goes unanswered; the visit's reply shows it lost, so the friend's
    // ship, asked for next, goes into the friend's record and the own ship stays.
    SendUnanswered(farm_pb::cmdLookupBoatorderdataRsp, [] { Network::LookupBoatorderdataReq(kOwnUid); });
    ASSERT_TRUE(Exchange(farm_pb::cmdLookupOtherdataRsp, [] { CommonUtils::VisitOtherFarm(20001); }));
    const UserDataPtr friendFarm = UserInfo::GetCurUserData();
    // If the visit had failed to switch records, both names would mean one object and the
    // comparisons below would prove nothing.
    ASSERT_NE(friendFarm, own);
    ASSERT_TRUE(Exchange(farm_pb::cmdLookupBoatorderdataRsp, [] { Network::LookupBoatorderdataReq(20001); }));
    // If what was noted for the lost look-up were still first in line, the reply for 20001 would
    // be taken as the answer about the own uid. The own ship would then have the three boxes that
    // belong in the friend's record.
    ASSERT_EQ(own->boatorderdata->orders.size(), 2u) << "the friend's ship went into the own record";
    EXPECT_EQ(own->boatorderdata->orders.front()->objid, 9001);
    EXPECT_EQ(friendFarm->boatorderdata->orders.size(), 3u);

    // A lost revival reply: the two helps after it still complete their own trees.
    SendUnanswered(farm_pb::cmdFruitTreeHelpReviveRsp, [] { Network::FruitTreeHelpReviveReq(UserInfo::GetOpIndex(), 700, 20001); });
    PlatformLog::ClearCaptured();
    ASSERT_TRUE(Exchange(farm_pb::cmdFruitTreeHelpReviveRsp, [] {
        Network::FruitTreeHelpReviveReq(UserInfo::GetOpIndex(), 701, 20001);
        Network::FruitTreeHelpReviveReq(UserInfo::GetOpIndex(), 702, 20001);
    }, 2));
    EXPECT_FALSE(PlatformLog::Contains("HelpReviveTreeSuccess(700)"));
    EXPECT_TRUE(PlatformLog::Contains("HelpReviveTreeSuccess(701)"));
    EXPECT_TRUE(PlatformLog::Contains("HelpReviveTreeSuccess(702)"));
    EXPECT_EQ(Network::NotesInFlight(), 0u);
}

TEST_F(LoopbackFarm, RepliesWithoutAnIndexCompleteTheirOwnRequestAfterALostOne) {
    // Each request is sent twice: the first reply is swallowed, another exchange follows, and
    // the second reply must complete the second request.
    using namespace Network;
    // One kind of request whose reply is matched without an operation index. The two calls of send
    // must use different values, or the log could not tell which request was completed.
    struct Case {
        std::uint16_t replyId;
        std::function<void(int which)> send;  // which: 0 the lost request, 1 the answered one
        std::string completed;  // what the answered request's completion logs
    };
    const std::string own = std::to_string(kOwnUid);
    // The server's own ship: its boxes are the ones it loads.
    ASSERT_TRUE(Exchange(farm_pb::cmdLookupBoatorderdataRsp, [] { LookupBoatorderdataReq(kOwnUid); }));
    std::vector<std::int64_t> box;
    for (const auto& b : UserInfo::GetUserData()->boatorderdata->orders) box.push_back(b->objid);
    ASSERT_EQ(box.size(), 3u);
    // The argument w is 0 for the lost request and 1 for the answered one. ModifyIconReq(7 + w)
    // sends 7 and then 8, so "ChangPlayerIcon(8)" shows that the second was completed. The first
    // row's text has no name in it, which is why the stored farm name is checked after the loop.
    const std::vector<Case> cases = {
        {311, [](int w) { ModifyFarmNameReq(w ? "Clover Field" : "Lost Name"); }, "UpdateNameWindow.ChangPlayerName"},
        {313, [](int w) { ModifyIconReq(7 + w); }, "ChangPlayerIcon(8)"},
        {322, [&](int w) { BoatLoadgoodsReq(kOwnUid, w ? box[1] : box[0]); }, "UpdateItem(2, " + own + ", " + std::to_string(box[1]) + ")"},
        {324, [&](int w) { BoatAskHelpReqobjid(w ? box[2] : box[0]); }, "UpdateItem(1, " + own + ", " + std::to_string(box[2]) + ")"},
        {252, [](int w) { SocialOpReq(15, 20001 + w); }, "FriendUpdate(16, 20002)"},
        {259, [](int w) { ModifySellgoodsReq(1 + w, 1 + w); }, "GoodsChangUpdate(2, 2)"},
        {274, [](int w) { PhoneboothEndOrderReq(8001 + w); }, "EndOrderUpdate(8002)"},
        {276, [](int w) { PhoneboothHelpeReq(20001, 8101 + w); }, "AssistFriendUpdate(20001, 8102)"},
        {351, [](int w) {
             CommunityReqData d;
             d.uid = 30000 + w;
             CommunityReq(9, d);
         }, "KickRefresh(30001)"},
    };
    CommunityReqData create;
    create.name = "Green";  // the kicks are the player's community's (founding, notice, reload)
    ASSERT_TRUE(Exchange(farm_pb::cmdCommunityRsp, [&] { CommunityReq(2, create); }, 2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replyId);
        SendUnanswered(c.replyId, [&] { c.send(0); });
        // The reply to this unrelated, later request is what shows that the earlier one was lost.
        // Its own kind of reply is not in the table, so it cannot complete a row by accident.
        ASSERT_TRUE(Exchange(farm_pb::cmdHarvestCropsRsp, [] { HarvestCropsReq(UserInfo::GetOpIndex(), 500); }));
        PlatformLog::ClearCaptured();
        ASSERT_TRUE(Exchange(c.replyId, [&] { c.send(1); }));
        EXPECT_TRUE(PlatformLog::Contains(c.completed));
        // Checked after each row: a note left behind by the lost request would otherwise be
        // carried into the next row.
        EXPECT_EQ(NotesInFlight(), 0u);
    }
    EXPECT_EQ(UserInfo::GetUserBaseData()->farmname, "Clover Field");
}

TEST_F(LoopbackFarm, ABoothListingLostWithItsConnectionIsNotGivenToTheNextReply) {
    // Amount 3 and price 7 differ from the 5 and 9 posted later, so the stored item shows which
    // listing the reply was given.
    const TempGoodsData lost{2201001, 3, 7, 0, 0, 0};
    SendUnanswered(farm_pb::cmdPhoneboothStartBuyingRsp, [&] {
        UserInfo::SaveTempGoodsData(lost);
        Network::PhoneboothStartBuyingReq(lost);
    });
    // The server closes the connection while the request is unanswered. The client must have
    // noticed before it connects again, or the wait for a connection could be satisfied by the old
    // one.
    server.Control("drop");
    ASSERT_TRUE(PumpUntil([] { return !SocketService::IsConnected(); }));
    SocketService::Connect("127.0.0.1", static_cast<std::uint16_t>(server.GamePort()));
    ASSERT_TRUE(PumpUntil([] { return SocketService::IsConnected(); }));
    HostLoop::StepFrames(1);

    const TempGoodsData posted{2201001, 5, 9, 0, 0, 0};
    // Saved before sending, as the lost one was. At this point a pending list that had kept the
    // lost listing would have it ahead of this one.
    UserInfo::SaveTempGoodsData(posted);
    ASSERT_TRUE(Exchange(farm_pb::cmdPhoneboothStartBuyingRsp, [&] { Network::PhoneboothStartBuyingReq(posted); }));
    const auto& items = UserInfo::GetPhoneboothdata()->items;
    // One item from the own record, 8001, and the new one after it. The lost listing must not
    // appear as a third.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.back()->amount, 5);
    EXPECT_EQ(items.back()->price, 9);
    EXPECT_EQ(items.back()->state, 1);
    EXPECT_EQ(UserInfo::PendingBoothListings(), 0u);
    EXPECT_EQ(Network::RequestsInFlight(), 0u);
}

TEST_F(LoopbackFarm, ACommunityLoadWithoutACommunityAfterAKickLeavesThePlayerInNone) {
    Network::CommunityReqData create;
    create.name = "Green";
    // The founding's reply, then the reload that the server's notice of it causes.
    ASSERT_TRUE(Exchange(farm_pb::cmdCommunityRsp, [&] { Network::CommunityReq(2, create); }, 2));
    // Being in a community is confirmed first; otherwise the 0 and the empty list at the end could
    // have been there all along.
    ASSERT_NE(UserInfo::GetUserBaseData()->communityId, 0);
    ASSERT_FALSE(UserInfo::GetCommunityInfo().members.empty());
    // The kick arrives as a community push; the load it causes finds the player in none.
    ASSERT_TRUE(Exchange(farm_pb::cmdCommunityRsp, [&] {
        server.Control("send?id=352", R"({"event":{"id":9,"event_type":8,"uid":100001}})");
    }));
    EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 0);
    EXPECT_TRUE(UserInfo::GetCommunityInfo().members.empty());
}

TEST_F(LoopbackFarm, BuildersPutTheirArgumentsIntoTheRightFields) {
    using namespace Network;
    // A builder call, the request id it should send, and the exact JSON of the request as the
    // server reports it. Comparing the whole text also catches a field that should not have been
    // sent.
    struct Case {
        std::function<void()> send;
        int id;
        std::string json;
    };
    CommunityReqData create;
    create.name = "Green";
    create.desc = "d";
    // 0x102 is 258 in the expected JSON. A value above 255 shows that the badge is not cut down to
    // one byte on its way.
    create.badge = 0x102;
    create.language = 2;
    create.jointype = 1;
    create.levellimit = 5;
    CommunityReqData named;
    named.name = "x";
    CommunityReqData appoint;
    appoint.uid = 7;
    appoint.type = 4;
    // Some rows check that an argument is left out: command 2 drops the uid 42 and command 16
    // drops the name, while command 11 puts the same 42 into blacklistReq. The command number
    // decides which field is filled, if any.
    const std::vector<Case> cases = {
        {[] { SocialOpReq(3); }, 251, R"({"cmd":3})"},
        {[] { SocialOpReq(3, "sunny"); }, 251, R"({"cmd":3,"searchuserReq":"sunny"})"},
        {[] { SocialOpReq(2, 42); }, 251, R"({"cmd":2})"},
        {[] { SocialOpReq(11, 42); }, 251, R"({"cmd":11,"blacklistReq":42})"},
        {[] { CommunityReq(10); }, 350, R"({"cmd":10})"},
        {[&] { CommunityReq(16, named); }, 350, R"({"cmd":16})"},
        {[&] { CommunityReq(2, create); }, 350,
         R"({"cmd":2,"createReq":{"name":"Green","desc":"d","badge":258,"language":2,"jointype":1,"levellimit":5}})"},
        {[&] { CommunityReq(13, appoint); }, 350, R"({"cmd":13,"appointReq":{"uid":7,"type":4}})"},
        {[] { UpdateTutorialdataReq(3, 2); }, 335, R"({"node":{"id":3,"index":2}})"},
        {[] { BoatAskHelpReqobjid(77); }, 323, R"({"objid":77})"},
        {[] { BoatPointTopRankReq(1); }, 348, R"({"type":1})"},
        {[] { ModifySellgoodsReq(2, 1); }, 258, R"({"shelfid":2,"modtype":1})"},
        {[] { AddMaterialReq("10002|10000"); }, 1, R"({"materials":"10002|10000"})"},
        {[] { BoatRequestLeaveReq(); }, 325, "{}"},
    };
    for (const auto& c : cases) {
        const long before = server.Frames().empty() ? 0 : server.Frames().back().seq;
        c.send();
        std::string got;
        // Keeps the loop running until the server has a new frame, then takes the first one. The
        // id is checked inside, but the JSON is copied to got because the frame list ends with the
        // lambda. A request sent from elsewhere in this time would be taken for the builder's.
        ASSERT_TRUE(PumpUntil([&] {
            auto frames = server.Frames(before);
            if (frames.empty()) return false;
            EXPECT_EQ(frames.front().id, c.id);
            got = frames.front().json;
            return true;
        }));
        EXPECT_EQ(got, c.json) << c.id;
    }
}

TEST_F(LoopbackFarm, FriendRepliesAndPushesStepTheRelationListsForThePlayerNamed) {
    ASSERT_TRUE(Exchange(farm_pb::cmdSocialOpRsp, [] { Network::SocialOpReq(1); }));
    ASSERT_NE(FriendInfo::GetFormalList(), nullptr);
    EXPECT_NE(FriendInfo::GetFriendInfo(4, 20001), nullptr) << "the full load of the friend lists";

    ASSERT_TRUE(Push(253, R"({"cmd":19,"adduserReq":{"type":2,"ubase":{"uid":40001,"farmname":"New"}}})"));
    // The pushed request must be in list 2 before it is accepted; the checks below then show it
    // leaving that list and entering list 4.
    ASSERT_NE(FriendInfo::GetFriendInfo(2, 40001), nullptr);
    // Accepting: the reply (8) moves the player the request named from the requests to the friends.
    ASSERT_TRUE(Exchange(farm_pb::cmdSocialOpRsp, [] { Network::SocialOpReq(7, 40001); }));
    EXPECT_EQ(FriendInfo::GetFriendInfo(2, 40001), nullptr);
    EXPECT_NE(FriendInfo::GetFriendInfo(4, 40001), nullptr);

    // A search that finds nobody empties the search list.
    ASSERT_TRUE(Exchange(farm_pb::cmdSocialOpRsp, [] { Network::SocialOpReq(3, "someone"); }));
    // The first search has to produce a list, so that the null after the second one means it was
    // emptied and not that it was never filled.
    ASSERT_NE(FriendInfo::GetSearchList(), nullptr);
    ASSERT_TRUE(Exchange(farm_pb::cmdSocialOpRsp, [] { Network::SocialOpReq(3, ""); }));
    EXPECT_EQ(FriendInfo::GetSearchList(), nullptr);

    // A pushed friend event and where to look afterwards: present tells whether uid should be in
    // the list numbered type once the push has been handled.
    struct PushCase {
        const char* json;
        std::int64_t type, uid;
        bool present;
    };
    // The rows depend on their order. Player 40001, accepted above, stays a friend through the
    // first two pushes, enters list 5 with the third and leaves it with the fourth. Player 20001
    // comes from the full load at the start and is removed by the last.
    const PushCase pushes[] = {
        {R"({"cmd":20,"agreeuserReq":0})", 4, 40001, true},    // uid 0: nothing
        {R"({"cmd":27,"removeReq":40001})", 4, 40001, true},   // not a friend push
        {R"({"cmd":22,"blacklistReq":40001})", 5, 40001, true},  // a friend blacklisted the player
        {R"({"cmd":25,"removeblackReq":40001})", 5, 40001, false},
        {R"({"cmd":24,"removeReq":20001})", 4, 20001, false},
    };
    for (const auto& p : pushes) {
        SCOPED_TRACE(p.json);
        ASSERT_TRUE(Push(253, p.json));
        EXPECT_EQ(FriendInfo::GetFriendInfo(p.type, p.uid) != nullptr, p.present);
    }
}

// --- without the server: payloads handed to the handlers directly ------------------------------

TEST(NetworkHandlers, AMalformedPayloadOfEveryReplyAndPushIsLoggedAndDropped) {
    PlatformLog::SetEcho(false);
    PlatformLog::StartCapture();
    // No server and no fixture here, so the record the handlers work on is decoded by hand.
    ASSERT_NE(UserInfo::DecodeMyselfUserData(OwnRecord()), nullptr);
    Network::Start();
    // Goes through the table itself, so a newly added message is covered without a change here.
    for (const auto& row : Network::DispatchTable()) {
        SCOPED_TRACE(row.name);
        PlatformLog::ClearCaptured();
        // The second byte announces 127 bytes where one follows, so parsing fails whatever fields
        // the message has, and one payload serves for all rows.
        MessageBuffer broken(std::string("\x0a\x7f\x01", 3));  // a length past the end
        Network::OnSocket(row.id, broken);
        EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, std::string("unreadable farm_pb.") + row.name));
        // Other than errors, the one line allowed is the remark that a reply answers no request,
        // which is to be expected because nothing was sent. Any other line would mean that a
        // handler went on after the failed parse.
        for (const auto& line : PlatformLog::Captured())
            EXPECT_TRUE(line.level == PlatformLog::Level::Error || line.text.find("answers no request") != std::string::npos)
                << line.text;
    }
    // The replies that can switch farms were among the rows; an unreadable one must not have
    // changed which farm is shown.
    EXPECT_TRUE(UserInfo::IsHomeFarm());
    PlatformLog::StopCapture();
}

TEST(NetworkHandlers, StartRegistersAHandlerForEveryRowOfTheDispatchTable) {
    Network::Start();
    int rows = 0;
    for (const auto& row : Network::DispatchTable()) {
        ++rows;
        EXPECT_NE(row.handler, nullptr) << row.name;
        // Exactly one listener: with none the message would be lost, and with two it would be
        // handled twice.
        EXPECT_EQ(EventHub::ListenerCount(MessageTable::MessageEventName(row.id)), 1u) << row.name;
    }
    // Pins the number of messages handled, so adding or removing a row has to be confirmed here.
    EXPECT_EQ(rows, 73);
}

TEST(NetworkHandlers, AnEchoedIndexOfZeroBindsNothing) {
    PlatformLog::SetEcho(false);
    PlatformLog::StartCapture();
    Network::Start();
    // Serializes a message and gives it to the socket entry point, so the payload is parsed as a
    // received one would be. This allows replies that the server, which echoes the index it was
    // sent, would not produce.
    auto deliver = [](std::uint16_t id, const google::protobuf::MessageLite& m) {
        MessageBuffer buf(m.SerializeAsString());
        Network::OnSocket(id, buf);
    };
    farm_pb::PlaceHabitatRsp place;  // index absent: reads as 0
    place.set_result(0);
    // An id is set, so a binding could be made and logged if the missing index were not refused.
    place.set_id(55);
    deliver(204, place);
    // The result is left unset and reads as 0, so it is the index of -3 that stops this binding,
    // not an error code.
    farm_pb::PlaceAdorningRsp deco;
    deco.set_index(-3);
    deco.set_objid(56);
    deliver(331, deco);
    farm_pb::PlantCropsRsp crop;  // a matching index but no extra reward: nothing to bind
    crop.set_index(9);
    deliver(206, crop);
    // The prefix matches a call to any ModelCtrl method, so one check covers all three replies
    // above.
    EXPECT_FALSE(PlatformLog::Contains("ModelCtrl."));
    EXPECT_TRUE(PlatformLog::Contains("echoed operation index 0; it binds nothing"));
    EXPECT_TRUE(PlatformLog::Contains("echoed operation index -3; it binds nothing"));

    // The counterpart: the same kind of reply with a usable index does log its binding. Without
    // it, the check for no binding could pass simply because nothing is ever logged.
    farm_pb::PlaceHabitatRsp bound;
    bound.set_index(12);
    bound.set_id(57);
    deliver(204, bound);
    EXPECT_TRUE(PlatformLog::Contains("ModelCtrl.SetHabitatSerIdByIndex(12, 57)"));
    PlatformLog::StopCapture();
}
