/*
 * Sorts every id by its leading digits and forwards the look-up to the item or the building table,
 * and runs the start-up chain that fills the tables. InitAllDataInfo empties the tables and starts
 * the first; each IncreaseInitIndex call moves m_initIndex on and starts the next, so the order of
 * kChain is the load order. Documents come in through LoadData, which answers inside the call in
 * debug mode and through the asset loader otherwise. Look-ups made before the item and building
 * tables are filled find no record.
 */
#include "Controller/DataCtrl.h"

#include <array>
#include <charconv>

#include "Common/functions.h"
#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"
#include "Data/CommunityInfo.h"
#include "Data/ErrorCode.h"
#include "Data/ExchangeInfo.h"
#include "Data/GolbalDataInfo.h"
#include "Data/InvalidAreaInfo.h"
#include "Data/ItemInfo.h"
#include "Data/OrderListInfo.h"
#include "Data/PlayerInfo.h"
#include "Data/PoolListInfo.h"
#include "Data/ProFileInfo.h"
#include "Data/RoadsideShopInfo.h"
#include "Data/StorageInfo.h"
#include "Data/StringConfig.h"
#include "Data/SystemUnlockInfo.h"
#include "Data/UserLevelInfo.h"
#include "Data/WastelandInfo.h"
#include "Data/WorkShopInfo.h"

// The downcast rests on the table tag alone: a record tagged Item that is not an ItemRecord would
// make the static_cast undefined behaviour.
const ItemRecord* ConfigRecord::AsItem() const {
    return table == Table::Item ? static_cast<const ItemRecord*>(this) : nullptr;
}
const BuildingRecord* ConfigRecord::AsBuilding() const {
    return table == Table::Building ? static_cast<const BuildingRecord*>(this) : nullptr;
}

namespace DataType {

namespace {
// One kind under both its spellings: the code is matched against texts, the number against the
// leading digits of an id. Nothing checks that the two agree, so a new row must keep them in step.
struct KindCode {
    DataKind kind;
    std::string_view code;
    int number;
};
// The size must match the rows: a size left too large adds zeroed rows, whose empty code would
// match an empty text in KindOfCode.
constexpr std::array<KindCode, 19> kKinds{{
    {DataKind::Money, Money, 10},
    {DataKind::Invalid, Invalid, 2000},
    {DataKind::Habitat, Habitat, 2101},
    {DataKind::Mill, Mill, 2102},
    {DataKind::FruitTree, FruitTree, 2103},
    {DataKind::Decorate, Decorate, 2104},
    {DataKind::Crop, Crop, 2201},
    {DataKind::Animal, Animal, 2202},
    {DataKind::Fruit, Fruit, 2203},
    {DataKind::SceneBuilding, SceneBuilding, 2301},
    {DataKind::Obstacle, Obstacle, 2302},
    {DataKind::Wasteland, Wasteland, 2303},
    {DataKind::Collect, Collect, 3101},
    {DataKind::Processed, Processed, 3102},
    {DataKind::Tool, Tool, 3104},
    {DataKind::CropTree, CropTree, 3105},
    {DataKind::UpgradeMaterial, UpgradeMaterial, 3106},
    {DataKind::ConsumeTool, ConsumeTool, 3107},
    {DataKind::Mineral, Mineral, 3108},
}};
}  // namespace

// Compares the whole text: "2101" gives Habitat, while the full id "2101001" gives None and
// belongs to KindOfId.
DataKind KindOfCode(std::string_view code) {
    for (const auto& k : kKinds)
        if (k.code == code) return k.kind;
    return DataKind::None;
}

std::string_view CodeOf(DataKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.code;
    return {};
}

// Divides by ten until four digits are left: 2101001 becomes 210100, 21010 and then 2101, which is
// Habitat. Longer ids of a kind need no change here.
DataKind KindOfId(std::int64_t id) {
    // Zero and negative ids end here as well, so the search below sees values from 1000 to 9999.
    if (id < 1000) return DataKind::None;
    while (id >= 10000) id /= 10;  // the first four decimal digits
    for (const auto& k : kKinds)
        if (k.number == id && k.kind != DataKind::Money) return k.kind;
    return DataKind::None;
}

// The table cannot be told from the first digits: Crop 2201 and Fruit 2203 are items but Animal
// 2202 is a building, and CropTree 3105 is a building among the item codes 31xx. A new kind has to
// be added to one of the two switches.
bool IsItemKind(DataKind kind) {
    switch (kind) {
        case DataKind::Money:
        case DataKind::Crop:
        case DataKind::Fruit:
        case DataKind::Collect:
        case DataKind::Processed:
        case DataKind::Tool:
        case DataKind::UpgradeMaterial:
        case DataKind::ConsumeTool:
        case DataKind::Mineral: return true;
        default: return false;
    }
}

// Shares no kind with IsItemKind. Invalid and None are in neither, so the look-ups by id answer
// "no record" for them.
bool IsBuildingKind(DataKind kind) {
    switch (kind) {
        case DataKind::Habitat:
        case DataKind::Mill:
        case DataKind::FruitTree:
        case DataKind::Decorate:
        case DataKind::Animal:
        case DataKind::SceneBuilding:
        case DataKind::Obstacle:
        case DataKind::Wasteland:
        case DataKind::CropTree: return true;
        default: return false;
    }
}

}  // namespace DataType

namespace DataCtrl {
namespace {

struct ChainLink {
    std::string_view module;
    std::string_view asset;
    void (*initAllInfo)();
    void (*clear)();
};

// The nineteen tables in their load order (initDataNames).
const std::array<ChainLink, 19> kChain{{
    {"ItemInfo", "item", &ItemInfo::InitAllInfo, &ItemInfo::Clear},
    {"BuildingInfo", "building", &BuildingInfo::InitAllInfo, &BuildingInfo::Clear},
    {"StringConfig", "stringconfig", &StringConfig::InitAllInfo, &StringConfig::Clear},
    {"PoolListInfo", "pool_list", &PoolListInfo::InitAllInfo, &PoolListInfo::Clear},
    {"ErrorCode", "errorcode", &ErrorCode::InitAllInfo, &ErrorCode::Clear},
    {"OrderListInfo", "orderlist", &OrderListInfo::InitAllInfo, &OrderListInfo::Clear},
    {"StorageInfo", "warehouse", &StorageInfo::InitAllInfo, &StorageInfo::Clear},
    {"WorkShopInfo", "workshop", &WorkShopInfo::InitAllInfo, &WorkShopInfo::Clear},
    {"InvalidAreaInfo", "invalid_area", &InvalidAreaInfo::InitAllInfo, &InvalidAreaInfo::Clear},
    {"UserLevelInfo", "userlevel", &UserLevelInfo::InitAllInfo, &UserLevelInfo::Clear},
    {"WastelandInfo", "wasteland", &WastelandInfo::InitAllInfo, &WastelandInfo::Clear},
    {"RoadsideShopInfo", "roadsideshop", &RoadsideShopInfo::InitAllInfo, &RoadsideShopInfo::Clear},
    {"ProFileInfo", "profile", &ProFileInfo::InitAllInfo, &ProFileInfo::Clear},
    {"GolbalDataInfo", "global_data", &GolbalDataInfo::InitAllInfo, &GolbalDataInfo::Clear},
    {"AchievementInfo", "achievement", &AchievementInfo::InitAllInfo, &AchievementInfo::Clear},
    {"PlayerInfo", "playerinfo", &PlayerInfo::InitAllInfo, &PlayerInfo::Clear},
    {"ExchangeInfo", "exchange", &ExchangeInfo::InitAllInfo, &ExchangeInfo::Clear},
    {"SystemUnlockInfo", "systemunlock", &SystemUnlockInfo::InitAllInfo, &SystemUnlockInfo::Clear},
    {"CommunityInfo", "community", &CommunityInfo::InitAllInfo, &CommunityInfo::Clear},
}};

// Counts from 1, so position p is kChain[p - 1]; one more than the chain's length means that the
// chain has ended.
int m_initIndex = 1;
// Stays true after the chain has ended, which is what makes a second InitAllDataInfo call do
// nothing; Reset clears it.
bool m_started = false;
std::vector<std::string> m_problems;

bool HasSeparator(std::string_view s) { return s.find_first_of("/\\") != std::string_view::npos; }

// The id of a decimal text: digits only, as an id is written (no sign, blank or leading zero,
// whose first four characters would name another kind).
std::optional<std::int64_t> IdOfText(std::string_view text) {
    // Eighteen digits always fit in 64 bits, so the conversion cannot overflow. A lone "0" passes,
    // "007" does not.
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

void LoadData(std::string_view bundle, std::string_view asset, LoadCallback callback) {
    // Without a callback nobody could receive the document, so nothing is read or logged.
    if (!callback) return;
    if (bundle.empty() || asset.empty() || HasSeparator(bundle) || HasSeparator(asset) ||
        !AssetLoader::IsSafeName(bundle) || !AssetLoader::IsSafeName(asset)) {
        logError("data document refused: \"" + std::string(bundle) + "/" + std::string(asset) + "\"");
        return;
    }
    if (AssetLoader::IsDebug()) {
        auto doc = AssetLoader::LoadLocal(AssetLoader::AssetKind::Text,
                                          "Data/" + std::string(bundle) + "/" + std::string(asset));
        if (!doc) return;  // logged by the loader
        callback(Assets{std::move(*doc)});
        return;
    }
    // Each request keeps its own callback, so two overlapping loads of one document both
    // complete, each in its own callback.
    AssetLoader::Load(AssetLoader::AssetKind::Text, bundle, asset, std::move(callback));
}

void InitAllDataInfo() {
    if (m_started) {
        logWarn("configuration chain already started; ignored");
        return;
    }
    // Set before the first table starts: in debug mode its document can arrive inside this call,
    // and IncreaseInitIndex ignores calls while the flag is false.
    m_started = true;
    for (const auto& link : kChain) link.clear();
    kChain[0].initAllInfo();
}

// At position 1 a call moves to 2 and starts kChain[1]; at 19 it moves to 20 and starts nothing;
// at 20 the guard returns. A table that never makes this call stops the chain at its own position.
void IncreaseInitIndex() {
    if (!m_started || m_initIndex > static_cast<int>(kChain.size())) return;
    ++m_initIndex;
    if (m_initIndex <= static_cast<int>(kChain.size())) kChain[m_initIndex - 1].initAllInfo();
}

int InitIndex() { return m_initIndex; }
int ChainLength() { return static_cast<int>(kChain.size()); }
std::string_view ChainAssetName(int position) {
    if (position < 1 || position > static_cast<int>(kChain.size())) return {};
    return kChain[position - 1].asset;
}

// The currencies are tested first because their leading digits, 1000, name no kind and would end
// in null.
const ConfigRecord* GetDataInfoById(std::int64_t id) {
    if (id == MoneyType::Diamond || id == MoneyType::Gold || id == MoneyType::Exp)
        return ItemInfo::GetInfoById(DataKind::Money, id);
    DataKind kind = DataType::KindOfId(id);
    if (DataType::IsItemKind(kind)) return ItemInfo::GetInfoById(kind, id);
    if (DataType::IsBuildingKind(kind)) return BuildingInfo::GetInfoById(kind, id);
    return nullptr;
}

// A text that is not a plain number gives null, so callers may pass a name here without checking
// it first.
const ConfigRecord* GetDataInfoById(std::string_view id) {
    auto v = IdOfText(id);
    return v ? GetDataInfoById(*v) : nullptr;
}

std::string GetModelNameById(std::int64_t id) {
    if (const ConfigRecord* r = GetDataInfoById(id)) return r->model;
    return std::to_string(id);
}

// An id without a record and a model name both come back unchanged, so a caller can pass either
// one.
std::string GetModelNameById(std::string_view idOrName) {
    if (const ConfigRecord* r = GetDataInfoById(idOrName)) return r->model;
    return std::string(idOrName);
}

// The currencies get no special case here: 10001 names no kind and gives nothing, which callers do
// not treat as locked.
std::optional<bool> IsItemUnlock(std::int64_t id) {
    DataKind kind = DataType::KindOfId(id);
    if (DataType::IsItemKind(kind)) return ItemInfo::IsItemUnlock(kind, id);
    if (DataType::IsBuildingKind(kind)) return BuildingInfo::IsItemUnlock(kind, id);
    return std::nullopt;
}

std::optional<std::int64_t> ItemUnlockLevel(std::int64_t id) {
    DataKind kind = DataType::KindOfId(id);
    if (DataType::IsItemKind(kind)) return ItemInfo::ItemUnlockLevel(kind, id);
    if (DataType::IsBuildingKind(kind)) return BuildingInfo::ItemUnlockLevel(kind, id);
    return std::nullopt;
}

const std::vector<std::string>& LoadProblems() { return m_problems; }

// Logs before the text is moved into the list, since the move may leave it empty.
void ReportProblem(std::string_view table, std::string_view problem) {
    std::string text = "data table \"" + std::string(table) + "\": " + std::string(problem);
    logError(text);
    m_problems.push_back(std::move(text));
}

// The tables are emptied too, so record pointers handed out earlier must not be used after this. A
// table that still reports in afterwards is ignored until the chain starts again.
void Reset() {
    m_initIndex = 1;
    m_started = false;
    m_problems.clear();
    for (const auto& link : kChain) link.clear();
}

}  // namespace DataCtrl
