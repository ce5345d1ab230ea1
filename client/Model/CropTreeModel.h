#pragma once
// A crop planted on a field (config ids of kind 3105). It stands on the field's one move point as
// the field's only dependant, takes the field's footprint, grows one second on every tick and
// passes through the stages its config's thresholds `production_time` t1 < ... < tN define:
// stage(g) is 1 plus the number of thresholds, in order, that the growth g exceeds strictly, so
// stage N + 1 is ripe.
//
// Looks (`action_name` with `action_loop`, by the same index from 1): entries 1 to N + 1 are the
// stage looks, N + 2 the ripe idle look, the last entry the harvest animation. A missing entry
// (a list shorter than that) plays nothing. Growing and ripe looks play on the child "Normal",
// the harvest on "Harvest"; both skeletons animate.
//
// The delayed first look and the ripe idle look 0.8 s after ripening are the crop's own tasks:
// they run only while the crop is registered, and only when it is still at the stage they were
// scheduled for.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Model/BaseModel.h"
#include "User/UserData.h"

class HabitatModel;
class SkeletonAnimator;

class CropTreeModel : public BaseModel {
public:
    static constexpr double kRipeIdleDelay = 0.8;  // seconds from ripening to the ripe idle look
    static constexpr std::int64_t kClearCdGrowth = 1000000;

    CropTreeModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                  std::int64_t objId, std::int64_t opIndex);

    // A crop of `configId` planted at `plantTime` on the field: a pooled object under the farm
    // scene's models container, named after the id, registered with the field's footprint, at
    // the stage of its growth, its look played at once or (delayed) after 0 to 2 s. A ripe crop
    // starts on the ripe idle look. x and y are not used. The caller attaches it to the field.
    // Null (logged) without a crop record, a field, a pooled object or a registration.
    static CropTreeModel* CreateCropTreeModel(std::int64_t configId, std::int64_t plantTime, std::int64_t objId,
                                              std::int64_t opIndex, std::int64_t x, std::int64_t y, bool delayed,
                                              HabitatModel* fieldModel);

    // The stage of a growth by the config's thresholds.
    int StageOf(std::int64_t growth) const;
    int StageCount() const;  // N + 1: the ripe stage
    bool IsRipe() const { return stage == StageCount(); }

    // starttime := time; growtime := now - time.
    void SetStartTime(std::int64_t time) override;
    void SetStage(int stage, int subStage = 0) override;
    // Hides "Harvest", shows "Normal" and starts the animation on its track 0 at once.
    void PlayAction(std::string_view action, bool loop) override;
    // Plays look k (from 1) of the config's lists; nothing for a missing entry.
    void PlayLook(int k);
    // Look k after `delay` seconds, when the crop is still at stage `atStage` then.
    void DelayPlayLook(int k, double delay, int atStage);
    // One second more growth; entering a stage plays its look, ripeness the idle look 0.8 s on.
    void UpdateStatus(std::int64_t now) override;
    // Shows "Harvest" playing the last animation once and hides "Normal".
    void ShowHarvestAction();
    // The extra reward the plant reply or the farm record names, paid at harvest.
    void SetCropTreeExtraReward(std::vector<RewardItem> reward) { m_extraReward = std::move(reward); }
    // Ripe at once (growth 1000001).
    void ClearCd() override;

    std::int64_t growtime = 0;
    std::optional<std::vector<RewardItem>> m_extraReward;

private:
    SkeletonAnimator* m_normal = nullptr;
    SceneObject* m_harvestObj = nullptr;
    SkeletonAnimator* m_harvest = nullptr;
};
