#pragma once
// The phone booth screen. Until it is built it is never shown: the booth replies have no slot
// or row to redraw and no pending operation to complete (each call is logged). What they change
// in the player's own booth record the handlers have already stored.
#include <cstdint>

#include "Common/farm_pb.h"
#include "User/UserData.h"

class TelephoneBoothWindow {
public:
    // Rebuilds the help list from the friends' buy requests.
    static void LoadAssistFriendList(const google::protobuf::RepeatedPtrField<farm_pb::otherphoneboothdata>& data);
    // A new buy request of the player was accepted: `item` is the request it became in the own
    // booth record; the window deducts its price and starts its countdown.
    static void StartBuyingUpdate(PhoneboothItem& item, const farm_pb::PhoneboothStartBuyingRsp& rsp);
    // The player's request `objId` was ended: refund or goods, then the slot turns idle.
    static void EndOrderUpdate(std::int64_t objId);
    // The player filled the request `objId` of friend `uid`.
    static void AssistFriendUpdate(std::int64_t uid, std::int64_t objId);
    // A request changed state (4: a friend's request was deleted).
    static void EventUpdateItemInfo(const farm_pb::PhoneboothOrderEvent& push);
};
