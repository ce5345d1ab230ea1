// Fuzzes the configuration tables: the documents of the data bundles, each handed to its
// table's parse operation in the load chain's order, exactly as the chain hands over a loaded
// document. Afterwards every look-up must answer a record carrying the asked id or key, or
// nothing; the text table is read in both languages, and the consistency check runs.
//
// The input: one byte, then documents separated by NUL bytes (JSON never holds a raw NUL).
//   byte 0   bits 0-4: the chain position (mod 19) that takes the first document; the next
//            documents go to the positions after it, up to the last; bit 7: a Chinese device
//            (the text table's column when no language is stored)
// Tables before the first position, or without a document, stay empty, as when a link never
// completes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Controller/IconCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"
#include "Data/CommunityInfo.h"
#include "Data/DataCheck.h"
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
#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/PoolService.h"

namespace {

using Parse = void (*)(const DataCtrl::Assets&);

struct Link {
    const char* bundle;
    const char* asset;
    Parse parse;
};

// The chain's order; each parse operation is what the link calls with its loaded document.
const Link kLinks[] = {
    {"data_common", "item", &ItemInfo::ParseAllInfo},
    {"data_common", "building", &BuildingInfo::ParseAllInfo},
    {"data_string", "stringconfig", &StringConfig::PraseAllStringInfo},
    {"data_common", "pool_list", &PoolListInfo::ParseAllInfo},
    {"data_common", "errorcode", &ErrorCode::ParseAllInfo},
    {"data_common", "orderlist", &OrderListInfo::ParseAllInfo},
    {"data_common", "warehouse", &StorageInfo::ParseAllInfo},
    {"data_common", "workshop", &WorkShopInfo::ParseAllInfo},
    {"data_common", "invalid_area", &InvalidAreaInfo::ParseAllInfo},
    {"data_common", "userlevel", &UserLevelInfo::ParseAllInfo},
    {"data_common", "wasteland", &WastelandInfo::ParseAllInfo},
    {"data_common", "roadsideshop", &RoadsideShopInfo::ParseAllInfo},
    {"data_common", "profile", &ProFileInfo::ParseAllInfo},
    {"data_common", "global_data", &GolbalDataInfo::PraseAllInfo},
    {"data_common", "achievement", &AchievementInfo::ParseAllInfo},
    {"data_common", "playerinfo", &PlayerInfo::ParseAllInfo},
    {"data_common", "exchange", &ExchangeInfo::ParseAllInfo},
    {"data_common", "systemunlock", &SystemUnlockInfo::ParseAllInfo},
    {"data_common", "community", &CommunityInfo::ParseAllInfo},
};
constexpr int kLinkCount = static_cast<int>(std::size(kLinks));
static_assert(kLinkCount == 19);

[[noreturn]] void Fail(const std::string& why) {
    PlatformLog::Write(PlatformLog::Level::Error, "config_table_fuzz: " + why);
    std::abort();
}

void Check(bool ok, const char* what, std::int64_t id = 0) {
    if (!ok) Fail(std::string(what) + " (" + std::to_string(id) + ")");
}

// Ids worth asking for: every id a table holds, its neighbours and a few fixed ones.
std::vector<std::int64_t> g_ids;
void Note(std::int64_t id) {
    g_ids.push_back(id);
    g_ids.push_back(id + 1);
    g_ids.push_back(id - 1);
}

void CheckItemsAndBuildings() {
    for (const ItemRecord* r : ItemInfo::getAllItems()) {
        Check(r != nullptr, "null item");
        Note(r->id);
        if (const ItemRecord* found = ItemInfo::GetInfoById(r->kind, r->id))
            Check(found->id == r->id && found->kind == r->kind, "item look-up by kind", r->id);
        (void)ItemInfo::UnlockLevel(r->id);
    }
    for (const BuildingRecord* r : BuildingInfo::GetAllInfo()) {
        Check(r != nullptr, "null building");
        Note(r->id);
        if (const BuildingRecord* found = BuildingInfo::GetInfoById(r->kind, r->id))
            Check(found->id == r->id && found->kind == r->kind, "building look-up by kind", r->id);
        (void)BuildingInfo::GetSceneBuildindInfoByName(r->model);
        for (const auto& entry : r->open_count) (void)BuildingInfo::GetOpenCountByNextLevel(entry.openlv);
    }
    for (std::int64_t level : {0, 1, 5, 30, 1000}) {
        (void)BuildingInfo::FindAllPageCropTree(level);
        for (const ItemRecord* r : ItemInfo::GetItemsOfKind(DataKind::Processed))
            (void)ItemInfo::FindAllPageMillProcessed(level, r->building_id);
    }
    for (std::int64_t id : g_ids) {
        if (const ConfigRecord* r = DataCtrl::GetDataInfoById(id)) Check(r->id == id, "GetDataInfoById", id);
        const std::string text = std::to_string(id);
        if (const ConfigRecord* r = DataCtrl::GetDataInfoById(std::string_view(text)))
            Check(r->id == id, "GetDataInfoById by text", id);
        (void)DataCtrl::GetModelNameById(id);
        (void)DataCtrl::IsItemUnlock(id);
        (void)DataCtrl::ItemUnlockLevel(id);
        if (const BuildingRecord* r = BuildingInfo::GetCropTreeInfoById(id)) Check(r->id == id, "crop tree", id);
        if (const BuildingRecord* r = BuildingInfo::GetFruitTreeInfoById(id)) Check(r->id == id, "fruit tree", id);
        (void)BuildingInfo::GetCropTreeByCropId(id);
        (void)BuildingInfo::GetAnimalInfoByCollectId(id);
    }
}

template <typename Records, typename Find>
void CheckById(const Records& records, Find find, const char* what) {
    for (const auto& r : records) Note(r.id);
    for (const auto& r : records)
        for (std::int64_t id : {r.id, r.id + 1}) {
            const auto* found = find(id);
            if (found) Check(found->id == id, what, id);
        }
}

template <typename Records, typename Find>
void CheckByKey(const Records& records, Find find, const char* what) {
    for (const auto& r : records) {
        const KeyValueRecord& found = find(r.key);
        Check(found.key == r.key, what);
        const KeyValueRecord& none = find(r.key + "?");
        Check(none.key.empty() || none.key == r.key + "?", what);
    }
}

void CheckSmallTables() {
    CheckById(AchievementInfo::GetAll(), &AchievementInfo::GetItemById, "achievement");
    (void)AchievementInfo::GetTypeCount();
    CheckById(WastelandInfo::GetAll(), &WastelandInfo::GetItemById, "wasteland");
    CheckById(WorkShopInfo::GetAll(), &WorkShopInfo::GetItemById, "workshop");
    CheckById(StorageInfo::GetAll(), &StorageInfo::GetItemByLevel, "warehouse");
    CheckById(ProFileInfo::GetAll(), &ProFileInfo::GetItemById, "profile");
    CheckById(ErrorCode::GetAll(), &ErrorCode::GetRecord, "errorcode");
    for (const UserLevelRecord* r : UserLevelInfo::GetAll()) {
        Check(r != nullptr, "null level");
        const UserLevelRecord* found = UserLevelInfo::GetItemByLevel(r->id);
        Check(found && found->id == r->id, "userlevel", r->id);
        (void)UserLevelInfo::GetLevelUpReward(r->id);
    }
    for (const auto& r : OrderListInfo::GetAll()) (void)OrderListInfo::GetNameById(r.id);
    for (const auto& r : SystemUnlockInfo::GetAll()) {
        const SystemLockState s = SystemUnlockInfo::GetLockState(r.id, r.lv);
        Check(s.item && s.item->id == r.id && s.isLock == (r.lv >= s.item->lv), "systemunlock", r.id);
    }
    CheckByKey(RoadsideShopInfo::GetAll(), &RoadsideShopInfo::GetInfoByKey, "roadsideshop");
    CheckByKey(CommunityInfo::GetAll(), &CommunityInfo::GetInfoByKey, "community");
    for (const std::string& key : GolbalDataInfo::GetKeys()) Check(GolbalDataInfo::GetValueByKey(key) != nullptr, "global_data key");
    for (double s : {0.0, 1.0, 59.0, 3600.0, 86400.0, 1e9, -5.0}) (void)GolbalDataInfo::CalcCDClearPrice(s);
    for (std::int64_t id : g_ids) {
        (void)ErrorCode::GetInfoById(id);
        (void)SystemUnlockInfo::GetUnlockLevel(id);
        (void)UserLevelInfo::GetItemByLevel(id);
    }
    (void)InvalidAreaInfo::getAllItems();
    (void)PlayerInfo::GetAllPlayerInfo();
    (void)ExchangeInfo::GetAllExchangeInfo();
    (void)PoolListInfo::GetAll();
    (void)ProFileInfo::GetProInfo();
}

// The text table in both columns: a key's text is its record's column, or "".
void CheckTexts(const std::vector<std::string>& keys) {
    for (std::string_view lang : {StringConfig::Chinese, StringConfig::English}) {
        Check(StringConfig::SettStringValue(lang), "language refused");
        for (const std::string& key : keys) {
            const StringRecord* r = StringConfig::GetRecord(key);
            const std::string& text = StringConfig::GetStringByKey(key);
            if (!r) {
                Check(text.empty(), "a text without a record");
                continue;
            }
            Check(r->strkey == key, "text record of another key");
            const auto& column = lang == StringConfig::Chinese ? r->chinese : r->english;
            Check(text == column.value_or(""), "text of the wrong column");
        }
        for (std::int64_t s : {0, 59, 60, 61, 3600, 86399, 86400, 90000, -1})
            (void)StringConfig::GetCDTimeStr(s);
    }
}

// Text keys to look up: the duration templates, and the keys the item, building and error
// records name.
std::vector<std::string> TextKeys() {
    std::vector<std::string> keys = {"cd_time_sec", "cd_time_min_sec", "cd_time_hour_min", "cd_time_day_hour", "", "?"};
    for (const ItemRecord* r : ItemInfo::getAllItems()) keys.push_back(r->name);
    for (const BuildingRecord* r : BuildingInfo::GetAllInfo()) keys.push_back(r->name);
    for (const auto& r : ErrorCode::GetAll()) keys.push_back(r.code);
    return keys;
}

void Quiet() {
    PlatformLog::SetEcho(std::getenv("CONFIG_TABLE_FUZZ_LOG") != nullptr);
    auto env = AppEnvironment::Get();
    env.isDebug = false;
    AppEnvironment::Set(env);
    AssetLoader::SetRoot("/nonexistent-config-table-fuzz");  // icons and prefabs queued never arrive
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (Quiet(), true);
    (void)once;
    if (size < 1) return 0;
    auto env = AppEnvironment::Get();
    env.deviceLanguage = (data[0] & 0x80) ? "ChineseSimplified" : "English";
    AppEnvironment::Set(env);

    DataCtrl::Reset();
    IconCtrl::Reset();
    PoolCtrl::Reset();
    PoolService::Reset();
    EventHub::Clear();
    StringConfig::SettStringValue(StringConfig::English);
    g_ids = {0, -1, 10001, 10002, 10003, 10004, 10005, 2101001, 2201001, 3105001, 999999999999};

    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    int position = (data[0] & 0x1f) % kLinkCount;
    std::size_t from = 0;
    std::vector<std::string> keys;
    while (position < kLinkCount && from <= input.size()) {
        std::size_t cut = input.find('\0', from);
        if (cut == std::string_view::npos) cut = input.size();
        AssetLoader::Asset doc;
        doc.name = kLinks[position].asset;
        doc.bundle = kLinks[position].bundle;
        doc.kind = AssetLoader::AssetKind::Text;
        doc.bytes = std::make_shared<const std::string>(input.substr(from, cut - from));
        kLinks[position].parse(DataCtrl::Assets{doc});
        from = cut + 1;
        ++position;
    }
    HostLoop::StepFrames(1);  // the queued icon and prefab loads fail and are dropped

    CheckItemsAndBuildings();
    CheckSmallTables();
    CheckTexts(TextKeys());
    (void)DataCheck::CheckLoaded();  // the consistency check reads every table as loaded
    return 0;
}
