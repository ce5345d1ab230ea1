// The wire layout of every class of the schema, field by field, and the number of every value
// of the enums other than msgId (which the message table's test covers): a field moved,
// renamed, retyped or turned into a list, or a value renumbered, changes what travels and what
// the game server reads, and the compiler sees nothing of it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "Common/farm_pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

// One class a line, its fields in declaration order (so field n has number n); "*" marks a
// list, a class name a record. A line that starts with spaces continues the one before.
constexpr const char* kLayout = R"(
material: itemid uint32, amount uint32
userbase: uid int32, level int32, iconid int32, farmname string, communityId int32
building: objId int32, buildingId int32, buildtime int32, materials *material
buildingObject: base building, x int32, y int32, buildings *building, rotate int32, maxobjects int32
orderitem: id int32, orderid int32, starttime int32, materials *material, rewards *material
mineral: objId int32, itemId int32
Roadsideshopitem: objId int32, itemid int32, amount int32, price int32, addtime int32, adtime int32,
    state int32, buyer userbase
shelvesnode: id int32, type int32, item Roadsideshopitem
roadsideshopdata: shelves int32, lastadtime int32, roadsideshop *shelvesnode
revivetree: objid int32, state int32, ubase userbase
farmdata: buildings *buildingObject, orderitems *orderitem, minerals *mineral,
    roadsideshop roadsideshopdata, revivetrees *revivetree
backpackItem: itemId int32, amount int32
backpackdata: level int32, backpack *backpackItem
adshopitem: ubase userbase, itemid int32, amount int32, price int32, adtime int32, needhelp int32
adshopdata: lastuptime int32, adshopitems *adshopitem
phoneboothitem: objId int32, itemid int32, amount int32, price int32, addtime int32, state int32,
    helperuid int32
phoneboothdata: items *phoneboothitem
npcorderitem: npcid int32, birthtime int32, itemid int32, amount int32
npcorderdata: items *npcorderitem
achievementnode: id int32, value int32, state int32
achievementdata: nodes *achievementnode
statisticsnode: id int32, value int32
statisticsdata: nodes *statisticsnode
boatorderitem: objid int32, state int32, materials *material, rewards *material, helper userbase
boatorderdata: starttime int32, boatstate int32, helps int32, orders *boatorderitem
adorningnode: id int32, amount int32, purchases int32
adorningdata: nodes *adorningnode
tutorialnode: id int32, index int32
tutorialdata: nodes *tutorialnode
userdata: base userbase, farmdata farmdata, backpack backpackdata, adshopdata adshopdata,
    phoneboothdata phoneboothdata, npcorderdata npcorderdata, achievementdata achievementdata,
    statisticsdata statisticsdata, boatorderdata boatorderdata, adorningdata adorningdata,
    tutorialdata tutorialdata
AddMaterialReq: materials string
DecMaterialReq: materials string
RegAcctReq: acct string, pass string
RegAcctRsp: result int32, token string
VerifyAcctReq: acct string, pass string, platid int32
VerifyAcctRsp: result int32, token string, shost string
LoginReq: token string
LoginRsp: result int32, timestamp int32, userdata userdata
UpdateAchievementEvent: nodes *achievementnode
ReceiveAchievementRewardReq: id int32
ReceiveAchievementRewardRsp: result int32
ModifyFarmNameRsp: result int32
ModifyIconRsp: result int32
ModifyFarmNameReq: name string
ModifyIconReq: iconid int32
UpdateTutorialdataReq: node tutorialnode
UpdateTutorialdataRsp: tutorialdata tutorialdata
PlaceHabitatReq: index int32, habitatId int32, x int32, y int32
PlaceHabitatRsp: index int32, result int32, id int32
PlantCropsReq: index int32, objId int32, cropId int32
PlantCropsRsp: index int32, result int32, planttime int32, material *material
HarvestCropsReq: index int32, objId int32
HarvestCropsRsp: index int32, result int32
MoveHabitatReq: index int32, objId int32, x int32, y int32
MoveHabitatRsp: index int32, result int32
PlantAnimalReq: index int32, objId int32, animalId int32
PlantAnimalRsp: index int32, result int32, objId int32
FeedingAnimalReq: index int32, objId int32, animalobjId int32
FeedingAnimalRsp: index int32, result int32, starttime int32, material *material
HarvestAnimalReq: index int32, objId int32, animalobjId int32
HarvestAnimalRsp: index int32, result int32
RotateHabitatReq: index int32, objId int32
RotateHabitatRsp: index int32, result int32
PlaceWorkshopReq: index int32, millid int32, x int32, y int32
PlaceWorkshopRsp: index int32, result int32, id int32
ProcessedTaskReq: index int32, objId int32, processId int32
ProcessedTaskRsp: index int32, result int32, starttime int32, taskId int32, material *material
HarvestProductsReq: index int32, objId int32, taskId int32
HarvestProductsRsp: index int32, result int32
OpenWorkshopSlotReq: index int32, objId int32
OpenWorkshopSlotRsp: index int32, result int32
WorkshopClearSlotcdReq: index int32, objId int32, taskId int32
WorkshopClearSlotcdRsp: index int32, result int32
WorkshopOpenReq: index int32, objId int32
WorkshopOpenRsp: index int32, result int32
RefreshOrderlistReq: index int32
RefreshOrderlistRsp: index int32, result int32, orderitems *orderitem
DeliveryOrderReq: index int32, objId int32
DeliveryOrderRsp: index int32, result int32, orderitem orderitem
CancelOrderReq: index int32, objId int32
CancelOrderRsp: index int32, result int32, orderitem orderitem
IncomeOrderReq: index int32
IncomeOrderRsp: index int32, result int32
LevelupWarehouseReq: index int32
LevelupWarehouseRsp: index int32, result int32, level int32
BuyMaterialReq: index int32, materials *material
BuyMaterialRsp: index int32, result int32
RemoveObstacleReq: index int32, objId int32
RemoveObstacleRsp: index int32, result int32
FireOreReq: index int32, toolId int32
FireOreRsp: index int32, result int32, minerals *mineral
CollectMineralsReq: index int32, objId int32
CollectMineralsRsp: index int32, result int32
PlantFruitTreeReq: index int32, treeId int32, x int32, y int32
PlantFruitTreeRsp: index int32, result int32, objId int32, fruits *building
PickFruitReq: index int32, objId int32, fruitId int32
PickFruitRsp: index int32, result int32, fruits *building
WeedoutFruitTreeReq: index int32, objId int32
WeedoutFruitTreeRsp: index int32, result int32
NpcorderopReq: cmd int32, npcid int32
NpcorderopRsp: result int32, item *npcorderitem
CropsClearcdReq: index int32, objId int32
CropsClearcdRsp: index int32, result int32
AnimalClearcdReq: index int32, objId int32, animalId int32
AnimalClearcdRsp: index int32, result int32
FruitTreeClearcdReq: index int32, objId int32
FruitTreeClearcdRsp: index int32, result int32
WorkshopClearBuildcdReq: index int32, objId int32
WorkshopClearBuildcdRsp: index int32, result int32
OrderClearCancelCdReq: index int32, objId int32
OrderClearCancelCdRsp: index int32, result int32
PlaceAdorningReq: index int32, id int32, x int32, y int32
PlaceAdorningRsp: index int32, result int32, objid int32
ReclaimAdorningReq: index int32, objid int32
ReclaimAdorningRsp: index int32, result int32
FruitTreeReviveReq: index int32, objid int32
FruitTreeReviveRsp: index int32, result int32
FruitTreeHelpReviveReq: index int32, objid int32, uid int32
FruitTreeHelpReviveRsp: index int32, result int32
FruitTreeActiveReviveReq: index int32, objid int32
FruitTreeActiveReviveRsp: index int32, result int32, fruits *building
LookupBoatorderdataReq: uid int32
LookupBoatorderdataRsp: result int32, boatorderdata boatorderdata
BoatLoadgoodsReq: uid int32, objid int32
BoatLoadgoodsRsp: result int32
BoatAskHelpReq: objid int32
BoatAskHelpRsp: result int32
BoatRequestLeaveReq:
BoatRequestLeaveRsp: result int32, boatorderdata boatorderdata
BoatRequestArrivalReq:
BoatRequestArrivalRsp: result int32, boatorderdata boatorderdata
BoatHelpBoxEvent: boxid int32, helper userbase
BoatPointTopRankReq: type int32
BoatPointTopRankRsp: type int32, nodes *boat_toprank_node
boat_toprank_node: rank int32, points int32, ubase userbase
SocialOpReq: cmd int32, searchuserReq string, adduserReq int32, agreeuserReq int32,
    refuseuserReq int32, blacklistReq int32, cancelReq int32, removeReq int32, removeblackReq int32
SocialOpRsp: cmd int32, result int32, socialdataRsp *socialnode, searchuserRsp *socialnode,
    adduserRsp *socialnode
SocialEvent: cmd int32, adduserReq socialnode, agreeuserReq int32, refuseuserReq int32,
    blacklistReq int32, cancelReq int32, removeReq int32, removeblackReq int32,
    updateevent socialnode
LookupRecentHelperReq:
LookupRecentHelperRsp: ubase *userbase
LookupRecentNeedHelpReq:
LookupRecentNeedHelpRsp: ubase *userbase
socialnode: type int32, ubase userbase
LookupOtherdataReq: uid int32
LookupOtherdataRsp: result int32, data userdata, timestamp int32
OpenRoadsideshelfReq: shelfid int32
OpenRoadsideshelfRsp: result int32, shelfid int32
SellgoodsReq: index int32, itemid int32, amount int32, price int32, adshop int32, shelfid int32
SellgoodsRsp: index int32, result int32, objId int32
ModifySellgoodsReq: shelfid int32, modtype int32
ModifySellgoodsRsp: shelfid int32, result int32
BuygoodsReq: uid int32, objId int32, shelfid int32
BuygoodsRsp: result int32
SoldgoodsEvent: shelfid int32, buyer userbase
ReceiveRoadsideshopIncomeReq: shelfid int32
ReceiveRoadsideshopIncomeRsp: result int32
RoadsideshopOpenshelvesEvent: opencount int32
RoadsideshopUpdataEvent: roadsideshop *shelvesnode
LookupDailydataReq: payrefresh int32
LookupDailydataRsp: result int32, adshopdata adshopdata
LookupPhoneboothReq:
LookupPhoneboothRsp: data *otherphoneboothdata
PhoneboothStartBuyingReq: itemid int32, amount int32, price int32
PhoneboothStartBuyingRsp: result int32, objId int32, addtime int32
PhoneboothEndOrderReq: objId int32
PhoneboothEndOrderRsp: result int32
PhoneboothHelpeReq: uid int32, objId int32
PhoneboothHelpeRsp: result int32
PhoneboothOrderEvent: objId int32, state int32, helperuid int32
otherphoneboothdata: uid int32, items *phoneboothitem
LookupChatmsgReq: audience int32
LookupChatmsgRsp: records *MessageRecord
SpeakReq: audience int32, content string
SpeakRsp: result int32
SpeakEvent: message MessageRecord
MessageRecord: speaker userbase, audience int32, speaktime int32, content string
CommunityReq: cmd int32, createReq community_create_req, joinReq community_join_req,
    inviteReq community_invite_req, joinpassReq community_joinpass_req,
    joinrefuseReq community_joinrefuse_req, invitepassReq community_invitepass_req,
    inviterefuseReq community_inviterefuse_req, kickReq community_kick_req,
    sysmsgReq community_sys_msg_req, chatmsgReq community_chat_msg_req,
    appointReq community_appoint_req, searchReq community_search_req, askReq community_ask_req,
    donateReq community_donate_req, lookupReq community_lookup_req, editReq community_edit_req
CommunityRsp: result int32, cmd int32, loadRsp community, createRsp community,
    searchRsp *community_search_rsp, donatedataRsp community_donatedate_rsp,
    lookdonateRsp *community_lookdonate_rsp, lookupRsp community,
    listaskdonateRsp community_listaskdonate_rsp
CommunityEvent: event community_event, ubases *userbase, cbases community_base
ExchangeEvent: id int32
community: base community_base, members *community_member, events *community_event,
    ubases *userbase, cbases community_base
community_base: id int32, name string, desc string, badge int32, language int32, jointype int32,
    levellimit int32
community_member: ubase userbase, type int32
community_event: id int32, uid int32, event_type int32, event_time int32, event_data1 int32,
    event_data2 int32, event_data3 int32, event_datastr string
community_search_rsp: id int32, name string, desc string, badge int32, language int32,
    jointype int32, levellimit int32, farmlevelaverage int32, members int32
community_create_req: name string, desc string, badge int32, language int32, jointype int32,
    levellimit int32
community_edit_req: desc string, badge int32, language int32, jointype int32, levellimit int32
community_join_req: id int32
community_invite_req: uid int32
community_joinpass_req: id int32
community_joinrefuse_req: id int32
community_invitepass_req: id int32, communityid int32
community_inviterefuse_req: id int32, communityid int32
community_kick_req: uid int32
community_sys_msg_req: msg string
community_chat_msg_req: msg string
community_appoint_req: uid int32, type int32
community_search_req: nameorid string
community_lookup_req: id int32
community_ask_req: itemid int32, amount int32, usediamond int32
community_donate_req: uid int32, amount int32
community_donatedate_rsp: ubase userbase, donates int32, askitems *material
community_lookdonate_rsp: ubase userbase, amount int32
community_listaskdonate_node: ubase userbase, itemid int32, amount int32, reachval int32
community_listaskdonate_rsp: lasttime int32, lastdiamondtime int32,
    nodes *community_listaskdonate_node
)";

// One enum a line, its values ascending by number.
constexpr const char* kEnumValues = R"(
error_code: success=0, server_is_busy=1, need_to_create_a_role=2, account_already_exists=100,
    account_or_password_error=101, token_verify_error=102, token_verify_expired=103,
    habitat_does_not_exist=200, habitat_is_busy=201, habitat_no_crops_were_planted=202,
    material_is_not_enough=203, the_configuration_does_not_exist=204,
    has_reached_the_maximum_number=205, the_harvest_time_is_not_reached=206,
    social_already_on_the_list=250, community_does_not_exist=300, community_name_already_exists=301,
    community_has_already_been_applied=302
shelvesnode_type: init_slot=1, diamond_slot=2, friends_slot=4, all_slot=7
phonebooth_itemstate: kPhonebooth_buying=1, kPhonebooth_expired=2, kPhonebooth_complete=3,
    kPhonebooth_deleted=4
achievement_state: process=0, done=1, received=2
boatorderstate: box_empty=0, box_help=1, box_full=2, box_full_h=3, boat_wait_arrival=10,
    boat_wait_leave=11
friendtype: BLACKLIST=1, REQUEST=2, INVITATION=3, FORMAL=4, INBLACKLIST=5
socialop: socialdataReq=1, socialdataRsp=2, searchuserReq=3, searchuserRsp=4, adduserReq=5,
    adduserRsp=6, agreeuserReq=7, agreeuserRsp=8, refuseuserReq=9, refuseuserRsp=10,
    blacklistReq=11, blacklistRsp=12, cancelReq=13, cancelRsp=14, removeReq=15, removeRsp=16,
    removeblackReq=17, removeblackRsp=18, adduserReqNot=19, agreeuserNot=20, refuseuserNot=21,
    blacklistReqNot=22, cancelReqNot=23, removeReqNot=24, removeblackNot=25, updateEvent=26
shopstate: kSale=1, kSold=2
modifysellgoodstype: kDelete=1, kPlaceAd=2
npcorder_cmd: load=1, ok=2, cancel=3
communitysubcmd: community_load=1, community_create=2, community_joinreq=3, community_invitereq=4,
    community_joinpass=5, community_joinrefuse=6, community_invitepass=7, community_inviterefuse=8,
    community_kickreq=9, community_leavereq=10, community_sys_msgreq=11, community_chat_msgreq=12,
    community_appointreq=13, community_searchreq=14, community_askdonate=15, community_donatereq=16,
    community_lookdonate=17, community_donatedate=18, community_recvitems=19, community_lookup=20,
    community_editreq=21, community_listaskdonatereq=22
community_member_type: community_t_member=1, community_t_elders=2, community_t_deputy=4,
    community_t_leader=8
community_join_type: join_t_anybody=1, join_t_apply=2, join_t_invite=3
community_event_type: event_join=1, event_join_req=2, event_invite_req=3, event_join_refuse=4,
    event_join_pass=5, event_invite_refuse=6, event_invite_pass=7, event_kick=8, event_leave=9,
    event_sys_message=10, event_chat_message=11, event_appoint=12, event_askdonate=13
)";

// "name: rest" lines (with their continuation lines) keyed by name.
std::map<std::string, std::string> ReadTable(const char* text) {
    // Sorted by name, so the order of entries in a table has no effect on the comparison. A name
    // written twice leaves a single entry holding the later text, and the size check in each test
    // then fails.
    std::map<std::string, std::string> out;
    // Both tables start with a line break right after the opening of the raw string, so the first
    // line read from them is empty.
    std::istringstream in(text);
    // current gathers one entry over all its lines. It is stored only once the next entry begins
    // or the text ends, because a line alone does not tell whether a continuation follows.
    std::string line, current;
    auto flush = [&] {
        // The very first entry line gets here with nothing gathered yet. Without this return an
        // entry with an empty name would be stored, and the sizes would come out as 206 and 15
        // instead of 205 and 14.
        if (current.empty()) return;
        // The first colon ends the name, so each entry needs one. Without it, find gives npos,
        // npos + 1 wraps to 0, and the whole line would become both name and fields.
        auto colon = current.find(':');
        // Works for a class without fields too: in "BoatRequestLeaveReq:" the colon is the last
        // character, and substr at exactly the string's length gives an empty string. LayoutOf
        // returns the same for a message with no fields.
        std::string fields = current.substr(colon + 1);
        while (!fields.empty() && fields.front() == ' ') fields.erase(0, 1);
        out[current.substr(0, colon)] = fields;
        // Marks the entry as stored, so that a flush with nothing new does no work.
        current.clear();
    };
    while (std::getline(in, line)) {
        // Has to come before the look at front(), which is undefined on an empty string. A blank
        // line is passed over without closing the entry being gathered.
        if (line.empty()) continue;
        // Only a space marks a continuation. A line indented with a tab would count as a new entry
        // and break the name lookup.
        if (line.front() == ' ') {
            // Steps back one character to keep a single space of the indent: "    state int32"
            // becomes " state int32", and after "adtime int32," the result reads "adtime int32,
            // state int32", just as LayoutOf joins fields. The line must hold something besides
            // spaces, as otherwise the position is out of range and substr throws.
            current += line.substr(line.find_first_not_of(' ') - 1);
        } else {
            // The entry before has to be stored first, since the next statement overwrites it.
            flush();
            current = line;
        }
    }
    // The last entry has no line after it to trigger its storing, so it would be lost without this
    // call.
    flush();
    return out;
}

// Writes a message in the notation of kLayout, character for character, because the test compares
// plain strings. For orderitem the result is "id int32, orderid int32, starttime int32, materials
// *material, rewards *material". A change to the separator or the list mark here needs the same
// change in the whole table.
std::string LayoutOf(const Descriptor* d) {
    std::string out;
    // Descriptors hand out fields in declaration order, so two swapped fields change the text even
    // if their names and types stay the same. The field numbers are not part of the text; the test
    // checks them on its own.
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        // Put before each field but the first, which leaves no trailing separator and keeps the
        // result empty for an empty message.
        if (i) out += ", ";
        out += f->name();
        out += ' ';
        // The mark stands directly before the type, without a space, as in "*material". A field
        // turned into a list therefore differs from the table by this one character.
        if (f->is_repeated()) out += '*';
        // For a record, type_name() would say just "message", so the name of its class is taken
        // instead, in the short form without the package. Scalars give their schema type, which
        // tells int32 from sint32 or uint32; those may share a C++ type size and yet be encoded
        // differently.
        out += f->type() == FieldDescriptor::TYPE_MESSAGE ? f->message_type()->name() : f->type_name();
    }
    return out;
}

// Compares in both directions, from the table to the schema and back, so that a class missing on
// either side is reported. Adding a class to the schema means adding its line to kLayout and
// raising the expected size.
TEST(FarmPbLayoutTest, EveryClassCarriesItsFieldsInOrderWithTheirTypes) {
    const std::map<std::string, std::string> expected = ReadTable(kLayout);
    // Guards the table itself before anything is compared with it. A duplicated name, or a
    // continuation line that lost its indent, changes the size and stops the test here, before it
    // can cause misleading differences below.
    ASSERT_EQ(expected.size(), 205u);

    // Any message of the schema would do as a way in; its descriptor leads to the file that
    // declares it. The walk then covers the top-level messages of that file, not nested ones or
    // those of imported files.
    const auto* file = farm_pb::LoginReq::descriptor()->file();
    std::map<std::string, std::string> actual;
    for (int m = 0; m < file->message_type_count(); ++m) {
        const Descriptor* d = file->message_type(m);
        // Protobuf sends the number and not the name, so the number decides which field a reader
        // sees. Indexes start at 0 and numbers at 1: in RegAcctRsp, result must be 1 and token 2.
        // A gap left by a removed field fails too, and the assertion ends the test at the first
        // wrong number.
        for (int i = 0; i < d->field_count(); ++i)
            ASSERT_EQ(d->field(i)->number(), i + 1) << d->name() << "." << d->field(i)->name();
        // Top-level names are unique within a schema file, so no message replaces another here.
        actual[d->name()] = LayoutOf(d);
    }

    for (const auto& [cls, fields] : expected) {
        auto it = actual.find(cls);
        // Reported without ending the test, so one run names all the missing classes. The continue
        // is needed because the end iterator must not be read below.
        if (it == actual.end()) {
            ADD_FAILURE() << "missing class " << cls;
            continue;
        }
        // A mismatch prints both texts with the class name, which shows the changed field
        // directly. If materials in AddMaterialReq became a list, the schema side would read
        // "materials *string" against "materials string".
        EXPECT_EQ(it->second, fields) << cls;
    }
    // The loop above visits only names from the table, so a class added to the schema alone would
    // go unnoticed without this one.
    for (const auto& [cls, fields] : actual)
        EXPECT_TRUE(expected.count(cls)) << "class not in the layout: " << cls;
}

// Names and numbers are checked together, since a renumbered value still compiles while the other
// side of the connection reads it as something else.
TEST(FarmPbLayoutTest, EveryEnumValueHasItsNumber) {
    // The same reader serves here because enum entries share the "name: rest" shape and the same
    // continuation rule; their values are likewise separated by a comma and one space.
    const std::map<std::string, std::string> expected = ReadTable(kEnumValues);
    // Counts the enums of the table, from which msgId is left out; a new enum in the schema needs
    // both a line there and a higher number here.
    ASSERT_EQ(expected.size(), 14u);

    const auto* file = farm_pb::LoginReq::descriptor()->file();
    std::map<std::string, std::string> actual;
    for (int e = 0; e < file->enum_type_count(); ++e) {
        const auto* d = file->enum_type(e);
        // Comparing pointers is enough, since the generated accessor and the file hand out the
        // same descriptor object for an enum. Without the skip, actual would hold an entry that
        // the table does not have.
        if (d == farm_pb::msgId_descriptor()) continue;
        // Sorts by number, so the order of declaration in the schema does not matter, only the
        // values. Protobuf can allow two names for one number, and a plain map would silently drop
        // the second; here both stay, in the order they were inserted.
        std::multimap<int, std::string> byNumber;
        for (int v = 0; v < d->value_count(); ++v) byNumber.emplace(d->value(v)->number(), d->value(v)->name());
        std::string values;
        for (const auto& [number, name] : byNumber) {
            // An empty text means no value has been written yet, so the first one gets no
            // separator.
            if (!values.empty()) values += ", ";
            // Gives "process=0, done=1, received=2" for achievement_state, with no spaces around
            // the sign, as the table writes it.
            values += name + "=" + std::to_string(number);
        }
        actual[d->name()] = values;
    }
    // One comparison of the whole maps covers a missing enum, an extra one, and a renamed, added
    // or renumbered value, in both directions.
    EXPECT_EQ(actual, expected);
}

}  // namespace
