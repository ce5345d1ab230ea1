#pragma once
// A visiting buyer: a fixed node "model_npc_<id>" of the scene's walk layer, registered for the
// whole run. An order of the farm on screen (npcid, birthtime, itemid, amount) brings it: from
// its birth it walks the road from "WalkOutPos" to "WalkOutPos2" (88 s), into the selling area
// to "WalkInPos" (12 s) and joins the area at move point 5; there it strolls when the area's
// walk task sends it and greets after every arrival (on the own farm with its bubble, for
// 4 s). A sale or refusal sends it out (20 s to "WalkOutPos2", 88 s to "WalkOutPos"), hidden.
//
// The buyer keeps its order by value: a reply that replaces the order list never leaves it
// pointing into a freed list. The stage it gives its order is written to the listed order
// that it repeats (UserInfo::SetNpcData carries the stages of repeated orders over).
//
// Both walks (the road and the step inside the area) are cancellable tweens; a farm switch
// (RecycleAllNpcModel) kills them without running their ends, and stops the greeting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Model/BaseModel.h"
#include "User/UserData.h"
#include "platform/TweenService.h"

struct ConfigRecord;
class SkeletonAnimator;

enum class NpcStage { Hidden = 0, Entering = 1, Selling = 2 };

class NpcModel : public BaseModel {
public:
    static constexpr double kRoadSeconds = 88;      // WalkOutPos <-> WalkOutPos2
    static constexpr double kEnterSeconds = 12;     // WalkOutPos2 -> WalkInPos
    static constexpr double kLeaveSeconds = 20;     // the area -> WalkOutPos2
    static constexpr double kStepSeconds = 5;       // between two points of the area
    static constexpr double kGreetSeconds = 2;      // hello, then idle, then the bubble hides
    static constexpr int kArrivalPoint = 5;

    NpcModel(SceneObject* object, std::int64_t npcId, MapRect rect);

    NpcStage Stage() const { return static_cast<NpcStage>(stage); }
    // Binds the order: the bubble shows the item's icon and its button is named after the
    // buyer, the line is one of the three say texts, `m_buyItemInfo` the item's record (null
    // when the item has none: the buyer window must treat it as unsellable).
    void SetOrderData(const NpcOrder& order);
    // The bound order and the listed order it repeats take the stage.
    void SetOrderStage(NpcStage s);
    // Clears the skeleton's tracks and sets the action on track 0.
    void PlayAction(std::string_view action, bool loop) override;
    using BaseModel::MoveTo;
    // A 5 s step inside the area (the area's walk task); direction 0 faces left (x scale -1).
    void MoveTo(Vec3 localPos, int direction) override;
    // The bubble's click: opens the buyer window for the buyer its name gives (a name that is
    // no number opens nothing).
    static void TopIconClick(SceneObject& button);

    // The road in, `t` seconds after the birth (0 <= t < 88): placed where it would be by now.
    void NpcWalkInToPos2(double t);
    void NpcWalkInToPos();
    // The end of the road in: joins the area at point 5 (a free point when the area has fewer
    // than five), greets, Selling.
    void AddNpcToHabitat();
    // The greeting after an arrival in the area; nothing for a hidden buyer.
    void MoveEndCb();
    static Coroutine DelayPlayIdleAction(NpcModel* npc);
    // The buyer leaves (after a sale or refusal): Hidden, its order at Selling for good, out of
    // the area, then the two legs out.
    void NpcWalkOut();
    void WalkOutToPos2();
    void NpcWalkOutScene();
    // The farm switch: walks and greeting stopped without their ends, hidden, unbound, back
    // under the walk layer.
    void RecycleAllNpcModel();

    bool IsWalking() const;  // a road walk or a step runs
    bool IsBubbleShown() const;

    std::optional<NpcOrder> m_npcorderdata;
    std::string m_sayContent;
    const ConfigRecord* m_buyItemInfo = nullptr;
    SceneObject* m_bubble = nullptr;
    SceneObject* m_icon = nullptr;
    SkeletonAnimator* m_skeleton = nullptr;

private:
    void StopWalks();
    // A straight road leg to a world position, drawn behind its siblings.
    void RoadTo(Vec3 world, double seconds, void (NpcModel::*then)());

    TweenService::TweenId m_moveTween = 0;  // the step inside the area
    TweenService::TweenId m_roadTween = 0;  // the road in or out
    CoroutineRunner::CoroutineId m_greetTask = 0;
};
