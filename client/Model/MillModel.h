#pragma once
// A workshop (ids of kind 2102): it turns recipes of the workshop table into goods. While its
// config gives a build time it is first a construction site (the pooled object "BuildingCD" with
// the skeletons "Building", the site at work, and "BuildingEnd", the finished site to open); a
// tap on a finished site swaps it for the real workshop. A built workshop works through a
// first-in-first-out queue of which only the head is timed; finished batches wait on it as
// deposits, shown by nine icons, and a tap collects the newest into the storage.
//
// The real workshop's prefab: the skeleton "model", "DepositPoints" (nine icon images, slot 1 the
// last child), "ClickArea", "SectorPos", optionally "OpenEffectPos", and the tint parts that the
// config's `coloranim` names. Culled.
//
// Storage: a batch fits when the storage takes the sum of its products that take room (goods:
// ids below 10000 or above 20000); currencies alone always fit. One toast when it does not.
#include <cstdint>
#include <vector>

#include "Model/BaseModel.h"
#include "User/UserData.h"

class SkeletonAnimator;

// Each value is also the position in the config's `action_name` of its action.
enum class MillActionIndex { none = 0, building = 1, idle = 2, working = 3 };

// A queue entry.
struct processItem {
    std::int64_t starttime = 0;  // counted from here once it is the head
    std::int64_t processid = 0;  // the recipe id, which is the good it makes
    std::int64_t totaltime = 0;  // the recipe's seconds
    std::int64_t taskid = 0;     // the server's task id; 0 until the produce reply binds it
    std::int64_t index = 0;      // the operation index of the produce request (0: loaded)
    std::vector<RewardItem> m_extraReward;  // kept from the produce reply; not paid
};

// A finished batch waiting to be collected.
struct deposititem {
    std::int64_t id = 0;      // the recipe id
    std::int64_t taskid = 0;  // sent with the collect request
};

class MillModel : public BaseModel {
public:
    static constexpr std::size_t kDepositSlots = 9;
    static constexpr const char* kSitePool = "BuildingCD";

    // Called by the registry only. Empty queue, one slot, no deposits, not under construction.
    MillModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
              std::int64_t objId, std::int64_t opIndex, int rotate);

    std::int64_t m_buildtime = 0;  // construction start; 0 once built or opened
    std::vector<processItem> processing;
    std::int64_t m_slotAmount = 1;
    MillActionIndex actionindex = MillActionIndex::none;
    std::vector<deposititem> alldeposit;  // oldest first
    std::vector<SceneObject*> depositIcons;  // slot 1 first

    // A construction site's look: "Building" while at work, "BuildingEnd" once finished.
    static void ShowSiteLook(SceneObject* site, bool finished);
    // Under construction: a build start and a config build time.
    bool IsUnderConstruction() const;
    // The scene object is a construction site (it goes back to the pool "BuildingCD").
    bool IsSite() const;

    void SetBuildTime(std::int64_t time) { m_buildtime = time; }
    // Appends to the queue; an idle workshop starts its working look. A recipe without a
    // record or products is skipped (logged).
    void AddProcessItem(std::int64_t starttime, std::int64_t processid, std::int64_t totaltime, std::int64_t taskid,
                        std::int64_t opIndex);
    // Appends a deposit (no icon change); skipped like a queue entry without a recipe.
    void AddDepositItem(std::int64_t recipeId, std::int64_t taskId);
    void SetIdleStatus();
    // Clears the tracks of "model" and starts the action on track 0 (nothing without it).
    void PlayAction(std::string_view action, bool loop) override;
    // Queues the action on the site's "Building" (which 1) or "BuildingEnd" skeleton.
    static void PlayBuildAction(int which, SceneObject* site, std::string_view action, bool loop);
    // One second later the working look plays again if the workshop still works.
    void CheckWorking();
    void UpdateStatus(std::int64_t now) override;
    // Speed-up of the head: it becomes a deposit, collected at once when the storage takes it.
    void ClearProduceCD();
    // Whether the storage takes the newest deposit's products (a toast when not).
    bool CheckFull(Vec2 screenPos) const;
    // Collects the newest deposit at a screen point; false (nothing paid or sent) when the
    // storage does not take it.
    bool CollectDeposit(Vec2 screenPos);
    void RefreshDepositIcons() override;
    // Opens a finished site: the real workshop takes its place, the open request goes out.
    void OpenSite();
    // Re-reads the object after the site was swapped for the real workshop.
    void InitObjData();
    // Construction speed-up: the site shows finished at the second tick after.
    void ClearCd() override;

private:
    // The icons of "DepositPoints", slot 1 (the last child) first.
    void ReadDepositIcons();
    std::string ActionName(MillActionIndex action) const;
    void PlayWorkingLook();
    void ShowDepositSlot(std::size_t k, std::int64_t recipeId);
    Vec2 ScreenPosition() const;

    SkeletonAnimator* m_skeleton = nullptr;
};
