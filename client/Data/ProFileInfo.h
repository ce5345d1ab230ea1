#pragma once
// Icons picked by id (document "profile"): the player portraits (bundle "icon_portrait") and
// other icons such as the community badge parts (bundle "img_common"). Every icon is cached
// under its id when the table loads.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct ProFileRecord {
    std::int64_t id = 0;
    std::string icon_bundle;
    std::string icon;
};

namespace ProFileInfo {
inline constexpr std::string_view PortraitBundle = "icon_portrait";
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
// The portraits in table order.
const std::vector<const ProFileRecord*>& GetProInfo();
const std::vector<ProFileRecord>& GetAll();
const ProFileRecord* GetItemById(std::int64_t id);
}  // namespace ProFileInfo
