#pragma once
// A fixed building of the farm scene (ids of kind 2301 but the mine and the selling area):
// made once at the scene's set-up from its node, tapped to open its screen. Its skeleton
// "model" animates; PlayLoopAction replays an action every period for the rest of the run.
#include <string>

#include "Model/BaseModel.h"

class SkeletonAnimator;

class SceneBuildingModel : public BaseModel {
public:
    // Never rotated at creation: a stored rotation comes later through SetModelRotate.
    SceneBuildingModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config);

    // Clears the skeleton's tracks and starts the action on track 0 (nothing without one).
    void PlayAction(std::string_view action, bool loop) override;
    // Replays the action every `period` seconds while `loop` is true (never ends by itself).
    void PlayLoopAction(std::string action, bool loop, double period);
    static Coroutine DelayPlayAction(SceneBuildingModel* building, std::string action, bool loop, double period);

private:
    SkeletonAnimator* m_skeleton = nullptr;
};
