#pragma once
// The farm grid: the centre of every cell in map units, columns -62 to 62 and rows -60 to 60,
// at x = 60 * (column + row), y = 30 * (row - column).
#include <optional>

#include "platform/VectorMath.h"

namespace MapCtrl {

inline constexpr int kMinColumn = -62, kMaxColumn = 62;
inline constexpr int kMinRow = -60, kMaxRow = 60;

// Computes the table of cell centres; a repeated call computes the same table again.
void Init();
bool IsInited();
// The centre of a cell, or nothing outside the grid or before Init.
std::optional<Vec2> GetCellCenter(int column, int row);

}  // namespace MapCtrl
