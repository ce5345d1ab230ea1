#include "Controller/MapCtrl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace MapCtrl {
namespace {

constexpr int kColumns = 2 * cellAmountX + 1;
constexpr int kRows = 2 * cellAmountY + 1;

std::vector<Vec2> cellCoords;  // by column, then row: (x + 62) * 121 + (y + 60)

std::size_t Slot(int x, int y) {
    return static_cast<std::size_t>(x + cellAmountX) * kRows + static_cast<std::size_t>(y + cellAmountY);
}

// Rounds half up, held to a range where the result is an int: a point that far (or no number
// at all) is no cell of the grid.
int RoundHalfUp(double v) {
    if (std::isnan(v)) v = 1e6;
    return static_cast<int>(std::floor(std::clamp(v, -1e6, 1e6) + 0.5));
}

}  // namespace

void Init() {
    cellCoords.assign(static_cast<std::size_t>(kColumns) * kRows, Vec2{});
    for (int x = -cellAmountX; x <= cellAmountX; ++x)
        for (int y = -cellAmountY; y <= cellAmountY; ++y)
            cellCoords[Slot(x, y)] = Vec2{static_cast<float>(cellWidth / 2 * (x + y)),
                                          static_cast<float>(cellHeight / 2 * (y - x))};
}

bool IsInited() { return !cellCoords.empty(); }

bool IsOnGrid(int x, int y) { return x >= -cellAmountX && x <= cellAmountX && y >= -cellAmountY && y <= cellAmountY; }

CellCoord GetClosestCellCoord(Vec2 point) {
    const double u = static_cast<double>(point.x) / cellWidth;
    const double v = static_cast<double>(point.y) / cellHeight;
    return {RoundHalfUp(u - v), RoundHalfUp(u + v)};
}

std::optional<Vec2> GetPosByCellCoord(int x, int y) {
    if (cellCoords.empty() || !IsOnGrid(x, y)) return std::nullopt;
    return cellCoords[Slot(x, y)];
}

std::optional<Vec2> GetClosestCoord(Vec2 point) {
    CellCoord c = GetClosestCellCoord(point);
    return GetPosByCellCoord(c.x, c.y);
}

}  // namespace MapCtrl
