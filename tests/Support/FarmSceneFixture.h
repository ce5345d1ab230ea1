#pragma once
// The farm scene over the HUD fixture: the scene page shown from the repository's prefab, the
// guide ended, the enter sequence over; farms built from records, the camera over a cell at one
// map unit per pixel, and the gestures and dialog answers the scene's tests give.
#include <cstdint>
#include <memory>
#include <string>

#include "Common/MapRect.h"
#include "Support/HudFixture.h"
#include "User/UserData.h"
#include "platform/GestureService.h"
#include "platform/VectorMath.h"

class FarmSceneFixture : public HudFixture {
protected:
    void SetUp() override;

    // Builds the farm, looks at the cell and forgets what was sent so far.
    void BuildAndLook(const FarmData& farm, CellCoord cell);
    static Gesture At(Vec2 screenPos);
    // The device screen point over a cell's centre, or over a map point.
    static Vec2 ScreenOf(CellCoord cell);
    static Vec2 ScreenOf(Vec2 mapPoint);
    // The device screen point over a node of the scene page (the world map or the action panel).
    static Vec2 ScreenOfNode(const SceneObject& node);
    // Answers the open confirm dialog with its submit button (after its prefab arrived).
    static void Submit();
    // The scene toast's text while it shows, else "".
    static std::string SceneToastText();
};
