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
#include <span>
#include <string>
#include <string_view>

#include "Data/ListText.h"
#include "platform/EventHub.h"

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

// Frames the message behind its id and hands it to the SocketService; never waits.
void SendMessage(std::uint16_t id, const google::protobuf::MessageLite& message);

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
