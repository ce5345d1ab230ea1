/*
 * SetUp fixes the clock, loads small tables and texts, loads the screen modules and connects the
 * client to a recording peer, in that order. A test then builds a player record, installs it
 * through the same decoding that server data takes, opens a screen and checks requests at the peer
 * or state in UserInfo. Replies can be injected directly with Receive or come from a real loopback
 * server after ConnectToServer. The tables and records fit each other: records are at level 5 and
 * storage level 1, which are the rows loaded here. TearDown undoes the shared static state so that
 * no test sees another's friends, clock or connection.
 */
#include "Support/TradingFixture.h"

#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ItemInfo.h"
#include "Data/RoadsideShopInfo.h"
#include "Data/StorageInfo.h"
#include "Data/UserLevelInfo.h"
#include "Logic/Game.h"
#include "Logic/Network.h"
#include "Support/LoopbackFixture.h"
#include "Support/LoopbackPeer.h"
#include "Support/PlayerState.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "View/RoadsideStallWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "platform/MessageBuffer.h"
#include "platform/SocketService.h"

namespace {

constexpr double kWaitSeconds = 5;  // the longest a wait for the peer or the server runs

}  // namespace

void TradingFixture::SetUp() {
    PopupFixture::SetUp();
    SetClock(kNow);
    // Each table load is a fatal assertion, so a text that no longer parses ends the setup here
    // and not in some later check on a screen. Of the goods below, milk opens at level 30 and so
    // stays locked for the level 5 player, while wheat, egg and gem are open.
    ASSERT_TRUE(RoadsideShopInfo::LoadText(R"([
        {"key": "adtime:i", "value": 3600}, {"key": "adcdtime:i", "value": 300},
        {"key": "delshopcost", "value": "10001|2"}, {"key": "openslot", "value": "10|20|40|80"},
        {"key": "friends_add_shop_num:i", "value": 5}])"));
    ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"phonebooth_cd_duration": 600, "system_npc_id": 100000,
        "clear_cd_diamond": "0|60|1|1;60|600|0.5|61"})"));
    ASSERT_TRUE(UserLevelInfo::LoadText(R"([{"id": 5, "exp": 100, "phonebooth_slot_num": 3}])"));
    ASSERT_TRUE(StorageInfo::LoadText(R"([{"id": 1, "slot": 100, "consume": ""}])"));
    ASSERT_TRUE(ItemInfo::LoadText(R"([
        {"id": 10001, "type": "10", "name": "diamond"},
        {"id": 10002, "type": "10", "name": "gold", "buy_price": 0.01},
        {"id": 2201001, "type": "2201", "name": "wheat", "open_level": 1, "buy_price": 1, "sell_price_min": 5, "sell_price_max": 2000},
        {"id": 3101001, "type": "3101", "name": "egg", "open_level": 2, "buy_price": 2, "sell_price_min": 10, "sell_price_max": 40},
        {"id": 3101002, "type": "3101", "name": "milk", "open_level": 30, "buy_price": 2, "sell_price_min": 10, "sell_price_max": 40},
        {"id": 3108001, "type": "3108", "name": "gem", "open_level": 3, "buy_price": 5, "sell_price_min": 50, "sell_price_max": 90}])"));
    PlayerState::LoadTexts({{"roadsidestall_title", "{0}'s stall"}, {"roadsidestall_level_unlock", "Level {0}"},
                            {"roadsidestall_friend_add_slot", "Invite {0}"}, {"roadsidestall_advertisement_time", "{0} h"},
                            {"roadsidestall_cd", "Next in "}, {"roadsidestall_chang_goods", "Change"},
                            {"cd_time_sec", "{0}s"}, {"cd_time_min_sec", "{0}m{1}s"}, {"goodsupwindow_title", "{0}/{1}"},
                            {"goodsupwindow_up", "List"}, {"telephonebooth_send_order", "Post"},
                            {"telephonebooth_invalid", "Expired"}, {"telephonebooth_finish", "Done"},
                            {"telephonebooth_own_desc", "Mine"}, {"telephonebooth_other_desc", "Other"},
                            {"error_warehouse_spillover", "Full"}, {"guide_desc_26", "Guide first"},
                            {"dialog_roadsidestall_open_slot_message", "Pay {0}?"}});
    Game::LoadScreenModules();  // the screens know each other by page name
    Network::Start();
    peer = std::make_unique<RecordingPeer>();
    ASSERT_TRUE(peer->ConnectClient());
}

void TradingFixture::TearDown() {
    // The client's socket is reset before the peer it is connected to is destroyed, and the base
    // fixture goes last because it was set up first.
    SocketService::Reset();
    peer.reset();
    FriendInfo::Clear();
    PlayerState::Clear();
    TimerCtrl::Reset();
    PopupFixture::TearDown();
}

bool TradingFixture::RunUntil(const std::function<bool()>& done) { return testsupport::PumpUntil(done, kWaitSeconds); }

bool TradingFixture::Await(std::uint16_t replyId, const std::function<void()>& act) {
    return testsupport::AwaitReply(replyId, act, 1, kWaitSeconds);
}

::testing::AssertionResult TradingFixture::ConnectToServer(const TestServerProcess& server) {
    // The old connection is dropped first. The recording peer object itself stays, so frames it
    // received earlier can still be read, but new requests go to the server.
    SocketService::Reset();
    return testsupport::ConnectToServer(server, kWaitSeconds);
}

// The message is serialized and handed straight to the network handler, with no socket or loop in
// between, so its effects are in place when the call returns.
void TradingFixture::Receive(std::uint16_t id, const google::protobuf::MessageLite& message) {
    MessageBuffer buf(message.SerializeAsString());
    Network::OnSocket(id, buf);
}

void TradingFixture::SetClock(std::int64_t seconds) { TimerCtrl::SetCurTime(seconds); }

// Builds a farm record with one shelf per spec, and the shelf count is taken from the list's size.
// The own uid is named "Home" and another is named after its number, for example "Farm 20001". The
// ids and times are narrowed to 32 bits for the message, so values given here must fit.
farm_pb::userdata TradingFixture::Record(std::int64_t uid, const std::vector<ShelfSpec>& shelves, std::int64_t lastadtime) {
    farm_pb::userdata u;
    auto* base = u.mutable_base();
    base->set_uid(static_cast<std::int32_t>(uid));
    base->set_level(5);
    base->set_iconid(3);
    base->set_farmname(uid == kOwnUid ? "Home" : "Farm " + std::to_string(uid));
    auto* shop = u.mutable_farmdata()->mutable_roadsideshop();
    shop->set_shelves(static_cast<std::int32_t>(shelves.size()));
    shop->set_lastadtime(static_cast<std::int32_t>(lastadtime));
    for (const ShelfSpec& s : shelves) {
        auto* shelf = shop->add_roadsideshop();
        shelf->set_id(static_cast<std::int32_t>(s.id));
        shelf->set_type(static_cast<std::int32_t>(s.type));
        // An idle shelf keeps its id and type but gets no item message at all, which is different
        // from an item with zero fields.
        if (s.itemid == 0) continue;
        auto* item = shelf->mutable_item();
        // Without an explicit object id the item gets 7000 plus the shelf id, so the goods on
        // shelf 3 are object 7003 and ids differ between shelves.
        item->set_objid(static_cast<std::int32_t>(s.objId ? s.objId : 7000 + s.id));
        item->set_itemid(static_cast<std::int32_t>(s.itemid));
        item->set_amount(static_cast<std::int32_t>(s.amount));
        item->set_price(static_cast<std::int32_t>(s.price));
        item->set_state(static_cast<std::int32_t>(s.state));
        item->set_adtime(static_cast<std::int32_t>(s.adtime));
        // State 2 is a sold item, so it alone carries a buyer. The buyer's uid 20009 is also that
        // of the ninth friend SetFriends makes, when it makes that many.
        if (s.state == 2) {
            item->mutable_buyer()->set_uid(20009);
            item->mutable_buyer()->set_farmname("Buyer");
            item->mutable_buyer()->set_level(12);
        }
    }
    return u;
}

farm_pb::userdata TradingFixture::OwnRecord(const std::vector<std::pair<std::int64_t, std::int64_t>>& backpack,
                                            const std::vector<ShelfSpec>& shelves, const std::vector<RequestSpec>& requests,
                                            std::int64_t lastadtime) {
    farm_pb::userdata u = Record(kOwnUid, shelves, lastadtime);
    auto* bag = u.mutable_backpack();
    bag->set_level(1);
    for (auto [item, amount] : backpack) {
        auto* e = bag->add_backpack();
        e->set_itemid(static_cast<std::int32_t>(item));
        e->set_amount(static_cast<std::int32_t>(amount));
    }
    for (const RequestSpec& r : requests) {
        auto* i = u.mutable_phoneboothdata()->add_items();
        i->set_objid(static_cast<std::int32_t>(r.objId));
        i->set_itemid(static_cast<std::int32_t>(r.itemid));
        i->set_amount(static_cast<std::int32_t>(r.amount));
        i->set_price(static_cast<std::int32_t>(r.price));
        i->set_addtime(static_cast<std::int32_t>(r.addtime));
        i->set_state(static_cast<std::int32_t>(r.state));
        i->set_helperuid(static_cast<std::int32_t>(r.helperuid));
    }
    // The reward stage at step 1 is what IsTutorialEnd looks for, so screens that are gated by the
    // guide are open for this player.
    auto* tut = u.mutable_tutorialdata()->add_nodes();
    tut->set_id(static_cast<std::int32_t>(TutorialIndex::TutorialReward));
    tut->set_index(1);
    return u;
}

void TradingFixture::InstallOwn(const std::vector<std::pair<std::int64_t, std::int64_t>>& backpack,
                                const std::vector<ShelfSpec>& shelves, const std::vector<RequestSpec>& requests,
                                std::int64_t lastadtime) {
    // The fatal assertion leaves only this helper, so a test that goes on after a failed decode
    // still has whatever own record was there before.
    ASSERT_NE(UserInfo::DecodeMyselfUserData(OwnRecord(backpack, shelves, requests, lastadtime)), nullptr);
}

UserDataPtr TradingFixture::Visit(std::int64_t uid, const std::vector<ShelfSpec>& shelves) {
    // Decoding alone does not change what is on screen; the second call makes this record the
    // current farm. The returned pointer lets the test compare or change the same record.
    UserDataPtr record = UserInfo::DecodeUserData(Record(uid, shelves));
    UserInfo::SetCurUserData(record);
    return record;
}

void TradingFixture::SetFriends(int n) {
    for (int i = 1; i <= n; ++i) {
        // Type 4 files the entry among the formal friends. Friend 3, for example, has uid 20003
        // and level 13, so both order and level can be told from the number. Entries are added to
        // what the list already holds.
        FriendEntry e;
        e.type = 4;
        e.ubase.uid = 20000 + i;
        e.ubase.farmname = "Friend " + std::to_string(i);
        e.ubase.level = 10 + i;
        e.ubase.iconid = 4;
        FriendInfo::AddFriend(e);
    }
}

void TradingFixture::ShowStall() {
    UIPage::ShowPage(RoadsideStallWindow::kPageName, &RoadsideStallWindow::LoadFinish);
    Advance(0.4);
}

void TradingFixture::ShowBooth() {
    UIPage::ShowPage(TelephoneBoothWindow::kPageName, &TelephoneBoothWindow::LoadFinish);
    Advance(0.4);
}

RoadsideShelf* TradingFixture::OwnShelf(std::int64_t id) {
    // The search goes by shelf id, not by position, and in the own farm even while another farm is
    // on screen. A missing shelf gives null.
    for (auto& s : UserInfo::GetFarmData()->roadsideshop.roadsideshop)
        if (s->id == id) return s.get();
    return nullptr;
}

std::int64_t TradingFixture::Amount(std::int64_t item) { return UserInfo::GetAmountInBackpack(item); }

bool TradingFixture::Grey(const std::string& path) {
    SceneObject* n = Node(path);
    // A path that finds no node, or a node without an image, answers false just as an image
    // without a material does, so a false result does not prove that the node exists.
    const Image* img = n ? n->GetComponent<Image>() : nullptr;
    return img && !img->material.empty();
}
