/*
 * Checks the mapping between the cells of a slanted grid and points on the map, in both
 * directions. A cell centre lies at x = 60 * (cx + cy), y = 30 * (cy - cx), and the way back
 * inverts this and rounds. Centres exist only after Init and only inside the grid, while the
 * rounding also works for points beyond it.
 */
#include "Controller/MapCtrl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MapCtrl, CellCentresCoverTheGridAndNothingBeyond) {
    EXPECT_FALSE(MapCtrl::GetPosByCellCoord(0, 0));  // before Init
    MapCtrl::Init();
    EXPECT_EQ(MapCtrl::GetPosByCellCoord(0, 0), (Vec2{0, 0}));
    EXPECT_EQ(MapCtrl::GetPosByCellCoord(1, 0), (Vec2{60, -30}));
    EXPECT_EQ(MapCtrl::GetPosByCellCoord(0, 1), (Vec2{60, 30}));
    EXPECT_EQ(MapCtrl::GetPosByCellCoord(-62, 60), (Vec2{-120, 3660}));
    EXPECT_EQ(MapCtrl::GetPosByCellCoord(62, -60), (Vec2{120, -3660}));
    // Off the grid there is no centre (anchors come from farm records).
    for (auto [x, y] : {std::pair{63, 0}, {-63, 0}, {0, 61}, {0, -61}, {1 << 30, 0}})
        EXPECT_FALSE(MapCtrl::GetPosByCellCoord(x, y)) << x << "," << y;
    MapCtrl::Init();  // again after a reconnect: the same table
    EXPECT_EQ(MapCtrl::GetPosByCellCoord(1, 0), (Vec2{60, -30}));
}

TEST(MapCtrl, PointToCellRoundsHalfUp) {
    struct Case {
        Vec2 point;
        CellCoord cell;
    };
    // The inverse is cx = (x/60 - y/30) / 2 and cy = (x/60 + y/30) / 2. For {30, 15} this gives 0
    // and 0.5, which rounds up to {0, 1}; for {-60, 0} both are -0.5 and round up to 0, not away
    // from zero to -1.
    const Case cases[] = {
        {{0, 0}, {0, 0}},          {{60, 30}, {0, 1}},         {{29.99f, 15}, {0, 0}},
        {{30, 15}, {0, 1}},        {{60, 0}, {1, 1}},          {{3200, 1850}, {-4, 58}},
        {{-3200, -1850}, {4, -57}}, {{8000, 0}, {67, 67}},     {{-60, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(MapCtrl::GetClosestCellCoord(c.point), c.cell);
    }
    // A point absurdly far away is no crash, just no cell.
    MapCtrl::Init();
    EXPECT_FALSE(MapCtrl::GetClosestCoord({3e30f, -3e30f}));
    EXPECT_FALSE(MapCtrl::GetClosestCoord({std::nanf(""), 0}));
}

TEST(MapCtrl, EveryCellCentreMapsBackToItsCellAndTheMapLiesInsideTheGrid) {
    MapCtrl::Init();
    for (int x = -MapCtrl::cellAmountX; x <= MapCtrl::cellAmountX; ++x)
        for (int y = -MapCtrl::cellAmountY; y <= MapCtrl::cellAmountY; ++y) {
            auto centre = MapCtrl::GetPosByCellCoord(x, y);
            ASSERT_TRUE(centre);
            ASSERT_EQ(MapCtrl::GetClosestCellCoord(*centre), (CellCoord{x, y}));
            ASSERT_EQ(MapCtrl::GetClosestCoord(*centre), centre);
        }
    for (float px = -3200; px <= 3200; px += 100)
        for (float py = -1850; py <= 1850; py += 50) {
            CellCoord c = MapCtrl::GetClosestCellCoord({px, py});
            ASSERT_TRUE(c.x >= -58 && c.x <= 58 && c.y >= -58 && c.y <= 58) << px << "," << py;
        }
    // This point rounds to cell {67, 67}, outside the grid, so the version that returns a centre
    // has no answer.
    EXPECT_FALSE(MapCtrl::GetClosestCoord({8000, 0}));
}

}  // namespace
