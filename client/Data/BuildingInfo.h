#pragma once
// The building table (document "building"): everything that stands on a farm: fields and
// pens, workshops, fruit trees, decorations, animals, the fixed scene buildings, obstacles,
// wasteland plots and planted crops. List fields are parsed from their texts at load.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Data/ConfigRecord.h"
#include "Data/ListText.h"

struct BuildingRecord : ConfigRecord {
    std::vector<OpenCount> open_count;       // the first entry's openlv is the unlock level
    std::int64_t index = 0;                  // order on its shop / planting page
    // Price of buying or planting it; an obstacle's clearing tool; a plot's opening cost.
    // Absent for "", 0 and "0|0". For decorations the counts are the current price, which the
    // player state sets from `consume_base` and `consume_1` (the price step per purchase).
    std::optional<ConsumeList> consume;
    std::optional<ConsumeList> consume_base;  // `consume` as the document gives it
    std::optional<ConsumeList> consume_1;     // animal: its feed; decoration: the price step
    // Animal: seconds to produce; workshop: seconds of construction (0 for the list kinds).
    std::int64_t production_time = 0;
    std::vector<std::int64_t> production_stages;           // planted crop: stage thresholds
    std::vector<std::vector<std::int64_t>> fruit_stages;   // fruit tree: stages, last repeated
    std::int64_t total_grow_time = 0;                      // planted crop: the last threshold
    // List fields read by position keep a bad piece as an absent entry in its place.
    ListText::PositionalInts harvestCount;                 // fruit tree: `v2` counts, then 4
    std::int64_t slot_min = 0;               // workshop: first queue slots; pen: animals held
    std::int64_t slot_max = 0;               // workshop: most queue slots
    ListText::PositionalInts slot_price;     // workshop: diamond price of slot n is entry n
    std::int64_t product_id = 0;             // crop item, animal product, pen's animal
    ListText::PositionalInts product_ids;    // all of `product_id` (the mine's tool ids)
    std::int64_t harvest_tool = 0;
    std::optional<std::vector<HarvestItem>> harvest_items;
    std::string v1;                          // raw: animal's pen id; storage capacities
    std::int64_t v1_id = 0;                  // `v1` as a number when it is one (animal's pen)
    std::string v2;                          // raw: tree counts; plot prerequisites; storage
    std::vector<std::int64_t> v2_ids;        // wasteland plot: the plots to open first
    std::int64_t is_move = 0, is_rotate = 0;
    std::int64_t width = 0, height = 0;
    std::int64_t scene_layer = 0;
    std::optional<std::vector<std::string>> coloranim;
    std::vector<std::string> action_name;
    std::vector<bool> action_loop;
    std::string show_v1;
    std::optional<std::vector<std::string>> dist_check;  // left, right, up, down; absent for 0
    std::int64_t connect_type = 0;           // 1 fence or wall, 2 water
    std::int64_t isfreeze = 0;               // decoration: 0 unfreezes its animation

    // Unlock level: the first open_count entry's level; nothing without an entry.
    std::optional<std::int64_t> UnlockLevel() const;
};

// One object whose allowed number rises at a level.
struct OpenCountChange {
    std::int64_t itemId = 0;
    std::int64_t addNum = 0;
};

namespace BuildingInfo {

using Pages = std::map<std::int64_t, std::vector<const BuildingRecord*>>;
using List = std::vector<const BuildingRecord*>;

void InitAllInfo();                                 // loads "building" of "data_common"
void ParseAllInfo(const DataCtrl::Assets& assets);  // builds the records, then moves the chain on
bool LoadText(std::string_view json);
void Clear();

const BuildingRecord* GetInfoById(std::string_view kind, std::int64_t id);
const BuildingRecord* GetInfoById(DataKind kind, std::int64_t id);
const BuildingRecord* GetCropTreeInfoById(std::int64_t id);
const BuildingRecord* GetFruitTreeInfoById(std::int64_t id);
// The first record with that id among all building records.
const BuildingRecord* GetItemInfoById(std::int64_t id);
// The same record, writable: only the player state changes records (a decoration's price).
BuildingRecord* GetMutableInfoById(std::int64_t id);

// The table's own lists of one kind, in table order until a caller reorders them (the build
// shop sorts them in place by `index`; look-ups by id are not affected).
List& GetAllHabitatsInfo();
List& GetAllMillsInfo();
List& GetAllAnimalsInfo();
List& GetAllFruitTreesInfo();
List& GetAllDecorateInfo();
List& GetBuildingsOfKind(DataKind kind);
const List& GetAllInfo();

// The first fixed scene building whose `name` equals the text.
const BuildingRecord* GetSceneBuildindInfoByName(std::string_view name);
const BuildingRecord* GetCropTreeByCropId(std::int64_t cropItemId);
const BuildingRecord* GetAnimalInfoByCollectId(std::int64_t productId);

// The planting panel: planted crops unlocked at `level` by page, then the one locked crop
// with the lowest unlock level appended to its page.
Pages FindAllPageCropTree(std::int64_t level);
// Objects whose allowed number rises at exactly that level, with how many more.
std::vector<OpenCountChange> GetOpenCountByNextLevel(std::int64_t level);

std::optional<bool> IsItemUnlock(DataKind kind, std::int64_t id);
std::optional<std::int64_t> ItemUnlockLevel(DataKind kind, std::int64_t id);

}  // namespace BuildingInfo
