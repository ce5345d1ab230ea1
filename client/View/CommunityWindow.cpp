#include "View/CommunityWindow.h"

#include <string>

#include "Common/functions.h"
#include "User/UserInfo.h"

void CommunityWindow::ShowCommunityInfo(const farm_pb::community& community) {
    log("CommunityWindow.ShowCommunityInfo(" + std::to_string(community.base().id()) + "): the window is not shown");
}

void CommunityWindow::LoadCommunityInfo(const farm_pb::community& community) {
    log("CommunityWindow.LoadCommunityInfo(" + std::to_string(community.base().id()) + "): the window is not shown");
}

void CommunityWindow::JoinCommunity(std::int64_t id) {
    // Whether anyone may join is known from the search list, which only the shown window has.
    log("CommunityWindow.JoinCommunity(" + std::to_string(id) + "): the window is not shown");
}

void CommunityWindow::KickRefresh(std::int64_t uid) {
    UserInfo::CommunityRemoveByUid(uid);
    log("CommunityWindow.KickRefresh(" + std::to_string(uid) + "): the window is not shown");
}

void CommunityWindow::OutCommunity() {
    UserInfo::SetCommunityId(0);
    UserInfo::SetCommunityInfo(nullptr);
    log("CommunityWindow.OutCommunity: the window is not shown");
}

void CommunityWindow::SetAppointmentInfo(std::int64_t uid, std::int64_t type) {
    UserInfo::CommunityAppointment(uid, type);
    log("CommunityWindow.SetAppointmentInfo(" + std::to_string(uid) + ", " + std::to_string(type) +
        "): the window is not shown");
}

void CommunityWindow::ShowSearchWindow(const google::protobuf::RepeatedPtrField<farm_pb::community_search_rsp>& found) {
    log("CommunityWindow.ShowSearchWindow(" + std::to_string(found.size()) + " communities): the window is not shown");
}

void CommunityWindow::ShowSearchCommunityInfo(const farm_pb::community& community) {
    log("CommunityWindow.ShowSearchCommunityInfo(" + std::to_string(community.base().id()) +
        "): the window is not shown");
}

void CommunityWindow::EditRefresh() { log("CommunityWindow.EditRefresh: the window is not shown"); }
