#include "View/FriendBookWindow.h"

#include <optional>
#include <string>

#include "Common/functions.h"
#include "User/FriendInfo.h"
#include "View/FriendPanel.h"
#include "View/MainMenu.h"

namespace {

using std::int64_t;

// Moves the entry of `uid` from the list of type `from` to the list of type `to`; false when the
// list has no such entry.
bool Move(int64_t from, int64_t to, int64_t uid) {
    const FriendEntry* e = FriendInfo::GetFriendInfo(from, uid);
    if (!e) return false;
    FriendEntry moved{to, e->ubase};
    FriendInfo::RemoveFriendInfo(from, uid);
    FriendInfo::SetFriendInfo(moved);
    return true;
}

void Redrawn() {
    FriendPanel::RefreshInfo();
    FriendPanel::SetUnread();
    MainMenu::SetUnread();
}

}  // namespace

void FriendBookWindow::FriendUpdate(int64_t socialop, int64_t uid) {
    if (uid > 0) {
        switch (socialop) {
            case 6:
                if (const FriendEntry* found = FriendInfo::GetSearchFriendInfo(uid))
                    FriendInfo::AddInvitation(FriendEntry{3, found->ubase});
                break;
            case 8: Move(2, 4, uid); break;
            case 10: FriendInfo::RemoveRequestList(uid); break;
            case 12:
                if (!Move(2, 1, uid)) Move(4, 1, uid);
                break;
            case 14: FriendInfo::RemoveInvitationList(uid); break;
            case 16: FriendInfo::RemoveFormalList(uid); break;
            case 18: FriendInfo::RemoveBackList(uid); break;
            default: break;
        }
        Redrawn();
    }
    log("FriendBookWindow.FriendUpdate(" + std::to_string(socialop) + ", " + std::to_string(uid) +
        "): the friend book is not shown");
}

void FriendBookWindow::FriendEvent(int64_t cmd, int64_t uid, const farm_pb::socialnode* node) {
    switch (cmd) {
        case 19:
            if (node) FriendInfo::AddFriendRequest(FriendEntry{2, FriendInfo::DecodeSocialNode(*node).ubase});
            break;
        case 20: Move(3, 4, uid); break;
        case 21: FriendInfo::RemoveInvitationList(uid); break;
        case 22:
            if (!Move(3, 5, uid)) Move(4, 5, uid);
            break;
        case 23: FriendInfo::RemoveRequestList(uid); break;
        case 24: FriendInfo::RemoveFormalList(uid); break;
        case 25:
            if (FriendInfo::GetFriendInfo(5, uid))
                FriendInfo::RemovePulledblack(uid);
            else
                FriendInfo::RemoveBackList(uid);
            break;
        case 26:
            if (node) FriendInfo::UpdateFriendInfo(*node);
            break;
        default: break;
    }
    Redrawn();
    const int64_t who = node ? node->ubase().uid() : uid;
    log("FriendBookWindow.FriendEvent(" + std::to_string(cmd) + ", " + std::to_string(who) +
        "): the friend book is not shown");
}
