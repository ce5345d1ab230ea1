#pragma once
// Community settings (document "community"): records {key, value} in table order.
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Data/KeyValueRecord.h"

namespace CommunityInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const KeyValueRecord& GetInfoByKey(std::string_view key);
const std::vector<KeyValueRecord>& GetAll();
}  // namespace CommunityInfo
