// The community window on the real prefab: badges, the form and its checks, founding and its
// cost, the editor and the steppers on the manual clock, the views by membership and rank, and
// the reply callbacks acting on what their request noted. Requests go to a recording peer;
// replies are handed to the protocol client as frames.
#include "View/CommunityWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Common/farm_pb.h"
#include "Common/protocal.h"
#include "Controller/IconCtrl.h"
#include "Controller/SensitiveWordCtrl.h"
#include "Data/ItemInfo.h"
#include "Data/ProFileInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Game.h"
#include "Logic/Network.h"
#include "Support/PlayerState.h"
#include "Support/PopupFixture.h"
#include "Support/RecordingPeer.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/DonateWindow.h"
#include "View/InterfaceToast.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "platform/AssetLoader.h"
#include "platform/EventHub.h"
#include "platform/PlatformLog.h"
#include "platform/SocketService.h"
#include "platform/TouchManager.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

constexpr std::int64_t kOwn = 1001;  // PlayerState's uid

// Looks up the expected wording in the same string table SetUp loads, so the tests compare against
// keys and stay valid when a text in the table is reworded.
std::string Str(std::string_view key) {
    return StringConfig::GetStringByKey(key);
}

// Gives each test loaded tables, a connected peer and window-relative shortcuts. The usual course
// of a test is Open, Click or Type, then Sent to collect what went out, then Reply to hand back an
// answer and a look at the widgets. The state behind the static calls is shared by the whole
// process, so anything set up here needs its counterpart in TearDown.
class CommunityWindowTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        PlatformLog::SetEcho(false);
        AssetLoader::SetDebug(true);
        std::ifstream in(FARM_SOURCE_DIR "/assets/BundleData/data_string/stringconfig.json");
        std::stringstream text;
        text << in.rdbuf();
        // A failed ASSERT in SetUp makes gtest skip the test body, so a missing or unreadable
        // asset file shows up here and not as dozens of wrong texts. TearDown still runs in that
        // case.
        ASSERT_TRUE(StringConfig::LoadText(text.str()));
        StringConfig::SettStringValue("english");
        // Gold is item 10002 at a price of 0.5 each. The test with too little gold relies on it:
        // 200 missing gold come to a price of 100.
        ASSERT_TRUE(ItemInfo::LoadText(R"([{"id": 10002, "type": "10", "name": "gold", "buy_price": 0.5}])"));
        // Makes "bad" a banned word. The form checks find it inside longer text, as in "bad guys"
        // and "so bad".
        SensitiveWordCtrl::SetWordList("#bad#");
        std::ifstream profile(FARM_SOURCE_DIR "/assets/BundleData/data_common/profile.json");
        std::stringstream badges;
        badges << profile.rdbuf();
        ASSERT_TRUE(ProFileInfo::LoadText(badges.str()));  // caches the badge part icons
        Game::LoadScreenModules();
        UIPage::ShowPage("InterfaceToast", InterfaceToast::LoadFinish);
        // The 1000 gold (item 10002) pays for exactly two foundings at 500, which lets the tests
        // tell from the balance how often the price was taken: 500 after one, 0 after two.
        PlayerState::SetOwn(16, {{10001, 500}, {10002, 1000}});
        Network::Start();
        ASSERT_TRUE(peer.ConnectClient());
        m_popBase = MainScene::GetPopWindowIndex();  // pop-ups of earlier tests of this process
    }
    // Empties the static tables and services so that nothing reaches the next test of the process.
    // The base fixture is torn down last, mirroring SetUp, where it comes first.
    void TearDown() override {
        SocketService::Reset();
        Network::ResetForTests();
        EventHub::Clear();
        TouchManager::Reset();
        SensitiveWordCtrl::Reset();
        ItemInfo::Clear();
        ProFileInfo::Clear();
        IconCtrl::Reset();
        StringConfig::Clear();
        PlayerState::Clear();
        PopupFixture::TearDown();
    }

    static CommunityWindow* W() { return CommunityWindow::Instance(); }
    // Turns a path inside the window into a full scene path. N, On, Type and Input add this prefix
    // themselves and take the short path, while Click, TextOf, Node and Shown need the result of
    // At.
    static std::string At(std::string_view path) {
        return "PopUpRoot/CommunityWindow/Window/" + std::string(path);
    }
    static SceneObject* N(std::string_view path) { return Node(At(path)); }
    static bool On(std::string_view path) { return Shown(At(path)); }
    // Shows the window and moves the manual clock on by 0.4 s, so what the opening schedules
    // within that time has run before the test goes on. It is also used to show the window again
    // while it is open.
    static void Open() {
        UIPage::ShowPage("CommunityWindow", CommunityWindow::LoadFinish);
        Advance(0.4);
    }
    // Returns an empty string when the toast page does not exist, has no text object or has it
    // switched off, so comparing with "" means that no toast is on screen.
    static std::string ToastText() {
        auto* toast = UIPage::FindPage<InterfaceToast>(InterfaceToast::kPageName);
        SceneObject* t = toast ? toast->ToastText() : nullptr;
        return t && t->ActiveSelf() ? t->GetComponent<Text>()->text : std::string();
    }
    // Needed before a step that expects no toast or a particular one: a toast from an earlier step
    // stays active until something hides it, and ToastText would read that old text.
    static void HideToast() {
        auto* toast = UIPage::FindPage<InterfaceToast>(InterfaceToast::kPageName);
        if (toast && toast->ToastText()) toast->ToastText()->SetActive(false);
    }
    // Writes the field's text directly. This is how the tests put in text longer than the form's
    // limits, which the window then has to cut when it sends.
    static void Type(std::string_view path, std::string_view text) {
        N(path)->GetComponent<InputField>()->text = std::string(text);
    }
    static std::string Input(std::string_view path) { return N(path)->GetComponent<InputField>()->text; }

    // The community requests that reached the peer since the last call.
    std::vector<farm_pb::CommunityReq> Sent() {
        // The first new frame, then any that follow it closely.
        peer.WaitFrames(m_seen + 1, 0.2);
        // Every new frame starts another short wait, and the loop ends once 0.03 s pass without
        // one. A press that sends two requests in a row is therefore collected whole, and a check
        // that nothing was sent costs both waits.
        while (peer.WaitFrames(peer.Frames().size() + 1, 0.03)) {
        }
        std::vector<farm_pb::CommunityReq> out;
        const auto frames = peer.Frames();
        for (std::size_t i = m_seen; i < frames.size(); ++i) {
            // Frames of other protocols, such as a purchase, are left out of the result but still
            // count as seen, so they do not turn up in a later call.
            if (frames[i].id != farm_pb::cmdCommunityReq) continue;
            farm_pb::CommunityReq r;
            r.ParseFromString(frames[i].payload);
            out.push_back(r);
        }
        // Uses the size of the copied list, not of the live one: a frame arriving after the copy
        // was taken stays unread and is returned by the next call.
        m_seen = frames.size();
        return out;
    }
    // Goes through Sent and so uses up the frames too. Call one or the other for a step: a second
    // call returns just what arrived since the first.
    std::vector<std::int64_t> SentCmds() {
        std::vector<std::int64_t> cmds;
        for (const auto& r : Sent()) cmds.push_back(r.cmd());
        return cmds;
    }
    // A community reply as the server sends it.
    static void Reply(farm_pb::CommunityRsp rsp) {
        // Hands the serialised reply straight to the protocol client without passing the socket,
        // so the tests can check its effects on the line after the call.
        MessageBuffer buf(rsp.SerializeAsString());
        Network::OnSocket(farm_pb::cmdCommunityRsp, buf);
    }
    // The command number is that of the request being answered, for example 2 for a founding or 20
    // for a look-up. Result 0 stands for acceptance; the tests use 301 for a refusal.
    static farm_pb::CommunityRsp Rsp(int cmd, int result = 0) {
        farm_pb::CommunityRsp r;
        r.set_cmd(cmd);
        r.set_result(result);
        return r;
    }
    // The farm name is built from the uid, which lets a test predict texts that name a member,
    // such as "Farm 2003" in the dialog on handing over the leadership.
    static void Member(farm_pb::community& c, std::int64_t uid, int rank, int level = 9) {
        auto* m = c.add_members();
        m->mutable_ubase()->set_uid(static_cast<std::int32_t>(uid));
        m->mutable_ubase()->set_level(level);
        m->mutable_ubase()->set_farmname("Farm " + std::to_string(uid));
        m->set_type(rank);
    }
    // Builds a community from pairs of uid and rank. The base values are relied on elsewhere: the
    // edit test expects the description, the badge and the level limit 5 to appear in the form or
    // the request.
    static farm_pb::community Community(std::int64_t id, std::vector<std::pair<std::int64_t, int>> members) {
        farm_pb::community c;
        auto* b = c.mutable_base();
        b->set_id(static_cast<std::int32_t>(id));
        // The markup is deliberate: a name typed by a player has to appear with its tags as plain
        // characters, in the edit form and in the leave dialog.
        b->set_name("Green <b>Valley</b>");
        b->set_desc("desc");
        // Read from the lowest four bits this is {1, 1, 0, 2, 1, 1}: symbol colour 1, symbol 1, an
        // unused 0, style 2, background colour 1 and background 1. All are inside their tables, so
        // each layer has an image.
        b->set_badge(0x112011);
        b->set_language(2);
        b->set_jointype(1);
        b->set_levellimit(5);
        for (auto [uid, rank] : members) Member(c, uid, rank);
        return c;
    }
    // The player in community 77 at `rank` with members 2001 (rank 1), 2002 (2), 2003 (4) and
    // 2004 (8), its info view on screen.
    void OpenOwnCommunity(int rank) {
        // The id has to be set before opening: with a community the window asks for its data
        // (command 1), without one it shows the founding form.
        UserInfo::SetCommunityId(77);
        Open();
        // An ASSERT in a helper ends the helper alone, and the calling test carries on. When a
        // test fails in several places, the first message is the one to read. The check also uses
        // up the load request, so the test starts with nothing unread.
        ASSERT_EQ(SentCmds(), std::vector<std::int64_t>{1});
        farm_pb::CommunityRsp load = Rsp(1);
        *load.mutable_loadrsp() = Community(77, {{kOwn, rank}, {2001, 1}, {2002, 2}, {2003, 4}, {2004, 8}});
        Reply(load);
        ASSERT_TRUE(On("CommunityInfo"));
    }
    // The search tab with one entry of each join type (601, 602, 603).
    void OpenSearch() {
        // Needs the window open and earlier requests already collected, since it expects the
        // search request (14) to be the sole unread one.
        ASSERT_TRUE(Click(At("Tab/SearchTab")));
        ASSERT_EQ(SentCmds(), std::vector<std::int64_t>{14});
        farm_pb::CommunityRsp found = Rsp(14);
        for (int type : {1, 2, 3}) {
            auto* e = found.add_searchrsp();
            e->set_id(600 + type);
            e->set_name("Entry " + std::to_string(type));
            e->set_jointype(type);
            e->set_language(type - 1);
            // Gives averages 4, 5 and 6 for 601, 602 and 603, which puts one entry below the point
            // where the level mark appears and two at or above it. The languages 0, 1 and 2 set
            // the entries apart in the same way.
            e->set_farmlevelaverage(3 + type);
            e->set_members(12);
            e->set_badge(0x112011);
        }
        Reply(found);
    }
    static SceneObject* Row(std::string_view list, std::int64_t name) {
        SceneObject* content = N(std::string(list) + "/ScrollRect/Mask/Content");
        return content ? content->Find(std::to_string(name)) : nullptr;
    }
    // Taps a row of the search list and answers the look-up, leaving the info view on that
    // community. It needs the search tab filled by OpenSearch, and no unread requests, because it
    // insists on exactly one.
    void LookUp(std::int64_t id, int jointype) {
        ASSERT_TRUE(Click(At("SearchWindow/ScrollRect/Mask/Content/" + std::to_string(id))));
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].cmd(), 20);
        EXPECT_EQ(sent[0].lookupreq().id(), id);
        farm_pb::CommunityRsp r = Rsp(20);
        *r.mutable_lookuprsp() = Community(id, {{2001, 8}});
        r.mutable_lookuprsp()->mutable_base()->set_jointype(jointype);
        // Type 3 gets language 0, which the info view has no text for; the joining test uses it to
        // check the empty line. The other types get language 2.
        r.mutable_lookuprsp()->mutable_base()->set_language(jointype == 3 ? 0 : 2);
        Reply(r);
    }
    static DialogPanel* Dialog() { return UIPage::FindPage<DialogPanel>("DialogPanel"); }
    // The dialog page does not exist until something has shown it, hence the null check before
    // asking whether it is open.
    static bool DialogOpen() { return Dialog() && Dialog()->IsDialogOpen(); }

    // The pop-ups this test has counted open.
    int Popups() const { return MainScene::GetPopWindowIndex() - m_popBase; }

    RecordingPeer peer;
    // Number of the peer's frames that Sent has already gone through; the next call starts reading
    // there.
    std::size_t m_seen = 0;
    int m_popBase = 0;
};

// The first field takes the lowest four bits, so {3, 5, 0, 2, 6, 4} becomes 3 + 5·16 + 0 + 2·4096
// + 6·65536 + 4·1048576 = 0x462053: read in hexadecimal, the digits are the fields backwards. The
// third field is 0 in these examples and has to survive the way back.
TEST(CommunityBadge, PacksSixFieldsOfFourBitsFromTheLowest) {
    EXPECT_EQ(CommunityWindow::BitConvent({3, 5, 0, 2, 6, 4}), 0x462053);
    EXPECT_EQ(CommunityWindow::BitConvent({1, 1, 0, 1, 1, 1}), 0x111011);
    EXPECT_EQ(CommunityWindow::IntConvent(0x111011), (CommunityBadge{1, 1, 0, 1, 1, 1}));
    EXPECT_EQ(CommunityWindow::IntConvent(0x462053), (CommunityBadge{3, 5, 0, 2, 6, 4}));
    EXPECT_EQ(CommunityWindow::IntConvent(0x7F462053), (CommunityBadge{3, 5, 0, 2, 6, 4}));  // bits above 23
    // The badge is random, so one draw proves little; 200 draws make a value outside the ranges 1
    // to 7, 1 to 4 or 1 to 6 very likely to show.
    for (int i = 0; i < 200; ++i) {
        const BadgeParts b = CommunityWindow::RandomIcon();
        ASSERT_TRUE(b.symbol >= 1 && b.symbol <= 7 && b.style >= 1 && b.style <= 4 && b.background >= 1 &&
                    b.background <= 4);
        ASSERT_TRUE(b.color[0] >= 1 && b.color[0] <= 6 && b.color[1] >= 1 && b.color[1] <= 6);
        // Takes the random badge through packing, unpacking and back into parts. An equal result
        // means that the order of the fields is the same in both directions.
        ASSERT_EQ(BadgeParts::From(CommunityWindow::IntConvent(CommunityWindow::BitConvent(b.Fields()))), b);
    }
}

// Runs without the fixture, so it builds its own image and resets the scene graph at the end;
// otherwise the object would be left for later tests.
TEST(CommunityBadge, IconZoomFitsTallSpritesToTheHeightAndKeepsSmallOnes) {
    SceneObject& image = SceneGraph::Create("Image");
    image.EnsureRect();
    Sprite tall;
    tall.name = "tall";
    tall.rect = {0, 0, 100, 400};
    CommunityWindow::IconZoom(&image, &tall, 120);
    // The sprite is 400 high and may be 120, a factor of 0.3, and the width follows it: 100
    // becomes 30.
    EXPECT_EQ(image.SizeDelta(), (Vec2{30, 120}));
    EXPECT_EQ(image.GetComponent<Image>()->sprite, "tall");
    Sprite small;
    small.name = "small";
    small.rect = {0, 0, 50, 40};
    CommunityWindow::IconZoom(&image, &small, 120);
    // The same image was 30 by 120 a moment ago. A sprite that fits must set its own size again
    // and not inherit the earlier one.
    EXPECT_EQ(image.SizeDelta(), (Vec2{50, 40}));
    // Without a sprite the image is both hidden and emptied, so an old picture cannot come back
    // when the object is switched on again.
    CommunityWindow::IconZoom(&image, nullptr, 120);
    EXPECT_FALSE(image.ActiveSelf());
    EXPECT_EQ(image.GetComponent<Image>()->sprite, "");
    SceneGraph::Reset();
}

// The value 0x460093 unpacks to {3, 9, 0, 0, 6, 4}. Child 0 of the icon is the background, child 1
// the style and child 2 the symbol. A layer with a bad value is hidden on its own, without
// stopping the ones that can be drawn.
TEST_F(CommunityWindowTest, ABadgeFieldOutsideItsTableDrawsNoImageForThatLayer) {
    Open();
    SceneObject* icon = N("CreateWindow/Content/MicroCap/Icon");
    ASSERT_NE(icon, nullptr);
    // Symbol 9 and style 0 are beyond their tables; the background (4, colour 6) is drawn.
    CommunityWindow::SetCommunityIcon(icon, CommunityWindow::IntConvent(0x460093), 120);
    EXPECT_TRUE(icon->Child(0)->ActiveSelf());
    EXPECT_EQ(icon->Child(0)->GetComponent<Image>()->sprite, "badge_bg_4");
    EXPECT_EQ(icon->Child(0)->GetComponent<Image>()->color, *IconColor(6));
    EXPECT_EQ(icon->Child(0)->SizeDelta(), (Vec2{16, 16}));
    EXPECT_FALSE(icon->Child(1)->ActiveSelf());
    EXPECT_FALSE(icon->Child(2)->ActiveSelf());
    // The background is still on screen from the call before, so this also checks that a badge of
    // zeros hides a layer that was visible.
    CommunityWindow::SetCommunityIcon(icon, CommunityWindow::IntConvent(0), 120);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(icon->Child(i)->ActiveSelf());
}

// Two rows break two rules at once and so fix the order. The first has both fields empty and
// reports the name; the third has a banned name and a blank description and reports the banned
// word.
TEST_F(CommunityWindowTest, FoundingChecksRunInOrderAndTheFirstFailureStops) {
    struct Case {
        const char* name;
        const char* desc;
        const char* toast;  // "" : it passes and is sent
        // Whether the check itself empties the field. The blank checks do so for the field at
        // fault, while the refusals for empty or banned text leave what was typed.
        bool nameCleared, descCleared;
    };
    // The passing row has to stay last. Its founding gets no reply here, and while one is in
    // flight Create sends nothing, so a second passing row after it would fail.
    const Case cases[] = {
        {"", "", "communitywindow_name_tip", false, false},
        {"A", "", "communitywindow_desc_tip", false, false},
        {"bad guys", "   ", "communitywindow_name_sensitive", false, false},  // banned words before spaces
        {"A", "so bad", "communitywindow_desc_sensitive", false, false},
        {"   ", "d", "communitywindow_name_space", true, false},
        {"A", "  ", "communitywindow_desc_space", false, true},
        {"\xE3\x80\x80", "d", "", false, false},  // only the ASCII space counts as blank
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string("|") + c.desc);
        HideToast();
        Type("CreateWindow/Content/Name/Input", c.name);
        Type("CreateWindow/Content/Desc/Input", c.desc);
        ASSERT_TRUE(Click(At("CreateWindow/Content/CreateBtn")));
        if (*c.toast) {
            EXPECT_EQ(ToastText(), Str(c.toast));
            EXPECT_TRUE(Sent().empty());
        } else {
            EXPECT_EQ(ToastText(), "");
            ASSERT_EQ(Sent().size(), 1u);
        }
        // A field should be empty either because the check cleared it or because the row typed
        // nothing into it. In the first row the name is empty for the second reason although
        // nameCleared is false.
        EXPECT_EQ(Input("CreateWindow/Content/Name/Input").empty(), c.nameCleared || !*c.name);
        EXPECT_EQ(Input("CreateWindow/Content/Desc/Input").empty(), c.descCleared || !*c.desc);
    }
}

// Follows one founding through its three stages: the press, which cuts the text, takes the gold
// and sends; a refusal, after which Create works again; and an acceptance, which stores the
// community and changes the view.
TEST_F(CommunityWindowTest, FoundingSendsTheFormCutToItsLimitsAndTakesTheGoldOnce) {
    Open();
    EXPECT_EQ(TextOf(At("CreateWindow/Content/CreateBtn/Price/Text")), "500");
    ASSERT_TRUE(On("CreateWindow/Content/CreateBtn"));
    EXPECT_FALSE(On("CreateWindow/Content/SaveBtn"));
    std::string longName;
    for (int i = 0; i < 20; ++i) longName += "\xE5\x86\x9C";  // 20 three-byte characters
    Type("CreateWindow/Content/Name/Input", longName);
    Type("CreateWindow/Content/Desc/Input", std::string(120, 'd'));
    ASSERT_TRUE(Click(At("CreateWindow/Content/JoinType/RightBtn")));
    ASSERT_TRUE(Click(At("CreateWindow/Content/Language/CurLanguage")));
    ASSERT_TRUE(Click(At("LanguageSelect/EnglishButton")));
    EXPECT_EQ(TextOf(At("CreateWindow/Content/Language/CurLanguage/Text")), Str("systemset_english"));
    ASSERT_TRUE(Click(At("CreateWindow/Content/CreateBtn")));
    // The second press comes before any reply, so it must neither send nor charge. The single
    // frame and the balance of 500 below check both.
    ASSERT_TRUE(Click(At("CreateWindow/Content/CreateBtn")));  // a double press
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto& q = sent[0].createreq();
    // The limit falls between characters: 48 bytes are 16 whole characters of three bytes each,
    // out of the 60 bytes typed. A cut in the middle of one would leave invalid UTF-8.
    EXPECT_EQ(q.name(), longName.substr(0, 48));
    EXPECT_EQ(q.desc(), std::string(100, 'd'));
    EXPECT_EQ(q.badge(), CommunityWindow::BitConvent(W()->FormBadge().Fields()));
    EXPECT_EQ(q.language(), 2);
    EXPECT_EQ(q.jointype(), 2);
    EXPECT_EQ(q.levellimit(), 1);
    // The price is gone before any reply has come: it is taken when the request is sent, 1000 -
    // 500.
    EXPECT_EQ(UserInfo::GetGoldCount(), 500);

    // A refused founding keeps the gold taken and lets Create send again.
    Reply(Rsp(2, 301));
    // The refusal has to end the in-flight state. If it stayed set, the next press would be
    // ignored like the double press above.
    EXPECT_FALSE(W()->IsCreating());
    ASSERT_TRUE(Click(At("CreateWindow/Content/CreateBtn")));
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(UserInfo::GetGoldCount(), 0);

    // The accepted founding shows the new community in the info view.
    farm_pb::CommunityRsp ok = Rsp(2);
    *ok.mutable_creatersp() = Community(91, {{kOwn, 8}});
    Reply(ok);
    // The player's community id comes from the community in the reply, since the request could not
    // know it.
    EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 91);
    EXPECT_TRUE(On("CommunityInfo"));
    EXPECT_FALSE(On("CreateWindow"));
    EXPECT_EQ(TextOf(At("CommunityInfo/Label")),
              StringConfig::ReplaceAll(Str("communitywindow_info_label"), "{0}", "91"));
    // Other players' text is shown as it stands, never as markup.
    EXPECT_FALSE(N("CommunityInfo/Name")->GetComponent<Text>()->richText);
}

// Follows the gold: 300 are there, 500 are needed, so the pop-up asks for 200. After the purchase
// the balance is 300 + 200 - 500 = 0, which shows that the bought gold was credited and spent at
// once.
TEST_F(CommunityWindowTest, WithTooLittleGoldTheBuyPopUpAsksForTheRestAndThenFounds) {
    PlayerState::SetOwn(16, {{10001, 500}, {10002, 300}});
    Open();
    Type("CreateWindow/Content/Name/Input", "Green");
    Type("CreateWindow/Content/Desc/Input", "Fields");
    ASSERT_TRUE(Click(At("CreateWindow/Content/CreateBtn")));
    auto* buy = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(buy && buy->IsWindowOpen());
    const auto* data = std::any_cast<MaterialBuyData>(&buy->m_data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->type, 2);
    EXPECT_EQ(data->materials, (ConsumeList{{10002, 200}}));
    // The founding waits for the player's decision: as long as the pop-up is open, neither a
    // request nor a charge may happen.
    EXPECT_TRUE(SentCmds().empty());
    EXPECT_TRUE(buy->Offered());
    // 200 gold at the price of 0.5 set in SetUp.
    EXPECT_EQ(buy->Price(), 100);
    // The founding goes out from this one call. No reply to the purchase is handed in, so the
    // window does not wait for one.
    buy->BuyBtnClick();
    const auto sent = Sent();  // the purchase (233) is not a community request
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd(), 2);
    EXPECT_EQ(sent[0].createreq().name(), "Green");
    EXPECT_EQ(UserInfo::GetGoldCount(), 0);
}

// The in-flight mark must survive closing the window, or reopening it would allow a second charge
// for the same founding. A new connection has to clear it, because the reply that would do so is
// lost and Create would stay blocked for good.
TEST_F(CommunityWindowTest, AFoundingInFlightOutlivesAReopeningButNotTheConnection) {
    // Fills in both fields each time: a form that fails its checks would send nothing either, and
    // the test could not tell that from a founding being held back.
    const auto create = [this] {
        Type("CreateWindow/Content/Name/Input", "Green");
        Type("CreateWindow/Content/Desc/Input", "Fields");
        ASSERT_TRUE(Click(At("CreateWindow/Content/CreateBtn")));
    };
    Open();
    create();
    ASSERT_EQ(SentCmds(), std::vector<std::int64_t>{2});
    EXPECT_EQ(UserInfo::GetGoldCount(), 500);
    W()->HidePanel();
    Open();
    create();
    EXPECT_TRUE(SentCmds().empty()) << "the first founding has no reply yet";
    EXPECT_EQ(UserInfo::GetGoldCount(), 500);
    // A new connection: the old founding's reply never comes.
    EventHub::Broadcast(Protocal::Connect);
    create();
    EXPECT_EQ(SentCmds(), std::vector<std::int64_t>{2});
    // The second founding is charged like the first, 1000 - 500 - 500; the lost one is not paid
    // back.
    EXPECT_EQ(UserInfo::GetGoldCount(), 0);
}

// The editor uses the founding form in another state: the name is a fixed label, Save takes the
// place of Create, and the fields start from the stored community.
TEST_F(CommunityWindowTest, SavingAnEditChecksTheDescriptionAndSendsWithoutTheNameOrACost) {
    OpenOwnCommunity(8);
    ASSERT_TRUE(Click(At("CommunityInfo/EditBtn")));
    EXPECT_TRUE(On("ShellWindow"));
    EXPECT_TRUE(On("CreateWindow/Content/Name/Default"));
    EXPECT_FALSE(On("CreateWindow/Content/Name/Input"));
    EXPECT_TRUE(On("CreateWindow/Content/SaveBtn"));
    EXPECT_EQ(TextOf(At("CreateWindow/Content/Name/Default")), "Green <b>Valley</b>");
    EXPECT_EQ(Input("CreateWindow/Content/Desc/Input"), "desc");
    EXPECT_EQ(W()->FormBadge(), BadgeParts::From(CommunityWindow::IntConvent(0x112011)));
    const std::pair<const char*, const char*> refused[] = {{"", "communitywindow_desc_tip"},
                                                           {"bad", "communitywindow_desc_sensitive"},
                                                           {"  ", "communitywindow_desc_space"}};
    // The toast is not hidden between the rows. Each row expects a different key, so a toast left
    // over from the row before cannot pass for the new one.
    for (auto [desc, toast] : refused) {
        SCOPED_TRACE(desc);
        Type("CreateWindow/Content/Desc/Input", desc);
        ASSERT_TRUE(Click(At("CreateWindow/Content/SaveBtn")));
        EXPECT_EQ(ToastText(), Str(toast));
        EXPECT_TRUE(Sent().empty());
    }
    EXPECT_EQ(Input("CreateWindow/Content/Desc/Input"), "");  // the spaces were cleared
    Type("CreateWindow/Content/Desc/Input", "New fields");
    ASSERT_TRUE(Click(At("CreateWindow/Content/SaveBtn")));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd(), 21);
    EXPECT_EQ(sent[0].editreq().desc(), "New fields");
    EXPECT_EQ(sent[0].editreq().badge(), 0x112011);
    EXPECT_EQ(sent[0].editreq().levellimit(), 5);
    // Saving takes no gold: the balance is still the one from SetUp.
    EXPECT_EQ(UserInfo::GetGoldCount(), 1000);
    Reply(Rsp(21));  // back to the first tab, which reloads
    EXPECT_EQ(SentCmds(), std::vector<std::int64_t>{1});
    EXPECT_FALSE(On("CreateWindow"));
}

// Covers two kinds of control. The arrows for join type and badge parts go round in a circle,
// while the level limit stops at 1 and 20 and changes for as long as its button is held.
TEST_F(CommunityWindowTest, ArrowsWrapAndTheLevelSteppersRepeatWhileHeld) {
    Open();
    auto step = [](std::string_view path, int times) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(Click(At(path)));
    };
    // From join type 1 a step to the left lands on 3, and the step to the right that follows comes
    // back to 1.
    step("CreateWindow/Content/JoinType/LeftBtn", 1);
    EXPECT_EQ(W()->CurJoinType(), 3);
    step("CreateWindow/Content/JoinType/RightBtn", 1);
    EXPECT_EQ(W()->CurJoinType(), 1);
    ASSERT_TRUE(Click(At("CreateWindow/Content/MicroCap/EditBtn")));
    const BadgeParts start = W()->EditorBadge();
    // There are 7 symbols, 4 styles and 4 backgrounds, so this many steps in either direction
    // bring each part back to where it started, whatever that was.
    step("IconSetWindow/Content/Symbol/RightBtn", 7);
    step("IconSetWindow/Content/Style/LeftBtn", 4);
    step("IconSetWindow/Content/BackGround/RightBtn", 4);
    EXPECT_EQ(W()->EditorBadge(), start);  // a whole round of each part
    // The starting symbol is not known here, so the loop walks up to 7 first. Seven steps are
    // enough to reach it from anywhere, and the bound keeps a faulty arrow from looping forever.
    for (int i = 0; i < 7 && W()->EditorBadge().symbol != 7; ++i)
        step("IconSetWindow/Content/Symbol/RightBtn", 1);
    step("IconSetWindow/Content/Symbol/RightBtn", 1);
    EXPECT_EQ(W()->EditorBadge().symbol, 1);
    step("IconSetWindow/Content/Symbol/LeftBtn", 1);
    EXPECT_EQ(W()->EditorBadge().symbol, 7);
    ASSERT_TRUE(Click(At("IconSetWindow/CloseBtn")));

    // Presses, notes the level at once and then after each repeat, and returns nothing: the list
    // seen is compared with the expected one. The first value is there without moving the clock,
    // because the press itself makes a step.
    auto hold = [&](bool add, std::vector<std::int64_t> expected) {
        std::vector<std::int64_t> seen;
        add ? W()->PressLimitAdd() : W()->PressLimitSub();
        seen.push_back(W()->CurLimitLevel());
        for (std::size_t i = 1; i < expected.size(); ++i) {
            // The extra 0.01 s puts the clock just past the repeat, so rounding cannot leave a
            // step undone. It is small enough not to bring a further repeat over so few rounds.
            Advance(CommunityWindow::kStepSeconds + 0.01);
            seen.push_back(W()->CurLimitLevel());
        }
        Advance(1);
        EXPECT_EQ(W()->CurLimitLevel(), expected.back());  // it stopped at the bound
        add ? W()->ReleaseLimitAdd() : W()->ReleaseLimitSub();
        EXPECT_EQ(seen, expected);
    };
    // Starting from 1, the first three steps add one each (2, 3, 4) and later ones add ten: 14,
    // then 24, which is held at 20. The way down starts from that 20: 19, 18, 17, then 7, then -3,
    // which is held at 1.
    hold(true, {2, 3, 4, 14, 20});
    hold(false, {19, 18, 17, 7, 1});
    // A tap steps once; at a bound it changes nothing.
    W()->PressLimitSub();
    W()->ReleaseLimitSub();
    EXPECT_EQ(W()->CurLimitLevel(), 1);
    W()->PressLimitAdd();
    W()->ReleaseLimitAdd();
    // The step belongs to pressing and releasing. If the click that a real tap also brings counted
    // too, one tap would move the level by two.
    ASSERT_TRUE(Click(At("CreateWindow/Content/LimitLevel/RightBtn")));  // the click adds nothing
    Advance(1);
    EXPECT_EQ(W()->CurLimitLevel(), 2);
    EXPECT_EQ(TextOf(At("CreateWindow/Content/LimitLevel/Text")), "2");
}

// The editor works on a copy of the form's badge. Closing drops the copy, finishing writes it to
// the form. The colour picker is shared by symbol and background, so it has to remember which of
// the two opened it.
TEST_F(CommunityWindowTest, TheEditorAppliesOnlyOnFinishAndThePickerColoursThePartThatOpenedItLast) {
    Open();
    const BadgeParts form = W()->FormBadge();
    ASSERT_TRUE(Click(At("CreateWindow/Content/MicroCap/EditBtn")));
    ASSERT_TRUE(Click(At("IconSetWindow/Content/Symbol/RightBtn")));
    ASSERT_TRUE(Click(At("IconSetWindow/Content/Symbol/ColorBtn")));
    ASSERT_TRUE(Click(At("ColorSelect/Colors/3")));
    ASSERT_TRUE(Click(At("IconSetWindow/CloseBtn")));
    EXPECT_EQ(W()->FormBadge(), form);

    ASSERT_TRUE(Click(At("CreateWindow/Content/MicroCap/EditBtn")));
    EXPECT_EQ(W()->EditorBadge(), form);  // the working copy starts again from the form
    ASSERT_TRUE(Click(At("IconSetWindow/Content/Symbol/ColorBtn")));
    EXPECT_TRUE(On("ColorSelect"));
    W()->On_DragStart();  // a drag hides the picker
    EXPECT_FALSE(On("ColorSelect"));
    ASSERT_TRUE(Click(At("IconSetWindow/Content/BackGround/ColorBtn")));
    ASSERT_TRUE(Click(At("ColorSelect/Colors/4")));
    EXPECT_FALSE(On("ColorSelect"));
    BadgeParts expected = form;
    expected.color[1] = 4;
    // The symbol's button had opened the picker before, but the drag closed it and the
    // background's button opened it last. So colour 4 goes to color[1] and the symbol keeps its
    // colour.
    EXPECT_EQ(W()->EditorBadge(), expected);
    EXPECT_EQ(N("IconSetWindow/Content/BackGround/Icon")->GetComponent<Image>()->color, *IconColor(4));
    // The choice has to reach both pictures in the editor: the part's own icon and the background
    // layer of the preview.
    EXPECT_EQ(N("IconSetWindow/Content/Preview")->Child(0)->GetComponent<Image>()->color, *IconColor(4));
    ASSERT_TRUE(Click(At("IconSetWindow/Content/Style/RightBtn")));
    // The next style with wrapping, since the form's starting style is not known here: 2 becomes 3
    // and 4 becomes 1.
    expected.style = expected.style % 4 + 1;
    ASSERT_TRUE(Click(At("IconSetWindow/FinishBtn")));
    EXPECT_EQ(W()->FormBadge(), expected);
    EXPECT_EQ(N("CreateWindow/Content/MicroCap/Icon")->Child(1)->GetComponent<Image>()->sprite,
              "badge_style_" + std::to_string(expected.style));
}

// What the buttons offer depends on two things: whether the community shown is the player's own,
// and for Edit also on the rank there, where 4 and 8 may edit and 1 and 2 may not.
TEST_F(CommunityWindowTest, TheInfoViewButtonsFollowMembershipAndRank) {
    struct Case {
        int rank;
        bool edit;
    };
    for (Case c : {Case{1, false}, Case{2, false}, Case{4, true}, Case{8, true}}) {
        SCOPED_TRACE(c.rank);
        OpenOwnCommunity(c.rank);
        EXPECT_FALSE(On("CommunityInfo/JoinBth"));
        EXPECT_TRUE(On("CommunityInfo/OutBtn"));
        EXPECT_EQ(On("CommunityInfo/EditBtn"), c.edit);
        // Closes the window so that the next pass opens it afresh and sends the load request that
        // OpenOwnCommunity insists on.
        W()->HidePanel();
    }
    // In a community, a looked-up one: Join grey and only a hint; Leave and Edit hidden.
    OpenOwnCommunity(8);
    OpenSearch();
    LookUp(601, 1);
    EXPECT_TRUE(On("ShellWindow"));
    EXPECT_TRUE(On("CommunityInfo/JoinBth"));
    EXPECT_FALSE(On("CommunityInfo/OutBtn"));
    EXPECT_FALSE(On("CommunityInfo/EditBtn"));
    // Grey is just the look here: the button still takes the click, which is how the player gets
    // the hint, but no request follows.
    EXPECT_EQ(N("CommunityInfo/JoinBth")->GetComponent<Image>()->material, UiFuncUtil::kGreyMaterial);
    ASSERT_TRUE(Click(At("CommunityInfo/JoinBth")));
    EXPECT_EQ(ToastText(), Str("communitywindow_info_join_tip"));
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(Click(At("CommunityInfo/ScrollRect/Mask/Content/2001")));  // rows do nothing
    EXPECT_FALSE(On("CommunityInfo/Tip"));
    // The shell's close leads back to the list as it was.
    ASSERT_TRUE(Click(At("ShellWindow/CloseBtn")));
    EXPECT_TRUE(On("SearchWindow"));
    EXPECT_FALSE(On("CommunityInfo"));
    EXPECT_EQ(W()->CurOpenWindow(), CommunityWindow::OpenList::Search);
    EXPECT_EQ(TextOf(At("SearchWindow/ScrollRect/Mask/Content/602/Name")), "Entry 2");
}

TEST_F(CommunityWindowTest, SearchRowsShowTheirMarksAndTheCount) {
    Open();
    OpenSearch();
    EXPECT_EQ(Input("SearchWindow/Input"), "");
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        const std::string row = "SearchWindow/ScrollRect/Mask/Content/" + std::to_string(600 + type);
        // 12 members as sent in the entry, out of a limit of 30.
        EXPECT_EQ(TextOf(At(row + "/Grid/Count/Text")), "12/30");
        EXPECT_EQ(On(row + "/Grid/Language"), type == 1);  // language 0 only
        EXPECT_EQ(On(row + "/Grid/Level"), type >= 2);     // average 5 and more
        EXPECT_FALSE(On(row + "/Grid/Friend"));
        EXPECT_EQ(TextOf(At(row + "/JoinType")), Str(JoinType::Text(type)));
    }
    Type("SearchWindow/Input", std::string(30, 's'));
    ASSERT_TRUE(Click(At("SearchWindow/SearchBtn")));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The search text is cut as well: 24 of the 30 characters typed are sent.
    EXPECT_EQ(sent[0].searchreq().nameorid(), std::string(24, 's'));
}

// Join type 3 gives just a hint, type 2 asks in a dialog before sending, and type 1 sends at once.
// The join reply carries no community of its own here, so the window has to keep the id and type
// it asked with until the answer comes.
TEST_F(CommunityWindowTest, JoiningFollowsTheJoinTypeAndTheReplyActsOnTheNotedCommunity) {
    Open();
    OpenSearch();
    LookUp(603, 3);
    EXPECT_EQ(TextOf(At("CommunityInfo/Language")), "");  // a language outside the table: an empty line
    ASSERT_TRUE(Click(At("CommunityInfo/JoinBth")));
    EXPECT_EQ(ToastText(), Str("communitywindow_invite_tip_message"));
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(Click(At("ShellWindow/CloseBtn")));

    LookUp(602, 2);
    ASSERT_TRUE(Click(At("CommunityInfo/JoinBth")));
    ASSERT_TRUE(DialogOpen());
    EXPECT_TRUE(Sent().empty());
    Dialog()->ClickSubmit();
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].joinreq().id(), 602);
    Reply(Rsp(3));  // an application: the window closes, the player joins nothing yet
    EXPECT_FALSE(CommunityWindow::IsActive());
    // With join type 2 an accepted request is an application and no membership, so the stored id
    // must stay 0.
    EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 0);
    EXPECT_EQ(Popups(), 0);

    Open();
    OpenSearch();
    LookUp(601, 1);
    ASSERT_TRUE(Click(At("CommunityInfo/JoinBth")));
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].joinreq().id(), 601);
    // The player taps another community before the reply: the reply joins the first.
    ASSERT_TRUE(Click(At("ShellWindow/CloseBtn")));
    ASSERT_TRUE(Click(At("SearchWindow/ScrollRect/Mask/Content/602")));
    Reply(Rsp(3));
    EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 601);
    // The search list belongs to a player looking for a community. Joining drops it, and that is
    // also why the late look-up below finds nothing to go back to.
    EXPECT_FALSE(W()->HasSearchResult());
    // 20 is the tap on 602, made before the reply; 1 is the load that follows the join. The
    // look-up is thus still unanswered at this point.
    EXPECT_EQ(SentCmds(), (std::vector<std::int64_t>{20, 1}));  // the first tab loads the new community
    farm_pb::CommunityRsp late = Rsp(20);  // the look-up answered after the join finds no search
    *late.mutable_lookuprsp() = Community(602, {{2001, 8}});
    Reply(late);
    EXPECT_FALSE(On("CommunityInfo"));
    farm_pb::CommunityRsp load = Rsp(1);
    *load.mutable_loadrsp() = Community(601, {{2001, 8}, {kOwn, 1}});
    Reply(load);
    EXPECT_TRUE(On("CommunityInfo"));
    EXPECT_TRUE(On("CommunityInfo/OutBtn"));

    // A join reply after the window closed still makes an open community the player's.
    UserInfo::SetCommunityId(0);
    Open();
    OpenSearch();
    LookUp(601, 1);
    ASSERT_TRUE(Click(At("CommunityInfo/JoinBth")));
    ASSERT_EQ(SentCmds(), std::vector<std::int64_t>{3});
    W()->HidePanel();
    Reply(Rsp(3));
    EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 601);
    // The load goes out although the window is closed, so the stored community is brought up to
    // date without waiting for the next opening.
    EXPECT_EQ(SentCmds(), std::vector<std::int64_t>{1});
}

// Tapping a row does not yet make it the community to join; the look-up on screen does. The two
// rows have different join types, so the test can tell by the dialog which one Join used.
TEST_F(CommunityWindowTest, JoinActsOnTheCommunityWhoseLookUpIsShown) {
    Open();
    OpenSearch();
    // Two rows tapped before any reply: 602 (by application), then 601 (open).
    ASSERT_TRUE(Click(At("SearchWindow/ScrollRect/Mask/Content/602")));
    ASSERT_TRUE(Click(At("SearchWindow/ScrollRect/Mask/Content/601")));
    ASSERT_EQ(SentCmds(), (std::vector<std::int64_t>{20, 20}));
    farm_pb::CommunityRsp shown = Rsp(20);
    *shown.mutable_lookuprsp() = Community(602, {{2001, 8}});
    shown.mutable_lookuprsp()->mutable_base()->set_jointype(2);
    Reply(shown);
    Reply(Rsp(20, 301));  // 601's look-up is refused
    // The refused look-up must leave the view alone: 602 stays on screen although 601 was tapped
    // last.
    ASSERT_TRUE(On("CommunityInfo"));
    EXPECT_EQ(TextOf(At("CommunityInfo/Label")),
              StringConfig::ReplaceAll(Str("communitywindow_info_label"), "{0}", "602"));

    ASSERT_TRUE(Click(At("CommunityInfo/JoinBth")));
    EXPECT_TRUE(Sent().empty()) << "602 asks first; 601 would have been joined at once";
    ASSERT_TRUE(DialogOpen());
    Dialog()->ClickSubmit();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].joinreq().id(), 602);
}

// Rank 2 may edit a member of rank 1 but not one of rank 2, so equal ranks do not count as lower.
// The player's own row opens no tip at all.
TEST_F(CommunityWindowTest, TheMemberTipOffersEditOnlyOverLowerRanks) {
    struct Case {
        int rank;
        std::int64_t member;
        bool edit;
    };
    const Case cases[] = {
        {1, 2002, false}, {1, 2001, false}, {2, 2001, true}, {2, 2002, false}, {4, 2002, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rank) + " on " + std::to_string(c.member));
        OpenOwnCommunity(c.rank);
        ASSERT_TRUE(Click(At("CommunityInfo/ScrollRect/Mask/Content/" + std::to_string(c.member))));
        EXPECT_TRUE(On("CommunityInfo/Tip"));
        EXPECT_EQ(On("CommunityInfo/Tip/Content"), c.edit);
        // The tip has two layouts and shows one of them: the one with the edit button, or the one
        // offering just a visit.
        EXPECT_EQ(On("CommunityInfo/Tip/VisitContent"), !c.edit);
        // Closes the tip first. Otherwise the check on the own row could not tell a tip that was
        // opened from one left over.
        ASSERT_TRUE(Click(At("CommunityInfo/Tip/Bg")));
        ASSERT_TRUE(Click(At("CommunityInfo/ScrollRect/Mask/Content/" + std::to_string(kOwn))));
        EXPECT_FALSE(On("CommunityInfo/Tip"));  // the own row opens nothing
        W()->HidePanel();
    }
}

// The four rows stand for ranks 8, 4, 2 and 1. A player gives ranks below the own one, so rank 4
// finds 8 and 4 greyed and rank 2 also 2. Rank 8 is the exception: its own row stays open, since
// that is how the leadership is handed over.
TEST_F(CommunityWindowTest, AppointmentRowsFollowTheOwnRankAndTheReplyActsOnTheNotedMember) {
    struct Case {
        int rank;
        std::int64_t member;
        std::vector<bool> grey;  // rows 8, 4, 2, 1
    };
    const Case cases[] = {{8, 2003, {false, false, false, false}},
                          {4, 2002, {true, true, false, false}},
                          {2, 2001, {true, true, true, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        OpenOwnCommunity(c.rank);
        ASSERT_TRUE(Click(At("CommunityInfo/ScrollRect/Mask/Content/" + std::to_string(c.member))));
        ASSERT_TRUE(Click(At("CommunityInfo/Tip/Content/EditBtn")));
        ASSERT_TRUE(On("Appointment"));
        EXPECT_FALSE(On("CommunityInfo/Tip"));
        const std::int64_t ranks[] = {8, 4, 2, 1};
        for (std::size_t i = 0; i < 4; ++i) {
            // Rows are numbered from 1 by position, while the button inside is named after the
            // rank it gives: Hook1 holds "8" and Hook4 holds "1".
            const std::string row = "Appointment/Content/Hooks/Hook" + std::to_string(i + 1);
            const Color grey{0.5f, 0.5f, 0.5f, 1};
            EXPECT_EQ(N(row + "/Name")->GetComponent<Text>()->color == grey, c.grey[i]) << ranks[i];
            EXPECT_EQ(N(row + "/Name")->GetComponent<Outline>()->enabled, !c.grey[i]);
            EXPECT_EQ(N(row + "/" + std::to_string(ranks[i]))->GetComponent<Image>()->material.empty(),
                      !c.grey[i]);
        }
        // Save without a choice sends nothing; a grey row takes no choice.
        ASSERT_TRUE(Click(At("Appointment/Content/SaveBtn")));
        EXPECT_TRUE(Sent().empty());
        if (c.grey[0]) {
            ASSERT_TRUE(Click(At("Appointment/Content/Hooks/Hook1/8")));
            // -1 means that no row is chosen, so a tap on a grey row leaves the choice as it was.
            EXPECT_EQ(W()->CurHook(), -1);
        }
        // Row 4, rank 1, is open to both rank 4 and rank 2, so it serves for either; rank 8 takes
        // row 1 to get the question about the leadership.
        const std::int64_t give = c.rank == 8 ? 8 : 1;
        ASSERT_TRUE(Click(At("Appointment/Content/Hooks/Hook" + std::to_string(c.rank == 8 ? 1 : 4) + "/" +
                             std::to_string(give))));
        EXPECT_TRUE(On("Appointment/Content/Hooks/Hook" + std::to_string(c.rank == 8 ? 1 : 4) + "/Select"));
        ASSERT_TRUE(Click(At("Appointment/Content/SaveBtn")));
        if (c.rank == 8) {  // handing over the leadership asks first
            ASSERT_TRUE(DialogOpen());
            EXPECT_TRUE(Sent().empty());
            EXPECT_EQ(std::any_cast<DialogData>(Dialog()->m_data).content,
                      StringConfig::ReplaceAll(Str("communitywindow_dialog_promotiont_message"), "{0}",
                                               "Farm 2003"));
            Dialog()->ClickSubmit();
        }
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].appointreq().uid(), c.member);
        EXPECT_EQ(sent[0].appointreq().type(), give);
        // The player opens another member before the reply: the reply changes the noted one.
        ASSERT_TRUE(Click(At("Appointment/CloseBtn")));
        ASSERT_TRUE(Click(At("CommunityInfo/ScrollRect/Mask/Content/2001")));
        Reply(Rsp(13));
        // The window must remember the member the request was for. Going by the member opened last
        // would give the rank to the wrong one.
        EXPECT_EQ(UserInfo::GetCommunityMembersInfoByUid(c.member)->type, give);
        EXPECT_EQ(TextOf(At("CommunityInfo/ScrollRect/Mask/Content/" + std::to_string(c.member) +
                            "/Position/Text")),
                  Str(memberType::Text(give)));
        EXPECT_EQ(UserInfo::GetCommunityMembersInfoByUid(kOwn)->type,
                  c.rank);  // the own rank waits for a reload
        EXPECT_FALSE(On("CommunityInfo/Tip"));
        W()->HidePanel();
    }
}

// The stored community outlives the window, so a reply that comes after closing has to change it
// all the same. The kick is answered while closed, the leave while open.
TEST_F(CommunityWindowTest, KickAndLeaveRepliesChangeTheStoredCommunityAlsoWhileClosed) {
    OpenOwnCommunity(8);
    ASSERT_TRUE(Click(At("CommunityInfo/ScrollRect/Mask/Content/2002")));
    ASSERT_TRUE(Click(At("CommunityInfo/Tip/Content/EditBtn")));
    ASSERT_TRUE(Click(At("Appointment/Content/OutBtn")));
    ASSERT_TRUE(DialogOpen());
    Dialog()->ClickSubmit();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kickreq().uid(), 2002);
    W()->HidePanel();
    Reply(Rsp(9));
    // The member is gone from the stored list without a reload.
    EXPECT_EQ(UserInfo::GetCommunityMembersInfoByUid(2002), nullptr);

    Open();
    farm_pb::CommunityRsp load = Rsp(1);
    *load.mutable_loadrsp() = Community(77, {{kOwn, 8}, {2001, 1}});
    ASSERT_EQ(SentCmds(), std::vector<std::int64_t>{1});
    Reply(load);
    // Two members after the reload, out of 30. The inner call fills in {0} and the outer one {1}.
    EXPECT_EQ(TextOf(At("CommunityInfo/Count")),
              StringConfig::ReplaceAll(
                  StringConfig::ReplaceAll(Str("communitywindow_info_count"), "{0}", "2"), "{1}", "30"));
    ASSERT_TRUE(Click(At("CommunityInfo/OutBtn")));
    ASSERT_TRUE(DialogOpen());
    // The community's name is player text: shown as it stands, markup and all.
    EXPECT_EQ(Dialog()->rootObject->Find("Panel/TextBg/ContentText")->GetComponent<Text>()->ShownText(),
              StringConfig::ReplaceAll(Str("communitywindow_dialog_out_message"), "{0}", "Green <b>Valley</b>"));
    Dialog()->ClickSubmit();
    EXPECT_EQ(SentCmds(), std::vector<std::int64_t>{10});
    Reply(Rsp(10));
    EXPECT_FALSE(CommunityWindow::IsActive());
    EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 0);
    // Leaving clears the stored community itself as well as the id, so nothing can go on showing
    // the old one.
    EXPECT_FALSE(UserInfo::GetCommunityInfo().base.has_value());
    EXPECT_EQ(Popups(), 0);
}

// A load reply can arrive without this window having asked. It has to be stored, but moving to the
// info view then would throw away what the player is typing or reading.
TEST_F(CommunityWindowTest, ALoadReplyKeepsTheFormAndTheSearchOnScreen) {
    Open();
    Type("CreateWindow/Content/Name/Input", "Half typed");
    farm_pb::CommunityRsp load = Rsp(1);
    *load.mutable_loadrsp() = Community(77, {{kOwn, 8}});
    Reply(load);  // the HUD's load, say: stored, the form stays
    EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 77);
    EXPECT_TRUE(On("CreateWindow"));
    EXPECT_EQ(Input("CreateWindow/Content/Name/Input"), "Half typed");
    OpenSearch();
    Reply(load);
    EXPECT_TRUE(On("SearchWindow"));
    EXPECT_FALSE(On("CommunityInfo"));
}

// The counter is shared by the pop-ups, so one opening must add one and one closing take one away,
// however the window is closed and however often. Popups() reads it relative to the value at the
// start of the test.
TEST_F(CommunityWindowTest, ThePopUpCounterIsBalancedOnEveryWayOut) {
    Open();
    Open();  // shown again while open: counted once
    EXPECT_EQ(Popups(), 1);
    ASSERT_TRUE(Click(At("CloseBtn")));
    // The window is already closed by its button; a second close must not count down again.
    W()->HidePanel();
    EXPECT_EQ(Popups(), 0);
    // A visit closes the window.
    OpenOwnCommunity(1);
    EXPECT_EQ(Popups(), 1);
    // Rank 1 looking at another rank 1 gets the layout without the edit button, hence the
    // VisitContent path in the next click.
    ASSERT_TRUE(Click(At("CommunityInfo/ScrollRect/Mask/Content/2001")));
    ASSERT_TRUE(Click(At("CommunityInfo/Tip/VisitContent/VisitBtn")));
    EXPECT_FALSE(CommunityWindow::IsActive());
    EXPECT_EQ(Popups(), 0);
    // The drag handler is taken off with the window; left on, it would go on reacting to drags
    // after the close.
    EXPECT_FALSE(TouchManager::IsRegistered("CommunityWindow", GestureEvent::DragStart));
    // Replies to a closed window leave the counter alone.
    Reply(Rsp(10));
    Reply(Rsp(21));
    EXPECT_EQ(Popups(), 0);
    // Every opening starts on the first tab.
    Open();
    EXPECT_TRUE(On("Tab/CreateTab/Focus"));
    EXPECT_FALSE(On("Tab/SearchTab/Focus"));
    EXPECT_TRUE(On("CreateWindow"));
    EXPECT_TRUE(TouchManager::IsRegistered("CommunityWindow", GestureEvent::DragStart));
    W()->HidePanel();
    EXPECT_EQ(Popups(), 0);
}

// ---- the donation window ------------------------------------------------------------------------

class DonateWindowTest : public CommunityWindowTest {
protected:
    static DonateWindow* D() { return DonateWindow::Instance(); }
    // N, On and At point into the community window, so the donation tests build their paths here
    // and use Node and Shown directly.
    static std::string DAt(std::string_view path) {
        return "PopUpRoot/DonateWindow/Window/" + std::string(path);
    }
    static void OpenDonate() {
        UIPage::ShowPage("DonateWindow", DonateWindow::LoadFinish);
        Advance(0.4);
    }
};

// Entering the tab asks for last week's data (18), and each return to it asks again. A tap on the
// tab that is already open does not, so the first two clicks make one request.
TEST_F(DonateWindowTest, TheLastWeekTabAsksOnEverySwitchAndItsReplyReachesTheOpenWindow) {
    OpenDonate();
    EXPECT_EQ(Popups(), 1);
    EXPECT_TRUE(Shown(DAt("CommunityNeeds")));
    EXPECT_TRUE(SentCmds().empty());
    ASSERT_TRUE(Click(DAt("Tab/DonateLastTab")));
    ASSERT_TRUE(Click(DAt("Tab/DonateLastTab")));
    EXPECT_EQ(SentCmds(), std::vector<std::int64_t>{18});
    EXPECT_TRUE(Shown(DAt("DonateLast")));
    EXPECT_FALSE(Shown(DAt("CommunityNeeds")));
    ASSERT_TRUE(Click(DAt("Tab/CommunityNeedsTab")));
    ASSERT_TRUE(Click(DAt("Tab/DonateLastTab")));
    EXPECT_EQ(SentCmds(), std::vector<std::int64_t>{18});
    // Puts in a text that only the reply can remove, so the empty line below shows that the reply
    // reached the open window.
    Node(DAt("DonateLast/Time"))->GetComponent<Text>()->text = "stale";
    Reply(Rsp(18));
    EXPECT_EQ(TextOf(DAt("DonateLast/Time")), "");
    // The rows are not settled: no row shows.
    EXPECT_FALSE(Shown(DAt("DonateLast/ScrollRect/Mask/Content/Item")));
    ASSERT_TRUE(Click(DAt("CloseBtn")));
    // Closing twice, by button and by call, must count down once, as for the community window.
    D()->HidePanel();
    EXPECT_FALSE(DonateWindow::IsActive());
    EXPECT_EQ(Popups(), 0);
}

// The tip is filled anew on each press. Its height follows the number of rows, and row objects
// made for a longer list are kept and hidden when a shorter one comes.
TEST_F(DonateWindowTest, TheItemTipGrowsWithItsRowsAndReusesThem) {
    OpenDonate();
    SceneObject* look = Node(DAt("CommunityNeeds/ScrollRect/Mask/Content/Item/LookBtn"));
    ASSERT_NE(look, nullptr);
    D()->ProductIconPress(*look, {{"A", 3}, {"B", 4}, {"C", 5}});
    EXPECT_TRUE(Shown(DAt("CommunityNeeds/Tip")));
    // The height is 25 plus 35 for each row: three rows give 130, and the single row further down
    // gives 60.
    EXPECT_EQ(Node(DAt("CommunityNeeds/Tip/Bg"))->SizeDelta(), (Vec2{290, 130}));
    EXPECT_EQ(TextOf(DAt("CommunityNeeds/Tip/Grid/3/Name/Level/Text")), "5");
    D()->ProductIconRelease();
    EXPECT_FALSE(Shown(DAt("CommunityNeeds/Tip")));
    D()->ProductIconPress(*look, {{"D", 7}});
    EXPECT_EQ(Node(DAt("CommunityNeeds/Tip/Bg"))->SizeDelta(), (Vec2{290, 60}));
    EXPECT_EQ(TextOf(DAt("CommunityNeeds/Tip/Grid/1/Name")), "D");
    EXPECT_FALSE(Shown(DAt("CommunityNeeds/Tip/Grid/2")));
    // Still the number from the three-row press: the second press wrote into the first row and
    // made no new one.
    EXPECT_EQ(Node(DAt("CommunityNeeds/Tip/Grid"))->ChildCount(), 4u);  // the template and three rows
}

}  // namespace
