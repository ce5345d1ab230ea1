#pragma once
// The friend book. Until it is built it is never shown: the friend replies and pushes have no
// tab to redraw and no relation step to apply (each call is logged).
#include <cstdint>

#include "Common/farm_pb.h"

class FriendBookWindow {
public:
    // A successful friend reply: `socialop` is the reply's value (2 to 18), `uid` the player the
    // request was about (0: none). 4 shows the search result; 6 to 18 apply their relation step
    // for that player; then the open tab is redrawn.
    static void FriendUpdate(std::int64_t socialop, std::int64_t uid);
    // A friend push, cmd 19 to 26: uid for 20 to 25, the node for 19 and 26 (null otherwise).
    static void FriendEvent(std::int64_t cmd, std::int64_t uid, const farm_pb::socialnode* node);
};
