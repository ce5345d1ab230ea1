#pragma once
// The client side of the game-server protocol.
//
// Every request leaves as one frame (its 16-bit message id, then the message's serialization)
// through the SocketService. Every frame that arrives is broadcast on the EventHub under the
// decimal text of its id (its MessageEventName), with the frame's MessageBuffer as the one
// argument; the handler registered for that id reads and applies it. Frames whose id is not a
// message id of the schema are dropped: server frames never raise the connection events
// ("11" to "15") or the client's own notices ("11001" to "11004").
//
// Requests are fire-and-forget: the caller has already applied the action locally; a reply with
// a result other than 0 shows the error toast and undoes nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Data/ListText.h"
#include "User/UserData.h"
#include "platform/EventHub.h"

struct TempGoodsData;

class MessageBuffer;

namespace google::protobuf {
class MessageLite;
}

// The client's own notices on the EventHub.
namespace CustomMsgId {
inline constexpr std::string_view cmdLevelUpgrade = "11001";            // no argument
inline constexpr std::string_view cmdAchievementComplete = "11002";     // argument: achievement id
inline constexpr std::string_view cmdRefreshAchievementIcon = "11003";  // no argument
inline constexpr std::string_view cmdOrderStatusChange = "11004";       // no argument
}  // namespace CustomMsgId

namespace Network {

// --- entry points of the host and the socket ---------------------------------------------------

// Registers the connection listeners ("11", "12", "13") and the reply and push handlers of the
// dispatch table. Runs once; a second call changes nothing.
void Start();
// Forgets that Start ran, so a test can start afresh after clearing the EventHub.
void ResetForTests();
// A received frame: broadcast under the decimal text of its id when the id is a message id of
// the schema; otherwise dropped with a warning.
void OnSocket(std::uint16_t key, MessageBuffer& buf);
// A notice of the host: logged; "isEeadyQuitGame" and "isCancelQuitGame" are broadcast as they are.
void NativeCalled(std::string_view key, std::string_view value);

void OnConnect(const EventArgs& args);
void OnException(const EventArgs& args);
void OnDisconnect(const EventArgs& args);

// --- sending -----------------------------------------------------------------------------------

// Frames the message behind its id and hands it to the SocketService; never waits. False when
// the message did not leave (not connected, or it does not fit in a frame).
bool SendMessage(std::uint16_t id, const google::protobuf::MessageLite& message);

// --- request builders ----------------------------------------------------------------------

// The farm look-up: the record of the farm of user `uid` (0: the own farm).
void LookupOtherdataReq(std::int64_t uid);
// Items bought with diamonds (already credited locally): one `material` per entry, in order,
// `amount` = the entry's count, tagged with a fresh operation index.
void BuyMaterialReq(std::int64_t index, const ConsumeList& materials);
// The portrait the player chose (or the one drawn for a player without one).
void ModifyIconReq(std::int64_t iconid);
// The guide's progress on one stage.
void UpdateTutorialdataReq(std::int64_t stage, std::int64_t step);
// The ship data of the farm of user `uid`.
void LookupBoatorderdataReq(std::int64_t uid);
// A visiting-buyer command (1: load the buyers) for buyer `npcid` (0: none).
void NpcorderopReq(std::int64_t cmd, std::int64_t npcid);
// The order board's list, tagged with an operation index.
void RefreshOrderlistReq(std::int64_t index);
// A community command without data (1: load the player's community).
void CommunityReq(std::int64_t cmd);

// ---- request builders of the farm, trade, social and profile areas -----------------------------
// Each sends one request and returns at once; the reply comes later as an event. `index` is the
// operation index the caller took (GetOpIndex of UserInfo): the new model's or queue entry's
// where the model keeps it, otherwise a fresh one.

// Developer grants: a cost-list text ("10002|10000;10003|50"). No reply.
void AddMaterialReq(std::string_view materials);
void DecMaterialReq(std::string_view materials);
void PlaceHabitatReq(std::int64_t index, std::int64_t habitatId, std::int64_t x, std::int64_t y);
void PlantCropsReq(std::int64_t index, std::int64_t objId, std::int64_t cropId);
void HarvestCropsReq(std::int64_t index, std::int64_t objId);
void MoveHabitatReq(std::int64_t index, std::int64_t objId, std::int64_t x, std::int64_t y);
void PlantAnimalReq(std::int64_t index, std::int64_t objId, std::int64_t animalId);
void FeedingAnimalReq(std::int64_t index, std::int64_t objId, std::int64_t animalobjId);
void HarvestAnimalReq(std::int64_t index, std::int64_t objId, std::int64_t animalobjId);
void PlaceWorkshopReq(std::int64_t index, std::int64_t millid, std::int64_t x, std::int64_t y);
void ProcessedTaskReq(std::int64_t index, std::int64_t objId, std::int64_t processId);
void HarvestProductsReq(std::int64_t index, std::int64_t objId, std::int64_t taskId);
void RotateHabitatReq(std::int64_t index, std::int64_t objId);

void DeliveryOrderReq(std::int64_t index, std::int64_t objId);
void CancelOrderReq(std::int64_t index, std::int64_t objId);
void IncomeOrderReq(std::int64_t index);
void LevelupWarehouseReq(std::int64_t index);
void OpenWorkshopSlotReq(std::int64_t index, std::int64_t objId);
void RemoveObstacleReq(std::int64_t index, std::int64_t objId);
void FireOreReq(std::int64_t index, std::int64_t toolId);
void CollectMineralsReq(std::int64_t index, std::int64_t objId);
void WorkshopOpenReq(std::int64_t index, std::int64_t objId);
void PlantFruitTreeReq(std::int64_t index, std::int64_t treeId, std::int64_t x, std::int64_t y);
void PickFruitReq(std::int64_t index, std::int64_t objId, std::int64_t fruitId);

// A friend command (`socialop`, odd 1 to 17) about user `userId`: 5 to 17 set their own user-id
// field; 3 carries the search text (the text overload, or the id as text); any other value, or no
// user, sends `cmd` alone.
void SocialOpReq(std::int64_t socialOp, std::optional<std::int64_t> userId = std::nullopt);
void SocialOpReq(std::int64_t socialOp, std::string_view searchText);
void LookupRecentHelperReq();
void LookupRecentNeedHelpReq();

// Stall listings and booth requests: the fields of the pending listing the screen saved.
void SellgoodsReq(const TempGoodsData& data);
// modtype 1: withdraw the goods, 2: advertise them.
void ModifySellgoodsReq(std::int64_t shelfid, std::int64_t modtype);
void BuygoodsReq(std::int64_t uid, std::int64_t objId, std::int64_t shelfid);
void ReceiveRoadsideshopIncomeReq(std::int64_t shelfid);
void OpenRoadsideshelfReq(std::int64_t shelfid);
// 0: look the newspaper up, 1: refresh it for diamonds.
void LookupDailydataReq(std::int64_t payrefresh);
void LookupPhoneboothReq();
void PhoneboothStartBuyingReq(const TempGoodsData& data);
void PhoneboothEndOrderReq(std::int64_t objId);
void PhoneboothHelpeReq(std::int64_t uid, std::int64_t objId);

void WeedoutFruitTreeReq(std::int64_t opIndex, std::int64_t objId);
void CropsClearcdReq(std::int64_t opIndex, std::int64_t objId);
// animalId: the animal's server id.
void AnimalClearcdReq(std::int64_t opIndex, std::int64_t objId, std::int64_t animalId);
void FruitTreeClearcdReq(std::int64_t opIndex, std::int64_t objId);
void WorkshopClearSlotcdReq(std::int64_t opIndex, std::int64_t objId, std::int64_t taskId);
void WorkshopClearBuildcdReq(std::int64_t opIndex, std::int64_t objId);
void OrderClearCancelCdReq(std::int64_t opIndex, std::int64_t objId);
void PlaceAdorningReq(std::int64_t opIndex, std::int64_t id, std::int64_t x, std::int64_t y);
void ReclaimAdorningReq(std::int64_t opIndex, std::int64_t objid);
void FruitTreeReviveReq(std::int64_t opIndex, std::int64_t objid);
// uid: the owner of the farm on screen.
void FruitTreeHelpReviveReq(std::int64_t opIndex, std::int64_t objid, std::int64_t uid);
void FruitTreeActiveReviveReq(std::int64_t opIndex, std::int64_t objid);

void ModifyFarmNameReq(std::string_view name);
void ReceiveAchievementRewardReq(std::int64_t achId);
// audience 0: the world chat.
void LookupChatmsgReq(std::int64_t audience);
void SpeakReq(std::int64_t audience, std::string_view content);
void BoatLoadgoodsReq(std::int64_t uid, std::int64_t objid);
// Sends BoatAskHelpReq for box `objid` of the own ship.
void BoatAskHelpReqobjid(std::int64_t objid);
void BoatRequestLeaveReq();
void BoatRequestArrivalReq();
// 0: the friends' ranking, 1: the world ranking.
void BoatPointTopRankReq(std::int64_t type);

// The fields a community command may carry; each command writes only its own (see CommunityReq).
struct CommunityReqData {
    std::string name;
    std::string desc;
    std::int64_t badge = 0;  // CommunityBadge
    std::int64_t language = 0;
    std::int64_t jointype = 0;  // 2, 21; with 3 only noted: the join type of the community joined
    std::int64_t levellimit = 0;
    std::int64_t id = 0;           // community id (3, 20), event id (5 to 8)
    std::int64_t uid = 0;          // the player (4, 9, 13)
    std::int64_t communityid = 0;  // 7, 8
    std::string msg;               // 11, 12
    std::int64_t type = 0;         // the new rank (13)
    std::string nameorid;          // 14
};
// Community command `cmd` with its sub-request filled from `data`: 2 createReq, 3 joinReq,
// 4 inviteReq, 5 joinpassReq, 6 joinrefuseReq, 7 invitepassReq, 8 inviterefuseReq, 9 kickReq,
// 11 sysmsgReq, 12 chatmsgReq, 13 appointReq, 14 searchReq, 20 lookupReq, 21 editReq; every
// other command sends `cmd` alone.
void CommunityReq(std::int64_t cmd, const CommunityReqData& data);

// ---- requests in flight --------------------------------------------------------------------------
// Every request that has a reply is kept, in the order it left, until its reply comes; with it
// what its sender noted (the player, the box, the shelf, the name it sent), so that the reply
// completes that action and not whatever the player selected since. The server answers the
// requests of one connection in order, so a reply also tells which earlier requests will
// never be answered: their notes are dropped, and a later reply never takes a lost one's
// note. A reply that echoes an operation index takes the note of that index; one that does
// not, the note of the oldest request it can answer. A new connection forgets the requests of
// the old one, whose replies never come.
struct RequestNote {
    std::int64_t index = 0;  // the operation index the request carried
    std::int64_t uid = 0;
    std::int64_t objId = 0;
    std::int64_t value = 0;  // a command or an icon
    std::int64_t type = 0;   // a rank, a kind of change
    std::string text;
    // A phone-booth listing: the goods, the amount and the unit price it asked for.
    std::int64_t itemid = 0;
    std::int64_t amount = 0;
    std::int64_t price = 0;
};
// Sends like SendMessage and, when the message left, keeps the note for its reply.
bool SendNoted(std::uint16_t id, const google::protobuf::MessageLite& message, RequestNote note);
// The note of the request that this reply of `replyId` answers: with an echoed index, the
// noted request of that index; otherwise the oldest noted one. Nothing when none is kept.
std::optional<RequestNote> TakeNote(std::uint16_t replyId, std::optional<std::int64_t> echoedIndex = std::nullopt);
void ForgetNotes();
std::size_t NotesInFlight();
// Requests sent on this connection whose reply has not come (noted or not).
std::size_t RequestsInFlight();
// What SendMessage and SendNoted do once request `requestId` has left.
void KeepInFlight(std::uint16_t requestId, std::optional<RequestNote> note);
// OnSocket, before the handlers run: a frame of reply `replyId` came. The requests sent before
// the oldest one it can answer are lost; that one is answered unless its note waits for the
// handler (TakeNote).
void ReplyCame(std::uint16_t replyId);

// ---- reply and push handlers (registered by Start; each takes the frame's event) ------------------
void PlaceHabitatRsp(const EventArgs& args);
void PlantCropsRsp(const EventArgs& args);
void HarvestCropsRsp(const EventArgs& args);
void MoveHabitatRsp(const EventArgs& args);
void PlantAnimalRsp(const EventArgs& args);
void FeedingAnimalRsp(const EventArgs& args);
void HarvestAnimalRsp(const EventArgs& args);
void PlaceWorkshopRsp(const EventArgs& args);
void ProcessedTaskRsp(const EventArgs& args);
void HarvestProductsRsp(const EventArgs& args);
void RotateHabitatRsp(const EventArgs& args);
void RefreshOrderlistRsp(const EventArgs& args);
void DeliveryOrderRsp(const EventArgs& args);
void CancelOrderRsp(const EventArgs& args);
void IncomeOrderRsp(const EventArgs& args);
void LevelupWarehouseRsp(const EventArgs& args);
void BuyMaterialRsp(const EventArgs& args);
void OpenWorkshopSlotRsp(const EventArgs& args);
void RemoveObstacleRsp(const EventArgs& args);
void FireOreRsp(const EventArgs& args);
void CollectMineralsRsp(const EventArgs& args);
void WorkshopOpenRsp(const EventArgs& args);
void PlantFruitTreeRsp(const EventArgs& args);
void PickFruitRsp(const EventArgs& args);
void NpcorderopRsp(const EventArgs& args);
void SocialOpRsp(const EventArgs& args);
void SocialEvent(const EventArgs& args);
void LookupRecentHelperRsp(const EventArgs& args);
void LookupRecentNeedHelpRsp(const EventArgs& args);
void LookupOtherdataRsp(const EventArgs& args);
void SellgoodsRsp(const EventArgs& args);
void ModifySellgoodsRsp(const EventArgs& args);
void BuygoodsRsp(const EventArgs& args);
void ReceiveRoadsideshopIncomeRsp(const EventArgs& args);
void SoldgoodsEvent(const EventArgs& args);
void OpenRoadsideshelfRsp(const EventArgs& args);
void RoadsideshopOpenshelvesEvent(const EventArgs& args);
void RoadsideshopUpdataEvent(const EventArgs& args);
void LookupDailydataRsp(const EventArgs& args);
void LookupPhoneboothRsp(const EventArgs& args);
void PhoneboothStartBuyingRsp(const EventArgs& args);
void PhoneboothEndOrderRsp(const EventArgs& args);
void PhoneboothHelpeRsp(const EventArgs& args);
void PhoneboothOrderEvent(const EventArgs& args);
void WeedoutFruitTreeRsp(const EventArgs& args);
void CropsClearcdRsp(const EventArgs& args);
void AnimalClearcdRsp(const EventArgs& args);
void FruitTreeClearcdRsp(const EventArgs& args);
void WorkshopClearSlotcdRsp(const EventArgs& args);
void WorkshopClearBuildcdRsp(const EventArgs& args);
void OrderClearCancelCdRsp(const EventArgs& args);
void PlaceAdorningRsp(const EventArgs& args);
void ReclaimAdorningRsp(const EventArgs& args);
void FruitTreeReviveRsp(const EventArgs& args);
void FruitTreeHelpReviveRsp(const EventArgs& args);
void FruitTreeActiveReviveRsp(const EventArgs& args);
void ModifyFarmNameRsp(const EventArgs& args);
void ModifyIconRsp(const EventArgs& args);
void ReceiveAchievementRewardRsp(const EventArgs& args);
void UpdateAchievementEvent(const EventArgs& args);
void LookupChatmsgRsp(const EventArgs& args);
void SpeakRsp(const EventArgs& args);
void SpeakEvent(const EventArgs& args);
void LookupBoatorderdataRsp(const EventArgs& args);
void BoatLoadgoodsRsp(const EventArgs& args);
void BoatAskHelpRsp(const EventArgs& args);
void BoatRequestLeaveRsp(const EventArgs& args);
void BoatRequestArrivalRsp(const EventArgs& args);
void BoatHelpBoxEvent(const EventArgs& args);
void BoatPointTopRankRsp(const EventArgs& args);
void CommunityRsp(const EventArgs& args);
void CommunityEvent(const EventArgs& args);
void ExchangeEvent(const EventArgs& args);

// --- for handlers --------------------------------------------------------------------------------

// Parses the payload of the frame that the event carries (argument 0, a MessageBuffer*) into `out`. A missing
// argument or an unreadable payload is logged with the id's name and answers false: the handler
// then drops the frame and changes nothing.
bool ReadMessage(const EventArgs& args, google::protobuf::MessageLite& out);

// The common reply rule: true for result 0; any other result shows the banner toast with the
// error table's text for the code (the empty text for a code it lacks) and answers false.
bool CheckResult(int result);
// The banner toast of the reply rule for a code.
void ShowErrorToast(int result);

// --- the dispatch table ---------------------------------------------------------------------------

using Handler = void (*)(const EventArgs& args);
struct DispatchEntry {
    std::uint16_t id;
    const char* name;  // the class of the reply or push, which is also the handler's name
    Handler handler;   // none yet: nothing is registered for the id
};
std::span<const DispatchEntry> DispatchTable();

// The name under which the frames of an id are broadcast: the id as decimal text.
std::string MessageEventName(std::uint16_t id);

}  // namespace Network
