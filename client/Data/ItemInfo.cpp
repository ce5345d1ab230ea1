/*
 * Owns the item records in one vector and serves them through pointer views: all items, items per
 * kind, and an id index per kind. LoadText fills the vector completely before building the views,
 * because growth would move the records and leave the pointers dangling. Lookups go by kind and id
 * together, and the unlock queries compare the record's level with the user's current level at
 * each call. Pointers handed out are valid only until the next load or Clear.
 */
#include "Data/ItemInfo.h"

#include <array>
#include <unordered_map>

#include "Controller/IconCtrl.h"
#include "Data/TableLoad.h"
#include "User/UserInfo.h"

namespace ItemInfo {
namespace {

constexpr std::string_view kTable = "item";
// Sizes the per-kind arrays up to Mineral, so a kind numbered above it would have no slot.
constexpr std::size_t kKinds = static_cast<std::size_t>(DataKind::Mineral) + 1;

std::vector<ItemRecord> m_records;  // built once per load; never resized afterwards
std::vector<const ItemRecord*> m_all;
std::array<std::vector<const ItemRecord*>, kKinds> m_byKind;
std::array<std::unordered_map<std::int64_t, const ItemRecord*>, kKinds> m_index;
// GetItemsOfKind returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<const ItemRecord*> kNone;

std::size_t Slot(DataKind k) { return static_cast<std::size_t>(k); }

void Read(JsonReader::RecordReader& r) {
    auto id = r.Int("id");
    if (!id) return TableLoad::SkipRecord(r, "id");
    ItemRecord rec;
    rec.table = ConfigRecord::Table::Item;
    rec.id = *id;
    rec.type = r.Text("type", "");
    // The kind is derived once from the type text; the views and lookups use only this value.
    rec.kind = DataType::KindOfCode(rec.type);
    rec.name = r.Text("name", "");
    rec.desc = r.Text("desc", "");
    rec.open_level = r.Int("open_level", 0);
    rec.building_id = r.Int("building_id", 0);
    rec.page = r.Int("page", 0);
    rec.page_index = r.Int("page_index", 0);
    rec.buy_price = r.Number("buy_price").value_or(0);
    rec.sell_price_min = r.Int("sell_price_min", 0);
    rec.sell_price_max = r.Int("sell_price_max", 0);
    rec.icon_bundle = r.Text("icon_bundle", "");
    rec.icon = r.Text("icon", "");
    m_records.push_back(std::move(rec));
}

}  // namespace

void Clear() {
    // The views point into m_records, so all of them must be emptied along with it.
    m_records.clear();
    m_all.clear();
    for (auto& l : m_byKind) l.clear();
    for (auto& m : m_index) m.clear();
}

bool LoadText(std::string_view json) {
    Clear();
    std::size_t count = 0;
    // Estimates one record per 200 bytes plus 16 spare: a text of 20,000 bytes reserves 116. A low
    // guess only costs reallocations, as no pointers exist yet.
    m_records.reserve(json.size() / 200 + 16);
    bool ok = TableLoad::ForEachRecord(kTable, json, Read, &count);
    m_all.reserve(m_records.size());
    for (const ItemRecord& rec : m_records) {
        m_all.push_back(&rec);
        // Such a record stays in m_all and still gets its icon, but GetInfoById cannot find it.
        if (!DataType::IsItemKind(rec.kind)) continue;
        m_byKind[Slot(rec.kind)].push_back(&rec);
        m_index[Slot(rec.kind)].emplace(rec.id, &rec);  // the first record of an id wins
    }
    for (const ItemRecord* rec : m_all)
        if (!rec->icon_bundle.empty() && !rec->icon.empty())
            IconCtrl::LoadIcon(rec->id, "Sprites", rec->icon_bundle, rec->icon);
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }

void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const ItemRecord* GetInfoById(DataKind kind, std::int64_t id) {
    // Checked before Slot, so a kind outside the item kinds is not used as an array index.
    if (!DataType::IsItemKind(kind)) return nullptr;
    const auto& index = m_index[Slot(kind)];
    auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

const ItemRecord* GetInfoById(std::string_view kind, std::int64_t id) {
    return GetInfoById(DataType::KindOfCode(kind), id);
}

const std::vector<const ItemRecord*>& getAllItems() { return m_all; }

const std::vector<const ItemRecord*>& GetItemsOfKind(DataKind kind) {
    return DataType::IsItemKind(kind) ? m_byKind[Slot(kind)] : kNone;
}

// The three currency ids are matched first and looked up as Money; other ids get their kind from
// KindOfId. The record is found only if its own type names that same kind.
std::pair<bool, std::int64_t> UnlockLevel(std::int64_t id) {
    // The item with that id, of whatever kind its record names.
    DataKind kind = id == MoneyType::Diamond || id == MoneyType::Gold || id == MoneyType::Exp
                        ? DataKind::Money
                        : DataType::KindOfId(id);
    const ItemRecord* rec = GetInfoById(kind, id);
    if (!rec) return {false, 0};
    return {UserInfo::GetLevel() >= rec->open_level, rec->open_level};
}

// An empty result means no such item, which keeps it apart from false, a known item that is still
// locked.
std::optional<bool> IsItemUnlock(DataKind kind, std::int64_t id) {
    const ItemRecord* rec = GetInfoById(kind, id);
    if (!rec) return std::nullopt;
    return UserInfo::GetLevel() >= rec->open_level;
}

std::optional<std::int64_t> ItemUnlockLevel(DataKind kind, std::int64_t id) {
    const ItemRecord* rec = GetInfoById(kind, id);
    if (!rec) return std::nullopt;
    return rec->open_level;
}

// With level 5 and goods of levels 3, 8, 7 and 7, the first is listed and the earlier 7 becomes
// the next good. The strict comparison is what keeps the earlier one on a tie.
Pages FindAllPageMillProcessed(std::int64_t level, std::int64_t workshopId) {
    Pages pages;
    const ItemRecord* next = nullptr;
    for (const ItemRecord* rec : m_byKind[Slot(DataKind::Processed)]) {
        if (rec->building_id != workshopId) continue;
        if (rec->open_level <= level) pages[rec->page].push_back(rec);
        else if (!next || rec->open_level < next->open_level) next = rec;
    }
    // Added after the loop, so it comes last on its page even if the table lists it earlier. Its
    // page may hold nothing else.
    if (next) pages[next->page].push_back(next);
    return pages;
}

}  // namespace ItemInfo
