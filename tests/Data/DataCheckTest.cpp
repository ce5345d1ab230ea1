/*
 * Runs DataCheck over the demo data in three ways: from the untouched folder, from the tables
 * after a full load, and from a folder damaged on purpose. The fixture gives each test its own
 * copy under root, so overwriting or deleting documents there does not touch the source assets.
 */
#include "Data/DataCheck.h"

#include <gtest/gtest.h>

#include "Data/DataFixture.h"

namespace {

using DataCheckTest = DemoDataTest;

TEST_F(DataCheckTest, TheDemoSetPasses) {
    auto result = DataCheck::CheckFolder((root / "BundleData").string());
    EXPECT_TRUE(result.Ok()) << result.Text();
}

// CheckLoaded takes no folder and judges the tables as they stand, so the whole chain has to be
// loaded first.
TEST_F(DataCheckTest, TheDemoSetLoadedThroughTheChainPasses) {
    LoadAllNow();
    auto result = DataCheck::CheckLoaded();
    EXPECT_TRUE(result.Ok()) << result.Text();
}

// All the damage is done before one single check, which shows that a broken document does not stop
// the others from being examined.
TEST_F(DataCheckTest, ABrokenCopyFailsWithClearMessages) {
    auto dir = root / "BundleData";
    // A level gap and a level without experience.
    DemoData::WriteFile(dir / "data_common" / "userlevel.json",
                        R"([{"id": 1, "exp": 50, "levelup_reward": "10002|10"}, {"id": 3, "exp": 0, "levelup_reward": "4040404|1"}])");
    // A missing stall key and a missing global key.
    DemoData::WriteFile(dir / "data_common" / "roadsideshop.json", R"([{"key": "adtime:i", "value": 21600}])");
    DemoData::WriteFile(dir / "data_common" / "global_data.json", R"({"chat_time": 10})");
    // A recipe naming an unknown item, an order whose title key is missing, a damaged document.
    DemoData::WriteFile(dir / "data_common" / "workshop.json", R"([{"id": 3102001, "time": 60, "consume": "7777777|2", "product": "3102001|1"}])");
    DemoData::WriteFile(dir / "data_common" / "orderlist.json", R"([{"id": 5001, "name": "order_title_that_is_missing"}])");
    // The array is cut off after its first field, so the document exists but cannot be parsed,
    // unlike community.json, which is removed.
    DemoData::WriteFile(dir / "data_common" / "exchange.json", "[{\"id\": 601,");
    std::filesystem::remove(dir / "data_common" / "community.json");

    auto result = DataCheck::CheckFolder(dir.string());
    ASSERT_FALSE(result.Ok());
    std::string text = result.Text();
    // Some messages follow indirectly: the new workshop document has a recipe for 3102001 alone,
    // which leaves item 3102002 without one.
    for (const char* expected : {
             "userlevel: level 2 is missing (next is 3)",
             "userlevel 3 exp: 0 is not positive",
             "userlevel 3 levelup_reward: item 4040404 has no record",
             "roadsideshop: key \"openslot\" is missing",
             "global_data: key \"clear_cd_diamond\" is missing",
             "workshop 3102001 consume: item 7777777 has no record",
             "orderlist 5001 name: text key \"order_title_that_is_missing\" is not in the text table",
             "data table \"exchange\": not valid JSON",
             "data_common/community: document is missing",
             "item 3102002: processed good without a recipe",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << text;
}

}  // namespace
