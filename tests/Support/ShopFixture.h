#pragma once
// The build shop over the repository's assets: the HUD shown (which sets the shop up on its
// "ShopPanel" node), the farm scene page with a farm of the test's choosing and the camera
// over it, the guide ended, and the client connected to a recording peer so that the place
// requests can be read back. The drag helpers call the shop's gesture handlers the way the
// gesture service does: drag start, drag steps, drag end, touch up.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Common/MapRect.h"
#include "Support/HudFixture.h"
#include "User/UserData.h"
#include "platform/VectorMath.h"

class BaseModel;
class SceneObject;

class ShopFixture : public HudFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the own farm on screen from these objects and looks at the cell.
    void Build(RecordList<PlacedBuilding> buildings, CellCoord lookAt = {0, 0});

    // A node of the shop by path under "ShopPanel", and its text.
    static SceneObject* Shop(std::string_view path);
    static std::string ShopText(std::string_view path);
    // The row drawn for the product (a row object named after it), or null.
    static SceneObject* Row(std::int64_t id);
    // The screen point over the centre of a cell.
    static Vec2 ScreenOf(CellCoord cell);
    // The scene toast's text while it shows, else "".
    static std::string SceneToast();
    static std::int64_t Gold();
    static std::int64_t Count(std::int64_t id);  // the own farm's count of the id

    // Opens the shop on the tab and returns the product's row (scrolled into view).
    SceneObject* OpenAt(std::int64_t id);
    // Presses the product's icon at the screen point `from` and drags it there, step by step.
    void Press(std::int64_t id);
    void DragTo(Vec2 from, Vec2 to, int steps = 4);
    // A drag from the panel that first leaves it to the right, then goes to the point.
    void DragOut(Vec2 to);
    void Release(Vec2 at);
    // The whole drag of a product from the panel onto the cell.
    void DragOnto(std::int64_t id, CellCoord cell);

    Vec2 panelPoint{200, 375};  // where the drags start, over the panel
};
