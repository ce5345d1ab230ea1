// The chat panel against the loopback server, the demo player at level 16 with the HUD shown: the
// world history arrives at set-up, a pushed message raises the badge while the panel is closed,
// a sent message shows on top, and in a community a community message shows once the server's
// notice has reloaded the community; an application shows as a notice with its answers.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "Common/farm_pb.h"
#include "Controller/SensitiveWordCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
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
#include "View/ChatPanel.h"
#include "View/MainMenu.h"
#include "platform/AssetLoader.h"
#include "platform/PlatformLog.h"
#include "platform/UiWidgets.h"

namespace {

using testsupport::PumpUntil;
using testsupport::ReadFile;

class ChatEndToEnd : public DemoPlayerLoopbackFixture {
protected:
    ChatEndToEnd() : DemoPlayerLoopbackFixture(16, "chat") {}
    void SetUp() override {
        DemoPlayerLoopbackFixture::SetUp();
        AssetLoader::SetDebug(true);
        ASSERT_TRUE(server.Ready());
        const std::string data = FARM_SOURCE_DIR "/assets/BundleData/";
        ASSERT_TRUE(StringConfig::LoadText(ReadFile(data + "data_string/stringconfig.json")));
        ASSERT_TRUE(SystemUnlockInfo::LoadText(ReadFile(data + "data_common/systemunlock.json")));
        ASSERT_TRUE(GolbalDataInfo::LoadText(ReadFile(data + "data_common/global_data.json")));
        ASSERT_TRUE(ProFileInfo::LoadText(ReadFile(data + "data_common/profile.json")));
        ASSERT_TRUE(testsupport::LoadOwnRecord(m_fixture));
        TimerCtrl::New();
        TimerCtrl::SetCurTime(static_cast<std::int64_t>(std::time(nullptr)));  // the server's clock
        Game::LoadScreenModules();
        ASSERT_TRUE(testsupport::ConnectToServer(server));
        ASSERT_TRUE(ShowHud());  // its set-up sets the chat panel up
    }
    void TearDown() override {
        Disconnect();
        UserInfo::Clear();
        TimerCtrl::Reset();
        GolbalDataInfo::Clear();
        StringConfig::Clear();
        SystemUnlockInfo::Clear();
        ProFileInfo::Clear();
        DemoPlayerLoopbackFixture::TearDown();
    }

    static SceneObject* Chat(std::string_view path) {
        return MainMenu::Instance()->rootObject->Find("ChatPanel/" + std::string(path));
    }
    static void Tap(SceneObject* node) {
        ASSERT_TRUE(node && node->GetComponent<Button>());
        node->GetComponent<Button>()->Click();
    }
    static void Tap(std::string_view path) { Tap(Chat(path)); }
    static std::string RowText(std::string_view list, int index, std::string_view child) {
        auto* g = Chat(std::string(list) + "/Mask/Content")->GetComponent<InfinityGridLayoutGroup>();
        SceneObject* row = g ? g->RowFor(index) : nullptr;
        SceneObject* n = row ? row->Find(child) : nullptr;
        return n && n->GetComponent<Text>() ? n->GetComponent<Text>()->text : "";
    }
    static void Send(std::string_view text) {
        Chat("Panel/Input")->GetComponent<InputField>()->text = std::string(text);
        Tap("Panel/Input/SendBtn");
    }
    static bool Until(const std::function<bool()>& done) { return PumpUntil(done, 10); }
    static std::int64_t CommunityId() { return UserInfo::GetUserBaseData()->communityId; }
};

TEST_F(ChatEndToEnd, HistoryPushesOwnMessagesAndCommunityChat) {
    // The history arrives at set-up, newest first.
    ASSERT_TRUE(Until([] { return ChatPanel::WorldCount() == 2; }));
    EXPECT_EQ(ChatPanel::WorldMessage(0)->content(), "Good morning");

    // A message of the world while the panel is closed.
    EXPECT_EQ(server.Control("push?id=318"), "ok\n");
    ASSERT_TRUE(Until([] { return ChatPanel::Unread() == 1; }));
    EXPECT_TRUE(Chat("ButtonBar/OpenBtn/Unread")->ActiveSelf());

    Tap("ButtonBar/OpenBtn");
    ASSERT_TRUE(ChatPanel::IsOpen());
    EXPECT_EQ(ChatPanel::Unread(), 0);
    Send("Hello, valley");
    ASSERT_TRUE(Until([] { return RowText("Panel/WorldList", 0, "Content") == "Hello, valley"; }));
    EXPECT_EQ(ChatPanel::WorldCount(), 4u);

    // Join the open community; the server's notice reloads it.
    Network::CommunityReqData join;
    join.id = 501;
    join.jointype = 1;
    Network::CommunityReq(3, join);
    ASSERT_TRUE(Until([] {
        const auto& stored = UserInfo::GetCommunityInfo();
        return CommunityId() == 501 && stored.base && stored.base->id == 501;
    }));
    Tap("Panel/Tab/Community");
    EXPECT_TRUE(Chat("Panel/Input")->ActiveSelf());
    EXPECT_TRUE(Chat("Panel/CommunityTitle")->ActiveSelf());
    TimerCtrl::SetCurTime(TimerCtrl::GetCurTime() + 11);  // past the speak gap
    Send("Hi neighbours");
    ASSERT_TRUE(Until([] { return RowText("Panel/CommunityList", 0, "Content") == "Hi neighbours"; }));
    EXPECT_EQ(RowText("Panel/CommunityList", 0, "Name"), UserInfo::GetUserBaseData()->farmname);

    // An application to the community shows on the notice tab with its answers.
    Tap("Panel/Tab/System");
    EXPECT_EQ(server.Control("community-event?type=2&uid=30001"), "ok\n");
    ASSERT_TRUE(Until([] { return RowText("Panel/SystemList", 0, "Name") == "Farm 30001"; }));
    EXPECT_EQ(RowText("Panel/SystemList", 0, "State"), StringConfig::GetStringByKey("chat_community_apply"));
}

}  // namespace
