/*
 * Loads the sounds of the table, counts the answers, and once all are in hands out the button
 * sounds and starts the music. InitSound requests the table; OnTable parses it, fixes the total
 * and requests each clip; each answer ends in OnClip, and the one that brings the count up to the
 * total runs OnAllLoaded. The state sits in one Instance behind a global pointer, so the load
 * callbacks check that it still exists and that the generation is the one their load started with.
 */
#include "Controller/SoundCtrl.h"

#include <map>
#include <memory>
#include <string>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Utils/JsonReader.h"
#include "View/MainMenu.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/SoundService.h"

namespace SoundCtrl {
namespace {

struct SoundRecord {
    std::string name;  // the clip's asset name and the name it is played by
    std::string type;  // the bundle of the clip
};

struct Instance {
    std::map<std::string, SoundRecord, std::less<>> allSoundsData;
    // Holds only clips that were read; one that failed is counted in loadcount but is missing
    // here, so PlayMusic ignores its name.
    std::map<std::string, AssetLoader::Asset, std::less<>> allSoundsClip;
    std::size_t loadcount = 0;
    std::size_t datacount = 0;
    bool allLoaded = false;
};

constexpr std::string_view kTable = "sound";
std::unique_ptr<Instance> m_instance;
// Raised by Reset. A load begun at generation 0 that answers after a Reset finds 1 here and is
// dropped, even if InitSound has made a new instance by then.
std::uint64_t m_generation = 0;

void OnAllLoaded() {
    m_instance->allLoaded = true;
    SoundService::SetButtonClickSound("sound_uiclick");
    SoundService::SetDragButtonClickSound("sound_selectitem");
    log("SoundCtrl: " + std::to_string(m_instance->datacount) + " sounds loaded");
    PlayBgMusic();
}

void OnClip(const std::string& name, const AssetLoader::Asset* clip) {
    // Once allLoaded is set, a late or repeated answer must not count again or start the music a
    // second time.
    if (!m_instance || m_instance->allLoaded) return;
    if (clip) {
        if (!m_instance->allSoundsClip.insert_or_assign(name, *clip).second) return;  // already counted
    } else {
        // A clip that cannot be read counts as arrived, so one bad file does not silence the game.
        logWarn("SoundCtrl: clip " + name + " could not be loaded");
    }
    ++m_instance->loadcount;
    if (m_instance->loadcount == m_instance->datacount) OnAllLoaded();
}

void OnTable(const DataCtrl::Assets& assets) {
    if (!m_instance || assets.empty() || !assets.front().bytes) return;
    const std::string table(kTable);
    JsonReader::Document doc;
    if (!doc.Parse(*assets.front().bytes) || !doc.Root().IsArray()) {
        DataCtrl::ReportProblem(table, doc.Error().empty() ? "expected an array of sounds" : doc.Error());
        return;
    }
    auto& data = m_instance->allSoundsData;
    doc.Root().ForEach([&](std::size_t index, JsonReader::Value v) {
        JsonReader::RecordReader r(v, table, index, [&](const std::string& p) { DataCtrl::ReportProblem(table, p); });
        SoundRecord rec{r.Text("name", ""), r.Text("type", "")};
        if (rec.name.empty() || rec.type.empty()) {
            DataCtrl::ReportProblem(table, table + "[" + std::to_string(index) + "]: a sound needs a name and a type");
            return;
        }
        // emplace keeps the first record of a name: three records of which two share a name leave
        // two entries, so datacount is 2 and two answers are awaited.
        if (!data.emplace(rec.name, rec).second)
            logWarn("SoundCtrl: " + table + "[" + std::to_string(index) + "]: sound " + rec.name + " named twice");
    });
    // Must be set before the first clip is requested: in debug mode OnClip runs inside the loop
    // below and compares loadcount with it.
    m_instance->datacount = data.size();
    log("SoundCtrl: sound table loaded, " + std::to_string(data.size()) + " sounds");
    if (data.empty()) return;

    // Copy the names first: in debug mode the clips arrive inside this loop.
    std::vector<SoundRecord> records;
    for (const auto& [name, rec] : data) records.push_back(rec);
    const std::uint64_t gen = m_generation;
    for (const auto& rec : records) {
        if (AssetLoader::IsDebug()) {
            auto clip = AssetLoader::LoadLocal(AssetLoader::AssetKind::Sound, "Sound/" + rec.type + "/" + rec.name);
            OnClip(rec.name, clip ? &*clip : nullptr);
            continue;
        }
        if (!AssetLoader::Exists(AssetLoader::AssetKind::Sound, rec.type, rec.name)) {
            OnClip(rec.name, nullptr);  // refused or missing: the loader would never answer
            continue;
        }
        AssetLoader::Load(AssetLoader::AssetKind::Sound, rec.type, rec.name,
                          [gen, name = rec.name](const std::vector<AssetLoader::Asset>& clips) {
                              if (gen != m_generation) return;
                              OnClip(name, clips.empty() ? nullptr : &clips.front());
                          });
    }
}

// The condition is tested before the first wait, so music switched on after the opening has ended
// starts without a wait here.
Coroutine BgMusic() {
    while (!MainMenu::GetClouldStop()) co_await WaitSeconds(0.1);
    SoundService::PlayMusic("sound_music", 0.3f, true, true);
}

}  // namespace

void InitSound() {
    if (m_instance) return;  // the clips stay loaded for the run
    m_instance = std::make_unique<Instance>();
    log("SoundCtrl: loading the sound table");
    const std::uint64_t gen = m_generation;
    DataCtrl::LoadData("data_common", kTable, [gen](const DataCtrl::Assets& assets) {
        if (gen == m_generation) OnTable(assets);
    });
}

void PlayMusic(std::string_view clipName) {
    if (!m_instance || !m_instance->allSoundsClip.contains(clipName)) return;
    SoundService::PlaySound(clipName, 1.0f, false, nullptr);
}

// The address of m_instance serves as the owner key. It stays the same whatever the pointer holds,
// so Reset can stop the coroutine by it.
void PlayBgMusic() { CoroutineRunner::Start(&m_instance, BgMusic()); }

bool HasInstance() { return m_instance != nullptr; }
std::size_t DataCount() { return m_instance ? m_instance->datacount : 0; }
std::size_t LoadCount() { return m_instance ? m_instance->loadcount : 0; }

void Reset() {
    ++m_generation;
    CoroutineRunner::StopOwner(&m_instance);
    m_instance.reset();
}

}  // namespace SoundCtrl
