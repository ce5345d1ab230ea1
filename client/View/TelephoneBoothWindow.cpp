/*
 * Runs a two-tab pop-up with the player's own buying requests on one tab and friends' requests on
 * the other. LoadFinish binds the nodes once, then ChooseTab either draws the slots from the booth
 * record or sends a lookup, with LoadAssistFriendList building the list shown there. Slots and
 * rows carry request ids in their node names, and clicks read them back to find the data.
 * One-second loops expire requests locally, while gold and goods move in the update methods that
 * apply replies. All of them share the state m, so several updates also work while the page is not
 * built.
 */
#include "View/TelephoneBoothWindow.h"

#include <algorithm>
#include <string>

#include "Common/functions.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Data/UserLevelInfo.h"
#include "Logic/Network.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/ChangGoodsWindow.h"
#include "View/GoodsUpWindow.h"
#include "View/MainMenu.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "platform/CoroutineRunner.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

using std::int64_t;
// The item id under which prices are deducted, refunded and paid out in every ConsumeList below.
constexpr int64_t kGold = 10002;
// The node name of a slot without a request; ClickItem and StartBuyingUpdate test for it. It is
// not the same text as the child node "Idle", which SetItemInfo switches on.
constexpr std::string_view kIdle = "Idel";
// Both tab constants serve as node names under "Tabs" and as values of m.tab, so TabItemClick can
// pass a node's name straight to ChooseTab.
constexpr std::string_view kMyTab = "MyDemandTab";
constexpr std::string_view kHelpTab = "AssistFriendTab";
constexpr Color kRed{1, 0, 0, 1};

// A running clock for one own request in state 1: the text node to write and the time at which the
// request expires. Entries are looked up by objId, so there should be one per request.
struct Countdown {
    int64_t objId = 0;
    ObjectRef time;
    int64_t deadline = 0;
};

// The state shared by the helpers, the static methods and the loops. It lives outside the page
// object, so it keeps its values across closing and reopening.
struct BoothState {
    bool bound = false;
    PageNodes::PopupCount count;
    bool closing = false;
    BoothOperationType op = BoothOperationType::None;
    std::string tab;  // the current tab ("" while closed)
    ObjectRef curItem;
    std::vector<ObjectRef> slots;
    std::vector<Countdown> countdowns;
    std::vector<TelephoneBoothWindow::HelpEntry> help;
    // Must follow every change of help: LoadAssistFriendList clears it, and removing an entry in
    // EventUpdateItemInfo clears it or moves it down by one.
    std::optional<std::size_t> curAssist;  // index into help
    // Zero means that no detail countdown is wanted, and this is also how the detail loop is told
    // to end.
    int64_t detailDeadline = 0;
    int lastBound = 0;
    // Each id is tested with IsRunning before a start, so there is at most one loop of each kind
    // at a time.
    CoroutineRunner::CoroutineId ownLoop = 0, detailLoop = 0, expiryLoop = 0;
    ObjectRef content, myDemand, slotTemplate, slotList, assistPanel, listContent, scrollView, detail, nameTip;
};
BoothState m;

TelephoneBoothWindow* Page() { return UIPage::FindPage<TelephoneBoothWindow>(TelephoneBoothWindow::kPageName); }
// Guards drawing that replies may trigger: the page must exist, have its scene object, and have
// gone through the binding in LoadFinish. It does not say whether the window is open.
bool Built() {
    const TelephoneBoothWindow* page = Page();
    return page && page->rootObject && m.bound;
}
SceneObject* Find(SceneObject* parent, std::string_view path) { return PageNodes::Find(parent, path, "TelephoneBoothWindow"); }
std::string Str(std::string_view key) { return StringConfig::GetStringByKey(key); }

// Returns a pointer into the booth's own record, so a state written through it changes that
// record. Null when there is no booth data or no request has this id.
PhoneboothItem* OwnRequest(int64_t objId) {
    PhoneboothData* booth = UserInfo::GetPhoneboothdata();
    if (!booth) return nullptr;
    for (auto& i : booth->items)
        if (i->objId == objId) return i.get();
    return nullptr;
}

// Fits the name to the node's own width, or to 200 when the node has no rect.
void SetName(SceneObject* node, std::string_view name) {
    Text* t = node ? node->GetComponent<Text>() : nullptr;
    if (t) UserInfo::GetUserName(t, name, node->HasRect() ? node->RectSize().x : 200);
}

void FlyIcon(const SceneObject* from, int64_t itemId, int64_t count) {
    MainMenu::ShowFlyIcon(PageNodes::ScreenPoint(from), itemId, count, false);
}

// Does nothing when the request has no countdown, so callers need not check first.
void DropCountdown(int64_t objId) {
    std::erase_if(m.countdowns, [&](const Countdown& c) { return c.objId == objId; });
}

void StartTimeCd();

// One slot from its request (null: idle).
void SetItemInfo(SceneObject& slot, const PhoneboothItem* item) {
    // Slots are reused for different requests and states, so the optional parts are switched off
    // first and only those that the new state needs come back on.
    SceneObject* request = slot.Find("Request");
    PageNodes::SetActive(slot.Find("TimeLine"), false);
    PageNodes::SetActive(slot.Find("Helper"), false);
    if (!item) {
        slot.SetName(std::string(kIdle));
        PageNodes::SetActive(request, false);
        PageNodes::SetActive(slot.Find("Idle"), true);
        return;
    }
    // Drawing a buying request adds a countdown below; without this removal, each redraw would
    // leave another entry for the same request.
    DropCountdown(item->objId);
    // The name is the link from slot to request: ClickItem, PressName, SlotOf and RedrawSlotsOf
    // all read the id from it.
    slot.SetName(std::to_string(item->objId));
    PageNodes::SetActive(slot.Find("Idle"), false);
    PageNodes::SetActive(request, true);
    SceneObject* icon = slot.Find("Request/Icon");
    SceneObject* gold = slot.Find("Request/GoldIcon");
    // Undoes the grey that state 2 may have left on this slot from an earlier drawing.
    PageNodes::SetGrey(icon, false);
    PageNodes::SetGrey(gold, false);
    PageNodes::SetIcon(icon, item->itemid);
    PageNodes::SetText(slot.Find("Request/Amount"), std::to_string(item->amount) + "X");
    // The price is per piece: 12 pieces at 5 each show a total of 60, the same product that is
    // deducted when buying starts.
    PageNodes::SetText(slot.Find("Request/Total"), std::to_string(item->price * item->amount));
    SceneObject* time = slot.Find("TimeLine/Time");
    // State 1 is still buying and shows a clock, 2 has expired and is greyed, and 3 was filled and
    // shows the helper. Other values show the request alone.
    switch (item->state) {
        case 1:
            // This only registers the clock. LoadMyDemand and StartBuyingUpdate call StartTimeCd
            // after drawing, which gets the loop going if none is running.
            m.countdowns.push_back({item->objId, ObjectRef(time), TelephoneBoothWindow::Deadline(item->addtime)});
            PageNodes::SetActive(slot.Find("TimeLine"), true);
            break;
        case 2:
            PageNodes::SetText(time, Str("telephonebooth_invalid"));
            PageNodes::SetActive(slot.Find("TimeLine"), true);
            PageNodes::SetGrey(icon, true);
            PageNodes::SetGrey(gold, true);
            break;
        case 3: {
            PageNodes::SetActive(slot.Find("Helper"), true);
            const FriendEntry* helper = FriendInfo::GetFriendInfo(4, item->helperuid);
            // A helper who is not found in the friend data gets icon 2 and an empty name.
            PageNodes::SetIcon(slot.Find("Helper/Icon"), helper ? helper->ubase.iconid : 2);
            SetName(slot.Find("Helper/Name"), helper ? helper->ubase.farmname : std::string());
            PageNodes::BindPress(
                slot.Find("Helper/Name"), [](SceneObject& n) { TelephoneBoothWindow::PressName(n); },
                [](SceneObject&) { TelephoneBoothWindow::ReleaseName(); });
            break;
        }
        default:
            break;
    }
}

// Every slot named by that request, drawn again from the record.
void RedrawSlotsOf(int64_t objId) {
    // When the request has left the record, OwnRequest gives null and the slot is drawn idle,
    // which also renames it.
    if (!Built()) return;
    const std::string name = std::to_string(objId);
    for (const ObjectRef& r : m.slots)
        if (SceneObject* slot = r.Get(); slot && slot->Name() == name) SetItemInfo(*slot, OwnRequest(objId));
}

// Gives the first slot carrying this id, hidden ones included, or null. The match depends on the
// name that SetItemInfo last set.
SceneObject* SlotOf(int64_t objId) {
    const std::string name = std::to_string(objId);
    for (const ObjectRef& r : m.slots)
        if (SceneObject* slot = r.Get(); slot && slot->Name() == name) return slot;
    return nullptr;
}

// Lays the requests out by position, request i in slot i, and draws the remaining unlocked slots
// idle. With 4 slots and 2 requests, slots 2 and 3 are idle.
void LoadMyDemand() {
    if (!Built()) return;
    // The number of slots depends on the player's level. If no number is found, or it is not
    // positive, the method leaves the slots as they are.
    const int64_t n = UserLevelInfo::GetPhoneboothSlotNum(UserInfo::GetLevel()).value_or(0);
    if (n <= 0) return;
    // All clocks are rebuilt by the SetItemInfo calls below, so entries for requests no longer
    // shown must not survive.
    m.countdowns.clear();
    const PhoneboothData* booth = UserInfo::GetPhoneboothdata();
    for (int64_t i = 0; i < n; ++i) {
        // Slots are copied from the template only when more are needed than before; earlier copies
        // are kept and redrawn.
        if (static_cast<std::size_t>(i) >= m.slots.size()) {
            SceneObject* templ = m.slotTemplate.Get();
            SceneObject* list = m.slotList.Get();
            if (!templ || !list) return;
            SceneObject& slot = PageNodes::CopyRow(*templ, list, true);
            // The click handler holds a reference to the slot and not its request, because the
            // same slot shows different requests over time. ClickItem reads the current name at
            // the moment of the click.
            PageNodes::BindClick(slot.Find("Body"), [ref = ObjectRef(&slot)] {
                if (SceneObject* s = ref.Get()) TelephoneBoothWindow::ClickItem(*s->Find("Body"));
            });
            m.slots.emplace_back(&slot);
        }
        SceneObject* slot = m.slots[static_cast<std::size_t>(i)].Get();
        if (!slot) continue;
        slot->SetActive(true);
        const bool has = booth && static_cast<std::size_t>(i) < booth->items.size();
        SetItemInfo(*slot, has ? booth->items[static_cast<std::size_t>(i)].get() : nullptr);
    }
    // Surplus slots are hidden, not removed, so that a later call can use them again.
    for (std::size_t i = static_cast<std::size_t>(n); i < m.slots.size(); ++i) PageNodes::SetActive(m.slots[i].Get(), false);
    StartTimeCd();
}

// A buying request whose deadline came: expired, its slot drawn again.
void Expire(int64_t objId) {
    DropCountdown(objId);
    // Nothing is sent: the server keeps its own clock.
    if (PhoneboothItem* item = OwnRequest(objId)) item->state = 2;
    // Comes after the state change, since the redraw reads the record; drawn earlier, the slot
    // would still be buying and get its countdown back.
    RedrawSlotsOf(objId);
}

// One pass of the own countdown.
void OwnCountdownPass() {
    const int64_t now = TimerCtrl::GetCurTime();
    // Expire erases from m.countdowns, which would invalidate the iteration, so the expired ids
    // are gathered first and handled after the loop.
    std::vector<int64_t> expired;
    for (const Countdown& c : m.countdowns) {
        // The deadline itself already counts as expired: with deadline 1000, time 999 still shows
        // one second and time 1000 goes to expired.
        if (now < c.deadline)
            PageNodes::SetText(c.time.Get(), StringConfig::GetCDTimeStr(c.deadline - now));
        else
            expired.push_back(c.objId);
    }
    for (int64_t objId : expired) Expire(objId);
}

// Starts the loop only when there is something to count and none is running. A running loop reads
// the list again every second, so entries added later need no second loop, and clearing the list
// ends it.
void StartTimeCd() {
    if (m.countdowns.empty() || CoroutineRunner::IsRunning(m.ownLoop)) return;
    m.ownLoop = CoroutineRunner::Start(Page(), []() -> Coroutine {
        while (!m.countdowns.empty()) {
            OwnCountdownPass();
            // The pass may have expired the last entry; leaving here spares one more second of
            // waiting.
            if (m.countdowns.empty()) break;
            co_await WaitSeconds(1);
        }
    });
}

// A uid of 0 matches any owner, so the request id alone decides. The pointer goes into m.help and
// must not be kept across a change of that list.
TelephoneBoothWindow::HelpEntry* HelpOf(int64_t uid, int64_t objId) {
    for (auto& e : m.help)
        if (e.data.objId == objId && (uid == 0 || e.uid == uid)) return &e;
    return nullptr;
}

void SetAssistItemInfo(TelephoneBoothWindow::HelpEntry& e, SceneObject& row) {
    // Owner 7 with request 42 gives the name "7_42". ClickAssistItem splits it to find the entry
    // again, and RedrawRow compares it to see whether the row still belongs to the entry.
    row.SetName(std::to_string(e.uid) + "_" + std::to_string(e.data.objId));
    const FriendEntry* f = FriendInfo::GetFriendInfo(4, e.uid);
    SetName(row.Find("Name"), f ? f->ubase.farmname : std::string());
    SceneObject* state = row.Find("State");
    // The scroll list reuses rows, so the text and mark of the previous entry are cleared before
    // the state decides.
    PageNodes::SetText(state, "");
    PageNodes::SetActive(row.Find("Satisfy"), false);
    if (e.data.state == 3)
        PageNodes::SetText(state, Str("telephonebooth_finish"));
    else if (e.data.state == 2)
        PageNodes::SetText(state, Str("telephonebooth_invalid"));
    else if (e.data.state == 1)
        PageNodes::SetActive(row.Find("Satisfy"), UserInfo::GetAmountInBackpack(e.data.itemid) >= e.data.amount);
    PageNodes::SetIcon(row.Find("Icon"), f ? f->ubase.iconid : 2);
    UiFuncUtil::AddUIButtonOnclick(&row, [](SceneObject& r) { TelephoneBoothWindow::ClickAssistItem(r); });
}

// The coroutine is not cancelled; it sees the zero at its next check and ends by itself.
void StopDetailCountdown() { m.detailDeadline = 0; }

// Declared ahead because the calls form a ring: the pass redraws the detail, and the detail may
// start the countdown. The ring ends because the pass sets state 2 first, and that branch starts
// nothing.
void DetailCountdownPass();
void StartDetailCountdown(int64_t deadline) {
    m.detailDeadline = deadline;
    // A loop left from the entry shown before is taken over: it now has the new deadline, and one
    // pass at once replaces the old time without waiting for its next second.
    if (CoroutineRunner::IsRunning(m.detailLoop)) {
        DetailCountdownPass();
        return;
    }
    m.detailLoop = CoroutineRunner::Start(Page(), []() -> Coroutine {
        while (m.detailDeadline != 0) {
            DetailCountdownPass();
            if (m.detailDeadline == 0) break;
            co_await WaitSeconds(1);
        }
    });
}

void SetAssistFriendInfo(TelephoneBoothWindow::HelpEntry& e) {
    SceneObject* d = m.detail.Get();
    if (!d) return;
    d->SetActive(true);
    const FriendEntry* f = FriendInfo::GetFriendInfo(4, e.uid);
    PageNodes::SetIcon(d->Find("Icon"), f ? f->ubase.iconid : 2);
    SetName(d->Find("Name"), f ? f->ubase.farmname : std::string());
    const int64_t own = UserInfo::GetAmountInBackpack(e.data.itemid);
    PageNodes::SetActive(d->Find("HelpBtn"), false);
    PageNodes::SetActive(d->Find("TimeLine"), false);
    PageNodes::SetActive(d->Find("Finished"), false);
    if (e.data.state == 3) {
        PageNodes::SetActive(d->Find("Finished"), true);
        const auto self = UserInfo::GetUID();
        // The text depends on whether this player was the helper, so helperuid must be set before
        // drawing, as AssistFriendUpdate does.
        PageNodes::SetTextNaming(d->Find("Finished/Text"),
                                 Str(self && e.data.helperuid == *self ? "telephonebooth_own_desc"
                                                                       : "telephonebooth_other_desc"),
                                 {f ? f->ubase.farmname : std::string()});
        StopDetailCountdown();
    } else if (e.data.state == 2) {
        PageNodes::SetActive(d->Find("Finished"), true);
        PageNodes::SetText(d->Find("Finished/Text"), Str("telephonebooth_invalid"));
    } else {
        PageNodes::SetActive(d->Find("TimeLine"), true);
        PageNodes::SetActive(d->Find("HelpBtn"), true);
        StartDetailCountdown(e.assistTime);
    }
    PageNodes::SetText(d->Find("Amount"), std::to_string(e.data.amount));
    // The reward is amount times price: 3 pieces at 20 each give 60, the sum credited in
    // AssistFriendUpdate.
    PageNodes::SetText(d->Find("Reward"), std::to_string(e.data.amount * e.data.price));
    PageNodes::SetIcon(d->Find("ItemIcon"), e.data.itemid);
    PageNodes::SetIcon(d->Find("OwnIcon"), e.data.itemid);
    SceneObject* ownText = d->Find("OwnAmount");
    PageNodes::SetText(ownText, std::to_string(own));
    // The owned amount is red only when it falls short: for a request of 5, owning 5 is white and
    // owning 4 is red.
    if (Text* t = ownText ? ownText->GetComponent<Text>() : nullptr) t->color = own >= e.data.amount ? Color::White() : kRed;
}

void DetailCountdownPass() {
    // The list may have been rebuilt or the selection dropped since the last pass; the countdown
    // then ends before the index is used.
    if (m.detailDeadline == 0 || !m.curAssist || *m.curAssist >= m.help.size()) {
        m.detailDeadline = 0;
        return;
    }
    const int64_t now = TimerCtrl::GetCurTime();
    if (now < m.detailDeadline) {
        if (SceneObject* d = m.detail.Get()) PageNodes::SetText(d->Find("TimeLine/Time"), StringConfig::GetCDTimeStr(m.detailDeadline - now));
        return;
    }
    TelephoneBoothWindow::HelpEntry& e = m.help[*m.curAssist];
    // The entry is expired locally when its time is reached. The deadline is zeroed too, so the
    // loop ends after this pass.
    e.data.state = 2;
    m.detailDeadline = 0;
    SetAssistFriendInfo(e);
}

// An entry that has no row yet needs no drawing here: the scroll callback draws it from the
// current data when it gets a row.
void RedrawRow(TelephoneBoothWindow::HelpEntry& e) {
    SceneObject* row = e.obj.Get();
    // A recycled row may show another entry by now.
    if (row && row->Name() == std::to_string(e.uid) + "_" + std::to_string(e.data.objId)) SetAssistItemInfo(e, *row);
}

void StartExpiryLoop() {
    if (m.help.empty() || CoroutineRunner::IsRunning(m.expiryLoop)) return;
    m.expiryLoop = CoroutineRunner::Start(Page(), []() -> Coroutine {
        while (!m.help.empty()) {
            // Waiting first is enough, since LoadAssistFriendList has just left out everything
            // whose deadline had come.
            co_await WaitSeconds(1);
            const int64_t now = TimerCtrl::GetCurTime();
            for (auto& e : m.help)
                if (e.assistTime > 0 && now > e.assistTime) {
                    // Zero marks the entry as handled, so it is not expired and redrawn again
                    // every second; StillAsksHelp rejects it as well.
                    e.assistTime = 0;
                    e.data.state = 2;
                    RedrawRow(e);
                }
        }
    });
}

// Choosing the current tab again does nothing, neither a redraw nor a request. LoadFinish
// therefore clears m.tab before it calls this.
void ChooseTab(std::string_view name) {
    if (m.closing || name == m.tab) return;
    SceneObject* content = m.content.Get();
    if (!content) return;
    // The old focus mark is found through m.tab, so it must be switched off before m.tab takes the
    // new name.
    PageNodes::SetActive(content->Find("Tabs/" + m.tab + "/Focus"), false);
    m.tab = std::string(name);
    PageNodes::SetActive(content->Find("Tabs/" + m.tab + "/Focus"), true);
    const bool mine = name == kMyTab;
    PageNodes::SetActive(m.myDemand.Get(), mine);
    PageNodes::SetActive(m.assistPanel.Get(), !mine);
    if (mine) {
        StopDetailCountdown();
        LoadMyDemand();
    } else {
        // The detail stays hidden until a row is clicked. No rows are drawn here; that happens in
        // LoadAssistFriendList.
        PageNodes::SetActive(m.detail.Get(), false);
        Network::LookupPhoneboothReq();
    }
}

// Changes nothing locally: the goods leave and the gold arrives in AssistFriendUpdate.
void SendHelp(int64_t uid, int64_t objId) { Network::PhoneboothHelpeReq(uid, objId); }

// Whether that friend's request still asks for help: listed, buying and before its deadline.
bool StillAsksHelp(int64_t uid, int64_t objId) {
    // Looks the entry up by its ids at every call, because the list may have been rebuilt or
    // shortened since the caller captured them.
    const TelephoneBoothWindow::HelpEntry* e = HelpOf(uid, objId);
    return e && e->data.state == 1 && e->assistTime > 0 && TimerCtrl::GetCurTime() <= e->assistTime;
}

}  // namespace

TelephoneBoothWindow::TelephoneBoothWindow()
    : UIPage("UIView/popup", "popup_common", "TelephoneBoothWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<TelephoneBoothWindow> TelephoneBoothWindow::New() { return std::make_unique<TelephoneBoothWindow>(); }

// Tests the root object's own active flag, not those of its parents.
bool TelephoneBoothWindow::IsActive() {
    const TelephoneBoothWindow* page = Page();
    return page && page->rootObject && page->rootObject->ActiveSelf();
}

void TelephoneBoothWindow::SetOperationType(BoothOperationType type) { m.op = type; }
BoothOperationType TelephoneBoothWindow::GetOperationType() { return m.op; }

// With addtime 1000 and a configured duration of 3600, the deadline is 4600. If the setting is
// missing or not a number, the duration is 0 and the deadline equals addtime.
int64_t TelephoneBoothWindow::Deadline(int64_t addtime) {
    const ConfigValue* v = GolbalDataInfo::GetValueByKey("phonebooth_cd_duration");
    return addtime + (v ? v->AsInt().value_or(0) : 0);
}

const std::vector<TelephoneBoothWindow::HelpEntry>& TelephoneBoothWindow::HelpList() { return m.help; }
std::size_t TelephoneBoothWindow::CountdownEntries() { return m.countdowns.size(); }

void TelephoneBoothWindow::LoadFinish(UIPage& page) {
    if (!page.rootObject) return;
    // Counts the window as open; HidePanel does nothing unless this has happened.
    m.count.Open();
    // Nodes and click handlers are set up on the first show only, while everything after this
    // block runs on every show.
    if (!m.bound) {
        m.bound = true;
        SceneObject* content = PageNodes::Find(page, "Content");
        m.content = ObjectRef(content);
        m.myDemand = ObjectRef(Find(content, "MyDemand"));
        m.slotTemplate = ObjectRef(Find(content, "MyDemand/SlotTemplate"));
        m.slotList = ObjectRef(Find(content, "MyDemand/List"));
        m.assistPanel = ObjectRef(Find(content, "AssistPanel"));
        m.scrollView = ObjectRef(Find(content, "AssistPanel/List"));
        m.listContent = ObjectRef(Find(content, "AssistPanel/List/Content"));
        m.detail = ObjectRef(Find(content, "AssistPanel/Detail"));
        m.nameTip = ObjectRef(Find(content, "NameTip"));
        // The template only serves as the model for CopyRow; LoadMyDemand activates the copies.
        PageNodes::SetActive(m.slotTemplate.Get(), false);
        PageNodes::SetActive(m.nameTip.Get(), false);
        for (std::string_view tab : {kMyTab, kHelpTab})
            UiFuncUtil::AddUIButtonOnclick(Find(content, "Tabs/" + std::string(tab)),
                                           [](SceneObject& t) { TabItemClick(t); });
        PageNodes::BindClick(Find(content, "CloseBtn"), [] { HidePanel(); });
        UiFuncUtil::AddScrollRectCallback(m.listContent.Get(), [](SceneObject&, int index, SceneObject& row) {
            m.lastBound = index + 1;
            // The grid may ask for an index beyond the list, for example after an entry was
            // removed, so such rows are left alone.
            if (static_cast<std::size_t>(index) >= m.help.size()) return;
            HelpEntry& e = m.help[static_cast<std::size_t>(index)];
            // Remembers which row shows the entry, so that RedrawRow and the removal in
            // EventUpdateItemInfo can reach it without searching.
            e.obj = ObjectRef(&row);
            SetAssistItemInfo(e, row);
        });
        PageNodes::BindClick(Find(content, "AssistPanel/Detail/HelpBtn"), [] { ClickAssistFriend(); });
    }
    page.rootObject->SetActive(true);
    PageNodes::ScaleIn(m.content.Get());
    if (SceneObject* content = m.content.Get()) {
        for (std::string_view tab : {kMyTab, kHelpTab})
            PageNodes::SetActive(content->Find("Tabs/" + std::string(tab) + "/Focus"), false);
    }
    // With a leftover tab name, ChooseTab could take the tab as already chosen and skip loading
    // the slots.
    m.tab.clear();
    ChooseTab(kMyTab);
}

void TelephoneBoothWindow::TabItemClick(SceneObject& tab) { ChooseTab(tab.Name()); }

// What a tap does depends on the slot: an idle one opens the goods page, a buying one opens its
// change page, and one that has expired or been filled asks the server to end the order.
void TelephoneBoothWindow::ClickItem(SceneObject& body) {
    if (m.closing) return;
    SceneObject* slot = body.Parent();
    if (!slot) return;
    if (slot->Name() == kIdle) {
        // StartBuyingUpdate draws the accepted request into this slot if it is still idle by then.
        m.curItem = ObjectRef(slot);
        UIPage::ShowPage(GoodsUpWindow::kPageName, &GoodsUpWindow::LoadFinish);
        return;
    }
    const std::optional<int64_t> objId = PageNodes::WholeNumber(slot->Name());
    PhoneboothItem* item = objId ? OwnRequest(*objId) : nullptr;
    if (!item) {
        logWarn("TelephoneBoothWindow: a slot named \"" + slot->Name() + "\" names no request");
        return;
    }
    m.curItem = ObjectRef(slot);
    if (item->state == 1) {
        UIPage::ShowPage(ChangGoodsWindow::kPageName, &ChangGoodsWindow::LoadFinish,
                         ChangGoodsData{0, item->objId, item->itemid, item->amount, item->price, 0});
        return;
    }
    SetOperationType(BoothOperationType::EndOrder);
    // Only a filled request brings goods, so only then is storage space checked, and nothing is
    // sent if the check fails. An expired one returns gold.
    if (item->state == 3 && !UserInfo::CheckStorageOverflow(item->amount)) return;
    // The slot and the record stay as they are until EndOrderUpdate applies the result.
    Network::PhoneboothEndOrderReq(item->objId);
}

// Tests the clock as well as the state, because a record may still say 1 after its deadline until
// a countdown pass or ShowRequest expires it.
bool TelephoneBoothWindow::IsBuying(int64_t objId) {
    const PhoneboothItem* item = OwnRequest(objId);
    return item && item->state == 1 && TimerCtrl::GetCurTime() < Deadline(item->addtime);
}

// Brings the slot in line with the record. A request still in state 1 past its deadline is expired
// first; one no longer in the record leaves its slot idle.
void TelephoneBoothWindow::ShowRequest(int64_t objId) {
    const PhoneboothItem* item = OwnRequest(objId);
    if (item && item->state == 1 && !IsBuying(objId))
        Expire(objId);
    else
        RedrawSlotsOf(objId);
}

// ---- replies and pushes -------------------------------------------------------------------------

void TelephoneBoothWindow::StartBuyingUpdate(PhoneboothItem& item, const farm_pb::PhoneboothStartBuyingRsp&) {
    // The server took the total when it accepted the request, whatever was tapped since.
    CommonUtils::DeductionConsume(ConsumeList{{kGold, item.price * item.amount}});
    // The gold above is taken even with the window closed or on the other tab; only the drawing is
    // skipped, and LoadMyDemand catches up when the tab is next chosen.
    if (!IsActive() || m.tab != kMyTab) return;
    SceneObject* selected = m.curItem.Get();
    // The slot tapped earlier may have been filled or hidden meanwhile. It is then not
    // overwritten, and all slots are laid out anew from the record.
    if (selected && selected->Name() == kIdle && selected->ActiveSelf()) {
        SetItemInfo(*selected, &item);
        StartTimeCd();
    } else {
        LoadMyDemand();
    }
}

// Settles an ended request and frees its slot. The credit does not depend on the page: without
// one, slot is null and only the drawing of the slot is left out.
void TelephoneBoothWindow::EndOrderUpdate(int64_t objId) {
    log("TelephoneBoothWindow.EndOrderUpdate(" + std::to_string(objId) + ")");
    PhoneboothItem* item = OwnRequest(objId);
    if (!item) {
        logWarn("TelephoneBoothWindow: the ended request " + std::to_string(objId) + " is not in the booth");
        return;
    }
    SceneObject* slot = Built() ? SlotOf(objId) : nullptr;
    // Everything needed from item is read before RemoveRoadsideShopData, since the pointer may not
    // be used once the request is removed.
    const int64_t total = item->price * item->amount;
    // An unfilled request gives back the gold taken at its start, so 3 pieces at 20 return 60. A
    // filled one gives the goods instead, as the gold has been spent.
    if (item->state == 1 || item->state == 2) {
        CommonUtils::AddConsume(ConsumeList{{kGold, total}});
        FlyIcon(slot, kGold, total);
    } else if (item->state == 3) {
        CommonUtils::AddConsume(ConsumeList{{item->itemid, item->amount}});
        FlyIcon(slot, item->itemid, item->amount);
    }
    DropCountdown(objId);
    UserInfo::RemoveRoadsideShopData(objId);
    if (slot) SetItemInfo(*slot, nullptr);
}

// Settles a help given by this player: the goods are taken from the backpack, the gold is
// credited, and the entry is marked as filled. If the entry is no longer listed, nothing is moved.
void TelephoneBoothWindow::AssistFriendUpdate(int64_t uid, int64_t objId) {
    log("TelephoneBoothWindow.AssistFriendUpdate(" + std::to_string(uid) + ", " + std::to_string(objId) + ")");
    HelpEntry* e = HelpOf(uid, objId);
    if (!e) {
        logWarn("TelephoneBoothWindow: the helped request " + std::to_string(objId) + " of " + std::to_string(uid) +
                " is not in the help list");
        return;
    }
    const int64_t total = e->data.price * e->data.amount;
    CommonUtils::DeductionConsume(ConsumeList{{e->data.itemid, e->data.amount}});
    CommonUtils::AddConsume(ConsumeList{{kGold, total}});
    SceneObject* detail = m.detail.Get();
    FlyIcon(detail ? detail->Find("Reward") : nullptr, kGold, total);
    // State and helper are set before the redraws below, which choose their texts from both.
    e->data.state = 3;
    e->data.helperuid = UserInfo::GetUID().value_or(0);
    // Compares addresses within m.help, so it is true only if the detail's selected entry is the
    // very one that was helped.
    const bool shown = m.curAssist && &m.help[*m.curAssist] == e;
    if (shown && Built()) SetAssistFriendInfo(*e);
    RedrawRow(*e);
    // Only the helped request's countdown ends: another request shown meanwhile keeps its own.
    if (shown) {
        m.curAssist.reset();
        StopDetailCountdown();
    }
}

void TelephoneBoothWindow::EventUpdateItemInfo(const farm_pb::PhoneboothOrderEvent& push) {
    log("TelephoneBoothWindow.EventUpdateItemInfo(" + std::to_string(push.objid()) + ", " + std::to_string(push.state()) + ")");
    // State 4 takes a request out of the friends' list; other states concern the player's own
    // slots.
    if (push.state() == 4) {
        const auto it = std::find_if(m.help.begin(), m.help.end(), [&](const HelpEntry& e) { return e.data.objId == push.objid(); });
        if (it == m.help.end()) return;
        it->data.state = 4;
        // The row is hidden before the erase, because the reference to it is stored in the entry.
        PageNodes::SetActive(it->obj.Get(), false);
        PageNodes::SetActive(m.detail.Get(), false);
        const std::size_t index = static_cast<std::size_t>(it - m.help.begin());
        m.help.erase(it);
        if (m.curAssist && *m.curAssist == index) {
            m.curAssist.reset();
            StopDetailCountdown();
        } else if (m.curAssist && *m.curAssist > index) {
            // Later entries move down by one: if entry 2 is erased while 5 is selected, the same
            // request is now at 4.
            --*m.curAssist;
        }
        return;
    }
    if (push.state() != 1) DropCountdown(push.objid());  // filled or expired: no countdown any more
    // The pushed state is not written into the record here, so the record must already hold it for
    // the slot to show the change.
    RedrawSlotsOf(push.objid());
}

void TelephoneBoothWindow::LoadAssistFriendList(const google::protobuf::RepeatedPtrField<farm_pb::otherphoneboothdata>& data) {
    m.help.clear();
    // The old index means nothing in the new list. Dropping it also makes a running detail
    // countdown end at its next pass.
    m.curAssist.reset();
    const int64_t now = TimerCtrl::GetCurTime();
    for (const auto& friendData : data)
        for (const auto& w : friendData.items()) {
            // Expired requests are left out, by state or by clock, but filled ones stay listed
            // until their deadline.
            if (w.state() == 2) continue;
            const int64_t deadline = Deadline(w.addtime());
            if (now >= deadline) continue;
            HelpEntry e;
            e.uid = friendData.uid();
            e.data = PhoneboothItem{w.objid(), w.itemid(), w.amount(), w.price(), w.addtime(), w.state(), w.helperuid()};
            e.assistTime = deadline;
            m.help.push_back(std::move(e));
        }
    m.lastBound = 0;
    // The list is rebuilt even when the page is not; only the grid needs the nodes.
    if (Built())
        if (SceneObject* content = m.listContent.Get())
            if (auto* grid = content->GetComponent<InfinityGridLayoutGroup>())
                grid->SetGroupInfo(static_cast<int>(m.help.size()), 3, 12, m.scrollView.Get(), content, content);
    StartExpiryLoop();
}

void TelephoneBoothWindow::ClickAssistItem(SceneObject& row) {
    if (m.closing) return;
    const auto parts = PageNodes::NameNumbers(row.Name());
    HelpEntry* e = parts && parts->size() == 2 ? HelpOf((*parts)[0], (*parts)[1]) : nullptr;
    if (!e) return;
    // HelpOf returns a pointer into m.help, so the subtraction gives the entry's position. The
    // index is kept instead of the pointer because it can be corrected when entries are removed.
    m.curAssist = static_cast<std::size_t>(e - m.help.data());
    SetAssistFriendInfo(*e);
}

void TelephoneBoothWindow::ClickAssistFriend() {
    if (m.closing || !m.curAssist || *m.curAssist >= m.help.size()) return;
    const HelpEntry& e = m.help[*m.curAssist];
    // The ids are copied because the callbacks below may run after the list has changed, when the
    // reference e would no longer be valid.
    const int64_t uid = e.uid, objId = e.data.objId;
    // Holds what the backpack still lacks. If it is empty, the help is sent at once; otherwise the
    // buying pop-up gets just this list and its callback sends the help.
    const ConsumeList missing = CommonUtils::CheckConsumeEnough(ConsumeList{{e.data.itemid, e.data.amount}});
    if (missing.empty()) {
        SendHelp(uid, objId);
        return;
    }
    MaterialBuyData data;
    data.type = 2;
    data.materials = missing;
    data.callback = [uid, objId](const std::any&) { SendHelp(uid, objId); };
    // What the goods are bought for: this request, still asking for help (its owner may delete it,
    // or its time run out, while the pop-up is open).
    data.subject.check = PaidSubject::While([uid, objId] { return StillAsksHelp(uid, objId); });
    // Redraws the row if the entry is still listed, so that it shows its current state; an entry
    // already removed needs nothing.
    data.subject.gone = [uid, objId] {
        if (TelephoneBoothWindow::HelpEntry* e = HelpOf(uid, objId)) RedrawRow(*e);
    };
    MaterialBuyWindow::Show(std::move(data));
}

void TelephoneBoothWindow::PressName(SceneObject& name) {
    SceneObject* tip = m.nameTip.Get();
    // The pressed node is "Helper/Name", so the slot is two levels up, and its name gives the
    // request id.
    SceneObject* slot = name.Parent() ? name.Parent()->Parent() : nullptr;
    const std::optional<int64_t> objId = slot ? PageNodes::WholeNumber(slot->Name()) : std::nullopt;
    const PhoneboothItem* item = objId ? OwnRequest(*objId) : nullptr;
    if (!tip || !item) return;
    const FriendEntry* helper = FriendInfo::GetFriendInfo(4, item->helperuid);
    PageNodes::SetPlayerText(tip->Find("Text"), helper ? helper->ubase.farmname : std::string());
    // The tip is placed on the name in world space and then raised by 77 in its own local space,
    // so a local y of 100 becomes 177.
    tip->SetWorldPosition(name.WorldPosition());
    Vec3 local = tip->LocalPosition();
    local.y += 77;
    tip->SetLocalPosition(local);
    tip->SetActive(true);
}

void TelephoneBoothWindow::ReleaseName() { PageNodes::SetActive(m.nameTip.Get(), false); }

void TelephoneBoothWindow::HidePanel() {
    // A call while the window is not counted as open returns here, so the pop-up count is closed
    // once for each opening.
    if (m.closing || !m.count.Counted()) return;
    m.closing = true;
    // Empties the list so that the own countdown loop ends; LoadMyDemand registers the clocks
    // again at the next opening.
    m.countdowns.clear();
    StopDetailCountdown();
    if (SceneObject* content = m.content.Get()) PageNodes::SetActive(content->Find("Tabs/" + m.tab + "/Focus"), false);
    // Comes after the focus mark is switched off, since that path needs the name. An empty tab
    // also stops StartBuyingUpdate from drawing into the closed window.
    m.tab.clear();
    if (TelephoneBoothWindow* page = Page(); page && page->rootObject) page->rootObject->SetActive(false);
    m.closing = false;
    m.count.Close();
}
