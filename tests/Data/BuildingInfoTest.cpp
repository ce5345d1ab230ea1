/*
 * Feeds small inline JSON documents to the building and item tables and checks the parsed records
 * and the queries built on them. The tests share the DemoDataTest fixture, which empties the
 * tables before and after each test, so a test sees just what its own LoadText calls put in.
 * LoadText comes first, and the lookups then return pointers to the table's records. Malformed
 * pieces do not make a load fail: they leave a gap or a default value in the record, and a message
 * in DataCtrl::LoadProblems.
 */
#include "Data/BuildingInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Data/DataFixture.h"
#include "Data/ItemInfo.h"

namespace {

using TablesTest = DemoDataTest;

// One record per field shape, so that each expectation below can be traced to a single line of the
// document. In list texts ";" separates entries and "|" separates the numbers within one entry.
TEST_F(TablesTest, BuildingListFieldsAreParsedAtLoad) {
    ASSERT_TRUE(BuildingInfo::LoadText(R"([
      {"id": 2101001, "type": "2101", "open_count": "1|2;5|4;9", "consume": "0|0", "consume_1": 0, "slot_price": 0},
      {"id": 2103001, "type": "2103", "production_time": "10|20;30|40", "v2": "3|5", "open_count": "4|1",
       "coloranim": "", "dist_check": 0, "harvest_items": "2203001|1"},
      {"id": 3105001, "type": "3105", "production_time": "60|120|300", "open_count": "1|1", "product_id": 2201001,
       "consume": "10002|0", "action_name": "a||c", "action_loop": "1|0|1", "dist_check": "10|20|30|40"},
      {"id": 2102003, "type": "2102", "production_time": "600", "slot_price": "0|0|8", "coloranim": "model;roof"},
      {"id": 2301005, "type": 2301, "product_id": "3104004|3104009", "name": "building_name_scene_mine"},
      {"id": 2303003, "type": "2303", "v2": "2303001|2303002"},
      {"id": 2101001, "type": "2101", "open_count": "9|9"},
      {"id": 9999001, "type": "9999"}
    ])"));
    const BuildingRecord* field = BuildingInfo::GetItemInfoById(2101001);
    ASSERT_NE(field, nullptr);
    // "1|2;5|4;9" holds two pairs and a lone 9, and the 9 is dropped because it is not a pair.
    EXPECT_EQ(field->open_count, (std::vector<OpenCount>{{1, 2}, {5, 4}}));  // first record of an id wins
    // The text "0|0" and the bare number 0 both mean that nothing is consumed, so the optional
    // stays empty. Compare "10002|0" further down, which names an item and is therefore kept with
    // a count of 0.
    EXPECT_FALSE(field->consume);
    EXPECT_FALSE(field->consume_1);
    EXPECT_TRUE(field->slot_price.empty());

    const BuildingRecord* tree = BuildingInfo::GetFruitTreeInfoById(2103001);
    ASSERT_NE(tree, nullptr);
    // Two stages are written and three are expected: the last one, {30, 40}, is repeated at the
    // end.
    EXPECT_EQ(tree->fruit_stages, (std::vector<std::vector<std::int64_t>>{{10, 20}, {30, 40}, {30, 40}}));
    // The first two numbers come from v2 and the closing 4 is appended. It is not taken from
    // open_count "4|1": the next test gets the same 4 from a tree record without an open_count.
    EXPECT_EQ(tree->harvestCount, (ListText::PositionalInts{3, 5, 4}));
    // An empty text and the number 0 both leave these optional lists unset, while the missing
    // action_name gives an empty vector.
    EXPECT_FALSE(tree->coloranim);
    EXPECT_FALSE(tree->dist_check);
    EXPECT_TRUE(tree->action_name.empty());

    const BuildingRecord* crop = BuildingInfo::GetCropTreeInfoById(3105001);
    ASSERT_NE(crop, nullptr);
    // The total equals the last stage time of "60|120|300", not the sum 480, so the stage times
    // are cumulative.
    EXPECT_EQ(crop->total_grow_time, 300);
    EXPECT_EQ(crop->consume, (std::optional<ConsumeList>{{{10002, 0, true}}}));
    // Names keep their positions, matching the loop flags entry by entry.
    EXPECT_EQ(crop->action_name, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(crop->action_loop, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(crop->dist_check, (std::optional<std::vector<std::string>>{{"10", "20", "30", "40"}}));
    // Pointer equality: the look-up by product finds the very record that the look-up by id
    // returned, not a copy.
    EXPECT_EQ(BuildingInfo::GetCropTreeByCropId(2201001), crop);

    // The kind can be passed as its type text, as here, or as a DataKind value, as for the
    // Wasteland record below.
    const BuildingRecord* mill = BuildingInfo::GetInfoById("2102", 2102003);
    ASSERT_NE(mill, nullptr);
    EXPECT_EQ(mill->production_time, 600);
    // Zeros inside a list are real entries and hold their positions, whereas the bare number 0 in
    // the first record gave an empty list.
    EXPECT_EQ(mill->slot_price, (ListText::PositionalInts{0, 0, 8}));
    EXPECT_EQ(mill->coloranim, (std::optional<std::vector<std::string>>{{"model", "roof"}}));

    const BuildingRecord* mine = BuildingInfo::GetSceneBuildindInfoByName("building_name_scene_mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->type, "2301");  // a number in the document, text in the record
    EXPECT_EQ(mine->product_ids, (ListText::PositionalInts{3104004, 3104009}));
    // For this kind v2 is read as a list of ids into v2_ids, while a fruit tree's v2 goes to
    // harvestCount.
    EXPECT_EQ(BuildingInfo::GetInfoById(DataKind::Wasteland, 2303003)->v2_ids, (std::vector<std::int64_t>{2303001, 2303002}));

    // All eight records are counted, including the repeated 2101001 that a look-up by id does not
    // return.
    EXPECT_EQ(BuildingInfo::GetAllInfo().size(), 8u);
    EXPECT_EQ(BuildingInfo::GetItemInfoById(9999001)->kind, DataKind::None);  // only in the all-records list
    EXPECT_EQ(BuildingInfo::GetAllHabitatsInfo().size(), 2u);

    // Open counts are level and running total, and addNum is the difference from the step before.
    // For 2101001, "1|2;5|4" gives 4 - 2 = 2 at level 5. Records without a step at exactly that
    // level are left out.
    auto changes = BuildingInfo::GetOpenCountByNextLevel(5);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].itemId, 2101001);
    EXPECT_EQ(changes[0].addNum, 2);
    // At level 4 the one match is the tree's "4|1".
    changes = BuildingInfo::GetOpenCountByNextLevel(4);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].addNum, 1);  // a first step gives its whole count
}

// In these lists the position carries meaning, so an unreadable entry becomes nullopt instead of
// being removed, which would shift the later entries forward.
TEST_F(TablesTest, ABadPieceOfAListReadByPositionKeepsItsPlaceAndIsReported) {
    ASSERT_TRUE(BuildingInfo::LoadText(R"([
      {"id": 2102003, "type": "2102", "slot_price": "10|2O|30"},
      {"id": 2103001, "type": "2103", "production_time": "10;20;30", "v2": "3|x|5"},
      {"id": 2301005, "type": "2301", "product_id": "?|3104009"}
    ])"));
    EXPECT_EQ(BuildingInfo::GetItemInfoById(2102003)->slot_price, (ListText::PositionalInts{10, std::nullopt, 30}));
    EXPECT_EQ(BuildingInfo::GetItemInfoById(2103001)->harvestCount, (ListText::PositionalInts{3, std::nullopt, 5, 4}));
    const BuildingRecord* mine = BuildingInfo::GetItemInfoById(2301005);
    EXPECT_EQ(mine->product_ids, (ListText::PositionalInts{std::nullopt, 3104009}));
    // The single product_id stays 0 because the first entry is unreadable; the readable second one
    // does not take its place.
    EXPECT_EQ(mine->product_id, 0);
    const auto& problems = DataCtrl::LoadProblems();
    // Searches for a fragment, so the rest of a message may change without breaking the test.
    auto reported = [&](std::string_view text) {
        return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(text) != std::string::npos; });
    };
    // Record indexes in a message count from 0 and entries from 1: building[0] is the first
    // record, entry 2 its second piece.
    EXPECT_TRUE(reported("building[0].slot_price: entry 2 (\"2O\")")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(reported("building[1].v2: entry 2 (\"x\")"));
    EXPECT_TRUE(reported("building[2].product_id: entry 1 (\"?\")"));
}

// A record with the same id as the one before it must not count as another object that opens at
// the level.
TEST_F(TablesTest, ARecordRepeatingThePreviousIdAddsNoNewObjects) {
    ASSERT_TRUE(BuildingInfo::LoadText(R"([
      {"id": 2104001, "type": "2104", "open_count": "1|1;3|2"},
      {"id": 2104001, "type": "2104", "open_count": "3|9"},
      {"id": 2104005, "type": "2104", "open_count": "1|1"},
      {"id": 2104005, "type": "2104", "open_count": "3|4"},
      {"id": 2104006, "type": "2104", "open_count": "3|1"}
    ])"));
    // 2104001 goes from 1 to 2 at level 3 and adds 1. If its repeat "3|9" were counted too, there
    // would be a second change for the same id.
    auto changes = BuildingInfo::GetOpenCountByNextLevel(3);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].itemId, 2104001);
    EXPECT_EQ(changes[0].addNum, 1);
    // 2104005's first record has no step at level 3; its repeat still adds nothing.
    EXPECT_EQ(changes[1].itemId, 2104006);
    EXPECT_EQ(changes[1].addNum, 1);
}

// Both panels show what is open at the given level plus one preview, the locked record with the
// lowest opening level.
TEST_F(TablesTest, PlantingAndProductionPanelsAddTheNextLockedRecord) {
    ASSERT_TRUE(BuildingInfo::LoadText(R"([
      {"id": 3105001, "type": "3105", "open_count": "1|1", "page": 1},
      {"id": 3105002, "type": "3105", "open_count": "3|1", "page": 1},
      {"id": 3105003, "type": "3105", "open_count": "7|1", "page": 2},
      {"id": 3105004, "type": "3105", "open_count": "5|1", "page": 2},
      {"id": 3105005, "type": "3105", "open_count": "5|1", "page": 3}
    ])"));
    auto ids = [](const std::vector<const BuildingRecord*>& v) {
        std::vector<std::int64_t> out;
        for (auto* r : v) out.push_back(r->id);
        return out;
    };
    // At level 3 the first two crops are open. Levels 7, 5 and 5 are still locked, so 3105004 is
    // the preview; 3105005 ties with it but comes later, so page 3 does not appear.
    auto pages = BuildingInfo::FindAllPageCropTree(3);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(ids(pages[1]), (std::vector<std::int64_t>{3105001, 3105002}));
    EXPECT_EQ(ids(pages[2]), (std::vector<std::int64_t>{3105004}));  // lowest locked, first on ties
    // Nothing is open at level 0, so the preview, which opens at level 1, is the whole result.
    pages = BuildingInfo::FindAllPageCropTree(0);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(ids(pages[1]), (std::vector<std::int64_t>{3105001}));

    ASSERT_TRUE(ItemInfo::LoadText(R"([
      {"id": 3102001, "type": "3102", "building_id": 2102003, "open_level": 1, "page": 1, "page_index": 1},
      {"id": 3102002, "type": "3102", "building_id": 2102001, "open_level": 1, "page": 1, "page_index": 1},
      {"id": 3102003, "type": "3102", "building_id": 2102003, "open_level": 9, "page": 2, "page_index": 1},
      {"id": 3102004, "type": "3102", "building_id": 2102003, "open_level": 4, "page": 1, "page_index": 2},
      {"id": 10002, "type": "10", "open_level": 0}
    ])"));
    // At level 2 this building has 3102001 open and 3102004, opening at 4, as its preview. 3102003
    // opens later, at 9, so page 2 is missing, and 3102002 belongs to another building.
    auto goods = ItemInfo::FindAllPageMillProcessed(2, 2102003);
    ASSERT_EQ(goods.size(), 1u);
    ASSERT_EQ(goods[1].size(), 2u);
    EXPECT_EQ(goods[1][0]->id, 3102001);
    EXPECT_EQ(goods[1][1]->id, 3102004);
    EXPECT_EQ(ItemInfo::UnlockLevel(3102003), (std::pair<bool, std::int64_t>{false, 9}));
    // An unknown id and a record with open_level 0 both report level 0, so callers need the bool
    // to tell them apart.
    EXPECT_EQ(ItemInfo::UnlockLevel(3102999), (std::pair<bool, std::int64_t>{false, 0}));
    EXPECT_EQ(ItemInfo::UnlockLevel(10002), (std::pair<bool, std::int64_t>{true, 0}));
}

// 1e400 is beyond the range of a double and 99999999999999999999 beyond a 64-bit integer. The
// record and its neighbours must survive that, and so must a document starting with a UTF-8 byte
// order mark.
TEST_F(TablesTest, OneOversizedPriceCostsOnlyItsField) {
    ASSERT_TRUE(ItemInfo::LoadText("\xEF\xBB\xBF" R"([
      {"id": 3102001, "type": "3102", "buy_price": 2},
      {"id": 3102002, "type": "3102", "buy_price": 1e400, "sell_price_min": 99999999999999999999},
      {"id": 3102003, "type": "3102", "buy_price": 3}
    ])"));
    EXPECT_EQ(ItemInfo::getAllItems().size(), 3u);
    EXPECT_EQ(ItemInfo::GetInfoById(DataKind::Processed, 3102003)->buy_price, 3);
    EXPECT_EQ(ItemInfo::GetInfoById(DataKind::Processed, 3102002)->buy_price, 0);  // absent
    const auto& problems = DataCtrl::LoadProblems();
    // A buy_price of 0 looks the same as a missing price, so the problem list is where the bad
    // value shows.
    EXPECT_NE(std::find_if(problems.begin(), problems.end(),
                           [](const std::string& p) {
                               return p.find("item[1].buy_price: expected a number or numeric text, got a number out of range") !=
                                      std::string::npos;
                           }),
              problems.end())
        << ::testing::PrintToString(problems);
}

}  // namespace
