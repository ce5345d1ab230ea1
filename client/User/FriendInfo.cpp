/*
 * Keeps the player's relation, search and help lists in file-level variables that the functions
 * below share. Server replies are decoded into own copies, and the relation type of an entry picks
 * its list. Each list owns its entries, so a pointer from a getter holds only until that entry is
 * removed or its list is refilled or cleared. The full load and the two help setters redraw the
 * friend panel themselves; the search functions and single-entry changes do not.
 */
#include "User/FriendInfo.h"

#include <algorithm>
#include <array>
#include <string>

#include "Common/functions.h"
#include "Data/GolbalDataInfo.h"
#include "View/FriendPanel.h"
#include "View/MainMenu.h"

namespace {

using std::int64_t;

// Relation lists by type 1 to 5: blackList, requestList, invitationList, formalList, pulledblack.
std::array<FriendList, 5> m_lists;
FriendList m_searchList;
// No value means that no reply has been stored since the start or the last Clear; a list that is
// present may still be empty.
std::optional<UserBaseList> m_helpList;
std::optional<UserBaseList> m_needHelpList;

// Types count from 1 and indexes from 0, so type 4 is m_lists[3]; without the range check, type 0
// would give an index outside the array.
FriendList* ListOf(int64_t type) {
    if (type < 1 || type > 5) return nullptr;
    return &m_lists[static_cast<std::size_t>(type - 1)];
}

FriendList* NothingWhenEmpty(FriendList& list) { return list.empty() ? nullptr : &list; }

UserBase IconShown(UserBase base) {
    if (base.iconid == 0) base.iconid = 2;
    return base;
}

UserBase FromWire(const farm_pb::userbase& w, bool withCommunity) {
    return UserBase{w.uid(), w.level(), w.iconid(), w.farmname(), withCommunity ? w.communityid() : 0};
}

// Unlike the relation lists, the help lists keep the community id.
UserBaseList HelperList(const google::protobuf::RepeatedPtrField<farm_pb::userbase>& ubases) {
    UserBaseList list;
    list.reserve(ubases.size());
    for (const auto& u : ubases) list.push_back(std::make_unique<UserBase>(IconShown(FromWire(u, true))));
    return list;
}

FriendEntry* FindIn(FriendList* list, int64_t uid) {
    if (list)
        for (auto& e : *list)
            if (e->ubase.uid == uid) return e.get();
    return nullptr;
}

}  // namespace

namespace FriendInfo {

FriendEntry DecodeSocialNode(const farm_pb::socialnode& node) {
    return FriendEntry{node.type(), IconShown(FromWire(node.ubase(), false))};
}

std::optional<int64_t> SystemNpcFriend() {
    const ConfigValue* v = GolbalDataInfo::GetValueByKey("system_npc_id");
    return v ? v->AsInt() : std::nullopt;
}

void InitFriendData(const farm_pb::SocialOpRsp& rsp) {
    for (auto& list : m_lists) list.clear();
    for (const auto& n : rsp.socialdatarsp()) SetFriendInfo(DecodeSocialNode(n));

    if (std::optional<int64_t> npc = SystemNpcFriend()) {
        FriendList& formal = m_lists[3];
        // With the built-in friend N in third place, A B N C becomes N A B C.
        auto it = std::find_if(formal.begin(), formal.end(), [&](const auto& e) { return e->ubase.uid == *npc; });
        // Moves the built-in friend to the front; the others keep their order.
        if (it != formal.end()) std::rotate(formal.begin(), it, it + 1);
    } else {
        logError("FriendInfo: \"system_npc_id\" is missing or not a number; the friend list keeps its order");
    }

    // These entries also go into the relation lists by their own type. They are appended after the
    // move to the front, so a friend added here lands behind the built-in one.
    for (const auto& n : rsp.searchuserrsp()) SetFriendInfo(DecodeSocialNode(n));
    for (const auto& n : rsp.adduserrsp()) SetFriendInfo(DecodeSocialNode(n));

    FriendPanel::RefreshInfo();
    FriendPanel::SetUnread();
    MainMenu::SetUnread();
}

void SetSearchFriendData(const farm_pb::SocialOpRsp& rsp) {
    FriendList list;
    for (const auto& n : rsp.searchuserrsp()) list.push_back(std::make_unique<FriendEntry>(DecodeSocialNode(n)));
    // Replacing the list frees the earlier results, so a pointer from GetSearchFriendInfo must not
    // be kept across a new search.
    m_searchList = std::move(list);
}

void ClearSearchFriendData() { m_searchList.clear(); }

void SetHelpList(const google::protobuf::RepeatedPtrField<farm_pb::userbase>& ubases) {
    m_helpList = HelperList(ubases);
    FriendPanel::RefreshInfo();
}

void SetNeedHelpList(const google::protobuf::RepeatedPtrField<farm_pb::userbase>& ubases) {
    m_needHelpList = HelperList(ubases);
    FriendPanel::RefreshInfo();
}

void SetFriendInfo(const FriendEntry& entry) {
    FriendList* list = ListOf(entry.type);
    if (!list) {
        logWarn("FriendInfo: an entry of relation type " + std::to_string(entry.type) + " was not stored");
        return;
    }
    // The icon and community rules are applied here too, because an entry need not come from
    // DecodeSocialNode. The list is not searched for the uid, so storing the same user twice gives
    // two entries.
    FriendEntry copy{entry.type, IconShown(entry.ubase)};
    copy.ubase.communityId = 0;
    list->push_back(std::make_unique<FriendEntry>(std::move(copy)));
}

// None of these five sets the type: the caller must have filled entry.type, which alone decides
// the list.
void AddFriendRequest(const FriendEntry& entry) { SetFriendInfo(entry); }
void AddInvitation(const FriendEntry& entry) { SetFriendInfo(entry); }
void AddFriend(const FriendEntry& entry) { SetFriendInfo(entry); }
void AddBlackFriend(const FriendEntry& entry) { SetFriendInfo(entry); }
void AddFriendPulledBack(const FriendEntry& entry) { SetFriendInfo(entry); }

void UpdateFriendInfo(const farm_pb::socialnode& node) {
    // Overwrites the base inside the existing entry, so the entry's address stays valid. The
    // community id is kept here, and a uid that is not in that list adds nothing.
    if (FriendEntry* e = FindIn(ListOf(node.type()), node.ubase().uid())) e->ubase = FromWire(node.ubase(), true);
}

void RemoveFriendInfo(int64_t type, int64_t uid) {
    FriendList* list = ListOf(type);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [&](const auto& e) { return e->ubase.uid == uid; });
    // Only the first entry of the uid goes, and erasing destroys it, so the caller must drop its
    // pointers to it.
    if (it != list->end()) list->erase(it);
}

void RemoveBackList(int64_t uid) { RemoveFriendInfo(1, uid); }
void RemoveRequestList(int64_t uid) { RemoveFriendInfo(2, uid); }
void RemoveInvitationList(int64_t uid) { RemoveFriendInfo(3, uid); }
void RemoveFormalList(int64_t uid) { RemoveFriendInfo(4, uid); }
void RemovePulledblack(int64_t uid) { RemoveFriendInfo(5, uid); }

void RemoveNeedHelp(int64_t uid) {
    if (!m_needHelpList) return;
    auto it = std::find_if(m_needHelpList->begin(), m_needHelpList->end(), [&](const auto& u) { return u->uid == uid; });
    // Removing the last user leaves an empty list, not an absent one, so GetNeedHelpList still
    // answers a list.
    if (it != m_needHelpList->end()) m_needHelpList->erase(it);
}

FriendList* GetBlackList() { return NothingWhenEmpty(m_lists[0]); }
FriendList* GetRequestList() { return NothingWhenEmpty(m_lists[1]); }
FriendList* GetInvitationList() { return NothingWhenEmpty(m_lists[2]); }
FriendList* GetFormalList() { return NothingWhenEmpty(m_lists[3]); }
FriendList* GetPulledBlackList() { return NothingWhenEmpty(m_lists[4]); }
FriendEntry* GetFriendInfo(int64_t type, int64_t uid) { return FindIn(ListOf(type), uid); }
FriendList* GetSearchList() { return NothingWhenEmpty(m_searchList); }
FriendEntry* GetSearchFriendInfo(int64_t uid) { return FindIn(&m_searchList, uid); }
UserBaseList* GetHelpList() { return m_helpList ? &*m_helpList : nullptr; }
UserBaseList* GetNeedHelpList() { return m_needHelpList ? &*m_needHelpList : nullptr; }

bool IsNeedHelp(int64_t uid) {
    if (m_needHelpList)
        for (const auto& u : *m_needHelpList)
            if (u->uid == uid) return true;
    return false;
}

void Clear() {
    for (auto& list : m_lists) list.clear();
    m_searchList.clear();
    // Reset rather than emptied, so both help getters answer null again, as before the first
    // reply.
    m_helpList.reset();
    m_needHelpList.reset();
}

}  // namespace FriendInfo
