/*
 * Drives a sliding chat panel from state shared at file level: the current tab, the world
 * messages, two community feeds, the unread count and the time of the last send. Init must run
 * first, because node lookups start from the holder it stores. A tab click sets the channel and
 * takes its data before laying out its list; the list then calls back for each row, and the
 * channel decides which data fills it. Rows carry their ids in their node names, which the click
 * handlers parse again. Sending goes out through Network, and the reply and push handlers update
 * the lists.
 */
#include "View/ChatPanel.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/functions.h"
#include "Controller/SensitiveWordCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UnLockCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Data/SystemUnlockInfo.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/CommunityWindow.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "View/ShopPanel.h"
#include "View/Toast.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/TouchManager.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

using Ease = TweenService::Ease;

constexpr std::int64_t kDefaultSpeakGap = 10;
constexpr std::int64_t kDefaultCharLimit = 60;
constexpr std::int64_t kDefaultJustTime = 60;
constexpr std::int64_t kChatEventKind = 11;

// The notice kinds and answers the rows tell apart.
enum NoticeKind : std::int64_t {
    // The values serve two fields of an event: event_type holds the kind of notice, and
    // event_data2 holds the answer to a request, where 0 means not yet answered. An application
    // with event_type 2 and event_data2 5 is therefore one that was accepted. Kinds 2 and 3 are
    // also written into row names, so changing them changes what Answer and ClickVisit parse.
    kJoin = 1, kJoinReq = 2, kInviteReq = 3, kJoinRefuse = 4, kJoinPass = 5, kInviteRefuse = 6,
    kInvitePass = 7, kKick = 8, kLeave = 9, kAppoint = 12,
};

// One entry for each system the panel waits for. The flag goes from false to true once and is not
// reset, which keeps a repeated unlock callback from acting twice.
struct Unlock {
    std::int64_t id = 0;
    bool reached = false;
};

bool m_setUp = false;
bool m_isOpen = false;
// Root of every node path used here. It is set by the first successful Init, and later calls leave
// it as it is.
ObjectRef m_holder;
ObjectRef m_curTab;
// Starts as World before any tab has been clicked, so messages pushed before the first opening
// already update the world list's row count.
ChatType m_curType = ChatType::World;
std::vector<Unlock> m_unlocks;
std::int64_t m_speakGap = kDefaultSpeakGap;
std::int64_t m_charLimit = kDefaultCharLimit;
std::int64_t m_justTime = kDefaultJustTime;
std::optional<std::int64_t> m_lastSpeak;  // the player's own last send, on either channel
// Newest at the front. New messages enter at the front and the oldest leave at the back, hence a
// deque; a list index is also the index of the row showing it.
std::deque<farm_pb::MessageRecord> m_world;
// The feeds as last fetched from UserInfo. Rows are filled from these and not from UserInfo
// directly, so they must be fetched again before the matching list is laid out or recounted.
CommunityFeed m_chatList;
CommunityFeed m_noticeList;
int m_unread = 0;
// The uid taken from the last row clicked; the tip's visit button reads it, since the tip itself
// holds no id.
std::int64_t m_clickedUid = 0;
// 1 while the two drag listeners are registered and 0 otherwise, so that each registration is
// matched by one removal.
int m_touchCount = 0;

std::string Str(std::string_view key) {
    return StringConfig::GetStringByKey(key);
}

SceneObject* Node(std::string_view path) {
    return PageNodes::Find(m_holder.Get(), path, ChatPanel::kModuleName);
}

SceneObject* Panel() { return Node("Panel"); }

// Another player's text: shown as it stands, markup and all.
void SetPlain(SceneObject* node, std::string_view text) { PageNodes::SetPlayerText(node, text); }
// A system text, read with its markup whatever the prefab says (other players' texts in it came escaped).
void SetLine(SceneObject* node, std::string_view text) {
    if (Text* t = node ? node->GetComponent<Text>() : nullptr) t->SetRichText(text);
}

InputField* Input() {
    SceneObject* n = Node("Panel/Input");
    return n ? n->GetComponent<InputField>() : nullptr;
}

void ClearInput() {
    if (InputField* in = Input()) in->text.clear();
}

InfinityGridLayoutGroup* Grid(std::string_view list) {
    SceneObject* content = Node(std::string(list) + "/Mask/Content");
    return content ? content->GetComponent<InfinityGridLayoutGroup>() : nullptr;
}

// Full layout, used when a tab is shown: one column, the given visible rows, and the list and
// content nodes. Recount is the lighter step for a list already laid out, which changes the number
// of items and, on request, returns to the top.
void LayOut(std::string_view list, std::size_t count, int rows) {
    if (InfinityGridLayoutGroup* g = Grid(list))
        g->SetGroupInfo(static_cast<int>(count), 1, rows, Node(list), Node(std::string(list) + "/Mask/Content"), nullptr);
}

void Recount(std::string_view list, std::size_t count, bool toTop) {
    InfinityGridLayoutGroup* g = Grid(list);
    if (!g) return;
    g->SetAmount(static_cast<int>(count));
    if (toTop) g->RestPosition();
}

void HideTip() { PageNodes::SetActive(Node("Panel/PlayerTip"), false); }

// An id without an entry counts as not reached, so before CheckUnlocks has run the answer is false
// for any system.
bool Reached(std::int64_t id) {
    for (const Unlock& u : m_unlocks)
        if (u.id == id) return u.reached;
    return false;
}

// 0 stands for user data not loaded yet; callers compare the result and do not treat it as an
// error.
std::int64_t OwnUid() {
    const UserBase* own = UserInfo::GetUserBaseData();
    return own ? own->uid : 0;
}

// The stored community has a badge to draw in the titles.
bool HasTitle() {
    const CommunityData& stored = UserInfo::GetCommunityInfo();
    return stored.base && stored.base->badge != 0;
}

// 0 means no community, and also stands in while the user data is missing; the tab code hides the
// input in both cases.
std::int64_t OwnCommunityId() {
    const UserBase* own = UserInfo::GetUserBaseData();
    return own ? own->communityId : 0;
}

// A whole-number global constant; a missing or non-numeric value keeps the fallback.
std::int64_t GlobalNumber(std::string_view key, std::int64_t fallback) {
    const ConfigValue* v = GolbalDataInfo::GetValueByKey(key);
    const std::optional<std::int64_t> n = v ? v->AsInt() : std::nullopt;
    if (!n) {
        logWarn(std::string("ChatPanel: global \"") + std::string(key) + (v ? "\" is not a number" : "\" is missing") +
                "; using " + std::to_string(fallback));
        return fallback;
    }
    return *n;
}

// The "_"-separated whole numbers of a row's name; nothing when any field does not parse.
std::optional<std::vector<std::int64_t>> NameFields(const SceneObject* row) {
    // Rows named "Item" hold no number and so give nothing, which is how the button handlers pass
    // over notices that carry no ids.
    if (!row) return std::nullopt;
    return PageNodes::NameNumbers(row->Name());
}

std::string AgeText(std::int64_t time) {
    const std::int64_t age = TimerCtrl::GetCurTime() - time;
    // The limit itself still counts as recent: with 60 seconds, an age of 60 reads as just now and
    // 61 is written out as a duration. A message time slightly ahead of the local clock gives a
    // negative age and lands here too.
    if (age <= m_justTime) return Str("chat_msg_just");
    return StringConfig::GetCDTimeStr(age) + Str("chat_msg_desc");
}

// The text of a key with "{0}" and "{1}" filled in one pass, so a name holding "{1}" stays
// as it is.
std::string Fill(std::string_view key, std::string_view first, std::string_view second = {}) {
    return PageNodes::FillText(Str(key), {first, second});
}

void AddToWorld(farm_pb::MessageRecord message) {
    // The test comes before the insertion, so the list settles at one more than the cap: with 100
    // stored nothing is dropped and it grows to 101; with 101 one is dropped and it stays at 101.
    if (m_world.size() > ChatPanel::kWorldCap) m_world.pop_back();
    m_world.push_front(std::move(message));
}

void DrawCommunityTitles(const farm_pb::community_base* base) {
    SceneObject* title = Node("Panel/CommunityTitle");
    SceneObject* notice = Node("Panel/SystemTitle");
    // Both titles are hidden first so that the early return for a missing community or a zero
    // badge leaves no title of a former community behind.
    PageNodes::SetActive(title, false);
    PageNodes::SetActive(notice, false);
    // Out of the community (left or removed) while on its tab: nothing is left to send with.
    if (m_curType == ChatType::Community && OwnCommunityId() == 0) PageNodes::SetActive(Node("Panel/Input"), false);
    if (!base || base->badge() == 0) return;
    const CommunityBadge badge = CommunityWindow::IntConvent(base->badge());
    SetPlain(Node("Panel/CommunityTitle/Name"), base->name());
    CommunityWindow::SetCommunityIcon(Node("Panel/CommunityTitle/Icon"), badge, ChatPanel::kBadgeHeight);
    CommunityWindow::SetCommunityIcon(Node("Panel/SystemTitle/Icon"), badge, ChatPanel::kBadgeHeight);
    // Each title belongs to its tab: drawn now, shown while that tab is current.
    PageNodes::SetActive(title, m_curType == ChatType::Community);
    PageNodes::SetActive(notice, m_curType == ChatType::System);
    // Counterpart of the hiding above: when a community arrives while its tab is current, the
    // input comes back without another tab click.
    if (m_curType == ChatType::Community) PageNodes::SetActive(Node("Panel/Input"), true);
}

void SetWorldItemInfo(SceneObject& row, const farm_pb::MessageRecord& m) {
    row.SetActive(true);
    // The name is audience, uid and time, such as "0_42_5000" for a world message by player 42.
    // ClickName takes the second field as the uid, so the uid must stay in that place.
    row.SetName(std::to_string(m.audience()) + "_" + std::to_string(m.speaker().uid()) + "_" +
                std::to_string(m.speaktime()));
    SetPlain(row.Find("Name"), m.speaker().farmname());
    PageNodes::SetText(row.Find("Level"), std::to_string(m.speaker().level()));
    SetPlain(row.Find("Content"), m.content());
    PageNodes::SetText(row.Find("Time"), AgeText(m.speaktime()));
    // The click holds an ObjectRef and the row's name is read at click time, not now, so a
    // recycled row leads to the writer it currently shows.
    PageNodes::BindClick(&row, [r = ObjectRef(&row)] { ChatPanel::ClickName(r.Get()); });
}

void SetCommunityChatItemInfo(SceneObject& row, const CommunityEvent& e) {
    // The leading kind fills the first field so that the uid sits second, as in world rows;
    // ClickName can then serve both lists.
    row.SetName(std::to_string(kChatEventKind) + "_" + std::to_string(e.uid));
    std::string name, level, title;
    // Members of the stored community are looked up first because they alone have a rank for the
    // title. Writers found in neither place leave the strings empty, and these are still written
    // below, so that a reused row does not keep the previous writer's name, level or title.
    if (const CommunityMember* m = UserInfo::GetCommunityMembersInfoByUid(e.uid)) {
        name = m->ubase.farmname;
        level = std::to_string(m->ubase.level);
        const std::string_view key = memberType::Text(m->type);
        if (!key.empty()) title = Str(key);
    } else if (const UserBase* u = UserInfo::GetBeNotInCommunityInfo(e.uid)) {
        name = u->farmname;
        level = std::to_string(u->level);
    }
    SetPlain(row.Find("Name"), name);
    PageNodes::SetText(row.Find("Level"), level);
    PageNodes::SetText(row.Find("Title"), title);
    SetPlain(row.Find("Content"), e.event_datastr);
    PageNodes::SetText(row.Find("Time"), AgeText(e.event_time));
    PageNodes::BindClick(&row, [r = ObjectRef(&row)] { ChatPanel::ClickName(r.Get()); });
}

void Slide(SceneObject* node, float x, Ease ease, SceneTweens::Done done = {}) {
    if (!node) return;
    // A slide still under way is stopped first; otherwise opening and closing in quick succession
    // would leave two tweens pulling the same node to different places. Only x is animated, and y
    // keeps its present value.
    TweenService::KillTarget(node, TweenService::Property::AnchoredPosition);
    SceneTweens::AnchorPos(*node, Vec2{x, node->AnchoredPosition().y}, ChatPanel::kSlideSeconds, ease, std::move(done));
}

void ShowOpenButton(bool show) { PageNodes::SetActive(Node("ButtonBar/OpenBtn"), show); }

void Bind() {
    // Looks up a node and binds a handler to it. The closure keeps an ObjectRef, not a bare
    // pointer, and the handler receives the node it resolves to at click time.
    auto click = [](std::string_view path, void (*handler)(SceneObject*)) {
        SceneObject* n = Node(path);
        PageNodes::BindClick(n, [handler, r = ObjectRef(n)] { handler(r.Get()); });
    };
    click("ButtonBar/OpenBtn", &ChatPanel::ShowChatPanel);
    click("ButtonBar/CloseBtn", &ChatPanel::CloseChatPanel);
    click("Panel/Input/SendBtn", &ChatPanel::ClickSubmit);
    click("Panel/PlayerTip/VisitBtn", &ChatPanel::ClickVisitButton);
    click("Panel/PlayerTip/ReportBtn", &ChatPanel::ClickReportButton);
    click("Panel", &ChatPanel::ClickBg);
    click("Panel/WorldList/Mask", &ChatPanel::ClickBg);
    click("Panel/Input", &ChatPanel::ClickInput);
    click("Panel/CommunityTitle/Button", &ChatPanel::ClickOpenCommunity);
    if (SceneObject* tabs = Node("Panel/Tab"))
        for (std::size_t i = 0; i < tabs->ChildCount(); ++i) {
            SceneObject* tab = tabs->Child(i);
            PageNodes::BindClick(tab, [r = ObjectRef(tab)] { ChatPanel::TabItemClick(r.Get()); });
            PageNodes::SetActive(tab->Find("Focus"), false);
            // Until the community tabs open only the first tab (World) shows.
            tab->SetActive(i == 0);
        }
    // All three lists share one row filler, which receives no channel; it relies on m_curType, so
    // that must be set before a list is laid out.
    for (std::string_view list : {"Panel/WorldList", "Panel/CommunityList", "Panel/SystemList"})
        UiFuncUtil::AddScrollRectCallback(Node(list), &ChatPanel::UpdateCallback);
    // This defines what a drag does, namely hide the player tip. Listening begins when the panel
    // opens and stops when it closes.
    TouchManager::DefineModule(std::string(ChatPanel::kModuleName),
                               GestureHandlers{.On_DragStart = [](const Gesture&) { ChatPanel::On_DragStart(); },
                                               .On_DragStart2Fingers = [](const Gesture&) { ChatPanel::On_DragStart(); }});

    // Closed: the content is hidden and slid out, the button bar rests at the edge.
    if (SceneObject* panel = Panel()) {
        panel->SetActive(false);
        // One panel width to the left: a panel 400 wide rests at x = -400. Opening slides it to 0,
        // and closing returns it to this same position.
        panel->SetAnchoredPosition({-panel->RectSize().x, panel->AnchoredPosition().y});
    }
    if (SceneObject* bar = Node("ButtonBar")) bar->SetAnchoredPosition({ChatPanel::kButtonBarClosedX, bar->AnchoredPosition().y});
    PageNodes::SetActive(Node("ButtonBar/CloseBtn"), false);
    PageNodes::SetActive(Node("ButtonBar/OpenBtn/Unread"), false);
    ShowOpenButton(false);
    HideTip();
}

void CheckUnlocks() {
    for (const std::int64_t id : {ChatPanel::kChatSystem, ChatPanel::kCommunitySystem}) {
        // The entry must exist before LevelLock can be called, since LevelLock searches this list
        // and ignores ids it does not find.
        m_unlocks.push_back({id, false});
        const SystemLockState state = SystemUnlockInfo::GetLockState(id, UserInfo::GetLevel());
        // When isLock is true the system is opened at once. Otherwise, if the lookup found an
        // item, LevelLock is registered for that item's level; with no item the entry simply stays
        // unreached.
        if (state.isLock)
            ChatPanel::LevelLock(id);
        else if (state.item)
            UnLockCtrl::RegisterLock({id, state.item->lv, &ChatPanel::LevelLock});
    }
}

// The row of a notice button: the parent of the button's holder.
SceneObject* NoticeRow(SceneObject& button) {
    SceneObject* holder = button.Parent();
    return holder ? holder->Parent() : nullptr;
}

void Answer(SceneObject& button, bool accept) {
    const auto f = NameFields(NoticeRow(button));
    if (!f || f->empty()) return;
    Network::CommunityReqData d;
    // The field count is checked before any id is read. Accepting on row "2_17_42" sends command 5
    // with id 17; refusing on row "3_17_9_42" sends command 8 with id 17 and community 9. The
    // applicant's uid in the first form is not sent, as it is there for the visit button.
    if ((*f)[0] == kJoinReq && f->size() >= 3) {
        d.id = (*f)[1];
        Network::CommunityReq(accept ? 5 : 6, d);
    } else if ((*f)[0] == kInviteReq && f->size() >= 4) {
        d.id = (*f)[1];
        d.communityid = (*f)[2];
        Network::CommunityReq(accept ? 7 : 8, d);
    }
}

}  // namespace

// ---- set-up, unlocks, opening and closing -----------------------------------------------------

void ChatPanel::Init(SceneObject* holder) {
    if (!m_setUp) {
        // Returning before the flag is set means a later call with a real holder can still do the
        // whole set-up.
        if (!holder) {
            logError("ChatPanel.Init: no holder node");
            return;
        }
        // The holder must be stored before Bind and CheckUnlocks, since both find their nodes
        // through it; the flag likewise has to be set before TabRefresh, which does nothing
        // without it.
        m_holder = ObjectRef(holder);
        m_setUp = true;
        Bind();
        CheckUnlocks();
        m_speakGap = GlobalNumber("chat_time", kDefaultSpeakGap);
        m_charLimit = GlobalNumber("chat_char_num", kDefaultCharLimit);
        // A negative limit is raised to 0 before the narrowing cast; ClickSubmit applies its own
        // cut only when the limit is above 0.
        if (InputField* in = Input()) in->characterLimit = static_cast<int>(std::max<std::int64_t>(0, m_charLimit));
    }
    TabRefresh();
    m_justTime = GlobalNumber("chat_mgs_just_time", kDefaultJustTime);
}

void ChatPanel::LevelLock(std::int64_t systemId) {
    auto it = std::find_if(m_unlocks.begin(), m_unlocks.end(), [&](const Unlock& u) { return u.id == systemId; });
    // This check makes the callback work once per system, so the world history is requested a
    // single time however often the unlock is reported.
    if (it == m_unlocks.end() || it->reached) return;
    it->reached = true;
    if (systemId == kChatSystem) {
        if (!m_isOpen) ShowOpenButton(true);
        Network::LookupChatmsgReq(static_cast<std::int64_t>(ChatType::World));
    } else if (systemId == kCommunitySystem) {
        if (SceneObject* tabs = Node("Panel/Tab"))
            for (std::size_t i = 0; i < tabs->ChildCount(); ++i) tabs->Child(i)->SetActive(true);
    }
}

bool ChatPanel::IsOpen() { return m_isOpen; }

void ChatPanel::ShowChatPanel(SceneObject*) {
    SceneObject* panel = Panel();
    if (m_isOpen || !panel) return;
    MainMenu::HideMainMenuUI();
    panel->SetActive(true);
    // The listeners are added only from a count of 0, and closing removes them when it is above 0,
    // so opening and closing again does not stack registrations.
    if (m_touchCount == 0) {
        TouchManager::addTouchEventListener(kModuleName);
        TouchManager::add2FingersEventListener(kModuleName);
        ++m_touchCount;
    }
    Slide(panel, 0, Ease::OutCubic);
    Slide(Node("ButtonBar"), 0, Ease::OutCubic);
    m_isOpen = true;
    // The farm ignores touches from the screen's origin up to the panel's far corner as it will
    // stand, in device pixels.
    if (const auto drawn = PageNodes::ScreenRectAt(panel, {0, panel->AnchoredPosition().y}))
        MainScene::LockTouchArea(kModuleName, 0, 0, drawn->x + drawn->width, drawn->y + drawn->height);
    else
        logWarn("ChatPanel: the panel has no place on screen to lock");
    SceneObject* tabs = Node("Panel/Tab");
    // The first tab is treated as World. If it is already the current tab the click returns at
    // once, which leaves its list and any typed text as they were.
    TabItemClick(tabs ? tabs->Child(0) : nullptr);
    ShowOpenButton(false);
    PageNodes::SetActive(Node("ButtonBar/CloseBtn"), true);
    ShopPanel::SetButtonShow(false);
    PageNodes::SetActive(Node("ButtonBar/OpenBtn/Unread"), false);
    m_unread = 0;
}

void ChatPanel::CloseChatPanel(SceneObject*) {
    if (!m_isOpen) return;
    // The listeners are released here and not when the slide ends, so drags stop reaching the chat
    // as soon as closing starts.
    if (m_touchCount > 0) {
        TouchManager::removeTouchEventListener(kModuleName);
        TouchManager::remove2FingersEventListener(kModuleName);
        --m_touchCount;
    }
    if (SceneObject* panel = Panel())
        Slide(panel, -panel->RectSize().x, Ease::OutSine, [] {
            // A reopening during the slide keeps the content.
            if (!m_isOpen) PageNodes::SetActive(Panel(), false);
        });
    Slide(Node("ButtonBar"), kButtonBarClosedX, Ease::OutCubic);
    m_isOpen = false;
    MainScene::UnLockArea(kModuleName);
    ShowOpenButton(true);
    PageNodes::SetActive(Node("ButtonBar/CloseBtn"), false);
    HideTip();
    ShopPanel::SetButtonShow(true);
}

void ChatPanel::SetButtonShow(bool show) {
    // Other screens may ask for the button at any time; until the chat system has been reached the
    // request is dropped, so the button cannot appear early.
    if (Reached(kChatSystem)) ShowOpenButton(show);
}

// ---- tabs and titles ------------------------------------------------------------------------

void ChatPanel::TabItemClick(SceneObject* tab) {
    // Clicking the current tab again changes nothing, which also keeps a half-written message from
    // being cleared.
    if (!tab || (m_curTab && m_curTab.Get() == tab)) return;
    PageNodes::SetActive(m_curTab ? m_curTab.Get()->Find("Focus") : nullptr, false);
    HideTip();
    m_curTab = ObjectRef(tab);
    PageNodes::SetActive(tab->Find("Focus"), true);
    // The tabs share one input node, so the text is emptied on a change; a draft for one channel
    // would otherwise be sent to the other.
    ClearInput();
    // Everything that belongs to a tab is hidden first, and each branch shows just its own parts.
    // A tab with no branch of its own parts, such as Activity, therefore ends up blank.
    for (std::string_view part : {"Panel/WorldList", "Panel/Input", "Panel/CommunityList", "Panel/SystemList",
                                  "Panel/CommunityTitle", "Panel/SystemTitle"})
        PageNodes::SetActive(Node(part), false);
    const std::string& name = tab->Name();
    const bool member = OwnCommunityId() != 0;
    const bool title = member && HasTitle();
    if (name == "World") {
        m_curType = ChatType::World;
        PageNodes::SetActive(Node("Panel/WorldList"), true);
        PageNodes::SetActive(Node("Panel/Input"), true);
        LayOut("Panel/WorldList", m_world.size(), 6);
    } else if (name == "Community") {
        // The channel is set and the feed fetched before LayOut, because filling the rows depends
        // on both: the channel picks the list and the feed supplies the entries.
        m_curType = ChatType::Community;
        PageNodes::SetActive(Node("Panel/CommunityList"), true);
        PageNodes::SetActive(Node("Panel/Input"), member);
        PageNodes::SetActive(Node("Panel/CommunityTitle"), title);
        m_chatList = UserInfo::GetCommunityChatInfo();
        LayOut("Panel/CommunityList", m_chatList.size(), 5);
    } else if (name == "System") {
        m_curType = ChatType::System;
        PageNodes::SetActive(Node("Panel/SystemList"), true);
        PageNodes::SetActive(Node("Panel/SystemTitle"), title);
        m_noticeList = UserInfo::GetCommunitySystemChatInfo();
        LayOut("Panel/SystemList", m_noticeList.size(), 5);
    } else if (name == "Activity") {
        m_curType = ChatType::Activity;
    }
}

void ChatPanel::TabRefresh(const farm_pb::community* community) {
    if (!m_setUp) return;
    if (community) {
        DrawCommunityTitles(community->has_base() ? &community->base() : nullptr);
        return;
    }
    const CommunityData& stored = UserInfo::GetCommunityInfo();
    if (!stored.base) {
        DrawCommunityTitles(nullptr);
        return;
    }
    // A temporary record holding the name and the badge, the two values DrawCommunityTitles reads,
    // so stored data and a network record share one drawing path.
    farm_pb::community_base base;
    base.set_name(stored.base->name);
    base.set_badge(static_cast<std::int32_t>(stored.base->badge));
    DrawCommunityTitles(&base);
}

// ---- rows and the player tip -------------------------------------------------------------------

void ChatPanel::UpdateCallback(SceneObject&, int index, SceneObject& row) {
    // The grid's count and the data can differ for a moment, so a negative index is refused here
    // and each branch checks the upper end; a row beyond the data is left untouched.
    if (index < 0) return;
    const auto i = static_cast<std::size_t>(index);
    switch (m_curType) {
        case ChatType::World:
            if (i < m_world.size()) SetWorldItemInfo(row, m_world[i]);
            break;
        case ChatType::Community:
            if (i < m_chatList.size()) SetCommunityChatItemInfo(row, *m_chatList[i]);
            break;
        case ChatType::System:
            if (i < m_noticeList.size()) SetCommunitySystemChatItemInfo(row, *m_noticeList[i]);
            break;
        case ChatType::Activity: break;
    }
}

void ChatPanel::ClickName(SceneObject* row) {
    const auto f = NameFields(row);
    if (!f || f->size() < 2) return;
    m_clickedUid = (*f)[1];
    SceneObject* tip = Node("Panel/PlayerTip");
    if (!tip) return;
    // The player's own row offers nothing to visit or report, so a click on it closes a tip left
    // open from another row.
    if (m_clickedUid == OwnUid()) {
        tip->SetActive(false);
        return;
    }
    tip->SetActive(true);
    // The tip is first placed on the row in world space, and its anchored position is then read
    // back in its own parent's units, so the order matters. It moves by half the row's size, right
    // and down: from (10, 20) with a 300 by 80 row it ends at (160, -20).
    tip->SetWorldPosition(row->WorldPosition());
    const Vec2 size = row->RectSize();
    const Vec2 at = tip->AnchoredPosition();
    tip->SetAnchoredPosition({at.x + size.x / 2, at.y - size.y / 2});
}

void ChatPanel::ClickVisitButton(SceneObject*) {
    CommonUtils::VisitOtherFarm(m_clickedUid);
    CloseChatPanel();
}

void ChatPanel::ClickReportButton(SceneObject*) {
    Toast::ShowToastText(Str("chat_report_unavailable"));
    HideTip();
}

void ChatPanel::ClickBg(SceneObject*) { HideTip(); }
void ChatPanel::ClickInput(SceneObject*) { HideTip(); }
void ChatPanel::On_DragStart() { HideTip(); }

void ChatPanel::ClickOpenCommunity(SceneObject*) {
    CloseChatPanel();
    UIPage::ShowPage(CommunityWindow::kPageName, &CommunityWindow::LoadFinish);
}

// ---- sending -----------------------------------------------------------------------------------

void ChatPanel::ClickSubmit(SceneObject*) {
    InputField* in = Input();
    if (!in) return;
    SceneObject* send = Node("Panel/Input/SendBtn");
    const Vec3 at = send ? send->WorldPosition() : Vec3{};
    if (in->text.empty()) {
        Toast::ShowToast(ToastKind::Interface, at, Str("chat_submit_null"));
        return;
    }
    // With the tip open, the first press of the send button merely closes it; nothing is sent, the
    // text stays and the speak gap does not start.
    if (SceneObject* tip = Node("Panel/PlayerTip"); tip && tip->ActiveSelf()) {
        tip->SetActive(false);
        return;
    }
    const std::int64_t now = TimerCtrl::GetCurTime();
    // An empty m_lastSpeak lets the first message through. With a gap of 10 and a last send at
    // 100, a press at 110 is turned down and one at 111 goes out.
    if (m_lastSpeak && now - *m_lastSpeak <= m_speakGap) {
        Toast::ShowToast(ToastKind::Interface, at, Str("chat_submit_tip"));
        return;
    }
    if (m_curType != ChatType::World && m_curType != ChatType::Community) return;
    // The input keeps the limit too; a text set around it is cut in whole characters.
    std::string text = in->text;
    // Each entry is the byte length of the text up to one more character, so the number of entries
    // is the number of characters. With a limit of 60 and 75 characters, entry 59 gives the bytes
    // of the first 60, and the cut never splits a multi-byte character.
    const auto prefixes = UserInfo::Utf8PrefixLengths(text);
    if (m_charLimit > 0 && static_cast<std::int64_t>(prefixes.size()) > m_charLimit)
        text.resize(prefixes[static_cast<std::size_t>(m_charLimit - 1)]);
    // The filter's text is used when it returns one, otherwise the text as cut above; filtering
    // after the cut means it sees just what would be sent.
    const std::string sent = SensitiveWordCtrl::IsStFilter(text).text.value_or(text);
    if (m_curType == ChatType::World) {
        Network::SpeakReq(static_cast<std::int64_t>(ChatType::World), sent);
    } else {
        Network::CommunityReqData d;
        d.msg = sent;
        Network::CommunityReq(12, d);
    }
    SoundCtrl::PlayMusic("sound_sendmessage");
    // The gap starts at the request, not at the reply, so pressing again while waiting is held
    // back. The input is not emptied here; the reply handlers do that.
    m_lastSpeak = now;
}

// ---- network callbacks ------------------------------------------------------------------------

void ChatPanel::FirstAddChatInfo(const google::protobuf::RepeatedPtrField<farm_pb::MessageRecord>& records) {
    // The list runs newest first and the records are appended in the order received, so older
    // history ends up behind messages already pushed or sent.
    for (const farm_pb::MessageRecord& r : records)
        if (r.audience() == static_cast<std::int32_t>(ChatType::World)) m_world.push_back(r);
}

void ChatPanel::SpeakSuccess(std::int64_t audience, std::string_view content) {
    const UserBase* own = UserInfo::GetUserBaseData();
    // A world message is rebuilt from the player's own data and stamped with the local clock. For
    // another audience, or without user data, nothing is added, but the list still returns to the
    // top and the input is cleared.
    if (own && audience == static_cast<std::int64_t>(ChatType::World)) {
        farm_pb::MessageRecord m;
        auto* s = m.mutable_speaker();
        s->set_uid(static_cast<std::int32_t>(own->uid));
        s->set_level(static_cast<std::int32_t>(own->level));
        s->set_iconid(static_cast<std::int32_t>(own->iconid));
        s->set_farmname(own->farmname);
        s->set_communityid(static_cast<std::int32_t>(own->communityId));
        m.set_audience(static_cast<std::int32_t>(audience));
        m.set_speaktime(static_cast<std::int32_t>(TimerCtrl::GetCurTime()));
        m.set_content(std::string(content));
        AddToWorld(std::move(m));
        // The grid is told the new count only while World is current; on other tabs the count is
        // set when LayOut runs on the way back.
        if (m_curType == ChatType::World) Recount("Panel/WorldList", m_world.size(), false);
    }
    if (InfinityGridLayoutGroup* g = Grid("Panel/WorldList")) g->RestPosition();
    ClearInput();
}

void ChatPanel::ChatEvent(const farm_pb::MessageRecord& message) {
    // Messages pushed before the chat system is reached are dropped altogether, neither stored nor
    // counted.
    if (!Reached(kChatSystem)) return;
    AddToWorld(message);
    if (m_curType == ChatType::World) Recount("Panel/WorldList", m_world.size(), false);
    if (m_isOpen) return;
    // The count stops at 99, so the 100th unread message leaves the number unchanged.
    m_unread = std::min(kUnreadMax, m_unread + 1);
    PageNodes::SetActive(Node("ButtonBar/OpenBtn/Unread"), true);
    PageNodes::SetText(Node("ButtonBar/OpenBtn/Unread/Text"), std::to_string(m_unread));
    if (message.audience() == static_cast<std::int32_t>(m_curType))
        if (InfinityGridLayoutGroup* g = Grid("Panel/WorldList")) g->RestPosition();
}

void ChatPanel::ChatCommunityEvent() {
    if (m_curType == ChatType::Community) {
        // The feed is replaced before the recount so that rows filled by the new count find their
        // entries. Both community lists then jump back to the top.
        m_chatList = UserInfo::GetCommunityChatInfo();
        Recount("Panel/CommunityList", m_chatList.size(), true);
    } else if (m_curType == ChatType::System) {
        m_noticeList = UserInfo::GetCommunitySystemChatInfo();
        Recount("Panel/SystemList", m_noticeList.size(), true);
    }
    ClearInput();
}

// ---- community notices ------------------------------------------------------------------------

const UserBase* ChatPanel::GetCommunityInfo(std::int64_t uid) {
    // The result is a pointer into data held elsewhere, not a copy, and is null when neither
    // lookup knows the uid; callers check it before reading a name or level.
    if (const CommunityMember* m = UserInfo::GetCommunityMembersInfoByUid(uid)) return &m->ubase;
    return UserInfo::GetBeNotInCommunityInfo(uid);
}

void ChatPanel::SetCommunitySystemChatItemInfo(SceneObject& row, const CommunityEvent& e) {
    SceneObject* answer[] = {row.Find("Btns/AcceptBtn"), row.Find("Btns/RefuseBtn")};
    SceneObject* visit = row.Find("Btns/VisitBtn");
    PageNodes::SetActive(row.Find("Badge"), false);
    PageNodes::SetActive(row.Find("Level"), true);

    // The switch gathers what a kind needs into these locals and the code after it writes them all
    // to the row. Since rows are reused, a kind that sets nothing must still overwrite the earlier
    // texts and button states with empty ones.
    const UserBase* person = nullptr;
    std::string state, content;
    std::int64_t time = e.event_time;
    bool showAnswer = false, showVisit = false;
    std::string identity = "Item";  // rows of other kinds carry no ids
    // The state and content lines are the system's texts, read with their markup: the names
    // filled into them go in escaped.
    auto farmname = [](std::int64_t uid) {
        const UserBase* u = GetCommunityInfo(uid);
        return u ? Text::EscapeMarkup(u->farmname) : std::string();
    };
    const bool unanswered = e.event_data2 == 0;
    switch (e.event_type) {
        case kJoin:
            person = GetCommunityInfo(e.uid);
            state = Str("chat_community_join");
            break;
        case kJoinReq:
            person = GetCommunityInfo(e.uid);
            state = Str("chat_community_apply");
            identity = std::to_string(kJoinReq) + "_" + std::to_string(e.id) + "_" + std::to_string(e.uid);
            showVisit = true;
            if (unanswered) {
                showAnswer = true;
            } else {
                // Once answered, event_data3 replaces event_time as the moment shown, so the age
                // counts from the answer.
                time = e.event_data3;
                if (e.event_data2 == kJoinPass) content = Fill("chat_community_accept_apply", farmname(e.event_data1));
                if (e.event_data2 == kJoinRefuse) content = Str("chat_community_refuse_apply");
            }
            break;
        case kInviteReq: {
            // Who is shown depends on the answer: an open invitation shows the inviter, e.uid,
            // while an answered one shows the person in event_data1 and names the inviter within
            // the accepted text.
            const UserBase* inviter = GetCommunityInfo(e.uid);
            if (unanswered) {
                person = inviter;
                state = Str("chat_community_invitation");
            } else {
                person = GetCommunityInfo(e.event_data1);
                time = e.event_data3;
                if (e.event_data2 == kInviteRefuse) state = Str("chat_community_refuse_invitation");
                if (e.event_data2 == kInvitePass)
                    state = Fill("chat_community_accept_invitation", inviter ? Text::EscapeMarkup(inviter->farmname) : std::string());
            }
            const bool open = unanswered && inviter;
            identity = std::to_string(kInviteReq) + "_" + std::to_string(e.id) + "_" +
                       std::to_string(open ? inviter->communityId : 0) + "_" + std::to_string(open ? inviter->uid : 0);
            const CommunityData& stored = UserInfo::GetCommunityInfo();
            const bool inNone = !stored.base || stored.base->id == 0;
            showAnswer = showVisit = inNone;
            break;
        }
        case kKick:
            // The person shown is the one removed, event_data1; the uid of the event goes into the
            // text as the one who did it.
            person = GetCommunityInfo(e.event_data1);
            state = Fill("chat_has_community_out", farmname(e.uid));
            break;
        case kLeave:
            // The player's own departure is read from the user data directly, so it does not
            // depend on the community lookups finding the player.
            person = e.uid == OwnUid() ? UserInfo::GetUserBaseData() : GetCommunityInfo(e.uid);
            state = Str("chat_community_leave");
            break;
        case kAppoint: {
            // For this kind event_data2 is a rank and not an answer, so the unanswered flag above
            // has no meaning here. An unknown rank fills in as empty text.
            const std::string_view rank = memberType::Text(e.event_data2);
            person = GetCommunityInfo(e.uid);
            state = Fill("chat_community_appointment", farmname(e.event_data1), rank.empty() ? "" : Str(rank));
            break;
        }
        default: break;  // kinds 4 to 7, 10 and 13 show only their age
    }
    SetPlain(row.Find("Name"), person ? person->farmname : std::string());
    PageNodes::SetText(row.Find("Level"), person ? std::to_string(person->level) : std::string());
    SetLine(row.Find("State"), state);
    SceneObject* contentLine = row.Find("Content");
    SetLine(contentLine, content);
    PageNodes::SetActive(contentLine, !content.empty());
    PageNodes::SetText(row.Find("Time"), AgeText(time));
    for (SceneObject* b : answer) PageNodes::SetActive(b, showAnswer);
    PageNodes::SetActive(visit, showVisit);
    row.SetName(identity);
    // Rows are made from the template as the list needs them: bind their buttons here.
    PageNodes::BindClick(answer[0], [r = ObjectRef(answer[0])] { if (r) ClickAccept(*r.Get()); });
    PageNodes::BindClick(answer[1], [r = ObjectRef(answer[1])] { if (r) ClickRefuse(*r.Get()); });
    PageNodes::BindClick(visit, [r = ObjectRef(visit)] { if (r) ClickVisit(*r.Get()); });
}

void ChatPanel::ClickAccept(SceneObject& button) { Answer(button, true); }
void ChatPanel::ClickRefuse(SceneObject& button) { Answer(button, false); }

void ChatPanel::ClickVisit(SceneObject& button) {
    const auto f = NameFields(NoticeRow(button));
    if (!f || f->empty()) return;
    std::int64_t uid = 0;
    // The person's uid sits in a different field for each kind: 42 is third in "2_17_42" and
    // fourth in "3_17_9_42".
    if ((*f)[0] == kJoinReq && f->size() >= 3) uid = (*f)[2];
    if ((*f)[0] == kInviteReq && f->size() >= 4) uid = (*f)[3];
    // 0 remains when the name matches neither form, and it is also what the name of an answered
    // invitation carries; the panel then stays open and no visit starts.
    if (uid == 0) return;
    CommonUtils::VisitOtherFarm(uid);
    CloseChatPanel();
}

// ---- state read by tests ------------------------------------------------------------------------

ChatType ChatPanel::CurType() { return m_curType; }
std::size_t ChatPanel::WorldCount() { return m_world.size(); }
const farm_pb::MessageRecord* ChatPanel::WorldMessage(std::size_t index) {
    // The pointer refers to the stored message itself. Adding to the front of a deque leaves such
    // pointers valid, so it stays with its message while the index moves on, until that message is
    // dropped from the back.
    return index < m_world.size() ? &m_world[index] : nullptr;
}
int ChatPanel::Unread() { return m_unread; }
// 0 stands for nothing sent so far in this run.
std::int64_t ChatPanel::LastSpeakTime() { return m_lastSpeak.value_or(0); }
