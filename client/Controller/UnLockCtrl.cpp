/*
 * Decides whether a system is open at the player's level and runs registered callbacks when a
 * level is reached. LevelUpgrade works from the registry, whereas CheckUnLock asks
 * SystemUnlockInfo and never looks at the registry, so a system can be checked without being
 * registered.
 */
#include "Controller/UnLockCtrl.h"

#include <string>
#include <utility>

#include "Common/functions.h"
#include "Data/StringConfig.h"
#include "Data/SystemUnlockInfo.h"
#include "User/UserInfo.h"
#include "View/Toast.h"

namespace UnLockCtrl {
namespace {

std::vector<UnlockRegistration> m_registry;

}  // namespace

void RegisterLock(UnlockRegistration registration) { m_registry.push_back(std::move(registration)); }

void RemoveLock(std::int64_t id) {
    for (auto it = m_registry.begin(); it != m_registry.end(); ++it) {
        // Only the first match is removed; an id registered twice needs two calls.
        if (it->id == id) {
            m_registry.erase(it);
            return;
        }
    }
}

void LevelUpgrade(std::int64_t level) {
    // The callbacks are copied out first because one may call RegisterLock or RemoveLock, which
    // would invalidate a loop over m_registry. A callback removed by an earlier one of the same
    // round therefore still runs.
    std::vector<std::pair<std::int64_t, std::function<void(std::int64_t)>>> due;
    for (const auto& r : m_registry)
        if (r.unlockLv == level && r.callback) due.emplace_back(r.id, r.callback);
    for (auto& [id, callback] : due) callback(id);
}

bool CheckUnLock(std::int64_t id, bool isShow, UnlockHintKind hint, Vec3 position, Vec2 offset) {
    const SystemLockState state = SystemUnlockInfo::GetLockState(id, UserInfo::GetLevel());
    if (state.isLock) return true;  // isLock: the level has reached the gate
    if (!isShow) return false;
    if (!state.item) {
        logWarn("UnLockCtrl: no gate for system " + std::to_string(id) + "; no hint shown");
        return false;
    }
    // With lv 12, a hint such as "Opens at level {0}" becomes "Opens at level 12".
    const std::string text = StringConfig::ReplaceAll(StringConfig::GetStringByKey(state.item->unlockedhint), "{0}",
                                                      std::to_string(state.item->lv));
    switch (hint) {
        case UnlockHintKind::BannerHint:
            Toast::ShowToastText(text);
            break;
        case UnlockHintKind::SceneHint:
            Toast::ShowToast(ToastKind::Scene, position, text, Vec2{});
            break;
        case UnlockHintKind::InterfaceHint:
            Toast::ShowToast(ToastKind::Interface, position, text, offset);
            break;
        default:
            break;
    }
    return false;
}

const std::vector<UnlockRegistration>& Registrations() { return m_registry; }

void Reset() { m_registry.clear(); }

}  // namespace UnLockCtrl
