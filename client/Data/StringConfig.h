#pragma once
// The text table (document "stringconfig" of bundle "data_string"): every visible text is a
// key with a Chinese and an English text. The language column is chosen once when the table
// loads: the device key "Language" when it holds "chinese" or "english", otherwise the device
// language (Chinese variants give "chinese", any other "english"), which is then stored.
// When the table has loaded it broadcasts the text-ready event "15".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Controller/DataCtrl.h"

struct StringRecord {
    std::string strkey;
    std::optional<std::string> chinese;
    std::optional<std::string> english;
};

namespace StringConfig {

inline constexpr std::string_view Chinese = "chinese";
inline constexpr std::string_view English = "english";

void InitAllInfo();                                      // loads "stringconfig"
void PraseAllStringInfo(const DataCtrl::Assets& assets);  // stores, picks the language, chain, "15"
// Stores the records of a JSON text (replacing the table); false when it is no valid JSON.
bool LoadText(std::string_view json);
void Clear();

// The key's text in the current language; "" for a key the table lacks (logged once per key)
// or a record without that column. The reference stays valid until the table is replaced.
const std::string& GetStringByKey(std::string_view key);
bool HasKey(std::string_view key);
const StringRecord* GetRecord(std::string_view key);
std::size_t Count();

// Switches the column for later look-ups; refuses anything but "chinese" and "english".
// The caller stores the choice under "Language" itself.
bool SettStringValue(std::string_view language);
std::string_view GetLanguage();
// Chooses the column from the stored choice or the device language (done by the table's
// load; public for the settings screen and tests).
void ChooseLanguage();
// The persisted choice under the device key "Language" of the PrefsStore ("" when unset),
// and writing it ("" removes it).
std::string ReadStoredLanguage();
bool WriteStoredLanguage(std::string_view language);
// True for the device language values of Chinese, simplified and traditional Chinese.
bool IsChineseDeviceLanguage(std::string_view deviceLanguage);

// A duration as text: below a minute "cd_time_sec", below an hour "cd_time_min_sec", below a
// day "cd_time_hour_min", else "cd_time_day_hour", "{0}" and "{1}" filled with the two units
// (with 0 seconds or 0 hours only the part before "{1}"). Negative durations read as 0.
std::string GetCDTimeStr(std::int64_t seconds);

// Replaces every occurrence of `placeholder` in `text` with `value`.
std::string ReplaceAll(std::string text, std::string_view placeholder, std::string_view value);

}  // namespace StringConfig
