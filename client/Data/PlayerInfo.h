#pragma once
// Profile statistics rows (document "playerinfo").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct PlayerInfoRecord {
    std::int64_t id = 0;      // statistic id of the player record
    std::int64_t openlv = 0;  // shown from this level on
    std::string statistics_name;  // text key of the label
    std::string desc;
};

namespace PlayerInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const std::vector<PlayerInfoRecord>& GetAllPlayerInfo();
}  // namespace PlayerInfo
