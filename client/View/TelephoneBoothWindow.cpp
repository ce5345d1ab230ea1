#include "View/TelephoneBoothWindow.h"

#include <string>

#include "Common/functions.h"

void TelephoneBoothWindow::LoadAssistFriendList(
    const google::protobuf::RepeatedPtrField<farm_pb::otherphoneboothdata>& data) {
    log("TelephoneBoothWindow.LoadAssistFriendList(" + std::to_string(data.size()) + " friends): the booth is not shown");
}

void TelephoneBoothWindow::StartBuyingUpdate(PhoneboothItem& item, const farm_pb::PhoneboothStartBuyingRsp&) {
    log("TelephoneBoothWindow.StartBuyingUpdate(" + std::to_string(item.objId) + "): the booth is not shown");
}

void TelephoneBoothWindow::EndOrderUpdate(std::int64_t objId) {
    log("TelephoneBoothWindow.EndOrderUpdate(" + std::to_string(objId) + "): the booth is not shown");
}

void TelephoneBoothWindow::AssistFriendUpdate(std::int64_t uid, std::int64_t objId) {
    log("TelephoneBoothWindow.AssistFriendUpdate(" + std::to_string(uid) + ", " + std::to_string(objId) +
        "): the booth is not shown");
}

void TelephoneBoothWindow::EventUpdateItemInfo(const farm_pb::PhoneboothOrderEvent& push) {
    log("TelephoneBoothWindow.EventUpdateItemInfo(" + std::to_string(push.objid()) + ", " + std::to_string(push.state()) +
        "): the booth is not shown");
}
