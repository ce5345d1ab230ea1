#pragma once
// The player's social graph: one list per relation to other players, the last player search,
// the friends who helped lately and the friends who ask for help.
//
// Getters hand out the lists and entries themselves, never copies, at stable addresses. The
// relation lists and the search list answer nothing (null) when they are empty; the two help
// lists answer nothing only before their first reply.
#include <cstdint>
#include <optional>

#include "Common/farm_pb.h"
#include "User/UserData.h"

// Relation types (`friendtype`).
enum class FriendType : std::int64_t {
    BLACKLIST = 1,    // users the player blocked
    REQUEST = 2,      // friend requests the player received
    INVITATION = 3,   // friend requests the player sent
    FORMAL = 4,       // friends; after a full load the built-in friend comes first
    INBLACKLIST = 5,  // users who blocked the player
};

// One user in a relation list or in the search results.
struct FriendEntry {
    std::int64_t type = 0;  // the relation type
    UserBase ubase;         // uid, farmname, iconid (0 stored as 2), level
};
using FriendList = RecordList<FriendEntry>;
using UserBaseList = RecordList<UserBase>;

namespace FriendInfo {

// A copy of a wire relation node: icon 0 becomes 2, the community id is not copied.
FriendEntry DecodeSocialNode(const farm_pb::socialnode& node);

// ---- filling ---------------------------------------------------------------------------
// Full load from the friend-list reply: the five relation lists are rebuilt, the built-in
// friend moves to the front of the friend list, then the friend strip and badges redraw.
void InitFriendData(const farm_pb::SocialOpRsp& rsp);
void SetSearchFriendData(const farm_pb::SocialOpRsp& rsp);
void ClearSearchFriendData();
void SetHelpList(const google::protobuf::RepeatedPtrField<farm_pb::userbase>& ubases);
void SetNeedHelpList(const google::protobuf::RepeatedPtrField<farm_pb::userbase>& ubases);

// ---- changing one entry ----------------------------------------------------------------
// Appends a copy to the list of the entry's type (icon 0 becomes 2); a type outside 1 to 5 is
// not stored.
void SetFriendInfo(const FriendEntry& entry);
void AddFriendRequest(const FriendEntry& entry);
void AddInvitation(const FriendEntry& entry);
void AddFriend(const FriendEntry& entry);
void AddBlackFriend(const FriendEntry& entry);
void AddFriendPulledBack(const FriendEntry& entry);
// The server's friend-update push: the first entry of that uid in the list of the node's type
// takes the pushed user base as sent.
void UpdateFriendInfo(const farm_pb::socialnode& node);
void RemoveFriendInfo(std::int64_t type, std::int64_t uid);
void RemoveBackList(std::int64_t uid);
void RemoveRequestList(std::int64_t uid);
void RemoveInvitationList(std::int64_t uid);
void RemoveFormalList(std::int64_t uid);
void RemovePulledblack(std::int64_t uid);
void RemoveNeedHelp(std::int64_t uid);

// ---- reading ---------------------------------------------------------------------------
FriendList* GetBlackList();
FriendList* GetRequestList();
FriendList* GetInvitationList();
FriendList* GetFormalList();
FriendList* GetPulledBlackList();
FriendEntry* GetFriendInfo(std::int64_t type, std::int64_t uid);
FriendList* GetSearchList();
FriendEntry* GetSearchFriendInfo(std::int64_t uid);
UserBaseList* GetHelpList();
UserBaseList* GetNeedHelpList();
bool IsNeedHelp(std::int64_t uid);
// The uid of the built-in friend (global "system_npc_id"); nothing when it is not configured.
std::optional<std::int64_t> SystemNpcFriend();

// Empties every list (tests; a sign-out).
void Clear();

}  // namespace FriendInfo
