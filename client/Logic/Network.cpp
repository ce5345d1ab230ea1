/*
 * Carries protobuf messages between the socket and the client's event hub. Outgoing requests are
 * serialized by Transmit behind a 16-bit message id and then noted as in flight. Incoming frames
 * enter at OnSocket, which broadcasts them under the decimal text of their id, and the handlers
 * that Start registered from kDispatch pick them up there. Start has to run once before frames can
 * arrive. Connection events take a separate path that clears what the old connection left behind
 * and hands control to LoginWindow.
 */
#include "Logic/Network.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/stubs/logging.h>

#include <array>
#include <charconv>

#include "Common/farm_pb.h"
#include "Common/MessageTable.h"
#include "Common/functions.h"
#include "Common/protocal.h"
#include "Data/ErrorCode.h"
#include "User/UserInfo.h"
#include "View/CommunityWindow.h"
#include "View/LoginWindow.h"
#include "View/ShipWaitWindow.h"
#include "View/Toast.h"
#include "platform/MessageBuffer.h"
#include "platform/SocketService.h"

namespace Network {

namespace {

// Set by the first Start and tested by later ones, so the listeners are not registered again.
bool g_started = false;

// The request as a log line: id, class and fields, with secrets (a login token, a password)
// left out.
std::string Describe(std::uint16_t id, const google::protobuf::MessageLite& message) {
    std::string line = "Network: request " + std::to_string(id) + " " + message.GetTypeName();
    // A message built for the lite runtime has no reflection, so the cast gives null and the line
    // ends after the id and the type name.
    const auto* full = dynamic_cast<const google::protobuf::Message*>(&message);
    if (!full) return line;
    std::unique_ptr<google::protobuf::Message> shown;
    // Fields are matched by these exact names at the top level of the message. A request that
    // carries a secret under another name needs that name added here.
    for (const char* secret : {"token", "pass"}) {
        const auto* field = full->GetDescriptor()->FindFieldByName(secret);
        if (!field || !full->GetReflection()->HasField(*full, field)) continue;
        // The copy is made only when a secret is really set, and the clearing happens on that
        // copy, so the message that goes out keeps its token or password.
        if (!shown) {
            shown.reset(full->New());
            shown->CopyFrom(*full);
        }
        shown->GetReflection()->ClearField(shown.get(), field);
    }
    // The note about the secret follows the remaining fields after a space. If the secret was the
    // only field set, the copy has size 0 and the note stands alone in the braces.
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
    {204, "PlaceHabitatRsp", PlaceHabitatRsp},
    {206, "PlantCropsRsp", PlantCropsRsp},
    {208, "HarvestCropsRsp", HarvestCropsRsp},
    {210, "MoveHabitatRsp", MoveHabitatRsp},
    {212, "PlantAnimalRsp", PlantAnimalRsp},
    {214, "FeedingAnimalRsp", FeedingAnimalRsp},
    {216, "HarvestAnimalRsp", HarvestAnimalRsp},
    {218, "PlaceWorkshopRsp", PlaceWorkshopRsp},
    {220, "ProcessedTaskRsp", ProcessedTaskRsp},
    {222, "HarvestProductsRsp", HarvestProductsRsp},
    {224, "RefreshOrderlistRsp", RefreshOrderlistRsp},
    {226, "DeliveryOrderRsp", DeliveryOrderRsp},
    {228, "CancelOrderRsp", CancelOrderRsp},
    {230, "IncomeOrderRsp", IncomeOrderRsp},
    {232, "LevelupWarehouseRsp", LevelupWarehouseRsp},
    {234, "BuyMaterialRsp", BuyMaterialRsp},
    {236, "OpenWorkshopSlotRsp", OpenWorkshopSlotRsp},
    {238, "RemoveObstacleRsp", RemoveObstacleRsp},
    {240, "FireOreRsp", FireOreRsp},
    {242, "CollectMineralsRsp", CollectMineralsRsp},
    {244, "WorkshopOpenRsp", WorkshopOpenRsp},
    {246, "PlantFruitTreeRsp", PlantFruitTreeRsp},
    {248, "PickFruitRsp", PickFruitRsp},
    {250, "WeedoutFruitTreeRsp", WeedoutFruitTreeRsp},
    {252, "SocialOpRsp", SocialOpRsp},
    {253, "SocialEvent", SocialEvent},
    {255, "OpenRoadsideshelfRsp", OpenRoadsideshelfRsp},
    {257, "SellgoodsRsp", SellgoodsRsp},
    {259, "ModifySellgoodsRsp", ModifySellgoodsRsp},
    {261, "BuygoodsRsp", BuygoodsRsp},
    {262, "SoldgoodsEvent", SoldgoodsEvent},
    {264, "ReceiveRoadsideshopIncomeRsp", ReceiveRoadsideshopIncomeRsp},
    {266, "LookupOtherdataRsp", LookupOtherdataRsp},
    {268, "LookupDailydataRsp", LookupDailydataRsp},
    {270, "LookupPhoneboothRsp", LookupPhoneboothRsp},
    {272, "PhoneboothStartBuyingRsp", PhoneboothStartBuyingRsp},
    {274, "PhoneboothEndOrderRsp", PhoneboothEndOrderRsp},
    {276, "PhoneboothHelpeRsp", PhoneboothHelpeRsp},
    {277, "PhoneboothOrderEvent", PhoneboothOrderEvent},
    {280, "WorkshopClearSlotcdRsp", WorkshopClearSlotcdRsp},
    {282, "RotateHabitatRsp", RotateHabitatRsp},
    {286, "NpcorderopRsp", NpcorderopRsp},
    {288, "CropsClearcdRsp", CropsClearcdRsp},
    {290, "AnimalClearcdRsp", AnimalClearcdRsp},
    {292, "FruitTreeClearcdRsp", FruitTreeClearcdRsp},
    {294, "WorkshopClearBuildcdRsp", WorkshopClearBuildcdRsp},
    {296, "OrderClearCancelCdRsp", OrderClearCancelCdRsp},
    {297, "UpdateAchievementEvent", UpdateAchievementEvent},
    {299, "ReceiveAchievementRewardRsp", ReceiveAchievementRewardRsp},
    {311, "ModifyFarmNameRsp", ModifyFarmNameRsp},
    {313, "ModifyIconRsp", ModifyIconRsp},
    {315, "LookupChatmsgRsp", LookupChatmsgRsp},
    {317, "SpeakRsp", SpeakRsp},
    {318, "SpeakEvent", SpeakEvent},
    {320, "LookupBoatorderdataRsp", LookupBoatorderdataRsp},
    {322, "BoatLoadgoodsRsp", BoatLoadgoodsRsp},
    {324, "BoatAskHelpRsp", BoatAskHelpRsp},
    {326, "BoatRequestLeaveRsp", BoatRequestLeaveRsp},
    {328, "BoatRequestArrivalRsp", BoatRequestArrivalRsp},
    {329, "BoatHelpBoxEvent", BoatHelpBoxEvent},
    {331, "PlaceAdorningRsp", PlaceAdorningRsp},
    {333, "ReclaimAdorningRsp", ReclaimAdorningRsp},
    {334, "RoadsideshopOpenshelvesEvent", RoadsideshopOpenshelvesEvent},
    {338, "LookupRecentHelperRsp", LookupRecentHelperRsp},
    {340, "LookupRecentNeedHelpRsp", LookupRecentNeedHelpRsp},
    {341, "RoadsideshopUpdataEvent", RoadsideshopUpdataEvent},
    {343, "FruitTreeReviveRsp", FruitTreeReviveRsp},
    {345, "FruitTreeHelpReviveRsp", FruitTreeHelpReviveRsp},
    {347, "FruitTreeActiveReviveRsp", FruitTreeActiveReviveRsp},
    {349, "BoatPointTopRankRsp", BoatPointTopRankRsp},
    {351, "CommunityRsp", CommunityRsp},
    {352, "CommunityEvent", CommunityEvent},
    {353, "ExchangeEvent", ExchangeEvent},
};

}  // namespace

// The span refers to a constant array with static storage, so callers may keep it.
std::span<const DispatchEntry> DispatchTable() { return kDispatch; }

// Start and OnSocket must both build event names here, because a handler is found only if the two
// texts match: id 204 becomes "204" on either side. The largest id, 65535, takes five characters,
// so the buffer of 8 always suffices and the error code can be ignored.
std::string MessageEventName(std::uint16_t id) {
    std::array<char, 8> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), id);
    (void)ec;
    return std::string(buf.data(), end);
}

void Start() {
    if (g_started) return;
    g_started = true;
    // The codec's own complaints (a text field of a server message that is not UTF-8, say) go
    // to the client's log as warnings: the message is still used as it parsed.
    google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string& message) {
        logWarn("protobuf: " + message);
    });
    EventHub::AddListener(Protocal::Connect, OnConnect);
    EventHub::AddListener(Protocal::Exception, OnException);
    EventHub::AddListener(Protocal::Disconnect, OnDisconnect);
    for (const auto& row : kDispatch)
        if (row.handler) EventHub::AddListener(MessageEventName(row.id), row.handler);
    // The sink is set last, so by the time a first frame comes in, all handlers are already
    // listening.
    SocketService::SetFrameSink(OnSocket);
}

// Clears only the flag, so that the next Start registers everything again. Listeners already in
// the hub are not removed here.
void ResetForTests() { g_started = false; }

void OnSocket(std::uint16_t key, MessageBuffer& buf) {
    // Only ids of the schema become events: a server frame must never pass for a connection
    // event ("11" to "15") or for one of the client's own notices ("11001" to "11004").
    if (!MessageTable::IsKnownMessageId(key)) {
        logWarn("Network: dropped a frame with unknown message id " + std::to_string(key));
        return;
    }
    // A reply is reported to ReplyCame before its handlers run, whereas a push is not, as it
    // answers no request. Dereferencing the result of Find relies on the id check above.
    if (MessageTable::Find(key)->kind == MessageTable::MessageKind::Reply) ReplyCame(key);
    // The event carries a pointer to the caller's buffer and not a copy, so a handler should read
    // the message during the broadcast and not keep the pointer.
    EventHub::Broadcast(MessageEventName(key), EventArgs{&buf});
}

namespace {
// Shared by SendMessage and SendNoted. The frame body is the id first and the serialized message
// after it, and the result is that of the socket's Send. A message that cannot be serialized is
// neither logged as a request nor sent.
bool Transmit(std::uint16_t id, const google::protobuf::MessageLite& message) {
    std::string payload;
    if (!message.SerializeToString(&payload)) {
        logError("Network: could not serialize " + message.GetTypeName());
        return false;
    }
    log(Describe(id, message));
    MessageBuffer buf;
    buf.WriteShort(id);
    buf.WriteBytes(payload);
    return SocketService::Send(buf);
}
}  // namespace

bool SendMessage(std::uint16_t id, const google::protobuf::MessageLite& message) {
    if (!Transmit(id, message)) return false;
    // Recorded with no note, so that plain requests are kept in flight alongside those sent with
    // SendNoted. A request that failed to go out is not recorded, since no reply will come for it.
    KeepInFlight(id, std::nullopt);
    return true;
}

// Works like SendMessage but keeps the caller's note with the request. If sending fails, the note
// is discarded with the parameter.
bool SendNoted(std::uint16_t id, const google::protobuf::MessageLite& message, RequestNote note) {
    if (!Transmit(id, message)) return false;
    KeepInFlight(id, std::move(note));
    return true;
}

// The handlers' way from an event back to a typed message. It expects the frame pointer that
// OnSocket puts in as argument 0; an event broadcast without one is logged and gives false. On
// false the handler should stop, as there is nothing to apply.
bool ReadMessage(const EventArgs& args, google::protobuf::MessageLite& out) {
    MessageBuffer* buf = EventHub::Arg<MessageBuffer*>(args, 0, nullptr);
    if (!buf) {
        logError("Network: " + out.GetTypeName() + " without its frame; dropped");
        return false;
    }
    const std::string_view bytes = buf->Bytes();
    if (!out.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        logError("Network: unreadable " + out.GetTypeName() + " (" + std::to_string(bytes.size()) + " bytes); dropped");
        // A failed parse can leave some fields filled in, so the message is emptied to keep
        // half-read data from the caller.
        out.Clear();
        return false;
    }
    return true;
}

void ShowErrorToast(int result) { Toast::ShowToastText(ErrorCode::GetInfoById(result)); }

// The client holds ids as 64-bit numbers but the request field is 32 bits wide, so uid has to fit
// an int32. The same holds for the arguments of the request functions below. A failed send is not
// passed on to the caller.
void LookupOtherdataReq(std::int64_t uid) {
    farm_pb::LookupOtherdataReq req;
    req.set_uid(static_cast<std::int32_t>(uid));
    SendMessage(farm_pb::cmdLookupOtherdataReq, req);
}

void BuyMaterialReq(std::int64_t index, const ConsumeList& materials) {
    farm_pb::BuyMaterialReq req;
    req.set_index(static_cast<std::int32_t>(index));
    // Each entry becomes its own material in list order, so two entries of one item are sent as
    // two and not summed. The casts check nothing: itemid and count must be non-negative and fit
    // 32 bits.
    for (const ConsumeEntry& e : materials) {
        farm_pb::material* m = req.add_materials();
        m->set_itemid(static_cast<std::uint32_t>(e.itemid));
        m->set_amount(static_cast<std::uint32_t>(e.count));
    }
    SendMessage(farm_pb::cmdBuyMaterialReq, req);
}

void UpdateTutorialdataReq(std::int64_t stage, std::int64_t step) {
    farm_pb::UpdateTutorialdataReq req;
    // The first mutable_node call creates the nested message and the second returns the same one,
    // so stage and step travel in one node. The node is also sent when both are 0.
    req.mutable_node()->set_id(static_cast<std::int32_t>(stage));
    req.mutable_node()->set_index(static_cast<std::int32_t>(step));
    SendMessage(farm_pb::cmdUpdateTutorialdataReq, req);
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


// The cleanup runs before LoginWindow takes over, so a request sent from the login step is not
// forgotten along with those of the old connection.
void OnConnect(const EventArgs&) {
    log("Network: connected to the game server");
    // Replies of an earlier connection never come: its requests are forgotten, with what they
    // noted and the listings that waited for them.
    ForgetNotes();
    UserInfo::ForgetPendingListings();
    CommunityWindow::CreateFailed();  // a founding sent on the old connection gets no reply
    ShipWaitWindow::SkipFailed();      // nor does a skip
    LoginWindow::OnNetConnectSucc();
}

// A failed connect and a closed connection both end in the same reconnect dialog. Neither clears
// the pending requests; that waits for the next OnConnect.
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
    // Keys are compared exactly as spelled here, and the value is logged but not passed on. Other
    // keys stop at the log, so outside text cannot raise an arbitrary event: a key such as "204"
    // would otherwise run that row's handler without a frame.
    if (key == "isEeadyQuitGame" || key == "isCancelQuitGame") EventHub::Broadcast(key);
}

// Result 0 means success. For any other code the toast has already been requested when false comes
// back, so a handler only has to return and need not report the error again.
bool CheckResult(int result) {
    if (result == 0) return true;
    ShowErrorToast(result);
    return false;
}

}  // namespace Network
