/*
 * Turns the building document into records and answers look-ups over them by kind, id, name,
 * product and level. LoadText first reads every record into one vector and only then takes
 * pointers into it for the lists and indexes, so the vector must not grow afterwards. Read builds
 * a single record, and the kind found from its type code decides how production_time and v2 are
 * parsed. Callers may reorder the per-kind lists, while the id indexes and the scans over the
 * vector are unaffected.
 */
#include "Data/BuildingInfo.h"

#include <array>
#include <unordered_map>

#include "Controller/IconCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Data/TableLoad.h"
#include "User/UserInfo.h"
#include "platform/SplitText.h"

std::optional<std::int64_t> BuildingRecord::UnlockLevel() const {
    if (open_count.empty()) return std::nullopt;
    return open_count.front().openlv;
}

namespace BuildingInfo {
namespace {

constexpr std::string_view kTable = "building";
// Mineral is the last enumerator of DataKind, so the arrays below get one slot per kind, None
// included. A kind added after Mineral would index past their end unless this line follows it.
constexpr std::size_t kKinds = static_cast<std::size_t>(DataKind::Mineral) + 1;

// Owns the records. The lists and maps below only point into it, so it may change size only in
// Clear and while LoadText is reading.
std::vector<BuildingRecord> m_records;
List m_all;
std::array<List, kKinds> m_byKind;
std::array<std::unordered_map<std::int64_t, BuildingRecord*>, kKinds> m_index;
std::unordered_map<std::int64_t, BuildingRecord*> m_allIndex;
// Lets GetBuildingsOfKind return a reference even for a kind that has no list.
List m_none;

std::size_t Slot(DataKind k) { return static_cast<std::size_t>(k); }

// A list field given as text (or as a number, as some exports write "0").
std::string Str(JsonReader::RecordReader& r, std::string_view key) { return r.Text(key).value_or(""); }

// A list read by position: a bad piece stays in its place as absent, and is reported.
ListText::PositionalInts Positional(JsonReader::RecordReader& r, std::string_view key, std::string_view text) {
    std::vector<std::size_t> bad;
    auto out = ListText::ParsePositionalInts(text, '|', &bad);
    // The positions count from 0 and the message from 1: in "5|x|7" the bad position is 1,
    // reported as entry 2.
    for (std::size_t at : bad)
        r.Problem(key, "entry " + std::to_string(at + 1) + " (\"" + std::string(SplitText::Split(text, '|')[at]) +
                           "\") is not a whole number; it stands as absent");
    return out;
}

void Read(JsonReader::RecordReader& r) {
    auto id = r.Int("id");
    if (!id) return TableLoad::SkipRecord(r, "id");
    BuildingRecord b;
    b.table = ConfigRecord::Table::Building;
    b.id = *id;
    b.type = r.Text("type", "");
    b.kind = DataType::KindOfCode(b.type);
    b.name = r.Text("name", "");
    b.desc = r.Text("desc", "");
    b.page = r.Int("page", 0);
    b.index = r.Int("index", 0);
    // One counter serves all the lists, so it goes back to 0 before each parse; otherwise the bad
    // pieces of one field would be reported again under the next.
    int dropped = 0;

    b.open_count = ListText::ParseOpenCount(Str(r, "open_count"), &dropped);
    // Malformed open_count pieces are dropped quietly, as the shop expects; other lists report.
    dropped = 0;
    b.consume = ListText::ParseConsumeList(Str(r, "consume"), &dropped);
    TableLoad::ReportDropped(r, "consume", dropped);
    // Copied while consume still holds the document's price, because the player state later
    // rewrites the counts of a decoration.
    b.consume_base = b.consume;
    dropped = 0;
    b.consume_1 = ListText::ParseConsumeList(Str(r, "consume_1"), &dropped);
    TableLoad::ReportDropped(r, "consume_1", dropped);
    dropped = 0;
    b.harvest_items = ListText::ParseHarvestItems(Str(r, "harvest_items"), &dropped);
    TableLoad::ReportDropped(r, "harvest_items", dropped);

    std::string slotPrice = Str(r, "slot_price");
    // A bare "0" means no prices, so the list stays empty instead of holding one slot that costs
    // 0.
    if (!slotPrice.empty() && slotPrice != "0") b.slot_price = Positional(r, "slot_price", slotPrice);
    b.slot_min = r.Int("slot_min", 0);
    b.slot_max = r.Int("slot_max", 0);

    std::string production = Str(r, "production_time");
    dropped = 0;
    // The same field has three forms. A planted crop gives thresholds counted from planting, so
    // "10|20|30" makes a total of 30, the last entry and not the sum; a fruit tree gives nested
    // stages; other kinds give one number.
    if (b.kind == DataKind::CropTree) {
        b.production_stages = ListText::ParseInts(production, '|', &dropped);
        if (!b.production_stages.empty()) b.total_grow_time = b.production_stages.back();
    } else if (b.kind == DataKind::FruitTree) {
        b.fruit_stages = ListText::ParseTreeStages(production, &dropped);
    } else if (!production.empty()) {
        // Text that is not a whole number leaves the time at 0 and is reported as one dropped
        // piece; an empty text is skipped without a report.
        if (auto v = JsonReader::ParseInt(production)) b.production_time = *v;
        else ++dropped;
    }
    TableLoad::ReportDropped(r, "production_time", dropped);

    std::string product = Str(r, "product_id");
    b.product_ids = Positional(r, "product_id", product);
    // Takes the first position only. With "x|5" the first entry is absent, so product_id is 0
    // although product_ids still holds the 5.
    if (!b.product_ids.empty()) b.product_id = b.product_ids.front().value_or(0);
    b.harvest_tool = r.Int("harvest_tool", 0);

    b.v1 = Str(r, "v1");
    if (auto v = JsonReader::ParseInt(b.v1)) b.v1_id = *v;
    b.v2 = Str(r, "v2");
    if (b.kind == DataKind::FruitTree) {
        // With v2 "3|5|6" the counts become 3, 5, 6, 4: the added stage comes after those of the
        // document and moves none of them.
        b.harvestCount = Positional(r, "v2", b.v2);
        b.harvestCount.push_back(4);  // the extra stage of a revived tree
    } else if (b.kind == DataKind::Wasteland && !ListText::IsNoList(b.v2)) {
        b.v2_ids = ListText::ParseInts(b.v2);
    }

    b.is_move = r.Int("is_move", 0);
    b.is_rotate = r.Int("is_rotate", 0);
    b.width = r.Int("width", 0);
    b.height = r.Int("height", 0);
    b.icon_bundle = r.Text("icon_bundle", "");
    b.icon = r.Text("icon", "");
    b.model_bundle = r.Text("model_bundle", "");
    b.model = r.Text("model", "");
    b.scene_layer = r.Int("scene_layer", 0);

    std::string colour = Str(r, "coloranim");
    if (!colour.empty()) b.coloranim = ListText::ParseTexts(colour, ';');
    // Animation names are read by position (state or stage, and the same position of
    // action_loop), so an empty piece keeps its place.
    std::string actions = Str(r, "action_name");
    if (!actions.empty())
        for (auto piece : SplitText::Split(actions, '|')) b.action_name.emplace_back(piece);
    b.action_loop = ListText::ParseFlags(Str(r, "action_loop"), '|');
    b.belong_pool = r.Text("belong_pool", "");
    b.pool_preload_amount = r.Int("pool_preload_amount", 0);
    b.show_v1 = Str(r, "show_v1");
    std::string dist = Str(r, "dist_check");
    // A field that reads as the number zero leaves dist_check absent. Otherwise the pieces stay as
    // text, in order, because each position stands for one side.
    if (r.Has("dist_check") && !(JsonReader::ParseNumber(dist) && *JsonReader::ParseNumber(dist) == 0)) {
        std::vector<std::string> margins;
        for (auto piece : SplitText::Split(dist, '|')) margins.emplace_back(piece);
        b.dist_check = std::move(margins);
    }
    b.connect_type = r.Int("connect_type", 0);
    b.isfreeze = r.Int("isfreeze", 0);
    m_records.push_back(std::move(b));
}

// The guard matches the one in LoadText: records of other kinds are never put into a per-kind
// index, so asking for one gives null.
const BuildingRecord* Find(DataKind kind, std::int64_t id) {
    if (!DataType::IsBuildingKind(kind)) return nullptr;
    const auto& index = m_index[Slot(kind)];
    auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace

// Records and pointers are emptied together, since a list left behind would point at destroyed
// records. Pointers that callers got earlier are invalid after this, so they must be looked up
// again after a reload.
void Clear() {
    m_records.clear();
    m_all.clear();
    for (auto& l : m_byKind) l.clear();
    for (auto& m : m_index) m.clear();
    m_allIndex.clear();
}

bool LoadText(std::string_view json) {
    Clear();
    // A rough guess of one record per 400 bytes plus 16, so 40,000 bytes reserve 116. It only
    // saves reallocations; a low guess does no harm because no pointers are taken until reading is
    // over.
    m_records.reserve(json.size() / 400 + 16);
    bool ok = TableLoad::ForEachRecord(kTable, json, Read);
    m_all.reserve(m_records.size());
    for (BuildingRecord& rec : m_records) {
        m_all.push_back(&rec);
        // emplace keeps the entry already there, so of several records with one id the first wins
        // in look-ups, though the repeats still stand in the lists. A record whose type is no
        // building kind is reachable only through m_all and this index.
        m_allIndex.emplace(rec.id, &rec);
        if (!DataType::IsBuildingKind(rec.kind)) continue;
        m_byKind[Slot(rec.kind)].push_back(&rec);
        m_index[Slot(rec.kind)].emplace(rec.id, &rec);
    }
    for (const BuildingRecord* rec : m_all) {
        // Both the bundle and the name are needed; a record with just one of them registers
        // nothing.
        if (!rec->icon_bundle.empty() && !rec->icon.empty())
            IconCtrl::LoadIcon(rec->id, "Sprites", rec->icon_bundle, rec->icon);
        if (!rec->model_bundle.empty() && !rec->model.empty())
            PoolCtrl::InitPoolPrefabs("", rec->model_bundle, rec->model, rec->id);
    }
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }

void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const BuildingRecord* GetInfoById(DataKind kind, std::int64_t id) { return Find(kind, id); }
const BuildingRecord* GetInfoById(std::string_view kind, std::int64_t id) {
    return Find(DataType::KindOfCode(kind), id);
}
const BuildingRecord* GetCropTreeInfoById(std::int64_t id) { return Find(DataKind::CropTree, id); }
const BuildingRecord* GetFruitTreeInfoById(std::int64_t id) { return Find(DataKind::FruitTree, id); }

const BuildingRecord* GetItemInfoById(std::int64_t id) { return GetMutableInfoById(id); }

// Searches across kinds, so unlike Find it also returns a record whose type code was not
// recognised.
BuildingRecord* GetMutableInfoById(std::int64_t id) {
    auto it = m_allIndex.find(id);
    return it == m_allIndex.end() ? nullptr : it->second;
}

List& GetBuildingsOfKind(DataKind kind) {
    if (!DataType::IsBuildingKind(kind)) {
        // The caller gets a writable reference, so anything an earlier caller put into the shared
        // list is thrown away first.
        m_none.clear();
        return m_none;
    }
    return m_byKind[Slot(kind)];
}
List& GetAllHabitatsInfo() { return m_byKind[Slot(DataKind::Habitat)]; }
List& GetAllMillsInfo() { return m_byKind[Slot(DataKind::Mill)]; }
List& GetAllAnimalsInfo() { return m_byKind[Slot(DataKind::Animal)]; }
List& GetAllFruitTreesInfo() { return m_byKind[Slot(DataKind::FruitTree)]; }
List& GetAllDecorateInfo() { return m_byKind[Slot(DataKind::Decorate)]; }
const List& GetAllInfo() { return m_all; }

const BuildingRecord* GetSceneBuildindInfoByName(std::string_view name) {
    for (const BuildingRecord& rec : m_records)
        if (rec.kind == DataKind::SceneBuilding && rec.name == name) return &rec;
    return nullptr;
}

// Compares the first product only and walks the records in table order, so sorting a shop list
// does not change which match is found.
const BuildingRecord* GetCropTreeByCropId(std::int64_t cropItemId) {
    for (const BuildingRecord& rec : m_records)
        if (rec.kind == DataKind::CropTree && rec.product_id == cropItemId) return &rec;
    return nullptr;
}

const BuildingRecord* GetAnimalInfoByCollectId(std::int64_t productId) {
    for (const BuildingRecord& rec : m_records)
        if (rec.kind == DataKind::Animal && rec.product_id == productId) return &rec;
    return nullptr;
}

// One pass sorts the unlocked crops into pages and remembers the best locked one. At level 5,
// crops opening at 3, 8, 7 and 7 give the first crop plus the earlier of the two that open at 7,
// because only a strictly lower level replaces the candidate.
Pages FindAllPageCropTree(std::int64_t level) {
    Pages pages;
    const BuildingRecord* next = nullptr;
    std::int64_t nextLevel = 0;
    for (const BuildingRecord& rec : m_records) {
        if (rec.kind != DataKind::CropTree) continue;
        auto unlock = rec.UnlockLevel();
        if (!unlock) continue;  // never offered
        if (*unlock <= level) pages[rec.page].push_back(&rec);
        else if (!next || *unlock < nextLevel) {
            next = &rec;
            nextLevel = *unlock;
        }
    }
    // Appended after the loop so that it stands last on its page; the page is created here if no
    // unlocked crop is on it.
    if (next) pages[next->page].push_back(next);
    return pages;
}

std::vector<OpenCountChange> GetOpenCountByNextLevel(std::int64_t level) {
    std::vector<OpenCountChange> out;
    const BuildingRecord* previous = nullptr;
    for (const BuildingRecord& rec : m_records) {
        // A record that directly follows one with the same id is a repeat and adds nothing,
        // whether or not the one before it added an entry.
        bool repeat = previous && previous->id == rec.id;
        // Updated before the skip, so in a run of three equal ids the third is compared with the
        // second and skipped too. The same id further down the table, after another one, is not
        // treated as a repeat.
        previous = &rec;
        if (repeat) continue;
        for (std::size_t i = 0; i < rec.open_count.size(); ++i) {
            if (rec.open_count[i].openlv != level) continue;
            // The counts are totals, so the rise is the difference from the entry before. With 2
            // allowed from level 1 and 3 from level 5, level 5 yields 1; the first entry is
            // measured from 0 and yields 2 at level 1.
            std::int64_t add = rec.open_count[i].opencount - (i > 0 ? rec.open_count[i - 1].opencount : 0);
            out.push_back({rec.id, add});
            break;
        }
    }
    return out;
}

// Nothing means there is no such record or it has no unlock level, which a caller must keep apart
// from false, meaning still locked. Reaching the exact level counts as unlocked.
std::optional<bool> IsItemUnlock(DataKind kind, std::int64_t id) {
    auto lv = ItemUnlockLevel(kind, id);
    if (!lv) return std::nullopt;
    return UserInfo::GetLevel() >= *lv;
}

std::optional<std::int64_t> ItemUnlockLevel(DataKind kind, std::int64_t id) {
    const BuildingRecord* rec = Find(kind, id);
    if (!rec) return std::nullopt;
    return rec->UnlockLevel();
}

}  // namespace BuildingInfo
