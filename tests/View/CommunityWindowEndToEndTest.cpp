// The community window against the loopback server, the demo player at level 16: the hall's
// tap opens it, the player founds a community and sees it, leaves it, finds an open community
// through the search, looks it up, joins it and leaves it again.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Common/farm_pb.h"
#include "Controller/UnLockCtrl.h"
#include "Data/ProFileInfo.h"
#include "Data/StringConfig.h"
#include "Data/SystemUnlockInfo.h"
#include "Logic/Game.h"
#include "Logic/Network.h"
#include "Support/DemoPlayerFile.h"
#include "Support/LoopbackFixture.h"
#include "Support/LoopbackPeer.h"
#include "Support/TestServerProcess.h"
#include "User/UserInfo.h"
#include "View/CommunityWindow.h"
#include "View/DialogPanel.h"
#include "View/MainScene.h"
#include "platform/AssetLoader.h"
#include "platform/PlatformLog.h"

namespace {

using testsupport::PumpUntil;
using testsupport::ReadFile;

class CommunityEndToEnd : public DemoPlayerLoopbackFixture {
protected:
    CommunityEndToEnd() : DemoPlayerLoopbackFixture(16, "community") {}
    void SetUp() override {
        DemoPlayerLoopbackFixture::SetUp();
        AssetLoader::SetDebug(true);
        ASSERT_TRUE(server.Ready());
        ASSERT_TRUE(StringConfig::LoadText(
            ReadFile(FARM_SOURCE_DIR "/assets/BundleData/data_string/stringconfig.json")));
        ASSERT_TRUE(SystemUnlockInfo::LoadText(
            ReadFile(FARM_SOURCE_DIR "/assets/BundleData/data_common/systemunlock.json")));
        ASSERT_TRUE(
            ProFileInfo::LoadText(ReadFile(FARM_SOURCE_DIR "/assets/BundleData/data_common/profile.json")));
        ASSERT_TRUE(testsupport::LoadOwnRecord(m_fixture));
        Game::LoadScreenModules();
        ASSERT_TRUE(testsupport::ConnectToServer(server));
    }
    void TearDown() override {
        Disconnect();
        UserInfo::Clear();
        StringConfig::Clear();
        SystemUnlockInfo::Clear();
        ProFileInfo::Clear();
        DemoPlayerLoopbackFixture::TearDown();
    }

    // What the community hall's tap does once its system is open.
    static void TapTheHall() {
        ASSERT_TRUE(UnLockCtrl::CheckUnLock(13));
        UIPage::ShowPage("CommunityWindow", CommunityWindow::LoadFinish);
    }
    static std::string At(std::string_view path) {
        return "PopUpRoot/CommunityWindow/Window/" + std::string(path);
    }
    static bool On(std::string_view path) { return Shown(At(path)); }
    static bool Until(const std::function<bool()>& done) { return PumpUntil(done, 10); }
    static std::int64_t CommunityId() { return UserInfo::GetUserBaseData()->communityId; }
    static void Type(std::string_view path, std::string_view text) {
        Node(At(path))->GetComponent<InputField>()->text = std::string(text);
    }
    static bool LeaveTheCommunity() {
        if (!Click(At("CommunityInfo/OutBtn"))) return false;
        auto* dialog = UIPage::FindPage<DialogPanel>("DialogPanel");
        if (!dialog || !dialog->IsDialogOpen()) return false;
        dialog->ClickSubmit();
        return Until([] { return !CommunityWindow::IsActive() && CommunityId() == 0; });
    }
};

TEST_F(CommunityEndToEnd, FoundSearchLookUpJoinAndLeave) {
    const std::int64_t gold = UserInfo::GetGoldCount();
    ASSERT_GE(gold, 500);
    TapTheHall();
    ASSERT_TRUE(Until([] { return On("CreateWindow"); }));
    Type("CreateWindow/Content/Name/Input", "Clover Club");
    Type("CreateWindow/Content/Desc/Input", "Farmers who help each other");
    ASSERT_TRUE(Click(At("CreateWindow/Content/CreateBtn")));
    EXPECT_EQ(UserInfo::GetGoldCount(), gold - 500);
    // The founding's reply shows the community; the server's notice of it reloads it.
    ASSERT_TRUE(Until([] { return CommunityId() != 0 && On("CommunityInfo"); }));
    ASSERT_TRUE(Until([this] { return server.FramesWithId(farm_pb::cmdCommunityReq).size() >= 2; }));
    EXPECT_EQ(TextOf(At("CommunityInfo/Name")), "Clover Club");
    EXPECT_EQ(TextOf(At("CommunityInfo/Desc")), "Farmers who help each other");
    EXPECT_TRUE(On("CommunityInfo/OutBtn"));
    EXPECT_TRUE(On("CommunityInfo/EditBtn"));  // the founder leads
    ASSERT_EQ(UserInfo::GetCommunityInfo().members.size(), 1u);
    EXPECT_EQ(UserInfo::GetCommunityInfo().members.front()->type, memberType::Leader);
    ASSERT_TRUE(LeaveTheCommunity());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);

    TapTheHall();
    ASSERT_TRUE(Until([] { return On("CreateWindow"); }));
    ASSERT_TRUE(Click(At("Tab/SearchTab")));
    ASSERT_TRUE(Until([] { return On("SearchWindow/ScrollRect/Mask/Content/501"); }));
    EXPECT_TRUE(On("SearchWindow/ScrollRect/Mask/Content/502"));
    EXPECT_TRUE(On("SearchWindow/ScrollRect/Mask/Content/503"));
    ASSERT_TRUE(Click(At("SearchWindow/ScrollRect/Mask/Content/501")));
    ASSERT_TRUE(Until([] { return On("CommunityInfo") && On("ShellWindow"); }));
    EXPECT_EQ(TextOf(At("CommunityInfo/Name")), "Green Valley");
    ASSERT_TRUE(On("CommunityInfo/JoinBth"));
    ASSERT_TRUE(Click(At("CommunityInfo/JoinBth")));
    // Open to all: the player is in it at once, and the first tab shows it with the player.
    ASSERT_TRUE(Until([] { return CommunityId() == 501 && On("CommunityInfo/OutBtn"); }));
    EXPECT_FALSE(On("ShellWindow"));
    ASSERT_NE(UserInfo::GetCommunityMembersInfoByUid(*UserInfo::GetUID()), nullptr);
    EXPECT_EQ(UserInfo::GetCommunityMembersInfoByUid(*UserInfo::GetUID())->type, memberType::Member);
    EXPECT_FALSE(On("CommunityInfo/EditBtn"));
    ASSERT_TRUE(LeaveTheCommunity());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), 0);
    // The server agrees: a reload (also the one its notice of the leave causes) finds the player
    // in none.
    Network::CommunityReq(1);
    ASSERT_TRUE(Until([] { return CommunityId() == 0 && UserInfo::GetCommunityInfo().base.has_value(); }));
    EXPECT_EQ(UserInfo::GetCommunityInfo().base->id, 0);
}

}  // namespace
