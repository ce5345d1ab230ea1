#pragma once
// Player levels (document "userlevel"), indexed by level; a later record of a level replaces
// an earlier one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct UserLevelRecord {
    std::int64_t id = 0;                   // the level
    std::int64_t exp = 0;                  // experience to pass to the next level
    std::int64_t order_list_num = 0;
    std::int64_t friend_open_amount = 0;
    std::int64_t phonebooth_slot_num = 0;
    std::string levelup_reward;            // ConsumeList text, granted when leaving the level
    std::int64_t boat_point = 0;
};

namespace UserLevelInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const UserLevelRecord* GetItemByLevel(std::int64_t level);
std::optional<std::int64_t> GetLevelExp(std::int64_t level);
std::optional<std::int64_t> GetOrderListNum(std::int64_t level);
std::optional<std::int64_t> GetFriendOpenAmount(std::int64_t level);
std::optional<std::int64_t> GetPhoneboothSlotNum(std::int64_t level);
std::optional<std::string_view> GetLevelUpReward(std::int64_t level);
std::optional<std::int64_t> GetBoatPoint(std::int64_t level);
// Levels in ascending order.
std::vector<const UserLevelRecord*> GetAll();
}  // namespace UserLevelInfo
