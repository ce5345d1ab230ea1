#pragma once
// What the build shop's two files use of each other: the module's name (its node look-ups,
// touch lock and touch handlers) and the owner of its coroutines; from the panel
// (ShopPanel.cpp), the product list's scroll and the redraw of a placed product's row; from the
// drag (ShopPanelDrag.cpp), whether a row's icon is held. Callers outside the shop include
// ShopPanel.h only.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/VectorMath.h"

struct BuildingRecord;
struct DecorateEntry;

namespace ShopPanel {

inline constexpr std::string_view kModule = "ShopPanel";
inline constexpr char kTasks = 0;  // the owner of the shop's coroutines

// ---- the panel (ShopPanel.cpp) ---------------------------------------------------------------
// The list content's position (none without a list).
std::optional<Vec2> ListContentPosition();
// The list content moved there at once, a scroll under way stopped, its rows following.
void SetContent(Vec2 position);
// After a placement: the row showing that product is drawn again and the product is the one the
// panel scrolls to when it opens next; nothing while no tab is current or the list lacks it.
void RedrawPlacedRow(std::int64_t id);
// The own record's entry of a decoration (its stock), null for any other product.
DecorateEntry* DecorateEntryOf(const BuildingRecord& r);

// ---- the drag (ShopPanelDrag.cpp) ------------------------------------------------------------
// A row's icon is pressed and not let go yet.
bool IsIconHeld();

}  // namespace ShopPanel
