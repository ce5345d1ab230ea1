#pragma once
// The decoded player record and its parts, as the screens read them.
//
// Every list entry lives at a stable address (owned through a pointer), so a screen that holds
// an entry keeps a valid reference while the list grows, shrinks or is re-sorted. A whole
// record is owned by shared pointers: the own record and the record of the farm on screen are
// one object at home, and a screen that holds a record across a farm switch keeps the old one
// alive until it lets go.
//
// Field names are the client's own (they differ from the wire names in places: `objId` and
// `objid`, `itemId` and `itemid`), and each record keeps the names of its shape.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controller/DataCtrl.h"  // MoneyType, the currency ids
#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"

// Owned entries at stable addresses.
template <typename T>
using RecordList = std::vector<std::unique_ptr<T>>;

// A user as other users see them.
struct UserBase {
    std::int64_t uid = 0;
    std::int64_t level = 0;
    std::int64_t iconid = 0;
    std::string farmname;
    std::int64_t communityId = 0;
};

// An extra harvest reward of a crop, animal or fruit.
struct RewardItem {
    std::int64_t id = 0;
    std::int64_t count = 0;
};

// Goods to deliver (order materials).
struct ItemCount {
    std::int64_t itemid = 0;
    std::int64_t count = 0;
};

// Goods with an amount (order rewards, ship boxes).
struct ItemAmount {
    std::int64_t itemid = 0;
    std::int64_t amount = 0;
};

struct BuildingBase {
    std::int64_t objId = 0;
    std::int64_t buildingId = 0;
    std::int64_t buildtime = 0;
};

// What lives on a placed object: a crop, an animal, a fruit, a production task.
struct Parasite {
    std::int64_t objId = 0;
    std::int64_t buildingId = 0;
    std::int64_t buildtime = 0;
    // Present only when the thing carries an extra reward.
    std::optional<std::vector<RewardItem>> materials;
};

// An object placed on the farm grid.
struct PlacedBuilding {
    BuildingBase base;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t rotate = 0;
    std::int64_t maxobjects = 0;
    RecordList<Parasite> parasites;
};

// One order of a farm's order board.
//   board order: objId != 0, orderid != 0; spare order: objId 0, orderid != 0;
//   reward order: objId 0, orderid 0 (delivered, its rewards wait in the cart).
struct OrderEntry {
    std::int64_t objId = 0;
    std::int64_t orderid = 0;
    std::int64_t starttime = 0;
    std::vector<ItemCount> materials;
    std::vector<ItemAmount> rewards;
    std::optional<std::int64_t> pos;  // absent until the first sort
};
// Entries are shared: a removed reward order is handed to the caller that collects it.
using OrderList = std::vector<std::shared_ptr<OrderEntry>>;

struct Mineral {
    std::int64_t objId = 0;
    std::int64_t itemId = 0;
};

// Goods on a stall shelf.
struct RoadsideShopItem {
    std::int64_t objId = 0;
    std::int64_t itemid = 0;
    std::int64_t amount = 0;
    std::int64_t price = 0;  // gold per unit
    std::int64_t addtime = 0;
    std::int64_t adtime = 0;  // 0: not advertised
    std::int64_t state = 0;   // shopstate: 1 on sale, 2 sold with the income waiting
    std::optional<UserBase> buyer;
};

struct RoadsideShelf {
    std::int64_t id = 0;               // shelf number, from 1
    std::optional<std::int64_t> type;  // shelvesnode_type: 1 initial, 2 diamonds, 4 friends
    std::optional<RoadsideShopItem> item;  // none, or itemid 0: an empty shelf
};

struct RoadsideShop {
    std::int64_t shelves = 0;
    std::int64_t lastadtime = 0;
    RecordList<RoadsideShelf> roadsideshop;
};

struct ReviveTree {
    std::int64_t objid = 0;
    std::int64_t state = 0;  // 0 help asked, 1 a friend helped, 2 revived by the owner
    UserBase ubase;          // the friend who helped; zero and empty when none
};

struct FarmData {
    RecordList<PlacedBuilding> buildings;
    // Count of placed objects and parasites per configuration id (its decimal text).
    std::map<std::string, std::int64_t, std::less<>> buildingAmount;
    OrderList orders;
    RecordList<Mineral> minerals;
    RoadsideShop roadsideshop;
    RecordList<ReviveTree> revivetrees;
};

struct AdshopItem {
    UserBase ubase;
    std::int64_t itemid = 0;
    std::int64_t amount = 0;
    std::int64_t price = 0;
    std::int64_t adtime = 0;
    std::int64_t needhelp = 0;
};

struct AdshopData {
    std::int64_t lastuptime = 0;
    RecordList<AdshopItem> adshopitems;
};

struct PhoneboothItem {
    std::int64_t objId = 0;
    std::int64_t itemid = 0;
    std::int64_t amount = 0;
    std::int64_t price = 0;
    std::int64_t addtime = 0;
    std::int64_t state = 0;  // phonebooth_itemstate: 1 buying, 2 expired, 3 completed, 4 deleted
    std::int64_t helperuid = 0;
};

struct PhoneboothData {
    std::int64_t lastuptime = 0;  // the wire carries neither of these two; they read 0
    std::int64_t ordertimes = 0;
    RecordList<PhoneboothItem> items;
};

// A visiting buyer; `stage` is the client's own walking state (0 not shown, 1 walking in,
// 2 standing at the stall).
struct NpcOrder {
    std::int64_t npcid = 0;
    std::int64_t birthtime = 0;
    std::int64_t itemid = 0;
    std::int64_t amount = 0;
    std::int64_t stage = 0;
};
using NpcOrderList = RecordList<NpcOrder>;

struct AchievementNode {
    std::int64_t id = 0;
    std::int64_t value = 0;
    std::int64_t state = 0;  // achievement_state: 0 in progress, 1 reward waiting, 2 taken
    const AchievementRecord* info = nullptr;  // the shared configuration record
    std::int64_t completeValue = 0;
};

// The achievement nodes of one type, sorted by the configuration level.
struct AchievementTypeNodes {
    std::string type;  // decimal text of the record's type
    std::vector<AchievementNode*> nodes;
};

struct StatisticsNode {
    std::int64_t id = 0;
    std::int64_t value = 0;
};

struct BoatBox {
    std::int64_t objid = 0;
    std::int64_t state = 0;  // 0 waiting for goods, 1 help asked, 2 loaded, 3 loaded by a friend
    std::vector<ItemAmount> materials;
    std::vector<ItemAmount> rewards;
    UserBase helper;
};

struct BoatOrderData {
    std::int64_t starttime = 0;
    std::int64_t boatstate = 0;  // 10 waiting to arrive, 11 waiting to leave
    std::int64_t helps = 0;
    RecordList<BoatBox> orders;
};

struct TutorialNode {
    std::int64_t id = 0;
    std::int64_t index = 0;
};

// A decoration of the catalogue: one per decoration configuration record.
struct DecorateEntry {
    std::int64_t id = 0;
    BuildingRecord* info = nullptr;  // the shared configuration record; its consume is the price
    std::int64_t amount = 0;             // pieces in stock, placed free of charge
    std::int64_t purchases = 0;          // paid placements
    std::int64_t index = 0;              // the record's index, the build shop's sort key
};
using DecorateList = std::vector<DecorateEntry*>;

struct DecorateData {
    std::vector<std::unique_ptr<DecorateEntry>> storage;  // owns the entries
    DecorateList alldecoratedata;
    std::map<std::string, DecorateList, std::less<>> decoratetypedata;  // by page (decimal text)
};

struct BackpackEntry {
    std::int64_t itemId = 0;
    std::int64_t amount = 0;
};

// The decoded record of one player and farm. A visited player's record lacks the parts marked
// "own record only".
struct UserData {
    UserBase userbase;
    FarmData farmdata;
    AdshopData adshopdata;
    PhoneboothData phoneboothdata;
    NpcOrderList npcorderdata;
    RecordList<AchievementNode> achievementdata;
    std::vector<AchievementTypeNodes> achievementtypedata;  // in order of the first node of a type
    RecordList<StatisticsNode> statisticsdata;
    std::optional<BoatOrderData> boatorderdata;  // none when the wire record carried no ship
    std::map<std::string, TutorialNode, std::less<>> tutorialdata;
    // Own record only.
    DecorateData decoratedata;
    RecordList<BackpackEntry> backpack;
    std::int64_t backpackLv = 0;
};
using UserDataPtr = std::shared_ptr<UserData>;
