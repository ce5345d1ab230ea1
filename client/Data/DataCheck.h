#pragma once
// Consistency check of a set of configuration documents: every text key a record names is in
// the text table, every item a cost, reward or recipe names has a record, the levels run from
// 1 without gaps with positive experience, and the global constants and stall settings the
// game reads are present. Each problem is one line naming the table, the record and the value.
#include <string>
#include <vector>

namespace DataCheck {

struct Result {
    std::vector<std::string> problems;
    bool Ok() const { return problems.empty(); }
    // All problems, one per line.
    std::string Text() const;
};

// Checks the tables as they are loaded now.
Result CheckLoaded();
// Loads the nineteen documents of a data folder (the folder holding "data_common" and
// "data_string") into the tables, replacing what they held, and checks them. A missing
// document or one that does not parse is a problem too.
Result CheckFolder(const std::string& bundleDataDir);

// The global constants and stall settings the game reads.
const std::vector<std::string>& RequiredGlobalKeys();
const std::vector<std::string>& RequiredStallKeys();

}  // namespace DataCheck
