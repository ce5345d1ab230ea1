/*
 * Tests UnLockCtrl's two jobs: deciding whether a system is open at the player's level, and
 * running registered callbacks when that level rises. The gate tests set the level directly, call
 * CheckUnLock and look at its result and at the toast it puts on screen. The level test fills the
 * registry, credits experience through UserInfo and compares the recorded calls with the
 * registrations. The registry is shared static state, so the fixture resets it after each test.
 */
#include "Controller/UnLockCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/SystemUnlockInfo.h"
#include "Data/UserLevelInfo.h"
#include "Support/PlayerState.h"
#include "Support/PopupFixture.h"
#include "User/UserInfo.h"
#include "View/InterfaceToast.h"
#include "View/Toast.h"
#include "platform/PlatformLog.h"

namespace {

class UnLockCtrlTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        SystemUnlockInfo::LoadText(R"([{"id": 6, "lv": 10, "unlockedhint": "ship_locked"},
                                       {"id": 8, "lv": 5, "unlockedhint": "chat_locked"}])");
        PlayerState::LoadTexts({{"ship_locked", "The ship comes at level {0} (level {0})"}});
    }
    // The registered callbacks refer to locals of the test that made them, so the registry is
    // emptied before another test can raise a level.
    void TearDown() override {
        UnLockCtrl::Reset();
        PlayerState::Clear();
        PopupFixture::TearDown();
    }
};

// The gate is inclusive: system 6 asks for level 10, so 10 is open and 9 is locked. Both {0}
// places of the hint take the required level, not the player's.
TEST_F(UnLockCtrlTest, OpenAtTheGateLevelAndBelowItShowsTheHintWithTheLevel) {
    PlayerState::SetOwn(10);
    EXPECT_TRUE(UnLockCtrl::CheckUnLock(6, true, UnlockHintKind::BannerHint));
    Advance(0.1);
    EXPECT_FALSE(Shown("TipsRoot/Toast"));  // open: nothing shown

    PlayerState::SetOwn(9);
    EXPECT_FALSE(UnLockCtrl::CheckUnLock(6));  // a test only: nothing shown
    Advance(0.1);
    EXPECT_FALSE(Shown("TipsRoot/Toast"));

    EXPECT_FALSE(UnLockCtrl::CheckUnLock(6, true, UnlockHintKind::BannerHint));
    Advance(0.1);
    EXPECT_TRUE(Shown("TipsRoot/Toast"));
    EXPECT_EQ(Toast::BannerText(), "The ship comes at level 10 (level 10)");
}

TEST_F(UnLockCtrlTest, InterfaceHintPassesTheOffsetAndUnknownSystemsAreLocked) {
    UIPage::RegisterClass<InterfaceToast>(InterfaceToast::kPageName);
    UIPage::ShowPage(InterfaceToast::kPageName, InterfaceToast::LoadFinish);
    Advance(0.1);
    SceneObject* text = UIPage::FindPage<InterfaceToast>(InterfaceToast::kPageName)->ToastText();
    ASSERT_TRUE(text);
    PlayerState::SetOwn(1);

    // Kind 2 goes to the farm scene: no banner and no interface toast.
    EXPECT_FALSE(UnLockCtrl::CheckUnLock(6, true, UnlockHintKind::SceneHint, Vec3{3, 4, 0}, Vec2{50, 50}));
    Advance(0.1);
    EXPECT_FALSE(text->ActiveSelf());
    EXPECT_FALSE(Shown("TipsRoot/Toast"));

    text->SetWorldPosition(Vec3{0, 0, 0});
    // With the text first put at the world position that the hint will use, base is where it lands
    // without an offset; the offset of -140 must then show as base.x - 140.
    const Vec2 base = text->AnchoredPosition();
    EXPECT_FALSE(UnLockCtrl::CheckUnLock(6, true, UnlockHintKind::InterfaceHint, Vec3{0, 0, 0}, Vec2{-140, 80}));
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_EQ(text->GetComponent<Text>()->text, "The ship comes at level 10 (level 10)");
    EXPECT_NEAR(text->AnchoredPosition().x, base.x - 140, 1e-3);

    EXPECT_FALSE(UnLockCtrl::CheckUnLock(99, true, UnlockHintKind::BannerHint));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "system 99"));
    EXPECT_FALSE(UnLockCtrl::CheckUnLock(6, true, static_cast<UnlockHintKind>(4)));  // shows nothing
    Advance(0.1);
    EXPECT_FALSE(Shown("TipsRoot/Toast"));
}

// Each level costs 10, so 30 leads from 4 through 5 and 6 to 7, and the callbacks of each level
// passed run in order of registration. Level 9 is not reached.
TEST_F(UnLockCtrlTest, ThreeLevelJumpFiresEachLevelsRegistrationsInOrder) {
    UserLevelInfo::LoadText(R"([{"id": 4, "exp": 10}, {"id": 5, "exp": 10}, {"id": 6, "exp": 10},
                                {"id": 7, "exp": 10}, {"id": 8, "exp": 10}])");
    PlayerState::SetOwn(4, {{10003, 0}});
    std::vector<std::string> fired;
    auto note = [&](const char* tag) {
        return [&fired, tag](std::int64_t id) { fired.push_back(std::string(tag) + ":" + std::to_string(id)); };
    };
    UnLockCtrl::RegisterLock({8, 5, note("chat")});
    UnLockCtrl::RegisterLock({11, 6, note("first")});
    // The friend panel's callback removes the first registration of system 11 and registers
    // anew: neither changes the call that runs it.
    UnLockCtrl::RegisterLock({11, 6, [&](std::int64_t id) {
                                  fired.push_back("second:" + std::to_string(id));
                                  UnLockCtrl::RemoveLock(11);
                                  UnLockCtrl::RegisterLock({13, 6, note("late")});
                              }});
    UnLockCtrl::RegisterLock({9, 7, note("booth")});
    UnLockCtrl::RegisterLock({12, 7, {}});  // no callback: never fires
    UnLockCtrl::RegisterLock({14, 9, note("beyond")});

    UserInfo::InsertItemToBackpack(10003, 30);  // 4 -> 7 in one credit
    EXPECT_EQ(UserInfo::GetLevel(), 7);
    EXPECT_EQ(fired, (std::vector<std::string>{"chat:8", "first:11", "second:11", "booth:9"}));

    // The callback removed only the first registration of 11; the registry keeps the rest.
    std::vector<std::int64_t> ids;
    for (const auto& r : UnLockCtrl::Registrations()) ids.push_back(r.id);
    // The registry began as 8, 11, 11, 9, 12, 14. RemoveLock dropped the first 11 and the new 13
    // went to the end, without firing for level 6.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{8, 11, 9, 12, 14, 13}));

    fired.clear();
    UnLockCtrl::LevelUpgrade(3);  // a level no registration names
    EXPECT_TRUE(fired.empty());
    UnLockCtrl::RemoveLock(42);  // nothing to remove
    EXPECT_EQ(UnLockCtrl::Registrations().size(), 6u);
}

}  // namespace
