// Network: the handlers of the replies and pushes of the farm, trade, social and profile areas.
//
// Every handler reads its message from the frame (a payload that does not parse is logged and
// dropped, changing nothing), applies the common reply rule where the message has a result, and
// hands what the server made to the model, record or screen it belongs to:
// - an operation index echoed as 0 or below binds nothing: models loaded from the farm record
//   carry none, and a fresh index is never 0;
// - what concerns the player's own farm (orders, ores, stall, booth, ship) goes into the own
//   record, also while a friend's farm is on screen;
// - a reply completes the action its request named (the note kept with the request), not what
//   the player has selected since.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Common/farm_pb.h"
#include "Common/functions.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/RoadsideShopInfo.h"
#include "Data/UserLevelInfo.h"
#include "Logic/Network.h"
#include "Model/FruitTreeModel.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "View/ChangGoodsWindow.h"
#include "View/ChatPanel.h"
#include "View/CommunityWindow.h"
#include "View/DonateWindow.h"
#include "View/FriendBookWindow.h"
#include "View/MailBoxWindow.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/OrderBoard.h"
#include "View/PlayerInfoWindow.h"
#include "View/RoadsideStallWindow.h"
#include "View/SceneLoadingWindow.h"
#include "View/ShipLoadWindow.h"
#include "View/ShipRankWindow.h"
#include "View/ShipWaitWindow.h"
#include "View/SystemSetWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "View/UpdateNameWindow.h"

namespace Network {

namespace {

using std::int64_t;
template <typename T>
using Repeated = google::protobuf::RepeatedPtrField<T>;

// Reads the frame and applies the common reply rule: true when the reply is to be applied.
template <typename Rsp>
bool ReadSuccess(const EventArgs& args, Rsp& rsp) {
    return ReadMessage(args, rsp) && CheckResult(rsp.result());
}

// The handlers of replies that report only a failure.
template <typename Rsp>
void ResultOnly(const EventArgs& args) {
    Rsp rsp;
    (void)ReadSuccess(args, rsp);
}

// An echoed operation index that can name a model: fresh indexes start at 1.
bool Bindable(int64_t index, std::string_view reply) {
    if (index > 0) return true;
    log("Network: " + std::string(reply) + " echoed operation index " + std::to_string(index) + "; it binds nothing");
    return false;
}

std::vector<RewardItem> Rewards(const Repeated<farm_pb::material>& list) {
    std::vector<RewardItem> out;
    out.reserve(list.size());
    for (const auto& m : list) out.push_back({static_cast<int64_t>(m.itemid()), static_cast<int64_t>(m.amount())});
    return out;
}

FruitList Fruits(const Repeated<farm_pb::building>& list) {
    FruitList out;
    out.reserve(list.size());
    for (const auto& b : list) out.push_back({b.objid(), b.buildingid(), b.buildtime()});
    return out;
}

// The note its request kept; a reply without one (its request was sent on an earlier
// connection, or never) has nothing to complete.
std::optional<RequestNote> NoteFor(std::uint16_t replyId, std::string_view reply,
                                   std::optional<int64_t> echoedIndex = std::nullopt) {
    auto note = TakeNote(replyId, echoedIndex);
    if (!note)
        logWarn("Network: " + std::string(reply) +
                (echoedIndex ? " of operation index " + std::to_string(*echoedIndex) : std::string()) +
                " answers no request in flight");
    return note;
}

// The own record's stall; null before the first decode.
RoadsideShop* OwnStall() {
    UserDataPtr own = UserInfo::GetUserData();
    return own ? &own->farmdata.roadsideshop : nullptr;
}

// A new shelf of the own stall (`shelfId` 0: the next number after the shelf count), opened by
// UserInfo unless a shelf of that id is open already; true when it was added.
bool AddOwnShelf(int64_t shelfId, int64_t type) {
    RoadsideShop* shop = OwnStall();
    if (!shop) return false;
    const int64_t id = shelfId == 0 ? shop->shelves + 1 : shelfId;
    for (const auto& s : shop->roadsideshop)
        if (s->id == id) {
            logWarn("Network: shelf " + std::to_string(id) + " is open already");
            return false;
        }
    UserInfo::AddRoadsideShopSlot(shelfId, type);
    return true;
}

constexpr int64_t kBoughtShelf = 2, kFriendShelf = 4;
// Used where the stall settings or the level table lack what gives the real maximum.
constexpr int64_t kMostShelvesWithoutSettings = 100;

// The most shelves of a type the own stall can have. Bought ones: one per "openslot" price.
// Unlocked by friends: one per "friends_add_shop_num:i" friends of the largest friend list the
// level table allows.
int64_t MostShelves(int64_t type) {
    if (type == kBoughtShelf) {
        const auto prices = static_cast<int64_t>(RoadsideShopInfo::OpenSlotCount());
        return prices > 0 ? prices : kMostShelvesWithoutSettings;
    }
    int64_t friends = 0;
    for (const UserLevelRecord* r : UserLevelInfo::GetAll()) friends = std::max(friends, r->friend_open_amount);
    const int64_t perShelf = RoadsideStallWindow::Setting("friends_add_shop_num:i");
    if (friends <= 0 || perShelf <= 0) return kMostShelvesWithoutSettings;
    return (friends + perShelf - 1) / perShelf;
}

// Whether the own stall can take one more shelf of `type` (the stall draws a tile per shelf);
// one past the most it can have is logged with the record that brought it and adds nothing.
bool RoomForShelf(int64_t type, std::string_view record) {
    const RoadsideShop* shop = OwnStall();
    if (!shop) return true;  // AddOwnShelf refuses it
    const auto opened = std::count_if(shop->roadsideshop.begin(), shop->roadsideshop.end(),
                                      [type](const auto& s) { return s->type.value_or(0) == type; });
    const int64_t most = MostShelves(type);
    if (opened < most) return true;
    logWarn("Network: " + std::string(record) + " would open shelf " + std::to_string(opened + 1) + " of type " +
            std::to_string(type) + ", more than the " + std::to_string(most) + " the stall can have; it adds none");
    return false;
}

void StallChange(const EventArgs& args, std::uint16_t replyId, std::string_view reply, StallOperationType collectOrBuy) {
    auto note = NoteFor(replyId, reply);
    farm_pb::BuygoodsRsp rsp;  // the three stall replies carry the same result field
    bool accepted = false;
    if (replyId == farm_pb::cmdModifySellgoodsRsp) {
        farm_pb::ModifySellgoodsRsp m;
        if (!ReadMessage(args, m)) return;
        accepted = CheckResult(m.result());
    } else if (replyId == farm_pb::cmdReceiveRoadsideshopIncomeRsp) {
        farm_pb::ReceiveRoadsideshopIncomeRsp m;
        if (!ReadMessage(args, m)) return;
        accepted = CheckResult(m.result());
    } else {
        if (!ReadMessage(args, rsp)) return;
        accepted = CheckResult(rsp.result());
    }
    if (!note) return;
    if (!accepted) {
        // A refused purchase or advert is no longer in flight; its listing stays as it was.
        if (collectOrBuy == StallOperationType::Buy) RoadsideStallWindow::GoodsBuyFailed(note->value);
        if (replyId == farm_pb::cmdModifySellgoodsRsp && note->type == 2) ChangGoodsWindow::AdvertRefused(note->objId);
        return;
    }
    StallAction action{collectOrBuy, note->objId, note->uid, note->value};
    if (replyId == farm_pb::cmdModifySellgoodsRsp)
        action.op = note->type == 2 ? StallOperationType::Advertise : StallOperationType::Delete;
    RoadsideStallWindow::GoodsChangUpdate(action);
}

void StoreOwnShip(bool present, const farm_pb::boatorderdata& data) {
    if (!present) {
        logWarn("Network: a ship reply without ship data; nothing stored");
        return;
    }
    const auto uid = UserInfo::GetUID();
    if (!uid) {
        logWarn("Network: ship data before the own record; dropped");
        return;
    }
    UserInfo::SetBoatorderdata(data, *uid);
}

}  // namespace

// ---- placement, crops, animals, workshops -------------------------------------------------------

void PlaceHabitatRsp(const EventArgs& args) {
    farm_pb::PlaceHabitatRsp rsp;
    if (ReadSuccess(args, rsp) && Bindable(rsp.index(), "PlaceHabitatRsp"))
        ModelCtrl::SetHabitatSerIdByIndex(rsp.index(), rsp.id());
}

void PlantCropsRsp(const EventArgs& args) {
    farm_pb::PlantCropsRsp rsp;
    // An empty list binds nothing: the crop keeps the extra reward it had.
    if (ReadSuccess(args, rsp) && rsp.material_size() > 0 && Bindable(rsp.index(), "PlantCropsRsp"))
        ModelCtrl::SetCropTreeExtraReward(rsp.index(), Rewards(rsp.material()));
}

void HarvestCropsRsp(const EventArgs& args) { ResultOnly<farm_pb::HarvestCropsRsp>(args); }
void MoveHabitatRsp(const EventArgs& args) { ResultOnly<farm_pb::MoveHabitatRsp>(args); }

void PlantAnimalRsp(const EventArgs& args) {
    farm_pb::PlantAnimalRsp rsp;
    if (ReadSuccess(args, rsp) && Bindable(rsp.index(), "PlantAnimalRsp"))
        ModelCtrl::SetAnimalObjIdByIndex(rsp.index(), rsp.objid());
}

void FeedingAnimalRsp(const EventArgs& args) {
    farm_pb::FeedingAnimalRsp rsp;
    if (ReadSuccess(args, rsp) && rsp.material_size() > 0 && Bindable(rsp.index(), "FeedingAnimalRsp"))
        ModelCtrl::SetAnimalExtraReward(rsp.index(), Rewards(rsp.material()));
}

void HarvestAnimalRsp(const EventArgs& args) { ResultOnly<farm_pb::HarvestAnimalRsp>(args); }

void PlaceWorkshopRsp(const EventArgs& args) {
    farm_pb::PlaceWorkshopRsp rsp;
    if (ReadSuccess(args, rsp) && Bindable(rsp.index(), "PlaceWorkshopRsp"))
        ModelCtrl::SetMillSerIdByIndex(rsp.index(), rsp.id());
}

void ProcessedTaskRsp(const EventArgs& args) {
    farm_pb::ProcessedTaskRsp rsp;
    // The start time and the material list of this reply are not used.
    if (ReadSuccess(args, rsp) && Bindable(rsp.index(), "ProcessedTaskRsp"))
        ModelCtrl::SetPeocessTaskInfoByIndex(rsp.index(), 0, rsp.taskid());
}

void HarvestProductsRsp(const EventArgs& args) { ResultOnly<farm_pb::HarvestProductsRsp>(args); }
void RotateHabitatRsp(const EventArgs& args) { ResultOnly<farm_pb::RotateHabitatRsp>(args); }

// ---- orders, storage, materials, obstacles, mine, fruit trees -----------------------------------

void RefreshOrderlistRsp(const EventArgs& args) {
    farm_pb::RefreshOrderlistRsp rsp;
    if (!ReadSuccess(args, rsp)) return;
    UserInfo::SetOrderData(UserInfo::DecodeOrderData(rsp.orderitems()));  // the own record's list
    if (UserInfo::IsHomeFarm()) MainScene::RefreshOrderPanel();
}

namespace {
// The order that takes the place of a delivered or cancelled one joins the own record's list;
// when its request found no spare order for the slot it freed, the order takes that slot. A
// refused request frees nothing: its slot waits for no order.
template <typename Rsp>
void ReplacementOrderRsp(const EventArgs& args, std::uint16_t replyId, std::string_view reply) {
    Rsp rsp;
    if (!ReadMessage(args, rsp)) return;
    auto note = NoteFor(replyId, reply, rsp.has_index() ? std::optional<int64_t>(rsp.index()) : std::nullopt);
    if (!CheckResult(rsp.result())) {
        if (note) OrderBoard::ForgetFreedSlot(note->objId);
        return;
    }
    UserDataPtr own = UserInfo::GetUserData();
    if (!own) return;
    if (!rsp.has_orderitem()) {
        // An absent order would read as a delivered order waiting in the cart.
        logWarn("Network: " + std::string(reply) + " without its replacement order");
        if (note) OrderBoard::ForgetFreedSlot(note->objId);
        return;
    }
    std::shared_ptr<OrderEntry> next = UserInfo::DecodeOrderItem(rsp.orderitem());
    UserInfo::InsertOrderItem(own->farmdata.orders, next, true);
    if (note) OrderBoard::TakeFreedSlot(note->objId, next);
}
}  // namespace

void DeliveryOrderRsp(const EventArgs& args) {
    ReplacementOrderRsp<farm_pb::DeliveryOrderRsp>(args, farm_pb::cmdDeliveryOrderRsp, "DeliveryOrderRsp");
}

void CancelOrderRsp(const EventArgs& args) {
    ReplacementOrderRsp<farm_pb::CancelOrderRsp>(args, farm_pb::cmdCancelOrderRsp, "CancelOrderRsp");
}

void IncomeOrderRsp(const EventArgs& args) { ResultOnly<farm_pb::IncomeOrderRsp>(args); }
void LevelupWarehouseRsp(const EventArgs& args) { ResultOnly<farm_pb::LevelupWarehouseRsp>(args); }
void BuyMaterialRsp(const EventArgs& args) { ResultOnly<farm_pb::BuyMaterialRsp>(args); }
void OpenWorkshopSlotRsp(const EventArgs& args) { ResultOnly<farm_pb::OpenWorkshopSlotRsp>(args); }
void RemoveObstacleRsp(const EventArgs& args) { ResultOnly<farm_pb::RemoveObstacleRsp>(args); }

void FireOreRsp(const EventArgs& args) {
    farm_pb::FireOreRsp rsp;
    if (!ReadSuccess(args, rsp)) return;
    std::vector<Mineral> ores;
    ores.reserve(rsp.minerals_size());
    for (const auto& m : rsp.minerals()) ores.push_back({m.objid(), m.itemid()});
    if (UserInfo::IsHomeFarm()) {
        ModelCtrl::AddMinerals(std::move(ores));
        return;
    }
    // The mine on screen is a friend's: the ores wait in the own record for the own farm.
    if (RecordList<Mineral>* own = UserInfo::GetMineralData())
        for (const auto& m : ores) own->push_back(std::make_unique<Mineral>(m));
}

void CollectMineralsRsp(const EventArgs& args) { ResultOnly<farm_pb::CollectMineralsRsp>(args); }
void WorkshopOpenRsp(const EventArgs& args) { ResultOnly<farm_pb::WorkshopOpenRsp>(args); }

void PlantFruitTreeRsp(const EventArgs& args) {
    farm_pb::PlantFruitTreeRsp rsp;
    if (!ReadSuccess(args, rsp) || !Bindable(rsp.index(), "PlantFruitTreeRsp")) return;
    if (FruitTreeModel* tree = ModelCtrl::SetFruitTreeObjId(rsp.index(), rsp.objid())) tree->SetFruits(Fruits(rsp.fruits()));
}

void PickFruitRsp(const EventArgs& args) {
    farm_pb::PickFruitRsp rsp;
    if (ReadSuccess(args, rsp) && rsp.fruits_size() > 0 && Bindable(rsp.index(), "PickFruitRsp"))
        ModelCtrl::SetFruitTreeFruits(rsp.index(), Fruits(rsp.fruits()));
}

void NpcorderopRsp(const EventArgs& args) {
    farm_pb::NpcorderopRsp rsp;
    if (!ReadSuccess(args, rsp) || rsp.item_size() == 0) return;  // no buyers: the earlier ones stay
    NpcOrderList buyers;
    buyers.reserve(rsp.item_size());
    for (const auto& i : rsp.item())
        buyers.push_back(std::make_unique<NpcOrder>(NpcOrder{i.npcid(), i.birthtime(), i.itemid(), i.amount(), 0}));
    UserInfo::SetNpcData(std::move(buyers));
}

// ---- friends and farm look-ups -------------------------------------------------------------------

void SocialOpRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdSocialOpRsp, "SocialOpRsp");
    farm_pb::SocialOpRsp rsp;
    if (!ReadSuccess(args, rsp)) return;
    if (rsp.cmd() == 2) FriendInfo::InitFriendData(rsp);
    if (rsp.cmd() == 4) {
        if (rsp.searchuserrsp_size() > 0)
            FriendInfo::SetSearchFriendData(rsp);
        else
            FriendInfo::ClearSearchFriendData();
    }
    // The step is for the player the request named; a reply to another command names nobody.
    const int64_t uid = note && note->value + 1 == rsp.cmd() ? note->uid : 0;
    FriendBookWindow::FriendUpdate(rsp.cmd(), uid);
}

void SocialEvent(const EventArgs& args) {
    farm_pb::SocialEvent push;
    if (!ReadMessage(args, push)) return;
    const int64_t cmd = push.cmd();
    auto node = [&](bool present, const farm_pb::socialnode& n) {
        // An absent node would read as a player of uid 0.
        if (present && n.ubase().uid() > 0) FriendBookWindow::FriendEvent(cmd, 0, &n);
    };
    auto user = [&](int64_t uid) {
        if (uid > 0) FriendBookWindow::FriendEvent(cmd, uid, nullptr);
    };
    switch (cmd) {
        case 19: node(push.has_adduserreq(), push.adduserreq()); break;
        case 20: user(push.agreeuserreq()); break;
        case 21: user(push.refuseuserreq()); break;
        case 22: user(push.blacklistreq()); break;
        case 23: user(push.cancelreq()); break;
        case 24: user(push.removereq()); break;
        case 25: user(push.removeblackreq()); break;
        case 26: node(push.has_updateevent(), push.updateevent()); break;
        default: break;
    }
}

void LookupRecentHelperRsp(const EventArgs& args) {
    farm_pb::LookupRecentHelperRsp rsp;
    if (ReadMessage(args, rsp)) FriendInfo::SetHelpList(rsp.ubase());
}

void LookupRecentNeedHelpRsp(const EventArgs& args) {
    farm_pb::LookupRecentNeedHelpRsp rsp;
    if (ReadMessage(args, rsp)) FriendInfo::SetNeedHelpList(rsp.ubase());
}

void LookupOtherdataRsp(const EventArgs& args) {
    farm_pb::LookupOtherdataRsp rsp;
    if (!ReadSuccess(args, rsp)) return;
    if (!rsp.has_data()) {
        logWarn("Network: a farm look-up without its player record; the farm on screen stays");
        SceneLoadingWindow::CloseOnFailure();
        return;
    }
    TimerCtrl::SetCurTime(rsp.timestamp());
    const auto own = UserInfo::GetUID();
    UserDataPtr record = own && *own == rsp.data().base().uid() ? UserInfo::DecodeMyselfUserData(rsp.data())
                                                                : UserInfo::DecodeUserData(rsp.data());
    if (!record) {  // refused by the record store (logged there)
        SceneLoadingWindow::CloseOnFailure();
        return;
    }
    UserInfo::SetCurUserData(record);
    MainScene::CreateUserScene(record->farmdata);
    MainMenu::ShowUserInfo();
    MainScene::SetShipPlay();
    MainScene::SetBoatorderdataCDTime();
}

// ---- stall, newspaper, phone booth ---------------------------------------------------------------

void SellgoodsRsp(const EventArgs& args) {
    farm_pb::SellgoodsRsp rsp;
    if (!ReadMessage(args, rsp)) return;
    if (!CheckResult(rsp.result())) {
        UserInfo::RemoveTempGoodsData(rsp.index());  // the goods stay in the backpack
        return;
    }
    if (RoadsideShelf* entry = UserInfo::AddRoadsideShopData(rsp.index(), rsp.objid()))
        RoadsideStallWindow::GoodsUpUpdate(*entry);
}

void ModifySellgoodsRsp(const EventArgs& args) {
    StallChange(args, farm_pb::cmdModifySellgoodsRsp, "ModifySellgoodsRsp", StallOperationType::Delete);
}
void BuygoodsRsp(const EventArgs& args) {
    StallChange(args, farm_pb::cmdBuygoodsRsp, "BuygoodsRsp", StallOperationType::Buy);
}
void ReceiveRoadsideshopIncomeRsp(const EventArgs& args) {
    StallChange(args, farm_pb::cmdReceiveRoadsideshopIncomeRsp, "ReceiveRoadsideshopIncomeRsp", StallOperationType::CollectIncome);
}

void SoldgoodsEvent(const EventArgs& args) {
    farm_pb::SoldgoodsEvent push;
    if (!ReadMessage(args, push)) return;
    const UserBase buyer = UserInfo::DecodeUserBase(push.buyer());
    // The goods sold are the player's own, whichever farm is on screen.
    if (RoadsideShop* shop = OwnStall())
        for (auto& shelf : shop->roadsideshop)
            if (shelf->id == push.shelfid() && shelf->item && shelf->item->itemid != 0) {
                shelf->item->state = 2;
                shelf->item->buyer = buyer;
            }
    if (UserInfo::IsHomeFarm()) RoadsideStallWindow::GoodsChangUpdateEvent(push.shelfid(), buyer);
}

void OpenRoadsideshelfRsp(const EventArgs& args) {
    farm_pb::OpenRoadsideshelfRsp rsp;
    if (!ReadSuccess(args, rsp)) return;
    // The id the reply names, bought with diamonds; one open already is neither added nor paid.
    if (RoomForShelf(kBoughtShelf, "OpenRoadsideshelfRsp") && AddOwnShelf(rsp.shelfid(), kBoughtShelf))
        RoadsideStallWindow::OpenRoadsideshelf(rsp.shelfid());
}

void RoadsideshopOpenshelvesEvent(const EventArgs& args) {
    farm_pb::RoadsideshopOpenshelvesEvent push;
    if (!ReadMessage(args, push)) return;
    // One shelf per push, whatever the open count says.
    if (RoomForShelf(kFriendShelf, "RoadsideshopOpenshelvesEvent") && AddOwnShelf(0, kFriendShelf) &&
        UserInfo::IsHomeFarm()) RoadsideStallWindow::RoadsideshopOpenshelvesEvent(push.opencount());
}

void RoadsideshopUpdataEvent(const EventArgs& args) {
    farm_pb::RoadsideshopUpdataEvent push;
    if (!ReadMessage(args, push) || UserInfo::IsHomeFarm()) return;  // at home it changes nothing
    UserInfo::SetRoadsideShopdData(push.roadsideshop());
    RoadsideStallWindow::ShowStallCommodity();
}

void LookupDailydataRsp(const EventArgs& args) {
    farm_pb::LookupDailydataRsp rsp;
    if (!ReadSuccess(args, rsp)) return;
    UserInfo::SetAdshopdata(rsp.adshopdata());
    MailBoxWindow::UpdateData();
}

void LookupPhoneboothRsp(const EventArgs& args) {
    farm_pb::LookupPhoneboothRsp rsp;
    if (ReadMessage(args, rsp)) TelephoneBoothWindow::LoadAssistFriendList(rsp.data());
}

void PhoneboothStartBuyingRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdPhoneboothStartBuyingRsp, "PhoneboothStartBuyingRsp");
    farm_pb::PhoneboothStartBuyingRsp rsp;
    if (!ReadMessage(args, rsp)) return;
    const bool accepted = CheckResult(rsp.result());
    if (!note) return;  // it answers no listing of this connection
    const TempGoodsData sent{note->itemid, note->amount, note->price};  // what its request asked for
    if (!accepted) {
        UserInfo::RemovePhoneboothTempGoodsData(&sent);  // refused: the listing goes
        return;
    }
    PhoneboothItem* item = UserInfo::AddPhoneboothData(rsp.objid(), &sent);
    if (!item) return;
    item->addtime = rsp.addtime();
    item->state = 1;
    TelephoneBoothWindow::StartBuyingUpdate(*item, rsp);
}

void PhoneboothEndOrderRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdPhoneboothEndOrderRsp, "PhoneboothEndOrderRsp");
    farm_pb::PhoneboothEndOrderRsp rsp;
    if (ReadSuccess(args, rsp) && note) TelephoneBoothWindow::EndOrderUpdate(note->objId);
}

void PhoneboothHelpeRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdPhoneboothHelpeRsp, "PhoneboothHelpeRsp");
    farm_pb::PhoneboothHelpeRsp rsp;
    if (ReadSuccess(args, rsp) && note) TelephoneBoothWindow::AssistFriendUpdate(note->uid, note->objId);
}

void PhoneboothOrderEvent(const EventArgs& args) {
    farm_pb::PhoneboothOrderEvent push;
    if (!ReadMessage(args, push)) return;
    if (push.state() != 4) {
        // A change of one of the player's own buy requests, whichever farm is on screen.
        if (PhoneboothData* booth = UserInfo::GetPhoneboothdata())
            for (auto& item : booth->items)
                if (item->objId == push.objid()) {
                    item->state = push.state();
                    item->helperuid = push.helperuid();
                }
    }
    TelephoneBoothWindow::EventUpdateItemInfo(push);
}

// ---- cool-downs, fruit-tree removal and revival, decorations -------------------------------------

void WeedoutFruitTreeRsp(const EventArgs& args) { ResultOnly<farm_pb::WeedoutFruitTreeRsp>(args); }
void CropsClearcdRsp(const EventArgs& args) { ResultOnly<farm_pb::CropsClearcdRsp>(args); }
void AnimalClearcdRsp(const EventArgs& args) { ResultOnly<farm_pb::AnimalClearcdRsp>(args); }
void FruitTreeClearcdRsp(const EventArgs& args) { ResultOnly<farm_pb::FruitTreeClearcdRsp>(args); }
void WorkshopClearSlotcdRsp(const EventArgs& args) { ResultOnly<farm_pb::WorkshopClearSlotcdRsp>(args); }
void WorkshopClearBuildcdRsp(const EventArgs& args) { ResultOnly<farm_pb::WorkshopClearBuildcdRsp>(args); }
void OrderClearCancelCdRsp(const EventArgs& args) { ResultOnly<farm_pb::OrderClearCancelCdRsp>(args); }
void ReclaimAdorningRsp(const EventArgs& args) { ResultOnly<farm_pb::ReclaimAdorningRsp>(args); }
void FruitTreeReviveRsp(const EventArgs& args) { ResultOnly<farm_pb::FruitTreeReviveRsp>(args); }

void PlaceAdorningRsp(const EventArgs& args) {
    farm_pb::PlaceAdorningRsp rsp;
    if (ReadSuccess(args, rsp) && Bindable(rsp.index(), "PlaceAdorningRsp"))
        ModelCtrl::SetDecorateObjidByIndex(rsp.index(), rsp.objid());
}

void FruitTreeHelpReviveRsp(const EventArgs& args) {
    farm_pb::FruitTreeHelpReviveRsp rsp;
    if (!ReadMessage(args, rsp)) return;
    // The tree, and the farm, of the request whose index the reply echoes.
    auto note = NoteFor(farm_pb::cmdFruitTreeHelpReviveRsp, "FruitTreeHelpReviveRsp", rsp.index());
    if (CheckResult(rsp.result()) && note) MainScene::HelpReviveTreeSuccess(note->objId, note->uid);
}

void FruitTreeActiveReviveRsp(const EventArgs& args) {
    farm_pb::FruitTreeActiveReviveRsp rsp;
    if (!ReadMessage(args, rsp)) return;
    auto note = NoteFor(farm_pb::cmdFruitTreeActiveReviveRsp, "FruitTreeActiveReviveRsp", rsp.index());
    if (!CheckResult(rsp.result()) || rsp.fruits_size() == 0) return;  // no fruits: the tree stays as it is
    if (note) MainScene::ReviveTreeSuccess(note->objId, Fruits(rsp.fruits()));
}

// ---- profile, achievements, chat -----------------------------------------------------------------

void ModifyFarmNameRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdModifyFarmNameRsp, "ModifyFarmNameRsp");
    farm_pb::ModifyFarmNameRsp rsp;
    if (!ReadSuccess(args, rsp) || !note) return;
    UpdateNameWindow::ChangPlayerName(note->text);
    if (PlayerInfoWindow::IsActive())
        PlayerInfoWindow::SetPlayerName();
    else if (SystemSetWindow::IsActive())
        SystemSetWindow::SetPlayerName();
}

void ModifyIconRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdModifyIconRsp, "ModifyIconRsp");
    farm_pb::ModifyIconRsp rsp;
    if (ReadSuccess(args, rsp) && note) PlayerInfoWindow::ChangPlayerIcon(note->value);
}

void ReceiveAchievementRewardRsp(const EventArgs& args) {
    farm_pb::ReceiveAchievementRewardRsp rsp;
    if (!ReadMessage(args, rsp)) return;
    log("Network.ReceiveAchievementRewardRsp result " + std::to_string(rsp.result()));
    (void)CheckResult(rsp.result());
}

void UpdateAchievementEvent(const EventArgs& args) {
    farm_pb::UpdateAchievementEvent push;
    if (ReadMessage(args, push)) UserInfo::UpdateAchievementEvent(push.nodes());
}

void LookupChatmsgRsp(const EventArgs& args) {
    farm_pb::LookupChatmsgRsp rsp;
    if (ReadMessage(args, rsp) && rsp.records_size() > 0) ChatPanel::FirstAddChatInfo(rsp.records());
}

void SpeakRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdSpeakRsp, "SpeakRsp");
    farm_pb::SpeakRsp rsp;
    if (ReadSuccess(args, rsp) && note) ChatPanel::SpeakSuccess(note->value, note->text);
}

void SpeakEvent(const EventArgs& args) {
    farm_pb::SpeakEvent push;
    if (ReadMessage(args, push) && push.has_message()) ChatPanel::ChatEvent(push.message());
}

// ---- ship and ranking ----------------------------------------------------------------------------

void LookupBoatorderdataRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdLookupBoatorderdataRsp, "LookupBoatorderdataRsp");
    farm_pb::LookupBoatorderdataRsp rsp;
    if (!ReadSuccess(args, rsp)) return;
    if (!rsp.has_boatorderdata()) {
        logWarn("Network: a ship look-up without ship data; nothing stored");
        return;
    }
    // Into the record of the owner the request asked about (the own one also while a friend's
    // farm is on screen); without a note, the farm on screen.
    UserInfo::SetBoatorderdata(rsp.boatorderdata(), note ? std::optional<int64_t>(note->uid) : std::nullopt);
    if (ShipLoadWindow::IsActive())
        ShipLoadWindow::SetInfo();
    else if (ShipWaitWindow::IsActive())
        ShipWaitWindow::SetInfo();
}

void BoatLoadgoodsRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdBoatLoadgoodsRsp, "BoatLoadgoodsRsp");
    farm_pb::BoatLoadgoodsRsp rsp;
    if (ReadSuccess(args, rsp) && note)
        ShipLoadWindow::UpdateItem(BoatBoxAction{BoatUpdateType::LoadOwn, note->uid, note->objId});
}

void BoatAskHelpRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdBoatAskHelpRsp, "BoatAskHelpRsp");
    farm_pb::BoatAskHelpRsp rsp;
    if (ReadSuccess(args, rsp) && note)
        ShipLoadWindow::UpdateItem(BoatBoxAction{BoatUpdateType::AskHelp, note->uid, note->objId});
}

void BoatRequestLeaveRsp(const EventArgs& args) {
    farm_pb::BoatRequestLeaveRsp rsp;
    if (!ReadSuccess(args, rsp)) return;
    // The departure judges the boxes as they were loaded, before the new ship data replaces them.
    ShipLoadWindow::SetSailPlay();
    StoreOwnShip(rsp.has_boatorderdata(), rsp.boatorderdata());
}

void BoatRequestArrivalRsp(const EventArgs& args) {
    farm_pb::BoatRequestArrivalRsp rsp;
    if (!ReadSuccess(args, rsp)) {
        ShipWaitWindow::SkipFailed();  // the skip may be tried again
        return;
    }
    StoreOwnShip(rsp.has_boatorderdata(), rsp.boatorderdata());
    ShipWaitWindow::BoatRequestArrival();
}

void BoatHelpBoxEvent(const EventArgs& args) {
    farm_pb::BoatHelpBoxEvent push;
    if (!ReadMessage(args, push)) return;
    const UserBase helper = UserInfo::DecodeUserBase(push.helper());
    // A friend loaded a box of the player's own ship, whichever farm is on screen.
    if (UserDataPtr own = UserInfo::GetUserData(); own && own->boatorderdata)
        for (auto& box : own->boatorderdata->orders)
            if (box->objid == push.boxid()) {
                box->state = 3;
                box->helper = helper;
            }
    if (UserInfo::IsHomeFarm()) ShipLoadWindow::BoatHelpBoxEvent(push.boxid(), helper);
}

void BoatPointTopRankRsp(const EventArgs& args) {
    farm_pb::BoatPointTopRankRsp rsp;
    if (ReadMessage(args, rsp)) ShipRankWindow::SetRankData(rsp.type(), rsp.nodes());
}

// ---- community and exchange ----------------------------------------------------------------------

void CommunityRsp(const EventArgs& args) {
    auto note = NoteFor(farm_pb::cmdCommunityRsp, "CommunityRsp");
    farm_pb::CommunityRsp rsp;
    if (!ReadMessage(args, rsp)) return;
    if (!CheckResult(rsp.result())) {
        if (rsp.cmd() == 2) CommunityWindow::CreateFailed();  // Create takes a press again
        return;
    }
    // What the window noted with the request this reply answers (the same command).
    const bool noted = note && note->value == rsp.cmd();
    switch (rsp.cmd()) {
        case 1:
            // A reply without the record reads as an empty one: no community (id 0).
            UserInfo::SetCommunityInfo(&rsp.loadrsp());
            CommunityWindow::ShowCommunityInfo(rsp.loadrsp());
            if (ChatPanel::IsOpen()) ChatPanel::ChatCommunityEvent();
            break;
        case 2:
            UserInfo::SetCommunityId(rsp.creatersp().base().id());
            UserInfo::SetCommunityInfo(&rsp.creatersp());
            CommunityWindow::LoadCommunityInfo(rsp.creatersp());
            break;
        case 3:
            if (noted) CommunityWindow::JoinCommunity(note->objId, note->type);
            break;
        case 9:
            if (noted) CommunityWindow::KickRefresh(note->uid);
            break;
        case 10: CommunityWindow::OutCommunity(); break;
        case 13:
            if (noted) CommunityWindow::SetAppointmentInfo(note->uid, note->type);
            break;
        case 14: CommunityWindow::ShowSearchWindow(rsp.searchrsp()); break;
        case 20:
            CommunityWindow::ShowSearchCommunityInfo(noted ? note->objId : rsp.lookuprsp().base().id(), rsp.lookuprsp());
            break;
        case 18:
            if (DonateWindow::IsActive()) DonateWindow::Donatedate(rsp.donatedatarsp());
            break;
        case 21: CommunityWindow::EditRefresh(); break;
        default: break;  // 4 to 8, 11, 12, 15 to 17, 19, 22 and any other: nothing
    }
}

void CommunityEvent(const EventArgs& args) {
    farm_pb::CommunityEvent push;
    if (ReadMessage(args, push)) UserInfo::AddCommunityEvent(push);  // loads the community again
}

void ExchangeEvent(const EventArgs& args) {
    farm_pb::ExchangeEvent push;
    if (!ReadMessage(args, push)) return;
    log("Network.ExchangeEvent: a store purchase was credited");
    log("Network.ExchangeEvent id " + std::to_string(push.id()));
    MainMenu::TopUpRewardShow(push.id());
}

}  // namespace Network
