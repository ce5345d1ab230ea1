#include "View/FriendBookWindow.h"

#include <string>

#include "Common/functions.h"
#include "Controller/SoundCtrl.h"
#include "Data/StringConfig.h"
#include "Data/UserLevelInfo.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/FriendPanel.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "View/Toast.h"
#include "platform/UiFuncUtil.h"

namespace {

using std::int64_t;
using Kind = FriendBookItemKind;

// The user of the operation awaiting its reply (the last one confirmed or searched). Kept for
// the whole run, also before the page exists.
int64_t protocolUid = 0;

const std::string& Str(std::string_view key) { return StringConfig::GetStringByKey(key); }

std::string Fill(std::string_view key, std::string_view v0) { return PageNodes::FillText(Str(key), {v0}); }

bool IsSystemNpc(int64_t uid) {
    const std::optional<int64_t> npc = FriendInfo::SystemNpcFriend();
    return npc && *npc == uid;
}

int64_t FriendLimit() {
    const std::optional<int64_t> limit = UserLevelInfo::GetFriendOpenAmount(UserInfo::GetLevel());
    if (!limit) logError("FriendBookWindow: no friend limit for level " + std::to_string(UserInfo::GetLevel()));
    return limit.value_or(0);
}

std::size_t SizeOf(const FriendList* list) { return list ? list->size() : 0; }

// Moves `uid`'s entry of list `from` to list `to` as a copy of that type; false when absent.
bool Move(FriendType from, FriendType to, int64_t uid) {
    const FriendEntry* e = FriendInfo::GetFriendInfo(static_cast<int64_t>(from), uid);
    if (!e) return false;
    const FriendEntry moved{static_cast<int64_t>(to), e->ubase};
    FriendInfo::RemoveFriendInfo(static_cast<int64_t>(from), uid);
    FriendInfo::SetFriendInfo(moved);
    return true;
}

// The follow-ups of a change.
void Count() {
    if (FriendBookWindow* book = FriendBookWindow::Instance()) book->SetFriendCount();
}
void Strip() { FriendPanel::RefreshInfo(); }
void Badges() {
    FriendPanel::SetUnread();
    MainMenu::SetUnread();
}

void RedrawOpenTab() {
    FriendBookWindow* book = FriendBookWindow::Instance();
    if (book && book->IsBookOpen() && book->CurrentTab()) book->RefreshTab(book->CurrentTab());
}

FriendType ListOfKind(Kind kind) {
    switch (kind) {
        case Kind::Request: return FriendType::REQUEST;
        case Kind::Invitation: return FriendType::INVITATION;
        case Kind::Formal: return FriendType::FORMAL;
        default: return FriendType::BLACKLIST;
    }
}

struct RowButton {
    std::string_view node;
    int64_t socialop;
    std::string_view title, message;
};

// The buttons of each row kind, with the dialog keys and the operation they send.
std::vector<RowButton> ButtonsOf(Kind kind) {
    switch (kind) {
        case Kind::Request:
            return {{"BlacklistBtn", 11, "dialog_pull_black_request_friend_title", "dialog_pull_black_friend_request_message"},
                    {"RefuseBtn", 9, "dialog_refuse_friend_title", "dialog_refuse_friend_request_message"},
                    {"AgreeBtn", 7, "dialog_agree_friend_title", "dialog_agree_friend_request_message"}};
        case Kind::Invitation:
            return {{"CancelBtn", 13, "dialog_cancel_friend_title", "dialog_cancel_friend_request_message"}};
        case Kind::Search: return {{"AddBtn", 5, "dialog_add_friend_title", "dialog_add_friend_message"}};
        case Kind::Formal:
            return {{"RemoveBtn", 15, "dialog_remove_friend_title", "dialog_remove_friend_message"},
                    {"BlacklistBtn", 11, "dialog_pull_black_friend_title", "dialog_pull_black_friend_message"}};
        case Kind::Black:
            return {{"UnblockBtn", 17, "dialog_relieve_black_friend_title", "dialog_unpull_black_friend_message"}};
    }
    return {};
}

void Refuse(SceneObject& at, const std::string& text) { Toast::ShowToast(ToastKind::Interface, at.WorldPosition(), text); }

std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

FriendBookWindow::FriendBookWindow()
    : UIPage("UIView/popup", "popup_common", "FriendBookWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<FriendBookWindow> FriendBookWindow::New() { return std::make_unique<FriendBookWindow>(); }

FriendBookWindow* FriendBookWindow::Instance() { return UIPage::FindPage<FriendBookWindow>(kPageName); }

int64_t FriendBookWindow::PendingUid() { return protocolUid; }

void FriendBookWindow::Show() {
    if (!UIPage::IsClassKnown(kPageName)) UIPage::RegisterClass<FriendBookWindow>(kPageName);
    UIPage::ShowPage(kPageName, &FriendBookWindow::LoadFinish, 1);
}

void FriendBookWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<FriendBookWindow*>(&page)) self->OnShow();
}

std::optional<int64_t> FriendBookWindow::ReadUserId(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return PageNodes::WholeNumber(text);
}

int64_t FriendBookWindow::FriendCount() {
    const FriendList* friends = FriendInfo::GetFormalList();
    int64_t n = 0;
    if (friends)
        for (const auto& e : *friends) n += !IsSystemNpc(e->ubase.uid);
    return n;
}

// ---- opening, tabs, closing ----------------------------------------------------------------------

void FriendBookWindow::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    if (!m_bound) Bind();
    PageNodes::ScaleIn(m_content.Get());
    if (!m_tabs.empty()) TabItemClick(m_tabs.front().Get());
    const UserDataPtr own = UserInfo::GetUserData();
    PageNodes::SetText(m_idText.Get(), Fill("friendbook_uid", std::to_string(own ? own->userbase.uid : 0)));
    SetFriendCount();
}

SceneObject* FriendBookWindow::Part(std::string_view name) const {
    return PageNodes::Find(m_content.Get(), name, assetname);
}

void FriendBookWindow::Bind() {
    m_bound = true;
    m_content = ObjectRef(PageNodes::Find(*this, "Content"));
    if (SceneObject* bar = Part("TabBar"))
        for (std::size_t i = 0; i < bar->ChildCount(); ++i) {
            SceneObject* tab = bar->Child(i);
            m_tabs.emplace_back(tab);
            UiFuncUtil::AddUIButtonOnclick(tab, [this](SceneObject& t) { TabItemClick(&t); });
        }
    UiFuncUtil::AddUIButtonOnclick(Part("CloseBtn"), [this](SceneObject&) { HidePanel(); });
    UiFuncUtil::AddUIButtonOnclick(Part("SearchBtn"), [this](SceneObject&) { ClickSearch(); });
    m_search = ObjectRef(Part("SearchInput"));
    if (InputField* field = m_search.Get() ? m_search.Get()->GetComponent<InputField>() : nullptr)
        field->characterLimit = kSearchLimit;
    m_idText = ObjectRef(Part("IdText"));
    m_countText = ObjectRef(Part("CountText"));
    const auto list = [&](RowList& rows, Kind kind, std::string_view path) {
        rows.kind = kind;
        rows.list = ObjectRef(Part(path));
        if (SceneObject* l = rows.list.Get(); l && l->ChildCount() > 0) rows.pool.emplace_back(l->Child(0));
    };
    list(m_received, Kind::Request, "RequestScroll/Content/ReceivedList");
    list(m_sent, Kind::Invitation, "RequestScroll/Content/SentList");
    list(m_found, Kind::Search, "RequestScroll/Content/SearchList");
    list(m_friends, Kind::Formal, "FriendScroll/Content/FriendList");
    list(m_black, Kind::Black, "FriendScroll/Content/BlackList");
}

void FriendBookWindow::TabItemClick(SceneObject* tab) {
    if (m_isClosing || !tab || tab == m_currentTab.Get()) return;
    if (SceneObject* old = m_currentTab.Get()) PageNodes::SetActive(old->Find("Focus"), false);
    PageNodes::SetActive(tab->Find("Focus"), true);
    m_currentTab = ObjectRef(tab);
    RefreshTab(tab);
}

void FriendBookWindow::HideAllParts() {
    for (std::string_view name :
         {"RequestScroll", "FriendScroll", "SearchInput", "SearchBtn", "IdText", "RequestPrompt", "FriendPrompt",
          "RequestScroll/Content/ReceivedTitle", "RequestScroll/Content/SentTitle", "FriendScroll/Content/FriendTitle",
          "FriendScroll/Content/BlackTitle"})
        PageNodes::SetActive(Part(name), false);
    for (RowList* rows : {&m_received, &m_sent, &m_found, &m_friends, &m_black}) PageNodes::SetActive(rows->list.Get(), false);
    if (InputField* field = m_search.Get() ? m_search.Get()->GetComponent<InputField>() : nullptr) field->text.clear();
}

void FriendBookWindow::RefreshTab(SceneObject* tab) {
    if (!m_bound || !tab) return;
    HideAllParts();
    const auto show = [&](std::string_view name) {
        SceneObject* part = Part(name);
        PageNodes::SetActive(part, true);
        return part;
    };
    const auto top = [](SceneObject* scroll) {
        if (ScrollView* sv = scroll ? scroll->GetComponent<ScrollView>() : nullptr) sv->normalizedPosition = {0, 1};
    };
    const auto fill = [&](RowList& rows, std::string_view title, const FriendList* entries) {
        if (!entries) return;
        show(title);
        PageNodes::SetActive(rows.list.Get(), true);
        FillList(rows, entries);
    };
    if (tab->Name() == "Request") {
        top(show("RequestScroll"));
        show("SearchInput");
        show("SearchBtn");
        show("IdText");
        const FriendList* received = FriendInfo::GetRequestList();
        const FriendList* sent = FriendInfo::GetInvitationList();
        if (!received && !sent) {
            PageNodes::SetText(show("RequestPrompt"), Str("friendbook_no_friend_prompt"));
            return;
        }
        fill(m_received, "RequestScroll/Content/ReceivedTitle", received);
        fill(m_sent, "RequestScroll/Content/SentTitle", sent);
    } else if (tab->Name() == "Friend") {
        top(show("FriendScroll"));
        const FriendList* friends = FriendInfo::GetFormalList();
        const FriendList* black = FriendInfo::GetBlackList();
        fill(m_friends, "FriendScroll/Content/FriendTitle", friends);
        fill(m_black, "FriendScroll/Content/BlackTitle", black);
        if (!friends && !black) PageNodes::SetText(show("FriendPrompt"), Str("friendbook_not_friend_prompt"));
    }
}

void FriendBookWindow::FillList(RowList& rows, const FriendList* entries) {
    SceneObject* list = rows.list.Get();
    if (!list || rows.pool.empty() || !rows.pool.front().Get()) return;
    std::size_t used = 0;
    for (const auto& e : *entries) {
        if (rows.kind == Kind::Formal && IsSystemNpc(e->ubase.uid)) continue;  // the built-in friend has no row
        if (used == rows.pool.size()) {
            rows.pool.emplace_back(&PageNodes::CopyRow(*rows.pool.front().Get(), list));
        }
        SceneObject* row = rows.pool[used++].Get();
        if (!row) continue;
        const UserBase& u = e->ubase;
        row->SetName(std::to_string(u.uid));
        row->SetActive(true);
        PageNodes::SetPlayerText(row->Find("Name"), u.farmname);
        PageNodes::SetText(row->Find("Level"), std::to_string(u.level));
        PageNodes::SetIcon(row->Find("Icon"), u.iconid);
        BindRow(rows, *row);
        if (rows.kind == Kind::Search)
            if (Image* img = row->Find("AddBtn") ? row->Find("AddBtn")->GetComponent<Image>() : nullptr)
                img->material = FriendInfo::GetFriendInfo(4, u.uid) ? MainScene::GetGrayImgMaterial() : std::string();
    }
    for (std::size_t i = used; i < rows.pool.size(); ++i) PageNodes::SetActive(rows.pool[i].Get(), false);
}

void FriendBookWindow::BindRow(RowList& rows, SceneObject& row) {
    const Kind kind = rows.kind;
    for (const RowButton& b : ButtonsOf(kind)) {
        const int64_t op = b.socialop;
        UiFuncUtil::AddUIButtonOnclick(row.Find(b.node), [this, kind, op](SceneObject& pressed) {
            ClickRowButton(kind, op, pressed);
        });
    }
}

void FriendBookWindow::HidePanel() {
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    PageNodes::ScaleOut(m_content.Get(), [this] { AfterClose(); });
}

void FriendBookWindow::AfterClose() {
    if (SceneObject* tab = m_currentTab.Get()) PageNodes::SetActive(tab->Find("Focus"), false);
    if (rootObject) rootObject->SetActive(false);
    m_currentTab = ObjectRef();
    m_isClosing = false;
    m_count.Close();
}

void FriendBookWindow::SetFriendCount() {
    if (!m_bound) return;
    const std::string text =
        PageNodes::FillText(Str("friendbook_friend_count"), {std::to_string(FriendCount()), std::to_string(FriendLimit())});
    PageNodes::SetText(m_countText.Get(), text);
}

// ---- row buttons and the search -------------------------------------------------------------------

void FriendBookWindow::ClickRowButton(Kind kind, int64_t socialop, SceneObject& button) {
    if (m_isClosing) return;
    SceneObject* row = button.Parent();
    const std::optional<int64_t> uid = row ? ReadUserId(row->Name()) : std::nullopt;
    if (!uid) return;

    const int64_t limit = FriendLimit();
    const int64_t n = FriendCount();
    if (socialop == 7 && n >= limit) return Refuse(button, Str("friendbook_count_max"));
    if (socialop == 5) {
        if (FriendInfo::GetFriendInfo(4, *uid)) return Refuse(button, Fill("friendbook_search_add_my_friend_error", std::to_string(*uid)));
        if (FriendInfo::GetFriendInfo(5, *uid)) return Refuse(button, Str("friendbook_add_pull_black_tip"));
        if (limit <= n + static_cast<int64_t>(SizeOf(FriendInfo::GetInvitationList())))
            return Refuse(button, Str("friendbook_count_max"));
        if (const FriendEntry* sent = FriendInfo::GetFriendInfo(3, *uid))
            return Refuse(button, PageNodes::FillPlayerText(Str("friendbook_search_add_my_request_error"), {sent->ubase.farmname}));
    }

    const FriendEntry* entry = kind == Kind::Search ? FriendInfo::GetSearchFriendInfo(*uid)
                                                    : FriendInfo::GetFriendInfo(static_cast<int64_t>(ListOfKind(kind)), *uid);
    if (!entry) return;
    protocolUid = *uid;
    for (const RowButton& b : ButtonsOf(kind)) {
        if (b.socialop != socialop) continue;
        DialogData data;
        data.type = 2;
        data.title = Str(b.title);
        data.SetContent(Str(b.message), {entry->ubase.farmname});
        // The user is taken now: a redraw under the open dialog does not change it.
        data.submitCB = [socialop, target = *uid] { Network::SocialOpReq(socialop, target); };
        DialogPanel::Show(std::move(data));
        return;
    }
}

void FriendBookWindow::ClickSearch() {
    if (m_isClosing) return;
    InputField* field = m_search.Get() ? m_search.Get()->GetComponent<InputField>() : nullptr;
    const std::string t = field ? field->text : std::string();
    SceneObject* at = Part("SearchBtn");
    const UserDataPtr own = UserInfo::GetUserData();
    if (own && t == own->userbase.farmname) {
        if (at) Refuse(*at, Str("friendbook_search_add_my_error"));
        return;
    }
    if (t.find_first_not_of(' ') == std::string::npos) {
        if (at) Refuse(*at, Str("friendbook_search_add_nil_error"));
        return;
    }
    if (CodePoints(t) > static_cast<std::size_t>(kSearchLimit)) {
        logWarn("FriendBookWindow: a search text over " + std::to_string(kSearchLimit) + " characters was not sent");
        return;
    }
    protocolUid = ReadUserId(t).value_or(0);
    Network::SocialOpReq(3, std::string_view(t));
    SoundCtrl::PlayMusic("sound_sendmessage");
}

void FriendBookWindow::ShowSearchResult() {
    if (!m_bound) return;
    HideAllParts();
    SceneObject* scroll = Part("RequestScroll");
    PageNodes::SetActive(scroll, true);
    PageNodes::SetActive(Part("IdText"), true);
    PageNodes::SetActive(Part("SearchInput"), true);
    PageNodes::SetActive(Part("SearchBtn"), true);
    if (const FriendList* found = FriendInfo::GetSearchList()) {
        PageNodes::SetActive(m_found.list.Get(), true);
        FillList(m_found, found);
    } else {
        PageNodes::SetActive(scroll, false);
        SceneObject* prompt = Part("RequestPrompt");
        PageNodes::SetActive(prompt, true);
        PageNodes::SetText(prompt, Str("friendbook_not_search_friend_prompt"));
    }
}

// ---- replies and pushes ---------------------------------------------------------------------------

void FriendBookWindow::FriendUpdate(int64_t socialop, int64_t uid) {
    using T = FriendType;
    log("FriendBookWindow.FriendUpdate(" + std::to_string(socialop) + ", " + std::to_string(uid) + ")");
    switch (socialop) {
        case 2: return;  // FriendInfo has rebuilt the lists and redrawn the strip and badges
        case 4:
            if (FriendBookWindow* book = Instance(); book && book->m_count.Counted()) book->ShowSearchResult();
            protocolUid = 0;
            return;
        case 6:
            if (const FriendEntry* found = FriendInfo::GetSearchFriendInfo(uid))
                FriendInfo::AddInvitation(FriendEntry{3, found->ubase});
            else if (uid > 0 && !FriendInfo::GetFriendInfo(3, uid))
                Network::SocialOpReq(1);  // not searched (a visited farm's owner): the full load lists it
            break;
        case 8:
            if (Move(T::REQUEST, T::FORMAL, uid)) {
                Count();
                Strip();
                Badges();
            }
            break;
        case 10:
            if (FriendInfo::GetFriendInfo(2, uid)) {
                FriendInfo::RemoveRequestList(uid);
                Badges();
            }
            break;
        case 12:
            // Where the noted user stands tells which Blacklist it was, also with two in flight.
            if (Move(T::REQUEST, T::BLACKLIST, uid)) {
                Badges();
            } else if (Move(T::FORMAL, T::BLACKLIST, uid)) {
                Count();
                Strip();
            }
            break;
        case 14: FriendInfo::RemoveInvitationList(uid); break;
        case 16:
            if (FriendInfo::GetFriendInfo(4, uid)) {
                FriendInfo::RemoveFormalList(uid);
                Count();
                Strip();
            }
            break;
        case 18: FriendInfo::RemoveBackList(uid); break;
        default: return;
    }
    RedrawOpenTab();
    protocolUid = 0;
}

void FriendBookWindow::FriendEvent(int64_t cmd, int64_t uid, const farm_pb::socialnode* node) {
    using T = FriendType;
    log("FriendBookWindow.FriendEvent(" + std::to_string(cmd) + ", " + std::to_string(node ? node->ubase().uid() : uid) + ")");
    switch (cmd) {
        case 19:
            if (node) {
                FriendInfo::AddFriendRequest(FriendInfo::DecodeSocialNode(*node));
                Badges();
            }
            break;
        case 20:
            if (Move(T::INVITATION, T::FORMAL, uid)) {
                Count();
                Strip();
            }
            break;
        case 21:
            if (FriendInfo::GetFriendInfo(3, uid)) {
                FriendInfo::RemoveInvitationList(uid);
                Badges();
            }
            break;
        case 22:
            if (!Move(T::INVITATION, T::INBLACKLIST, uid) && Move(T::FORMAL, T::INBLACKLIST, uid)) {
                Count();
                Strip();
            }
            Badges();
            break;
        case 23:
            if (FriendInfo::GetFriendInfo(2, uid)) {
                FriendInfo::RemoveRequestList(uid);
                Badges();
            }
            break;
        case 24:
            if (FriendInfo::GetFriendInfo(4, uid)) {
                FriendInfo::RemoveFormalList(uid);
                Count();
                Strip();
            }
            break;
        case 25:
            if (FriendInfo::GetFriendInfo(5, uid))
                FriendInfo::RemovePulledblack(uid);
            else
                FriendInfo::RemoveBackList(uid);
            break;
        case 26:
            if (node) {
                FriendInfo::UpdateFriendInfo(*node);
                Strip();
            }
            break;
        default: return;
    }
    RedrawOpenTab();
}
