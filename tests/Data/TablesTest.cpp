/*
 * Loads the smaller tables from short inline documents and checks their look-ups: system gates,
 * levels, warehouse, wasteland, achievements, global constants, stall settings and portraits. The
 * tables differ in how they treat a repeated id and in how they report a missing record, and the
 * tests pin down both. Each LoadText call has to come before the look-ups on its table.
 */
#include <gtest/gtest.h>

#include "Data/AchievementInfo.h"
#include "Data/DataFixture.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ProFileInfo.h"
#include "Data/RoadsideShopInfo.h"
#include "Data/StorageInfo.h"
#include "Data/SystemUnlockInfo.h"
#include "Data/UserLevelInfo.h"
#include "Data/WastelandInfo.h"

namespace {

using SmallTablesTest = DemoDataTest;

// A repeated id is handled differently per table: the first gate of a system stays, while a later
// user level replaces the earlier one.
TEST_F(SmallTablesTest, GatesLevelsAndWarehouse) {
    ASSERT_TRUE(SystemUnlockInfo::LoadText(R"([{"id": 6, "lv": 10, "unlockedhint": "h"}, {"id": 6, "lv": 1}])"));
    auto open = SystemUnlockInfo::GetLockState(6, 10);
    EXPECT_TRUE(open.isLock);  // true: the level has reached the gate, the system is open
    auto closed = SystemUnlockInfo::GetLockState(6, 9);
    EXPECT_FALSE(closed.isLock);
    ASSERT_NE(closed.item, nullptr);
    EXPECT_EQ(closed.item->lv, 10);  // the first gate of an id
    // isLock is also false for a system without a gate, so the null item is what tells "no gate"
    // from "level too low".
    auto none = SystemUnlockInfo::GetLockState(7, 99);
    EXPECT_FALSE(none.isLock);
    EXPECT_EQ(none.item, nullptr);
    EXPECT_EQ(SystemUnlockInfo::GetUnlockLevel(7), std::nullopt);

    // Ids and numbers may be written as text: "2" and "20" load like the plain numbers beside
    // them.
    ASSERT_TRUE(UserLevelInfo::LoadText(R"([{"id": 1, "exp": 10}, {"id": "2", "exp": "20", "levelup_reward": "10002|5"},
                                            {"id": 1, "exp": 15}])"));
    EXPECT_EQ(UserLevelInfo::GetLevelExp(1), 15);  // a later record of a level replaces it
    EXPECT_EQ(UserLevelInfo::GetLevelUpReward(2), std::optional<std::string_view>("10002|5"));
    EXPECT_EQ(UserLevelInfo::GetLevelExp(3), std::nullopt);

    ASSERT_TRUE(StorageInfo::LoadText(R"([{"id": 1, "slot": 50, "consume": "3106001|1;3106002|2"}, {"id": 2, "slot": 75, "consume": "0"}])"));
    ASSERT_TRUE(StorageInfo::GetItemByLevel(1)->consume);
    EXPECT_EQ(StorageInfo::GetItemByLevel(1)->consume->at(1), (StorageMaterial{3106002, 2}));
    // A consume of "0" means no materials, so the optional is empty although the record exists.
    EXPECT_FALSE(StorageInfo::GetItemByLevel(2)->consume);
    EXPECT_EQ(StorageInfo::GetItemByLevel(3), nullptr);

    ASSERT_TRUE(WastelandInfo::LoadText(R"([{"buildingId": 2303001, "objId": 901, "relationObjs": "101|102", "frontObjs": ""}])"));
    // The key is buildingId, not objId.
    const WastelandRecord* plot = WastelandInfo::GetItemById(2303001);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->relationObjs, (std::optional<std::vector<std::int64_t>>{{101, 102}}));
    EXPECT_FALSE(plot->frontObjs);
}

TEST_F(SmallTablesTest, AchievementsFamiliesAndRewards) {
    ASSERT_TRUE(AchievementInfo::LoadText(R"([
      {"id": 1, "type": 1, "reward": "0|0"}, {"id": 2, "type": "1"}, {"id": 3, "type": 2, "reward": ""},
      {"id": 4, "type": 3}, {"id": 5, "type": 3}, {"id": 6, "type": 3, "reward": "10001|2;10003|20"}])"));
    // Six records fall into three types, with the number 1 and the text "1" counted as the same
    // type.
    EXPECT_EQ(AchievementInfo::GetTypeCount(), 3);
    // "0|0" stays as a real entry with zero values, and an empty text gives no reward. Code that
    // hands out rewards has to handle both.
    EXPECT_EQ(AchievementInfo::GetItemById(1)->reward, (std::optional<ConsumeList>{{{0, 0, true}}}));
    EXPECT_FALSE(AchievementInfo::GetItemById(3)->reward);
    EXPECT_EQ(AchievementInfo::GetItemById(6)->reward->size(), 2u);
    EXPECT_EQ(AchievementInfo::GetItemById(7), nullptr);
}

TEST_F(SmallTablesTest, GlobalConstantsStallSettingsAndPortraits) {
    // This table is one JSON object of keys and values, not an array of records like the others.
    ASSERT_TRUE(GolbalDataInfo::LoadText(
        R"({"system_npc_id": "100000", "chat_time": 10, "boat_order_time_reward_param": 0.05,
            "clear_cd_diamond": "0|60|1|1;60|600|0.5|61", "guide_gift": "10001|10"})"));
    EXPECT_EQ(GolbalDataInfo::GetValueByKey("system_npc_id")->AsInt(), 100000);  // text or number
    EXPECT_EQ(GolbalDataInfo::GetValueByKey("chat_time")->AsInt(), 10);
    EXPECT_EQ(GolbalDataInfo::GetValueByKey("boat_order_time_reward_param")->AsNumber(), 0.05);
    EXPECT_EQ(GolbalDataInfo::GetValueByKey("guide_gift")->AsText(), "10001|10");
    EXPECT_EQ(GolbalDataInfo::GetValueByKey("absent"), nullptr);
    // 3660 seconds is 61 minutes, in the second segment of clear_cd_diamond: (61 - 60) x 0.5 + 61
    // = 61.5, rounded up to 62.
    EXPECT_EQ(GolbalDataInfo::CalcCDClearPrice(3660), 62);
    EXPECT_EQ(GolbalDataInfo::CalcCDClearPrice(0), 0);
    // A failed load also clears what was there before, so chat_time is gone afterwards.
    EXPECT_FALSE(GolbalDataInfo::LoadText("[1, 2]"));  // not one object: reported, empty
    EXPECT_EQ(GolbalDataInfo::GetValueByKey("chat_time"), nullptr);

    ASSERT_TRUE(RoadsideShopInfo::LoadText(R"([{"key": "openslot", "value": "10|20|40"}, {"key": "adtime:i", "value": 21600}])"));
    EXPECT_EQ(RoadsideShopInfo::GetInfoByKey("adtime:i").value->AsInt(), 21600);
    EXPECT_EQ(RoadsideShopInfo::GetInfoByKey("openslot").value->AsText(), "10|20|40");
    // The result itself is returned even for an unknown key, so callers must test its value before
    // using it.
    EXPECT_FALSE(RoadsideShopInfo::GetInfoByKey("delshopcost").value);  // an empty result

    ASSERT_TRUE(ProFileInfo::LoadText(R"([{"id": 2, "icon_bundle": "icon_portrait", "icon": "p2"},
      {"id": 1001, "icon_bundle": "img_common", "icon": "b1"}, {"id": 3, "icon_bundle": "icon_portrait", "icon": "p3"}])"));
    // Two of the three portraits are listed, in document order. 1001 is left out of the list but
    // can still be found by id.
    ASSERT_EQ(ProFileInfo::GetProInfo().size(), 2u);
    EXPECT_EQ(ProFileInfo::GetProInfo()[1]->id, 3);
    EXPECT_NE(ProFileInfo::GetItemById(1001), nullptr);
}

}  // namespace
