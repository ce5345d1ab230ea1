#pragma once
// What the loopback server puts into its replies beyond the echoed index, the allocated object
// id and the result: plausible content per request, so that every handler of the client meets
// a reply it can apply (orders, ores, fruits, buyers, friends, ship data, chat, ranking).
// Community replies come from the player's community (CommunityState).
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Common/farm_pb.h"

namespace google::protobuf {
class Message;
}

namespace TestServer {

// What each fruit tree still bears, by the tree's object id: its stage and its unpicked fruits.
// A pick removes its fruit; only the pick that empties a tree gets fruits back (the next
// stage's: 3 + stage - 1 of them, as the sample trees count), none after the third stage.
struct FruitTrees {
    struct Tree {
        int stage = 1;
        std::set<std::int64_t> unpicked;
    };
    std::map<std::int64_t, Tree> trees;
    // The trees of a farm record (ids of kind 2103), their stage read from their fruit count.
    void Seed(const farm_pb::farmdata& farm);
};

// The visiting buyers' orders of the demo player. The first load sets out three: born 100 s
// and 30 s before it and one 20 s after; a sale or refusal drops that buyer's order. Every
// answer lists the orders left.
struct Buyers {
    struct Order {
        std::int64_t npcid = 0, birthtime = 0, itemid = 0, amount = 0;
    };
    bool loaded = false;
    std::vector<Order> orders;
};

// The demo player's ship. Without boxes in the player's record it starts at the wharf with
// three fresh boxes. A load fills a box of state 0 (to 2) or 1 (to 3, the player as helper) and
// refuses the others; asking help turns a box of state 0 to 1 and counts in `helps`, up to
// three; the departure sends it to sea and the arrival brings it back, each with fresh boxes.
struct OwnShip {
    farm_pb::boatorderdata ship;
};

struct ReplyContext {
    std::function<std::int64_t()> newObjId;  // a fresh server object id
    std::int64_t now = 0;                    // server time in seconds
    std::int64_t ownUid = 0;                 // the demo player's uid
    FruitTrees* fruitTrees = nullptr;        // kept across replies (null: picks bring no fruits)
    Buyers* buyers = nullptr;                // kept across replies (null: no buyers come)
    OwnShip* ship = nullptr;                 // kept across replies (null: a fresh ship each time)
    farm_pb::userbase ownBase;               // the demo player, as a box's helper
};

// Fills `reply`, the answer to request `requestId`, from the request `req`.
void FillReply(int requestId, const google::protobuf::Message& req, google::protobuf::Message& reply,
               const ReplyContext& ctx);

// Seeds the ship from the player's record (a ship without boxes: a fresh one at the wharf).
void SeedShip(OwnShip& ship, const farm_pb::boatorderdata& recorded, const ReplyContext& ctx);

// A sample of push `id` (one of the ten pushes of the schema) about the demo player: false for
// an id that is not a push.
bool SamplePush(int id, google::protobuf::Message& push, const ReplyContext& ctx);

}  // namespace TestServer
