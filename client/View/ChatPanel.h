#pragma once
// The chat panel. Until it is built it is never open: a community refresh has nothing to redraw.
#include "Common/farm_pb.h"

class ChatPanel {
public:
    // Redraws the community tab after the community data changed (nothing: the player left).
    static void TabRefresh(const farm_pb::community* community);
};
