#include "Controller/SoundCtrl.h"

namespace SoundCtrl {
void PlayMusic(std::string_view) {}
}  // namespace SoundCtrl
