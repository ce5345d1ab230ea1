#pragma once
// The player's finger on the farm scene, injected through the gesture service one frame at a
// time, as the end-to-end tests play: a tap, and a sweep from an icon of the action panel.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Controller/SectorPanelCtrl.h"
#include "View/MainScene.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/SceneGraph.h"

namespace fingers {

// A node over the map (the action panel's icons share the world map's frame) on the screen.
inline Vec2 ScreenOfMapNode(const SceneObject& node) {
    const Vec3 local = MainScene::GetWorldContent()->InverseTransformPoint(node.WorldPosition());
    return MainScene::GetScreenPosByMapPos({local.x, local.y});
}

inline void TapAt(Vec2 p) {
    GestureService::TouchBegin(0, p);
    HostLoop::StepFrames(1);
    GestureService::TouchEnd(0, p);
    HostLoop::StepFrames(10);  // past the double-tap time
}

// Presses the shown action panel's icon `name` and sweeps the finger over the points, one move a
// frame, then lifts it.
inline void SweepFrom(std::string_view name, const std::vector<Vec2>& points) {
    SceneObject* panel = SectorPanelCtrl::GetCurPanel();
    ASSERT_TRUE(panel);
    SceneObject* slot = panel->Find("Items/" + std::string(name));
    std::string shown;
    if (SceneObject* items = panel->Find("Items"))
        for (std::size_t i = 0; i < items->ChildCount(); ++i)
            if (items->Child(i)->ActiveSelf()) shown += " " + items->Child(i)->Name();
    ASSERT_TRUE(slot) << name << " is not among the panel's icons:" << shown;
    const Vec2 start = ScreenOfMapNode(*slot);
    GestureService::TouchBegin(0, start);
    HostLoop::StepFrames(1);
    ASSERT_EQ(SectorPanelCtrl::GetSelectedItem(), slot);  // the drag button took the press
    GestureService::TouchMove(0, start + Vec2{0, -20});    // the drag starts
    HostLoop::StepFrames(1);
    for (Vec2 p : points) {
        GestureService::TouchMove(0, p);
        HostLoop::StepFrames(1);
    }
    GestureService::TouchEnd(0, points.back());
    HostLoop::StepFrames(2);
}

}  // namespace fingers
