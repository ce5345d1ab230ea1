#include "View/ShipRankWindow.h"

#include <string>

#include "Common/functions.h"

void ShipRankWindow::SetRankData(std::int64_t type,
                                 const google::protobuf::RepeatedPtrField<farm_pb::boat_toprank_node>& nodes) {
    log("ShipRankWindow.SetRankData(" + std::to_string(type) + ", " + std::to_string(nodes.size()) +
        " nodes): the window is not shown");
}
