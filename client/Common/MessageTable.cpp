/*
 * Expands one macro list into a constant table of message entries and derives from it an index
 * that turns an id into a table position without a search. Lookups by id go through Find, which
 * the kind checks and NewMessage build on; ParseMessage in turn fills the object that NewMessage
 * creates. Static assertions tie the order, the count, the last id and the class suffixes to the
 * list, so a slip in these stops the build. Everything shared is constant, so the functions need
 * no set-up and no order of calls.
 */
#include "Common/MessageTable.h"

#include <array>
#include <charconv>
#include <climits>

#include "Common/farm_pb.h"

namespace MessageTable {
namespace {

using google::protobuf::Message;

// Every message with an id, ascending: X(class, kind, the id paired with it or `unused`).
// A request is paired with its reply, a reply with its request; a push with nothing.
// clang-format off
#define FARM_MESSAGES(X) \
    X(AddMaterialReq, Request, unused) \
    X(DecMaterialReq, Request, unused) \
    X(RegAcctReq, Request, cmdRegAcctRsp) \
    X(RegAcctRsp, Reply, cmdRegAcctReq) \
    X(VerifyAcctReq, Request, cmdVerifyAcctRsp) \
    X(VerifyAcctRsp, Reply, cmdVerifyAcctReq) \
    X(LoginReq, Request, cmdLoginRsp) \
    X(LoginRsp, Reply, cmdLoginReq) \
    X(PlaceHabitatReq, Request, cmdPlaceHabitatRsp) \
    X(PlaceHabitatRsp, Reply, cmdPlaceHabitatReq) \
    X(PlantCropsReq, Request, cmdPlantCropsRsp) \
    X(PlantCropsRsp, Reply, cmdPlantCropsReq) \
    X(HarvestCropsReq, Request, cmdHarvestCropsRsp) \
    X(HarvestCropsRsp, Reply, cmdHarvestCropsReq) \
    X(MoveHabitatReq, Request, cmdMoveHabitatRsp) \
    X(MoveHabitatRsp, Reply, cmdMoveHabitatReq) \
    X(PlantAnimalReq, Request, cmdPlantAnimalRsp) \
    X(PlantAnimalRsp, Reply, cmdPlantAnimalReq) \
    X(FeedingAnimalReq, Request, cmdFeedingAnimalRsp) \
    X(FeedingAnimalRsp, Reply, cmdFeedingAnimalReq) \
    X(HarvestAnimalReq, Request, cmdHarvestAnimalRsp) \
    X(HarvestAnimalRsp, Reply, cmdHarvestAnimalReq) \
    X(PlaceWorkshopReq, Request, cmdPlaceWorkshopRsp) \
    X(PlaceWorkshopRsp, Reply, cmdPlaceWorkshopReq) \
    X(ProcessedTaskReq, Request, cmdProcessedTaskRsp) \
    X(ProcessedTaskRsp, Reply, cmdProcessedTaskReq) \
    X(HarvestProductsReq, Request, cmdHarvestProductsRsp) \
    X(HarvestProductsRsp, Reply, cmdHarvestProductsReq) \
    X(RefreshOrderlistReq, Request, cmdRefreshOrderlistRsp) \
    X(RefreshOrderlistRsp, Reply, cmdRefreshOrderlistReq) \
    X(DeliveryOrderReq, Request, cmdDeliveryOrderRsp) \
    X(DeliveryOrderRsp, Reply, cmdDeliveryOrderReq) \
    X(CancelOrderReq, Request, cmdCancelOrderRsp) \
    X(CancelOrderRsp, Reply, cmdCancelOrderReq) \
    X(IncomeOrderReq, Request, cmdIncomeOrderRsp) \
    X(IncomeOrderRsp, Reply, cmdIncomeOrderReq) \
    X(LevelupWarehouseReq, Request, cmdLevelupWarehouseRsp) \
    X(LevelupWarehouseRsp, Reply, cmdLevelupWarehouseReq) \
    X(BuyMaterialReq, Request, cmdBuyMaterialRsp) \
    X(BuyMaterialRsp, Reply, cmdBuyMaterialReq) \
    X(OpenWorkshopSlotReq, Request, cmdOpenWorkshopSlotRsp) \
    X(OpenWorkshopSlotRsp, Reply, cmdOpenWorkshopSlotReq) \
    X(RemoveObstacleReq, Request, cmdRemoveObstacleRsp) \
    X(RemoveObstacleRsp, Reply, cmdRemoveObstacleReq) \
    X(FireOreReq, Request, cmdFireOreRsp) \
    X(FireOreRsp, Reply, cmdFireOreReq) \
    X(CollectMineralsReq, Request, cmdCollectMineralsRsp) \
    X(CollectMineralsRsp, Reply, cmdCollectMineralsReq) \
    X(WorkshopOpenReq, Request, cmdWorkshopOpenRsp) \
    X(WorkshopOpenRsp, Reply, cmdWorkshopOpenReq) \
    X(PlantFruitTreeReq, Request, cmdPlantFruitTreeRsp) \
    X(PlantFruitTreeRsp, Reply, cmdPlantFruitTreeReq) \
    X(PickFruitReq, Request, cmdPickFruitRsp) \
    X(PickFruitRsp, Reply, cmdPickFruitReq) \
    X(WeedoutFruitTreeReq, Request, cmdWeedoutFruitTreeRsp) \
    X(WeedoutFruitTreeRsp, Reply, cmdWeedoutFruitTreeReq) \
    X(SocialOpReq, Request, cmdSocialOpRsp) \
    X(SocialOpRsp, Reply, cmdSocialOpReq) \
    X(SocialEvent, Push, unused) \
    X(OpenRoadsideshelfReq, Request, cmdOpenRoadsideshelfRsp) \
    X(OpenRoadsideshelfRsp, Reply, cmdOpenRoadsideshelfReq) \
    X(SellgoodsReq, Request, cmdSellgoodsRsp) \
    X(SellgoodsRsp, Reply, cmdSellgoodsReq) \
    X(ModifySellgoodsReq, Request, cmdModifySellgoodsRsp) \
    X(ModifySellgoodsRsp, Reply, cmdModifySellgoodsReq) \
    X(BuygoodsReq, Request, cmdBuygoodsRsp) \
    X(BuygoodsRsp, Reply, cmdBuygoodsReq) \
    X(SoldgoodsEvent, Push, unused) \
    X(ReceiveRoadsideshopIncomeReq, Request, cmdReceiveRoadsideshopIncomeRsp) \
    X(ReceiveRoadsideshopIncomeRsp, Reply, cmdReceiveRoadsideshopIncomeReq) \
    X(LookupOtherdataReq, Request, cmdLookupOtherdataRsp) \
    X(LookupOtherdataRsp, Reply, cmdLookupOtherdataReq) \
    X(LookupDailydataReq, Request, cmdLookupDailydataRsp) \
    X(LookupDailydataRsp, Reply, cmdLookupDailydataReq) \
    X(LookupPhoneboothReq, Request, cmdLookupPhoneboothRsp) \
    X(LookupPhoneboothRsp, Reply, cmdLookupPhoneboothReq) \
    X(PhoneboothStartBuyingReq, Request, cmdPhoneboothStartBuyingRsp) \
    X(PhoneboothStartBuyingRsp, Reply, cmdPhoneboothStartBuyingReq) \
    X(PhoneboothEndOrderReq, Request, cmdPhoneboothEndOrderRsp) \
    X(PhoneboothEndOrderRsp, Reply, cmdPhoneboothEndOrderReq) \
    X(PhoneboothHelpeReq, Request, cmdPhoneboothHelpeRsp) \
    X(PhoneboothHelpeRsp, Reply, cmdPhoneboothHelpeReq) \
    X(PhoneboothOrderEvent, Push, unused) \
    X(WorkshopClearSlotcdReq, Request, cmdWorkshopClearSlotcdRsp) \
    X(WorkshopClearSlotcdRsp, Reply, cmdWorkshopClearSlotcdReq) \
    X(RotateHabitatReq, Request, cmdRotateHabitatRsp) \
    X(RotateHabitatRsp, Reply, cmdRotateHabitatReq) \
    X(NpcorderopReq, Request, cmdNpcorderopRsp) \
    X(NpcorderopRsp, Reply, cmdNpcorderopReq) \
    X(CropsClearcdReq, Request, cmdCropsClearcdRsp) \
    X(CropsClearcdRsp, Reply, cmdCropsClearcdReq) \
    X(AnimalClearcdReq, Request, cmdAnimalClearcdRsp) \
    X(AnimalClearcdRsp, Reply, cmdAnimalClearcdReq) \
    X(FruitTreeClearcdReq, Request, cmdFruitTreeClearcdRsp) \
    X(FruitTreeClearcdRsp, Reply, cmdFruitTreeClearcdReq) \
    X(WorkshopClearBuildcdReq, Request, cmdWorkshopClearBuildcdRsp) \
    X(WorkshopClearBuildcdRsp, Reply, cmdWorkshopClearBuildcdReq) \
    X(OrderClearCancelCdReq, Request, cmdOrderClearCancelCdRsp) \
    X(OrderClearCancelCdRsp, Reply, cmdOrderClearCancelCdReq) \
    X(UpdateAchievementEvent, Push, unused) \
    X(ReceiveAchievementRewardReq, Request, cmdReceiveAchievementRewardRsp) \
    X(ReceiveAchievementRewardRsp, Reply, cmdReceiveAchievementRewardReq) \
    X(ModifyFarmNameReq, Request, cmdModifyFarmNameRsp) \
    X(ModifyFarmNameRsp, Reply, cmdModifyFarmNameReq) \
    X(ModifyIconReq, Request, cmdModifyIconRsp) \
    X(ModifyIconRsp, Reply, cmdModifyIconReq) \
    X(LookupChatmsgReq, Request, cmdLookupChatmsgRsp) \
    X(LookupChatmsgRsp, Reply, cmdLookupChatmsgReq) \
    X(SpeakReq, Request, cmdSpeakRsp) \
    X(SpeakRsp, Reply, cmdSpeakReq) \
    X(SpeakEvent, Push, unused) \
    X(LookupBoatorderdataReq, Request, cmdLookupBoatorderdataRsp) \
    X(LookupBoatorderdataRsp, Reply, cmdLookupBoatorderdataReq) \
    X(BoatLoadgoodsReq, Request, cmdBoatLoadgoodsRsp) \
    X(BoatLoadgoodsRsp, Reply, cmdBoatLoadgoodsReq) \
    X(BoatAskHelpReq, Request, cmdBoatAskHelpRsp) \
    X(BoatAskHelpRsp, Reply, cmdBoatAskHelpReq) \
    X(BoatRequestLeaveReq, Request, cmdBoatRequestLeaveRsp) \
    X(BoatRequestLeaveRsp, Reply, cmdBoatRequestLeaveReq) \
    X(BoatRequestArrivalReq, Request, cmdBoatRequestArrivalRsp) \
    X(BoatRequestArrivalRsp, Reply, cmdBoatRequestArrivalReq) \
    X(BoatHelpBoxEvent, Push, unused) \
    X(PlaceAdorningReq, Request, cmdPlaceAdorningRsp) \
    X(PlaceAdorningRsp, Reply, cmdPlaceAdorningReq) \
    X(ReclaimAdorningReq, Request, cmdReclaimAdorningRsp) \
    X(ReclaimAdorningRsp, Reply, cmdReclaimAdorningReq) \
    X(RoadsideshopOpenshelvesEvent, Push, unused) \
    X(UpdateTutorialdataReq, Request, cmdUpdateTutorialdataRsp) \
    X(UpdateTutorialdataRsp, Reply, cmdUpdateTutorialdataReq) \
    X(LookupRecentHelperReq, Request, cmdLookupRecentHelperRsp) \
    X(LookupRecentHelperRsp, Reply, cmdLookupRecentHelperReq) \
    X(LookupRecentNeedHelpReq, Request, cmdLookupRecentNeedHelpRsp) \
    X(LookupRecentNeedHelpRsp, Reply, cmdLookupRecentNeedHelpReq) \
    X(RoadsideshopUpdataEvent, Push, unused) \
    X(FruitTreeReviveReq, Request, cmdFruitTreeReviveRsp) \
    X(FruitTreeReviveRsp, Reply, cmdFruitTreeReviveReq) \
    X(FruitTreeHelpReviveReq, Request, cmdFruitTreeHelpReviveRsp) \
    X(FruitTreeHelpReviveRsp, Reply, cmdFruitTreeHelpReviveReq) \
    X(FruitTreeActiveReviveReq, Request, cmdFruitTreeActiveReviveRsp) \
    X(FruitTreeActiveReviveRsp, Reply, cmdFruitTreeActiveReviveReq) \
    X(BoatPointTopRankReq, Request, cmdBoatPointTopRankRsp) \
    X(BoatPointTopRankRsp, Reply, cmdBoatPointTopRankReq) \
    X(CommunityReq, Request, cmdCommunityRsp) \
    X(CommunityRsp, Reply, cmdCommunityReq) \
    X(CommunityEvent, Push, unused) \
    X(ExchangeEvent, Push, unused)
// clang-format on

constexpr std::uint16_t PairOf(MessageKind kind, MessageKind want, farm_pb::msgId other) {
    // Lets one list column serve two fields: the paired id is kept only when the entry's kind is
    // the wanted one, otherwise the field is 0. LoginReq thus gets cmdLoginRsp as replyId and 0 as
    // requestId, and LoginRsp the reverse. A push matches neither kind, so both of its fields are
    // 0. For a request listed with `unused`, replyId is the value of that enum constant itself.
    return kind == want ? static_cast<std::uint16_t>(other) : 0;
}

// Turns one list row into an initializer whose values follow the field order of MessageInfo;
// reordering that struct means reordering these lines. The class name is pasted after `cmd` for
// the id and turned into text for className, so a row whose class or enum constant does not exist
// fails to compile. The prototype is a lambda without captures, stored as a plain function
// pointer: the default instance is fetched only when it is called, which lets the table itself be
// a compile-time constant.
#define FARM_ENTRY(cls, kind, other)                                                   \
    MessageInfo{static_cast<std::uint16_t>(farm_pb::cmd##cls), #cls, MessageKind::kind, \
                PairOf(MessageKind::kind, MessageKind::Request, farm_pb::other),        \
                PairOf(MessageKind::kind, MessageKind::Reply, farm_pb::other),          \
                []() -> const Message& { return farm_pb::cls::default_instance(); }},

// Being constexpr, the table can be checked by the assertions below and used to compute kIndex
// while compiling.
constexpr MessageInfo kTable[] = {FARM_MESSAGES(FARM_ENTRY)};

#undef FARM_ENTRY
#undef FARM_MESSAGES

// The size is taken from the list, so the loops and the index follow when a row is added.
constexpr std::size_t kCount = std::size(kTable);
// The last row holds the highest id only because the rows ascend, which is asserted below. Both
// the size of kIndex and the bound in Find depend on it.
constexpr std::uint16_t kLastId = kTable[kCount - 1].id;

// Compares each id with the one before it. Equal ids fail as well, so no id can appear twice, and
// with the first id above 0 no later one can be 0.
constexpr bool Ascending() {
    for (std::size_t i = 1; i < kCount; ++i)
        if (kTable[i - 1].id >= kTable[i].id) return false;
    return kTable[0].id > 0;
}

// Compares only the suffix with the kind, for example "Rsp" with Reply; the paired id plays no
// part. A class name with any other ending fails whatever its kind.
constexpr bool NamesMatchKinds() {
    for (const MessageInfo& m : kTable) {
        std::string_view n = m.className;
        bool ok = (m.kind == MessageKind::Request && n.ends_with("Req")) ||
                  (m.kind == MessageKind::Reply && n.ends_with("Rsp")) ||
                  (m.kind == MessageKind::Push && n.ends_with("Event"));
        if (!ok) return false;
    }
    return true;
}

// Adding or removing a row means changing this number too, which makes a row lost by accident show
// up at compile time.
static_assert(kCount == 146, "one entry per message with an id");
static_assert(Ascending(), "ids ascend and none is 0");
static_assert(NamesMatchKinds(), "class suffix and kind agree");
// When the enum gains a higher id, the build stops here until the list has a row for it.
static_assert(kLastId == farm_pb::msgId_MAX, "the table ends at the last msgId value");

// Position in kTable of every id up to the last one, -1 where the id is free.
constexpr auto kIndex = [] {
    // One slot more than the last id, so that kLastId itself is a valid index. The slots for 0 and
    // for the gaps between ids exist as well and keep the -1 set next.
    std::array<std::int16_t, kLastId + 1> index{};
    // Free slots need a negative mark because 0 is a real position, that of the first row.
    index.fill(-1);
    // Positions run from 0 to 145, so the narrowing to 16 bits loses nothing.
    for (std::size_t i = 0; i < kCount; ++i) index[kTable[i].id] = static_cast<std::int16_t>(i);
    return index;
}();

}  // namespace

// The span refers to the constant table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const MessageInfo> All() { return kTable; }

// Takes constant time: one bound check and one array read. The pointer it returns leads into the
// constant table and must not be deleted.
const MessageInfo* Find(std::uint16_t id) {
    // Has to come before the array read, as an id can be as high as 65535 and operator[] does not
    // check its range.
    if (id > kLastId) return nullptr;
    std::int16_t i = kIndex[id];
    return i < 0 ? nullptr : &kTable[i];
}

// Walks the table from the start, as names have no index; the cost grows with the number of rows.
// The match is exact, including case, so "loginreq" finds nothing.
const MessageInfo* FindByName(std::string_view className) {
    for (const MessageInfo& m : kTable)
        if (m.className == className) return &m;
    return nullptr;
}

bool IsKnownMessageId(std::uint16_t id) { return Find(id) != nullptr; }

// An unknown id gives false, the same answer as a request, so false alone does not prove that the
// id is a client message.
bool IsServerMessage(std::uint16_t id) {
    const MessageInfo* m = Find(id);
    return m && m->kind != MessageKind::Request;
}

// Only formats the number and does not consult the table, so an unknown id gets a name as well.
std::string MessageEventName(std::uint16_t id) {
    char buf[8];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, id);
    (void)ec;  // five digits always fit
    // to_chars writes no terminating zero, so the text is bounded by the end pointer: id 204 gives
    // three characters.
    return std::string(buf, end);
}

// The default instance serves only as a factory: New() makes a separate object on the heap, which
// the returned pointer owns.
std::unique_ptr<Message> NewMessage(std::uint16_t id) {
    const MessageInfo* m = Find(id);
    if (!m) return nullptr;
    return std::unique_ptr<Message>(m->prototype().New());
}

// Null can mean a payload that is too long, an unknown id or a failed parse; a caller that must
// tell them apart can ask IsKnownMessageId first.
std::unique_ptr<Message> ParseMessage(std::uint16_t id, std::string_view payload) {
    // ParseFromArray takes its length as an int, so a longer payload is turned away before the
    // cast below could change its size.
    if (payload.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    std::unique_ptr<Message> msg = NewMessage(id);
    if (!msg) return nullptr;
    // A failed parse may leave the message partly filled; returning null here destroys it, so no
    // caller sees half a message.
    if (!msg->ParseFromArray(payload.data(), static_cast<int>(payload.size()))) return nullptr;
    return msg;
}

}  // namespace MessageTable
