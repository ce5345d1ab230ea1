/*
 * Plays skeleton actions on a fixed building, either once on request through PlayAction or again
 * and again from a coroutine that calls PlayAction after each wait.
 */
#include "Model/SceneBuildingModel.h"

#include <utility>

#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

SceneBuildingModel::SceneBuildingModel(SceneObject* object, std::int64_t configId, MapRect rect,
                                       const BuildingRecord* config)
    : BaseModel(object, configId, rect, ModelType::SceneBuilding, config, 0, 0, 0) {
    if (SceneObject* model = Child("model")) m_skeleton = model->GetComponent<SkeletonAnimator>();
    if (m_skeleton) m_skeleton->freeze = false;
}

void SceneBuildingModel::PlayAction(std::string_view action, bool loop) {
    if (!m_skeleton) return;
    m_skeleton->ClearTracks();
    m_skeleton->SetAnimation(0, std::string(action), loop);
}

void SceneBuildingModel::PlayLoopAction(std::string action, bool loop, double period) {
    // The action is held by value all the way into the coroutine, since it is still read long
    // after the caller's string may be gone.
    StartTask([this, action = std::move(action), loop, period] { return DelayPlayAction(this, action, loop, period); });
}

Coroutine SceneBuildingModel::DelayPlayAction(SceneBuildingModel* building, std::string action, bool loop,
                                              double period) {
    // The wait comes first, so the action first plays after one full period; with `loop` false it
    // does not play at all.
    while (loop) {
        co_await WaitSeconds(period);
        building->PlayAction(action, loop);
    }
}
