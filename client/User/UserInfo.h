#pragma once
// The client's mirror of the player: the own record (the signed-in player's) and the record of
// the farm on screen. At home the two are one record; on a visit the shown record is the
// visited player's and the own record stays as it was.
//
// Getters hand out the store's own records and lists, never copies: a caller that changes or
// reorders what it gets changes the store. Records are shared pointers, so a holder of a record
// that a farm switch replaced keeps a valid (old) record. "Nothing" is a null pointer or an
// empty optional, distinct from 0, false and an empty list.
//
// Everything runs on the main thread. Calls into screens that are closed do nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "User/UserData.h"

class Text;

#include "Common/farm_pb.h"
#include "platform/CoroutineRunner.h"

// The ten stages of the new-player guide.
enum class TutorialIndex : std::int64_t {
    HarvestCrop = 1,
    PlantField = 2,
    PlantCrop = 3,
    OpenMill = 4,
    ProduceFeed = 5,
    ProduceFeedQuicken = 6,
    ModifyName = 7,
    VisitOther = 8,
    OrderPanel = 9,
    TutorialReward = 10,
};

// A stall or booth listing waiting for its reply. The listing screen fills it; it is also the
// body of the listing request.
struct TempGoodsData {
    std::int64_t itemid = 0;
    std::int64_t amount = 0;
    std::int64_t price = 0;  // gold per unit
    // Stall listings only.
    std::int64_t index = 0;   // operation index of the request
    std::int64_t adshop = 0;  // 1: advertise
    std::int64_t shelfid = 0;
};

// The community the player belongs to, as the community reply gave it.
struct CommunityBase {
    std::int64_t id = 0;
    std::string name;
    std::string desc;
    std::int64_t badge = 0;
    std::int64_t language = 0;
    std::int64_t jointype = 0;
    std::int64_t levellimit = 0;
};
struct CommunityMember {
    UserBase ubase;
    std::int64_t type = 0;  // rank: 1 member, 2 elder, 4 deputy, 8 leader
};
struct CommunityEvent {
    std::int64_t id = 0;
    std::int64_t uid = 0;
    std::int64_t event_type = 0;
    std::int64_t event_time = 0;
    std::int64_t event_data1 = 0;
    std::int64_t event_data2 = 0;
    std::int64_t event_data3 = 0;
    std::string event_datastr;
};
struct CommunityData {
    std::optional<CommunityBase> base;
    RecordList<CommunityMember> members;
    std::vector<std::shared_ptr<CommunityEvent>> events;
    RecordList<UserBase> ubases;
    std::optional<CommunityBase> cbases;
};
using CommunityFeed = std::vector<std::shared_ptr<CommunityEvent>>;

namespace UserInfo {

// ---- decoding --------------------------------------------------------------------------
// Decodes the own record (login reply, look-up of the own farm) and installs it as both the
// own and the shown record. A record of another account than the one already installed is
// refused: it answers nothing and installs nothing.
UserDataPtr DecodeMyselfUserData(const farm_pb::userdata& data);
// Decodes a record without installing it. The own record (no own record yet, or the same uid)
// gets its backpack, currencies and decorations; a missing own icon is drawn and reported.
UserDataPtr DecodeUserData(const farm_pb::userdata& data);
UserBase DecodeUserBase(const farm_pb::userbase& base);
FarmData DecodeFarmData(const farm_pb::farmdata& farm);
AdshopData DecodeAdshopdata(const farm_pb::adshopdata& data);
PhoneboothData DecodePhoneboothdata(const farm_pb::phoneboothdata& data);
NpcOrderList DecodeNpcOrderData(const farm_pb::npcorderdata& data);
std::pair<RecordList<AchievementNode>, std::vector<AchievementTypeNodes>> DecodeAchievementDataSer(
    const farm_pb::achievementdata& data);
RecordList<StatisticsNode> DecodeStatisticsdataData(const farm_pb::statisticsdata& data);
// Given nothing, gives nothing.
std::optional<BoatOrderData> DecodeBoatorderdataData(const farm_pb::boatorderdata* data);
DecorateData DecodeDecorateData(const farm_pb::adorningdata& data);
std::map<std::string, TutorialNode, std::less<>> DecodeTutorialData(const farm_pb::tutorialdata& data);
// The catalogue order: smaller page first, then smaller index.
bool Sort(const DecorateEntry& a, const DecorateEntry& b);
// The own record's level (never the visited farm's); 0 before the first decode.
std::int64_t GetLevel();

// ---- accessors -------------------------------------------------------------------------
UserDataPtr GetUserData();  // the own record; null before the first decode
UserBase* GetUserBaseData();
std::optional<std::int64_t> GetUID();
FarmData* GetFarmData();
RecordList<BackpackEntry>* GetBackpackData();
DecorateData* GettDecorateData();
AdshopData* GetAdshopdata();
void SetAdshopdata(const farm_pb::adshopdata& data);
PhoneboothData* GetPhoneboothdata();
RecordList<StatisticsNode>* GetStatisticsdata();
RecordList<Mineral>* GetMineralData();
void SetOrderData(OrderList orders);
// Replaces the own visiting-buyer orders; an order that repeats an old one (same npcid,
// birthtime, itemid and amount, each old order used once) keeps the old one's stage.
void SetNpcData(NpcOrderList npcs);
std::int64_t GetAmountInBackpack(std::int64_t itemId);

UserDataPtr GetCurUserData();  // the shown record
void SetCurUserData(UserDataPtr data);
// The order list of the farm on screen. The order board works on the own farm only: replies
// about it (delivery, give-up) insert into GetFarmData()->orders, the own list, so that one
// arriving while a friend's farm is on screen is not lost in the visited copy.
OrderList* GetOrderData();
NpcOrderList* GetCurNpcData();
BoatOrderData* GetBoatorderdata();
bool IsHomeFarm();

std::int64_t GetBuildingAmout(const FarmData& farm, std::int64_t buildingId);
void IncreaseBuildingCount(FarmData& farm, std::int64_t buildingId);

void SetLoginId(std::string loginId);
std::optional<std::string> GetLoginId();
void SetAmbrix(bool enabled);
bool GetIsAmbrix();

// ---- backpack, currencies, level-up, storage ---------------------------------------------
// Applies a signed change to the own backpack (never below 0), redraws the matching HUD
// counter and, for experience, raises levels. Answers the amount afterwards.
std::int64_t InsertItemToBackpack(std::int64_t itemId, std::int64_t change, std::int64_t unused = 0);
std::int64_t GetDiamondCount();
std::int64_t GetGoldCount();
std::int64_t GetExpCount();
void ModifyDiamondCount(std::int64_t change);
std::int64_t GetStorageCount();
std::int64_t GetStorageLevel();
void IncreaseStorageLevel();
// True when `units` more stored goods fit; otherwise shows the warehouse toast.
bool CheckStorageOverflow(std::int64_t units);
// Coroutine bodies: send the visiting-buyer load, or the order-list refresh, half a second
// after they start.
Coroutine DelayRequestNpcOrder();
Coroutine DelayRefreshOrderlist();
// Set by the level-up that unlocks the ship, cleared when the next ship data of the own farm
// arrives while it is on screen (its ship then plays its first arrival).
bool IsUpgradeUnShip();

// ---- orders and the operation index ------------------------------------------------------
std::shared_ptr<OrderEntry> DecodeOrderItem(const farm_pb::orderitem& item);
OrderList DecodeOrderData(const google::protobuf::RepeatedPtrField<farm_pb::orderitem>& items);
void InsertOrderItem(OrderList& list, std::shared_ptr<OrderEntry> entry, bool sort);
void OrderDataSort(OrderList& list);
bool OrderDataSortFun(const OrderEntry& a, const OrderEntry& b);
std::shared_ptr<OrderEntry> GetOrderByPos(std::int64_t pos);
std::shared_ptr<OrderEntry> GetSpareOrder();
bool IsExistRewardOrder();
std::shared_ptr<OrderEntry> RemoveRewardOrder();
void RemoveOrderByPos(std::int64_t pos);
std::int64_t GetOpIndex();

// ---- achievements, guide, decorations ---------------------------------------------------
RecordList<AchievementNode>* GetAchievementData();
const std::vector<AchievementNode*>* GetAchievementDataByType(std::int64_t type);
AchievementNode* GetAchievementDataById(std::int64_t id);
// The number of nodes whose reward was taken, and the type of the first node whose reward waits.
std::pair<std::int64_t, std::optional<std::int64_t>> GetAchievementCompleteAndRewardIndex();
void SetAchievementState(std::int64_t id, std::int64_t state);
void UpdateAchievementEvent(const google::protobuf::RepeatedPtrField<farm_pb::achievementnode>& nodes);
bool IsExistWaitRewardAchi();

std::int64_t GetTutorialDataIndex(TutorialIndex stage);
void UpdateTutorialData(TutorialIndex stage, std::int64_t step);
bool IsTutorialEnd();
bool IsTutorialSceneCanDrag();
bool IsTutorialModelCanDrag();
bool IsTutorialCanHarvest();
bool IsTutorialCanPlantCrop();
bool IsTutorialCanProduce();
bool IsTutorialCanUnlockSlot();
bool IsTutorialCanClearObstacle();
bool IsTutorialCanOpenCanteen();
bool IsTutorialShopBtnCanClick();
bool IsTutorialOrderBoardCanOpen();
bool IsTutorialFriendCanOpen();

// Type 0: a new list of the entries in stock; 1: the whole catalogue itself; 2 to 5: that
// page's list itself, or nothing. The lists of types 1 to 5 keep the record alive.
std::shared_ptr<DecorateList> GetDecorateDataByType(std::int64_t type);
DecorateEntry* GetDecorateDataByTypeId(std::int64_t type, std::int64_t id);
void RecycleDecorate(std::int64_t type, std::int64_t id);
void DecoratePurchases(std::int64_t type, std::int64_t id);

// ---- stall, booth, ship, revival, community ---------------------------------------------
RoadsideShop* GetRoadsideShopdData();
void SetRoadsideShopdData(const google::protobuf::RepeatedPtrField<farm_pb::shelvesnode>& shelves);
// Pending listings: stall listings wait by operation index, booth listings in arrival order.
// A listing with an operation index is a stall listing; one without (index 0) a booth listing.
void SaveTempGoodsData(const TempGoodsData& listing);
RoadsideShelf* AddRoadsideShopData(std::int64_t index, std::int64_t objId);
// A stall listing whose reply failed leaves the store.
void RemoveTempGoodsData(std::int64_t index);
// A booth listing whose reply failed leaves the store: the oldest one, or with `sent` the one
// its reply answers (see AddPhoneboothData).
void RemovePhoneboothTempGoodsData(const TempGoodsData* sent = nullptr);
std::size_t PendingStallListings();
std::size_t PendingBoothListings();
// The listings of a connection that is gone: their replies never come (a reconnect).
void ForgetPendingListings();
// A shelf opened on the own stall; shelf id 0 takes the next number.
void AddRoadsideShopSlot(std::int64_t shelfId, std::int64_t type);
std::int64_t GetRoadsideshopFriendOpenNum();
std::int64_t ReceiveRoadsideShopCount();
// Turns the oldest pending booth listing into a buy request of the own booth. With `sent`
// (the goods, amount and unit price its request carried) the listing is the first pending one
// that matches it: the booth listings before it were sent earlier and their replies are lost,
// so they leave the store. Nothing when no listing is pending (or matches).
PhoneboothItem* AddPhoneboothData(std::int64_t objId, const TempGoodsData* sent = nullptr);
void RemoveRoadsideShopData(std::int64_t objId);

// Ship data for the farm of `uid`, the farm the reply answers for (the departure and arrival
// replies concern the own ship; a look-up, the farm it asked about): written into that
// record, the own one even while a friend's farm is on screen; dropped when neither record is
// that farm's. Without a uid, the shown record. The scene is told only about the farm on screen,
// and plays the ship's first arrival after the unlocking level-up only on the own farm.
void SetBoatorderdata(const farm_pb::boatorderdata& data, std::optional<std::int64_t> uid = std::nullopt);
BoatBox* GetBoatorderdataByObjId(std::int64_t objid);
std::pair<bool, std::int64_t> IsClickSetSail();
std::int64_t GetCurUserShipHelpCount();
ReviveTree* GetReviveTreeByObjId(std::int64_t objid);
void SetReviveTreeState(std::int64_t objid, std::int64_t state);
RecordList<ReviveTree>* GetReviveTreeData();
void AddRevivetreesData(std::int64_t objid);

void ChangUserName(std::string farmname);
void ChangUserIcon(std::int64_t iconid);
// Writes the name into a text widget, shortened by whole UTF-8 characters with "..." until it
// fits the width; at least one character stays. A missing name writes an empty text.
void GetUserName(Text* widget, std::optional<std::string_view> name, float width);
// The byte lengths of the leading 1, 2, ... whole characters of a UTF-8 text (a byte that
// starts no valid character counts as one character).
std::vector<std::size_t> Utf8PrefixLengths(std::string_view text);

CommunityData& GetCommunityInfo();
// A community record as the store keeps it (without storing it).
CommunityData DecodeCommunity(const farm_pb::community& community);
void SetCommunityInfo(const farm_pb::community* community);
void SetCommunityId(std::int64_t communityId);
CommunityFeed GetCommunityChatInfo();
CommunityFeed GetCommunitySystemChatInfo();
bool SortCommunityChatInfo(const CommunityEvent& a, const CommunityEvent& b);
void CommunityRemoveByUid(std::int64_t uid);
void CommunityAppointment(std::int64_t uid, std::int64_t rank);
CommunityMember* GetCommunityMembersInfoByUid(std::int64_t uid);
UserBase* GetBeNotInCommunityInfo(std::int64_t uid);
// The community push: loads the whole community again (its own content is not used).
void AddCommunityEvent(const farm_pb::CommunityEvent& push);
void AddCommunityEvent();

// Forgets both records, the pending listings and the community (a sign-out). The operation
// index is never reset.
void Clear();

}  // namespace UserInfo

