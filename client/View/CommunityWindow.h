#pragma once
// The community window. Until it is built it is never shown: the community replies have no page
// to show (each call is logged). The steps that change the player's community data apply it
// from what the request named, whether the window is shown or not.
#include <cstdint>

#include "Common/farm_pb.h"

class CommunityWindow {
public:
    // Only while the window is shown: the community's information page.
    static void ShowCommunityInfo(const farm_pb::community& community);
    // The information page of the community just created.
    static void LoadCommunityInfo(const farm_pb::community& community);
    // The join request for community `id` was accepted: an open community (join type 1) becomes
    // the player's and its tab loads; otherwise the window closes.
    static void JoinCommunity(std::int64_t id);
    // Member `uid` was kicked: leaves the community data, the page is redrawn.
    static void KickRefresh(std::int64_t uid);
    // The player left: the community id becomes 0 and the community data is reset.
    static void OutCommunity();
    // Member `uid` took rank `type`.
    static void SetAppointmentInfo(std::int64_t uid, std::int64_t type);
    // Only while the window is shown: the search list shows the communities found.
    static void ShowSearchWindow(const google::protobuf::RepeatedPtrField<farm_pb::community_search_rsp>& found);
    // The information page of a community found by the search.
    static void ShowSearchCommunityInfo(const farm_pb::community& community);
    // Closes the edit form and shows the own community tab again.
    static void EditRefresh();
};
