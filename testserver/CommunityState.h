#pragma once
// The demo player's community on the loopback server. Three communities are listed by the
// search, one of each join type (501 open, 502 by application, 503 by invitation). Founding one,
// or joining the open one, makes it the player's (loaded by command 1); the edit changes it,
// appointments and kicks change its members, and leaving ends the membership. Every change is
// followed by a community notice (push 352) to the player, as a real server tells the members.
#include <cstdint>
#include <functional>
#include <map>

#include "Common/farm_pb.h"

namespace TestServer {

class CommunityState {
public:
    CommunityState();

    // Answers community command `req` into `rsp` (its result and sub-replies) for the player
    // `self`; `newId` gives a fresh community id. True when the player's community changed.
    bool Answer(const farm_pb::CommunityReq& req, farm_pb::CommunityRsp& rsp, const farm_pb::userbase& self,
                const std::function<std::int64_t()>& newId);
    // A scripted application (kind 2, to the player's community) or invitation (kind 3, from
    // community `communityId`, kept for the player while in none) by user `uid` at `now`. False
    // for another kind, or an application while the player is in no community.
    bool AddNotice(std::int64_t kind, std::int64_t uid, std::int64_t communityId, std::int64_t now,
                   const std::function<std::int64_t()>& newId);
    // A scripted notice: one that removes the player (kick or leave) ends the membership.
    void Notice(const farm_pb::CommunityEvent& push, std::int64_t selfUid);
    // The player's community id (0: none).
    std::int64_t OwnId() const { return m_ownId; }

private:
    farm_pb::community* Own();
    void Leave(std::int64_t uid);

    std::map<std::int64_t, farm_pb::community> m_all;
    // What a player in no community is shown: the invitations and their inviters.
    farm_pb::community m_invitations;
    std::int64_t m_ownId = 0;
};

}  // namespace TestServer
