/*
 * Parses the compact list texts found in configuration fields into typed entries, and computes
 * speed-up prices from parsed segments. Most parsers split on an outer separator, skip blank
 * pieces, then split each piece into its parts. A malformed piece is left out and counted or noted
 * by its place, while the rest of the list is still returned. Where position carries meaning, as
 * in ParsePositionalInts, ParseFlags and ParseStorageLevels, a bad value leaves a gap instead of
 * shifting later ones.
 */
#include "Data/ListText.h"

#include <cmath>
#include <limits>

#include "Utils/JsonReader.h"
#include "platform/SplitText.h"

namespace ListText {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Adds to the caller's counter without resetting it, so the caller must start it at 0. Null means
// no count is wanted.
void Drop(int* dropped) {
    if (dropped) ++*dropped;
}

// Entries "id|count" separated by ";"; an empty piece (a trailing ";") is no entry.
template <typename Make>
auto ParseAmounts(std::string_view text, int* dropped, Make make) {
    using Entry = decltype(make(std::int64_t{}, std::optional<std::int64_t>{}));
    // The entry type follows from what make returns, so one loop serves consume, harvest and
    // storage lists.
    std::vector<Entry> out;
    for (std::string_view piece : SplitText::Split(text, ';')) {
        piece = Trim(piece);
        if (piece.empty()) continue;
        auto parts = SplitText::Split(piece, '|');
        auto id = JsonReader::ParseInt(parts[0]);
        if (!id) {
            Drop(dropped);
            continue;
        }
        // Stays empty when the piece has no "|", which lets make tell "7" from "7|0". A count that
        // is present but unreadable drops the entry: "7|x" yields nothing. Parts after the second
        // are ignored.
        std::optional<std::int64_t> count;
        if (parts.size() >= 2) {
            count = JsonReader::ParseInt(parts[1]);
            if (!count) {
                Drop(dropped);
                continue;
            }
        }
        out.push_back(make(*id, count));
    }
    return out;
}

}  // namespace

// Compares the whole trimmed text, so "0;0" still counts as a list.
bool IsNoList(std::string_view text) {
    text = Trim(text);
    return text.empty() || text == "0" || text == "0|0";
}

// Differs from ParseRewardList only in the "0" and "0|0" texts: here they mean no list, there they
// become an entry with id 0.
std::optional<ConsumeList> ParseConsumeList(std::string_view text, int* dropped) {
    if (IsNoList(text)) return std::nullopt;
    return ParseRewardList(text, dropped);
}

std::optional<ConsumeList> ParseRewardList(std::string_view text, int* dropped) {
    if (Trim(text).empty()) return std::nullopt;
    return ParseAmounts(text, dropped, [](std::int64_t id, std::optional<std::int64_t> n) {
        // The last field records whether a count was written, since a missing one is stored as 0.
        return ConsumeEntry{id, n.value_or(0), n.has_value()};
    });
}

// Stricter than ParseAmounts: a piece must have exactly two parts. Places in bad start at 1 and
// skip blank pieces, so "1|2; ;x|3" reports place 2.
ConsumeList ParseItemCounts(std::string_view text, std::vector<std::size_t>* bad) {
    ConsumeList out;
    std::size_t place = 0;
    for (std::string_view piece : SplitText::Split(text, ';')) {
        piece = Trim(piece);
        if (piece.empty()) continue;
        ++place;
        auto parts = SplitText::Split(piece, '|');
        auto id = JsonReader::ParseInt(Trim(parts[0]));
        auto count = parts.size() == 2 ? JsonReader::ParseInt(Trim(parts[1])) : std::nullopt;
        if (!id || !count) {
            if (bad) bad->push_back(place);
            continue;
        }
        out.push_back(ConsumeEntry{*id, *count, true});
    }
    return out;
}

std::optional<std::vector<HarvestItem>> ParseHarvestItems(std::string_view text, int* dropped) {
    if (IsNoList(text)) return std::nullopt;
    return ParseAmounts(text, dropped, [](std::int64_t id, std::optional<std::int64_t> n) {
        return HarvestItem{id, n.value_or(0), n.has_value()};
    });
}

std::optional<std::vector<StorageMaterial>> ParseStorageConsume(std::string_view text, int* dropped) {
    if (IsNoList(text)) return std::nullopt;
    return ParseAmounts(text, dropped, [](std::int64_t id, std::optional<std::int64_t> n) {
        // A missing count becomes 0 here with no flag, so it cannot be told from a written 0.
        return StorageMaterial{id, n.value_or(0)};
    });
}

std::vector<OpenCount> ParseOpenCount(std::string_view text, int* dropped) {
    std::vector<OpenCount> out;
    for (std::string_view piece : SplitText::Split(text, ';')) {
        if (Trim(piece).empty()) continue;
        auto parts = SplitText::Split(piece, '|');
        std::optional<std::int64_t> lv, n;
        if (parts.size() == 2) {
            lv = JsonReader::ParseInt(parts[0]);
            n = JsonReader::ParseInt(parts[1]);
        }
        // Both numbers stay empty unless there are exactly two parts, so this one test covers a
        // wrong part count and unreadable numbers.
        if (!lv || !n) {
            Drop(dropped);
            continue;
        }
        out.push_back({*lv, *n});
    }
    return out;
}

// Bad pieces are removed and later values move up, so use ParsePositionalInts when the index
// matters.
std::vector<std::int64_t> ParseInts(std::string_view text, char sep, int* dropped) {
    std::vector<std::int64_t> out;
    for (std::string_view piece : SplitText::Split(text, sep)) {
        if (Trim(piece).empty()) continue;
        if (auto v = JsonReader::ParseInt(piece)) out.push_back(*v);
        else Drop(dropped);
    }
    return out;
}

PositionalInts ParsePositionalInts(std::string_view text, char sep, std::vector<std::size_t>* bad) {
    PositionalInts out;
    if (Trim(text).empty()) return out;
    for (std::string_view piece : SplitText::Split(text, sep)) {
        // Pushed even when unreadable, so the index matches the place in the text. "5,x,7" with a
        // comma gives 5, empty, 7, and bad receives index 1, counted from 0.
        out.push_back(JsonReader::ParseInt(piece));
        if (!out.back() && bad) bad->push_back(out.size() - 1);
    }
    return out;
}

std::vector<std::string> ParseTexts(std::string_view text, char sep) {
    std::vector<std::string> out;
    for (std::string_view piece : SplitText::Split(text, sep)) {
        piece = Trim(piece);
        if (!piece.empty()) out.emplace_back(piece);
    }
    return out;
}

// One flag per piece, true only for the number 1; "1,0,x" gives true, false, false.
std::vector<bool> ParseFlags(std::string_view text, char sep) {
    std::vector<bool> out;
    if (Trim(text).empty()) return out;
    for (std::string_view piece : SplitText::Split(text, sep)) {
        auto v = JsonReader::ParseNumber(piece);
        out.push_back(v && *v == 1);
    }
    return out;
}

std::vector<std::vector<std::int64_t>> ParseTreeStages(std::string_view text, int* dropped) {
    std::vector<std::vector<std::int64_t>> out;
    for (std::string_view stage : SplitText::Split(text, ';')) {
        if (Trim(stage).empty()) continue;
        auto thresholds = ParseInts(stage, '|', dropped);
        if (thresholds.empty()) continue;
        out.push_back(std::move(thresholds));
    }
    // Repeats the last stage once more, so "1|2;3|4" gives three lists: {1,2}, {3,4}, {3,4}. A
    // caller counting stages must allow for the extra one.
    if (!out.empty()) out.push_back(out.back());
    return out;
}

std::vector<PriceSegment> ParsePriceSegments(std::string_view text, int* dropped) {
    std::vector<PriceSegment> out;
    for (std::string_view piece : SplitText::Split(text, ';')) {
        if (Trim(piece).empty()) continue;
        auto parts = SplitText::Split(piece, '|');
        if (parts.size() != 4) {
            Drop(dropped);
            continue;
        }
        auto a = JsonReader::ParseNumber(parts[0]), b = JsonReader::ParseNumber(parts[1]),
             c = JsonReader::ParseNumber(parts[2]), d = JsonReader::ParseNumber(parts[3]);
        if (!a || !b || !c || !d) {
            Drop(dropped);
            continue;
        }
        out.push_back({*a, *b, *c, *d});
    }
    return out;
}

// The bounds are tested before the cast because converting a double outside the integer's range is
// undefined. The first test is written negated so that NaN, which fails every comparison, also
// takes that branch.
std::int64_t CeilWhole(double value) {
    // A tiny allowance keeps 2.0000000001 from rounding up to 3.
    const double whole = std::ceil(value - 1e-9);
    // Beyond what a price can hold (or no number at all): never affordable.
    if (!(whole < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
    if (whole < -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

// Works in minutes. Each segment excludes its start and includes its end, so a wait on a shared
// border belongs to the earlier range. For segment 0|10|2|5, 90 seconds is 1.5 minutes and costs
// 1.5 * 2 + 5 = 8; 0 seconds matches nothing and costs 0. The first matching segment decides.
std::int64_t PriceForSeconds(const std::vector<PriceSegment>& segments, double seconds) {
    double m = seconds / 60.0;
    for (const auto& s : segments)
        if (s.a < m && m <= s.b) return CeilWhole((m - s.a) * s.c + s.d);
    return 0;
}

std::vector<std::vector<StorageMaterial>> ParseStorageLevels(std::string_view text, int* dropped) {
    std::vector<std::vector<StorageMaterial>> out;
    if (Trim(text).empty()) return out;
    for (std::string_view level : SplitText::Split(text, ';')) {
        std::vector<StorageMaterial> mats;
        for (std::string_view m : SplitText::Split(level, '&')) {
            if (Trim(m).empty()) continue;
            auto parts = SplitText::Split(m, '|');
            auto id = JsonReader::ParseInt(parts[0]);
            auto n = parts.size() == 2 ? JsonReader::ParseInt(parts[1]) : std::nullopt;
            if (!id || !n) {
                Drop(dropped);
                continue;
            }
            mats.push_back({*id, *n});
        }
        // Pushed even when no material was readable, so later levels keep their index: "1|2;x;5|6"
        // gives lists of 1, 0 and 1 materials, with one drop counted.
        out.push_back(std::move(mats));
    }
    return out;
}

}  // namespace ListText
