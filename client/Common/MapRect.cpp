#include "Common/MapRect.h"

namespace {

// Grid coordinates from outside (farm records, tables) are far smaller than this; anything
// beyond it is no cell at all and would only overflow the sums below.
constexpr std::int64_t kReach = 1 << 20;

int Narrow(std::int64_t v) { return v < -kReach || v > kReach ? 0 : static_cast<int>(v); }

}  // namespace

MapRect MapRect::New(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    MapRect r;
    r.width = Narrow(width);
    r.height = Narrow(height);
    r.MoveTo(Narrow(x), Narrow(y));
    return r;
}

void MapRect::MoveTo(int nx, int ny) {
    x = nx;
    y = ny;
    left = x - width + 1;
    top = y + height - 1;
}

void MapRect::SetSize(int w, int h) {
    width = w;
    height = h;
    MoveTo(x, y);
}

bool MapRect::Overlaps(const MapRect& o) const {
    return !(left > o.x || x < o.left || top < o.y || y > o.top);
}

bool MapRect::IsInside(int cx, int cy) const { return left <= cx && cx <= x && y <= cy && cy <= top; }
