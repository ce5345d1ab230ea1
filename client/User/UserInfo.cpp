/*
 * Turns the server's player messages into records and serves them to the screens, which read and
 * edit them through the functions here. DecodeMyselfUserData makes one record both the own one and
 * the one on screen, and SetCurUserData later puts a visited farm's record on screen. Some
 * functions work on the own record and others on the record on screen, so the choice of function
 * matters during a visit. Changes of goods go through InsertItemToBackpack, which also refreshes
 * the top bar and can start a level-up. The state is file-level data without locks, so calls
 * belong on one thread. The own record has to be decoded before a visited one, and Clear has to
 * run before another account's record is accepted.
 */
#include "User/UserInfo.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UnLockCtrl.h"
#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ItemInfo.h"
#include "Data/RoadsideShopInfo.h"
#include "Data/StorageInfo.h"
#include "Data/StringConfig.h"
#include "Data/SystemUnlockInfo.h"
#include "Data/UserLevelInfo.h"
#include "Logic/Network.h"
#include "View/ChatPanel.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/OrderBoard.h"
#include "View/PlayerUpgrade.h"
#include "View/ShopPanel.h"
#include "View/Toast.h"
#include "platform/EventHub.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"
#include "platform/SplitText.h"

namespace {

using std::int64_t;

// Null until DecodeMyselfUserData accepts a record, and null again after Clear. Its uid decides
// which later records count as own.
UserDataPtr m_userdata;     // the own record
// The same object as m_userdata right after DecodeMyselfUserData, and whatever SetCurUserData was
// given after that. Null makes the getters of the farm on screen return null.
UserDataPtr m_curUserData;  // the record of the farm on screen
// Entries of the own backpack for diamonds, gold and experience.
BackpackEntry* m_diamondData = nullptr;
BackpackEntry* m_goldData = nullptr;
BackpackEntry* m_expData = nullptr;
// Set in DecodeUserData together with the entries, before the record becomes m_userdata. The
// pointers aim into the new record from that moment on, so its life may not depend on what the
// caller does with the result.
UserDataPtr m_currencyRecord;  // keeps the record the three entries point into alive

// Starts at 1 because index 0 marks a phone booth listing in SaveTempGoodsData. Clear leaves it
// running, so a number is not used twice when a player logs in again.
int64_t m_opindex = 1;
std::optional<std::string> m_loginId;
bool m_isAmbrix = false;
// Raised by RunLevelUp at the level that unlocks the ship, and lowered by SetBoatorderdata once
// the arrival has played, or by Clear.
bool m_isUpgradeUnShip = false;
bool m_inLevelUp = false;  // a level reward that gives experience only adds to the amount

// Pending listings: stall listings are matched by the operation index their reply echoes,
// booth listings are confirmed in the order they were sent (replies arrive in order).
std::vector<TempGoodsData> m_stallListings;
std::vector<TempGoodsData> m_boothListings;

// Replaced as a whole by SetCommunityInfo, so a member or user pointer taken from it is good only
// until the next call. Feed entries are shared and outlive the change.
CommunityData m_communityData;

// Owner key of the delayed requests on the coroutine runner.
const int m_coroutineOwner = 0;

// Seeded once, at the first call, and kept for the life of the program.
std::mt19937& IconRandom() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// The key form of the maps indexed by id: 42 becomes "42". Writers and readers both build keys
// here, so the two cannot drift apart.
std::string IdText(int64_t id) { return std::to_string(id); }

// Another user as the screens draw them: icon 0 becomes 2, the fallback that DecodeUserData also
// gives a visited player. An absent wire message decodes to uid 0 with icon 2.
UserBase ShownBase(const farm_pb::userbase& wire) {
    UserBase b = UserInfo::DecodeUserBase(wire);
    if (b.iconid == 0) b.iconid = 2;
    return b;
}

// Returns true when the record is missing, so that a caller can write it as the condition of an
// early return. The warning names the operation that came too soon.
bool WarnWithoutOwnRecord(std::string_view operation) {
    if (m_userdata) return false;
    logWarn(std::string("UserInfo: ") + std::string(operation) + " before the own record was decoded");
    return true;
}

// The entry sits behind its own pointer, so the result stays valid while further entries are added
// to the backpack.
BackpackEntry* FindBackpackEntry(UserData& user, int64_t itemId) {
    for (auto& e : user.backpack)
        if (e->itemId == itemId) return e.get();
    return nullptr;
}

// ---- configuration reads -------------------------------------------------------------------

// Item kinds that get a backpack entry even when the player holds none: crops, fruits,
// animal products, consumable tools, minerals, processed goods and upgrade materials.
bool IsPrefilledKind(DataKind kind) {
    switch (kind) {
        case DataKind::Crop: case DataKind::Fruit: case DataKind::Collect: case DataKind::ConsumeTool:
        case DataKind::Mineral: case DataKind::Processed: case DataKind::UpgradeMaterial:
            return true;
        default:
            return false;
    }
}

// Accepts a number only when nothing but spaces surrounds it: " 12 " gives 12, while "", "12a",
// "+5" and a value too large for 64 bits give none.
std::optional<int64_t> ParseWhole(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars reports success after the leading digits, so the end position has to be compared
    // too. Without that, "12a" would pass as 12.
    if (ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<int64_t> GlobalNumber(std::string_view key) {
    const ConfigValue* v = GolbalDataInfo::GetValueByKey(key);
    return v ? v->AsInt() : std::nullopt;
}

// The price step of one item: the count of the consume_1 entry with the same item id.
int64_t PriceStep(const BuildingRecord& record, int64_t itemid) {
    if (record.consume_1)
        for (const ConsumeEntry& s : *record.consume_1)
            if (s.itemid == itemid) return s.count;
    // Without a step the item's part of the price stays at its base, however many pieces are
    // bought.
    return 0;
}

// The current price of a decoration, always from the configured base: base counts plus
// purchases times the step of the same item.
void SetDecoratePrice(BuildingRecord& record, int64_t purchases) {
    // A record without a base price keeps the consume list it has.
    if (!record.consume_base) return;
    // Working on a copy of the base makes the call repeatable. With base 100, step 20 and 3
    // purchases the price is 160, and decoding the same record again gives 160, not 220.
    ConsumeList price = *record.consume_base;
    for (ConsumeEntry& c : price) c.count += purchases * PriceStep(record, c.itemid);
    record.consume = std::move(price);
}

// Adds one step to the current price, which keeps it equal to what SetDecoratePrice would compute:
// with base 100 and step 20, the fourth purchase moves 160 to 180. The record is the shared
// configuration record, so its other readers see the new price at once.
void RaiseDecoratePrice(BuildingRecord& record) {
    if (!record.consume) return;
    for (ConsumeEntry& c : *record.consume) c.count += PriceStep(record, c.itemid);
}

// ---- level-up ------------------------------------------------------------------------------

void CreditLevelReward(int64_t level) {
    // The level is the one just completed, since RunLevelUp passes the new level minus one. A
    // level with no reward text credits nothing.
    const std::optional<std::string_view> reward = UserLevelInfo::GetLevelUpReward(level);
    if (!reward || reward->empty()) return;
    const std::string text(*reward);  // crediting may not touch the table, but keep our own copy
    // Entries are split by ';' and each into an id and a count by '|': "7|5;9|2" credits 5 of item
    // 7 and 2 of item 9.
    for (std::string_view entry : SplitText::Split(text, ';')) {
        // A trailing or doubled ';' yields an empty piece, which is passed over without a warning.
        if (entry.empty()) continue;
        auto parts = SplitText::Split(entry, '|');
        // The number of parts is tested before either is read, so an entry such as "7" ends up as
        // none instead of reaching past the list.
        std::optional<int64_t> id = parts.size() == 2 ? ParseWhole(parts[0]) : std::nullopt;
        std::optional<int64_t> count = parts.size() == 2 ? ParseWhole(parts[1]) : std::nullopt;
        if (!id || !count) {
            logWarn("UserInfo: skipping malformed reward \"" + std::string(entry) + "\" of level " +
                    std::to_string(level));
            continue;
        }
        // Runs while m_inLevelUp is set: experience given as a reward is only added here, and the
        // loop in RunLevelUp counts it when it next tests its condition.
        UserInfo::InsertItemToBackpack(*id, *count);
    }
}

// Spends experience on as many levels as it pays for. If level 4 asks 100, level 5 asks 150 and
// level 6 asks 200, then 260 experience at level 4 ends at level 6 with 10 left. `exp` stays valid
// while rewards add entries to the backpack, because each entry has its own allocation.
void RunLevelUp(UserData& own, BackpackEntry& exp) {
    // Clears the flag however the function is left. It stays set through the broadcast and the
    // page at the end, so experience credited from there is added without a nested level-up.
    struct Guard {
        Guard() { m_inLevelUp = true; }
        ~Guard() { m_inLevelUp = false; }
    } guard;
    const int64_t startLevel = own.userbase.level;
    std::optional<int64_t> need = UserLevelInfo::GetLevelExp(own.userbase.level);
    // A missing or non-positive requirement ends the loop. With a requirement of 0 the condition
    // would hold for ever, since nothing would be subtracted.
    while (need && *need > 0 && exp.amount >= *need) {
        own.userbase.level += 1;
        exp.amount -= *need;
        const int64_t level = own.userbase.level;
        UnLockCtrl::LevelUpgrade(level);
        CreditLevelReward(level - 1);
        // The level rises by one each pass, so this equality is met even when a large gain crosses
        // several levels. The flag is set before the request, so it is in place when the reply
        // reaches SetBoatorderdata.
        if (auto shipLevel = SystemUnlockInfo::GetUnlockLevel(6); shipLevel && *shipLevel == level) {
            m_isUpgradeUnShip = true;
            Network::LookupBoatorderdataReq(own.userbase.uid);
        }
        // Each level has its own requirement, so it is read again before the next test.
        need = UserLevelInfo::GetLevelExp(level);
        ShopPanel::RefreshTabInfo();
    }
    if ((!need || *need <= 0) && exp.amount > 0)
        logWarn("UserInfo: the level table has no next level after " + std::to_string(own.userbase.level) +
                "; experience is kept");
    const int64_t level = own.userbase.level;
    // Experience was added but no level was crossed, so there is nothing to announce.
    if (level <= startLevel) return;
    EventHub::Broadcast(CustomMsgId::cmdLevelUpgrade);
    UIPage::ShowPage(PlayerUpgrade::kPageName, &PlayerUpgrade::LoadFinish, std::any(true));
    SoundCtrl::PlayMusic("sound_levelup");
    if (auto open = GlobalNumber("npc_order_open_level"); open && *open == level)
        CoroutineRunner::Start(&m_coroutineOwner, UserInfo::DelayRequestNpcOrder());
    // Compares the first level with the last, so several levels at once ask for the order list
    // once, and not at all when the number of orders is unchanged.
    if (UserLevelInfo::GetOrderListNum(startLevel) != UserLevelInfo::GetOrderListNum(level))
        CoroutineRunner::Start(&m_coroutineOwner, UserInfo::DelayRefreshOrderlist());
}

// ---- decoding helpers -----------------------------------------------------------------------

std::vector<ItemAmount> DecodeItemAmounts(const google::protobuf::RepeatedPtrField<farm_pb::material>& list) {
    std::vector<ItemAmount> out;
    out.reserve(list.size());
    for (const auto& m : list) out.push_back({m.itemid(), m.amount()});
    return out;
}

// The buyer is filled in even when the wire item has none, and then has uid 0. `iconZeroAsTwo`
// chooses between ShownBase and the plain decoding that leaves icon 0 alone.
RoadsideShopItem DecodeShopItem(const farm_pb::Roadsideshopitem& w, bool iconZeroAsTwo) {
    RoadsideShopItem item;
    item.objId = w.objid();
    item.itemid = w.itemid();
    item.amount = w.amount();
    item.price = w.price();
    item.addtime = w.addtime();
    item.adtime = w.adtime();
    item.state = w.state();
    item.buyer = iconZeroAsTwo ? ShownBase(w.buyer()) : UserInfo::DecodeUserBase(w.buyer());
    return item;
}

// The shelf count of a decoded stall, at most what the stall can have: the shelves it lists
// that were not bought (initial ones, those opened by friends) plus every shelf "openslot"
// prices, and never fewer than it lists. A larger count (the stall would draw one tile per
// shelf) is logged and cut to that.
std::int64_t BoundShelfCount(const RoadsideShop& shop) {
    constexpr std::int64_t kBoughtWithDiamonds = 2;
    std::int64_t notBought = 0;
    // A shelf without a type counts as not bought, which can raise the limit but not lower it.
    for (const auto& s : shop.roadsideshop)
        if (s->type.value_or(0) != kBoughtWithDiamonds) ++notBought;
    const auto listed = static_cast<std::int64_t>(shop.roadsideshop.size());
    // With 6 shelves listed, 2 of them bought, and 5 priced slots, the limit is max(6, 4 + 5) = 9,
    // so a count of 12 is cut to 9 and a count of 8 is left alone.
    const std::int64_t most =
        std::max(listed, notBought + static_cast<std::int64_t>(RoadsideShopInfo::OpenSlotCount()));
    if (shop.shelves <= most) return shop.shelves;
    logWarn("UserInfo: the stall counts " + std::to_string(shop.shelves) + " shelves, more than the " +
            std::to_string(most) + " it can have; it keeps " + std::to_string(most));
    return most;
}

// Builds the list in three passes: a zero entry for each configured item of a prefilled kind, then
// the amounts from the wire, then entries for currencies still missing. It writes the file-level
// currency pointers, so it may run only for the own record.
void BuildBackpack(UserData& user, const farm_pb::backpackdata& wire) {
    user.backpack.clear();
    user.backpackLv = wire.level();
    // Cleared first because the last loop skips a pointer that is set. A leftover from the
    // previous record would otherwise be kept when the wire omits that currency.
    m_diamondData = m_goldData = m_expData = nullptr;

    // Finds the entry of an id without scanning the list for each wire item, and keeps ids unique
    // in the backpack.
    std::unordered_map<int64_t, BackpackEntry*> byId;
    for (const ItemRecord* item : ItemInfo::getAllItems()) {
        if (!item || !IsPrefilledKind(item->kind)) continue;
        if (byId.count(item->id)) continue;  // the first entry of an id is the one looked up
        auto& e = user.backpack.emplace_back(std::make_unique<BackpackEntry>(BackpackEntry{item->id, 0}));
        byId.emplace(item->id, e.get());
    }
    for (const auto& w : wire.backpack()) {
        BackpackEntry* e = nullptr;
        if (auto it = byId.find(w.itemid()); it != byId.end()) {
            e = it->second;
            // Assigned, not added: when the wire repeats an id, the later amount replaces the
            // earlier one. A negative amount is stored as 0.
            e->amount = std::max<int64_t>(w.amount(), 0);
        } else {
            e = user.backpack.emplace_back(std::make_unique<BackpackEntry>(
                BackpackEntry{w.itemid(), std::max<int64_t>(w.amount(), 0)})).get();
            // Registered at once, so a second wire item with this id updates the entry instead of
            // adding another.
            byId.emplace(w.itemid(), e);
        }
        if (w.itemid() == MoneyType::Diamond) m_diamondData = e;
        if (w.itemid() == MoneyType::Gold) m_goldData = e;
        if (w.itemid() == MoneyType::Exp) m_expData = e;
    }
    // A currency the player does not hold still needs an entry. InsertItemToBackpack then finds
    // this one and the counters see the change; an entry created later there would not be the one
    // these pointers read.
    for (auto [id, ref] : {std::pair{MoneyType::Diamond, &m_diamondData}, std::pair{MoneyType::Gold, &m_goldData},
                           std::pair{MoneyType::Exp, &m_expData}}) {
        if (*ref) continue;
        *ref = user.backpack.emplace_back(std::make_unique<BackpackEntry>(BackpackEntry{id, 0})).get();
    }
}

// The own list, whichever farm is on screen. GetOrderData is the counterpart for the farm on
// screen.
OrderList* OwnOrders() { return m_userdata ? &m_userdata->farmdata.orders : nullptr; }

}  // namespace

namespace UserInfo {

// ---- decoding ------------------------------------------------------------------------------

UserBase DecodeUserBase(const farm_pb::userbase& w) {
    // Icon 0 is passed on as it is. Callers that show the user replace it through ShownBase or,
    // for a whole record, in DecodeUserData.
    return UserBase{w.uid(), w.level(), w.iconid(), w.farmname(), w.communityid()};
}

// Builds a farm without touching the file-level state, so it serves own and visited farms alike.
FarmData DecodeFarmData(const farm_pb::farmdata& w) {
    FarmData farm;
    farm.buildings.reserve(w.buildings_size());
    for (const auto& wb : w.buildings()) {
        auto b = std::make_unique<PlacedBuilding>();
        b->base = {wb.base().objid(), wb.base().buildingid(), wb.base().buildtime()};
        // Objects and parasites are counted in the same map: a field with one crop adds 1 under
        // the field's id here and 1 under the crop's id below.
        IncreaseBuildingCount(farm, b->base.buildingId);
        b->x = wb.x();
        b->y = wb.y();
        b->rotate = wb.rotate();
        b->maxobjects = wb.maxobjects();
        b->parasites.reserve(wb.buildings_size());
        for (const auto& wp : wb.buildings()) {
            auto p = std::make_unique<Parasite>();
            p->objId = wp.objid();
            p->buildingId = wp.buildingid();
            p->buildtime = wp.buildtime();
            IncreaseBuildingCount(farm, p->buildingId);
            // Left unset for an empty list, so testing the optional is enough to know whether
            // there is a reward.
            if (wp.materials_size() > 0) {
                std::vector<RewardItem> rewards;
                rewards.reserve(wp.materials_size());
                for (const auto& m : wp.materials()) rewards.push_back({m.itemid(), m.amount()});
                p->materials = std::move(rewards);
            }
            b->parasites.push_back(std::move(p));
        }
        farm.buildings.push_back(std::move(b));
    }
    farm.orders = DecodeOrderData(w.orderitems());
    for (const auto& m : w.minerals()) farm.minerals.push_back(std::make_unique<Mineral>(Mineral{m.objid(), m.itemid()}));
    const auto& shop = w.roadsideshop();
    farm.roadsideshop.shelves = shop.shelves();
    farm.roadsideshop.lastadtime = shop.lastadtime();
    for (const auto& s : shop.roadsideshop()) {
        auto shelf = std::make_unique<RoadsideShelf>();
        shelf->id = s.id();
        shelf->type = s.type();
        // Filled even when the wire shelf has no item. The result then has itemid 0, one of the
        // two forms of an empty shelf.
        shelf->item = DecodeShopItem(s.item(), true);
        farm.roadsideshop.roadsideshop.push_back(std::move(shelf));
    }
    // Has to follow the loop above: the limit is worked out from the shelves just decoded, and an
    // empty list would give too small a limit.
    farm.roadsideshop.shelves = BoundShelfCount(farm.roadsideshop);
    for (const auto& t : w.revivetrees())
        farm.revivetrees.push_back(std::make_unique<ReviveTree>(ReviveTree{t.objid(), t.state(), DecodeUserBase(t.ubase())}));
    return farm;
}

AdshopData DecodeAdshopdata(const farm_pb::adshopdata& w) {
    AdshopData out;
    out.lastuptime = w.lastuptime();
    for (const auto& a : w.adshopitems())
        out.adshopitems.push_back(std::make_unique<AdshopItem>(
            AdshopItem{ShownBase(a.ubase()), a.itemid(), a.amount(), a.price(), a.adtime(), a.needhelp()}));
    return out;
}

PhoneboothData DecodePhoneboothdata(const farm_pb::phoneboothdata& w) {
    PhoneboothData out;
    for (const auto& i : w.items())
        out.items.push_back(std::make_unique<PhoneboothItem>(PhoneboothItem{
            i.objid(), i.itemid(), i.amount(), i.price(), i.addtime(), i.state(), i.helperuid()}));
    return out;
}

// Each order starts at stage 0, not shown. SetNpcData then restores the stage of buyers already on
// the farm.
NpcOrderList DecodeNpcOrderData(const farm_pb::npcorderdata& w) {
    NpcOrderList out;
    for (const auto& n : w.items())
        out.push_back(std::make_unique<NpcOrder>(NpcOrder{n.npcid(), n.birthtime(), n.itemid(), n.amount(), 0}));
    return out;
}

// Returns the owning list and the groups by type that point into it, so the two have to be stored
// and replaced together. Moving the list keeps the pointers good, because the nodes themselves do
// not move.
std::pair<RecordList<AchievementNode>, std::vector<AchievementTypeNodes>> DecodeAchievementDataSer(
    const farm_pb::achievementdata& w) {
    RecordList<AchievementNode> list;
    std::vector<AchievementTypeNodes> byType;
    for (const auto& n : w.nodes()) {
        const AchievementRecord* info = AchievementInfo::GetItemById(n.id());
        // Nodes without a configuration record are dropped, which is why the sort below can read
        // `info->level` without a test.
        if (!info) continue;
        auto node = std::make_unique<AchievementNode>();
        node->id = n.id();
        node->value = n.value();
        node->state = n.state();
        node->info = info;
        // The goal comes from value1 when progressvalue is 1 and from value2 otherwise. With
        // value1 5 and value2 300, progressvalue 1 gives a goal of 5.
        node->completeValue = info->progressvalue == 1 ? info->value1 : info->value2;
        const std::string type = IdText(info->type);
        auto it = std::find_if(byType.begin(), byType.end(), [&](const auto& t) { return t.type == type; });
        if (it == byType.end()) it = byType.insert(byType.end(), AchievementTypeNodes{type, {}});
        // The plain pointer is taken before the next line moves the node away, after which `node`
        // is empty.
        it->nodes.push_back(node.get());
        list.push_back(std::move(node));
    }
    // Stable, so nodes of equal level keep the order in which the server sent them.
    for (auto& t : byType)
        std::stable_sort(t.nodes.begin(), t.nodes.end(),
                         [](const AchievementNode* a, const AchievementNode* b) { return a->info->level < b->info->level; });
    return {std::move(list), std::move(byType)};
}

RecordList<StatisticsNode> DecodeStatisticsdataData(const farm_pb::statisticsdata& w) {
    RecordList<StatisticsNode> out;
    for (const auto& n : w.nodes()) out.push_back(std::make_unique<StatisticsNode>(StatisticsNode{n.id(), n.value()}));
    return out;
}

// Takes a pointer so that an absent ship can be told from an empty one: null gives none, and
// GetBoatorderdata then returns null.
std::optional<BoatOrderData> DecodeBoatorderdataData(const farm_pb::boatorderdata* w) {
    if (!w) return std::nullopt;
    BoatOrderData out;
    out.starttime = w->starttime();
    out.boatstate = w->boatstate();
    out.helps = w->helps();
    for (const auto& o : w->orders()) {
        auto box = std::make_unique<BoatBox>();
        box->objid = o.objid();
        box->state = o.state();
        box->materials = DecodeItemAmounts(o.materials());
        box->rewards = DecodeItemAmounts(o.rewards());
        box->helper = ShownBase(o.helper());
        out.orders.push_back(std::move(box));
    }
    return out;
}

// Orders by page first, then by index: page 2 index 9 comes before page 3 index 1. An entry
// without a record counts as page 0, index 0.
bool Sort(const DecorateEntry& a, const DecorateEntry& b) {
    const int64_t pa = a.info ? a.info->page : 0, pb = b.info ? b.info->page : 0;
    if (pa != pb) return pa < pb;
    const int64_t ia = a.info ? a.info->index : 0, ib = b.info ? b.info->index : 0;
    return ia < ib;
}

// Builds the whole catalogue: first the decorations the player has a wire node for, then the
// remaining configured ones with no stock and no purchases. It also sets prices in the shared
// configuration records, so decoding a visited player through it would overwrite the own prices.
DecorateData DecodeDecorateData(const farm_pb::adorningdata& w) {
    DecorateData out;
    std::unordered_set<int64_t> seen;
    // The list receives the plain pointer before the entry moves into `storage`; in the other
    // order the pointer would be null.
    auto add = [&](BuildingRecord* info, int64_t amount, int64_t purchases) {
        auto e = std::make_unique<DecorateEntry>(DecorateEntry{info->id, info, amount, purchases, info->index});
        SetDecoratePrice(*info, purchases);
        out.alldecoratedata.push_back(e.get());
        out.storage.push_back(std::move(e));
    };
    for (const auto& n : w.nodes()) {
        BuildingRecord* info = BuildingInfo::GetMutableInfoById(n.id());
        // Ids that are unknown or belong to another kind of building are skipped, so `info` is set
        // in each entry of the catalogue.
        if (!info || info->kind != DataKind::Decorate) continue;
        seen.insert(n.id());
        add(info, n.amount(), n.purchases());
    }
    // Also brings these records back to their base price, which matters when an earlier record had
    // raised it.
    for (const BuildingRecord* listed : BuildingInfo::GetAllDecorateInfo()) {
        if (!listed || seen.count(listed->id)) continue;
        if (BuildingRecord* info = BuildingInfo::GetMutableInfoById(listed->id)) {
            seen.insert(listed->id);
            add(info, 0, 0);
        }
    }
    // Pages are filled from the unsorted list, so each page needs its own sort below. Both use the
    // same order, and entries equal in it keep their arrival order.
    for (DecorateEntry* e : out.alldecoratedata) out.decoratetypedata[IdText(e->info->page)].push_back(e);
    auto less = [](const DecorateEntry* a, const DecorateEntry* b) { return Sort(*a, *b); };
    std::stable_sort(out.alldecoratedata.begin(), out.alldecoratedata.end(), less);
    for (auto& [page, list] : out.decoratetypedata) std::stable_sort(list.begin(), list.end(), less);
    return out;
}

std::map<std::string, TutorialNode, std::less<>> DecodeTutorialData(const farm_pb::tutorialdata& w) {
    std::map<std::string, TutorialNode, std::less<>> out;
    // A repeated id overwrites the earlier node, so the last one sent counts.
    for (const auto& n : w.nodes()) out[IdText(n.id())] = TutorialNode{n.id(), n.index()};
    return out;
}

// Returns a new record and leaves m_userdata and m_curUserData as they are. For the own player it
// does have side effects: decoration prices, the currency pointers and, for a player without an
// icon, a request to the server.
UserDataPtr DecodeUserData(const farm_pb::userdata& w) {
    auto user = std::make_shared<UserData>();
    user->userbase = DecodeUserBase(w.base());
    user->farmdata = DecodeFarmData(w.farmdata());
    user->adshopdata = DecodeAdshopdata(w.adshopdata());
    user->phoneboothdata = DecodePhoneboothdata(w.phoneboothdata());
    user->npcorderdata = DecodeNpcOrderData(w.npcorderdata());
    auto [nodes, byType] = DecodeAchievementDataSer(w.achievementdata());
    user->achievementdata = std::move(nodes);
    user->achievementtypedata = std::move(byType);
    user->statisticsdata = DecodeStatisticsdataData(w.statisticsdata());
    // The plain getter hands back a default message when the field is absent, which would look
    // like a ship without boxes. The presence test keeps "no ship" apart from that.
    user->boatorderdata = DecodeBoatorderdataData(w.has_boatorderdata() ? &w.boatorderdata() : nullptr);
    user->tutorialdata = DecodeTutorialData(w.tutorialdata());

    // Before there is an own record, the one being decoded counts as own. A visited farm therefore
    // has to be decoded after the own record, or it would take over the currency pointers and the
    // decoration prices.
    const bool own = !m_userdata || m_userdata->userbase.uid == user->userbase.uid;
    if (own) {
        user->decoratedata = DecodeDecorateData(w.adorningdata());
        BuildBackpack(*user, w.backpack());
        // Has to be set along with the pointers BuildBackpack has just written. It also releases
        // the record the previous pointers belonged to.
        m_currencyRecord = user;
        // A player without an icon gets a random one from 2 to 7, both included, and the server is
        // told so that the choice lasts. A visited player gets 2 for display, and nothing is sent.
        if (user->userbase.iconid == 0) {
            user->userbase.iconid = std::uniform_int_distribution<int64_t>(2, 7)(IconRandom());
            Network::ModifyIconReq(user->userbase.iconid);
        }
    } else if (user->userbase.iconid == 0) {
        user->userbase.iconid = 2;
    }
    return user;
}

// Accepts a first record or a newer one of the same uid. Another uid is refused with null before
// anything changes.
UserDataPtr DecodeMyselfUserData(const farm_pb::userdata& w) {
    if (m_userdata && m_userdata->userbase.uid != w.base().uid()) {
        logError("UserInfo: refused a player record of uid " + std::to_string(w.base().uid()) +
                 " as the own record of uid " + std::to_string(m_userdata->userbase.uid));
        return nullptr;
    }
    // Decoded before the assignment, so the check in DecodeUserData still compares with the
    // previous own record.
    UserDataPtr user = DecodeUserData(w);
    m_userdata = user;
    // Both pointers share one object, so a change to the own record shows on the home farm at
    // once. This also brings the screen's record home if a friend's farm was shown.
    m_curUserData = user;
    OrderBoard::OrdersRenewed();  // the record's order list is the server's now
    return user;
}

// 0 stands for "no own record yet".
int64_t GetLevel() { return m_userdata ? m_userdata->userbase.level : 0; }

// ---- accessors -----------------------------------------------------------------------------

UserDataPtr GetUserData() { return m_userdata; }
// The pointer leads into the current record. It has to be fetched again after
// DecodeMyselfUserData, which installs a new object.
UserBase* GetUserBaseData() { return WarnWithoutOwnRecord("GetUserBaseData") ? nullptr : &m_userdata->userbase; }
// Silent, unlike the getters around it that log a warning, so it can be used to ask whether there
// is an own record.
std::optional<int64_t> GetUID() {
    if (!m_userdata) return std::nullopt;
    return m_userdata->userbase.uid;
}
FarmData* GetFarmData() { return WarnWithoutOwnRecord("GetFarmData") ? nullptr : &m_userdata->farmdata; }
RecordList<BackpackEntry>* GetBackpackData() {
    return WarnWithoutOwnRecord("GetBackpackData") ? nullptr : &m_userdata->backpack;
}
DecorateData* GettDecorateData() { return WarnWithoutOwnRecord("GettDecorateData") ? nullptr : &m_userdata->decoratedata; }
AdshopData* GetAdshopdata() { return WarnWithoutOwnRecord("GetAdshopdata") ? nullptr : &m_userdata->adshopdata; }
void SetAdshopdata(const farm_pb::adshopdata& w) {
    if (WarnWithoutOwnRecord("SetAdshopdata")) return;
    // The old listings are destroyed here, so entry pointers taken from GetAdshopdata before this
    // call no longer hold.
    m_userdata->adshopdata = DecodeAdshopdata(w);
}
PhoneboothData* GetPhoneboothdata() {
    return WarnWithoutOwnRecord("GetPhoneboothdata") ? nullptr : &m_userdata->phoneboothdata;
}
RecordList<StatisticsNode>* GetStatisticsdata() {
    return WarnWithoutOwnRecord("GetStatisticsdata") ? nullptr : &m_userdata->statisticsdata;
}
RecordList<Mineral>* GetMineralData() {
    return WarnWithoutOwnRecord("GetMineralData") ? nullptr : &m_userdata->farmdata.minerals;
}
void SetOrderData(OrderList orders) {
    if (WarnWithoutOwnRecord("SetOrderData")) return;
    // A delivered order's rewards wait at the cart until the player collects them, and only the
    // collection tells the server. A new list without such an order keeps the one waiting here:
    // the list asked for after a level-up comes while the order just delivered waits, when the
    // level-up came from the rewards that delivery collected first.
    const auto waiting = [](const std::shared_ptr<OrderEntry>& e) { return e->objId == 0 && e->orderid == 0; };
    // A list that brings its own reward order is taken as it is; adding the old one as well could
    // make the same delivery wait twice.
    if (std::none_of(orders.begin(), orders.end(), waiting)) {
        for (const auto& e : m_userdata->farmdata.orders)
            if (waiting(e)) orders.push_back(e);
        // The kept order was appended behind a sorted list, so order and positions are worked out
        // again. With objId 0 it goes after the board orders and gets position 0.
        OrderDataSort(orders);
    }
    // Comes last because the loop above still reads the old list.
    m_userdata->farmdata.orders = std::move(orders);
    OrderBoard::OrdersRenewed();
}
void SetNpcData(NpcOrderList npcs) {
    if (WarnWithoutOwnRecord("SetNpcData")) return;
    // An order that repeats an old one keeps its walking stage (each old order counts once),
    // so a buyer on the farm is not brought in a second time.
    NpcOrderList& old = m_userdata->npcorderdata;
    // Marks old orders already matched. With two identical old orders at stages 2 and 0, two
    // identical new ones get 2 and 0; without the marks both would get 2.
    std::vector<bool> used(old.size(), false);
    for (auto& order : npcs)
        for (std::size_t i = 0; i < old.size(); ++i)
            if (!used[i] && old[i]->npcid == order->npcid && old[i]->birthtime == order->birthtime &&
                old[i]->itemid == order->itemid && old[i]->amount == order->amount) {
                used[i] = true;
                order->stage = old[i]->stage;
                break;
            }
    old = std::move(npcs);
}
// An unknown item and a missing record both read as 0, and no entry is created for the question.
int64_t GetAmountInBackpack(int64_t itemId) {
    if (!m_userdata) return 0;
    const BackpackEntry* e = FindBackpackEntry(*m_userdata, itemId);
    return e ? e->amount : 0;
}

UserDataPtr GetCurUserData() { return m_curUserData; }
// Shares ownership of the record. The previous one is freed when its last holder lets go, so a
// screen that kept the shared pointer can go on reading it.
void SetCurUserData(UserDataPtr data) { m_curUserData = std::move(data); }
// The list of the farm on screen, which during a visit is the friend's. Code that must change the
// own orders uses OwnOrders.
OrderList* GetOrderData() { return m_curUserData ? &m_curUserData->farmdata.orders : nullptr; }
NpcOrderList* GetCurNpcData() { return m_curUserData ? &m_curUserData->npcorderdata : nullptr; }
// Null in two cases: there is no record on screen, or its player has no ship.
BoatOrderData* GetBoatorderdata() {
    if (!m_curUserData || !m_curUserData->boatorderdata) return nullptr;
    return &*m_curUserData->boatorderdata;
}
bool IsHomeFarm() {
    // Compares uids, not pointers, so two separately decoded records of the own player still count
    // as home.
    return m_userdata && m_curUserData && m_curUserData->userbase.uid == m_userdata->userbase.uid;
}

int64_t GetBuildingAmout(const FarmData& farm, int64_t buildingId) {
    // Uses find, since operator[] would add an entry for each id that is merely asked about.
    auto it = farm.buildingAmount.find(IdText(buildingId));
    return it == farm.buildingAmount.end() ? 0 : it->second;
}
void IncreaseBuildingCount(FarmData& farm, int64_t buildingId) { ++farm.buildingAmount[IdText(buildingId)]; }

void SetLoginId(std::string loginId) { m_loginId = std::move(loginId); }
std::optional<std::string> GetLoginId() { return m_loginId; }
void SetAmbrix(bool enabled) {
    m_isAmbrix = enabled;
    log(std::string("UserInfo: payment tokens ") + (enabled ? "offered" : "not offered"));
}
bool GetIsAmbrix() { return m_isAmbrix; }

// ---- backpack, currencies, level-up, storage ---------------------------------------------

int64_t InsertItemToBackpack(int64_t itemId, int64_t change, int64_t /*unused*/) {
    if (WarnWithoutOwnRecord("InsertItemToBackpack")) return 0;
    UserData& own = *m_userdata;
    BackpackEntry* e = FindBackpackEntry(own, itemId);
    if (e) {
        // Never drops below zero: holding 3 and taking 5 leaves 0. A caller that must not
        // overspend has to check the amount first.
        e->amount = std::max<int64_t>(e->amount + change, 0);
    } else {
        // The first unit of an item creates its entry. Taking from an item that has none leaves an
        // entry of 0.
        e = own.backpack.emplace_back(std::make_unique<BackpackEntry>(BackpackEntry{itemId, std::max<int64_t>(change, 0)})).get();
    }
    // True when goods were taken or nothing changed, false for a gain. It is passed to the top bar
    // as it stands.
    const bool isPlay = change <= 0;
    switch (itemId) {
        case MoneyType::Diamond:
            MainMenu::UpdateTopbar(TopbarCounter::Diamond, isPlay);
            break;
        case MoneyType::Gold:
            MainMenu::UpdateTopbar(TopbarCounter::Gold, isPlay);
            break;
        case MoneyType::Exp:
            // Levels are worked out before the counter is refreshed, so the top bar shows the
            // experience left over. The flag stops a reward from starting a second run inside the
            // first.
            if (!m_inLevelUp) RunLevelUp(own, *e);
            MainMenu::UpdateTopbar(TopbarCounter::Exp, isPlay);
            break;
        default:
            MainMenu::UpdateTopbar(TopbarCounter::Storage, isPlay);
            break;
    }
    // For experience this is the rest after any level-ups, which can be less than before the gain:
    // 90 plus 20 at a requirement of 100 returns 10, if the reward gives none.
    return e->amount;
}

int64_t GetDiamondCount() { return m_diamondData ? m_diamondData->amount : 0; }
int64_t GetGoldCount() { return m_goldData ? m_goldData->amount : 0; }
int64_t GetExpCount() { return m_expData ? m_expData->amount : 0; }
// Changes the amount alone. Unlike InsertItemToBackpack it leaves the top bar as it is, and it
// does nothing before the currency entries exist.
void ModifyDiamondCount(int64_t change) {
    if (!m_diamondData) return;
    m_diamondData->amount = std::max<int64_t>(m_diamondData->amount + change, 0);
}

// Adds up the units held, not the number of entries. Items with ids from 10000 to 20000, both ends
// included, are left out of the sum.
int64_t GetStorageCount() {
    if (!m_userdata) return 0;
    int64_t sum = 0;
    for (const auto& e : m_userdata->backpack)
        if (e->itemId < 10000 || e->itemId > 20000) sum += e->amount;
    return sum;
}
int64_t GetStorageLevel() { return m_userdata ? m_userdata->backpackLv : 0; }
void IncreaseStorageLevel() {
    if (!WarnWithoutOwnRecord("IncreaseStorageLevel")) ++m_userdata->backpackLv;
}

// Returns true when the units fit, so the caller goes on with true and stops with false. With 50
// slots and 48 units stored, 2 more fit exactly and 3 more show the message.
bool CheckStorageOverflow(int64_t units) {
    const StorageRecord* record = StorageInfo::GetItemByLevel(GetStorageLevel());
    if (!record) {
        logError("UserInfo: no warehouse record for level " + std::to_string(GetStorageLevel()) +
                 "; the addition is left to the server");
        // Without a configured size there is nothing to compare with, so the addition is let
        // through and logged.
        return true;
    }
    if (GetStorageCount() + units > record->slot) {
        Toast::ShowToastText(StringConfig::GetStringByKey("error_warehouse_spillover"));
        return false;
    }
    return true;
}

Coroutine DelayRequestNpcOrder() {
    co_await WaitSeconds(0.5);
    Network::NpcorderopReq(1, 0);
}
Coroutine DelayRefreshOrderlist() {
    co_await WaitSeconds(0.5);
    // The index is drawn after the wait, so it follows the numbers of requests sent in the
    // meantime.
    Network::RefreshOrderlistReq(GetOpIndex());
}
bool IsUpgradeUnShip() { return m_isUpgradeUnShip; }

// ---- orders and the operation index ------------------------------------------------------

std::shared_ptr<OrderEntry> DecodeOrderItem(const farm_pb::orderitem& w) {
    auto e = std::make_shared<OrderEntry>();
    // The wire `id` is the place on the board and `orderid` the order itself. Which of them are
    // zero tells the three kinds of order apart.
    e->objId = w.id();
    e->orderid = w.orderid();
    e->starttime = w.starttime();
    e->materials.reserve(w.materials_size());
    for (const auto& m : w.materials()) e->materials.push_back({m.itemid(), m.amount()});
    e->rewards = DecodeItemAmounts(w.rewards());
    return e;
}

// The result is already sorted, so each entry has its position when the list reaches a caller.
OrderList DecodeOrderData(const google::protobuf::RepeatedPtrField<farm_pb::orderitem>& items) {
    OrderList list;
    list.reserve(items.size());
    for (const auto& i : items) list.push_back(DecodeOrderItem(i));
    OrderDataSort(list);
    return list;
}

// With `sort` off, the new entry has no fresh position and lookups by position may miss it, until
// OrderDataSort runs. A null entry is ignored.
void InsertOrderItem(OrderList& list, std::shared_ptr<OrderEntry> entry, bool sort) {
    if (!entry) return;
    list.push_back(std::move(entry));
    if (sort) OrderDataSort(list);
}

// Larger ids come first, which puts spare and reward orders, with objId 0, behind the board
// orders.
bool OrderDataSortFun(const OrderEntry& a, const OrderEntry& b) { return a.objId > b.objId; }

void OrderDataSort(OrderList& list) {
    // Stable: spare and reward orders (objId 0) keep their arrival order, so the spare order
    // that takes the next free slot is always the same one.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return OrderDataSortFun(*a, *b); });
    int64_t p = 1;
    // Board orders are numbered from 1 and the others get 0: objIds 0, 12 and 30 become 30 at
    // position 1, 12 at position 2, and 0 at position 0.
    for (auto& e : list) e->pos = e->objId != 0 ? p++ : 0;
}

// Positions from 1 name one board order. Position 0 is shared by spare and reward orders, and
// asking for it gives the first of them.
std::shared_ptr<OrderEntry> GetOrderByPos(int64_t pos) {
    if (OrderList* list = OwnOrders())
        for (auto& e : *list)
            if (e->pos && *e->pos == pos) return e;
    return nullptr;
}

std::shared_ptr<OrderEntry> GetSpareOrder() {
    if (OrderList* list = OwnOrders())
        for (auto& e : *list)
            if (e->objId == 0 && e->orderid != 0) return e;
    return nullptr;
}

// Looks at the farm on screen, while RemoveRewardOrder takes from the own list. The two agree at
// home.
bool IsExistRewardOrder() {
    if (OrderList* list = GetOrderData())
        for (auto& e : *list)
            if (e->objId == 0 && e->orderid == 0) return true;
    return false;
}

std::shared_ptr<OrderEntry> RemoveRewardOrder() {
    OrderList* list = OwnOrders();
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [](const auto& e) { return e->objId == 0 && e->orderid == 0; });
    if (it == list->end()) return nullptr;
    // The shared pointer is copied before the erase, so the order lives on for the caller after
    // the list has dropped it.
    std::shared_ptr<OrderEntry> e = *it;
    list->erase(it);
    return e;
}

// Relies on a freshly sorted list, where position p sits at index p - 1. The remaining orders keep
// their old numbers: after removing position 1, the order marked 2 is at index 0. OrderDataSort
// has to run before another removal by position.
void RemoveOrderByPos(int64_t pos) {
    OrderList* list = OwnOrders();
    if (!list || pos < 1 || pos > static_cast<int64_t>(list->size())) return;
    list->erase(list->begin() + (pos - 1));
}

// Returns the current value and then advances, so the first request gets 1 and no two calls get
// the same number.
int64_t GetOpIndex() { return m_opindex++; }

// ---- achievements ------------------------------------------------------------------------

RecordList<AchievementNode>* GetAchievementData() {
    return WarnWithoutOwnRecord("GetAchievementData") ? nullptr : &m_userdata->achievementdata;
}

// A type for which the player has no node gives null, not an empty list.
const std::vector<AchievementNode*>* GetAchievementDataByType(int64_t type) {
    if (!m_userdata) return nullptr;
    const std::string key = IdText(type);
    for (const auto& t : m_userdata->achievementtypedata)
        if (t.type == key) return &t.nodes;
    return nullptr;
}

AchievementNode* GetAchievementDataById(int64_t id) {
    if (!m_userdata) return nullptr;
    for (auto& n : m_userdata->achievementdata)
        if (n->id == id) return n.get();
    return nullptr;
}

// Counts the rewards taken and finds the first one waiting. Nodes in states 2, 1, 1 with types 3,
// 5, 7 give {1, 5}.
std::pair<int64_t, std::optional<int64_t>> GetAchievementCompleteAndRewardIndex() {
    int64_t taken = 0;
    std::optional<int64_t> waiting;
    if (m_userdata)
        for (const auto& n : m_userdata->achievementdata) {
            if (n->state == 2) ++taken;
            // Gives the type, not the id, of the waiting node. The list is in the server's order,
            // so the first one waiting there wins.
            if (n->state == 1 && !waiting) waiting = n->info ? n->info->type : 0;
        }
    return {taken, waiting};
}

void SetAchievementState(int64_t id, int64_t state) {
    if (AchievementNode* n = GetAchievementDataById(id)) n->state = state;
}

void UpdateAchievementEvent(const google::protobuf::RepeatedPtrField<farm_pb::achievementnode>& nodes) {
    for (const auto& pushed : nodes) {
        AchievementNode* n = GetAchievementDataById(pushed.id());
        if (!n) continue;
        n->value = pushed.value();
        // Announced only on the change to state 1, so a repeated push stays silent. The state is
        // written after the broadcast: a listener sees the new value with the old state.
        if (n->state != 1 && pushed.state() == 1)
            EventHub::Broadcast(CustomMsgId::cmdAchievementComplete, {std::any(static_cast<int64_t>(pushed.id()))});
        // The listener may have dropped the record (a farm switch); look the node up again.
        if (AchievementNode* again = GetAchievementDataById(pushed.id())) again->state = pushed.state();
    }
}

bool IsExistWaitRewardAchi() {
    if (m_userdata)
        for (const auto& n : m_userdata->achievementdata)
            if (n->state == 1) return true;
    return false;
}

// ---- guide progress ------------------------------------------------------------------------

int64_t GetTutorialDataIndex(TutorialIndex stage) {
    if (!m_userdata) return 0;
    auto it = m_userdata->tutorialdata.find(IdText(static_cast<int64_t>(stage)));
    return it == m_userdata->tutorialdata.end() ? 0 : it->second.index;
}

void UpdateTutorialData(TutorialIndex stage, int64_t step) {
    if (WarnWithoutOwnRecord("UpdateTutorialData")) return;
    const int64_t id = static_cast<int64_t>(stage);
    // Stores the step as given, even a lower one than before, so a caller that must not go back
    // has to compare first. The local step is set before the request, so the guide goes on without
    // waiting for a reply.
    m_userdata->tutorialdata[IdText(id)] = TutorialNode{id, step};
    Network::UpdateTutorialdataReq(id, step);
}

namespace {
int64_t Step(TutorialIndex s) { return GetTutorialDataIndex(s); }
// Both ends are excluded: Between(v, 0, 2) holds for step 1 alone, and Between(v, 0, 3) for steps
// 1 and 2.
bool Between(int64_t v, int64_t lo, int64_t hi) { return v > lo && v < hi; }
}  // namespace

bool IsTutorialEnd() { return Step(TutorialIndex::TutorialReward) > 0; }
bool IsTutorialSceneCanDrag() {
    return Step(TutorialIndex::TutorialReward) != 0 || Step(TutorialIndex::VisitOther) == 2;
}
bool IsTutorialModelCanDrag() { return Step(TutorialIndex::TutorialReward) != 0; }
// During the guide, harvesting is open at steps 0, 1 and 2 and closes from step 3. Step 0 counts
// as well, unlike the checks that use Between.
bool IsTutorialCanHarvest() { return IsTutorialEnd() || Step(TutorialIndex::HarvestCrop) < 3; }
bool IsTutorialCanPlantCrop() { return IsTutorialEnd() || Between(Step(TutorialIndex::PlantCrop), 0, 2); }
// During the guide, producing is open while at least one of these three stages stands at step 1.
bool IsTutorialCanProduce() {
    return IsTutorialEnd() || Between(Step(TutorialIndex::OpenMill), 0, 2) ||
           Between(Step(TutorialIndex::ProduceFeed), 0, 2) || Between(Step(TutorialIndex::ProduceFeedQuicken), 0, 2);
}
bool IsTutorialCanUnlockSlot() { return Step(TutorialIndex::TutorialReward) != 0; }
bool IsTutorialCanClearObstacle() { return Step(TutorialIndex::TutorialReward) != 0; }
bool IsTutorialCanOpenCanteen() { return IsTutorialEnd() || Step(TutorialIndex::VisitOther) == 3; }
bool IsTutorialShopBtnCanClick() { return IsTutorialEnd() || Between(Step(TutorialIndex::PlantField), 0, 2); }
bool IsTutorialOrderBoardCanOpen() { return IsTutorialEnd() || Between(Step(TutorialIndex::OrderPanel), 0, 2); }
bool IsTutorialFriendCanOpen() {
    if (IsTutorialEnd()) return true;
    // Closed at steps 1 and 2 of the order stage. Before that stage begins and from step 3 on it
    // is open, but on the own farm only.
    return IsHomeFarm() && !Between(Step(TutorialIndex::OrderPanel), 0, 3);
}

// ---- decorations ---------------------------------------------------------------------------

std::shared_ptr<DecorateList> GetDecorateDataByType(int64_t type) {
    if (!m_userdata) return nullptr;
    DecorateData& d = m_userdata->decoratedata;
    if (type == 0) {
        // A new list made for this call: it does not follow later changes of stock. It holds plain
        // pointers, so the record has to stay alive while the entries are used.
        auto stock = std::make_shared<DecorateList>();
        for (DecorateEntry* e : d.alldecoratedata)
            if (e->amount > 0) stock->push_back(e);
        return stock;
    }
    // Points at the list inside the record but shares ownership of the record itself, so the
    // caller's pointer keeps list and entries alive even after a newer record is decoded.
    if (type == 1) return std::shared_ptr<DecorateList>(m_userdata, &d.alldecoratedata);
    auto it = d.decoratetypedata.find(IdText(type));
    if (it == d.decoratetypedata.end()) return nullptr;
    return std::shared_ptr<DecorateList>(m_userdata, &it->second);
}

namespace {
// The list that the type chooses for look-ups and changes: the whole catalogue for 0 and 1.
DecorateList* DecorateListOf(int64_t type) {
    if (!m_userdata) return nullptr;
    DecorateData& d = m_userdata->decoratedata;
    // Type 0 searches everything here, not just the stock, because a piece whose stock has run out
    // must still be found when it is recycled or bought.
    if (type == 0 || type == 1) return &d.alldecoratedata;
    auto it = d.decoratetypedata.find(IdText(type));
    return it == d.decoratetypedata.end() ? nullptr : &it->second;
}
}  // namespace

DecorateEntry* GetDecorateDataByTypeId(int64_t type, int64_t id) {
    if (DecorateList* list = DecorateListOf(type))
        for (DecorateEntry* e : *list)
            if (e->id == id) return e;
    return nullptr;
}

// Puts one piece back into stock. The number of purchases and the price stay as they are, and the
// next placement uses the stocked piece for free.
void RecycleDecorate(int64_t type, int64_t id) {
    if (DecorateList* list = DecorateListOf(type))
        for (DecorateEntry* e : *list)
            if (e->id == id) ++e->amount;
}

// Stock is used before anything is paid. With 1 in stock and 3 purchases, the first call leaves 0
// in stock at an unchanged price; the second makes it 4 purchases and raises the price by one
// step.
void DecoratePurchases(int64_t type, int64_t id) {
    DecorateEntry* e = GetDecorateDataByTypeId(type, id);
    if (!e) return;
    if (e->amount > 0) {
        --e->amount;
        return;
    }
    ++e->purchases;
    if (e->info) RaiseDecoratePrice(*e->info);
}

// ---- stall and phone booth -----------------------------------------------------------------

RoadsideShop* GetRoadsideShopdData() { return m_curUserData ? &m_curUserData->farmdata.roadsideshop : nullptr; }

// Replaces the shelves of the stall on screen, so shelf pointers taken earlier no longer hold. The
// shelf count beside the list is left as it was.
void SetRoadsideShopdData(const google::protobuf::RepeatedPtrField<farm_pb::shelvesnode>& shelves) {
    RoadsideShop* shop = GetRoadsideShopdData();
    if (!shop) return;
    RecordList<RoadsideShelf> list;
    for (const auto& s : shelves) {
        auto shelf = std::make_unique<RoadsideShelf>();
        shelf->id = s.id();
        shelf->type = s.type();
        // As received: a buyer's icon 0 stays 0.
        if (s.has_item()) shelf->item = DecodeShopItem(s.item(), false);
        list.push_back(std::move(shelf));
    }
    shop->roadsideshop = std::move(list);
}

// The index decides where a listing waits: 0 goes to the phone booth store, any other value to the
// stall store. Nothing leaves the backpack yet.
void SaveTempGoodsData(const TempGoodsData& listing) {
    (listing.index != 0 ? m_stallListings : m_boothListings).push_back(listing);
}

// Turns the waiting listing with this index into goods on a shelf and returns the shelf. Without a
// match, or without an own record, it returns null, and the order panel is refreshed all the same.
RoadsideShelf* AddRoadsideShopData(int64_t index, int64_t objId) {
    RoadsideShelf* result = nullptr;
    auto it = std::find_if(m_stallListings.begin(), m_stallListings.end(),
                           [&](const TempGoodsData& t) { return t.index == index; });
    // Listings are made on the own stall only: the confirmation goes to the own record even
    // when a friend's farm is on screen.
    if (it != m_stallListings.end() && m_userdata) {
        // Copied before the erase on the next line, which makes `it` unusable.
        const TempGoodsData listing = *it;
        m_stallListings.erase(it);
        RoadsideShop& shop = m_userdata->farmdata.roadsideshop;
        auto shelf = std::make_unique<RoadsideShelf>();
        shelf->id = listing.shelfid;
        RoadsideShopItem item;
        item.objId = objId;
        item.itemid = listing.itemid;
        item.amount = listing.amount;
        item.price = listing.price;
        // 0 marks goods that are not advertised. Otherwise the advertisement counts from the
        // moment of the confirmation.
        item.adtime = listing.adshop == 0 ? 0 : TimerCtrl::GetCurTime();
        item.state = 1;
        shelf->item = item;
        auto same = std::find_if(shop.roadsideshop.begin(), shop.roadsideshop.end(),
                                 [&](const auto& s) { return s->id == listing.shelfid; });
        if (same != shop.roadsideshop.end()) {
            // The listing does not know how the shelf was opened, so the type is carried over
            // before the old shelf is destroyed. GetRoadsideshopFriendOpenNum depends on it.
            shelf->type = (*same)->type;
            *same = std::move(shelf);
            result = same->get();
        } else {
            result = shop.roadsideshop.emplace_back(std::move(shelf)).get();
        }
        // The goods leave the backpack only now, with the server's confirmation. That is why
        // RemoveTempGoodsData has nothing to give back for a listing that failed.
        InsertItemToBackpack(listing.itemid, -listing.amount);
    }
    MainScene::RefreshOrderPanel();
    return result;
}

void RemoveTempGoodsData(int64_t index) {
    auto it = std::find_if(m_stallListings.begin(), m_stallListings.end(),
                           [&](const TempGoodsData& t) { return t.index == index; });
    if (it != m_stallListings.end()) m_stallListings.erase(it);
}

namespace {
// The booth listing a reply answers, out of the store (see AddPhoneboothData).
std::optional<TempGoodsData> TakeBoothListing(const TempGoodsData* sent) {
    // Without a description of what was sent, the oldest listing is the one answered.
    auto it = m_boothListings.begin();
    if (sent)
        it = std::find_if(m_boothListings.begin(), m_boothListings.end(), [&](const TempGoodsData& t) {
            return t.itemid == sent->itemid && t.amount == sent->amount && t.price == sent->price;
        });
    if (it == m_boothListings.end()) return std::nullopt;
    const TempGoodsData listing = *it;
    // Drops the matched listing and those sent before it, since replies come in the order of
    // sending. With A, B and C waiting, a reply for B leaves just C.
    m_boothListings.erase(m_boothListings.begin(), it + 1);
    return listing;
}
}  // namespace

void RemovePhoneboothTempGoodsData(const TempGoodsData* sent) { TakeBoothListing(sent); }

std::size_t PendingStallListings() { return m_stallListings.size(); }
std::size_t PendingBoothListings() { return m_boothListings.size(); }

void ForgetPendingListings() {
    m_stallListings.clear();
    m_boothListings.clear();
}

void AddRoadsideShopSlot(int64_t shelfId, int64_t type) {
    // Shelves open on the player's own stall (bought, or opened by friends): the own record,
    // also while a friend's farm is on screen.
    if (WarnWithoutOwnRecord("AddRoadsideShopSlot")) return;
    RoadsideShop* shop = &m_userdata->farmdata.roadsideshop;
    // Shelf number 0 asks for the next free one: with 6 shelves the new one becomes number 7. It
    // has to be read before the count goes up below.
    if (shelfId == 0) shelfId = shop->shelves + 1;
    auto shelf = std::make_unique<RoadsideShelf>();
    shelf->id = shelfId;
    shelf->type = type;
    shop->roadsideshop.push_back(std::move(shelf));
    // The count grows with the list, so the next shelf number is right.
    ++shop->shelves;
}

int64_t GetRoadsideshopFriendOpenNum() {
    int64_t n = 0;
    if (RoadsideShop* shop = GetRoadsideShopdData())
        for (const auto& s : shop->roadsideshop)
            if (s->type && *s->type == 4) ++n;
    return n;
}

// Counts the shelves whose goods are sold and whose income has not been collected. Empty shelves
// are skipped in both of their forms.
int64_t ReceiveRoadsideShopCount() {
    int64_t n = 0;
    if (RoadsideShop* shop = GetRoadsideShopdData())
        for (const auto& s : shop->roadsideshop)
            if (s->item && s->item->itemid != 0 && s->item->state == 2) ++n;
    return n;
}

PhoneboothItem* AddPhoneboothData(int64_t objId, const TempGoodsData* sent) {
    // The empty store is tested first, so a reply that nothing waits for is ignored without a
    // warning.
    if (m_boothListings.empty() || WarnWithoutOwnRecord("AddPhoneboothData")) return nullptr;
    const auto listing = TakeBoothListing(sent);
    if (!listing) return nullptr;
    auto item = std::make_unique<PhoneboothItem>();
    item->objId = objId;
    item->itemid = listing->itemid;
    item->amount = listing->amount;
    item->price = listing->price;
    return m_userdata->phoneboothdata.items.emplace_back(std::move(item)).get();
}

// Works on the phone booth, not the stall: it removes the own booth item with this id, and does
// nothing when there is none.
void RemoveRoadsideShopData(int64_t objId) {
    if (!m_userdata) return;
    auto& items = m_userdata->phoneboothdata.items;
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i->objId == objId; });
    if (it != items.end()) items.erase(it);
}

// ---- ship and revival ----------------------------------------------------------------------

void SetBoatorderdata(const farm_pb::boatorderdata& w, std::optional<int64_t> uid) {
    UserData* target = m_curUserData.get();
    if (uid) {
        if (m_curUserData && m_curUserData->userbase.uid == *uid)
            target = m_curUserData.get();
        else if (m_userdata && m_userdata->userbase.uid == *uid)
            target = m_userdata.get();
        else
            target = nullptr;
    }
    if (!target) {
        logWarn("UserInfo: ship data for a farm that is neither the own nor the one on screen was dropped");
        return;
    }
    // Replaces the whole ship, so box pointers from GetBoatorderdataByObjId have to be fetched
    // again.
    target->boatorderdata = DecodeBoatorderdataData(&w);
    if (target != m_curUserData.get()) return;  // the scene shows another farm's ship
    MainScene::SetBoatorderdataCDTime();
    // The flag announces the own ship's first arrival: it waits for the own ship data on the
    // own farm, and a friend's ship shown meanwhile neither plays it nor uses it up.
    if (m_isUpgradeUnShip && target == m_userdata.get()) {
        MainScene::ShowShipInAnim();
        m_isUpgradeUnShip = false;
    }
}

BoatBox* GetBoatorderdataByObjId(int64_t objid) {
    if (BoatOrderData* boat = GetBoatorderdata())
        for (auto& b : boat->orders)
            if (b->objid == objid) return b.get();
    return nullptr;
}

// The first value is true when the boxes are all on one side, loaded or not. Three loaded and one
// open give {false, 1}, four loaded {true, 0}, four open {true, 4}, and no ship {true, 0}.
std::pair<bool, int64_t> IsClickSetSail() {
    int64_t notLoaded = 0, loaded = 0;
    if (BoatOrderData* boat = GetBoatorderdata())
        for (const auto& b : boat->orders) {
            if (b->state == 0 || b->state == 1) ++notLoaded;
            if (b->state == 2 || b->state == 3) ++loaded;
        }
    return {notLoaded == 0 || loaded == 0, notLoaded};
}

int64_t GetCurUserShipHelpCount() {
    int64_t n = 0;
    if (BoatOrderData* boat = GetBoatorderdata())
        for (const auto& b : boat->orders)
            if (b->state == 1) ++n;
    return n;
}

// Searches the farm on screen, so during a visit the state set through it changes the friend's
// record.
ReviveTree* GetReviveTreeByObjId(int64_t objid) {
    if (m_curUserData)
        for (auto& t : m_curUserData->farmdata.revivetrees)
            if (t->objid == objid) return t.get();
    return nullptr;
}
void SetReviveTreeState(int64_t objid, int64_t state) {
    if (ReviveTree* t = GetReviveTreeByObjId(objid)) t->state = state;
}
RecordList<ReviveTree>* GetReviveTreeData() { return m_curUserData ? &m_curUserData->farmdata.revivetrees : nullptr; }
void AddRevivetreesData(int64_t objid) {
    // A new entry starts at state 0, help asked, with an empty helper.
    if (m_curUserData) m_curUserData->farmdata.revivetrees.push_back(std::make_unique<ReviveTree>(ReviveTree{objid, 0, {}}));
}

// ---- name and icon -------------------------------------------------------------------------

void ChangUserName(std::string farmname) {
    if (!WarnWithoutOwnRecord("ChangUserName")) m_userdata->userbase.farmname = std::move(farmname);
}
void ChangUserIcon(int64_t iconid) {
    if (!WarnWithoutOwnRecord("ChangUserIcon")) m_userdata->userbase.iconid = iconid;
}

// Shows the whole name if it fits in `width`, and otherwise a shortened form with "..." behind it.
// A missing name shows as empty text.
void GetUserName(Text* widget, std::optional<std::string_view> name, float width) {
    if (!widget) return;
    // Names are other players' text: shown as they are, never as markup.
    const std::string_view text = name.value_or(std::string_view{});
    widget->SetPlainText(text);
    if (!(widget->PreferredWidth() > width)) return;
    // The shortened forms run from all but one character down to one; the longest that fits is
    // shown, else the one-character form. Each is measured as the widget measures it, in one
    // pass over the name: the meter takes the name's characters one by one, and a copy of it
    // takes the "..." after them (a name from the server may be megabytes long).
    TextMeter meter(widget->fontSize);
    // If "Abc..." is the longest form of "Abcdef" that fits, `first` ends at 1 and `fitting` at 3.
    // `fitting` stays 0 when not even "A..." fits, and the form of length `first` is used.
    std::size_t first = 0, fitting = 0;  // byte lengths of the shortest and the longest fitting form
    for (std::size_t end = 0; end < text.size();) {
        end = meter.AddCharacter(text, end);
        if (end == text.size()) break;  // the whole name is no shortened form
        if (first == 0) first = end;
        // Measured on a copy, so the dots do not enter the running width of the name.
        TextMeter shortened = meter;
        shortened.Add("...");
        // Later fitting forms overwrite earlier ones, so the longest remains when the loop ends.
        if (!(shortened.Width() > width)) fitting = end;
    }
    if (first == 0) return;  // a single character has no shortened form
    widget->text = std::string(text.substr(0, fitting ? fitting : first)) + "...";
}

// Gives the byte length after each character, the places where the text can be cut without
// splitting one. The bytes 61 C3 A9 give 1 and 3.
std::vector<std::size_t> Utf8PrefixLengths(std::string_view text) {
    std::vector<std::size_t> ends;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The leading bits of the first byte tell the length of the sequence. A byte that cannot
        // start one counts as a character of its own.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (len > 1) {
            // The length is checked before the following bytes are read, so a sequence cut off at
            // the end is not read past the text.
            bool ok = i + len <= text.size();
            for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
            // A broken sequence advances by one byte, so the loop makes progress on any input: 61
            // C3 gives 1 and 2.
            if (!ok) len = 1;
        }
        i += len;
        ends.push_back(i);
    }
    return ends;
}

// ---- community -----------------------------------------------------------------------------

CommunityData& GetCommunityInfo() { return m_communityData; }

namespace {
CommunityBase DecodeCommunityBase(const farm_pb::community_base& b) {
    return CommunityBase{b.id(), b.name(), b.desc(), b.badge(), b.language(), b.jointype(), b.levellimit()};
}
int64_t EventTime(const CommunityEvent& e) {
    // For event types 4 to 7 a positive event_data3 takes the place of the event's own time. The
    // feeds are sorted by this value.
    if (e.event_type >= 4 && e.event_type <= 7 && e.event_data3 > 0) return e.event_data3;
    return e.event_time;
}
}  // namespace

// Fills a separate object and changes nothing else. Events are held by shared pointers, so a feed
// given to a screen survives the next community message.
CommunityData DecodeCommunity(const farm_pb::community& c) {
    CommunityData fresh;
    fresh.base = DecodeCommunityBase(c.base());
    for (const auto& m : c.members())
        fresh.members.push_back(std::make_unique<CommunityMember>(CommunityMember{DecodeUserBase(m.ubase()), m.type()}));
    for (const auto& e : c.events())
        fresh.events.push_back(std::make_shared<CommunityEvent>(
            CommunityEvent{e.id(), e.uid(), e.event_type(), e.event_time(), e.event_data1(), e.event_data2(),
                           e.event_data3(), e.event_datastr()}));
    for (const auto& u : c.ubases()) fresh.ubases.push_back(std::make_unique<UserBase>(DecodeUserBase(u)));
    if (c.has_cbases()) fresh.cbases = DecodeCommunityBase(c.cbases());
    return fresh;
}

// Null empties the community data. The new data is in place before the chat panel is refreshed, so
// the panel does not read the old community.
void SetCommunityInfo(const farm_pb::community* c) {
    CommunityData fresh;
    if (c) {
        fresh = DecodeCommunity(*c);
        // `base` is optional, but DecodeCommunity has just filled it, so it can be read here
        // without a test.
        SetCommunityId(fresh.base->id);
    }
    m_communityData = std::move(fresh);
    ChatPanel::TabRefresh(c);
}

void SetCommunityId(int64_t communityId) {
    if (!WarnWithoutOwnRecord("SetCommunityId")) m_userdata->userbase.communityId = communityId;
}

bool SortCommunityChatInfo(const CommunityEvent& a, const CommunityEvent& b) { return EventTime(a) > EventTime(b); }

CommunityFeed GetCommunityChatInfo() {
    CommunityFeed feed;
    for (const auto& e : m_communityData.events)
        if (e->event_type == 11) feed.push_back(e);
    // Newest first, then the first 20: the 20 newest whatever order the server lists them in.
    std::stable_sort(feed.begin(), feed.end(), [](const auto& a, const auto& b) { return SortCommunityChatInfo(*a, *b); });
    if (feed.size() > 20) feed.resize(20);
    // The entries are shared with the community data, not copied, and stay valid when that data is
    // replaced.
    return feed;
}

CommunityFeed GetCommunitySystemChatInfo() {
    CommunityFeed feed;
    const bool inCommunity = m_userdata && m_userdata->userbase.communityId != 0;
    for (const auto& e : m_communityData.events) {
        // A member sees each event except types 0 and 11, the latter being the chat feed's.
        // Without a community only type 2 remains, and type 3 when its event_data3 is 0.
        const bool keep = inCommunity ? (e->event_type != 0 && e->event_type != 11)
                                      : (e->event_type == 2 || (e->event_type == 3 && e->event_data3 == 0));
        if (keep) feed.push_back(e);
    }
    // Sorted before the cut to 20, so that the oldest events are the ones dropped. Equal times
    // keep the server's order.
    std::stable_sort(feed.begin(), feed.end(), [](const auto& a, const auto& b) { return SortCommunityChatInfo(*a, *b); });
    if (feed.size() > 20) feed.resize(20);
    return feed;
}

void CommunityRemoveByUid(int64_t uid) {
    auto& m = m_communityData.members;
    auto it = std::find_if(m.begin(), m.end(), [&](const auto& x) { return x->ubase.uid == uid; });
    // Pointers to this member are invalid afterwards; those to the others still hold, as each has
    // its own allocation.
    if (it != m.end()) m.erase(it);
}

void CommunityAppointment(int64_t uid, int64_t rank) {
    // The rank is stored in the member's `type`. A uid that is not in the list changes nothing.
    if (CommunityMember* m = GetCommunityMembersInfoByUid(uid)) m->type = rank;
}

CommunityMember* GetCommunityMembersInfoByUid(int64_t uid) {
    for (auto& m : m_communityData.members)
        if (m->ubase.uid == uid) return m.get();
    return nullptr;
}

UserBase* GetBeNotInCommunityInfo(int64_t uid) {
    for (auto& u : m_communityData.ubases)
        if (u->uid == uid) return u.get();
    return nullptr;
}

// The pushed event is not merged into the list. It only prompts a new request to the server.
void AddCommunityEvent(const farm_pb::CommunityEvent& /*push*/) { AddCommunityEvent(); }
void AddCommunityEvent() { Network::CommunityReq(1); }

// Ends the session's data so that DecodeMyselfUserData accepts any uid again. The login id, the
// payment setting and the operation index stay. A screen that still holds a shared record keeps
// that record alive.
void Clear() {
    m_userdata.reset();
    m_curUserData.reset();
    // Cleared before the record behind them is released, so the counters read 0 instead of
    // following a pointer to freed entries.
    m_diamondData = m_goldData = m_expData = nullptr;
    m_currencyRecord.reset();
    m_isUpgradeUnShip = false;
    ForgetPendingListings();
    m_communityData = CommunityData{};
}

}  // namespace UserInfo
