#pragma once
// The pool list (document "pool_list") as the chain keeps it: records {poolname, tablename}.
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct PoolListRecord {
    std::string poolname;
    std::string tablename;
};

namespace PoolListInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
const std::vector<PoolListRecord>& GetAll();
}  // namespace PoolListInfo
