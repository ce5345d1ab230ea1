/*
 * Tests MapRect, a rectangle of map cells anchored at x, y that extends towards smaller columns
 * and larger rows. Its derived edges are inclusive: left = x - width + 1 and top = y + height - 1.
 * The tests cover these edges, their upkeep after changes, and the inside and overlap checks,
 * including rectangles with no cells.
 */
#include "Common/MapRect.h"

#include <gtest/gtest.h>

namespace {

TEST(MapRect, DerivedEdgesAndInsideTest) {
    MapRect one = MapRect::New(0, 0, 1, 1);
    EXPECT_EQ(one.left, 0);
    EXPECT_EQ(one.top, 0);
    EXPECT_TRUE(one.IsInside(0, 0));

    MapRect r = MapRect::New(5, -2, 3, 2);  // columns 3..5, rows -2..-1
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, -1);
    EXPECT_TRUE(r.IsInside(3, -1));
    EXPECT_TRUE(r.IsInside(5, -2));
    EXPECT_FALSE(r.IsInside(6, -2));
    EXPECT_FALSE(r.IsInside(4, 0));
    EXPECT_FALSE(r.IsInside(2, -1));

    MapRect m = MapRect::New(0, 0, 2, 3);
    // Moving and resizing must both refresh the edges. Here left = 10 - 2 + 1 = 9 and top = 3 + 3
    // - 1 = 5.
    m.MoveTo(10, 3);
    EXPECT_EQ(m.left, 9);
    EXPECT_EQ(m.top, 5);
    m.SetSize(3, 2);
    EXPECT_EQ((std::pair{m.left, m.top}), (std::pair{8, 4}));
}

TEST(MapRect, ARectangleWithoutSizeCoversNoCell) {
    for (MapRect empty : {MapRect::New(), MapRect::New(4, 4), MapRect::New(4, 4, 3, 0), MapRect{}}) {
        // The formula also holds without a size: y = 4 and height 0 give top = 3, below the
        // anchor, so no row lies between them.
        EXPECT_EQ(empty.top, empty.y + empty.height - 1);
        for (int cx = -2; cx <= 6; ++cx)
            for (int cy = -2; cy <= 6; ++cy) EXPECT_FALSE(empty.IsInside(cx, cy));
        MapRect own = MapRect::New(empty.x, empty.y, 1, 1);
        EXPECT_FALSE(empty.Overlaps(own));
        EXPECT_FALSE(own.Overlaps(empty));
    }
    EXPECT_EQ(MapRect::New(0, 0).left, 1);
}

TEST(MapRect, OverlapIsInclusiveAndSymmetric) {
    MapRect a = MapRect::New(0, 0, 2, 2);  // columns -1..0, rows 0..1
    struct Case {
        MapRect other;
        bool overlaps;
    };
    const Case cases[] = {
        {MapRect::New(-1, 1, 1, 1), true},   // the shared corner cell
        {MapRect::New(1, 0, 1, 1), false},   // just right-front
        {MapRect::New(0, 2, 1, 1), false},   // just behind
        {MapRect::New(-2, 0, 1, 1), false},  // just left
        {MapRect::New(0, -1, 1, 1), false},  // just in front
        {MapRect::New(3, -3, 8, 8), true},   // around it
        {MapRect::New(0, 0, 1, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.other.x << "," << c.other.y);
        EXPECT_EQ(a.Overlaps(c.other), c.overlaps);
        EXPECT_EQ(c.other.Overlaps(a), c.overlaps);
    }
    // Sizes from a record that are out of any reach count as 0.
    MapRect far = MapRect::New(std::int64_t{1} << 40, 0, 1, 1);
    // 2^40 does not fit in 32 bits, and such a coordinate must read as 0.
    EXPECT_EQ(far.x, 0);
}

}  // namespace
