#pragma once
// Level gates of the game's systems: whether a system is open at the player's level, the hint
// naming the opening level when a locked system is used, and the screens' requests to be told
// when a level-up opens a system.
//
// System ids (records of the system-unlock table): 1 order board, 2 visiting buyers, 3 stall,
// 4 newspaper, 5 mine, 6 ship, 7 wasteland, 8 chat, 9 phone booth, 10 friends button,
// 11 community tabs, 12 ship ranking, 13 community hall, 14 donation, 15 collecting donations.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/VectorMath.h"

// How CheckUnLock shows the hint of a locked system. Callers that show none pass None; any
// value other than 1 to 3 shows nothing.
enum class UnlockHintKind {
    None = 0,
    BannerHint = 1,     // the banner toast
    SceneHint = 2,      // a rising toast on the farm at a map point (no offset)
    InterfaceHint = 3,  // a rising toast over an interface element, shifted by the offset
};

// What a screen hands to RegisterLock. A registration without a callback never fires.
struct UnlockRegistration {
    std::int64_t id = 0;
    std::int64_t unlockLv = 0;  // the level at which the system opens (copied from the table)
    std::function<void(std::int64_t id)> callback;
};

namespace UnLockCtrl {

// Appends to the registry, which keeps every registration for the whole run in registration
// order (the same id may stand in it more than once).
void RegisterLock(UnlockRegistration registration);
// Removes the first registration of that system id; nothing when there is none.
void RemoveLock(std::int64_t id);
// Calls, in registration order, the callbacks registered for exactly that level. Called once
// for each level gained, in increasing order. The set is taken before the first call, so a
// callback that registers or removes entries changes nothing in this call; nothing is removed.
void LevelUpgrade(std::int64_t level);

// True when the system is open at the player's own level (also on a visited farm). A system
// without a gate in the table counts as locked. When it is locked and isShow is true, the
// gate's hint is shown, "{0}" replaced by the opening level, as the hint kind says: `position`
// is a point in map space for SceneHint and an element's world position for InterfaceHint.
bool CheckUnLock(std::int64_t id, bool isShow = false, UnlockHintKind hint = UnlockHintKind::None,
                 Vec3 position = {}, Vec2 offset = {});

// The registry (tests, diagnostics) and forgetting it (tests).
const std::vector<UnlockRegistration>& Registrations();
void Reset();

}  // namespace UnLockCtrl
