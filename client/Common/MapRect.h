#pragma once
// A rectangle of grid cells: every footprint, no-build area and cell hit test of the farm.
//
// The anchor (x, y) is the rectangle's largest column and smallest row, its front cell on
// screen; it covers the columns left..x and the rows y..top, both ends included, with
// left = x - width + 1 and top = y + height - 1. A rectangle without width or height covers no
// cell and overlaps nothing.
#include <cstdint>

// A cell of the farm grid: a column and a row.
struct CellCoord {
    int x = 0;
    int y = 0;
    bool operator==(const CellCoord&) const = default;
};

struct MapRect {
    int x = 0, y = 0;           // anchor column and row
    int width = 0, height = 0;  // columns and rows
    int left = 1, top = -1;     // derived: x - width + 1 and y + height - 1

    // Values beyond any grid's reach (from a bad record) count as 0.
    static MapRect New(std::int64_t x = 0, std::int64_t y = 0, std::int64_t width = 0, std::int64_t height = 0);

    // Re-anchors at (x, y); the size stays.
    void MoveTo(int x, int y);
    // A new size at the same anchor.
    void SetSize(int width, int height);
    // True when the two share at least one cell.
    bool Overlaps(const MapRect& other) const;
    bool IsInside(int cx, int cy) const;

    bool operator==(const MapRect&) const = default;
};
