/*
 * Builds sample content for the loopback server's replies and pushes. FillReply and SamplePush
 * each switch on a message id, cast the generic message to the type paired with that id and fill
 * it through small shared helpers. Fruit trees, buyers and the own ship live behind pointers in
 * ReplyContext, so one request changes what later ones are told; with a null pointer nothing is
 * remembered. Seed and SeedShip give the trees and the ship their starting state and overwrite
 * what was kept, so they belong before the first request that reads it.
 */
#include "ReplyContent.h"

#include <string>
#include <utility>

#include "Common/farm_pb.h"

namespace TestServer {

namespace {

using I32 = std::int32_t;
// Ids, uids and times are held in 64 bits and narrowed here for the message fields. The cast
// checks nothing: a value above 2147483647 would come out as a different number, so object ids and
// seconds have to stay within the signed 32-bit range.
constexpr I32 N(std::int64_t v) { return static_cast<I32>(v); }

void Material(farm_pb::material* m, std::uint32_t item, std::uint32_t amount) {
    m->set_itemid(item);
    m->set_amount(amount);
}

// Draws a fresh object id on every call, so two orders with the same `orderid` still differ in
// their id. Materials and rewards are appended, so `o` has to be a newly added item or the lists
// would grow.
void Order(farm_pb::orderitem* o, const ReplyContext& ctx, int orderid) {
    o->set_id(N(ctx.newObjId()));
    o->set_orderid(orderid);
    o->set_starttime(0);
    Material(o->add_materials(), 2201001, 3);
    Material(o->add_rewards(), 10002, 120);
    Material(o->add_rewards(), 10003, 15);
}

// The next spare order that a delivery or give-up brings: no object id until it takes a slot.
void SpareOrder(farm_pb::orderitem* o, int orderid) {
    o->set_orderid(orderid);
    o->set_starttime(0);
    Material(o->add_materials(), 2201001, 2);
    Material(o->add_rewards(), 10002, 80);
}

// Writes a nonzero item and the current time, the two values by which FruitTrees::Seed tells a
// fruit still hanging from a picked one.
void Fruit(farm_pb::building* b, const ReplyContext& ctx, int item) {
    b->set_objid(N(ctx.newObjId()));
    b->set_buildingid(item);
    b->set_buildtime(N(ctx.now));
}

void Base(farm_pb::userbase* u, std::int64_t uid, const std::string& name, int level) {
    u->set_uid(N(uid));
    u->set_level(level);
    u->set_iconid(3);
    u->set_farmname(name);
}

// The friend's farm objects: two fields (one with a growing wheat crop), a pen with two
// chickens, an apple tree with two fruits, a withered apple tree (every fruit of its last stage
// picked) whose owner asks for help to revive it, and a decoration.
void FriendFarmObjects(farm_pb::farmdata& farm, const ReplyContext& ctx) {
    // Adds a building with its own new object id and returns it, so that crops, animals or fruits
    // can be hung on it. The pointer stays valid while more buildings are added, because a
    // repeated message field holds its elements by pointer.
    auto place = [&](std::int64_t id, int x, int y, std::int64_t buildtime) {
        auto* b = farm.add_buildings();
        b->mutable_base()->set_objid(N(ctx.newObjId()));
        b->mutable_base()->set_buildingid(N(id));
        b->mutable_base()->set_buildtime(N(buildtime));
        b->set_x(x);
        b->set_y(y);
        return b;
    };
    // Nests an object inside a placed building. It takes the next object id, after that of its
    // owner, since the owner has to be placed before it can be passed in.
    auto depend = [&](farm_pb::buildingObject* on, std::int64_t id, std::int64_t buildtime) {
        auto* d = on->add_buildings();
        d->set_objid(N(ctx.newObjId()));
        d->set_buildingid(N(id));
        d->set_buildtime(N(buildtime));
    };
    // The field is a day old (86400 s) and its crop 30 s old. Times are set back from `ctx.now`,
    // so the ages are the same whenever the farm is asked for.
    depend(place(2101001, 12, 8, ctx.now - 86400), 3105001, ctx.now - 30);
    place(2101001, 14, 8, ctx.now - 86400);
    farm_pb::buildingObject* pen = place(2101002, 20, 14, ctx.now - 86400);
    depend(pen, 2202001, ctx.now - 600);
    depend(pen, 2202001, ctx.now - 900);
    farm_pb::buildingObject* tree = place(2103001, 24, 0, ctx.now - 3600);
    depend(tree, 2203001, ctx.now - 1800);
    depend(tree, 2203001, ctx.now - 1800);
    farm_pb::buildingObject* withered = place(2103001, 28, 0, ctx.now - 86400);
    // Item 0 with time 0 marks a picked fruit, the same mark that Seed skips. The four entries
    // still get object ids and still count as nested buildings.
    for (int i = 0; i < 4; ++i) depend(withered, 0, 0);
    auto* help = farm.add_revivetrees();
    // The help request points to its tree by object id, so it has to be read from the placed tree;
    // a newly drawn id would match no building of this farm.
    help->set_objid(withered->base().objid());
    help->set_state(0);
    place(2104001, 10, 11, ctx.now - 86400);
}

// Appends three boxes in state 0, asking for items 3101001, 3101002 and 3101003. It does not empty
// the box list first, so a message that may already hold a ship has to go through FreshShip.
void Ship(farm_pb::boatorderdata* b, const ReplyContext& ctx, int state) {
    b->set_starttime(N(ctx.now));
    b->set_boatstate(state);
    b->set_helps(0);
    for (int i = 0; i < 3; ++i) {
        auto* box = b->add_orders();
        box->set_objid(N(ctx.newObjId()));
        box->set_state(0);
        Material(box->add_materials(), 3101001 + i, 2);
        Material(box->add_rewards(), 10002, 200);
    }
}

void FreshShip(farm_pb::boatorderdata* b, const ReplyContext& ctx, int state) {
    // Without this the three new boxes would join the old ones, making six, and fields that Ship
    // does not set would survive from the last voyage.
    b->Clear();
    Ship(b, ctx, state);
}

constexpr int kRefused = farm_pb::has_reached_the_maximum_number;
constexpr int kNoSuchBox = farm_pb::the_configuration_does_not_exist;
constexpr int kHelpLimit = 3;

// Finds a box by the object id the client was told, or gives null if none matches. The pointer
// leads into the kept ship itself, so changes through it last, and it must not be used after
// FreshShip has cleared the boxes.
farm_pb::boatorderitem* BoxOf(OwnShip& s, std::int64_t objid) {
    for (auto& box : *s.ship.mutable_orders())
        if (box.objid() == objid) return &box;
    return nullptr;
}

// The reply's result for a load or help of the own ship; the box changes on success.
int LoadBox(OwnShip& s, std::int64_t objid, const ReplyContext& ctx) {
    farm_pb::boatorderitem* box = BoxOf(s, objid);
    // A ship that is not waiting to leave answers like an unknown box, so nothing can be loaded
    // while it is at sea. AskHelp applies the same test.
    if (!box || s.ship.boatstate() != farm_pb::boat_wait_leave) return kNoSuchBox;
    if (box->state() == farm_pb::box_empty) {
        box->set_state(farm_pb::box_full);
        return 0;
    }
    // What remains besides a box waiting for help is a full one, which is refused so that a
    // repeated load changes nothing.
    if (box->state() != farm_pb::box_help) return kRefused;
    // A box that had asked for help becomes full in a separate state and records who filled it.
    // Here that is the player; the help push in SamplePush does the same with a friend.
    box->set_state(farm_pb::box_full_h);
    *box->mutable_helper() = ctx.ownBase;
    return 0;
}

int AskHelp(OwnShip& s, std::int64_t objid) {
    farm_pb::boatorderitem* box = BoxOf(s, objid);
    if (!box || s.ship.boatstate() != farm_pb::boat_wait_leave) return kNoSuchBox;
    // Only an empty box can ask, so asking twice for the same box is refused and not counted. With
    // three fresh boxes the limit is met just when all have asked; it matters for a recorded ship
    // with more boxes or a count already above 0.
    if (box->state() != farm_pb::box_empty || s.ship.helps() >= kHelpLimit) return kRefused;
    box->set_state(farm_pb::box_help);
    // The count covers requests made, not boxes still waiting: filling a box does not lower it,
    // and only a fresh ship sets it back to 0.
    s.ship.set_helps(s.ship.helps() + 1);
    return 0;
}

constexpr int kBearingStages = 3;

// A tree's stage from its fruit count, as the sample trees count (3, 4, 5).
int StageOfCount(int fruits) { return fruits >= 3 && fruits <= 5 ? fruits - 2 : 1; }

// Hangs the fruits of the tree's present stage: 3 at stage 1, 4 at stage 2, 5 at stage 3. Each
// goes both into the reply and into `unpicked`, so the ids offered to the client are exactly those
// a later pick may name.
void TreeFruits(google::protobuf::RepeatedPtrField<farm_pb::building>* out, FruitTrees::Tree& tree,
                const ReplyContext& ctx) {
    for (int i = 0; i < 2 + tree.stage; ++i) {
        auto* b = out->Add();
        Fruit(b, ctx, 2203001);
        // The id is read back from the message, after its narrowing to 32 bits, because that is
        // the value the client sees and sends in a pick.
        tree.unpicked.insert(b->objid());
    }
}

}  // namespace

// Replaces all kept trees by those of the record. The stage comes from all nested entries, picked
// ones included, while only entries with an item and a time go into `unpicked`. A tree with 4
// entries of which 1 is picked starts at stage 2 with 3 fruits left, and the third pick brings
// stage 3.
void FruitTrees::Seed(const farm_pb::farmdata& farm) {
    trees.clear();
    for (const auto& b : farm.buildings()) {
        // Integer division keeps the kind of a building: 2103001 / 1000 is 2103, so every id from
        // 2103000 to 2103999 counts as a tree.
        if (b.base().buildingid() / 1000 != 2103) continue;
        Tree& tree = trees[b.base().objid()];
        tree.stage = StageOfCount(b.buildings_size());
        for (const auto& f : b.buildings())
            if (f.buildingid() != 0 && f.buildtime() != 0) tree.unpicked.insert(f.objid());
    }
}

// The casts below are unchecked, so the caller has to pass the request and reply types that belong
// to `requestId`. Some cases also read fields of the reply, which must be filled in before the
// call. An id without a case leaves the reply as it came.
void FillReply(int requestId, const google::protobuf::Message& reqMsg, google::protobuf::Message& replyMsg,
               const ReplyContext& ctx) {
    switch (requestId) {
        case farm_pb::cmdPlantCropsReq:
            Material(static_cast<farm_pb::PlantCropsRsp&>(replyMsg).add_material(), 10003, 5);
            break;
        case farm_pb::cmdFeedingAnimalReq:
            Material(static_cast<farm_pb::FeedingAnimalRsp&>(replyMsg).add_material(), 10002, 30);
            break;
        case farm_pb::cmdProcessedTaskReq: {
            auto& r = static_cast<farm_pb::ProcessedTaskRsp&>(replyMsg);
            r.set_taskid(N(ctx.newObjId()));
            r.set_starttime(N(ctx.now));
            break;
        }
        case farm_pb::cmdRefreshOrderlistReq: {
            auto& r = static_cast<farm_pb::RefreshOrderlistRsp&>(replyMsg);
            // Order ids 1001 to 1003, each order with an object id of its own.
            for (int i = 0; i < 3; ++i) Order(r.add_orderitems(), ctx, 1001 + i);
            break;
        }
        case farm_pb::cmdDeliveryOrderReq: SpareOrder(static_cast<farm_pb::DeliveryOrderRsp&>(replyMsg).mutable_orderitem(), 5005); break;
        case farm_pb::cmdCancelOrderReq: SpareOrder(static_cast<farm_pb::CancelOrderRsp&>(replyMsg).mutable_orderitem(), 5006); break;
        case farm_pb::cmdLevelupWarehouseReq: static_cast<farm_pb::LevelupWarehouseRsp&>(replyMsg).set_level(2); break;
        case farm_pb::cmdFireOreReq: {
            auto& r = static_cast<farm_pb::FireOreRsp&>(replyMsg);
            for (int i = 0; i < 2; ++i) {
                auto* m = r.add_minerals();
                m->set_objid(N(ctx.newObjId()));
                m->set_itemid(3108001 + i);
            }
            break;
        }
        case farm_pb::cmdPlantFruitTreeReq: {
            auto& r = static_cast<farm_pb::PlantFruitTreeRsp&>(replyMsg);
            FruitTrees::Tree planted;
            TreeFruits(r.mutable_fruits(), planted, ctx);
            // The key is the object id already in the reply, since later picks name the tree by
            // it. Without kept trees the reply still shows three fruits, but they are forgotten.
            // An entry under the same id is replaced.
            if (ctx.fruitTrees) ctx.fruitTrees->trees[r.objid()] = std::move(planted);
            break;
        }
        case farm_pb::cmdPickFruitReq: {
            const auto& q = static_cast<const farm_pb::PickFruitReq&>(reqMsg);
            auto& r = static_cast<farm_pb::PickFruitRsp&>(replyMsg);
            if (!ctx.fruitTrees) break;
            auto tree = ctx.fruitTrees->trees.find(q.objid());
            if (tree == ctx.fruitTrees->trees.end()) break;  // a tree it does not know
            // Erasing comes first and its count decides: 0 means an unknown or already picked
            // fruit, so a repeated pick cannot advance the tree. A known fruit is removed, and the
            // tree moves on only if that was the last.
            if (tree->second.unpicked.erase(q.fruitid()) == 0 || !tree->second.unpicked.empty()) break;
            // The stage rises even when no fruits follow. Emptying stage 1 gives 4 fruits, stage 2
            // gives 5, and stage 3 moves to 4 and gives none; the set then stays empty, so no
            // later pick gets this far.
            if (++tree->second.stage <= kBearingStages) TreeFruits(r.mutable_fruits(), tree->second, ctx);
            break;
        }
        case farm_pb::cmdFruitTreeActiveReviveReq: {
            auto& r = static_cast<farm_pb::FruitTreeActiveReviveRsp&>(replyMsg);
            Fruit(r.add_fruits(), ctx, 2203001);
            Fruit(r.add_fruits(), ctx, 2203001);
            break;
        }
        case farm_pb::cmdNpcorderopReq: {
            const auto& q = static_cast<const farm_pb::NpcorderopReq&>(reqMsg);
            auto& r = static_cast<farm_pb::NpcorderopRsp&>(replyMsg);
            if (!ctx.buyers) break;
            std::vector<Buyers::Order>& orders = ctx.buyers->orders;
            // The flag, not an empty list, tells the first load from later ones. Otherwise a load
            // after the last buyer was served would bring all three back.
            if (q.cmd() == 1 && !ctx.buyers->loaded) {
                ctx.buyers->loaded = true;
                orders = {{1, ctx.now - 100, 2201001, 2}, {2, ctx.now - 30, 2201001, 3}, {3, ctx.now + 20, 2201001, 1}};
            } else if (q.cmd() == 2 || q.cmd() == 3) {
                // Works on the kept list through the reference, so the buyer is missing from later
                // answers too. An unknown buyer, or a call before the first load, removes nothing.
                std::erase_if(orders, [&](const Buyers::Order& o) { return o.npcid == q.npcid(); });
            }
            for (const Buyers::Order& o : orders) {
                auto* n = r.add_item();
                n->set_npcid(N(o.npcid));
                n->set_birthtime(N(o.birthtime));
                n->set_itemid(N(o.itemid));
                n->set_amount(N(o.amount));
            }
            break;
        }
        case farm_pb::cmdSocialOpReq: {
            const auto& q = static_cast<const farm_pb::SocialOpReq&>(reqMsg);
            auto& r = static_cast<farm_pb::SocialOpRsp&>(replyMsg);
            if (q.cmd() == 1) {
                auto* npc = r.add_socialdatarsp();
                npc->set_type(4);
                Base(npc->mutable_ubase(), 100000, "Old Farmer", 30);
                auto* friendNode = r.add_socialdatarsp();
                friendNode->set_type(4);
                Base(friendNode->mutable_ubase(), 20001, "Farm 20001", 9);
                // Friend book: one received request, one sent request and one blocked player.
                const std::pair<int, std::int64_t> others[] = {{2, 20101}, {3, 20102}, {1, 20103}};
                for (const auto& [type, uid] : others) {
                    auto* node = r.add_socialdatarsp();
                    node->set_type(type);
                    Base(node->mutable_ubase(), uid, "Farm " + std::to_string(uid), 7);
                }
            } else if (q.cmd() == 3 && !q.searchuserreq().empty()) {
                auto* found = r.add_searchuserrsp();
                found->set_type(0);
                Base(found->mutable_ubase(), 30001, q.searchuserreq(), 4);
            }
            break;
        }
        case farm_pb::cmdLookupRecentHelperReq:
            Base(static_cast<farm_pb::LookupRecentHelperRsp&>(replyMsg).add_ubase(), 20001, "Farm 20001", 9);
            break;
        case farm_pb::cmdLookupRecentNeedHelpReq:
            Base(static_cast<farm_pb::LookupRecentNeedHelpRsp&>(replyMsg).add_ubase(), 20001, "Farm 20001", 9);
            break;
        case farm_pb::cmdLookupOtherdataReq: {
            auto& r = static_cast<farm_pb::LookupOtherdataRsp&>(replyMsg);
            // Reads the uid from the farm data already in the reply, so that data has to be set
            // before the call. The player's own farm gets nothing added here.
            if (r.data().base().uid() != ctx.ownUid) {
                // A friend's farm: a ship in port, one stall shelf with goods and locked land.
                Ship(r.mutable_data()->mutable_boatorderdata(), ctx, 11);
                auto* shop = r.mutable_data()->mutable_farmdata()->mutable_roadsideshop();
                shop->set_shelves(1);
                auto* shelf = shop->add_roadsideshop();
                shelf->set_id(1);
                shelf->set_type(1);
                auto* item = shelf->mutable_item();
                item->set_objid(N(ctx.newObjId()));
                item->set_itemid(2201001);
                item->set_amount(5);
                item->set_price(12);
                item->set_state(1);
                // Its locked land: the first two plots and the last (the demo farm keeps the other four).
                for (int plot : {1, 2, 6}) {
                    auto* land = r.mutable_data()->mutable_farmdata()->add_buildings()->mutable_base();
                    land->set_objid(900 + plot);
                    land->set_buildingid(2303000 + plot);
                }
                FriendFarmObjects(*r.mutable_data()->mutable_farmdata(), ctx);
            }
            break;
        }
        case farm_pb::cmdLookupDailydataReq: {
            auto* ad = static_cast<farm_pb::LookupDailydataRsp&>(replyMsg).mutable_adshopdata();
            ad->set_lastuptime(N(ctx.now));
            auto* item = ad->add_adshopitems();
            Base(item->mutable_ubase(), 20001, "Farm 20001", 9);
            item->set_itemid(2201001);
            item->set_amount(4);
            item->set_price(10);
            item->set_adtime(N(ctx.now));
            break;
        }
        case farm_pb::cmdLookupPhoneboothReq: {
            auto* d = static_cast<farm_pb::LookupPhoneboothRsp&>(replyMsg).add_data();
            d->set_uid(20001);
            auto* item = d->add_items();
            item->set_objid(N(ctx.newObjId()));
            item->set_itemid(2201001);
            item->set_amount(3);
            item->set_price(15);
            item->set_addtime(N(ctx.now));
            item->set_state(1);
            break;
        }
        case farm_pb::cmdPhoneboothStartBuyingReq: {
            auto& r = static_cast<farm_pb::PhoneboothStartBuyingRsp&>(replyMsg);
            r.set_objid(N(ctx.newObjId()));
            r.set_addtime(N(ctx.now));
            break;
        }
        case farm_pb::cmdOpenRoadsideshelfReq:
            static_cast<farm_pb::OpenRoadsideshelfRsp&>(replyMsg).set_shelfid(
                static_cast<const farm_pb::OpenRoadsideshelfReq&>(reqMsg).shelfid());
            break;
        case farm_pb::cmdModifySellgoodsReq:
            static_cast<farm_pb::ModifySellgoodsRsp&>(replyMsg).set_shelfid(
                static_cast<const farm_pb::ModifySellgoodsReq&>(reqMsg).shelfid());
            break;
        case farm_pb::cmdLookupChatmsgReq: {
            auto& r = static_cast<farm_pb::LookupChatmsgRsp&>(replyMsg);
            for (int i = 0; i < 2; ++i) {
                auto* m = r.add_records();
                Base(m->mutable_speaker(), 20001 + i, "Farm " + std::to_string(20001 + i), 9);
                m->set_audience(0);
                m->set_speaktime(N(ctx.now - 60 * (i + 1)));  // newest first
                m->set_content(i == 0 ? "Good morning" : "Anyone has corn?");
            }
            break;
        }
        case farm_pb::cmdLookupBoatorderdataReq: {
            auto* out = static_cast<farm_pb::LookupBoatorderdataRsp&>(replyMsg).mutable_boatorderdata();
            const std::int64_t uid = static_cast<const farm_pb::LookupBoatorderdataReq&>(reqMsg).uid();
            // Uid 0 stands for the player, as does the own uid. The own ship is copied from the
            // kept one so that its box ids match those that a later load or help request looks up;
            // a friend's ship is made anew each time.
            if (ctx.ship && (uid == 0 || uid == ctx.ownUid))
                *out = ctx.ship->ship;
            else
                Ship(out, ctx, 11);  // a friend's ship in port
            break;
        }
        case farm_pb::cmdBoatLoadgoodsReq: {
            const auto& q = static_cast<const farm_pb::BoatLoadgoodsReq&>(reqMsg);
            // For a friend's ship, or with none kept, the result is not touched and the caller's
            // value stands.
            if (ctx.ship && (q.uid() == 0 || q.uid() == ctx.ownUid))
                static_cast<farm_pb::BoatLoadgoodsRsp&>(replyMsg).set_result(LoadBox(*ctx.ship, q.objid(), ctx));
            break;
        }
        case farm_pb::cmdBoatAskHelpReq:
            if (ctx.ship)
                static_cast<farm_pb::BoatAskHelpRsp&>(replyMsg).set_result(
                    AskHelp(*ctx.ship, static_cast<const farm_pb::BoatAskHelpReq&>(reqMsg).objid()));
            break;
        case farm_pb::cmdBoatRequestLeaveReq: {
            auto* out = static_cast<farm_pb::BoatRequestLeaveRsp&>(replyMsg).mutable_boatorderdata();
            if (!ctx.ship) {
                Ship(out, ctx, 10);
                break;
            }
            // The boxes are replaced before the copy, so the reply shows the new state. Ids from
            // before the departure no longer match, and the waiting state makes LoadBox and
            // AskHelp turn down every box until an arrival is requested.
            FreshShip(&ctx.ship->ship, ctx, farm_pb::boat_wait_arrival);
            *out = ctx.ship->ship;
            break;
        }
        case farm_pb::cmdBoatRequestArrivalReq: {
            auto* out = static_cast<farm_pb::BoatRequestArrivalRsp&>(replyMsg).mutable_boatorderdata();
            if (!ctx.ship) {
                Ship(out, ctx, 11);
                break;
            }
            // The arrival deals boxes once more, with new ids and `helps` back at 0, and opens the
            // ship for loading again. The present state is not checked, so a second arrival in a
            // row just deals another set.
            FreshShip(&ctx.ship->ship, ctx, farm_pb::boat_wait_leave);
            *out = ctx.ship->ship;
            break;
        }
        case farm_pb::cmdBoatPointTopRankReq: {
            auto& r = static_cast<farm_pb::BoatPointTopRankRsp&>(replyMsg);
            r.set_type(static_cast<const farm_pb::BoatPointTopRankReq&>(reqMsg).type());
            for (int i = 0; i < 2; ++i) {
                auto* n = r.add_nodes();
                n->set_rank(i + 1);
                // Rank 1, a friend, has 500 points and rank 2, the player, 400, so points fall as
                // the rank number rises.
                n->set_points(500 - 100 * i);
                Base(n->mutable_ubase(), i == 0 ? 20001 : ctx.ownUid, i == 0 ? "Farm 20001" : "You", 9);
            }
            break;
        }
        default: break;
    }
}

// A record with at least one box is taken whole, its state and help count included. One without
// boxes is dropped whole, even if other fields are set.
void SeedShip(OwnShip& ship, const farm_pb::boatorderdata& recorded, const ReplyContext& ctx) {
    if (recorded.orders_size() > 0)
        ship.ship = recorded;
    else
        FreshShip(&ship.ship, ctx, farm_pb::boat_wait_leave);
}

// As in FillReply, `pushMsg` has to be of the type that belongs to `id`. Apart from drawing object
// ids, only the boat help push changes kept state; an unknown id leaves the message alone.
bool SamplePush(int id, google::protobuf::Message& pushMsg, const ReplyContext& ctx) {
    switch (id) {
        case farm_pb::cmdSocialEvent: {  // a friend request from a new player
            auto& p = static_cast<farm_pb::SocialEvent&>(pushMsg);
            p.set_cmd(19);
            p.mutable_adduserreq()->set_type(2);
            Base(p.mutable_adduserreq()->mutable_ubase(), 40001, "Farm 40001", 6);
            return true;
        }
        case farm_pb::cmdSoldgoodsEvent: {
            auto& p = static_cast<farm_pb::SoldgoodsEvent&>(pushMsg);
            p.set_shelfid(1);
            Base(p.mutable_buyer(), 20001, "Farm 20001", 9);
            return true;
        }
        case farm_pb::cmdPhoneboothOrderEvent: {
            auto& p = static_cast<farm_pb::PhoneboothOrderEvent&>(pushMsg);
            p.set_objid(N(ctx.newObjId()));
            p.set_state(3);
            p.set_helperuid(20001);
            return true;
        }
        case farm_pb::cmdUpdateAchievementEvent: {
            auto* n = static_cast<farm_pb::UpdateAchievementEvent&>(pushMsg).add_nodes();
            n->set_id(1);
            n->set_value(1);
            n->set_state(0);
            return true;
        }
        case farm_pb::cmdSpeakEvent: {
            auto* m = static_cast<farm_pb::SpeakEvent&>(pushMsg).mutable_message();
            Base(m->mutable_speaker(), 20001, "Farm 20001", 9);
            m->set_audience(0);
            m->set_speaktime(N(ctx.now));
            m->set_content("Hello from the loopback server");
            return true;
        }
        case farm_pb::cmdBoatHelpBoxEvent: {
            // A friend loads the first help-asked box of the own ship (else a box of no ship).
            auto& p = static_cast<farm_pb::BoatHelpBoxEvent&>(pushMsg);
            // The helper is set first because the box below copies it from the push, so both name
            // the same friend.
            Base(p.mutable_helper(), 20001, "Farm 20001", 9);
            farm_pb::boatorderitem* asked = nullptr;
            if (ctx.ship)
                for (auto& box : *ctx.ship->ship.mutable_orders())
                    if (box.state() == farm_pb::box_help) {
                        asked = &box;
                        break;
                    }
            if (!asked) {
                p.set_boxid(N(ctx.newObjId()));
                return true;
            }
            // The kept ship changes along with the push, so a later lookup agrees with what the
            // client was told. The box no longer waits for help: a load of it is now refused, and
            // the next such push takes the next waiting box.
            asked->set_state(farm_pb::box_full_h);
            *asked->mutable_helper() = p.helper();
            p.set_boxid(asked->objid());
            return true;
        }
        case farm_pb::cmdRoadsideshopOpenshelvesEvent:
            static_cast<farm_pb::RoadsideshopOpenshelvesEvent&>(pushMsg).set_opencount(1);
            return true;
        case farm_pb::cmdRoadsideshopUpdataEvent: {
            auto* shelf = static_cast<farm_pb::RoadsideshopUpdataEvent&>(pushMsg).add_roadsideshop();
            shelf->set_id(1);
            shelf->set_type(1);
            return true;
        }
        case farm_pb::cmdCommunityEvent: {
            auto* e = static_cast<farm_pb::CommunityEvent&>(pushMsg).mutable_event();
            e->set_id(N(ctx.newObjId()));
            e->set_uid(20001);
            e->set_event_type(2);
            e->set_event_time(N(ctx.now));
            return true;
        }
        case farm_pb::cmdExchangeEvent: static_cast<farm_pb::ExchangeEvent&>(pushMsg).set_id(1); return true;
        default: return false;
    }
}

}  // namespace TestServer
