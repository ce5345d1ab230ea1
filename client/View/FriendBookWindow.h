#pragma once
// The friend book: the player's received and sent friend requests, the player search, the
// friends and the own blacklist, with every friend operation behind a confirm dialog. It is also
// where every successful friend reply and every friend push lands, open, closed or never shown:
// the friend lists follow at once, with the friend strip and both request badges; the count line
// once the book has been built; the current tab only while the book is open.
//
// Tabs: "Request" (id line, search, received requests with Blacklist, Refuse and Agree, sent
// requests with Cancel, or the search results with Add in their place) and "Friend" (friends
// with Remove and Blacklist, the own blacklist with Unblock). The built-in friend
// ("system_npc_id") has no row and is not counted, wherever it stands in the friend list.
//
// Each operation's reply is applied to the user its request named (the reply handler passes
// the user noted with the request), so two operations confirmed before either reply each move
// their own user. A reply or push whose user is not in the list concerned changes nothing and
// has none of that change's follow-ups.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "FriendBookWindow", layer PopUp;
// nodes under "Content": "CloseBtn", "TabBar" ("Request", "Friend", each with "Focus"),
// "CountText", "IdText", "SearchInput", "SearchBtn", "RequestPrompt", "FriendPrompt",
// "RequestScroll/Content" ("ReceivedTitle", "ReceivedList", "SentTitle", "SentList",
// "SearchList") and "FriendScroll/Content" ("FriendTitle", "FriendList", "BlackTitle",
// "BlackList"). The first child of each list is its template row: "Icon", "Name", "Level" and
// the kind's buttons ("BlacklistBtn", "RefuseBtn", "AgreeBtn", "CancelBtn", "AddBtn",
// "RemoveBtn", "UnblockBtn").
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Common/farm_pb.h"
#include "Controller/UIPage.h"
#include "User/FriendInfo.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

// The kind of a row: it fixes the row's buttons and the list its user is looked up in.
enum class FriendBookItemKind { Request = 1, Invitation = 2, Search = 3, Formal = 4, Black = 5 };

class FriendBookWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "FriendBookWindow";
    static constexpr int kSearchLimit = 32;  // code points of the search text

    FriendBookWindow();
    static std::unique_ptr<FriendBookWindow> New();
    static FriendBookWindow* Instance();

    // Opens the book: ShowPage("FriendBookWindow", LoadFinish, 1).
    static void Show();
    // The show callback: counts the book open once, scales it in, binds it on the first show,
    // selects "Request" and writes the id and count lines.
    static void LoadFinish(UIPage& page);
    // The close button: scales out in 0.3 s, then hides; presses are ignored meanwhile.
    void HidePanel();
    void TabItemClick(SceneObject* tab);
    void RefreshTab(SceneObject* tab);
    // "friendbook_friend_count": the friends without the built-in one, and the level's limit.
    void SetFriendCount();
    // The search button: the own farm name and a blank text are refused; otherwise the text is
    // sent as typed (a text over the limit is refused too).
    void ClickSearch();
    // A row button of that kind and friend operation (socialop 5 to 17) on the row `button`
    // belongs to; checks, then the confirm dialog.
    void ClickRowButton(FriendBookItemKind kind, std::int64_t socialop, SceneObject& button);

    // A successful friend reply `socialop` (2 to 18) for the user its request named (0: none).
    static void FriendUpdate(std::int64_t socialop, std::int64_t uid);
    // A friend push, cmd 19 to 26: the user id for 20 to 25, the node for 19 and 26.
    static void FriendEvent(std::int64_t cmd, std::int64_t uid, const farm_pb::socialnode* node);

    // A user id written as text: all digits and within range; nothing otherwise.
    static std::optional<std::int64_t> ReadUserId(std::string_view text);
    // The friends the player has, without the built-in friend.
    static std::int64_t FriendCount();

    // State, for tests.
    bool IsBookOpen() const { return m_count.Counted(); }
    SceneObject* CurrentTab() const { return m_currentTab.Get(); }
    static std::int64_t PendingUid();

private:
    struct RowList {
        FriendBookItemKind kind{};
        ObjectRef list;
        std::vector<ObjectRef> pool;  // grown from the template row (the list's first child), never shrunk
    };

    void OnShow();
    void Bind();
    void HideAllParts();
    void FillList(RowList& rows, const FriendList* entries);
    void BindRow(RowList& rows, SceneObject& row);
    void ShowSearchResult();
    void AfterClose();
    SceneObject* Part(std::string_view name) const;

    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    bool m_bound = false;
    ObjectRef m_content, m_currentTab, m_search, m_idText, m_countText;
    std::vector<ObjectRef> m_tabs;
    RowList m_received, m_sent, m_found, m_friends, m_black;
};
