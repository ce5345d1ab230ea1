/*
 * Maps text keys to their Chinese and English texts and serves the column named by m_language. A
 * load replaces the records, then picks the language, then moves the init index on and broadcasts
 * the text-ready event. Look-ups share the record map, the current language and the set of keys
 * already warned about. The duration texts are built on the same look-ups, by filling placeholders
 * in templates.
 */
#include "Data/StringConfig.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "Common/functions.h"
#include "Data/TableLoad.h"
#include "platform/AppEnvironment.h"
#include "platform/EventHub.h"
#include "platform/PrefsStore.h"

namespace StringConfig {
namespace {

constexpr std::string_view kTable = "stringconfig";
constexpr std::string_view kTextInit = "15";  // text-ready event key
constexpr std::string_view kLanguageKey = "Language";

// The transparent hash, together with std::equal_to<>, lets find() take a string_view without
// building a std::string. Both key types hash through string_view, so equal texts get equal
// hashes.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::unordered_map<std::string, StringRecord, Hash, std::equal_to<>> m_records;
std::string m_language = std::string(English);
std::unordered_set<std::string, Hash, std::equal_to<>> m_warned;
// GetStringByKey returns a reference, so the empty result needs an object that outlives the call.
const std::string kEmpty;

void Read(JsonReader::RecordReader& r) {
    auto key = r.Text("strkey");
    if (!key) return TableLoad::SkipRecord(r, "strkey");
    StringRecord rec;
    rec.strkey = *key;
    // Read without a default, so a missing column stays absent; GetStringByKey then gives ""
    // without a warning.
    rec.chinese = r.Text("chinese");
    rec.english = r.Text("english");
    m_records.insert_or_assign(*key, std::move(rec));  // a later record of a key replaces it
}

bool IsLanguage(std::string_view v) { return v == Chinese || v == English; }

}  // namespace

std::string ReadStoredLanguage() { return PrefsStore::GetString(kLanguageKey, ""); }

bool WriteStoredLanguage(std::string_view language) {
    if (language.empty()) return PrefsStore::DeleteKey(kLanguageKey);
    return PrefsStore::SetString(kLanguageKey, language);
}

// Leaves m_language alone: reloading the texts does not by itself change the language. Forgetting
// the warned keys lets a key still missing from the new table be logged again.
void Clear() {
    m_records.clear();
    m_warned.clear();
}

bool LoadText(std::string_view json) {
    Clear();
    std::size_t count = 0;
    // A size estimate that spares rehashing while the table fills: 8000 bytes of JSON reserve room
    // for 116 records. It affects speed only.
    m_records.reserve(json.size() / 80 + 16);
    return TableLoad::ForEachRecord(kTable, json, Read, &count);
}

bool IsChineseDeviceLanguage(std::string_view lang) {
    std::string lower(lang);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "chinese" || lower == "chinesesimplified" || lower == "chinesetraditional";
}

void ChooseLanguage() {
    std::string stored = ReadStoredLanguage();
    // The comparison is exact, so a stored "Chinese" with a capital letter also counts as no
    // language.
    if (!IsLanguage(stored)) {
        // Unset, or a value that names neither column (a damaged store): choose again from
        // the device language, and store the choice.
        if (!stored.empty()) logWarn("stored language \"" + stored + "\" is not a language; choosing again");
        stored = std::string(IsChineseDeviceLanguage(AppEnvironment::Get().deviceLanguage) ? Chinese : English);
        WriteStoredLanguage(stored);
    }
    m_language = stored;
}

void InitAllInfo() { DataCtrl::LoadData("data_string", kTable, PraseAllStringInfo); }

void PraseAllStringInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    // The language has to be settled before the broadcast, or listeners would fetch their texts
    // from the previous column.
    ChooseLanguage();
    DataCtrl::IncreaseInitIndex();
    EventHub::Broadcast(kTextInit);
}

const StringRecord* GetRecord(std::string_view key) {
    auto it = m_records.find(key);
    return it == m_records.end() ? nullptr : &it->second;
}

bool HasKey(std::string_view key) { return GetRecord(key) != nullptr; }
std::size_t Count() { return m_records.size(); }

const std::string& GetStringByKey(std::string_view key) {
    const StringRecord* rec = GetRecord(key);
    if (!rec) {
        // insert() reports true only for a key not yet in the set, which limits the log to one
        // line per key until Clear.
        if (m_warned.insert(std::string(key)).second) logWarn("text key \"" + std::string(key) + "\" is missing");
        return kEmpty;
    }
    const auto& column = m_language == Chinese ? rec->chinese : rec->english;
    return column ? *column : kEmpty;
}

bool SettStringValue(std::string_view language) {
    // This check and ChooseLanguage keep m_language at one of the two column names; GetStringByKey
    // relies on that when it treats everything but Chinese as English.
    if (!IsLanguage(language)) {
        logWarn("language \"" + std::string(language) + "\" refused");
        return false;
    }
    m_language = std::string(language);
    return true;
}

// The view refers to m_language itself, so copy it if it must survive a language switch.
std::string_view GetLanguage() { return m_language; }

std::string ReplaceAll(std::string text, std::string_view placeholder, std::string_view value) {
    if (placeholder.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(placeholder, pos)) != std::string::npos) {
        text.replace(pos, placeholder.size(), value);
        // Continues behind the inserted value, so a value that contains the placeholder is not
        // replaced again and the loop ends.
        pos += value.size();
    }
    return text;
}

namespace {
// The part of a template before its first "{1}" (all of it when it has none).
std::string BeforeSecond(const std::string& text) {
    std::size_t pos = text.find("{1}");
    return pos == std::string::npos ? text : text.substr(0, pos);
}
}  // namespace

// Both units are cut off, not rounded: 3725 seconds give 1 hour and 2 minutes, and the last 5
// seconds are not shown.
std::string GetCDTimeStr(std::int64_t s) {
    if (s < 0) s = 0;  // a deadline already passed shows as no time left
    if (s < 60) return ReplaceAll(GetStringByKey("cd_time_sec"), "{0}", std::to_string(s));
    if (s < 3600) {
        std::int64_t minutes = s / 60, seconds = s % 60;
        const std::string& t = GetStringByKey("cd_time_min_sec");
        // 120 seconds fill only the part before "{1}" with 2, which drops the seconds and the
        // wording after them.
        if (seconds == 0) return ReplaceAll(BeforeSecond(t), "{0}", std::to_string(minutes));
        return ReplaceAll(ReplaceAll(t, "{0}", std::to_string(minutes)), "{1}", std::to_string(seconds));
    }
    if (s < 86400) {
        std::int64_t hours = s / 3600, minutes = (s % 3600) / 60;
        // Zero minutes are written out here, unlike zero seconds and zero hours in the other
        // branches: 7200 seconds fill in 2 and 0.
        return ReplaceAll(ReplaceAll(GetStringByKey("cd_time_hour_min"), "{0}", std::to_string(hours)), "{1}",
                          std::to_string(minutes));
    }
    std::int64_t days = s / 86400, hours = (s % 86400) / 3600;
    const std::string& t = GetStringByKey("cd_time_day_hour");
    if (hours == 0) return ReplaceAll(BeforeSecond(t), "{0}", std::to_string(days));
    return ReplaceAll(ReplaceAll(t, "{0}", std::to_string(days)), "{1}", std::to_string(hours));
}

}  // namespace StringConfig
