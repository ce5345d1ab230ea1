// The friend book over the demo assets: the checks of Agree and Add, the search, every reply and
// push in every state of the book; and against the loopback server, the road from a pushed
// request to a new friend.
#include "View/FriendBookWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Common/farm_pb.h"
#include "Data/StringConfig.h"
#include "Data/UserLevelInfo.h"
#include "Support/HudFixture.h"
#include "Support/PlayerState.h"
#include "Support/PlayerTextCases.h"
#include "User/FriendInfo.h"
#include "View/DialogPanel.h"
#include "View/FriendPanel.h"
#include "View/InterfaceToast.h"
#include "View/MainMenu.h"
#include "platform/PlatformLog.h"
#include "platform/PrefsStore.h"
#include "platform/SceneGraph.h"
#include "platform/SoundService.h"
#include "platform/UiWidgets.h"

namespace {

// The built-in friend. The tests add it to list 4 like any friend, yet expect it to be left out of
// the friend count and of the book's rows.
constexpr std::int64_t kNpc = 100000;  // "system_npc_id" of the demo tables
constexpr std::int64_t kUser = 777;

// The fixture drives the window through the static lists of FriendInfo. An entry's type is its
// list: 1 blocked by the player, 2 received request, 3 sent request, 4 friend, 5 blocking the
// player.
class FriendBookTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // The process id in the directory name keeps test processes that run side by side from
        // opening the same store.
        m_dir = std::filesystem::temp_directory_path() / ("friendbook-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        ASSERT_TRUE(PrefsStore::Open((m_dir / "prefs.db").string()));
        // The friend limit L = 5 at the own level 5.
        ASSERT_TRUE(UserLevelInfo::LoadText(R"([{"id": 5, "exp": 500, "friend_open_amount": 5}])"));
    }
    // The store is closed before its directory is removed, and the HUD goes last, the reverse of
    // SetUp.
    void TearDown() override {
        PrefsStore::Close();
        std::filesystem::remove_all(m_dir);
        HudFixture::TearDown();
    }

    static const std::string& Key(std::string_view key) { return StringConfig::GetStringByKey(key); }
    // Every entry made here is named "Farm <uid>", while search results are named "Found <uid>",
    // so an expected text also tells which source the name came from.
    static void Add(std::int64_t type, std::int64_t uid) {
        FriendInfo::SetFriendInfo(FriendEntry{type, UserBase{uid, 7, 3, "Farm " + std::to_string(uid), 0}});
    }
    // Friends get the uids 20001, 20002 and so on. The built-in friend comes on top of n, so
    // Friends(0) still leaves one entry in list 4.
    static void Friends(int n, bool withNpc = true) {
        if (withNpc) Add(4, kNpc);
        for (int i = 0; i < n; ++i) Add(4, 20001 + i);
    }
    // The sent requests start at 21001, apart from the friends' uids, so the two helpers can fill
    // their lists together without sharing a user.
    static void SentRequests(int n) {
        for (int i = 0; i < n; ++i) Add(3, 21001 + i);
    }
    // Fills the results through a reply message, as the server would. This only stores them: a
    // test that needs the rows drawn follows with FriendUpdate(4, 0).
    static void SearchResults(std::initializer_list<std::int64_t> uids) {
        farm_pb::SocialOpRsp rsp;
        for (std::int64_t uid : uids) {
            auto* n = rsp.add_searchuserrsp();
            n->mutable_ubase()->set_uid(static_cast<std::int32_t>(uid));
            n->mutable_ubase()->set_farmname("Found " + std::to_string(uid));
        }
        FriendInfo::SetSearchFriendData(rsp);
    }

    // Half a second lets the opening finish. The check inside does not end the test, so the result
    // can be null and needs its own assertion before use.
    FriendBookWindow* OpenBook() {
        FriendBookWindow::Show();
        Advance(0.5);
        FriendBookWindow* book = FriendBookWindow::Instance();
        EXPECT_TRUE(book && book->IsBookOpen());
        return book;
    }
    static SceneObject* Part(std::string_view path) {
        FriendBookWindow* book = FriendBookWindow::Instance();
        return book && book->rootObject ? book->rootObject->Find(std::string("Content/") + std::string(path)) : nullptr;
    }
    // The marker for a missing object or component keeps a wrong path from passing as an empty
    // text.
    static std::string TextAt(std::string_view path) {
        SceneObject* n = Part(path);
        return n && n->GetComponent<Text>() ? n->GetComponent<Text>()->text : "<no text>";
    }
    // Looks at the whole chain of parents, so a part inside a hidden scroll counts as off even
    // when it is active itself.
    static bool On(std::string_view path) {
        SceneObject* n = Part(path);
        return n && n->ActiveInHierarchy();
    }
    // The rows shown in a list.
    static int Rows(std::string_view list) {
        // Rows are pooled: a row no longer needed stays as an inactive child, so the child count
        // alone would be too high. A missing or hidden list counts as 0.
        SceneObject* l = Part(list);
        if (!l || !l->ActiveInHierarchy()) return 0;
        int n = 0;
        for (std::size_t i = 0; l && i < l->ChildCount(); ++i) n += l->Child(i)->ActiveSelf();
        return n;
    }
    // Rows are named by uid, which gives the path to the button. False means the row or button is
    // missing or the click was not taken.
    static bool Press(std::string_view list, std::int64_t uid, std::string_view button) {
        SceneObject* b = Part(std::string(list) + "/" + std::to_string(uid) + "/" + std::string(button));
        return b && b->GetComponent<Button>() && b->GetComponent<Button>()->Click();
    }
    // Null while no dialog is open or when the page holds data of another type. The pointer leads
    // into the panel's own data, so it is used before the dialog closes.
    static const DialogData* Dialog() {
        auto* d = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
        return d && d->IsDialogOpen() ? std::any_cast<DialogData>(&d->m_data) : nullptr;
    }
    static void CloseDialog() {
        if (auto* d = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName)) d->HidePanel();
    }
    static std::string Tab(std::string_view name) { return std::string("TabBar/") + std::string(name); }
    // The click selects the tab, and the explicit refresh then draws its lists from the data as it
    // is now, since tests change FriendInfo directly between steps.
    void ShowTab(std::string_view name) {
        FriendBookWindow* book = FriendBookWindow::Instance();
        book->TabItemClick(Part(Tab(name)));
        book->RefreshTab(book->CurrentTab());
    }

    std::filesystem::path m_dir;
};

constexpr const char* kReceived = "RequestScroll/Content/ReceivedList";
constexpr const char* kSentList = "RequestScroll/Content/SentList";
constexpr const char* kFound = "RequestScroll/Content/SearchList";
constexpr const char* kFriendList = "FriendScroll/Content/FriendList";
constexpr const char* kBlackList = "FriendScroll/Content/BlackList";

// Some cases give two reasons to refuse at once, and the toast shows which check came first. At
// the limit, being blocked by the user wins over the limit, and the limit wins over having already
// asked; the already-asked text appears only below the limit.
TEST_F(FriendBookTest, AgreeAndAddRunTheirChecksInOrderAtTheFriendLimit) {
    struct Case {
        const char* what;
        bool add;       // Add on a search row, else Agree on a received request
        int friends;    // besides the built-in friend
        bool withNpc;
        int sent;       // other sent requests
        int userIn;     // the user's list besides the row's: 3 sent, 4 friend, 5 blocks the player
        std::string toast;  // empty: the dialog opens
    };
    const std::string limit = Key("friendbook_count_max");
    // For Add, friends and sent requests count together against the limit of 5: 3 + 2 = 5 is
    // refused and 3 + 1 = 4 opens the dialog. For one already asked, the user's own request counts
    // too, so 4 + 1 reaches the limit and 3 + 1 does not. The built-in friend changes none of
    // these sums.
    const Case cases[] = {
        {"agree with five friends", false, 5, true, 0, 0, limit},
        {"agree with four friends", false, 4, true, 0, 0, ""},
        {"agree, five friends and no built-in one", false, 5, false, 0, 0, limit},
        {"agree, four friends and no built-in one", false, 4, false, 0, 0, ""},
        {"add, three friends and two sent", true, 3, true, 2, 0, limit},
        {"add, three friends and one sent", true, 3, true, 1, 0, ""},
        {"add a friend (grey row)", true, 1, true, 0, 4,
         StringConfig::ReplaceAll(Key("friendbook_search_add_my_friend_error"), "{0}", std::to_string(kUser))},
        {"add one who blocks the player, at the limit", true, 5, true, 0, 5, Key("friendbook_add_pull_black_tip")},
        {"add one already asked, at the limit", true, 4, true, 0, 3, limit},
        {"add one already asked, below the limit", true, 3, true, 0, 3,
         StringConfig::ReplaceAll(Key("friendbook_search_add_my_request_error"), "{0}", "Farm 777")},
        {"add one the player blocks", true, 0, true, 0, 1, ""},
    };
    FriendBookWindow* book = OpenBook();
    ASSERT_NE(book, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FriendInfo::Clear();
        Friends(c.friends, c.withNpc);
        SentRequests(c.sent);
        // A user can stand in one of these lists and in the search results at the same time. 0
        // leaves the user with the row alone, and 1 is a user the player blocks.
        if (c.userIn) Add(c.userIn, kUser);
        if (c.add) {
            SearchResults({kUser});
            // Operation 4 is the search reply: it names no user and makes the window draw the
            // stored results.
            FriendBookWindow::FriendUpdate(4, 0);
        } else {
            Add(2, kUser);
            book->RefreshTab(book->CurrentTab());
        }
        Advance(2.1);  // the last toast has gone
        ASSERT_TRUE(Press(c.add ? kFound : kReceived, kUser, c.add ? "AddBtn" : "AgreeBtn"));
        Advance(0.1);
        EXPECT_EQ(ToastText(), c.toast);
        const DialogData* d = Dialog();
        // Exactly one of the two must happen: a toast with no dialog, or a dialog with no toast.
        EXPECT_EQ(d != nullptr, c.toast.empty());
        if (d) {
            EXPECT_EQ(d->title, Key(c.add ? "dialog_add_friend_title" : "dialog_agree_friend_title"));
            // The dialog takes the name from the pressed row. A blocked user stored as "Farm 777"
            // but found as "Found 777" is therefore asked about under the found name.
            EXPECT_NE(d->content.find(c.add ? "Found 777" : "Farm 777"), std::string::npos) << d->content;
            // The user is remembered from the press on, while the dialog still waits for its
            // answer.
            EXPECT_EQ(FriendBookWindow::PendingUid(), kUser);
        }
        // A dialog left open would be taken for the next case's result.
        CloseDialog();
        Advance(0.1);
    }
    // The grey Add is still pressable; its look says the user is a friend.
    FriendInfo::Clear();
    Friends(1);
    Add(4, kUser);
    // Both users are search results, but only 777 is also a friend, so the two rows differ in the
    // button's material alone.
    SearchResults({kUser, 30001});
    FriendBookWindow::FriendUpdate(4, 0);
    EXPECT_EQ(Part(std::string(kFound) + "/777/AddBtn")->GetComponent<Image>()->material, "grey");
    EXPECT_EQ(Part(std::string(kFound) + "/30001/AddBtn")->GetComponent<Image>()->material, "");
}

// The message templates carry markup of their own, which must work, while tags inside the player's
// name must appear as typed characters. Comparing the shown text with the bare name plus "?"
// checks both at once.
TEST_F(FriendBookTest, ANameWithMarkupShowsAsItStandsInEveryConfirmAndTheAlreadyAskedToast) {
    struct Case {
        const char* list;
        std::int64_t type;  // the user's list; 0: a search result
        const char* button;
        const char* message;
    };
    const Case cases[] = {
        {kReceived, 2, "BlacklistBtn", "dialog_pull_black_friend_request_message"},
        {kReceived, 2, "RefuseBtn", "dialog_refuse_friend_request_message"},
        {kReceived, 2, "AgreeBtn", "dialog_agree_friend_request_message"},
        {kSentList, 3, "CancelBtn", "dialog_cancel_friend_request_message"},
        {kFound, 0, "AddBtn", "dialog_add_friend_message"},
        {kFriendList, 4, "RemoveBtn", "dialog_remove_friend_message"},
        {kFriendList, 4, "BlacklistBtn", "dialog_pull_black_friend_message"},
        {kBlackList, 1, "UnblockBtn", "dialog_unpull_black_friend_message"},
    };
    // Texts whose own markup still shapes them around the name.
    std::vector<std::pair<std::string_view, std::string_view>> texts = {
        {"friendbook_search_add_my_request_error", "<color=#ff0000>{0}</color> was asked"}};
    // Each confirm message gets the same template, so one expected text serves every case. The
    // texts are loaded before the book opens and draws anything.
    for (const Case& c : cases) texts.emplace_back(c.message, "<b>{0}</b>?");
    PlayerState::LoadTexts(texts);
    // Stores one result under the given name and has the window draw it, since the shared helper
    // builds its names from the uid.
    auto searchResult = [](std::string_view name) {
        farm_pb::SocialOpRsp rsp;
        auto* n = rsp.add_searchuserrsp();
        n->mutable_ubase()->set_uid(static_cast<std::int32_t>(kUser));
        n->mutable_ubase()->set_farmname(std::string(name));
        FriendInfo::SetSearchFriendData(rsp);
        FriendBookWindow::FriendUpdate(4, 0);
    };
    FriendBookWindow* book = OpenBook();
    ASSERT_NE(book, nullptr);
    for (std::string_view name : PlayerTextCases::kMarkupNames) {
        SCOPED_TRACE(name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            FriendInfo::Clear();
            Add(4, kNpc);
            if (c.type == 0) {
                searchResult(name);
            } else {
                FriendInfo::SetFriendInfo(FriendEntry{c.type, UserBase{kUser, 7, 3, std::string(name), 0}});
                // Friends and blocked users have their rows on the Friend tab, received and sent
                // requests on the Request tab.
                ShowTab(c.type == 4 || c.type == 1 ? "Friend" : "Request");
            }
            ASSERT_TRUE(Press(c.list, kUser, c.button));
            Advance(0.1);
            ASSERT_NE(Dialog(), nullptr);
            EXPECT_EQ(PlayerTextCases::Shown(Node("PopUpRoot/DialogPanel/Panel/TextBg/ContentText")),
                      std::string(name) + "?");
            CloseDialog();
            Advance(0.1);
        }
        // Add for a user already asked: the toast names the sent request.
        FriendInfo::Clear();
        Add(4, kNpc);
        // The stored request carries the name with markup and the search result is called "Found",
        // so the toast can only match if it reads the name from the sent request.
        FriendInfo::SetFriendInfo(FriendEntry{3, UserBase{kUser, 7, 3, std::string(name), 0}});
        searchResult("Found");
        Advance(2.1);  // the last toast has gone
        ASSERT_TRUE(Press(kFound, kUser, "AddBtn"));
        Advance(0.1);
        auto* toast = UIPage::FindPage<InterfaceToast>(InterfaceToast::kPageName);
        EXPECT_EQ(PlayerTextCases::Shown(toast ? toast->ToastText() : nullptr), std::string(name) + " was asked");
        EXPECT_EQ(Dialog(), nullptr);
    }
}

TEST_F(FriendBookTest, TheSearchRefusesTheOwnNameAndBlanksAndSendsTheRestAsTyped) {
    OpenBook();
    InputField* field = Part("SearchInput")->GetComponent<InputField>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->characterLimit, FriendBookWindow::kSearchLimit);
    // Earlier messages are forgotten and the last toast has time to go, so the returned count and
    // the toast read afterwards belong to this press alone.
    const auto search = [&](const std::string& t) {
        ForgetSent();
        Advance(2.1);
        field->text = t;
        EXPECT_TRUE(Part("SearchBtn")->GetComponent<Button>()->Click());
        return Sent(251).size();
    };
    // The comparison with the own farm name is exact: "Test Farm" is refused, but the same text
    // with a leading space is sent. Only a text made up entirely of blanks counts as empty.
    EXPECT_EQ(search("Test Farm"), 0u);
    EXPECT_EQ(ToastText(), Key("friendbook_search_add_my_error"));
    EXPECT_EQ(search("   "), 0u);
    EXPECT_EQ(ToastText(), Key("friendbook_search_add_nil_error"));
    EXPECT_EQ(search(std::string(33, 'a')), 0u);  // over the field's limit
    EXPECT_EQ(search(" Test Farm"), 1u);
    // A text that is no number leaves no pending user, while digits that fit are kept as the uid,
    // as with 1001 below.
    EXPECT_EQ(FriendBookWindow::PendingUid(), 0);
    EXPECT_EQ(SoundService::Played().back().clip, "sound_sendmessage");
    EXPECT_EQ(search("1001"), 1u);  // the own id is searched like any other
    EXPECT_EQ(FriendBookWindow::PendingUid(), 1001);
    EXPECT_EQ(search("99999999999999999999"), 1u);  // does not fit: no pending user
    EXPECT_EQ(FriendBookWindow::PendingUid(), 0);

    // No results: the prompt in place of the requests until the tab is drawn again.
    Add(2, 20101);
    // One received request exists while the results are empty, which shows that the prompt hides
    // the requests even when there are some to list.
    FriendInfo::ClearSearchFriendData();
    FriendBookWindow::FriendUpdate(4, 0);
    EXPECT_FALSE(On("RequestScroll"));
    EXPECT_EQ(TextAt("RequestPrompt"), Key("friendbook_not_search_friend_prompt"));
    EXPECT_TRUE(On("RequestPrompt"));
    // User 99 stands in no list, so the push changes no data. The redraw alone brings the request
    // back, removes the prompt and empties the search field.
    FriendBookWindow::FriendEvent(23, 99, nullptr);  // a push draws the tab again
    EXPECT_TRUE(On("RequestScroll"));
    EXPECT_EQ(Rows(kReceived), 1);
    EXPECT_FALSE(On("RequestPrompt"));
    EXPECT_EQ(field->text, "");
}

TEST_F(FriendBookTest, TheTabsLeaveTheBuiltInFriendOutAndShowTheirPrompts) {
    // With only the built-in friend the count is 0 and no row is drawn, yet the title shows and
    // the prompt stays off. The prompt needs a friend list without even that entry, as after the
    // Clear below.
    Friends(0);
    FriendBookWindow* book = OpenBook();
    EXPECT_EQ(TextAt("CountText"), "Friends 0/5");
    EXPECT_EQ(TextAt("IdText"), StringConfig::ReplaceAll(Key("friendbook_uid"), "{0}", "1001"));
    EXPECT_EQ(TextAt("RequestPrompt"), Key("friendbook_no_friend_prompt"));
    ShowTab("Friend");
    EXPECT_TRUE(On("FriendScroll/Content/FriendTitle"));
    EXPECT_EQ(Rows(kFriendList), 0);
    EXPECT_FALSE(On("FriendPrompt"));

    FriendInfo::Clear();
    book->RefreshTab(book->CurrentTab());
    EXPECT_TRUE(On("FriendPrompt"));
    EXPECT_EQ(TextAt("FriendPrompt"), Key("friendbook_not_friend_prompt"));

    // Without the built-in friend every friend has a row and counts.
    Friends(3, false);
    Add(1, 20103);
    book->RefreshTab(book->CurrentTab());
    // The count line is drawn by its own call, next to the refresh of the tab.
    book->SetFriendCount();
    EXPECT_EQ(Rows(kFriendList), 3);
    EXPECT_EQ(Rows(kBlackList), 1);
    EXPECT_EQ(TextAt("CountText"), "Friends 3/5");
    // Pools grow and never shrink; other players' names are plain text.
    FriendInfo::Clear();
    Friends(1, false);
    book->RefreshTab(book->CurrentTab());
    // Three rows were made for three friends. With one friend left, all three objects remain and
    // one of them is active.
    EXPECT_EQ(Part(kFriendList)->ChildCount(), 3u);
    EXPECT_EQ(Rows(kFriendList), 1);
    EXPECT_FALSE(Part(std::string(kFriendList) + "/20001/Name")->GetComponent<Text>()->richText);

    // Closing scales out, then the book has no tab; presses meanwhile do nothing.
    book->HidePanel();
    // The book still counts as open while it scales out, and a tab press in that time is ignored,
    // so Friend stays current until the animation ends.
    EXPECT_TRUE(book->IsBookOpen());
    book->TabItemClick(Part(Tab("Request")));
    EXPECT_EQ(book->CurrentTab()->Name(), "Friend");
    Advance(0.4);
    EXPECT_FALSE(book->IsBookOpen());
    EXPECT_EQ(book->CurrentTab(), nullptr);
    OpenBook();
    // Reopening starts on the Request tab although Friend was the last one shown.
    EXPECT_EQ(book->CurrentTab()->Name(), "Request");
}

// Unlike the names of players, these texts may style themselves: the tags must take effect and be
// absent from what is shown.
TEST_F(FriendBookTest, ThePromptsAreTheSystemsTextsAndKeepTheirMarkup) {
    PlayerState::LoadTexts({{"friendbook_no_friend_prompt", "<b>No</b> requests"},
                            {"friendbook_not_friend_prompt", "<color=#888888>No</color> friends"},
                            {"friendbook_not_search_friend_prompt", "<i>Nobody</i> found"}});
    FriendBookWindow* book = OpenBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(PlayerTextCases::Shown(Part("RequestPrompt")), "No requests");
    // No results were stored in this test, so the search prompt replaces the one about requests.
    FriendBookWindow::FriendUpdate(4, 0);  // a search without results
    EXPECT_EQ(PlayerTextCases::Shown(Part("RequestPrompt")), "Nobody found");
    ShowTab("Friend");
    EXPECT_EQ(PlayerTextCases::Shown(Part("FriendPrompt")), "No friends");
}

// Every case runs three times from the same lists: with the book never created, then open on each
// tab. Data, badges and the HUD strip must follow in all three, and the open book's rows and count
// line as well.
TEST_F(FriendBookTest, EveryReplyAndPushMovesItsOwnUserWithItsFollowUps) {
    struct Case {
        std::int64_t op, uid;
        std::int64_t endsIn;  // the list the user stands in afterwards (0: none)
        int friends, requests;  // the count line's friends and the badges afterwards
        bool fullLoad = false;  // asks for the full friend load
    };
    // The start is one counted friend, 20001, and one received request, 20101. Operation 8 on
    // 20101 turns the request into a friend: list 4, 2 friends, 0 requests. Operation 12 on 20001
    // moves a friend to the blocked list: 0 friends, 1 request. User 99 stands in no list and must
    // leave everything as it was.
    const Case cases[] = {
        {6, 30001, 3, 1, 1},     {6, 55555, 0, 1, 1, true}, {8, 20101, 4, 2, 0}, {8, 99, 0, 1, 1},
        {10, 20101, 0, 1, 0},    {10, 99, 0, 1, 1},         {12, 20101, 1, 1, 0}, {12, 20001, 1, 0, 1},
        {12, 99, 0, 1, 1},       {14, 20102, 0, 1, 1},      {16, 20001, 0, 0, 1}, {16, 99, 0, 1, 1},
        {18, 20103, 0, 1, 1},    {19, 40001, 2, 1, 2},      {20, 20102, 4, 2, 1}, {20, 99, 0, 1, 1},
        {21, 20102, 0, 1, 1},    {22, 20102, 5, 1, 1},      {22, 20001, 5, 0, 1}, {22, 99, 0, 1, 1},
        {23, 20101, 0, 1, 0},    {23, 99, 0, 1, 1},         {24, 20001, 0, 0, 1}, {24, 99, 0, 1, 1},
        {25, 20104, 0, 1, 1},    {25, 20103, 0, 1, 1},      {26, 20001, 4, 1, 1},
    };
    // The built-in friend and 20001 as friends, 20101 asking, 20102 asked, 20103 blocked, 20104
    // blocking the player, 30001 found by a search.
    const auto lists = [] {
        FriendInfo::Clear();
        Friends(1);
        Add(2, 20101);
        Add(3, 20102);
        Add(1, 20103);
        Add(5, 20104);
        SearchResults({30001});
        // Drawn as they stand: what changes afterwards is the follow-ups' doing.
        FriendPanel::RefreshInfo();
        FriendPanel::SetUnread();
        MainMenu::SetUnread();
        if (FriendBookWindow* book = FriendBookWindow::Instance()) book->SetFriendCount();
    };
    // Gives the first list that holds the user, searched from 1 to 5, or 0 when none does.
    const auto where = [](std::int64_t uid) -> std::int64_t {
        for (std::int64_t t = 1; t <= 5; ++t)
            if (FriendInfo::GetFriendInfo(t, uid)) return t;
        return 0;
    };
    // Operations up to 18 are replies and go through FriendUpdate; the later ones are pushes. Only
    // 19 and 26 hand over a node, and with it the uid 0, so the handler has to take the user from
    // the node.
    const auto apply = [](const Case& c) {
        if (c.op <= 18) return FriendBookWindow::FriendUpdate(c.op, c.uid);
        farm_pb::socialnode node;
        node.set_type(c.op == 19 ? 2 : 4);
        node.mutable_ubase()->set_uid(static_cast<std::int32_t>(c.uid));
        node.mutable_ubase()->set_farmname("Renamed");
        const bool withNode = c.op == 19 || c.op == 26;
        FriendBookWindow::FriendEvent(c.op, withNode ? 0 : c.uid, withNode ? &node : nullptr);
    };
    FriendPanel::ShowFriendPanel();
    // The closed pass has to come first, because once the book has been opened its instance exists
    // and the check for null below could not hold.
    for (const bool open : {false, true}) {
        if (open) OpenBook();
        for (const char* tab : {"Request", "Friend"}) {
            // Without a window there is no tab to choose, so one closed pass is enough.
            if (!open && std::string(tab) == "Friend") continue;
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(open ? "open, " : "never shown, ") + tab + ", " + std::to_string(c.op) + " " +
                             std::to_string(c.uid));
                lists();
                if (open) ShowTab(tab);
                // Forgetting comes right before the operation, so the messages counted below are
                // only those it caused.
                ForgetSent();
                apply(c);
                EXPECT_EQ(where(c.uid), c.endsIn);
                if (c.op == 25 && c.uid == 20104) EXPECT_EQ(where(20103), 1) << "only the blocking entry goes";
                if (c.op == 26) EXPECT_EQ(FriendInfo::GetFriendInfo(4, 20001)->ubase.farmname, "Renamed");
                EXPECT_EQ(FriendBookWindow::FriendCount(), c.friends);
                // Both badges; the HUD's strip follows the friends.
                EXPECT_EQ(Hud("FriendButton/UnreadObj")->ActiveSelf(), c.requests > 0);
                EXPECT_EQ(Hud("FriendPanel/BookButton/Badge")->ActiveSelf(), c.requests > 0);
                if (c.requests > 0) {
                    EXPECT_EQ(HudText("FriendButton/UnreadObj/Text"), std::to_string(c.requests));
                    EXPECT_EQ(HudText("FriendPanel/BookButton/Badge/Text"), std::to_string(c.requests));
                }
                // The strip shows the built-in friend too, one row more than the friend count.
                EXPECT_EQ(Hud("FriendPanel/ScrollView/Content")->GetComponent<InfinityGridLayoutGroup>()->Count(),
                          c.friends + 1);
                // The user 30001 is known from the search and can be entered as a sent request
                // directly. 55555 is known from nowhere, so the lists are asked for again with one
                // message.
                if (c.op == 6) EXPECT_EQ(Sent(251).size(), c.fullLoad ? 1u : 0u);
                if (!open) {
                    // Handling a reply or push must not create the window by itself.
                    EXPECT_EQ(FriendBookWindow::Instance(), nullptr);
                    continue;
                }
                EXPECT_EQ(TextAt("CountText"), "Friends " + std::to_string(c.friends) + "/5");
                // A list that does not exist counts as empty.
                const auto size = [](const FriendList* l) { return l ? static_cast<int>(l->size()) : 0; };
                if (std::string(tab) == "Request") {
                    EXPECT_EQ(Rows(kReceived), size(FriendInfo::GetRequestList()));
                    EXPECT_EQ(Rows(kSentList), size(FriendInfo::GetInvitationList()));
                } else {
                    EXPECT_EQ(Rows(kFriendList), c.friends);
                    EXPECT_EQ(Rows(kBlackList), size(FriendInfo::GetBlackList()));
                }
            }
        }
    }
}

}  // namespace

#include "Data/GolbalDataInfo.h"
#include "Support/LoginRoadFixture.h"
#include "Utils/CommonUtils.h"
#include "View/MainMenu.h"

namespace {

// The book and the strip against the loopback server.
class FriendBookRoadTest : public LoginRoadFixture {
protected:
    void SetUp() override {
        SetUpRoad(true);
        std::string levels = "[";
        // All levels from 1 to 100 get the limit 5, so the result does not depend on the level of
        // the account that logs in.
        for (int lv = 1; lv <= 100; ++lv) levels += (lv > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(lv) + R"(, "friend_open_amount": 5})";
        ASSERT_TRUE(UserLevelInfo::LoadText(levels + "]"));
        ASSERT_TRUE(GolbalDataInfo::LoadText(R"({"system_npc_id": 100000})"));
    }
    static SceneObject* Hud(std::string_view path) { return MainMenu::Instance()->rootObject->Find(path); }
    static std::string HudText(std::string_view path) { return Hud(path)->GetComponent<Text>()->text; }
    static SceneObject* Book(std::string_view path) {
        return FriendBookWindow::Instance()->rootObject->Find(std::string("Content/") + std::string(path));
    }
    // Presses the dialog's submit button, or returns false when no dialog is up, so the caller's
    // assertion fails instead of the click.
    bool ConfirmFriendDialog() {
        if (!DialogUp()) return false;
        Dialog()->ClickSubmit();
        return true;
    }
};

TEST_F(FriendBookRoadTest, APushedRequestAgreedAndAFriendBlockedEachMoveTheirOwnUser) {
    StartClient();
    ASSERT_TRUE(ReachFarm());
    // The lists arrive from the server after the farm is reached, so the test waits for one entry
    // of each of two lists before it reads any widget.
    ASSERT_TRUE(RunUntil([] { return FriendInfo::GetFriendInfo(2, 20101) && FriendInfo::GetFriendInfo(1, 20103); }));
    auto* grid = Hud("FriendPanel/ScrollView/Content")->GetComponent<InfinityGridLayoutGroup>();
    // The built-in friend and 20001.
    ASSERT_EQ(grid->Count(), 2);
    EXPECT_EQ(grid->RowFor(0)->Name(), "100000");  // the built-in friend first
    EXPECT_EQ(HudText("FriendPanel/BookButton/Badge/Text"), "1");

    server->Control("push?id=253");  // a request from 40001
    ASSERT_TRUE(RunUntil([] { return FriendInfo::GetFriendInfo(2, 40001) != nullptr; }));
    EXPECT_EQ(HudText("FriendPanel/BookButton/Badge/Text"), "2");
    EXPECT_EQ(HudText("FriendButton/UnreadObj/Text"), "2");

    FriendBookWindow::Show();
    RunFrames(20);
    FriendBookWindow* book = FriendBookWindow::Instance();
    ASSERT_TRUE(book && book->IsBookOpen());

    // A failed reply changes nothing.
    server->Control("reply?id=252&result=7");
    ASSERT_TRUE(Book("RequestScroll/Content/ReceivedList/40001/AgreeBtn")->GetComponent<Button>()->Click());
    ASSERT_TRUE(ConfirmFriendDialog());
    // The request has to be out and its reply handled before the lists are read; a look taken too
    // early would find them unchanged for the wrong reason.
    ASSERT_TRUE(RunUntil([&] { return Count(251) >= 2; }));
    Settle();
    RunFrames(10);
    EXPECT_TRUE(FriendInfo::GetFriendInfo(2, 40001));
    // Later replies succeed again. The failed attempt left the row of 40001 in place, so the same
    // button can be pressed once more.
    server->Control("reply?id=252&result=0");

    // Two operations confirmed before either reply: each reply moves its own user.
    RunFrames(15);  // the dialog has closed
    ASSERT_TRUE(Book("RequestScroll/Content/ReceivedList/40001/AgreeBtn")->GetComponent<Button>()->Click());
    ASSERT_TRUE(ConfirmFriendDialog());
    // The first dialog needs these frames to close before the next press opens another.
    RunFrames(15);
    book->TabItemClick(Book("TabBar/Friend"));
    ASSERT_TRUE(Book("FriendScroll/Content/FriendList/20001/BlacklistBtn")->GetComponent<Button>()->Click());
    ASSERT_TRUE(ConfirmFriendDialog());
    ASSERT_TRUE(RunUntil([] { return FriendInfo::GetFriendInfo(4, 40001) && FriendInfo::GetFriendInfo(1, 20001); }));
    EXPECT_FALSE(FriendInfo::GetFriendInfo(2, 40001));
    EXPECT_FALSE(FriendInfo::GetFriendInfo(4, 20001));
    // One friend came and one went: 1 + 1 - 1 = 1. The badge falls from 2 to 1 because only the
    // request of 20101 is left.
    EXPECT_EQ(FriendBookWindow::FriendCount(), 1);
    EXPECT_NE(Book("FriendScroll/Content/FriendList/40001"), nullptr);
    EXPECT_TRUE(Book("FriendScroll/Content/FriendList/40001")->ActiveSelf());
    EXPECT_EQ(HudText("FriendPanel/BookButton/Badge/Text"), "1");

    // A strip row visits that farm.
    book->HidePanel();
    RunFrames(15);
    MainMenu::FriendBtnClick(nullptr);
    ASSERT_TRUE(FriendPanel::IsOpen());
    // Row 0 is the built-in friend, so the new friend is at index 1 now that 20001 has left the
    // list.
    SceneObject* row = grid->RowFor(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Name(), "40001");
    ASSERT_TRUE(row->GetComponent<Button>()->Click());
    // The visit counts as done when the current farm is no longer the own one and its data belongs
    // to 40001. The strip has closed by then.
    ASSERT_TRUE(RunUntil([] { return !UserInfo::IsHomeFarm() && UserInfo::GetCurUserData()->userbase.uid == 40001; }));
    EXPECT_FALSE(FriendPanel::IsOpen());
}

}  // namespace
