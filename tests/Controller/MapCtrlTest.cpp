#include "Controller/MapCtrl.h"

#include <gtest/gtest.h>

#include "Controller/ModelCtrl.h"

namespace {

TEST(MapCtrl, CellCentresCoverTheGridAndNothingBeyond) {
    EXPECT_FALSE(MapCtrl::GetCellCenter(0, 0));
    MapCtrl::Init();
    EXPECT_EQ(MapCtrl::GetCellCenter(0, 0), (Vec2{0, 0}));
    EXPECT_EQ(MapCtrl::GetCellCenter(1, 0), (Vec2{60, -30}));
    EXPECT_EQ(MapCtrl::GetCellCenter(0, 1), (Vec2{60, 30}));
    EXPECT_EQ(MapCtrl::GetCellCenter(-62, 60), (Vec2{-120, 3660}));
    EXPECT_EQ(MapCtrl::GetCellCenter(62, -60), (Vec2{120, -3660}));
    EXPECT_FALSE(MapCtrl::GetCellCenter(63, 0));
    EXPECT_FALSE(MapCtrl::GetCellCenter(0, -61));
    MapCtrl::Init();  // again after a reconnect: the same table
    EXPECT_EQ(MapCtrl::GetCellCenter(1, 0), (Vec2{60, -30}));
}

TEST(ModelCtrl, InitAgainKeepsSevenRenderLayers) {
    ModelCtrl::Init();
    ModelCtrl::Init();
    EXPECT_EQ(ModelCtrl::RenderLayerCount(), 7u);
}

}  // namespace
