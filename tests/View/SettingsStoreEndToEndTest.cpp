// The rename window and the store's delivery against the loopback server, the demo player with
// the HUD shown: a rename goes out as 310 and its reply stores the name (a refused one keeps it),
// and a pushed delivery of offer 602 credits 330 diamonds once, shown on the HUD after landing.
#include <gtest/gtest.h>

#include <string>

#include "Controller/TimerCtrl.h"
#include "Data/ErrorCode.h"
#include "Data/StringConfig.h"
#include "Logic/Game.h"
#include "Support/FarmBuilder.h"
#include "Support/LoopbackFixture.h"
#include "Support/LoopbackPeer.h"
#include "Support/TestServerProcess.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/Toast.h"
#include "View/UpdateNameWindow.h"
#include "platform/PlatformLog.h"

namespace {

using testsupport::PumpUntil;

constexpr const char* kRename = "PopUpRoot/UpdateNameWindow";

// Needs both sides of the connection: the test server has to be ready and the player's record
// loaded before the client connects, and the HUD comes last. A fatal failure in SetUp keeps the
// test body from running on a half-built client.
class SettingsStoreEndToEnd : public DemoPlayerLoopbackFixture {
protected:
    SettingsStoreEndToEnd() : DemoPlayerLoopbackFixture(12, "settings-store") {}
    void SetUp() override {
        DemoPlayerLoopbackFixture::SetUp();
        ASSERT_TRUE(server.Ready());
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        StringConfig::SettStringValue(StringConfig::English);
        ASSERT_TRUE(testsupport::LoadOwnRecord(m_fixture));
        TimerCtrl::New();
        TimerCtrl::SetCurTime(1000);
        Game::LoadScreenModules();
        ASSERT_TRUE(testsupport::ConnectToServer(server));
        ASSERT_TRUE(ShowHud());
    }
    void TearDown() override {
        // The connection goes first, so that no late reply arrives after the timers and the user
        // record are cleared.
        Disconnect();
        TimerCtrl::Reset();
        UserInfo::Clear();
        DemoPlayerLoopbackFixture::TearDown();
    }
    static std::string Name() { return UserInfo::GetUserBaseData()->farmname; }
    // A missing node or text gives a marker string, so a wrong path shows up as a failed
    // comparison and not as a null access. The HUD itself must already be up.
    static std::string HudText(std::string_view path) {
        SceneObject* n = MainMenu::Instance()->rootObject->Find(path);
        return n && n->GetComponent<Text>() ? n->GetComponent<Text>()->text : "<no text>";
    }
    void Rename(std::string_view name) {
        Node(std::string(kRename) + "/Content/InputField")->GetComponent<InputField>()->Type(name);
        ASSERT_TRUE(Click(std::string(kRename) + "/Content/DetermineBtn"));
    }
};

TEST_F(SettingsStoreEndToEnd, ARenameIsSentAndItsReplyStoresTheNameARefusedOneKeepsIt) {
    const std::string before = Name();
    UIPage::ShowPage(UpdateNameWindow::kPageName, &UpdateNameWindow::LoadFinish);
    ASSERT_TRUE(PumpUntil([] { return Shown(kRename); }));

    // Has the server answer the next rename with result 1. The window stays open on a refusal, so
    // the second rename types into the same field.
    EXPECT_EQ(server.Control("reply?id=311&result=1"), "ok\n");
    Rename("Windmill Hill");
    ASSERT_TRUE(PumpUntil([] { return Toast::BannerText() == ErrorCode::GetInfoById(1); }));
    EXPECT_EQ(Name(), before);
    EXPECT_TRUE(Shown(kRename));

    // Takes back the prepared refusal. The frames received so far stay recorded, which is why two
    // renames are counted below.
    EXPECT_EQ(server.Control("reset"), "ok\n");
    // The outer spaces are deliberate: the name must reach the server and the record untrimmed.
    Rename("  Clover Field ");
    ASSERT_TRUE(PumpUntil([] { return Name() == "  Clover Field "; }));
    EXPECT_FALSE(Shown(kRename));
    const auto sent = server.FramesWithId(310);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].json.find("  Clover Field "), std::string::npos) << sent[1].json;
}

TEST_F(SettingsStoreEndToEnd, APushedDeliveryCreditsItsOfferOnceAndTheHudShowsItAfterTheLanding) {
    const std::int64_t diamonds = UserInfo::GetDiamondCount();
    const std::string shown = HudText("DiamondPanel/Num");
    EXPECT_EQ(server.Control("send?id=353", R"({"id": 602})"), "ok\n");
    // Waits for any change, so the exact check after it also catches a wrong amount.
    ASSERT_TRUE(PumpUntil([&] { return UserInfo::GetDiamondCount() != diamonds; }));
    EXPECT_EQ(UserInfo::GetDiamondCount(), diamonds + 330);
    EXPECT_TRUE(Shown("PopUpRoot/TopUpRewardWindow"));
    EXPECT_EQ(HudText("DiamondPanel/Num"), shown);  // the icon is still in the air
    Advance(3);
    EXPECT_EQ(HudText("DiamondPanel/Num"), std::to_string(diamonds + 330));
    // The record was credited before the icon landed; the extra second shows that the landing adds
    // nothing to it.
    Advance(1);
    EXPECT_EQ(UserInfo::GetDiamondCount(), diamonds + 330);
}

}  // namespace
