#pragma once
// Sounds: the sound table "sound" (bundle "data_common": records {"name", "type"}, the type
// being the bundle of the clip, folder "Sound"), every clip preloaded once, the click sounds of
// the buttons, the background music, and one-shot effects by name.
//
// When every clip of the table has arrived, buttons get "sound_uiclick", drag buttons
// "sound_selectitem", and the background music "sound_music" starts once the HUD's cloud
// opening at the start of the run has ended. Names repeated in the table count once.
#include <cstddef>
#include <string_view>

namespace SoundCtrl {

// Creates the instance if there is none, then loads the sound table and every clip. The farm
// scene calls it once per run, when it first shows.
void InitSound();
// Plays a loaded clip once (volume 1, no loop). Nothing before InitSound or for a clip that has
// not loaded.
void PlayMusic(std::string_view clipName);
// Waits (0.1 s steps) until the cloud opening has ended, then plays "sound_music" looped at
// volume 0.3. Runs as a coroutine; the settings screen calls it too when music is switched on.
void PlayBgMusic();

bool HasInstance();
std::size_t DataCount();  // distinct sounds of the table
std::size_t LoadCount();  // clips arrived so far

void Reset();

}  // namespace SoundCtrl
