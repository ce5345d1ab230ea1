#pragma once
// Sound effects and music. Until sound is built nothing plays.
#include <string_view>

namespace SoundCtrl {
// Plays a one-shot sound by its name in the sound table.
void PlayMusic(std::string_view name);
}  // namespace SoundCtrl
