// The chat panel in the HUD on the real prefab and a manual clock: unlocks and the history, the
// speak gap, what is sent and what shows on the reply, the world list's cap and pushes on any
// tab, the unread badge, ages, the community titles, the player tip, and the notice rows with
// their buttons. Requests go to a recording peer; replies and pushes are handed to the protocol
// client as frames.
#include "View/ChatPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/SensitiveWordCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UnLockCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Support/HudFixture.h"
#include "Support/PlayerState.h"
#include "Support/PlayerTextCases.h"
#include "User/UserInfo.h"
#include "View/CommunityWindow.h"
#include "View/MainScene.h"
#include "View/ShopPanel.h"
#include "View/Toast.h"
#include "platform/MessageBuffer.h"
#include "platform/SceneGraph.h"
#include "platform/UiWidgets.h"

namespace {

std::string Str(std::string_view key) {
    return StringConfig::GetStringByKey(key);
}
// The age as a row shows it: the formatted duration followed by a suffix text. Tests pass the age
// in seconds, so a message from 939 read at 1000 is compared with Ago(61).
std::string Ago(std::int64_t seconds) {
    return StringConfig::GetCDTimeStr(seconds) + Str("chat_msg_desc");
}

// Builds one chat record. The level is fixed at 9 and the farm name follows from the uid, so 20001
// speaks as "Farm 20001" and rows can be checked without more set-up. Audience 0 is the world
// chat; a record with 1 must not reach the world list.
farm_pb::MessageRecord Msg(int uid, int time, std::string content, int audience = 0) {
    farm_pb::MessageRecord m;
    m.mutable_speaker()->set_uid(uid);
    m.mutable_speaker()->set_level(9);
    m.mutable_speaker()->set_farmname("Farm " + std::to_string(uid));
    m.set_audience(audience);
    m.set_speaktime(time);
    m.set_content(std::move(content));
    return m;
}

class ChatPanelTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        Network::Start();
        // The masking test depends on this list: with it, the text "bad" goes out as two
        // asterisks.
        SensitiveWordCtrl::SetWordList("#bad#");
    }
    // The word list and the network client are static state that outlives a test, so both are
    // reset here, in reverse order of the set-up and before the base fixture goes.
    void TearDown() override {
        SensitiveWordCtrl::Reset();
        Network::ResetForTests();
        HudFixture::TearDown();
    }

    template <typename M>
    static void Deliver(std::uint16_t id, const M& message) {
        // The message is serialised and handed over as bytes, so the client's own decoding runs
        // too. The call is synchronous: tests check the panel straight after it, with no clock
        // step between.
        MessageBuffer buf(message.SerializeAsString());
        Network::OnSocket(id, buf);
    }
    static void Push(const farm_pb::MessageRecord& m) {
        farm_pb::SpeakEvent e;
        *e.mutable_message() = m;
        Deliver(farm_pb::cmdSpeakEvent, e);
    }
    // The records keep the order of the vector. Tests pass them newest first, since the panel
    // takes over the reply's order.
    static void History(const std::vector<farm_pb::MessageRecord>& records) {
        farm_pb::LookupChatmsgRsp r;
        for (const auto& m : records) *r.add_records() = m;
        Deliver(farm_pb::cmdLookupChatmsgRsp, r);
    }
    // The reply carries a result and no text, so whatever the panel then shows as the own message
    // must come from what it kept at the send.
    static void SpeakOk() {
        farm_pb::SpeakRsp r;
        r.set_result(0);
        Deliver(farm_pb::cmdSpeakRsp, r);
    }
    // Command 1 is the reply to a community load. It brings the whole record, so a second Load
    // stands for a reload with the record given.
    static void Load(const farm_pb::community& c) {
        farm_pb::CommunityRsp r;
        r.set_cmd(1);
        *r.mutable_loadrsp() = c;
        Deliver(farm_pb::cmdCommunityRsp, r);
    }

    static SceneObject* Chat(std::string_view path) { return Hud("ChatPanel/" + std::string(path)); }
    // Asks for the state in the hierarchy, so a node that is itself active counts as hidden while
    // a parent is off. A path that finds no node also gives false.
    static bool Shown(std::string_view path) {
        SceneObject* n = Chat(path);
        return n && n->ActiveInHierarchy();
    }
    static void Tap(SceneObject* node) {
        // A fatal assertion in a helper returns from the helper alone. The test goes on after a
        // failed tap, and later failures may just follow from this one.
        ASSERT_TRUE(node && node->GetComponent<Button>());
        node->GetComponent<Button>()->Click();
    }
    static void Tap(std::string_view path) { Tap(Chat(path)); }
    static InputField& Input() { return *Chat("Panel/Input")->GetComponent<InputField>(); }
    // Finds a row by its index in the data and not by its place among the children, because the
    // grid decides which row object shows which entry.
    static SceneObject* Row(std::string_view list, int index) {
        auto* g = Chat(std::string(list) + "/Mask/Content")->GetComponent<InfinityGridLayoutGroup>();
        return g ? g->RowFor(index) : nullptr;
    }
    static std::string TextOf(SceneObject* node, std::string_view child) {
        SceneObject* n = node ? node->Find(child) : nullptr;
        Text* t = n ? n->GetComponent<Text>() : nullptr;
        // The marker differs from an empty text, so a check for "" fails when the child or its
        // Text is absent.
        return t ? t->text : "<no text>";
    }
    // Assigns the text directly, as no typing is simulated, then clicks the button. Whether
    // anything goes out is up to the panel: the gap, an empty text or an open tip can stop it.
    static void Send(std::string_view text) {
        Input().text = std::string(text);
        Tap("Panel/Input/SendBtn");
    }
    // The contents of the world messages sent since the last look.
    std::vector<std::string> Spoken() {
        std::vector<std::string> out;
        for (const auto& f : Sent(farm_pb::cmdSpeakReq)) {
            farm_pb::SpeakReq r;
            // Each request is decoded here and its audience checked, so a caller compares plain
            // strings and still notices a message sent to another audience.
            EXPECT_TRUE(r.ParseFromString(f.payload));
            EXPECT_EQ(r.audience(), 0);
            out.push_back(r.content());
        }
        ForgetSent();
        return out;
    }
    std::vector<farm_pb::CommunityReq> CommunitySent() {
        std::vector<farm_pb::CommunityReq> out;
        for (const auto& f : Sent(farm_pb::cmdCommunityReq)) {
            out.emplace_back();
            EXPECT_TRUE(out.back().ParseFromString(f.payload));
        }
        // Reading empties the record, so a caller that needs the requests twice must keep the
        // returned list.
        ForgetSent();
        return out;
    }
};

class ChatPanelLockedTest : public ChatPanelTest {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the level is in place when the
    // HUD is built.
    ChatPanelLockedTest() { ownLevel = 3; }  // the chat opens at 4
};

// Level 16: the community tabs are open too.
class ChatPanelCommunityTest : public ChatPanelTest {
protected:
    ChatPanelCommunityTest() { ownLevel = 16; }

    // Builds the record most community tests share. With an id the player is a member of rank 8
    // beside Ann, uid 3001, of rank 4. With id 0 there are no members at all, which is how a
    // player without a community looks. Bob and Cid are present in both cases.
    static farm_pb::community Community(std::int64_t id, std::int64_t badge, std::string name = "Us") {
        farm_pb::community c;
        c.mutable_base()->set_id(static_cast<std::int32_t>(id));
        c.mutable_base()->set_badge(static_cast<std::int32_t>(badge));
        c.mutable_base()->set_name(std::move(name));
        if (id != 0) {
            auto* own = c.add_members();
            own->mutable_ubase()->set_uid(static_cast<std::int32_t>(kOwnUid));
            own->mutable_ubase()->set_farmname(UserInfo::GetUserBaseData()->farmname);
            own->set_type(8);
            Person(c, 3001, "Ann", 7, 0, 4);
        }
        // Bob and Cid are known people outside the member list. Cid belongs to community 88, and
        // that is where the 88 in the names and requests of his invitation rows comes from.
        Person(c, 3002, "Bob", 3, 0);
        Person(c, 3003, "Cid", 5, 88);
        return c;
    }
    // A member of `rank`, or (rank 0) a user base among the record's ubases.
    static void Person(farm_pb::community& c, int uid, std::string name, int level, int communityId, int rank = 0) {
        farm_pb::userbase* u = rank ? c.add_members()->mutable_ubase() : c.add_ubases();
        u->set_uid(uid);
        u->set_farmname(std::move(name));
        u->set_level(level);
        u->set_communityid(communityId);
        // The rank belongs to the member and not to its user base, so it is set on the entry that
        // was added last.
        if (rank) c.mutable_members(c.members_size() - 1)->set_type(rank);
    }
    // What the data fields hold depends on the type. For applications and invitations, data 1 is
    // the uid of who answered, data 2 the answer and data 3 its time. For an appointment, data 1
    // is the appointed player and data 2 the new rank. Type 11 is a chat line and uses the string.
    static farm_pb::community_event* Event(farm_pb::community& c, int id, int uid, int type, int time, int d1 = 0,
                                           int d2 = 0, int d3 = 0, std::string text = {}) {
        auto* e = c.add_events();
        e->set_id(id);
        e->set_uid(uid);
        e->set_event_type(type);
        e->set_event_time(time);
        e->set_event_data1(d1);
        e->set_event_data2(d2);
        e->set_event_data3(d3);
        e->set_event_datastr(std::move(text));
        return e;
    }
    static SceneObject* TabNode(std::string_view name) { return Chat("Panel/Tab/" + std::string(name)); }
};

TEST_F(ChatPanelTest, TheHistoryIsAskedOnceAtTheChatsLevelAndAgesShowJustNowUpToTheThreshold) {
    // Nothing has been tapped yet: the request already went out while the fixture set up the HUD,
    // with the panel still closed.
    const auto asked = Sent(farm_pb::cmdLookupChatmsgReq);
    ASSERT_EQ(asked.size(), 1u);
    farm_pb::LookupChatmsgReq req;
    ASSERT_TRUE(req.ParseFromString(asked[0].payload));
    EXPECT_EQ(req.audience(), 0);
    EXPECT_TRUE(Shown("ButtonBar/OpenBtn"));
    EXPECT_FALSE(Shown("Panel"));

    History({Msg(20001, 940, "newest"), Msg(20002, 950, "to a community", 1), Msg(20003, 939, "older")});
    ASSERT_EQ(ChatPanel::WorldCount(), 2u) << "only world messages, in the reply's order";
    EXPECT_EQ(ChatPanel::WorldMessage(0)->content(), "newest");

    Tap("ButtonBar/OpenBtn");
    SceneObject* newest = Row("Panel/WorldList", 0);
    ASSERT_NE(newest, nullptr);
    // A row's name is index, uid and speak time joined by underscores. It is more than a label,
    // since a tap on the row takes the speaker from it.
    EXPECT_EQ(newest->Name(), "0_20001_940");
    EXPECT_EQ(TextOf(newest, "Time"), Str("chat_msg_just")) << "an age of exactly 60 s is just now";
    EXPECT_EQ(TextOf(Row("Panel/WorldList", 1), "Time"), Ago(61));
    EXPECT_EQ(TextOf(newest, "Name"), "Farm 20001");
    EXPECT_EQ(TextOf(newest, "Level"), "9");

    // A second set-up binds nothing again and asks for no history, but reads the threshold anew.
    ChatPanel::CloseChatPanel();
    const auto registrations = UnLockCtrl::Registrations().size();
    // The threshold falls from 60 to 30 seconds, while the gap and the length limit are given
    // again because the text holds the whole configuration.
    ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"chat_time": 10, "chat_char_num": 60, "chat_mgs_just_time": 30})"));
    ForgetSent();
    ChatPanel::Init(Hud("ChatPanel"));
    EXPECT_TRUE(Sent(farm_pb::cmdLookupChatmsgReq).empty());
    EXPECT_EQ(UnLockCtrl::Registrations().size(), registrations);
    // At 975 the message from 940 is 35 seconds old. The old threshold of 60 would call that just
    // now; the new one of 30 makes the row show the age.
    TimerCtrl::SetCurTime(975);
    Tap("ButtonBar/OpenBtn");
    // The push becomes row 0 and moves the message from 940 to row 1, which is why the next line
    // looks there.
    Push(Msg(20004, 975, "redraws the rows"));
    EXPECT_EQ(TextOf(Row("Panel/WorldList", 1), "Time"), Ago(35));
}

TEST_F(ChatPanelTest, TheSpeakGapCountsFromTheOwnLastSendAndClicksBeforeTheReplySendOnce) {
    Tap("ButtonBar/OpenBtn");
    ForgetSent();
    Send("hello");  // the first send of a run
    EXPECT_EQ(Spoken(), std::vector<std::string>{"hello"});
    EXPECT_EQ(ChatPanel::LastSpeakTime(), 1000);
    // The clock still stands at 1000, so this click falls into the gap that the first send opened
    // at once, without waiting for a reply.
    Send("hello");  // before the reply
    EXPECT_TRUE(Spoken().empty());
    EXPECT_EQ(ToastText(), Str("chat_submit_tip"));
    // 1010 minus 1000 is 10, which is not more than the gap of 10; at 1011 it is. That the later
    // send passes also shows that refused clicks do not restart the gap.
    TimerCtrl::SetCurTime(1010);
    Send("again");
    EXPECT_TRUE(Spoken().empty()) << "exactly chat_time seconds later is still too soon";
    TimerCtrl::SetCurTime(1011);
    Send("again");
    EXPECT_EQ(Spoken(), std::vector<std::string>{"again"});
}

TEST_F(ChatPanelTest, WhatIsSentIsCutMaskedAndShownOnTheReplyAsSent) {
    Tap("ButtonBar/OpenBtn");
    ForgetSent();
    // An empty text gets its own toast and leaves the gap alone: the next send happens at the same
    // second and still goes out.
    Send("");
    EXPECT_EQ(ToastText(), Str("chat_submit_null"));
    EXPECT_TRUE(Spoken().empty());

    Send("bad");
    EXPECT_EQ(Spoken(), std::vector<std::string>{"**"}) << "masked, never refused";
    // Changes the input between send and reply. The message shown must be the masked text that was
    // sent, and the reply clears the input even though it now holds something else.
    Input().text = "typed after the send";
    SpeakOk();
    const farm_pb::MessageRecord* own = ChatPanel::WorldMessage(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->content(), "**");
    EXPECT_EQ(own->audience(), 0);
    EXPECT_EQ(own->speaker().uid(), kOwnUid);
    EXPECT_EQ(own->speaktime(), 1000);
    EXPECT_TRUE(Input().text.empty());
    EXPECT_EQ(Row("Panel/WorldList", 0)->Name(), "0_1001_1000");

    // Each further send in this test first moves the clock past the gap of 10 seconds, or it would
    // be refused for the wrong reason.
    TimerCtrl::SetCurTime(1020);
    Send("   ");
    EXPECT_EQ(Spoken(), std::vector<std::string>{"   "}) << "spaces are a text";

    // Set around the input's own limit: cut to 60 whole characters.
    TimerCtrl::SetCurTime(1040);
    // The letter takes two bytes in UTF-8, so 70 of them are 140 bytes and the 60 that remain are
    // 120. A cut by bytes would leave 30 letters, so this tells the two apart.
    std::string longText;
    for (int i = 0; i < 70; ++i) longText += "é";
    Send(longText);
    const auto sent = Spoken();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], longText.substr(0, 120));
    EXPECT_EQ(Input().characterLimit, 60);
}

TEST_F(ChatPanelTest, PushesWhileClosedCountToNinetyNineAndOpeningResetsTheBadge) {
    // 120 pushes go past both limits, and the limits differ: the badge stops at 99 while the list
    // holds 101.
    for (int i = 0; i < 120; ++i) Push(Msg(20001, 900 + i, "m" + std::to_string(i)));
    EXPECT_EQ(ChatPanel::Unread(), 99);
    EXPECT_TRUE(Shown("ButtonBar/OpenBtn/Unread"));
    EXPECT_EQ(TextOf(Chat("ButtonBar/OpenBtn"), "Unread/Text"), "99");
    EXPECT_EQ(ChatPanel::WorldCount(), 101u);

    Tap("ButtonBar/OpenBtn");
    EXPECT_TRUE(ChatPanel::IsOpen());
    EXPECT_EQ(ChatPanel::Unread(), 0);
    EXPECT_FALSE(Shown("ButtonBar/OpenBtn/Unread"));
    EXPECT_FALSE(Shown("ButtonBar/OpenBtn"));
    EXPECT_TRUE(Shown("ButtonBar/CloseBtn"));
    EXPECT_EQ(ChatPanel::CurType(), ChatType::World);
    EXPECT_TRUE(Shown("Panel/Tab/World/Focus"));
    EXPECT_FALSE(ShopPanel::IsButtonShown());
    // While the panel is open, its whole rectangle is registered as a lock area with the main
    // scene under the module's name. Closing must give the area back, as checked further down with
    // an empty one.
    const Vec2 size = Chat("Panel")->RectSize();
    EXPECT_EQ(MainScene::GetLockArea(ChatPanel::kModuleName), (MainScene::LockArea{0, 0, size.x, size.y}));
    // With the panel open a push goes straight to row 0 and leaves the badge at zero.
    Push(Msg(20002, 1000, "while open"));
    EXPECT_EQ(ChatPanel::Unread(), 0);
    EXPECT_EQ(TextOf(Row("Panel/WorldList", 0), "Content"), "while open");

    Tap("ButtonBar/CloseBtn");
    // Runs the manual clock on, so that whatever the close leaves to time is done before the
    // closed state is checked.
    Advance(0.3);
    EXPECT_FALSE(ChatPanel::IsOpen());
    EXPECT_FALSE(Shown("Panel"));
    EXPECT_EQ(MainScene::GetLockArea(ChatPanel::kModuleName), MainScene::LockArea{});
    EXPECT_TRUE(ShopPanel::IsButtonShown());
    EXPECT_TRUE(Shown("ButtonBar/OpenBtn"));
}

TEST_F(ChatPanelTest, TheTipOffersVisitOnOtherPlayersRowsAndReportingIsNotClaimed) {
    History({Msg(20001, 990, "<color=red>hi</color>"), Msg(kOwnUid, 980, "mine")});
    Tap("ButtonBar/OpenBtn");
    SceneObject* other = Row("Panel/WorldList", 0);
    // Names and messages are written by players, so their rows have rich text off and the colour
    // tag appears as typed.
    EXPECT_FALSE(other->Find("Content")->GetComponent<Text>()->richText);
    EXPECT_FALSE(other->Find("Name")->GetComponent<Text>()->richText);
    Tap(other);
    EXPECT_TRUE(Shown("Panel/PlayerTip"));
    Tap(Row("Panel/WorldList", 1));
    EXPECT_FALSE(Shown("Panel/PlayerTip")) << "the own row hides the tip";

    // The tip is opened again before each way of dismissing it, otherwise the check that it is
    // hidden would hold without the step under test.
    Tap(other);
    // Clears earlier requests, so the empty check after the report and the single lookup after the
    // visit count from here.
    ForgetSent();
    Tap("Panel/PlayerTip/ReportBtn");
    EXPECT_EQ(Toast::BannerText(), Str("chat_report_unavailable"));
    EXPECT_FALSE(Shown("Panel/PlayerTip"));
    EXPECT_TRUE(Sent(farm_pb::cmdLookupOtherdataReq).empty());

    Tap(other);
    ChatPanel::On_DragStart();
    EXPECT_FALSE(Shown("Panel/PlayerTip"));
    Tap(other);
    Send("with the tip up");
    EXPECT_TRUE(Spoken().empty()) << "the send button only hides the tip";
    EXPECT_FALSE(Shown("Panel/PlayerTip"));

    other->SetName("0_x_990");  // a name that does not parse does nothing
    Tap(other);
    EXPECT_FALSE(Shown("Panel/PlayerTip"));
    // Puts back a name that parses. The visit below must ask for 20001, the middle part of this
    // name.
    other->SetName("0_20001_990");
    Tap(other);
    Tap("Panel/PlayerTip/VisitBtn");
    Advance(0.2);
    const auto looks = Sent(farm_pb::cmdLookupOtherdataReq);
    ASSERT_EQ(looks.size(), 1u);
    farm_pb::LookupOtherdataReq req;
    ASSERT_TRUE(req.ParseFromString(looks[0].payload));
    EXPECT_EQ(req.uid(), 20001);
    EXPECT_FALSE(ChatPanel::IsOpen());
}

TEST_F(ChatPanelLockedTest, BeforeTheChatsLevelThereIsNoButtonNoHistoryAndNoPushKept) {
    EXPECT_TRUE(Sent(farm_pb::cmdLookupChatmsgReq).empty());
    // Asking for the button does not override the level: it stays hidden until the chat is
    // unlocked.
    ChatPanel::SetButtonShow(true);
    EXPECT_FALSE(Shown("ButtonBar/OpenBtn"));
    // A push before the unlock is dropped, not stored for later, so it reaches neither the list
    // nor the badge.
    Push(Msg(20001, 990, "early"));
    EXPECT_EQ(ChatPanel::WorldCount(), 0u);
    EXPECT_EQ(ChatPanel::Unread(), 0);
    EXPECT_FALSE(Shown("Panel/Tab/Community"));

    // Reaching the level is enough to show the button and ask for the history, with no new set-up
    // of the panel.
    UnLockCtrl::LevelUpgrade(4);
    EXPECT_TRUE(Shown("ButtonBar/OpenBtn"));
    EXPECT_EQ(Sent(farm_pb::cmdLookupChatmsgReq).size(), 1u);
    ChatPanel::SetButtonShow(false);
    EXPECT_FALSE(Shown("ButtonBar/OpenBtn"));
}

TEST_F(ChatPanelCommunityTest, TheWorldListKeeps101AndTakesPushesOnAnyTab) {
    std::vector<farm_pb::MessageRecord> history;
    // The history is newest first, h0 at 900 down to h99 at 801, so the end of the list is the
    // oldest.
    for (int i = 0; i < 100; ++i) history.push_back(Msg(20001, 900 - i, "h" + std::to_string(i)));
    History(history);
    Push(Msg(20002, 950, "p1"));
    EXPECT_EQ(ChatPanel::WorldCount(), 101u) << "100 held: nothing is dropped";
    // The list now holds p1 and h0 to h99, 101 entries. This push drops h99 and goes in front, so
    // index 100 is h98.
    Push(Msg(20002, 951, "p2"));
    EXPECT_EQ(ChatPanel::WorldCount(), 101u);
    EXPECT_EQ(ChatPanel::WorldMessage(100)->content(), "h98") << "the oldest went";

    Tap("ButtonBar/OpenBtn");
    // The community tab is in front during the push, so the world list must take it unseen and
    // show it on the way back.
    Tap(TabNode("Community"));
    Push(Msg(20003, 999, "on another tab"));
    EXPECT_EQ(ChatPanel::WorldCount(), 101u);
    EXPECT_EQ(ChatPanel::WorldMessage(0)->content(), "on another tab");
    Tap(TabNode("World"));
    EXPECT_EQ(TextOf(Row("Panel/WorldList", 0), "Content"), "on another tab");

    // The current tab survives closing; opening selects World again.
    Tap(TabNode("Activity"));
    ChatPanel::CloseChatPanel();
    EXPECT_EQ(ChatPanel::CurType(), ChatType::Activity);
    Tap("ButtonBar/OpenBtn");
    EXPECT_EQ(ChatPanel::CurType(), ChatType::World);
}

TEST_F(ChatPanelCommunityTest, CommunityTitlesNeedABadgeAndAReloadNeitherRestartsTheGapNorSends) {
    Load(Community(77, 0));
    Tap("ButtonBar/OpenBtn");
    Tap(TabNode("Community"));
    EXPECT_TRUE(Shown("Panel/Input"));
    EXPECT_FALSE(Shown("Panel/CommunityTitle")) << "no title for badge 0";

    farm_pb::community c = Community(77, 0x112012, "<b>Us</b>");
    // Two chat lines, the player's at 990 and Bob's at 995. The later one takes row 0, and these
    // rows are named by event type and uid.
    Event(c, 1, static_cast<int>(kOwnUid), 11, 990, 0, 0, 0, "<i>first</i>");
    Event(c, 2, 3002, 11, 995, 0, 0, 0, "from a guest");
    Load(c);
    EXPECT_TRUE(Shown("Panel/CommunityTitle"));
    Text* name = Chat("Panel/CommunityTitle/Name")->GetComponent<Text>();
    EXPECT_EQ(name->text, "<b>Us</b>");
    EXPECT_FALSE(name->richText);
    SceneObject* guest = Row("Panel/CommunityList", 0);
    EXPECT_EQ(guest->Name(), "11_3002");
    EXPECT_EQ(TextOf(guest, "Name"), "Bob");
    // Bob is known to the record but is no member, so his line has a name and no rank title. The
    // player's own line shows the text for rank 8.
    EXPECT_EQ(TextOf(guest, "Title"), "");
    SceneObject* own = Row("Panel/CommunityList", 1);
    EXPECT_EQ(TextOf(own, "Title"), Str(memberType::Text(8)));
    EXPECT_EQ(TextOf(own, "Content"), "<i>first</i>");

    ForgetSent();
    Send("hi all");
    auto sent = CommunitySent();
    ASSERT_EQ(sent.size(), 1u);
    // On this tab the same input and button send community command 12 instead of a world message.
    EXPECT_EQ(sent[0].cmd(), 12);
    EXPECT_EQ(sent[0].chatmsgreq().msg(), "hi all");
    EXPECT_TRUE(Spoken().empty());
    farm_pb::CommunityRsp chatted;
    chatted.set_cmd(12);
    Deliver(farm_pb::cmdCommunityRsp, chatted);
    EXPECT_EQ(Input().text, "hi all") << "the reply to 12 changes nothing";

    // The send was at 1000, so 1011 is just past the gap. If the reload at this same second
    // counted as a send, the next one would be refused.
    TimerCtrl::SetCurTime(1011);
    Load(c);  // the reload that the server's notice causes
    EXPECT_TRUE(Input().text.empty());
    Send("again");
    sent = CommunitySent();
    ASSERT_EQ(sent.size(), 1u) << "a reload does not restart the gap";
    EXPECT_EQ(sent[0].chatmsgreq().msg(), "again");

    Tap(TabNode("System"));
    EXPECT_TRUE(Shown("Panel/SystemTitle"));
    EXPECT_FALSE(Shown("Panel/Input"));
}

TEST_F(ChatPanelCommunityTest, OutOfTheCommunityTheCommunityTabKeepsNoInput) {
    // Two ways out of a community that must end alike: the reply to command 10, and a reload whose
    // record has id 0.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"left", [] {
             farm_pb::CommunityRsp out;
             out.set_cmd(10);
             Deliver(farm_pb::cmdCommunityRsp, out);
         }},
        {"removed", [] { Load(Community(0, 0)); }},  // the reload after the notice finds none
    };
    Tap("ButtonBar/OpenBtn");
    for (const auto& [way, leave] : ways) {
        Load(Community(77, 0x112012));
        // Going by way of World makes the tap on Community a real change of tab in the second
        // round too, when Community is still the current one.
        Tap(TabNode("World"));
        Tap(TabNode("Community"));
        ASSERT_TRUE(Shown("Panel/Input")) << way;
        leave();
        EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 0) << way;
        EXPECT_FALSE(Shown("Panel/Input")) << way;
        EXPECT_FALSE(Shown("Panel/CommunityTitle")) << way;
    }
}

// One notice row per case: kind and answer give the person, the lines, the time and buttons.
TEST_F(ChatPanelCommunityTest, NoticeRowsFollowTheirKindAndAnswer) {
    struct Case {
        const char* what;
        bool member;
        // The uid is the player the event is filed under, which is not always the one the row
        // shows. An answered invitation shows Bob, who answered, and names the inviter in the
        // line; a removal shows the removed player and names who did it.
        int uid, type, d1, d2, d3;
        std::string name, level, state, content;
        // Counted from the event at 500, so 500 seconds at clock 1000. Once an application or
        // invitation is answered it counts from the answer at 900, so 100. The kind with no line
        // also has 900 in its data and still expects 500.
        std::int64_t age;
        // Accept and refuse appear together, while a request is open. An application keeps its
        // visit button after the answer; an invitation has buttons just while it is open and the
        // player is in no community.
        bool answer, visit;
        // The name holds what the buttons need: type, event id and uid for an application, and
        // type, event id, community and uid for an invitation. Zeros replace the last two once an
        // invitation is answered. Other kinds keep the template's name.
        std::string rowName;
    };
    const std::string own = UserInfo::GetUserBaseData()->farmname;
    // The record gives the own member no level, so the row for the own departure has to take it
    // from the user data.
    const std::string ownLevelText = std::to_string(UserInfo::GetLevel());
    const std::string deputy = Str(memberType::Text(4));
    const Case cases[] = {
        {"join", true, 3001, 1, 0, 0, 0, "Ann", "7", Str("chat_community_join"), "", 500, false, false, "Item"},
        {"open application", true, 3002, 2, 0, 0, 0, "Bob", "3", Str("chat_community_apply"), "", 500, true, true,
         "2_9_3002"},
        {"accepted application", true, 3002, 2, 3001, 5, 900, "Bob", "3", Str("chat_community_apply"),
         "Accepted by Ann", 100, false, true, "2_9_3002"},
        {"declined application", true, 3002, 2, 3001, 4, 900, "Bob", "3", Str("chat_community_apply"),
         Str("chat_community_refuse_apply"), 100, false, true, "2_9_3002"},
        {"application, other answer", true, 3002, 2, 3001, 9, 900, "Bob", "3", Str("chat_community_apply"), "",
         100, false, true, "2_9_3002"},
        {"invitation without a community", false, 3003, 3, 0, 0, 0, "Cid", "5", Str("chat_community_invitation"),
         "", 500, true, true, "3_9_88_3003"},
        {"invitation seen by a member", true, 3003, 3, 0, 0, 0, "Cid", "5", Str("chat_community_invitation"), "",
         500, false, false, "3_9_88_3003"},
        {"accepted invitation of a member", true, 3001, 3, 3002, 7, 900, "Bob", "3",
         "accepted the invitation of Ann", "", 100, false, false, "3_9_0_0"},
        {"accepted invitation of a guest", true, 3003, 3, 3002, 7, 900, "Bob", "3",
         "accepted the invitation of Cid", "", 100, false, false, "3_9_0_0"},
        {"declined invitation", true, 3003, 3, 3002, 6, 900, "Bob", "3", Str("chat_community_refuse_invitation"),
         "", 100, false, false, "3_9_0_0"},
        {"removal", true, 3001, 8, 3002, 0, 0, "Bob", "3", "was removed by Ann", "", 500, false, false, "Item"},
        {"own departure", true, static_cast<int>(kOwnUid), 9, 0, 0, 0, own, ownLevelText,
         Str("chat_community_leave"), "", 500, false, false, "Item"},
        {"appointment", true, 3001, 12, 3002, 4, 0, "Ann", "7", "made Bob " + deputy, "", 500, false, false, "Item"},
        {"unknown person", true, 9999, 1, 0, 0, 0, "", "", Str("chat_community_join"), "", 500, false, false, "Item"},
        {"a kind with no line", true, 3001, 5, 0, 0, 900, "", "", "", "", 500, false, false, "Item"},
    };
    SceneObject* tmpl = Chat("Panel/SystemList/Mask/Content/Item");
    ASSERT_NE(tmpl, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        farm_pb::community record = Community(c.member ? 77 : 0, 0x112012);
        Event(record, 9, c.uid, c.type, 500, c.d1, c.d2, c.d3);
        UserInfo::SetCommunityInfo(&record);
        // A fresh copy of the template per case, so texts, buttons or a name set for one case
        // cannot carry over into the next.
        SceneObject& row = SceneGraph::Clone(*tmpl, tmpl->Parent());
        ChatPanel::SetCommunitySystemChatItemInfo(row, *UserInfo::GetCommunityInfo().events.front());
        EXPECT_EQ(TextOf(&row, "Name"), c.name);
        EXPECT_EQ(TextOf(&row, "Level"), c.level);
        EXPECT_EQ(TextOf(&row, "State"), c.state);
        EXPECT_EQ(TextOf(&row, "Content"), c.content);
        // A row with no content line has the node switched off, not just emptied.
        EXPECT_EQ(row.Find("Content")->ActiveSelf(), !c.content.empty());
        EXPECT_EQ(TextOf(&row, "Time"), Ago(c.age));
        EXPECT_EQ(row.Find("Btns/AcceptBtn")->ActiveSelf(), c.answer);
        EXPECT_EQ(row.Find("Btns/RefuseBtn")->ActiveSelf(), c.answer);
        EXPECT_EQ(row.Find("Btns/VisitBtn")->ActiveSelf(), c.visit);
        EXPECT_FALSE(row.Find("Badge")->ActiveSelf());
        EXPECT_EQ(row.Name(), c.rowName);
        SceneGraph::Destroy(&row);
    }
}

// The notice lines are the system's texts: their own markup is read, the names in them are shown
// as they stand.
TEST_F(ChatPanelCommunityTest, NoticeLinesReadTheirMarkupAndShowTheNamesInThemAsTheyStand) {
    struct Case {
        const char* what;
        int uid, type, d1, d2;
        const char* line;  // the row's line that names the other player
        std::string shown;  // what it shows, {name} for the name
    };
    // In each case Ann, 3001, is the player named inside the line, sometimes as the event's uid
    // and sometimes as its first data value. The expected texts have no tags, because the system's
    // own markup is applied and not displayed.
    const Case cases[] = {
        {"accepted application", 3002, 2, 3001, 5, "Content", "Accepted by {name}"},
        {"accepted invitation", 3001, 3, 3002, 7, "State", "accepted the invitation of {name}"},
        {"removal", 3001, 8, 3002, 0, "State", "was removed by {name}"},
        {"appointment", 3002, 12, 3001, 4, "State", "made {name} Deputy"},
    };
    // Tags are put around the placeholders on purpose. The line then needs rich text on, and a
    // name with tags of its own must still come out letter for letter.
    PlayerState::LoadTexts({{"chat_community_accept_apply", "<i>Accepted by</i> <b>{0}</b>"},
                            {"chat_community_accept_invitation", "accepted the invitation of <b>{0}</b>"},
                            {"chat_has_community_out", "<color=#ff0000>was removed by</color> {0}"},
                            {"chat_community_appointment", "made <b>{0}</b> {1}"},
                            {"communitywindow_member_type_deputy", "<color=#00ff00>Deputy</color>"}});
    SceneObject* tmpl = Chat("Panel/SystemList/Mask/Content/Item");
    ASSERT_NE(tmpl, nullptr);
    for (std::string_view name : PlayerTextCases::kMarkupNames) {
        SCOPED_TRACE(name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            farm_pb::community record = Community(77, 0x112012);
            // Renames Ann in the finished record, so one record builder serves all the names.
            for (auto& m : *record.mutable_members())
                if (m.ubase().uid() == 3001) m.mutable_ubase()->set_farmname(std::string(name));
            Event(record, 9, c.uid, c.type, 500, c.d1, c.d2, 900);
            UserInfo::SetCommunityInfo(&record);
            SceneObject& row = SceneGraph::Clone(*tmpl, tmpl->Parent());
            ChatPanel::SetCommunitySystemChatItemInfo(row, *UserInfo::GetCommunityInfo().events.front());
            // Compares what the text displays once its markup is applied, not the raw string. The
            // name goes into the expectation unchanged.
            EXPECT_EQ(PlayerTextCases::Shown(row.Find(c.line)),
                      StringConfig::ReplaceAll(c.shown, "{name}", name));
            SceneGraph::Destroy(&row);
        }
    }
}

TEST_F(ChatPanelCommunityTest, NoticeButtonsSendTheRowsIdsAndVisitClosesThePanel) {
    // The player is in no community, the case in which an invitation can still be answered.
    farm_pb::community c = Community(0, 0);
    Event(c, 41, 3003, 3, 990);  // an invitation from community 88
    Event(c, 42, 3002, 2, 980);  // an application
    Load(c);
    Tap("ButtonBar/OpenBtn");
    Tap(TabNode("System"));
    SceneObject* invitation = Row("Panel/SystemList", 0);
    SceneObject* application = Row("Panel/SystemList", 1);
    ASSERT_EQ(invitation->Name(), "3_41_88_3003");
    ASSERT_EQ(application->Name(), "2_42_3002");
    ForgetSent();

    Tap(invitation->Find("Btns/AcceptBtn"));
    // The panel does not guard against repeated taps. Both requests go out with the same ids, and
    // the row stays as it is until a reload.
    Tap(invitation->Find("Btns/AcceptBtn"));  // two taps before the reload: two requests
    Tap(invitation->Find("Btns/RefuseBtn"));
    Tap(application->Find("Btns/AcceptBtn"));
    Tap(application->Find("Btns/RefuseBtn"));
    const auto sent = CommunitySent();
    ASSERT_EQ(sent.size(), 5u);
    // Accepting an invitation is command 7 and refusing it is 8; for an application they are 5 and
    // 6. The ids are those in the row names, 41 with community 88 and 42.
    for (int i : {0, 1}) {
        EXPECT_EQ(sent[i].cmd(), 7);
        EXPECT_EQ(sent[i].invitepassreq().id(), 41);
        EXPECT_EQ(sent[i].invitepassreq().communityid(), 88);
    }
    EXPECT_EQ(sent[2].cmd(), 8);
    EXPECT_EQ(sent[2].inviterefusereq().communityid(), 88);
    EXPECT_EQ(sent[3].cmd(), 5);
    EXPECT_EQ(sent[3].joinpassreq().id(), 42);
    EXPECT_EQ(sent[4].cmd(), 6);
    EXPECT_EQ(sent[4].joinrefusereq().id(), 42);
    EXPECT_EQ(invitation->Name(), "3_41_88_3003") << "nothing changes before the reload";

    // The visit takes the last part of the row's name, 3003, and not the community. It closes the
    // panel as a visit from the player tip does.
    Tap(invitation->Find("Btns/VisitBtn"));
    Advance(0.2);
    const auto looks = Sent(farm_pb::cmdLookupOtherdataReq);
    ASSERT_EQ(looks.size(), 1u);
    farm_pb::LookupOtherdataReq req;
    ASSERT_TRUE(req.ParseFromString(looks[0].payload));
    EXPECT_EQ(req.uid(), 3003) << "the inviter";
    EXPECT_FALSE(ChatPanel::IsOpen());
}

}  // namespace
