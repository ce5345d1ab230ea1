#pragma once
// What the split files of the farm scene share (client/View/MainScene*.cpp include it, nothing
// else does): the scene's task owner, the nodes the set-up binds, and the steps one concern asks
// of another, each under the file that defines it. MainScene.h says which concern lives where.
#include <string_view>

#include "Controller/UIRoot.h"
#include "View/MainScene.h"
#include "platform/SceneGraph.h"

namespace MainSceneState {

inline constexpr float kDesignWidth = UIRoot::screenWidth, kDesignHeight = UIRoot::screenHeight;
extern const int m_taskOwner;  // owner of the scene's own timed tasks

// ---- bound by the set-up (MainScene.cpp) ---------------------------------------------------
extern ObjectRef m_page;          // the page's own rectangle
extern ObjectRef m_world;         // "WorldContent"
extern ObjectRef m_modelsParent;  // where pooled farm objects are taken (the world map)

// ---- MainSceneCamera.cpp -------------------------------------------------------------------
// The scene camera once the set-up has placed it (and the UI root is built), and its lens.
SceneObject* SceneCamera();
const Camera* SceneCameraLens();
// The culling pass over the farm for the camera's view.
void CullFarm(bool force);
// Step 7 of the set-up: the camera at its start pose, its view from there.
void InitCamera();
// The camera target of the enter sequence, by the own guide stages.
Vec3 EnterTarget();

}  // namespace MainSceneState
