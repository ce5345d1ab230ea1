#pragma once
// The player's state (minimal declaration for the unlock questions of the tables).
namespace UserInfo {
// The player's own level (0 before the own record has arrived).
int GetLevel();
}  // namespace UserInfo
