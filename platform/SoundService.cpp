/*
 * Keeps sounds and music as records in file-level state instead of playing them. Both click
 * helpers go through PlaySound, so the sound switch and the length limit apply to them too, while
 * music is a single optional value that a later PlayMusic overwrites. The two switches act at
 * different points: sound off stops the recording, music off only changes what MusicAudible
 * answers.
 */
#include "platform/SoundService.h"

#include "platform/SceneGraph.h"

namespace SoundService {
namespace {
std::vector<PlayedSound> m_played;
std::optional<MusicState> m_music;
std::string m_buttonClip, m_dragClip;
bool m_soundOn = true;
bool m_musicOn = true;
}  // namespace

void PlaySound(std::string_view clip, float volume, bool loop, const SceneObject* source) {
    if (!m_soundOn || clip.empty()) return;
    // Only the latest are kept: the record is read back, and a long session plays without end.
    if (m_played.size() >= kKeptSounds) m_played.erase(m_played.begin(), m_played.end() - (kKeptSounds - 1));
    m_played.push_back({std::string(clip), volume, loop, source ? source->Name() : std::string()});
}

void PlayMusic(std::string_view clip, float volume, bool loop, bool flag) {
    // An empty clip leaves the chosen music as it is; StopMusic is the call that ends it.
    if (clip.empty()) return;
    m_music = MusicState{std::string(clip), volume, loop, flag};
}

void StopMusic() { m_music.reset(); }

void SetButtonClickSound(std::string_view clip) { m_buttonClip = clip; }
void SetDragButtonClickSound(std::string_view clip) { m_dragClip = clip; }
const std::string& ButtonClickSound() { return m_buttonClip; }
const std::string& DragButtonClickSound() { return m_dragClip; }
void PlayButtonClick() { PlaySound(m_buttonClip); }
void PlayDragButtonClick() { PlaySound(m_dragClip); }

bool IsSoundOn() { return m_soundOn; }
void SetSoundOn(bool on) { m_soundOn = on; }
bool IsMusicOn() { return m_musicOn; }
void SetMusicOn(bool on) { m_musicOn = on; }

const std::vector<PlayedSound>& Played() { return m_played; }
void ClearPlayed() { m_played.clear(); }
const std::optional<MusicState>& Music() { return m_music; }
bool MusicAudible() { return m_musicOn && m_music.has_value(); }

void Reset() {
    m_played.clear();
    m_music.reset();
    m_buttonClip.clear();
    m_dragClip.clear();
    m_soundOn = true;
    m_musicOn = true;
}

}  // namespace SoundService
