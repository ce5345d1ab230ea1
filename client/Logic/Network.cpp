#include "Logic/Network.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/message_lite.h>

#include <array>
#include <charconv>

#include "Common/farm_pb.h"
#include "Common/MessageTable.h"
#include "Common/functions.h"
#include "Common/protocal.h"
#include "Data/ErrorCode.h"
#include "View/LoginWindow.h"
#include "View/Toast.h"
#include "platform/MessageBuffer.h"
#include "platform/SocketService.h"

namespace Network {

namespace {

bool g_started = false;

// The request as a log line: id, class and fields, with secrets (a login token, a password)
// left out.
std::string Describe(std::uint16_t id, const google::protobuf::MessageLite& message) {
    std::string line = "Network: request " + std::to_string(id) + " " + message.GetTypeName();
    const auto* full = dynamic_cast<const google::protobuf::Message*>(&message);
    if (!full) return line;
    std::unique_ptr<google::protobuf::Message> shown;
    for (const char* secret : {"token", "pass"}) {
        const auto* field = full->GetDescriptor()->FindFieldByName(secret);
        if (!field || !full->GetReflection()->HasField(*full, field)) continue;
        if (!shown) {
            shown.reset(full->New());
            shown->CopyFrom(*full);
        }
        shown->GetReflection()->ClearField(shown.get(), field);
    }
    return line + " {" + (shown ? shown->ShortDebugString() + (shown->ByteSizeLong() ? " " : "") + "<secret left out>"
                                : full->ShortDebugString()) + "}";
}

// The replies and pushes that Network hands to its handlers. Start registers the handler of a
// row under the decimal text of its id; a row whose handler is not written yet registers
// nothing, and its frames are dropped like those of any id without a listener.
//
// Adding a handler: declare `void <Name>(const EventArgs& args);` in Logic/Network.h, define it
// (read the message with ReadMessage, apply the reply rule with CheckResult) and put it in the
// third column of its row.
constexpr DispatchEntry kDispatch[] = {
    {204, "PlaceHabitatRsp", nullptr},
    {206, "PlantCropsRsp", nullptr},
    {208, "HarvestCropsRsp", nullptr},
    {210, "MoveHabitatRsp", nullptr},
    {212, "PlantAnimalRsp", nullptr},
    {214, "FeedingAnimalRsp", nullptr},
    {216, "HarvestAnimalRsp", nullptr},
    {218, "PlaceWorkshopRsp", nullptr},
    {220, "ProcessedTaskRsp", nullptr},
    {222, "HarvestProductsRsp", nullptr},
    {224, "RefreshOrderlistRsp", nullptr},
    {226, "DeliveryOrderRsp", nullptr},
    {228, "CancelOrderRsp", nullptr},
    {230, "IncomeOrderRsp", nullptr},
    {232, "LevelupWarehouseRsp", nullptr},
    {234, "BuyMaterialRsp", nullptr},
    {236, "OpenWorkshopSlotRsp", nullptr},
    {238, "RemoveObstacleRsp", nullptr},
    {240, "FireOreRsp", nullptr},
    {242, "CollectMineralsRsp", nullptr},
    {244, "WorkshopOpenRsp", nullptr},
    {246, "PlantFruitTreeRsp", nullptr},
    {248, "PickFruitRsp", nullptr},
    {250, "WeedoutFruitTreeRsp", nullptr},
    {252, "SocialOpRsp", nullptr},
    {253, "SocialEvent", nullptr},
    {255, "OpenRoadsideshelfRsp", nullptr},
    {257, "SellgoodsRsp", nullptr},
    {259, "ModifySellgoodsRsp", nullptr},
    {261, "BuygoodsRsp", nullptr},
    {262, "SoldgoodsEvent", nullptr},
    {264, "ReceiveRoadsideshopIncomeRsp", nullptr},
    {266, "LookupOtherdataRsp", nullptr},
    {268, "LookupDailydataRsp", nullptr},
    {270, "LookupPhoneboothRsp", nullptr},
    {272, "PhoneboothStartBuyingRsp", nullptr},
    {274, "PhoneboothEndOrderRsp", nullptr},
    {276, "PhoneboothHelpeRsp", nullptr},
    {277, "PhoneboothOrderEvent", nullptr},
    {280, "WorkshopClearSlotcdRsp", nullptr},
    {282, "RotateHabitatRsp", nullptr},
    {286, "NpcorderopRsp", nullptr},
    {288, "CropsClearcdRsp", nullptr},
    {290, "AnimalClearcdRsp", nullptr},
    {292, "FruitTreeClearcdRsp", nullptr},
    {294, "WorkshopClearBuildcdRsp", nullptr},
    {296, "OrderClearCancelCdRsp", nullptr},
    {297, "UpdateAchievementEvent", nullptr},
    {299, "ReceiveAchievementRewardRsp", nullptr},
    {311, "ModifyFarmNameRsp", nullptr},
    {313, "ModifyIconRsp", nullptr},
    {315, "LookupChatmsgRsp", nullptr},
    {317, "SpeakRsp", nullptr},
    {318, "SpeakEvent", nullptr},
    {320, "LookupBoatorderdataRsp", nullptr},
    {322, "BoatLoadgoodsRsp", nullptr},
    {324, "BoatAskHelpRsp", nullptr},
    {326, "BoatRequestLeaveRsp", nullptr},
    {328, "BoatRequestArrivalRsp", nullptr},
    {329, "BoatHelpBoxEvent", nullptr},
    {331, "PlaceAdorningRsp", nullptr},
    {333, "ReclaimAdorningRsp", nullptr},
    {334, "RoadsideshopOpenshelvesEvent", nullptr},
    {338, "LookupRecentHelperRsp", nullptr},
    {340, "LookupRecentNeedHelpRsp", nullptr},
    {341, "RoadsideshopUpdataEvent", nullptr},
    {343, "FruitTreeReviveRsp", nullptr},
    {345, "FruitTreeHelpReviveRsp", nullptr},
    {347, "FruitTreeActiveReviveRsp", nullptr},
    {349, "BoatPointTopRankRsp", nullptr},
    {351, "CommunityRsp", nullptr},
    {352, "CommunityEvent", nullptr},
    {353, "ExchangeEvent", nullptr},
};

}  // namespace

std::span<const DispatchEntry> DispatchTable() { return kDispatch; }

std::string MessageEventName(std::uint16_t id) {
    std::array<char, 8> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), id);
    (void)ec;
    return std::string(buf.data(), end);
}

void Start() {
    if (g_started) return;
    g_started = true;
    EventHub::AddListener(Protocal::Connect, OnConnect);
    EventHub::AddListener(Protocal::Exception, OnException);
    EventHub::AddListener(Protocal::Disconnect, OnDisconnect);
    for (const auto& row : kDispatch)
        if (row.handler) EventHub::AddListener(MessageEventName(row.id), row.handler);
    SocketService::SetFrameSink(OnSocket);
}

void ResetForTests() { g_started = false; }

void OnSocket(std::uint16_t key, MessageBuffer& buf) {
    // Only ids of the schema become events: a server frame must never pass for a connection
    // event ("11" to "15") or for one of the client's own notices ("11001" to "11004").
    if (!MessageTable::IsKnownMessageId(key)) {
        logWarn("Network: dropped a frame with unknown message id " + std::to_string(key));
        return;
    }
    EventHub::Broadcast(MessageEventName(key), EventArgs{&buf});
}

void SendMessage(std::uint16_t id, const google::protobuf::MessageLite& message) {
    std::string payload;
    if (!message.SerializeToString(&payload)) {
        logError("Network: could not serialize " + message.GetTypeName());
        return;
    }
    log(Describe(id, message));
    MessageBuffer buf;
    buf.WriteShort(id);
    buf.WriteBytes(payload);
    SocketService::Send(buf);
}

bool ReadMessage(const EventArgs& args, google::protobuf::MessageLite& out) {
    MessageBuffer* buf = EventHub::Arg<MessageBuffer*>(args, 0, nullptr);
    if (!buf) {
        logError("Network: " + out.GetTypeName() + " without its frame; dropped");
        return false;
    }
    const std::string_view bytes = buf->ReadBytes();
    if (!out.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        logError("Network: unreadable " + out.GetTypeName() + " (" + std::to_string(bytes.size()) + " bytes); dropped");
        out.Clear();
        return false;
    }
    return true;
}

void ShowErrorToast(int result) { Toast::ShowToastText(ErrorCode::GetInfoById(result)); }

void LookupOtherdataReq(std::int64_t uid) {
    farm_pb::LookupOtherdataReq req;
    req.set_uid(static_cast<std::int32_t>(uid));
    SendMessage(farm_pb::cmdLookupOtherdataReq, req);
}

void BuyMaterialReq(std::int64_t index, const ConsumeList& materials) {
    farm_pb::BuyMaterialReq req;
    req.set_index(static_cast<std::int32_t>(index));
    for (const ConsumeEntry& e : materials) {
        farm_pb::material* m = req.add_materials();
        m->set_itemid(static_cast<std::uint32_t>(e.itemid));
        m->set_amount(static_cast<std::uint32_t>(e.count));
    }
    SendMessage(farm_pb::cmdBuyMaterialReq, req);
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


void OnConnect(const EventArgs&) {
    log("Network: connected to the game server");
    LoginWindow::OnNetConnectSucc();
}

void OnException(const EventArgs&) {
    log("Network: the connection failed");
    LoginWindow::DialogAgainConnect();
}

void OnDisconnect(const EventArgs&) {
    log("Network: the connection was closed");
    LoginWindow::DialogAgainConnect();
}

void NativeCalled(std::string_view key, std::string_view value) {
    logWarn("Network.NativeCalled " + std::string(key) + " " + std::string(value));
    if (key == "isEeadyQuitGame" || key == "isCancelQuitGame") EventHub::Broadcast(key);
}

bool CheckResult(int result) {
    if (result == 0) return true;
    ShowErrorToast(result);
    return false;
}

}  // namespace Network
