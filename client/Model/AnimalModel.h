#pragma once
// An animal in its pen (config ids of kind 2202), one of the pen's dependants. It is hungry
// until fed; fed, it grows for its config's `production_time` seconds and is then full, its
// product ready, until it is harvested and hungry again. While growing the pen's walk task
// sends it from point to point.
//
// Looks: each action plays on its own child object. `show_v1` maps actions to children
// ("action|child" entries joined by ";"); playing an action shows its child, hides every other
// direct child and, once the child's skeleton has its state (frame by frame), sets the action
// on track 0. An action without a mapped child hides every look child. The looks by stage are
// entries 1 to 4 of `action_name` (hungry, growing, walking, full); a missing entry plays
// nothing.
//
// Feeding and harvesting are the action panel's steps: Feed and Harvest set what they change
// on the animal; paying and the requests are the panel's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/BaseModel.h"
#include "User/UserData.h"

class SkeletonAnimator;

enum class AnimalStage { Hungry = 1, Normal = 2, Full = 3 };
enum class AnimalActionIndex { Hungry = 1, Normal = 2, Walk = 3, Full = 4, Harvest = 5 };

class AnimalModel : public BaseModel {
public:
    static constexpr double kWalkSeconds = 5;
    static constexpr std::int64_t kClearCdGrowth = 1000000;

    AnimalModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                std::int64_t objId, std::int64_t opIndex);

    // Registers the animal of the (pooled, named) object with a 1 x 1 footprint at (x, y) and a
    // fresh operation index (`opIndex` is not used), at the stage of its feed time, its look
    // played at once or (delayed) after 0 to 1 s. The caller attaches it to its pen. Null
    // (logged) when the registry refuses it.
    static AnimalModel* CreateAnimalModel(SceneObject* object, std::int64_t configId, std::int64_t feedTime,
                                          std::int64_t objId, std::int64_t opIndex, int x, int y, bool delayed);

    AnimalStage Stage() const { return static_cast<AnimalStage>(stage); }
    // starttime := time; growtime := 0 for time 0, else now - time.
    void SetStartTime(std::int64_t time) override;
    void SetStage(int stage, int subStage = 0) override;
    void PlayAction(std::string_view action, bool loop) override;
    // Entry k of `action_name`, looped; nothing for a missing entry.
    void PlayLook(AnimalActionIndex k);
    // The action, looped, after `delay` seconds (the animal's own task), when the animal is
    // still at the stage it had.
    void DelayPlayAction(std::string action, double delay);
    // Growing: one second more; at `production_time` full (full look, no longer walking).
    void UpdateStatus(std::int64_t now) override;
    using BaseModel::MoveTo;
    // A 5 s walk to the local point under the pen's "Root"; direction 0 faces (1, 1, 1), any
    // other mirrors. At the end a still growing animal shows its growing look again.
    void MoveTo(Vec3 localPos, int direction) override;
    void SetExtraReward(std::vector<RewardItem> reward) { m_extraReward = std::move(reward); }
    void ClearExtraReward() { m_extraReward.reset(); }
    // Full at the next UpdateStatus (growth 1000000).
    void ClearCd() override;

    // Feeding a hungry animal: growing from now, its growing look, a fresh operation index (the
    // feed request carries it). False (nothing changed) when it is not hungry.
    bool Feed();
    // Harvesting a full animal: hungry again, not fed. Answers the extra reward to pay with the
    // config's harvest items (taken: paid once), empty when there is none; absent (nothing
    // changed) when the animal is not full.
    std::optional<std::vector<RewardItem>> Harvest();

    // The child that shows an action, or empty.
    std::string_view ChildOf(std::string_view action) const;

    std::int64_t growtime = 0;
    std::optional<std::vector<RewardItem>> m_extraReward;

private:
    struct Look {
        SceneObject* object;
        SkeletonAnimator* skeleton;
    };
    std::vector<Look> m_looks;                                    // every direct child, in order
    std::vector<std::pair<std::string, std::string>> m_actionMap;  // action -> child name
    CoroutineRunner::CoroutineId m_lookTask = 0;
};
