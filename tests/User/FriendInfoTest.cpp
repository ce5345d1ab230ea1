/*
 * Each test feeds server-shaped messages to the static friend store and reads its lists back as
 * plain uid vectors, so that membership and order are checked together. The store files nodes by
 * their relation type: 4 friends, 2 requests, 1 blocked, 3 invitations and 5 those who blocked the
 * player. A relation with no entries is a null list, while the search and help lists have their
 * own setters. The built-in friend's id comes from the global table, which the last test replaces.
 */
#include "User/FriendInfo.h"

#include <gtest/gtest.h>

#include "User/UserTestSupport.h"

using namespace usertest;

namespace {

// The community id is set to 9 and the icon can be passed as 0 so that tests can tell what the
// store changes when it copies a node. The level is derived from the uid, for example 201 % 50 =
// 1.
void AddNode(google::protobuf::RepeatedPtrField<farm_pb::socialnode>* list, int type, int uid, int icon = 3) {
    auto* n = list->Add();
    n->set_type(type);
    n->mutable_ubase()->set_uid(uid);
    n->mutable_ubase()->set_iconid(icon);
    n->mutable_ubase()->set_level(uid % 50);
    n->mutable_ubase()->set_farmname("farm " + std::to_string(uid));
    n->mutable_ubase()->set_communityid(9);
}

// A null list and an empty one both come out as an empty vector, so tests that care about the
// difference check the pointer itself.
std::vector<std::int64_t> Uids(const FriendList* list) {
    std::vector<std::int64_t> uids;
    if (list)
        for (const auto& e : *list) uids.push_back(e->ubase.uid);
    return uids;
}

// The friend-list reply: friends with the built-in friend third, requests both ways, a block,
// and the two extra lists of the same reply filed by their types.
farm_pb::SocialOpRsp SocialReply() {
    farm_pb::SocialOpRsp rsp;
    rsp.set_cmd(2);
    AddNode(rsp.mutable_socialdatarsp(), 4, 201);
    AddNode(rsp.mutable_socialdatarsp(), 4, 202);
    AddNode(rsp.mutable_socialdatarsp(), 4, 900001);
    AddNode(rsp.mutable_socialdatarsp(), 4, 203);
    AddNode(rsp.mutable_socialdatarsp(), 2, 301, 0);
    AddNode(rsp.mutable_socialdatarsp(), 1, 401);
    AddNode(rsp.mutable_socialdatarsp(), 9, 999);  // no such relation
    AddNode(rsp.mutable_searchuserrsp(), 3, 501);
    AddNode(rsp.mutable_adduserrsp(), 5, 601);
    return rsp;
}

}  // namespace

TEST_F(UserTest, ASocialReplyYieldsTheFriendListsInOrder) {
    EXPECT_FALSE(FriendInfo::GetFormalList());
    EXPECT_FALSE(FriendInfo::GetHelpList());
    FriendInfo::InitFriendData(SocialReply());
    // The built-in friend was sent third and comes out first, while 201, 202 and 203 keep their
    // order among themselves.
    EXPECT_EQ(Uids(FriendInfo::GetFormalList()), (std::vector<std::int64_t>{900001, 201, 202, 203}));
    EXPECT_EQ(Uids(FriendInfo::GetRequestList()), (std::vector<std::int64_t>{301}));
    EXPECT_EQ(Uids(FriendInfo::GetBlackList()), (std::vector<std::int64_t>{401}));
    EXPECT_EQ(Uids(FriendInfo::GetInvitationList()), (std::vector<std::int64_t>{501}));
    EXPECT_EQ(Uids(FriendInfo::GetPulledBlackList()), (std::vector<std::int64_t>{601}));
    EXPECT_FALSE(FriendInfo::GetSearchList());  // the reply's extra lists are relations
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "relation type 9"));

    const FriendEntry* request = FriendInfo::GetFriendInfo(2, 301);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->ubase.iconid, 2);       // a copy shows icon 0 as 2
    EXPECT_EQ(request->ubase.communityId, 0);  // and leaves out the community
    // The lookup needs the right relation as well as the uid: 301 is known, but only under type 2.
    EXPECT_FALSE(FriendInfo::GetFriendInfo(6, 301));

    // A second full load starts from scratch; without the built-in friend the order stays.
    farm_pb::SocialOpRsp again;
    AddNode(again.mutable_socialdatarsp(), 4, 203);
    AddNode(again.mutable_socialdatarsp(), 4, 201);
    FriendInfo::InitFriendData(again);
    EXPECT_EQ(Uids(FriendInfo::GetFormalList()), (std::vector<std::int64_t>{203, 201}));
    EXPECT_FALSE(FriendInfo::GetRequestList());
}

TEST_F(UserTest, AcceptingARequestMovesTheEntryToTheEndOfTheFriends) {
    FriendInfo::InitFriendData(SocialReply());
    FriendEntry* entry = FriendInfo::GetFriendInfo(2, 301);
    // The type must be changed before the entry is added, since the type decides which list it
    // goes to. The request is removed last because entry points at the record in that list.
    entry->type = 4;
    FriendInfo::AddFriend(*entry);
    FriendInfo::RemoveRequestList(301);
    EXPECT_EQ(Uids(FriendInfo::GetFormalList()), (std::vector<std::int64_t>{900001, 201, 202, 203, 301}));
    EXPECT_FALSE(FriendInfo::GetRequestList());  // nothing, not an empty list
    FriendInfo::RemoveFormalList(7777);           // absent: nothing changes
    // Relation 0 names none of the lists, so friend 201 stays although the uid exists. The five
    // friends are the four from the reply plus 301.
    FriendInfo::RemoveFriendInfo(0, 201);
    EXPECT_EQ(FriendInfo::GetFormalList()->size(), 5u);

    // The update push stores the user base as sent, icon 0 and community included.
    farm_pb::socialnode update;
    update.set_type(4);
    update.mutable_ubase()->set_uid(202);
    update.mutable_ubase()->set_iconid(0);
    update.mutable_ubase()->set_communityid(12);
    update.mutable_ubase()->set_farmname("new name");
    // The update finds 202 by type and uid and overwrites its base in place, unlike the full load,
    // which turns icon 0 into 2 and drops the community.
    FriendInfo::UpdateFriendInfo(update);
    const FriendEntry* updated = FriendInfo::GetFriendInfo(4, 202);
    EXPECT_EQ(updated->ubase.farmname, "new name");
    EXPECT_EQ(updated->ubase.iconid, 0);
    EXPECT_EQ(updated->ubase.communityId, 12);
}

TEST_F(UserTest, SearchAndHelpListsTellNothingFromEmpty) {
    farm_pb::SocialOpRsp search;
    // Search results are kept apart from the relations, so type 0 is fine here, and the icon rule
    // of the full load applies to them too.
    AddNode(search.mutable_searchuserrsp(), 0, 801, 0);
    FriendInfo::SetSearchFriendData(search);
    ASSERT_TRUE(FriendInfo::GetSearchFriendInfo(801));
    EXPECT_EQ(FriendInfo::GetSearchFriendInfo(801)->ubase.iconid, 2);
    FriendInfo::ClearSearchFriendData();
    EXPECT_FALSE(FriendInfo::GetSearchList());
    EXPECT_FALSE(FriendInfo::GetSearchFriendInfo(801));

    EXPECT_FALSE(FriendInfo::GetNeedHelpList());
    // Setting an empty list is remembered as an answer with nobody in it, so the getter stops
    // returning null.
    FriendInfo::SetHelpList({});
    ASSERT_TRUE(FriendInfo::GetHelpList());
    EXPECT_TRUE(FriendInfo::GetHelpList()->empty());

    google::protobuf::RepeatedPtrField<farm_pb::userbase> asking;
    asking.Add()->set_uid(11);
    asking.Add()->set_uid(12);
    FriendInfo::SetNeedHelpList(asking);
    EXPECT_TRUE(FriendInfo::IsNeedHelp(12));
    // The icon was never set on these messages, so it arrives as 0 and is stored as 2.
    EXPECT_EQ(FriendInfo::GetNeedHelpList()->at(0)->iconid, 2);
    FriendInfo::RemoveNeedHelp(12);
    EXPECT_FALSE(FriendInfo::IsNeedHelp(12));
    EXPECT_TRUE(FriendInfo::IsNeedHelp(11));
}

TEST_F(UserTest, WithoutTheBuiltInFriendIdTheOrderStaysAndItIsReported) {
    // This table replaces the one with the built-in friend's id. With no id to look for, 900001
    // stays third as it was sent, and the missing key is logged as an error.
    ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"npc_order_open_level": 5})"));
    FriendInfo::InitFriendData(SocialReply());
    EXPECT_EQ(Uids(FriendInfo::GetFormalList()), (std::vector<std::int64_t>{201, 202, 900001, 203}));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "system_npc_id"));
}
