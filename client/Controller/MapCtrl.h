#pragma once
// The farm grid: isometric diamond cells of 120 x 60 map units, columns -62 to 62 and rows
// -60 to 60. The centre of cell (x, y) lies at (60 (x + y), 30 (y - x)) in map space (origin at
// the map's centre, x to the right, y up): +x goes right and toward the viewer, +y right and
// away. The map (6400 x 3700) lies wholly inside the grid.
#include <optional>

#include "Common/MapRect.h"
#include "platform/VectorMath.h"

namespace MapCtrl {

inline constexpr int cellWidth = 120;
inline constexpr int cellHeight = 60;
inline constexpr int cellAmountX = 62;  // columns -62..62
inline constexpr int cellAmountY = 60;  // rows -60..60

// Computes the table of cell centres; a repeated call computes the same table again.
void Init();
bool IsInited();

bool IsOnGrid(int x, int y);
// The cell that contains a map point (a point on a border goes to the larger index). Not
// range-checked: the cell may lie outside the grid.
CellCoord GetClosestCellCoord(Vec2 point);
// The centre of a cell; nothing for a cell off the grid or before Init.
std::optional<Vec2> GetPosByCellCoord(int x, int y);
// The centre of the cell that contains the point; nothing when that cell is off the grid.
std::optional<Vec2> GetClosestCoord(Vec2 point);

}  // namespace MapCtrl
