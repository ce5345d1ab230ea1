#pragma once
// The list texts of the configuration data, as pure functions.
//
// `ConsumeList` "id|count;id|count" is the form of costs, rewards and recipes: entries
// separated by ";", in each an item id and a count separated by "|". The other forms are the
// level|count open counts, "|"-separated numbers and names, the growth stages of crops and
// fruit trees, the speed-up price segments and the storage building's per-level materials.
//
// Pieces that are not numbers are dropped (an entry whose id is no number, a threshold that
// is no number); the parsers count what they dropped so that a loader can report it. Lists
// read by position (a workshop's slot prices, a fruit tree's counts per stage) keep a bad
// piece as an absent entry in its place instead, so entry n stays entry n.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An item amount of a cost, reward or recipe. An entry written without "|" has no count:
// `hasCount` is false and `count` reads 0.
struct ConsumeEntry {
    std::int64_t itemid = 0;
    std::int64_t count = 0;
    bool hasCount = true;
    bool operator==(const ConsumeEntry&) const = default;
};
using ConsumeList = std::vector<ConsumeEntry>;

// What one harvest yields (a building's `harvest_items`): the same text, entries {id, count}.
struct HarvestItem {
    std::int64_t id = 0;
    std::int64_t count = 0;
    bool hasCount = true;
    bool operator==(const HarvestItem&) const = default;
};

// A warehouse level's upgrade materials: entries {itemid, amount}.
struct StorageMaterial {
    std::int64_t itemid = 0;
    std::int64_t amount = 0;
    bool operator==(const StorageMaterial&) const = default;
};

// One step of a building's `open_count`: from level `openlv` on, `opencount` may be owned.
struct OpenCount {
    std::int64_t openlv = 0;
    std::int64_t opencount = 0;
    bool operator==(const OpenCount&) const = default;
};

// One segment of the speed-up price: minutes in (a, b], c diamonds per minute above a, d at a.
struct PriceSegment {
    double a = 0, b = 0, c = 0, d = 0;
    bool operator==(const PriceSegment&) const = default;
};

namespace ListText {

// True for the values that mean "no list": empty, "0" and "0|0" (blanks ignored).
bool IsNoList(std::string_view text);

// `ConsumeList`: nothing for an absent-meaning value (see IsNoList); otherwise the entries in
// order ("10002|0" gives one entry with count 0). `dropped` counts entries that were skipped.
std::optional<ConsumeList> ParseConsumeList(std::string_view text, int* dropped = nullptr);
// The achievement rewards' variant: only an empty value gives no list ("0|0" gives {0, 0}).
std::optional<ConsumeList> ParseRewardList(std::string_view text, int* dropped = nullptr);
// Item counts "id|count;id|count" in which both parts of an entry must be numbers (the guide's
// gift, a level's reward): every other entry is skipped and its place (from 1, empty pieces not
// counted) added to `bad`.
ConsumeList ParseItemCounts(std::string_view text, std::vector<std::size_t>* bad = nullptr);
// `harvest_items`: the ConsumeList rule with entries {id, count}.
std::optional<std::vector<HarvestItem>> ParseHarvestItems(std::string_view text, int* dropped = nullptr);
// The warehouse `consume`: the ConsumeList rule with entries {itemid, amount}.
std::optional<std::vector<StorageMaterial>> ParseStorageConsume(std::string_view text, int* dropped = nullptr);

// `open_count` "1|2;5|4": pieces that do not split into exactly two numbers are dropped.
std::vector<OpenCount> ParseOpenCount(std::string_view text, int* dropped = nullptr);

// Whole numbers separated by `sep` ("60|120|300"); empty pieces and non-numbers are dropped.
std::vector<std::int64_t> ParseInts(std::string_view text, char sep = '|', int* dropped = nullptr);
// Numbers read by position: every piece separated by `sep` is one entry, absent when it is
// empty or no whole number; `bad` receives the positions (from 0) of those. Empty text: none.
using PositionalInts = std::vector<std::optional<std::int64_t>>;
PositionalInts ParsePositionalInts(std::string_view text, char sep = '|', std::vector<std::size_t>* bad = nullptr);

// Names separated by `sep`, empty pieces kept out.
std::vector<std::string> ParseTexts(std::string_view text, char sep = '|');
// `action_loop`: an entry is true when its piece is the number 1.
std::vector<bool> ParseFlags(std::string_view text, char sep = '|');

// A fruit tree's `production_time` "10|20;30|40": stages at ";", each stage's sub-stage
// thresholds at "|"; the last stage is appended once more (the stage of a revived tree).
std::vector<std::vector<std::int64_t>> ParseTreeStages(std::string_view text, int* dropped = nullptr);

// "clear_cd_diamond" "a|b|c|d;a|b|c|d": a segment that is not four numbers is dropped.
std::vector<PriceSegment> ParsePriceSegments(std::string_view text, int* dropped = nullptr);
// A price (or a total) worked out in floating point, rounded up to a whole number: a whole
// number that picked up a binary fraction (2.0000000001) stays at it. Beyond what a price can
// hold, or no number at all, it is the largest whole number (the smallest below the range).
std::int64_t CeilWhole(double value);
// The price of finishing a wait of `seconds` at once by the segments (0 outside them).
std::int64_t PriceForSeconds(const std::vector<PriceSegment>& segments, double seconds);

// The storage building's `v2`: per level (";") the materials ("&"), each "id|count".
std::vector<std::vector<StorageMaterial>> ParseStorageLevels(std::string_view text, int* dropped = nullptr);

}  // namespace ListText
