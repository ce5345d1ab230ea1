/*
 * Cross-checks the loaded configuration tables and gathers what it finds as lines of text, going
 * on after each finding so that one run lists them all. CheckFolder loads the documents from a
 * folder and then calls CheckLoaded, which can also be called alone on tables that are already in
 * memory. CheckLoaded walks the tables one after another and uses a Checker for the repeated tests
 * of text keys and item references. An empty problem list means that nothing was found.
 */
#include "Data/DataCheck.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Controller/DataCtrl.h"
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

namespace DataCheck {
namespace {

// Collects the findings of one CheckLoaded run. The helpers add a line only when a test fails, and
// take table, id and field just to name the place in it.
struct Checker {
    Result result;

    void Problem(std::string text) { result.problems.push_back(std::move(text)); }

    void Key(std::string_view table, std::int64_t id, std::string_view field, const std::string& key) {
        // Returns at once so that an empty key gives one finding and is not also reported as
        // unknown to the text table.
        if (key.empty()) return Problem(std::string(table) + " " + std::to_string(id) + " " + std::string(field) + ": no text key");
        if (!StringConfig::HasKey(key))
            Problem(std::string(table) + " " + std::to_string(id) + " " + std::string(field) + ": text key \"" + key +
                    "\" is not in the text table");
    }

    void Item(std::string_view table, std::int64_t id, std::string_view field, std::int64_t item) {
        if (!DataCtrl::GetDataInfoById(item))
            Problem(std::string(table) + " " + std::to_string(id) + " " + std::string(field) + ": item " +
                    std::to_string(item) + " has no record");
    }

    // An absent list passes, because it stands for no cost or no reward.
    void Items(std::string_view table, std::int64_t id, std::string_view field, const std::optional<ConsumeList>& list) {
        if (list)
            for (const auto& e : *list) Item(table, id, field, e.itemid);
    }

    // For lists that their tables keep as raw text. The pieces that do parse are still checked for
    // item records when others were dropped, so one text can give several findings.
    void ConsumeText(std::string_view table, std::int64_t id, std::string_view field, std::string_view text) {
        int dropped = 0;
        Items(table, id, field, ListText::ParseConsumeList(text, &dropped));
        if (dropped > 0)
            Problem(std::string(table) + " " + std::to_string(id) + " " + std::string(field) + ": \"" +
                    std::string(text) + "\" has pieces that are not numbers");
    }
};

}  // namespace

std::string Result::Text() const {
    std::string out;
    for (const auto& p : problems) out += p + "\n";
    return out;
}

// The list is built on the first call and shared from then on, so the returned reference stays
// valid.
const std::vector<std::string>& RequiredGlobalKeys() {
    static const std::vector<std::string> keys{
        "system_npc_id", "npc_order_open_level", "chat_time", "chat_char_num", "chat_mgs_just_time",
        "order_system_cancel_cd", "boat_order_arrival_time", "boat_order_loading_goods_time",
        "boat_order_full_load_reward_param", "boat_order_point_param", "boat_order_time_reward_param",
        "boat_order_help_num", "phonebooth_cd_duration", "guide_gift", "clear_cd_diamond"};
    return keys;
}

// The ":i" ending is part of the key and is passed to the look-up unchanged.
const std::vector<std::string>& RequiredStallKeys() {
    static const std::vector<std::string> keys{"adtime:i", "adcdtime:i", "adrefreshcost", "delshopcost", "openslot",
                                               "friends_add_shop_num:i"};
    return keys;
}

Result CheckLoaded() {
    Checker c;
    // Problems noted during loading come first, since they may explain findings further down.
    for (const auto& p : DataCtrl::LoadProblems()) c.Problem(p);

    for (const char* key : {"cd_time_sec", "cd_time_min_sec", "cd_time_hour_min", "cd_time_day_hour"})
        if (!StringConfig::HasKey(key)) c.Problem(std::string("text table: duration key \"") + key + "\" is missing");

    for (const ItemRecord* r : ItemInfo::getAllItems()) {
        if (r->kind == DataKind::None) c.Problem("item " + std::to_string(r->id) + " type: \"" + r->type + "\" is no item kind");
        c.Key("item", r->id, "name", r->name);
        c.Key("item", r->id, "desc", r->desc);
        if (r->kind == DataKind::Processed) {
            // A processed good needs two partners: a building of kind Mill under its building_id,
            // and a recipe under the good's own id.
            const BuildingRecord* mill = BuildingInfo::GetInfoById(DataKind::Mill, r->building_id);
            if (!mill) c.Problem("item " + std::to_string(r->id) + " building_id: workshop " + std::to_string(r->building_id) + " has no record");
            if (!WorkShopInfo::GetItemById(r->id)) c.Problem("item " + std::to_string(r->id) + ": processed good without a recipe");
        }
    }
    for (const BuildingRecord* r : BuildingInfo::GetAllInfo()) {
        if (r->kind == DataKind::None) c.Problem("building " + std::to_string(r->id) + " type: \"" + r->type + "\" is no building kind");
        c.Key("building", r->id, "name", r->name);
        c.Key("building", r->id, "desc", r->desc);
        // Checks the price as the document gives it, not the current one that the player state may
        // have changed.
        c.Items("building", r->id, "consume", r->consume_base);
        c.Items("building", r->id, "consume_1", r->consume_1);
        if (r->harvest_items)
            for (const auto& h : *r->harvest_items) c.Item("building", r->id, "harvest_items", h.id);
        // A record without a kind was already reported above, so its missing unlock level is not
        // listed as well.
        if (r->open_count.empty() && r->kind != DataKind::None)
            c.Problem("building " + std::to_string(r->id) + " open_count: no unlock level");
        // Without stages total_grow_time stays 0, so the crop would have no growing time.
        if (r->kind == DataKind::CropTree && r->production_stages.empty())
            c.Problem("building " + std::to_string(r->id) + " production_time: no growth stages");
        if (r->kind == DataKind::CropTree) c.Item("building", r->id, "product_id", r->product_id);
    }
    for (const auto& r : WorkShopInfo::GetAll()) {
        c.Items("workshop", r.id, "consume", r.consume);
        c.Items("workshop", r.id, "product", r.product);
    }
    for (const auto& r : StorageInfo::GetAll())
        if (r.consume)
            for (const auto& m : *r.consume) c.Item("warehouse", r.id, "consume", m.itemid);
    for (const auto& r : AchievementInfo::GetAll()) {
        c.Key("achievement", r.id, "name", r.name);
        c.Key("achievement", r.id, "desc", r.desc);
        c.Items("achievement", r.id, "reward", r.reward);
    }
    // The count is of distinct families, so a gap shows up as a number up to the count that no
    // record has. Families 1, 2 and 4 give a count of 3, and family 3 is reported.
    for (int t = 1; t <= AchievementInfo::GetTypeCount(); ++t) {
        bool found = false;
        for (const auto& r : AchievementInfo::GetAll()) found = found || r.type == t;
        if (!found) c.Problem("achievement: family " + std::to_string(t) + " is missing (families must run 1, 2, 3 ...)");
    }
    for (const auto& r : ErrorCode::GetAll()) c.Key("errorcode", r.id, "code", r.code);
    for (const auto& r : OrderListInfo::GetAll()) c.Key("orderlist", r.id, "name", r.name);
    for (const auto& r : PlayerInfo::GetAllPlayerInfo()) c.Key("playerinfo", r.id, "statistics_name", r.statistics_name);
    for (const auto& r : ExchangeInfo::GetAllExchangeInfo()) c.Key("exchange", r.id, "name_str", r.name_str);
    for (const auto& r : SystemUnlockInfo::GetAll()) c.Key("systemunlock", r.id, "unlockedhint", r.unlockedhint);
    // The bound matches the system ids listed in UnLockCtrl.h and must rise with them. A system
    // without a gate counts as locked at every level, so a missing one would close it for good.
    for (std::int64_t sys = 1; sys <= 15; ++sys)
        if (!SystemUnlockInfo::GetUnlockLevel(sys)) c.Problem("systemunlock: system " + std::to_string(sys) + " has no gate");

    auto levels = UserLevelInfo::GetAll();
    if (levels.empty()) c.Problem("userlevel: no levels");
    std::int64_t expected = 1;
    for (const UserLevelRecord* r : levels) {
        // Expects ascending ids. With levels 1, 2, 5, 6 the 5 meets an expected 3 and is reported
        // once; counting then restarts from 5, so the 6 fits again. Only the first level of a gap
        // is named.
        if (r->id != expected) {
            c.Problem("userlevel: level " + std::to_string(expected) + " is missing (next is " + std::to_string(r->id) + ")");
            expected = r->id;
        }
        if (r->exp <= 0) c.Problem("userlevel " + std::to_string(r->id) + " exp: " + std::to_string(r->exp) + " is not positive");
        c.ConsumeText("userlevel", r->id, "levelup_reward", r->levelup_reward);
        ++expected;
    }

    for (const auto& key : RequiredGlobalKeys())
        if (!GolbalDataInfo::GetValueByKey(key)) c.Problem("global_data: key \"" + key + "\" is missing");
    // Absence was already reported by the loop above, so only a present gift is parsed. The 0
    // fills the id place in the message, as these settings are found by key.
    if (const ConfigValue* gift = GolbalDataInfo::GetValueByKey("guide_gift")) c.ConsumeText("global_data", 0, "guide_gift", gift->AsText());
    // Looks for segments only when the key exists, so a missing key is not reported twice.
    if (GolbalDataInfo::GetValueByKey("clear_cd_diamond") && GolbalDataInfo::GetPriceSegments().empty())
        c.Problem("global_data: clear_cd_diamond has no price segment");
    for (const auto& key : RequiredStallKeys()) {
        // The look-up returns a reference even for an unknown key, so the test is on the value; a
        // missing key and a key without a value give the same finding.
        const KeyValueRecord& rec = RoadsideShopInfo::GetInfoByKey(key);
        if (!rec.value) c.Problem("roadsideshop: key \"" + key + "\" is missing or has no value");
    }
    for (const char* key : {"adrefreshcost", "delshopcost"})
        if (const auto& v = RoadsideShopInfo::GetInfoByKey(key).value) c.ConsumeText("roadsideshop", 0, key, v->AsText());
    if (!ProFileInfo::GetProInfo().size()) c.Problem("profile: no portraits (icon_bundle \"icon_portrait\")");
    return c.result;
}

// Replaces the configuration in memory and leaves the folder's tables loaded afterwards, so it is
// not a read-only check for a running game.
Result CheckFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    DataCtrl::Reset();
    Result missing;
    struct Doc {
        const char* bundle;
        const char* name;
        bool (*load)(std::string_view);
    };
    // Every loader has the same signature, so a new document needs only a line here to be read;
    // its checks belong in CheckLoaded.
    const Doc docs[] = {
        {"data_common", "item", &ItemInfo::LoadText},
        {"data_common", "building", &BuildingInfo::LoadText},
        {"data_string", "stringconfig", &StringConfig::LoadText},
        {"data_common", "pool_list", &PoolListInfo::LoadText},
        {"data_common", "errorcode", &ErrorCode::LoadText},
        {"data_common", "orderlist", &OrderListInfo::LoadText},
        {"data_common", "warehouse", &StorageInfo::LoadText},
        {"data_common", "workshop", &WorkShopInfo::LoadText},
        {"data_common", "invalid_area", &InvalidAreaInfo::LoadText},
        {"data_common", "userlevel", &UserLevelInfo::LoadText},
        {"data_common", "wasteland", &WastelandInfo::LoadText},
        {"data_common", "roadsideshop", &RoadsideShopInfo::LoadText},
        {"data_common", "profile", &ProFileInfo::LoadText},
        {"data_common", "global_data", &GolbalDataInfo::LoadText},
        {"data_common", "achievement", &AchievementInfo::LoadText},
        {"data_common", "playerinfo", &PlayerInfo::LoadText},
        {"data_common", "exchange", &ExchangeInfo::LoadText},
        {"data_common", "systemunlock", &SystemUnlockInfo::LoadText},
        {"data_common", "community", &CommunityInfo::LoadText},
    };
    for (const Doc& d : docs) {
        fs::path p = fs::path(dir) / d.bundle / (std::string(d.name) + ".json");
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            missing.problems.push_back(std::string(d.bundle) + "/" + d.name + ": document is missing (" + p.string() + ")");
            // Carries on with the other documents. The checks still run afterwards, so one missing
            // document can also bring findings from tables that refer to it.
            continue;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        // The text is a temporary that lives until the call returns, so a loader must copy what it
        // keeps and hold no views into it.
        d.load(ss.str());
    }
    Result r = CheckLoaded();
    // Missing documents are listed ahead of the findings that may follow from them.
    missing.problems.insert(missing.problems.end(), r.problems.begin(), r.problems.end());
    return missing;
}

}  // namespace DataCheck
