#pragma once
// The ship-point ranking window. Until it is built it is never shown (each call is logged).
#include <cstdint>

#include "Common/farm_pb.h"

class ShipRankWindow {
public:
    // Fills the list of ranking `type` (0 friends, 1 world) with the nodes in order; a list of
    // another type than the tab now shown (a late reply) is not shown.
    static void SetRankData(std::int64_t type, const google::protobuf::RepeatedPtrField<farm_pb::boat_toprank_node>& nodes);
};
