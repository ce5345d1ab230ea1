#include "Logic/Network.h"

#include <string>

#include "Common/farm_pb.h"
#include "Common/functions.h"

namespace Network {

// Stand-in until the socket client is in: the request is logged by its message id.
void SendMessage(std::uint16_t id, const google::protobuf::MessageLite& message) {
    const auto* full = dynamic_cast<const google::protobuf::Message*>(&message);
    log("Network: request " + std::to_string(id) + " " + message.GetTypeName() + " {" +
        (full ? full->ShortDebugString() : std::string()) + "}");
}

void ModifyIconReq(std::int64_t iconid) {
    farm_pb::ModifyIconReq req;
    req.set_iconid(static_cast<std::int32_t>(iconid));
    SendMessage(farm_pb::cmdModifyIconReq, req);
}

void UpdateTutorialdataReq(std::int64_t stage, std::int64_t step) {
    farm_pb::UpdateTutorialdataReq req;
    req.mutable_node()->set_id(static_cast<std::int32_t>(stage));
    req.mutable_node()->set_index(static_cast<std::int32_t>(step));
    SendMessage(farm_pb::cmdUpdateTutorialdataReq, req);
}

void LookupBoatorderdataReq(std::int64_t uid) {
    farm_pb::LookupBoatorderdataReq req;
    req.set_uid(static_cast<std::int32_t>(uid));
    SendMessage(farm_pb::cmdLookupBoatorderdataReq, req);
}

void NpcorderopReq(std::int64_t cmd, std::int64_t npcid) {
    farm_pb::NpcorderopReq req;
    req.set_cmd(static_cast<std::int32_t>(cmd));
    req.set_npcid(static_cast<std::int32_t>(npcid));
    SendMessage(farm_pb::cmdNpcorderopReq, req);
}

void RefreshOrderlistReq(std::int64_t index) {
    farm_pb::RefreshOrderlistReq req;
    req.set_index(static_cast<std::int32_t>(index));
    SendMessage(farm_pb::cmdRefreshOrderlistReq, req);
}

void CommunityReq(std::int64_t cmd) {
    farm_pb::CommunityReq req;
    req.set_cmd(static_cast<std::int32_t>(cmd));
    SendMessage(farm_pb::cmdCommunityReq, req);
}

}  // namespace Network
