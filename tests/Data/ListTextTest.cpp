/*
 * Checks the ListText parsers, which turn texts split by ";" and "|" into typed lists, and the
 * arithmetic that prices a waiting time from such a list. The functions work on their arguments
 * alone, so plain TESTs without a fixture are enough. Most cases sit in tables, and several
 * parsers report the entries they had to skip through an optional counter.
 */
#include "Data/ListText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// present and entries are separate because a missing list differs from an empty one: "0" gives no
// list at all, while "10001|x" gives a list whose one entry was dropped.
struct ConsumeCase {
    const char* text;
    bool present;
    ConsumeList entries;
    int dropped;
};

TEST(ListText, ConsumeListCases) {
    const ConsumeCase cases[] = {
        {"", false, {}, 0},
        {"0", false, {}, 0},
        {" 0|0 ", false, {}, 0},
        {"10002|500", true, {{10002, 500, true}}, 0},
        {"10002|500;3101001|2", true, {{10002, 500, true}, {3101001, 2, true}}, 0},
        {"10002|0", true, {{10002, 0, true}}, 0},
        {"10002|500;", true, {{10002, 500, true}}, 0},          // trailing separator
        {"10002", true, {{10002, 0, false}}, 0},                 // no count
        {"abc|5;10001|3", true, {{10001, 3, true}}, 1},          // id not a number
        {"10001|x", true, {}, 1},                                // count not a number
        {"10001|2.5", true, {}, 1},                              // no fractional counts
        {" 10001 | 7 ", true, {{10001, 7, true}}, 0},            // blanks around pieces
    };
    for (const auto& c : cases) {
        // A fresh counter per case keeps the drops of one text out of the figure for the next.
        int dropped = 0;
        auto list = ListText::ParseConsumeList(c.text, &dropped);
        EXPECT_EQ(list.has_value(), c.present) << c.text;
        if (list) {
            EXPECT_EQ(*list, c.entries) << c.text;
        }
        EXPECT_EQ(dropped, c.dropped) << c.text;
    }
}

// A reward list takes "0" and "0|0" as written, while consume and harvest lists read "0|0" as no
// list.
TEST(ListText, RewardListKeepsZeroEntriesAndVariantsUseTheirFields) {
    auto reward = ListText::ParseRewardList("0|0");
    ASSERT_TRUE(reward);
    EXPECT_EQ(*reward, (ConsumeList{{0, 0, true}}));
    EXPECT_FALSE(ListText::ParseRewardList(""));
    EXPECT_TRUE(ListText::ParseRewardList("0"));

    auto harvest = ListText::ParseHarvestItems("2201001|2;10003|1");
    ASSERT_TRUE(harvest);
    EXPECT_EQ(harvest->at(1), (HarvestItem{10003, 1, true}));
    EXPECT_FALSE(ListText::ParseHarvestItems("0|0"));

    auto storage = ListText::ParseStorageConsume("3106001|2;3106002|3");
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->at(1), (StorageMaterial{3106002, 3}));
}

// The wrong number of pieces and a piece that is not a number both cost the whole entry. The empty
// end after a trailing ";" is not counted as dropped.
TEST(ListText, OpenCountDropsPiecesThatAreNotTwoNumbers) {
    struct Case {
        const char* text;
        std::vector<OpenCount> want;
        int dropped;
    } cases[] = {
        {"", {}, 0},
        {"1|2", {{1, 2}}, 0},
        {"1|2;5|4;9", {{1, 2}, {5, 4}}, 1},
        {"1|2;5|4;", {{1, 2}, {5, 4}}, 0},
        {"1|2|3;x|4;5|4", {{5, 4}}, 2},
    };
    for (const auto& c : cases) {
        int dropped = 0;
        EXPECT_EQ(ListText::ParseOpenCount(c.text, &dropped), c.want) << c.text;
        EXPECT_EQ(dropped, c.dropped) << c.text;
    }
}

TEST(ListText, StagesNumbersNamesAndFlags) {
    EXPECT_EQ(ListText::ParseInts("60|120|300"), (std::vector<std::int64_t>{60, 120, 300}));
    // Unreadable pieces are removed here, so 300 moves from the fourth place to the second. This
    // parser does not suit lists read by position.
    EXPECT_EQ(ListText::ParseInts("60||x|300"), (std::vector<std::int64_t>{60, 300}));
    EXPECT_EQ(ListText::ParseTreeStages("10|20;30|40"),
              (std::vector<std::vector<std::int64_t>>{{10, 20}, {30, 40}, {30, 40}}));
    EXPECT_TRUE(ListText::ParseTreeStages("").empty());
    EXPECT_EQ(ListText::ParseTexts("a|b||c"), (std::vector<std::string>{"a", "b", "c"}));
    // A flag that cannot be read becomes false instead of vanishing, so later flags keep their
    // index.
    EXPECT_EQ(ListText::ParseFlags("1|0|x|1"), (std::vector<bool>{true, false, false, true}));
    EXPECT_TRUE(ListText::ParseFlags("").empty());
    // Here ";" separates levels and "&" joins the materials needed for one level.
    auto levels = ListText::ParseStorageLevels("3106001|1&3106002|2;3106001|3");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0], (std::vector<StorageMaterial>{{3106001, 1}, {3106002, 2}}));
}

TEST(ListText, SpeedUpPriceOverItsSegments) {
    auto segments = ListText::ParsePriceSegments("0|60|1|1;60|600|0.5|61");
    ASSERT_EQ(segments.size(), 2u);
    struct Case {
        double seconds;
        std::int64_t price;
    } cases[] = {
        {0, 0},            // at the first a: outside
        {1, 2},            // ceil(1/60 + 1)
        {30, 2},           // 0.5 minutes: ceil(1.5)
        {60, 2},           // one minute: 1 + 1
        {3600, 61},        // b of the first segment is included: 60 + 1
        {3601, 62},        // into the second: ceil(61 + tiny)
        {3660, 62},        // 61 minutes: 0.5 + 61 -> 62
        {36000, 331},      // 600 minutes: 540 x 0.5 + 61
        {36001, 0},        // beyond the last b
        {-5, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ListText::PriceForSeconds(segments, c.seconds), c.price) << c.seconds;
    // A price no whole number holds is never affordable.
    const auto huge = ListText::ParsePriceSegments("0|1e300|1e300|0");
    EXPECT_EQ(ListText::PriceForSeconds(huge, 1e6), std::numeric_limits<std::int64_t>::max());

    int dropped = 0;
    // The first entry has three fields and the second has no numbers, so "1|2|3|4" is the one that
    // remains.
    EXPECT_EQ(ListText::ParsePriceSegments("0|60|1;a|b|c|d;1|2|3|4", &dropped).size(), 1u);
    EXPECT_EQ(dropped, 2);
}

// A plain ceil would turn 3.0000000000000004 into 4 and charge one too many. A tiny excess such as
// 1e-10 is therefore ignored, while 0.001 still rounds up. Values outside the 64-bit range stop at
// its limits, and NaN gives the maximum, so a broken price does not come out as cheap.
TEST(ListText, RoundingUpKeepsAWholeNumberThatPickedUpABinaryFraction) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        double value;
        std::int64_t whole;
    } cases[] = {
        {2.0, 2},
        {0.1 * 3 * 10, 3},  // 3.0000000000000004
        {2.0000000001, 2},
        {2.001, 3},
        {0.0, 0},
        {-0.5, 0},
        {-2.5, -2},
        {1e19, kMax},
        {std::numeric_limits<double>::infinity(), kMax},
        {std::numeric_limits<double>::quiet_NaN(), kMax},
        {-1e19, kMin},
    };
    for (const Case& c : cases) EXPECT_EQ(ListText::CeilWhole(c.value), c.whole) << c.value;
}

}  // namespace
