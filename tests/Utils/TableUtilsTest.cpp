/*
 * Checks that removing by value takes out one element, the last equal one, and leaves the list
 * alone when nothing matches.
 */
#include "Utils/TableUtils.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TableUtils, RemoveItemByValueTakesOnlyTheLastEqualElement) {
    std::vector<int> list{1, 2, 3, 2, 4};
    TableUtils::RemoveItemByValue(list, 2);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4}));
    TableUtils::RemoveItemByValue(list, 9);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4}));
    TableUtils::RemoveItemByValue(static_cast<std::vector<int>*>(nullptr), 1);  // ignored

    // Records by identity: of two equal-looking records only the very one goes.
    auto a = std::make_shared<int>(7), b = std::make_shared<int>(7);
    // All three point to a 7; comparing the numbers would remove the last a instead of b.
    std::vector<std::shared_ptr<int>> models{a, b, a};
    TableUtils::RemoveItemByValue(models, b);
    EXPECT_EQ(models, (std::vector<std::shared_ptr<int>>{a, a}));
}
