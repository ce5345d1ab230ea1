/*
 * Keeps the player level table in memory and answers lookups by level. InitAllInfo asks DataCtrl
 * for the document, ParseAllInfo passes the delivered text to LoadText, and LoadText refills
 * m_levels, the one map that the getters read. The single-value getters go through Field, while
 * GetItemByLevel and GetAll hand out pointers into the map, which a Clear or a reload makes
 * invalid.
 */
#include "Data/UserLevelInfo.h"

#include <map>

#include "Data/TableLoad.h"

namespace UserLevelInfo {
namespace {
constexpr std::string_view kTable = "userlevel";
std::map<std::int64_t, UserLevelRecord> m_levels;
}  // namespace

void Clear() { m_levels.clear(); }

bool LoadText(std::string_view json) {
    // The old levels go before parsing starts, so after a failed load no level of the previous
    // document can be found.
    Clear();
    return TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        UserLevelRecord rec;
        rec.id = *id;
        rec.exp = r.Int("exp", 0);
        rec.order_list_num = r.Int("order_list_num", 0);
        rec.friend_open_amount = r.Int("friend_open_amount", 0);
        rec.phonebooth_slot_num = r.Int("phonebooth_slot_num", 0);
        rec.levelup_reward = r.Text("levelup_reward", "");
        rec.boat_point = r.Int("boat_point", 0);
        m_levels.insert_or_assign(*id, std::move(rec));  // a later record of a level replaces it
    });
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    // The result of LoadText is not looked at, so the init index advances for a table that failed
    // to parse too.
    DataCtrl::IncreaseInitIndex();
}

const UserLevelRecord* GetItemByLevel(std::int64_t level) {
    auto it = m_levels.find(level);
    return it == m_levels.end() ? nullptr : &it->second;
}

namespace {
// An unknown level gives nullopt, while a known level whose record lacks the number gives the 0
// that LoadText filled in. The optional's type follows from what f returns, so one helper serves
// numbers and text.
template <typename F>
auto Field(std::int64_t level, F f) -> std::optional<decltype(f(std::declval<const UserLevelRecord&>()))> {
    const UserLevelRecord* rec = GetItemByLevel(level);
    if (!rec) return std::nullopt;
    return f(*rec);
}
}  // namespace

std::optional<std::int64_t> GetLevelExp(std::int64_t level) {
    return Field(level, [](const UserLevelRecord& r) { return r.exp; });
}
std::optional<std::int64_t> GetOrderListNum(std::int64_t level) {
    return Field(level, [](const UserLevelRecord& r) { return r.order_list_num; });
}
std::optional<std::int64_t> GetFriendOpenAmount(std::int64_t level) {
    return Field(level, [](const UserLevelRecord& r) { return r.friend_open_amount; });
}
std::optional<std::int64_t> GetPhoneboothSlotNum(std::int64_t level) {
    return Field(level, [](const UserLevelRecord& r) { return r.phonebooth_slot_num; });
}
std::optional<std::string_view> GetLevelUpReward(std::int64_t level) {
    // The view points into the stored record rather than into a copy.
    return Field(level, [](const UserLevelRecord& r) { return std::string_view(r.levelup_reward); });
}
std::optional<std::int64_t> GetBoatPoint(std::int64_t level) {
    return Field(level, [](const UserLevelRecord& r) { return r.boat_point; });
}

std::vector<const UserLevelRecord*> GetAll() {
    std::vector<const UserLevelRecord*> out;
    out.reserve(m_levels.size());
    // The map iterates by key, which gives ascending levels without a sort.
    for (const auto& [lv, rec] : m_levels) out.push_back(&rec);
    return out;
}
}  // namespace UserLevelInfo
