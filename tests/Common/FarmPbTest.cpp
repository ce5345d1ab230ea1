/*
 * Compares the generated farm_pb classes with fixed expectations, so a schema change that would
 * alter names, numbers or bytes on the wire makes a test fail. The first tests walk the
 * descriptors, protobuf's runtime view of the schema, and check counts, field numbers, types,
 * spellings and enum values. The later ones serialize messages, then parse them back or compare
 * the bytes, which pins down how unset, empty and unknown values behave. The tests share no state
 * and can run in any order; the last one gets its input from testsupport::Filled.
 */
#include "Common/farm_pb.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Support/FilledMessage.h"

namespace {

using google::protobuf::FieldDescriptor;

// LoginReq only serves as a way into the file descriptor; another message of the same file would
// do as well. The counts are exact, so adding a message, an enum, an enum value or a field means
// updating the numbers here.
TEST(FarmPbTest, SchemaShape) {
    const auto* file = farm_pb::LoginReq::descriptor()->file();
    EXPECT_EQ(file->package(), "farm_pb");
    EXPECT_EQ(file->message_type_count(), 205);
    EXPECT_EQ(file->enum_type_count(), 15);
    int fields = 0;
    // Protobuf places enum values in the scope around their enum, not inside it, so two enums of
    // this package cannot share a value name. insert().second turns false on the second use of a
    // name.
    std::set<std::string> enumValueNames;
    for (int e = 0; e < file->enum_type_count(); ++e)
        for (int v = 0; v < file->enum_type(e)->value_count(); ++v)
            EXPECT_TRUE(enumValueNames.insert(file->enum_type(e)->value(v)->name()).second);
    EXPECT_EQ(enumValueNames.size(), 262u);
    for (int m = 0; m < file->message_type_count(); ++m) {
        const auto* d = file->message_type(m);
        // Without nested types the loop over top-level messages reaches every field, which makes
        // the total in fields complete. It also rules out map fields, since protobuf builds those
        // from a nested entry type.
        EXPECT_EQ(d->nested_type_count(), 0) << d->name();
        EXPECT_EQ(enumValueNames.count(d->name()), 0u) << d->name();
        for (int i = 0; i < d->field_count(); ++i) {
            const FieldDescriptor* f = d->field(i);
            ++fields;
            SCOPED_TRACE(d->name() + "." + f->name());
            EXPECT_EQ(f->number(), i + 1) << "numbered 1..n in declaration order";
            // A missing required field would make parsing fail, so a sender may leave out whatever
            // it likes. With no declared defaults either, an unset number reads as 0 and unset
            // text as empty.
            EXPECT_FALSE(f->is_required());
            EXPECT_FALSE(f->has_default_value());
            // Enum values travel as plain integers so an unknown value reads back as sent.
            EXPECT_NE(f->type(), FieldDescriptor::TYPE_ENUM);
        }
    }
    EXPECT_EQ(fields, 526);
}

TEST(FarmPbTest, FixedFieldNumbersAndWireTypes) {
    // One expected field per row. Number and wire type together form the tag in front of a value:
    // acct, field 1 as a string, gets 1 << 3 | 2 = 0x0a.
    struct Fixed {
        const google::protobuf::Descriptor* cls;
        const char* field;
        int number;
        FieldDescriptor::Type type;
    };
    const Fixed fixed[] = {
        {farm_pb::RegAcctReq::descriptor(), "acct", 1, FieldDescriptor::TYPE_STRING},
        {farm_pb::RegAcctReq::descriptor(), "pass", 2, FieldDescriptor::TYPE_STRING},
        {farm_pb::RegAcctRsp::descriptor(), "result", 1, FieldDescriptor::TYPE_INT32},
        {farm_pb::RegAcctRsp::descriptor(), "token", 2, FieldDescriptor::TYPE_STRING},
        {farm_pb::VerifyAcctReq::descriptor(), "acct", 1, FieldDescriptor::TYPE_STRING},
        {farm_pb::VerifyAcctReq::descriptor(), "pass", 2, FieldDescriptor::TYPE_STRING},
        {farm_pb::VerifyAcctReq::descriptor(), "platid", 3, FieldDescriptor::TYPE_INT32},
        {farm_pb::VerifyAcctRsp::descriptor(), "result", 1, FieldDescriptor::TYPE_INT32},
        {farm_pb::VerifyAcctRsp::descriptor(), "token", 2, FieldDescriptor::TYPE_STRING},
        {farm_pb::VerifyAcctRsp::descriptor(), "shost", 3, FieldDescriptor::TYPE_STRING},
        {farm_pb::LoginReq::descriptor(), "token", 1, FieldDescriptor::TYPE_STRING},
        {farm_pb::LoginRsp::descriptor(), "result", 1, FieldDescriptor::TYPE_INT32},
        {farm_pb::LoginRsp::descriptor(), "timestamp", 2, FieldDescriptor::TYPE_INT32},
        {farm_pb::LoginRsp::descriptor(), "userdata", 3, FieldDescriptor::TYPE_MESSAGE},
        {farm_pb::material::descriptor(), "itemid", 1, FieldDescriptor::TYPE_UINT32},
        {farm_pb::material::descriptor(), "amount", 2, FieldDescriptor::TYPE_UINT32},
    };
    for (const Fixed& f : fixed) {
        SCOPED_TRACE(f.cls->name() + "." + f.field);
        const FieldDescriptor* d = f.cls->FindFieldByName(f.field);
        // Has to be an ASSERT, because the checks below dereference d.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->number(), f.number);
        EXPECT_EQ(d->type(), f.type);
        // is_optional() is false for a repeated field, so this also demands a single value.
        EXPECT_TRUE(d->is_optional());
    }
    // The exact counts catch additional fields, which the table above would not notice.
    EXPECT_EQ(farm_pb::LoginReq::descriptor()->field_count(), 1);
    EXPECT_EQ(farm_pb::LoginRsp::descriptor()->field_count(), 3);
    EXPECT_EQ(farm_pb::LoginRsp::descriptor()->FindFieldByName("userdata")->message_type(),
              farm_pb::userdata::descriptor());
}

// Field lookup is case-sensitive, and the spelling varies by class: objid in BoatLoadgoodsReq, but
// objId in building. Each row requires one spelling and forbids the other, so making the names
// uniform fails here.
TEST(FarmPbTest, NamesThatDifferBetweenClasses) {
    struct Name {
        const google::protobuf::Descriptor* cls;
        const char* present;
        const char* absent;
    };
    const Name names[] = {
        {farm_pb::SocialEvent::descriptor(), "updateevent", "updateEvent"},
        {farm_pb::PlaceWorkshopReq::descriptor(), "millid", "millId"},
        {farm_pb::BoatLoadgoodsReq::descriptor(), "objid", "objId"},
        {farm_pb::PlaceAdorningRsp::descriptor(), "objid", "objId"},
        {farm_pb::FruitTreeActiveReviveReq::descriptor(), "objid", "objId"},
        {farm_pb::building::descriptor(), "objId", "objid"},
        {farm_pb::mineral::descriptor(), "itemId", "itemid"},
        {farm_pb::material::descriptor(), "itemid", "itemId"},
        {farm_pb::userbase::descriptor(), "communityId", "communityid"},
        {farm_pb::community_invitepass_req::descriptor(), "communityid", "communityId"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.cls->name());
        EXPECT_NE(n.cls->FindFieldByName(n.present), nullptr) << n.present;
        EXPECT_EQ(n.cls->FindFieldByName(n.absent), nullptr) << n.absent;
    }
    // Records in SocialEvent where SocialOpReq has integers or text of the same names.
    EXPECT_EQ(farm_pb::SocialEvent::descriptor()->FindFieldByName("adduserReq")->message_type(),
              farm_pb::socialnode::descriptor());
    EXPECT_EQ(farm_pb::SocialOpReq::descriptor()->FindFieldByName("adduserReq")->type(), FieldDescriptor::TYPE_INT32);
    EXPECT_EQ(farm_pb::SocialOpReq::descriptor()->FindFieldByName("searchuserReq")->type(),
              FieldDescriptor::TYPE_STRING);
    // A count in one record, a list of members in the other.
    EXPECT_FALSE(farm_pb::community_search_rsp::descriptor()->FindFieldByName("members")->is_repeated());
    EXPECT_TRUE(farm_pb::community::descriptor()->FindFieldByName("members")->is_repeated());
}

TEST(FarmPbTest, EnumConstants) {
    EXPECT_EQ(farm_pb::community_t_leader, 8);
    EXPECT_EQ(farm_pb::community_t_member, 1);
    EXPECT_EQ(farm_pb::community_member_type_descriptor()->value(0)->number(), 8) << "declared high to low";
    // Changing the value of one slot flag means changing all_slot along with it.
    EXPECT_EQ(farm_pb::all_slot, farm_pb::init_slot | farm_pb::diamond_slot | farm_pb::friends_slot);
    EXPECT_EQ(farm_pb::cmdPlaceHabitatRsp, 204);
    EXPECT_EQ(farm_pb::cmdWorkshopClearSlotcdRsp, 280);
    EXPECT_EQ(farm_pb::success, 0);
    EXPECT_EQ(farm_pb::BLACKLIST, 1);
    EXPECT_EQ(farm_pb::community_load, 1);
    EXPECT_EQ(farm_pb::updateEvent, 26);
    EXPECT_EQ(farm_pb::boat_wait_leave, 11);
    EXPECT_EQ(farm_pb::event_askdonate, 13);
    EXPECT_EQ(farm_pb::community_has_already_been_applied, 302);
}

TEST(FarmPbTest, UnknownAndUnsetEnumValuesReadBackAsSent) {
    farm_pb::community_member member;
    // An enum-typed proto2 field would put an undeclared number among the unknown fields and its
    // getter would return the default. The integer field hands 999 through.
    member.set_type(999);
    farm_pb::community_member back;
    ASSERT_TRUE(back.ParseFromString(member.SerializeAsString()));
    EXPECT_EQ(back.type(), 999);
    // An enum-typed field would return its first declared value when unset, here 8.
    EXPECT_EQ(farm_pb::community_member().type(), 0) << "unset reads 0, not the first rank (leader)";

    farm_pb::LoginRsp rsp;
    rsp.set_result(999);
    farm_pb::LoginRsp rspBack;
    ASSERT_TRUE(rspBack.ParseFromString(rsp.SerializeAsString()));
    EXPECT_EQ(rspBack.result(), 999);
}

TEST(FarmPbTest, MissingRecordsAndListsReadAsDefaults) {
    farm_pb::boatorderitem box;
    box.set_objid(3);
    farm_pb::boatorderitem back;
    ASSERT_TRUE(back.ParseFromString(box.SerializeAsString()));
    EXPECT_FALSE(back.has_helper());
    // Reading an absent record yields a default instance, not null, so the chained call works
    // without a has_helper() check and does not create the record.
    EXPECT_EQ(back.helper().iconid(), 0);
    EXPECT_EQ(back.materials_size(), 0);

    farm_pb::shelvesnode shelf;
    EXPECT_EQ(shelf.item().itemid(), 0);

    // An empty list and an omitted list parse alike.
    farm_pb::FireOreRsp withEmpty;
    // Presence is tracked apart from the value: a result explicitly set to 0 is still written,
    // which is why has_result() holds after parsing.
    withEmpty.set_result(0);
    withEmpty.mutable_minerals()->Clear();
    farm_pb::FireOreRsp parsed;
    ASSERT_TRUE(parsed.ParseFromString(withEmpty.SerializeAsString()));
    EXPECT_EQ(parsed.minerals_size(), 0);
    EXPECT_TRUE(parsed.has_result());

    // A record that the server sends empty is told apart from one it leaves out.
    farm_pb::userdata noShip;
    farm_pb::userdata emptyShip;
    // The mutable_ call alone marks the record as present. It then travels as a tag with length 0,
    // while noShip writes no bytes for it.
    emptyShip.mutable_boatorderdata();
    farm_pb::userdata a, b;
    ASSERT_TRUE(a.ParseFromString(noShip.SerializeAsString()));
    ASSERT_TRUE(b.ParseFromString(emptyShip.SerializeAsString()));
    EXPECT_FALSE(a.has_boatorderdata());
    EXPECT_TRUE(b.has_boatorderdata());
}

TEST(FarmPbTest, PayloadsOfCommandOnlyAndEmptyRequests) {
    farm_pb::CommunityReq load;
    load.set_cmd(farm_pb::community_load);
    // 0x08 is field 1 as a varint (1 << 3 | 0), and 0x01 is the value of community_load.
    EXPECT_EQ(load.SerializeAsString(), std::string("\x08\x01", 2));
    farm_pb::SocialOpReq social;
    social.set_cmd(farm_pb::socialdataReq);
    EXPECT_EQ(social.SerializeAsString(), std::string("\x08\x01", 2));
    EXPECT_EQ(farm_pb::BoatRequestLeaveReq().SerializeAsString(), "");
    EXPECT_EQ(farm_pb::BoatRequestArrivalReq().SerializeAsString(), "");

    farm_pb::LoginReq login;
    login.set_token("abc");
    // 0x0a is field 1 with a length prefix and 0x03 is the length. The literal is split because a,
    // b and c would otherwise be read as further hex digits of \x03.
    EXPECT_EQ(login.SerializeAsString(), std::string("\x0a\x03" "abc", 5));

    farm_pb::UpdateTutorialdataReq tut;
    tut.mutable_node()->set_id(3);
    tut.mutable_node()->set_index(2);
    // The outer field 1 has length 4 and holds the node: 08 03 is id = 3, then 10 02 is field 2 (2
    // << 3 | 0 = 0x10), index = 2.
    EXPECT_EQ(tut.SerializeAsString(), std::string("\x0a\x04\x08\x03\x10\x02", 6));
}

TEST(FarmPbTest, FullPlayerRecordRoundTrips) {
    auto rsp = testsupport::Filled<farm_pb::LoginRsp>();
    // Index 1 is the second element, so these two checks need lists with at least two entries and
    // filled records deep inside them. Otherwise the comparison below could pass on a nearly empty
    // message.
    ASSERT_TRUE(rsp.userdata().boatorderdata().orders(1).has_helper());
    ASSERT_TRUE(rsp.userdata().farmdata().roadsideshop().roadsideshop(1).item().has_buyer());
    farm_pb::LoginRsp back;
    ASSERT_TRUE(back.ParseFromString(rsp.SerializeAsString()));
    // Equals treats an unset field as different from one set to its default, so lost presence
    // fails as well as lost values.
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(rsp, back));
}

}  // namespace
