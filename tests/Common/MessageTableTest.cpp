/*
 * Checks MessageTable, which links each numeric message id to its protobuf class, its kind and its
 * request or reply partner. The expected ids are written out by hand and compared with both the
 * msgId enum and the table, so the three must be changed together. Further tests go through the
 * table to check lookups in both directions, message creation, pairing by name suffix, unknown ids
 * and parsing of good and broken payloads. The last test checks where replies keep their index and
 * result fields.
 */
#include "Common/MessageTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Common/farm_pb.h"

namespace {

using MessageTable::MessageKind;

// Every message id of the protocol with its class, as the protocol defines them.
const std::map<int, std::string> kExpectedIds = {
    {1, "AddMaterialReq"}, {2, "DecMaterialReq"}, {101, "RegAcctReq"}, {102, "RegAcctRsp"},
    {103, "VerifyAcctReq"}, {104, "VerifyAcctRsp"}, {201, "LoginReq"}, {202, "LoginRsp"},
    {203, "PlaceHabitatReq"}, {204, "PlaceHabitatRsp"}, {205, "PlantCropsReq"},
    {206, "PlantCropsRsp"}, {207, "HarvestCropsReq"}, {208, "HarvestCropsRsp"},
    {209, "MoveHabitatReq"}, {210, "MoveHabitatRsp"}, {211, "PlantAnimalReq"},
    {212, "PlantAnimalRsp"}, {213, "FeedingAnimalReq"}, {214, "FeedingAnimalRsp"},
    {215, "HarvestAnimalReq"}, {216, "HarvestAnimalRsp"}, {217, "PlaceWorkshopReq"},
    {218, "PlaceWorkshopRsp"}, {219, "ProcessedTaskReq"}, {220, "ProcessedTaskRsp"},
    {221, "HarvestProductsReq"}, {222, "HarvestProductsRsp"}, {223, "RefreshOrderlistReq"},
    {224, "RefreshOrderlistRsp"}, {225, "DeliveryOrderReq"}, {226, "DeliveryOrderRsp"},
    {227, "CancelOrderReq"}, {228, "CancelOrderRsp"}, {229, "IncomeOrderReq"},
    {230, "IncomeOrderRsp"}, {231, "LevelupWarehouseReq"}, {232, "LevelupWarehouseRsp"},
    {233, "BuyMaterialReq"}, {234, "BuyMaterialRsp"}, {235, "OpenWorkshopSlotReq"},
    {236, "OpenWorkshopSlotRsp"}, {237, "RemoveObstacleReq"}, {238, "RemoveObstacleRsp"},
    {239, "FireOreReq"}, {240, "FireOreRsp"}, {241, "CollectMineralsReq"},
    {242, "CollectMineralsRsp"}, {243, "WorkshopOpenReq"}, {244, "WorkshopOpenRsp"},
    {245, "PlantFruitTreeReq"}, {246, "PlantFruitTreeRsp"}, {247, "PickFruitReq"},
    {248, "PickFruitRsp"}, {249, "WeedoutFruitTreeReq"}, {250, "WeedoutFruitTreeRsp"},
    {251, "SocialOpReq"}, {252, "SocialOpRsp"}, {253, "SocialEvent"},
    {254, "OpenRoadsideshelfReq"}, {255, "OpenRoadsideshelfRsp"}, {256, "SellgoodsReq"},
    {257, "SellgoodsRsp"}, {258, "ModifySellgoodsReq"}, {259, "ModifySellgoodsRsp"},
    {260, "BuygoodsReq"}, {261, "BuygoodsRsp"}, {262, "SoldgoodsEvent"},
    {263, "ReceiveRoadsideshopIncomeReq"}, {264, "ReceiveRoadsideshopIncomeRsp"},
    {265, "LookupOtherdataReq"}, {266, "LookupOtherdataRsp"}, {267, "LookupDailydataReq"},
    {268, "LookupDailydataRsp"}, {269, "LookupPhoneboothReq"}, {270, "LookupPhoneboothRsp"},
    {271, "PhoneboothStartBuyingReq"}, {272, "PhoneboothStartBuyingRsp"},
    {273, "PhoneboothEndOrderReq"}, {274, "PhoneboothEndOrderRsp"}, {275, "PhoneboothHelpeReq"},
    {276, "PhoneboothHelpeRsp"}, {277, "PhoneboothOrderEvent"}, {278, "WorkshopClearSlotcdReq"},
    {280, "WorkshopClearSlotcdRsp"}, {281, "RotateHabitatReq"}, {282, "RotateHabitatRsp"},
    {285, "NpcorderopReq"}, {286, "NpcorderopRsp"}, {287, "CropsClearcdReq"},
    {288, "CropsClearcdRsp"}, {289, "AnimalClearcdReq"}, {290, "AnimalClearcdRsp"},
    {291, "FruitTreeClearcdReq"}, {292, "FruitTreeClearcdRsp"}, {293, "WorkshopClearBuildcdReq"},
    {294, "WorkshopClearBuildcdRsp"}, {295, "OrderClearCancelCdReq"},
    {296, "OrderClearCancelCdRsp"}, {297, "UpdateAchievementEvent"},
    {298, "ReceiveAchievementRewardReq"}, {299, "ReceiveAchievementRewardRsp"},
    {310, "ModifyFarmNameReq"}, {311, "ModifyFarmNameRsp"}, {312, "ModifyIconReq"},
    {313, "ModifyIconRsp"}, {314, "LookupChatmsgReq"}, {315, "LookupChatmsgRsp"},
    {316, "SpeakReq"}, {317, "SpeakRsp"}, {318, "SpeakEvent"}, {319, "LookupBoatorderdataReq"},
    {320, "LookupBoatorderdataRsp"}, {321, "BoatLoadgoodsReq"}, {322, "BoatLoadgoodsRsp"},
    {323, "BoatAskHelpReq"}, {324, "BoatAskHelpRsp"}, {325, "BoatRequestLeaveReq"},
    {326, "BoatRequestLeaveRsp"}, {327, "BoatRequestArrivalReq"}, {328, "BoatRequestArrivalRsp"},
    {329, "BoatHelpBoxEvent"}, {330, "PlaceAdorningReq"}, {331, "PlaceAdorningRsp"},
    {332, "ReclaimAdorningReq"}, {333, "ReclaimAdorningRsp"},
    {334, "RoadsideshopOpenshelvesEvent"}, {335, "UpdateTutorialdataReq"},
    {336, "UpdateTutorialdataRsp"}, {337, "LookupRecentHelperReq"}, {338, "LookupRecentHelperRsp"},
    {339, "LookupRecentNeedHelpReq"}, {340, "LookupRecentNeedHelpRsp"},
    {341, "RoadsideshopUpdataEvent"}, {342, "FruitTreeReviveReq"}, {343, "FruitTreeReviveRsp"},
    {344, "FruitTreeHelpReviveReq"}, {345, "FruitTreeHelpReviveRsp"},
    {346, "FruitTreeActiveReviveReq"}, {347, "FruitTreeActiveReviveRsp"},
    {348, "BoatPointTopRankReq"}, {349, "BoatPointTopRankRsp"}, {350, "CommunityReq"},
    {351, "CommunityRsp"}, {352, "CommunityEvent"}, {353, "ExchangeEvent"},
};

TEST(MessageTableTest, IdsAndClassesAreExactlyTheProtocolsOnes) {
    const auto* e = farm_pb::msgId_descriptor();
    // 146 message ids plus the placeholder with number 0, which names no message.
    ASSERT_EQ(e->value_count(), 147);
    EXPECT_EQ(e->value(0)->name(), "unused");
    EXPECT_EQ(e->value(0)->number(), 0);

    std::map<int, std::string> fromEnum;
    // Starting at 1 skips the placeholder and keeps value(i - 1) valid. The strict comparison
    // below allows gaps, such as 278 to 280, but no two names for one number.
    for (int i = 1; i < e->value_count(); ++i) {
        const std::string& name = e->value(i)->name();
        // The prefix must be there before substr(3) cuts it off: cmdPlaceHabitatRsp becomes
        // PlaceHabitatRsp, which is the class name.
        ASSERT_EQ(name.rfind("cmd", 0), 0u) << name;
        EXPECT_GT(e->value(i)->number(), e->value(i - 1)->number()) << "declared ascending: " << name;
        fromEnum[e->value(i)->number()] = name.substr(3);
    }
    // Comparing whole maps finds missing and surplus ids as well as wrong names.
    EXPECT_EQ(fromEnum, kExpectedIds);

    std::map<int, std::string> fromTable;
    for (const auto& m : MessageTable::All()) fromTable[m.id] = std::string(m.className);
    EXPECT_EQ(fromTable, kExpectedIds);
}

// Catches an entry whose id or name is right but whose prototype belongs to another class. The
// class is looked up by name in protobuf's generated pool and serves as the reference for both the
// prototype and a new message.
TEST(MessageTableTest, EveryEntryNamesItsOwnClass) {
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    for (const auto& m : MessageTable::All()) {
        SCOPED_TRACE(std::string(m.className));
        const auto* d = pool->FindMessageTypeByName("farm_pb." + std::string(m.className));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(m.prototype().GetDescriptor(), d);
        // Compares addresses, not contents: both lookups must return the very entry that All()
        // iterates over, not a copy.
        EXPECT_EQ(MessageTable::FindByName(m.className), &m);
        EXPECT_EQ(MessageTable::Find(m.id), &m);
        auto fresh = MessageTable::NewMessage(m.id);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetDescriptor(), d);
    }
}

// Derives each expected partner from the class name and compares it with the ids stored in the
// table. PlantCropsReq has the stem PlantCrops, so its reply must be PlantCropsRsp.
TEST(MessageTableTest, KindsAndPairs) {
    int requests = 0, replies = 0, pushes = 0;
    for (const auto& m : MessageTable::All()) {
        SCOPED_TRACE(std::string(m.className));
        // Three characters is the length of Req and Rsp. For a push the stem is meaningless, and
        // that case does not use it.
        std::string stem(m.className.substr(0, m.className.size() - 3));
        switch (m.kind) {
            case MessageKind::Request: {
                ++requests;
                const auto* rsp = MessageTable::FindByName(stem + "Rsp");
                // A request may have no reply, and then replyId must be 0. That works as "none"
                // because 0 is not a message id.
                EXPECT_EQ(m.replyId, rsp ? rsp->id : 0);
                if (rsp) {
                    EXPECT_EQ(rsp->requestId, m.id);
                }
                EXPECT_EQ(m.requestId, 0);
                break;
            }
            case MessageKind::Reply: {
                ++replies;
                const auto* req = MessageTable::FindByName(stem + "Req");
                // A reply, in contrast, cannot exist without its request, and the next lines
                // dereference req.
                ASSERT_NE(req, nullptr);
                EXPECT_EQ(m.requestId, req->id);
                // Replies directly follow their requests, with one exception:
                // WorkshopClearSlotcdReq is 278 and its reply 280. Code that needs a partner
                // therefore has to read it from the table instead of adding 1.
                EXPECT_EQ(m.id, m.className == "WorkshopClearSlotcdRsp" ? req->id + 2 : req->id + 1);
                EXPECT_TRUE(MessageTable::IsServerMessage(m.id));
                break;
            }
            case MessageKind::Push:
                ++pushes;
                EXPECT_TRUE(m.className.ends_with("Event"));
                EXPECT_EQ(m.replyId, 0);
                EXPECT_TRUE(MessageTable::IsServerMessage(m.id));
                break;
        }
    }
    // The three counts add up to the 146 ids. There are two more requests than replies, and those
    // two are ids 1 and 2, checked below.
    EXPECT_EQ(requests, 69);
    EXPECT_EQ(replies, 67);
    EXPECT_EQ(pushes, 10);
    EXPECT_EQ(MessageTable::Find(1)->replyId, 0);
    EXPECT_EQ(MessageTable::Find(2)->replyId, 0);
    EXPECT_EQ(MessageTable::Find(278)->replyId, 280);
    EXPECT_FALSE(MessageTable::IsServerMessage(205));
}

TEST(MessageTableTest, FreeAndOutOfRangeIdsAreUnknown) {
    // Covers the placeholder 0, gaps between the blocks of ids, the single holes 279, 283 and 284,
    // the first id after the last one in use, and the 16-bit maximum.
    for (int id : {0, 3, 100, 105, 200, 279, 283, 284, 300, 309, 354, 11001, 65535}) {
        SCOPED_TRACE(id);
        auto u = static_cast<std::uint16_t>(id);
        EXPECT_FALSE(MessageTable::IsKnownMessageId(u));
        EXPECT_FALSE(MessageTable::IsServerMessage(u));
        EXPECT_EQ(MessageTable::NewMessage(u), nullptr);
        // An unknown id gives null even though an empty payload is valid for known ids, so null
        // here comes from the id and not from the bytes.
        EXPECT_EQ(MessageTable::ParseMessage(u, ""), nullptr);
    }
    int known = 0;
    // The counter is an int because a 16-bit one would wrap from 65535 to 0 and the loop would
    // never end. Each known id adds 1.
    for (int id = 0; id <= 65535; ++id) known += MessageTable::IsKnownMessageId(static_cast<std::uint16_t>(id));
    EXPECT_EQ(known, 146);
    EXPECT_EQ(MessageTable::FindByName("material"), nullptr) << "records have no id";
}

TEST(MessageTableTest, EventNameIsPlainDecimal) {
    // No padding, prefix or class name: the text is just the number, and even an id without a
    // message, such as 0, gets one.
    EXPECT_EQ(MessageTable::MessageEventName(204), "204");
    EXPECT_EQ(MessageTable::MessageEventName(1), "1");
    EXPECT_EQ(MessageTable::MessageEventName(0), "0");
    EXPECT_EQ(MessageTable::MessageEventName(65535), "65535");
}

TEST(MessageTableTest, ParseMessageTakesGoodPayloadsAndRefusesBadOnes) {
    farm_pb::PlantCropsRsp rsp;
    rsp.set_index(7);
    rsp.set_result(0);
    // Fills a repeated record as well, so the comparison covers nested data and not just plain
    // numbers.
    rsp.add_material()->set_itemid(10002);
    auto parsed = MessageTable::ParseMessage(farm_pb::cmdPlantCropsRsp, rsp.SerializeAsString());
    ASSERT_NE(parsed, nullptr);
    // ParseMessage returns the base type, so the contents are compared through their bytes and the
    // class through its descriptor.
    EXPECT_EQ(parsed->SerializeAsString(), rsp.SerializeAsString());
    EXPECT_EQ(parsed->GetDescriptor(), farm_pb::PlantCropsRsp::descriptor());

    // Empty payload: every field unset.
    auto empty = MessageTable::ParseMessage(farm_pb::cmdBoatRequestLeaveReq, "");
    // Null is reserved for failure, so a message without content must still come back as an
    // object.
    ASSERT_NE(empty, nullptr);

    // In order: a tag whose varint never ends, a field that claims 5 bytes but has 2, a tag for
    // field 1 without its value, and 0x0f, which is field 1 with wire type 7, a type protobuf does
    // not define.
    for (std::string bad : {std::string("\xff"), std::string("\x0a\x05" "ab", 4), std::string("\x08", 1),
                            std::string("\x0f\x01", 2)}) {
        EXPECT_EQ(MessageTable::ParseMessage(farm_pb::cmdPlantCropsRsp, bad), nullptr);
    }
}

}  // namespace

namespace {

// Requests that begin with an index must have a reply that begins with index and result, in that
// order. Code that handles such replies generically can rely on these two positions.
TEST(MessageTableTest, OperationIndexAndResultPlacement) {
    int withIndex = 0;
    for (const auto& m : MessageTable::All()) {
        const auto* d = m.prototype().GetDescriptor();
        SCOPED_TRACE(d->name());
        const auto* result = d->FindFieldByName("result");
        if (m.kind == MessageKind::Push) {
            EXPECT_EQ(result, nullptr) << "no push carries a result";
            continue;
        }
        // The order of the conditions matters: field(0) may only be read once field_count() is
        // known not to be 0, as it is for BoatRequestLeaveReq.
        if (m.kind != MessageKind::Request || d->field_count() == 0 || d->field(0)->name() != "index") continue;
        ++withIndex;
        const auto* reply = MessageTable::Find(m.replyId);
        // A request that begins with an index may not lack a reply; with replyId 0 the lookup
        // finds nothing and the test stops here.
        ASSERT_NE(reply, nullptr);
        const auto* rd = reply->prototype().GetDescriptor();
        // Both positions must exist before field(0) and field(1) are read.
        ASSERT_GE(rd->field_count(), 2);
        EXPECT_EQ(rd->field(0)->name(), "index") << rd->name();
        EXPECT_EQ(rd->field(1)->name(), "result") << rd->name();
    }
    // Keeps the loop from passing by skipping everything. A new request that begins with an index
    // raises this number.
    EXPECT_EQ(withIndex, 37);

    // These replies carry no result at all, so a caller cannot expect every reply to report one.
    for (const char* name : {"LookupPhoneboothRsp", "LookupChatmsgRsp", "UpdateTutorialdataRsp", "LookupRecentHelperRsp",
                             "LookupRecentNeedHelpRsp", "BoatPointTopRankRsp"}) {
        const auto* m = MessageTable::FindByName(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->prototype().GetDescriptor()->FindFieldByName("result"), nullptr) << name;
    }
    // Pins the position of result by hand for three replies. In CommunityRsp it comes first, so
    // position 1 is not a general rule.
    EXPECT_EQ(farm_pb::SocialOpRsp::descriptor()->field(1)->name(), "result");
    EXPECT_EQ(farm_pb::ModifySellgoodsRsp::descriptor()->field(1)->name(), "result");
    EXPECT_EQ(farm_pb::CommunityRsp::descriptor()->field(0)->name(), "result");
}

}  // namespace
