#include "Controller/IconCtrl.h"

namespace IconCtrl {
// Without the icon service nothing is cached yet.
void LoadIcon(std::int64_t, std::string_view, std::string_view, std::string_view) {}
}  // namespace IconCtrl
