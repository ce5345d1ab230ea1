/*
 * Runs the chained loading of config tables in both loader modes and then queries the records it
 * leaves. In the queued mode InitAllDataInfo requests one document, and each stepped frame
 * delivers it and requests the next, so InitIndex tells how far the chain has come. In debug mode
 * the same chain finishes inside the starting call, so tests that only need records call
 * LoadAllNow first and look up ids afterwards. Documents a test damages or removes are changed on
 * disk before the chain starts. The last tests use LoadData directly, outside the chain.
 */
#include "Controller/DataCtrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Data/BuildingInfo.h"
#include "Data/CommunityInfo.h"
#include "Data/DataFixture.h"
#include "Data/ItemInfo.h"
#include "Data/StringConfig.h"
#include "Data/SystemUnlockInfo.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"

namespace {

using DataCtrlTest = DemoDataTest;

TEST_F(DataCtrlTest, ChainLoadsOneTableAtATimeFrameByFrame) {
    std::vector<int> textReadyAt;
    // Storing the link index at the moment of the broadcast, and not a bare count, lets one vector
    // prove both how often event "15" fired and where the chain stood at that time.
    EventHub::Subscription sub("15", [&](const EventArgs&) { textReadyAt.push_back(DataCtrl::InitIndex()); });

    DataCtrl::InitAllDataInfo();
    EXPECT_EQ(DataCtrl::InitIndex(), 1);
    EXPECT_TRUE(ItemInfo::getAllItems().empty());  // nothing arrives inside the call

    // The index names the link being waited for, so it runs from 1 to 19 while something is
    // pending. The frame that delivers link 19 raises it to 20, which means the chain is over and
    // nothing is requested any more.
    for (int link = 1; link <= 19; ++link) {
        ASSERT_EQ(AssetLoader::PendingCount(), 1u) << "link " << link;  // strictly one after another
        ASSERT_EQ(DataCtrl::InitIndex(), link);
        HostLoop::StepFrames(1);
    }
    EXPECT_EQ(DataCtrl::InitIndex(), 20);
    EXPECT_EQ(AssetLoader::PendingCount(), 0u);
    // The text table broadcasts once, right after it has moved the chain to link 4.
    EXPECT_EQ(textReadyAt, std::vector<int>{4});
    EXPECT_FALSE(ItemInfo::getAllItems().empty());
    EXPECT_FALSE(CommunityInfo::GetAll().empty());
    EXPECT_TRUE(DataCtrl::LoadProblems().empty()) << DataCtrl::LoadProblems().front();

    DataCtrl::IncreaseInitIndex();  // after the last link: nothing happens
    EXPECT_EQ(DataCtrl::InitIndex(), 20);
    EXPECT_EQ(AssetLoader::PendingCount(), 0u);
}

TEST_F(DataCtrlTest, DebugModeCompletesTheWholeChainInsideTheCall) {
    std::vector<int> textReadyAt;
    EventHub::Subscription sub("15", [&](const EventArgs&) { textReadyAt.push_back(DataCtrl::InitIndex()); });
    LoadAllNow();
    EXPECT_EQ(DataCtrl::InitIndex(), 20);
    // Nested loads: links 4 to 19 have parsed before the text table's broadcast.
    EXPECT_EQ(textReadyAt, std::vector<int>{20});
    EXPECT_NE(SystemUnlockInfo::GetUnlockLevel(15), std::nullopt);
    EXPECT_TRUE(DataCtrl::LoadProblems().empty());
}

TEST_F(DataCtrlTest, DebugModeReadsTheDataTreeOfTheLocalResources) {
    std::filesystem::create_directories(root / "BundleData" / "Data" / "data_common");
    std::ofstream(root / "BundleData" / "Data" / "data_common" / "extra_table.json") << R"([{"id": 1}])";
    AssetLoader::SetRoot(root.string());
    AssetLoader::SetDebug(true);
    std::string got;
    // The bytes are copied into the test's own string within the callback. No frame is stepped
    // before the check, so the string is filled only if debug mode calls back before LoadData
    // returns.
    DataCtrl::LoadData("data_common", "extra_table", [&](const DataCtrl::Assets& a) { got = *a.front().bytes; });
    EXPECT_EQ(got, R"([{"id": 1}])");  // inside the call
    // The demo documents lie in their bundle folders; the asset index finds them from that path.
    got.clear();
    DataCtrl::LoadData("data_common", "item", [&](const DataCtrl::Assets& a) { got = *a.front().bytes; });
    EXPECT_FALSE(got.empty());
    AssetLoader::SetDebug(false);
}

TEST_F(DataCtrlTest, ASecondStartIsIgnored) {
    LoadAllNow();
    const ConfigRecord* gold = DataCtrl::GetDataInfoById(10002);
    // Debug mode makes a wrongly accepted second start finish inside the next call. The pointer
    // comparison can then catch rebuilt records without stepping frames.
    AssetLoader::SetDebug(true);
    DataCtrl::InitAllDataInfo();
    EXPECT_EQ(DataCtrl::GetDataInfoById(10002), gold);  // records were not rebuilt
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "already started"));
}

TEST_F(DataCtrlTest, GetDataInfoByIdFindsTheRecordOfTheIdsKind) {
    LoadAllNow();
    const ConfigRecord* gold = DataCtrl::GetDataInfoById(10002);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->type, "10");
    // The text and number forms are compared by address: both have to lead to the same record, not
    // to an equal copy.
    EXPECT_EQ(DataCtrl::GetDataInfoById("10002"), gold);
    EXPECT_EQ(DataCtrl::GetDataInfoById(10004), nullptr);
    EXPECT_EQ(DataCtrl::GetDataInfoById(10005), nullptr);

    const ConfigRecord* field = DataCtrl::GetDataInfoById(2101001);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(DataCtrl::GetDataInfoById("2101001"), field);
    ASSERT_NE(field->AsBuilding(), nullptr);
    EXPECT_EQ(field->AsItem(), nullptr);
    EXPECT_EQ(field->model, "Field");
    EXPECT_FALSE(field->belong_pool.empty());
    EXPECT_GT(field->pool_preload_amount, 0);

    const ConfigRecord* sickle = DataCtrl::GetDataInfoById(3104001);
    ASSERT_NE(sickle, nullptr);
    EXPECT_EQ(sickle->AsItem()->kind, DataKind::Tool);

    // A text id has to be the plain decimal form of the number. "02101001" has the value of an
    // existing id and still finds nothing, as do a sign, a leading space or a trailing letter. The
    // last entry has 20 digits, more than a signed 64-bit number can hold, and must give null as
    // well.
    for (const char* notAnId : {"", "BuildingCD", "2101001x", " 2101001", "-2101001", "+2101001", "02101001", "99999999999999999999"})
        EXPECT_EQ(DataCtrl::GetDataInfoById(notAnId), nullptr) << notAnId;
    for (std::int64_t id : {0LL, 7LL, 9999999LL, 2105001LL, -1LL}) EXPECT_EQ(DataCtrl::GetDataInfoById(id), nullptr) << id;
}

TEST_F(DataCtrlTest, ModelNamesAndUnlockAnswers) {
    LoadAllNow();
    EXPECT_EQ(DataCtrl::GetModelNameById("2101001"), "Field");
    EXPECT_EQ(DataCtrl::GetModelNameById(2101001), "Field");
    // Without a record the id itself comes back as text, so a caller may pass a model name where
    // an id is expected: "BuildingCD" stays as it is and 42 becomes "42".
    EXPECT_EQ(DataCtrl::GetModelNameById("BuildingCD"), "BuildingCD");
    EXPECT_EQ(DataCtrl::GetModelNameById(42), "42");

    // The own level is 0 before the own record arrives: everything with a level is locked.
    EXPECT_EQ(DataCtrl::IsItemUnlock(2201001), std::optional<bool>(false));
    EXPECT_EQ(DataCtrl::ItemUnlockLevel(2201001), 1);
    EXPECT_EQ(DataCtrl::ItemUnlockLevel(2101002), 3);  // first open_count step
    // An empty optional is a third answer beside locked and unlocked. Callers must not read it as
    // false, which is the real refusal given for 2201001 above.
    EXPECT_EQ(DataCtrl::IsItemUnlock(10002), std::nullopt);  // currencies get no answer
    EXPECT_EQ(DataCtrl::IsItemUnlock(9999001), std::nullopt);
    EXPECT_EQ(DataCtrl::IsItemUnlock(2201999), std::nullopt);  // a kind, but no record
}

TEST_F(DataCtrlTest, ABrokenDocumentIsReportedAndTheChainGoesOn) {
    // The first record in this text is complete, but the document breaks off in the second. The
    // item table stays empty as a whole; nothing is kept from the readable start.
    DemoData::WriteFile(DataFile("data_common", "item"), "[{\"id\": 10001, \"type\": \"10\"}, {\"id\": ");
    DemoData::WriteFile(DataFile("data_common", "orderlist"),
                        R"([{"id": 5001, "name": "order_name_5001"}, {"id": {"x": 1}, "name": "n"}, {"id": 5003, "name": ["a"]}])");
    LoadAllNow();
    EXPECT_EQ(DataCtrl::InitIndex(), 20);
    EXPECT_TRUE(ItemInfo::getAllItems().empty());
    EXPECT_FALSE(BuildingInfo::GetAllInfo().empty());
    const auto& problems = DataCtrl::LoadProblems();
    // One problem comes from the unparsable item document and two from orderlist, whose entries 1
    // and 2 hold an object and an array where plain values belong. They are listed in chain order,
    // item first.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("\"item\": not valid JSON"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("orderlist[1].id"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("orderlist[2].name"), std::string::npos) << problems[2];
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "orderlist[1].id"));
}

TEST_F(DataCtrlTest, AMissingDocumentStopsTheChainAtItsLink) {
    std::filesystem::remove(DataFile("data_common", "warehouse"));
    AssetLoader::Reset();
    AssetLoader::SetRoot(root.string());
    DataCtrl::InitAllDataInfo();
    // The whole chain needs 19 frames, so after 30 an index of 7 means that it has stopped, not
    // that it is slow. An unparsable document is passed over, but a missing one holds the chain.
    HostLoop::StepFrames(30);
    EXPECT_EQ(DataCtrl::InitIndex(), 7);
    EXPECT_EQ(DataCtrl::ChainAssetName(7), "warehouse");
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "warehouse"));
}

TEST_F(DataCtrlTest, OverlappingLoadsOfOneDocumentEachGetTheirOwnCallback) {
    int first = 0, second = 0;
    // The comparison adds 1 only when the callback receives exactly one asset, so a call with an
    // empty or doubled list would leave the count wrong.
    DataCtrl::LoadData("data_common", "item", [&](const DataCtrl::Assets& a) { first += a.size() == 1; });
    DataCtrl::LoadData("data_common", "item", [&](const DataCtrl::Assets& a) { second += a.size() == 1; });
    HostLoop::StepFrames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(DataCtrlTest, NamesThatLeaveTheDataFolderAreRefused) {
    int calls = 0;
    for (auto [bundle, asset] : std::vector<std::pair<const char*, const char*>>{
             {"data_common", "../data_string/stringconfig"}, {"..", "item"}, {"data_common", "a/b"}, {"data_common", ""}}) {
        for (bool debug : {false, true}) {
            AssetLoader::SetDebug(debug);
            DataCtrl::LoadData(bundle, asset, [&](const DataCtrl::Assets&) { ++calls; });
        }
    }
    AssetLoader::SetDebug(false);
    // A queued load calls back only when frames pass. Without these steps the count would be 0
    // even if one of the names had been accepted in that mode.
    HostLoop::StepFrames(2);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "refused"));
}

}  // namespace
