#include "View/ShopPanel.h"

#include <string>

#include "Common/functions.h"
#include "Controller/MapCtrl.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"

#include "platform/SceneGraph.h"

namespace {

ObjectRef m_holder;
bool m_buttonShown = true;

}  // namespace

void ShopPanel::Init(SceneObject* holder) {
    m_holder = ObjectRef(holder);
}
bool ShopPanel::IsLoaded() {
    return static_cast<bool>(m_holder);
}
bool ShopPanel::IsOpen() {
    return false;
}
bool ShopPanel::IsDragging() { return false; }

void ShopPanel::SlideTarget(std::int64_t, bool) {}

void ShopPanel::CloseShopPanel() {}
void ShopPanel::RefreshTabInfo() {}
Coroutine ShopPanel::TutorialStatusUpdate() { co_return; }
bool ShopPanel::TutorialFieldDropAllowed(std::int64_t id, CellCoord cell) {
    constexpr std::int64_t kField = 2101001;
    if (id != kField || UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) != 1 || MainScene::IsOnAssignPos(cell))
        return true;
    if (const std::optional<Vec2> at = MapCtrl::GetPosByCellCoord(cell.x, cell.y))
        MainScene::ShowSceneToast(*at, "请摆放到指定位置");
    return false;
}

void ShopPanel::AddUpgradeUnLockInfo(std::int64_t itemId, std::int64_t count) {
    log("ShopPanel.AddUpgradeUnLockInfo(" + std::to_string(itemId) + ", " + std::to_string(count) + ")");
}
void ShopPanel::SetButtonShow(bool show) {
    m_buttonShown = show;
}
bool ShopPanel::IsButtonShown() {
    return m_buttonShown;
}
