#pragma once
// The friend book. Until it is built it is never shown: there is no tab to redraw (each call is
// logged). The relation steps of its replies and pushes are still applied to the friend lists,
// as the book applies them whether it is open or not.
#include <cstdint>

#include "Common/farm_pb.h"

class FriendBookWindow {
public:
    // A successful friend reply: `socialop` is the reply's value (2 to 18), `uid` the player the
    // request was about (0: none). 4 shows the search result; 6 to 18 apply their relation step
    // for that player (6: the searched player becomes a sent request; 8: a received request
    // becomes a friend; 10: a received request is removed; 12: a received request or a friend
    // moves to the own blacklist; 14: a sent request is removed; 16: a friend is removed; 18: a
    // blacklist entry is removed); then the open tab is redrawn.
    static void FriendUpdate(std::int64_t socialop, std::int64_t uid);
    // A friend push, cmd 19 to 26: uid for 20 to 25, the node for 19 and 26 (null otherwise).
    // 19: the node's player is filed as a received request; 20: the sent request to uid becomes a
    // friend; 21: the sent request to uid is removed; 22: the sent request to uid, else the friend
    // uid, turns into "blacklisted by them" (type 5); 23: the received request from uid is
    // removed; 24: the friend uid is removed; 25: uid's type-5 entry, else uid's entry in the own
    // blacklist, is removed; 26: the node's user base replaces the stored one.
    static void FriendEvent(std::int64_t cmd, std::int64_t uid, const farm_pb::socialnode* node);
};
