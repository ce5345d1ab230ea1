#pragma once
// Level gates of the game's systems (document "systemunlock"): system id 1 order board,
// 2 visiting buyers, 3 stall, 4 newspaper, 5 mine, 6 ship, 7 wasteland, 8 chat, 9 phone booth,
// 10 friends button, 11 community tabs, 12 ship ranking, 13 community hall, 14 donation,
// 15 collecting donations.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct SystemUnlockRecord {
    std::int64_t id = 0;
    std::int64_t lv = 0;         // open from this level on
    std::string unlockedhint;    // text key of the hint while closed; "{0}" stands for lv
};

// `isLock` true means the system is OPEN (the level has reached the gate): the name is kept
// as the rest of the game reads it.
struct SystemLockState {
    bool isLock = false;
    const SystemUnlockRecord* item = nullptr;
};

namespace SystemUnlockInfo {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
SystemLockState GetLockState(std::int64_t systemId, std::int64_t level);
std::optional<std::int64_t> GetUnlockLevel(std::int64_t systemId);
const std::vector<SystemUnlockRecord>& GetAll();
}  // namespace SystemUnlockInfo
