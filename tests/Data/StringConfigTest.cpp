/*
 * Covers the text table and what depends on the language: duration texts, look-ups by key, the
 * choice of language, names of orders and result codes, and the font. The table holds the columns
 * side by side, and SettStringValue picks the one that look-ups read, so a switch needs no reload.
 * The stored choice lives in PrefsStore and the device language in AppEnvironment; the fixture
 * sets both before each test.
 */
#include "Data/StringConfig.h"

#include <gtest/gtest.h>

#include "Data/DataFixture.h"
#include "Data/ErrorCode.h"
#include "Data/OrderListInfo.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/PrefsStore.h"

namespace {

using StringConfigTest = DemoDataTest;

// Holds the odd cases on purpose: a text using "{0}" twice, a key without an English column and a
// key that appears twice.
constexpr const char* kTable = R"json([
  {"strkey": "cd_time_sec", "chinese": "{0}秒", "english": "{0}s"},
  {"strkey": "cd_time_min_sec", "chinese": "{0}分{1}秒", "english": "{0}m {1}s"},
  {"strkey": "cd_time_hour_min", "chinese": "{0}小时{1}分", "english": "{0}h {1}m"},
  {"strkey": "cd_time_day_hour", "chinese": "{0}天{1}小时", "english": "{0}d {1}h ({0})"},
  {"strkey": "only_chinese", "chinese": "中"},
  {"strkey": "dup", "chinese": "旧", "english": "old"},
  {"strkey": "dup", "chinese": "新", "english": "new"}
])json";

// A duration shows its two largest units and cuts off the rest: 86399 seconds is 23h 59m 59s and
// prints "23h 59m". 90000 is 86400 + 3600, so one day and one hour.
TEST_F(StringConfigTest, DurationTextInBothLanguages) {
    ASSERT_TRUE(StringConfig::LoadText(kTable));
    struct Case {
        std::int64_t seconds;
        const char* english;
        const char* chinese;
    } cases[] = {
        {0, "0s", "0秒"},
        {59, "59s", "59秒"},
        {60, "1m ", "1分"},  // 0 seconds: only the part before "{1}"
        {61, "1m 1s", "1分1秒"},
        {3599, "59m 59s", "59分59秒"},
        {3600, "1h 0m", "1小时0分"},  // minutes shown even when 0
        {86399, "23h 59m", "23小时59分"},
        {86400, "1d ", "1天"},
        {90000, "1d 1h (1)", "1天1小时"},  // every "{0}" is replaced
        {-30, "0s", "0秒"},                // a passed deadline shows no time left
    };
    for (const auto& c : cases) {
        StringConfig::SettStringValue(StringConfig::English);
        EXPECT_EQ(StringConfig::GetCDTimeStr(c.seconds), c.english) << c.seconds;
        StringConfig::SettStringValue(StringConfig::Chinese);
        EXPECT_EQ(StringConfig::GetCDTimeStr(c.seconds), c.chinese) << c.seconds;
    }
}

TEST_F(StringConfigTest, LookUpsFollowTheCurrentColumn) {
    ASSERT_TRUE(StringConfig::LoadText(kTable));
    StringConfig::SettStringValue(StringConfig::Chinese);
    EXPECT_EQ(StringConfig::GetStringByKey("dup"), "新");  // a later record of a key wins
    EXPECT_EQ(StringConfig::GetStringByKey("only_chinese"), "中");
    EXPECT_TRUE(StringConfig::SettStringValue(StringConfig::English));
    EXPECT_EQ(StringConfig::GetStringByKey("dup"), "new");
    EXPECT_EQ(StringConfig::GetStringByKey("only_chinese"), "");  // no such column
    EXPECT_EQ(StringConfig::GetStringByKey("no_such_key"), "");
    // A missing key returns the same empty text as a missing column, but it also logs a warning,
    // which the capture started in SetUp makes visible.
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "no_such_key"));
    // An unknown column is refused and the current one stays in use.
    EXPECT_FALSE(StringConfig::SettStringValue("klingon"));
    EXPECT_EQ(StringConfig::GetLanguage(), StringConfig::English);
}

TEST_F(StringConfigTest, LanguageFromTheStoredChoiceOrTheDevice) {
    struct Case {
        const char* stored;
        const char* device;
        const char* column;
        const char* storedAfter;
    } cases[] = {
        {"", "ChineseTraditional", "chinese", "chinese"},
        {"", "ChineseSimplified", "chinese", "chinese"},
        {"", "Chinese", "chinese", "chinese"},
        {"", "French", "english", "english"},
        {"english", "ChineseSimplified", "english", "english"},  // the device is not consulted
        {"chinese", "English", "chinese", "chinese"},
        {"Klingon", "ChineseSimplified", "chinese", "chinese"},  // a damaged value is chosen again
    };
    for (const auto& c : cases) {
        StringConfig::WriteStoredLanguage(c.stored);
        SetDeviceLanguage(c.device);
        // A valid stored value decides by itself; otherwise the device language does, with English
        // for anything not Chinese. The result is written back, so "Klingon" on a Chinese device
        // ends up stored as "chinese".
        StringConfig::ChooseLanguage();
        EXPECT_EQ(StringConfig::GetLanguage(), c.column) << c.stored << "/" << c.device;
        EXPECT_EQ(PrefsStore::GetString("Language"), c.storedAfter) << c.stored << "/" << c.device;
    }
    // The choice is on the device: a fresh store on the same file still holds it.
    PrefsStore::Close();
    // The last case left "chinese" in the file, so reading it after reopening shows that the value
    // was saved and not just held in memory.
    ASSERT_TRUE(PrefsStore::Open((root / "prefs.db").string()));
    EXPECT_EQ(StringConfig::ReadStoredLanguage(), "chinese");
}

// The documents are loaded once and the language is switched afterwards, so a text resolved at
// load time would fail here.
TEST_F(StringConfigTest, ResultCodeAndOrderTextsFollowTheLanguageAtTheCall) {
    LoadAllNow();
    StringConfig::SettStringValue(StringConfig::English);
    EXPECT_EQ(ErrorCode::GetInfoById(203), "Not enough materials.");
    StringConfig::SettStringValue(StringConfig::Chinese);
    EXPECT_EQ(ErrorCode::GetInfoById(203), "材料不足。");
    EXPECT_EQ(ErrorCode::GetInfoById(999), "");
    // An unknown order gives nullopt, while an unknown result code gives an empty text.
    EXPECT_EQ(OrderListInfo::GetNameById(4242), std::nullopt);
    EXPECT_EQ(OrderListInfo::GetNameById(5001), std::optional<std::string>("早餐订单"));
}

TEST_F(StringConfigTest, FontLoadsAndAnnouncesTextReadyEachTime) {
    int ready = 0;
    EventHub::Subscription sub("15", [&](const EventArgs&) { ++ready; });
    TextUtils::InitFont();
    EXPECT_EQ(ready, 0);  // arrives on a later pass
    HostLoop::StepFrames(1);
    EXPECT_EQ(ready, 1);
    ASSERT_TRUE(TextUtils::CurrentFont());
    // Outside debug mode this is Font_CH although the fixture's device language is English. The
    // loop below shows debug mode choosing by device language.
    EXPECT_EQ(TextUtils::CurrentFont()->name, "Font_CH");

    // In debug mode assets arrive during the call, so the font can be checked without stepping the
    // host loop.
    AssetLoader::SetDebug(true);
    for (auto [lang, font] : std::vector<std::pair<const char*, const char*>>{
             {"English", "Font_EN"}, {"ChineseSimplified", "Font_CH"}, {"ChineseTraditional", "Font_FT"}}) {
        SetDeviceLanguage(lang);
        TextUtils::InitFont();
        ASSERT_TRUE(TextUtils::CurrentFont()) << lang;
        EXPECT_EQ(TextUtils::CurrentFont()->name, font);
    }
    SetDeviceLanguage("German");
    TextUtils::InitFont();  // no font for that language, but text is still announced
    // Font_FT from the last round of the loop must not linger when no font matches.
    EXPECT_FALSE(TextUtils::CurrentFont());
    // One announcement from the first load, three from the loop and one for German.
    EXPECT_EQ(ready, 5);
}

}  // namespace
