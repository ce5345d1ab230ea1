/*
 * Keeps the ores waiting at the mine and hands them out one by one, newest first. The list
 * m_allMinerals is filled from the user's data and by AddMinerals, CollectMineral takes from its
 * end, and RefreshDepositIcons redraws the icons after either of these two changes it.
 */
#include "Model/MineModel.h"

#include <string>

#include "Common/functions.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

MineModel::MineModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config)
    : BaseModel(object, configId, rect, ModelType::Mine, config, 0, 0, 0) {
    if (const RecordList<Mineral>* own = UserInfo::GetMineralData())
        for (const auto& m : *own) m_allMinerals.push_back(*m);
    // Slot 1 is the first child here, the reverse of the workshop's order.
    if (SceneObject* points = Child("DepositPoints"))
        for (std::size_t i = 0; i < points->ChildCount(); ++i) m_mineralIcons.push_back(points->Child(i));
    if (SceneObject* model = Child("model")) m_skeleton = model->GetComponent<SkeletonAnimator>();
    if (m_skeleton) m_skeleton->freeze = false;
    if (m_tObj) m_effect = m_tObj->Find("model/E_scene_mineral");
}

void MineModel::AddMinerals(const std::vector<Mineral>& minerals) {
    m_allMinerals.insert(m_allMinerals.end(), minerals.begin(), minerals.end());
    RefreshDepositIcons();
}

void MineModel::PlayMineEffect() {
    // Added without clearing the tracks, whereas PlayAction drops what is running before it adds
    // its own action.
    if (m_skeleton) m_skeleton->AddAnimation(0, "action_01", false);
    if (m_effect) m_effect->SetActive(true);
}

void MineModel::PlayAction(std::string_view action, bool loop) {
    if (!m_skeleton) return;
    m_skeleton->ClearTracks();
    m_skeleton->AddAnimation(0, std::string(action), loop);
}

void MineModel::CollectMineral(Vec2 screenPos) {
    if (m_allMinerals.empty()) {
        logWarn("MineModel.CollectMineral: no ore waits");
        return;
    }
    if (!UserInfo::CheckStorageOverflow(1)) return;
    // A copy, since the item and object ids are still needed after pop_back has removed the entry.
    const Mineral ore = m_allMinerals.back();
    MainMenu::ShowFlyIcon(screenPos, ore.itemId, 1, false);
    m_allMinerals.pop_back();
    RefreshDepositIcons();
    UserInfo::InsertItemToBackpack(ore.itemId, 1);
    Network::CollectMineralsReq(UserInfo::GetOpIndex(), ore.objId);
}

void MineModel::RefreshDepositIcons() {
    for (SceneObject* icon : m_mineralIcons) icon->SetActive(false);
    const std::size_t n = m_allMinerals.size();
    // With one ore more than kMineralSlots, i starts at 2 and the newest wraps to index 0 in place
    // of the oldest. A slot without an icon is passed over and the rest are still drawn.
    for (std::size_t i = n > kMineralSlots ? n - kMineralSlots + 1 : 1; i <= n; ++i) {
        const std::size_t slot = (i - 1) % kMineralSlots;
        if (slot >= m_mineralIcons.size()) continue;
        PageNodes::SetIcon(m_mineralIcons[slot], m_allMinerals[i - 1].itemId);
        m_mineralIcons[slot]->SetActive(true);
    }
}
