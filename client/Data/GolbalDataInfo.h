#pragma once
// Global constants (document "global_data"): one JSON object kept whole, and the speed-up
// price segments of "clear_cd_diamond".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"
#include "Data/ConfigValue.h"
#include "Data/ListText.h"

namespace GolbalDataInfo {
void InitAllInfo();
void PraseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
// The value as the document stores it, or null when the key is absent.
const ConfigValue* GetValueByKey(std::string_view key);
// Diamonds to finish a wait of that many seconds at once (0 outside every segment).
std::int64_t CalcCDClearPrice(double seconds);
const std::vector<PriceSegment>& GetPriceSegments();
std::vector<std::string> GetKeys();
}  // namespace GolbalDataInfo
