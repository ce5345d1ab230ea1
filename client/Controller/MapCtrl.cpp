#include "Controller/MapCtrl.h"

#include <vector>

namespace MapCtrl {
namespace {

constexpr int kColumns = kMaxColumn - kMinColumn + 1;
constexpr int kRows = kMaxRow - kMinRow + 1;

std::vector<Vec2> m_centres;  // column-major: (column - kMinColumn) * kRows + (row - kMinRow)

}  // namespace

void Init() {
    m_centres.assign(static_cast<std::size_t>(kColumns) * kRows, Vec2{});
    for (int c = kMinColumn; c <= kMaxColumn; ++c) {
        for (int r = kMinRow; r <= kMaxRow; ++r) {
            m_centres[static_cast<std::size_t>(c - kMinColumn) * kRows + (r - kMinRow)] =
                Vec2{60.0f * static_cast<float>(c + r), 30.0f * static_cast<float>(r - c)};
        }
    }
}

bool IsInited() { return !m_centres.empty(); }

std::optional<Vec2> GetCellCenter(int column, int row) {
    if (m_centres.empty() || column < kMinColumn || column > kMaxColumn || row < kMinRow || row > kMaxRow)
        return std::nullopt;
    return m_centres[static_cast<std::size_t>(column - kMinColumn) * kRows + (row - kMinRow)];
}

}  // namespace MapCtrl
