#pragma once
// The mine: the fixed scene building 2301005, made once with the scene and kept for the whole
// run. A mining tool makes the server send ores, which wait at the mine as up to five icons
// (the children of "DepositPoints" in child order, slot 1 first); a tap collects the newest.
// Its list starts as a copy of the own farm's ores and is never rebuilt by a farm switch.
// Prefab parts: the skeleton "model" and the mining effect "model/E_scene_mineral".
#include <vector>

#include "Model/BaseModel.h"
#include "User/UserData.h"

class MineModel : public BaseModel {
public:
    static constexpr std::size_t kMineralSlots = 5;

    // Called by the registry only.
    MineModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config);

    std::vector<Mineral> m_allMinerals;  // oldest first
    std::vector<SceneObject*> m_mineralIcons;

    // Appends the ores in order and redraws the icons.
    void AddMinerals(const std::vector<Mineral>& minerals);
    // Queues "action_01" once (without clearing) and shows the effect.
    void PlayMineEffect();
    void PlayAction(std::string_view action, bool loop) override;
    // Collects the newest ore at a screen point; nothing but the toast when the storage is
    // full, nothing at all when no ore waits.
    void CollectMineral(Vec2 screenPos);
    void RefreshDepositIcons() override;

private:
    SkeletonAnimator* m_skeleton = nullptr;
    SceneObject* m_effect = nullptr;
};
