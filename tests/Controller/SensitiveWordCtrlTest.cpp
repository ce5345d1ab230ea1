/*
 * Checks how a '|'-separated word list is turned into plain byte patterns and how a text is masked
 * with them, each occurrence becoming "**". A table covers small hand-written lists, a random test
 * compares the filter with a simple reference, and the last group loads the list as an asset,
 * which takes effect only after frames are stepped. The list is static state shared between tests,
 * so each one ends with Reset; a list left behind would change what the next test sees.
 */
#include "Controller/SensitiveWordCtrl.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/PlatformLog.h"

namespace {

struct FilterCase {
    // Becomes the suffix of the test name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Raw list: it is split at '|', then each entry loses its first and last byte whatever they
    // are, so 'bad' gives bad and a bare ab gives nothing.
    std::string list;
    std::string text;
    // True only when masking altered the text; a match that rewrites "**" as "**" leaves it false.
    bool found;
    std::string masked;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// object, whose strings may hold NUL bytes or invalid UTF-8.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class SensitiveWordFilter : public ::testing::TestWithParam<FilterCase> {
protected:
    void TearDown() override { SensitiveWordCtrl::Reset(); }
};

TEST_P(SensitiveWordFilter, MasksEntriesAsPlainText) {
    const FilterCase& c = GetParam();
    SensitiveWordCtrl::SetWordList(c.list);
    const auto r = SensitiveWordCtrl::IsStFilter(c.text);
    EXPECT_EQ(r.found, c.found);
    // Stops the test here if there is no value, since the next line dereferences the optional. A
    // non-empty text comes back even when nothing matched.
    ASSERT_TRUE(r.text.has_value());
    EXPECT_EQ(*r.text, c.masked);
}

// Entries apply in list order, each to the result of the one before: with 'ab'|'**c' the text abc
// becomes **c and then **. With 'abc'|'bcd' the text abcd becomes **d, which no longer holds bcd.
// Strings with NUL bytes pass an explicit length because construction from a bare literal would
// stop at the first NUL. "\xff\xfe" is split from "bad" because b, a and d are hex digits and
// would extend the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, SensitiveWordFilter,
    ::testing::Values(
        FilterCase{"plain", "'bad'|'evil'", "a bad and evil day", true, "a ** and ** day"},
        FilterCase{"no_word", "'bad'", "a good day", false, "a good day"},
        FilterCase{"every_occurrence", "'ab'", "abxab", true, "**x**"},
        FilterCase{"left_to_right_no_overlap", "'aa'", "aaaaa", true, "****a"},
        FilterCase{"overlapping_entries_first_wins", "'abc'|'bcd'", "abcd", true, "**d"},
        FilterCase{"later_entry_meets_mask", "'ab'|'**c'", "abc", true, "**"},
        FilterCase{"dot_is_literal", "'a.b'", "axb a.b", true, "axb **"},
        FilterCase{"bracket_becomes_literal_star", "'a(b'", "aab ab a*b", true, "aab ab **"},
        FilterCase{"class_and_anchor_chars_literal", "'%d+'|'^x$'", "123 ^x$ %d+", true, "123 ** **"},
        FilterCase{"longer_than_text_not_tried", "'abcd'", "abc", false, "abc"},
        FilterCase{"short_entries_mask_nothing", "ab|''|x||", "abc", false, "abc"},
        FilterCase{"mask_entry_over_mask_changes_nothing", "'*)'", "a**b", false, "a**b"},
        FilterCase{"invalid_utf8_text", "'bad'", std::string("\xff\xfe" "bad\xc0", 6), true,
                   std::string("\xff\xfe**\xc0", 5)},
        FilterCase{"nul_bytes", "'bad'", std::string("b\0bad\0", 6), true, std::string("b\0**\0", 5)},
        FilterCase{"utf8_word", "'\xe5\x9d\x8f'", "\xe5\xa5\xbd\xe5\x9d\x8f", true, "\xe5\xa5\xbd**"},
        // A byte-order mark and the line ends at the end of the asset belong to no entry.
        FilterCase{"bom_and_line_end", "\xEF\xBB\xBF'bad'|'evil'\r\n", "bad evil", true, "** **"},
        FilterCase{"line_end_inside_kept", "'bad'|'ev\nil'|'x y'\n\n", "bad ev\nil x y", true, "** ** **"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SensitiveWordCtrl, EmptyTextGivesNothingAndAnUnloadedListChangesNothing) {
    SensitiveWordCtrl::Reset();
    const auto empty = SensitiveWordCtrl::IsStFilter("");
    EXPECT_FALSE(empty.found);
    // An empty text yields no value at all, unlike a non-empty text without a match, which comes
    // back unchanged.
    EXPECT_FALSE(empty.text.has_value());

    const auto before = SensitiveWordCtrl::IsStFilter("bad words");
    EXPECT_FALSE(before.found);
    EXPECT_EQ(before.text, "bad words");

    SensitiveWordCtrl::SetWordList("'bad'");
    EXPECT_TRUE(SensitiveWordCtrl::IsStFilter("bad words").found);
    SensitiveWordCtrl::SetWordList("'words'");  // a load replaces the whole list
    EXPECT_EQ(SensitiveWordCtrl::IsStFilter("bad words").text, "bad **");
    SensitiveWordCtrl::Reset();
}

TEST(SensitiveWordCtrl, PreparationSkipsUselessEntriesAndNamesTheirPosition) {
    PlatformLog::StartCapture();
    PlatformLog::SetEcho(false);
    // 2: two bytes; 3: only brackets; 4: a three-byte character without delimiters loses its
    // lead and last byte, leaving a lone continuation byte.
    SensitiveWordCtrl::SetWordList("'ok'|ab|[()]|\xe5\x9d\x8f|<x\\y>");
    // Positions in the warnings count from 1 and include skipped entries: ok is entry 1 and x\y is
    // entry 5, kept as x*y because the backslash turns into a star.
    EXPECT_EQ(SensitiveWordCtrl::Patterns(), (std::vector<std::string>{"ok", "x*y"}));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "entry 2"));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "entry 3"));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "entry 4"));
    // The lone continuation byte would otherwise have cut this character in half.
    EXPECT_FALSE(SensitiveWordCtrl::IsStFilter("\xe5\x9d\x8f").found);
    PlatformLog::StopCapture();
    PlatformLog::SetEcho(true);
    SensitiveWordCtrl::Reset();
}

// Reference: the entries applied one by one with a plain search, as the filter defines it.
std::pair<bool, std::string> NaiveFilter(const std::vector<std::string>& patterns, std::string text) {
    bool found = false;
    for (const std::string& p : patterns) {
        std::string out;
        std::size_t from = 0, pos;
        // Patterns must be non-empty: for an empty one, find would return from again, from would
        // not advance and the loop would never end.
        while ((pos = text.find(p, from)) != std::string::npos) {
            out += text.substr(from, pos - from) + "**";
            // Resuming behind the match keeps occurrences from overlapping: aa in aaaaa matches at
            // 0 and 2, and the last a stays.
            from = pos + p.size();
        }
        out += text.substr(from);
        // Compares contents instead of noting a match, because the pattern ** does occur in a**b
        // yet changes nothing.
        if (out != text) found = true;
        text = out;
    }
    return {found, text};
}

// Short texts take the scan over the original text; long texts over two letters hold more
// occurrences than the scan keeps and take the entry-by-entry way. Both must agree with it.
TEST(SensitiveWordCtrl, AgreesWithEntryByEntryMaskingOnRandomListsAndTexts) {
    // The fixed seed gives the same lists and texts on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(7);
    auto word = [&](const std::string& alphabet, std::size_t maxLen) {
        std::string w;
        // At least one character, so neither an entry nor a text is ever empty and the result can
        // be dereferenced below.
        const std::size_t len = 1 + rng() % maxLen;
        for (std::size_t i = 0; i < len; ++i) w += alphabet[rng() % alphabet.size()];
        return w;
    };
    for (int round = 0; round < 500; ++round) {
        const bool dense = round % 5 == 4;
        // Both alphabets contain the star so that entries can match masks left by earlier ones.
        // Neither contains '|' or a bracket, which would split or alter an entry.
        const std::string alphabet = dense ? "a*" : "ab*c";
        std::string list;
        const int entries = 1 + static_cast<int>(rng() % (dense ? 24 : 8));
        for (int e = 0; e < entries; ++e) {
            // In dense rounds the odd entries are runs of 1 to 30 letters a, which match all along
            // the 1500 letters a that open the text.
            const std::string w = dense && e % 2 ? std::string(1 + rng() % 30, 'a') : word(alphabet, dense ? 12 : 4);
            list += (e ? "|<" : "<") + w + ">";
        }
        SensitiveWordCtrl::SetWordList(list);
        const std::string text = dense ? std::string(1500, 'a') + word(alphabet, 40) : word(alphabet, 30);
        // The patterns are taken from the controller after its own parsing, so this compares
        // masking alone.
        const auto expected = NaiveFilter(SensitiveWordCtrl::Patterns(), text);
        const auto got = SensitiveWordCtrl::IsStFilter(text);
        ASSERT_EQ(got.found, expected.first) << list << " / " << text;
        ASSERT_EQ(*got.text, expected.second) << list << " / " << text;
    }
    SensitiveWordCtrl::Reset();
}

TEST(SensitiveWordCtrl, LongTextWithManyEntries) {
    std::string list;
    // The closing z keeps a word from matching inside a longer one: w12 occurs in w123z, but w12z
    // does not.
    for (int i = 0; i < 3000; ++i) list += (i ? "|'w" : "'w") + std::to_string(i) + "z'";
    list += "|'a'";
    SensitiveWordCtrl::SetWordList(list);
    std::string text;
    // 20000 rounds over 5000 numbers put each word in four times, along with 80000 letters a.
    for (int i = 0; i < 20000; ++i) text += "aaaa w" + std::to_string(i % 5000) + "z ";
    const auto r = SensitiveWordCtrl::IsStFilter(text);
    ASSERT_TRUE(r.found);
    // Words 0..2999 are masked, 3000..4999 are not; every "a" became a mask.
    EXPECT_EQ(r.text->find("w1234z"), std::string::npos);
    EXPECT_NE(r.text->find("w4321z"), std::string::npos);
    EXPECT_EQ(r.text->find('a'), std::string::npos);
    SensitiveWordCtrl::Reset();
}

}  // namespace

#include "Support/AssetFixture.h"
#include "platform/HostLoop.h"

namespace {

class SensitiveWordLoad : public AssetFixture {
protected:
    void TearDown() override {
        SensitiveWordCtrl::Reset();
        AssetFixture::TearDown();
    }
};

TEST_F(SensitiveWordLoad, ListLoadsAfterTheCallAndEachLoadReplacesIt) {
    WriteAsset("data_common/TORVANEX.txt", "'scam'|'hack(er)'");
    SensitiveWordCtrl::InitSensitiveWord();
    EXPECT_FALSE(SensitiveWordCtrl::IsStFilter("a scam").found);  // not loaded yet: unchanged
    // The load completes while frames are stepped, which is why the check above still ran without
    // a list.
    HostLoop::StepFrames(2);
    EXPECT_EQ(SensitiveWordCtrl::IsStFilter("a scam, hack*er*").text, "a **, **");  // ")" became "*" too

    WriteAsset("data_common/TORVANEX.txt", "'spam'");
    SensitiveWordCtrl::InitSensitiveWord();  // after a reconnect
    HostLoop::StepFrames(2);
    EXPECT_EQ(SensitiveWordCtrl::IsStFilter("a scam, spam").text, "a scam, **");
}

}  // namespace
