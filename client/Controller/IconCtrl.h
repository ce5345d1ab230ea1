#pragma once
// Icon cache by id (minimal declaration for the configuration tables, which queue icons).
#include <cstdint>
#include <string_view>

namespace IconCtrl {
// Queues the icon texture `icon` of `bundle` (folder `folder`) under `id`.
void LoadIcon(std::int64_t id, std::string_view folder, std::string_view bundle, std::string_view icon);
}  // namespace IconCtrl
