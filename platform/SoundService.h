#pragma once
// The sound service without an audio device: it records what plays, so the state can be read
// back. One-shot sounds (the latest kKeptSounds of them and of the clicks are kept), one looped
// (or not) music track, the click sounds of buttons and drag buttons, and the player's on/off
// switches for sound and music (kept for the run).
//
// With sound off, one-shot and click sounds are not played (nothing is recorded); with music
// off, the music stays chosen but is silent, and turning music on again makes it heard.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SceneObject;

namespace SoundService {

struct PlayedSound {
    std::string clip;
    float volume = 1;
    bool loop = false;
    std::string source;  // name of the source object, empty for none
};

struct MusicState {
    std::string clip;
    float volume = 1;
    bool loop = true;
    bool flag = false;   // the caller's fourth flag, kept as given
};

void PlaySound(std::string_view clip, float volume = 1, bool loop = false, const SceneObject* source = nullptr);
void PlayMusic(std::string_view clip, float volume, bool loop, bool flag);
void StopMusic();

// The clips that every button click and every drag-button press play.
void SetButtonClickSound(std::string_view clip);
void SetDragButtonClickSound(std::string_view clip);
const std::string& ButtonClickSound();
const std::string& DragButtonClickSound();
void PlayButtonClick();      // called by the widgets
void PlayDragButtonClick();

bool IsSoundOn();
void SetSoundOn(bool on);
bool IsMusicOn();
void SetMusicOn(bool on);

// Read-back.
inline constexpr std::size_t kKeptSounds = 512;
const std::vector<PlayedSound>& Played();  // one-shot and click sounds, in order
void ClearPlayed();
const std::optional<MusicState>& Music();  // the chosen music, heard or not
bool MusicAudible();

void Reset();

}  // namespace SoundService
