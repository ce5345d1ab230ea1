#pragma once
// A fruit tree (ids of kind 2103). It bears fruit stage by stage: in each stage it grows on the
// one-second tick through sub-stages (1 + the number of the stage's thresholds its growth
// exceeds) until it is ripe; the player then picks its fruits one by one, and the last pick of a
// stage starts the next one. The stage after the last bearing one (the last entry of the
// config's `harvestCount`, normally 4) is the withered stage: the tree is cleared with a tool or
// revived with a friend's help.
//
// Prefab: the skeleton "Normal" (the growing tree; fruit k of stage s is drawn by the slots
// "s_k_1" and "s_k_2"), the skeleton "CutDown" (shown while the tree is cleared), "Help" (shown
// while the owner asks for help), "Player" with "Player/Icon" and "Player/Text" (the friend who
// helped), and "HarvestArea": one child per stage, each with one child per fruit (its tap
// rectangle). A mirrored tree mirrors its fruit rectangles with "Normal", so a fruit is picked
// where it is drawn. Culled.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Model/BaseModel.h"

struct ReviveTree;

// One fruit place of a tree, as the server names it.
struct FruitRecord {
    std::int64_t objId = 0;       // the fruit's server id
    std::int64_t buildingId = 0;  // the fruit's item id; 0 once picked (not shown, not pickable)
    std::int64_t buildtime = 0;   // server seconds
};
using FruitList = std::vector<FruitRecord>;

class FruitTreeModel : public BaseModel {
public:
    // Makes a tree through the registry (its object already named after the config id) at
    // (x, y) with the config's footprint. A new plant starts growing now and plays its planting
    // look; a tree loaded from the farm record takes its stage from its fruits and its revival
    // record (null: none). `delayedStart` is not used. Null when the registry refuses.
    static FruitTreeModel* CreateFruitTreeModel(SceneObject* object, std::int64_t configId, std::int64_t plantTime,
                                                std::int64_t objId, std::int64_t opIndex, int x, int y,
                                                const FruitList* fruits, bool newPlant, bool delayedStart,
                                                bool resortDepth, int rotate, const ReviveTree* revive);

    // Called by the registry only: stage 1, sub-stage 1, not withered, "Normal" shown with every
    // fruit and mirrored by the tree's own rotation, "CutDown", "Help" and "Player" hidden.
    FruitTreeModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                   std::int64_t objId, std::int64_t opIndex, int rotate);

    // ---- state, named as the game names it ----------------------------------------------------
    std::int64_t m_startTime = 0;  // game second from which the current stage's growth counts
    std::int64_t m_growTime = 0;   // seconds of growth in the current stage
    int m_stage = 1;               // 1 up to the withered stage
    int m_subStage = 1;
    bool IsWithered = false;
    std::optional<FruitList> fruits;  // the fruits of the current stage

    void SetObjId(std::int64_t serverId) { objId = serverId; }
    // Stores the fruits; a ripe tree hides the picked ones at once.
    void SetFruits(FruitList list);
    void SetStartTime(std::int64_t time) override;
    void SetStage(int stage, int subStage) override;
    // Clears the tracks of "Normal" and starts the action on track 0.
    void PlayAction(std::string_view action, bool loop) override;
    // The per-second step (now is not used: the tree counts its own seconds).
    void UpdateStatus(std::int64_t now) override;
    // Hides both slots of every picked fruit of the current stage (not withered, with fruits).
    void ShowFruits();
    void HideFruit(const std::string& slot);
    static Coroutine DelayPlayAction(FruitTreeModel* tree, std::string action, bool loop, double delay);

    // Ripe: the sub-stage is one past the current stage's thresholds.
    bool IsRipe() const;
    // The number (from 1) of the unpicked fruit under a map point, strictly inside its
    // rectangle (the first of overlapping ones); none when not ripe, withered or fruitless.
    std::optional<int> GetHarvestFruit(Vec2 point) const;
    // Picks fruit k (from 1): hides it, sends the pick with a fresh operation index kept as the
    // tree's, and after the stage's last fruit starts the next stage (or withers).
    void HarvestFruit(int k);
    std::int64_t GetStageTotalTime() const;  // the current stage's last threshold
    std::int64_t GetRemainTime() const;      // that minus the growth (may be negative)

    void ShowClearAction();
    void ShowHelpIcon();
    // A visitor's help succeeded: stage 3 grows again from now.
    void SetHelpReviveTreeSuccessAction();
    // The owner revived the tree with fresh fruits: the stage follows their number.
    void ReviveTreeSuccessAction(FruitList list);
    // Speed-up: the next tick ripens the stage.
    void ClearCd() override;

    // The withered stage: the number of `harvestCount` entries (4 for a well-formed record).
    int WitheredStage() const;

private:
    const std::vector<std::int64_t>& Thresholds(int stage) const;
    std::optional<std::int64_t> HarvestCount(int stage) const;
    int SubStageFor(int stage, std::int64_t growTime) const;
    // The first stage whose fruit count equals n, else 1.
    int StageForFruitCount(std::size_t n) const;
    std::string StageAction(int stage, int subStage) const;
    bool StageLoops() const;
    void PlayStageAction();
    void ShowFriendParts(bool help, bool badge);
    void Load(std::int64_t plantTime, const FruitList* list, const ReviveTree* revive);
    void Plant();
    static std::string Slot(int stage, int k, int part);

    SkeletonAnimator* m_normal = nullptr;
    SceneObject* m_normalObj = nullptr;
    SceneObject* m_cutDown = nullptr;
    SceneObject* m_help = nullptr;
    SceneObject* m_player = nullptr;
    std::vector<std::vector<AreaRect>> m_harvestArea;  // per stage, per fruit; unmirrored
};
