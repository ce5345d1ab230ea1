#pragma once
// The client side of the game-server protocol (requests of the player state).
//
// Requests are fire-and-forget: the caller has already applied the action locally.
#include <cstdint>
#include <string_view>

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

// Frames the message behind its id and hands it to the socket; never waits.
void SendMessage(std::uint16_t id, const google::protobuf::MessageLite& message);

// --- request builders of the player state --------------------------------------------------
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

}  // namespace Network
