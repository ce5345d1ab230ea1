#pragma once
// The banned-word filter: masks banned words in text the player typed.
//
// The word list is the text asset "TORVANEX" of bundle "data_common": entries separated by "|".
// Each entry loses its first and its last byte (the list wraps every word in a delimiter) and
// then has every "(", ")", "\", "[" and "]" turned into "*". Entries are plain byte strings,
// never patterns: a "*" or "." in an entry stands for itself.
//
// `IsStFilter` applies the entries in list order; each replaces every occurrence in the text
// masked so far, left to right and without overlap, by "**", so later entries see the masks
// of earlier ones. Any bytes are accepted, invalid UTF-8 included. One multi-pattern scan of
// the text finds where the entries occur, so a call costs about one pass over the text
// whatever the size of the list.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SensitiveWordCtrl {

struct FilterResult {
    bool found = false;               // something was masked
    std::optional<std::string> text;  // the masked text; absent for an empty input
};

// Starts loading the list (bundle "data_common", asset "TORVANEX"); returns at once. Each load
// replaces the whole list.
void InitSensitiveWord();

// Masks the banned words of `text`. An empty text gives found false and no text; before the
// list has loaded, the text comes back unchanged.
FilterResult IsStFilter(std::string_view text);

// Prepares the list from the asset's text and puts it in place of the current one. Entries
// that are empty after preparation, made only of "*" (they could only re-mask masks), or cut
// in the middle of a UTF-8 character are skipped with a warning naming their position. A
// leading byte-order mark and the line ends at the end of the text are not part of the list.
void SetWordList(std::string_view assetText);

// The prepared entries in list order (tests, diagnostics).
const std::vector<std::string>& Patterns();

// Forgets the list (tests).
void Reset();

}  // namespace SensitiveWordCtrl
