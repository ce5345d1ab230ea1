/*
 * Runs one friend strip whose state lives at file scope, so all the static methods act on the same
 * nodes. Init binds a new holder and picks a start tab; TabItemClick stores the tab and calls
 * RefreshInfo, which gives the grid a row count, and the grid's callback then fills rows by index
 * from the list that tab names. A filled row carries its user id as its object name, and a tap
 * reads it back to visit that farm. Opening and closing slide the strip and hold or release a
 * touch lock on the farm scene, with the release delayed by a coroutine that reopening cancels.
 */
#include "View/FriendPanel.h"

#include <string>
#include <vector>

#include "Common/functions.h"
#include "Controller/UnLockCtrl.h"
#include "Data/StringConfig.h"
#include "Data/SystemUnlockInfo.h"
#include "Logic/Network.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/FriendBookWindow.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "View/TutorialUIArrow.h"
#include "platform/CoroutineRunner.h"
#include "platform/PrefsStore.h"
#include "platform/SceneTweens.h"
#include "platform/UiFuncUtil.h"

namespace {

using std::int64_t;
using Ease = TweenService::Ease;

constexpr int64_t kCommunitySystem = 11;
constexpr double kSlideSeconds = 0.2;
constexpr double kUnlockDelaySeconds = 0.1;
constexpr std::string_view kLockOwner = "FriendPanel";  // its touch-lock rectangle in the farm scene
constexpr double kPulseSeconds = 0.4;
constexpr float kPulseScale = 1.15f;
constexpr float kPulseAlpha = 0.85f;
const Vec2 kTabGuideOffset{0, 80};
const Vec2 kBookGuideOffset{120, 80};
// Only the address is used, as the owner handed to the coroutine runner; the value is irrelevant.
const char kTasks = 0;

ObjectRef m_holder, m_tabBar, m_book, m_bookIcon, m_badge, m_badgeText, m_scroll, m_content, m_current;
std::vector<ObjectRef> m_tabs;
bool m_isOpen = false;
bool m_communityUnlocked = false;
TweenService::TweenId m_pulseScale = 0, m_pulseColour = 0;
// Non-zero only while a delayed touch release is waiting; both the release itself and a reopening
// set it back to 0.
CoroutineRunner::CoroutineId m_unlockTask = 0;

SceneObject* Node(std::string_view path) { return PageNodes::Find(m_holder.Get(), path, "FriendPanel"); }

void GuideToast(SceneObject& at, Vec2 offset) {
    MainMenu::ShowSceneToast(at.WorldPosition(), offset, StringConfig::GetStringByKey("guide_desc_26"));
}

// What a row shows of an entry of the current tab's list.
struct RowData {
    int64_t uid, iconid, level;
    // Borrowed from the list entry, not copied: use it before the friend lists can change.
    const std::string* farmname;
};

// Must pick the same list as EntryOf for each tab name, or the grid would ask for rows that have
// no entry. A missing list and a tab without one, such as "LabourUnion", both count as 0 rows.
std::size_t SizeOfList(std::string_view tab) {
    if (tab == "Friend") {
        const FriendList* l = FriendInfo::GetFormalList();
        return l ? l->size() : 0;
    }
    const UserBaseList* l = tab == "Help" ? FriendInfo::GetNeedHelpList()
                            : tab == "RecentHelp" ? FriendInfo::GetHelpList()
                                                  : nullptr;
    return l ? l->size() : 0;
}

std::optional<RowData> EntryOf(std::string_view tab, int index) {
    if (index < 0) return std::nullopt;
    const auto i = static_cast<std::size_t>(index);
    if (tab == "Friend") {
        const FriendList* l = FriendInfo::GetFormalList();
        if (!l || i >= l->size()) return std::nullopt;
        const UserBase& u = (*l)[i]->ubase;
        return RowData{u.uid, u.iconid, u.level, &u.farmname};
    }
    const UserBaseList* l = tab == "Help" ? FriendInfo::GetNeedHelpList()
                            : tab == "RecentHelp" ? FriendInfo::GetHelpList()
                                                  : nullptr;
    if (!l || i >= l->size()) return std::nullopt;
    const UserBase& u = *(*l)[i];
    return RowData{u.uid, u.iconid, u.level, &u.farmname};
}

// Does nothing while the scale tween still plays, so repeated HUD set-ups don't stack pulses on
// one icon.
void StartPulse() {
    SceneObject* icon = m_bookIcon.Get();
    if (!icon || TweenService::IsPlaying(m_pulseScale)) return;
    TweenService::TweenOptions loop;
    loop.ease = Ease::OutSine;
    loop.yoyo = true;
    m_pulseScale = TweenService::To(SceneTweens::ScaleOf(*icon), {kPulseScale, kPulseScale, 1}, kPulseSeconds, loop);
    m_pulseColour = TweenService::To(SceneTweens::ColorOf(*icon), {1, 1, 1, kPulseAlpha}, kPulseSeconds, loop);
}

void StopPulse() {
    TweenService::Kill(m_pulseScale, true);
    TweenService::Kill(m_pulseColour, true);
    m_pulseScale = m_pulseColour = 0;
    // A tween can be stopped mid-swing, for example at scale 1.1, so the resting scale and colour
    // are written explicitly.
    if (SceneObject* icon = m_bookIcon.Get()) {
        icon->SetLocalScale(Vec3::One());
        if (Image* img = icon->GetComponent<Image>()) img->color = Color::White();
    }
}

void Bind(SceneObject* holder) {
    // Comes first because Node looks up every path below under this holder.
    m_holder = ObjectRef(holder);
    m_tabs.clear();
    m_current = ObjectRef();
    m_book = ObjectRef(Node("BookButton"));
    m_bookIcon = ObjectRef(Node("BookButton/Icon"));
    UiFuncUtil::AddUIButtonOnclick(m_book.Get(), [](SceneObject& b) { FriendPanel::OpenFriendBook(&b); });
    m_tabBar = ObjectRef(Node("TabBar"));
    if (SceneObject* bar = m_tabBar.Get())
        for (std::size_t i = 0; i < bar->ChildCount(); ++i) {
            m_tabs.emplace_back(bar->Child(i));
            UiFuncUtil::AddUIButtonOnclick(bar->Child(i), [](SceneObject& t) { FriendPanel::TabItemClick(&t); });
        }
    if (SceneObject* community = m_tabs.empty() ? nullptr : m_tabs.front().Get();
        community && community->Name() == "LabourUnion") {
        // Here isLock true leads to the branch that shows the tab and marks the community unlocked
        // at once. Otherwise the tab is hidden and LevelLock is registered for the item's level;
        // with no item there is no level to wait for, and the tab simply stays hidden.
        const SystemLockState state = SystemUnlockInfo::GetLockState(kCommunitySystem, UserInfo::GetLevel());
        if (state.isLock) {
            community->SetActive(true);
            FriendPanel::LevelLock(kCommunitySystem);
        } else {
            community->SetActive(false);
            if (state.item)
                UnLockCtrl::RegisterLock({kCommunitySystem, state.item->lv, &FriendPanel::LevelLock});
        }
    }
    m_scroll = ObjectRef(Node("ScrollView"));
    m_content = ObjectRef(Node("ScrollView/Content"));
    if (!UiFuncUtil::AddScrollRectCallback(m_content.Get(), &FriendPanel::UpdateCallback))
        logError("FriendPanel: the strip's list has no recycled content");
    m_badge = ObjectRef(Node("BookButton/Badge"));
    m_badgeText = ObjectRef(Node("BookButton/Badge/Text"));
}

}  // namespace

void FriendPanel::Init(SceneObject* holder) {
    if (!holder) return;
    if (m_holder.Get() != holder) Bind(holder);
    // The start tab: the community tab once unlocked, else the one after it.
    if (SceneObject* old = m_current.Get()) PageNodes::SetActive(old->Find("Focus"), false);
    // Cleared before the selection below: TabItemClick ignores a tap on the current tab and,
    // during the tutorial, refuses any tap once a tab is current. With none current, the start tab
    // is always accepted and its list redrawn.
    m_current = ObjectRef();
    if (!m_tabs.empty()) {
        SceneObject* first = m_tabs.front().Get();
        // The size test keeps index 1 in range: a lone community tab is selected even while
        // locked.
        const bool skip = first && first->Name() == "LabourUnion" && !m_communityUnlocked && m_tabs.size() > 1;
        TabItemClick(m_tabs[skip ? 1 : 0].Get());
    }
    MainMenu::SetUnread();
    if (PrefsStore::GetString(kFirstClickKey).empty()) StartPulse();
}

bool FriendPanel::IsOpen() { return m_isOpen; }

void FriendPanel::ShowFriendPanel(SceneObject*) {
    SceneObject* strip = m_holder.Get();
    if (m_isOpen || !strip) return;
    Network::LookupRecentHelperReq();
    Network::LookupRecentNeedHelpReq();
    const float stripHeight = strip->SizeDelta().y;
    const float tabHeight = m_tabBar.Get() ? m_tabBar.Get()->SizeDelta().y : 0;
    // Closed is y 0, so a strip 300 high with a tab bar of 60 opens at y 360.
    const Vec2 open{strip->AnchoredPosition().x, stripHeight + tabHeight};
    // Ends a closing slide that may still be running, so two tweens don't drive the same position.
    TweenService::KillTarget(strip, TweenService::Property::AnchoredPosition);
    SceneTweens::AnchorPos(*strip, open, kSlideSeconds, Ease::OutCubic);
    m_isOpen = true;
    // Reopening within 0.1 s of a close would otherwise let the old release remove the lock taken
    // below.
    CoroutineRunner::Stop(m_unlockTask);  // a release still waiting from the last close
    m_unlockTask = 0;
    // The farm ignores touches from the screen's origin up to the strip's far corner as it will
    // stand, in device pixels.
    if (const auto drawn = PageNodes::ScreenRectAt(strip, open))
        MainScene::LockTouchArea(kLockOwner, 0, 0, drawn->x + drawn->width, drawn->y + drawn->height);
    else
        logWarn("FriendPanel: the strip has no place on screen to lock");
}

void FriendPanel::CloseFriendPanel(SceneObject*) {
    SceneObject* strip = m_holder.Get();
    if (!m_isOpen) return;
    // Cleared before the slide ends, so the strip counts as closed at once and can be reopened
    // mid-slide.
    m_isOpen = false;
    if (strip) {
        TweenService::KillTarget(strip, TweenService::Property::AnchoredPosition);
        SceneTweens::AnchorPos(*strip, Vec2{strip->AnchoredPosition().x, 0}, kSlideSeconds, Ease::OutSine);
    }
    // Runs even if the strip object is gone, so the lock doesn't outlive it. At most one release
    // waits, since a second close needs an opening in between and that stops the first. The 0.1 s
    // wait ends halfway through the 0.2 s slide. The lambda captures nothing, so the coroutine
    // doesn't depend on the temporary closure after it suspends.
    m_unlockTask = CoroutineRunner::Start(&kTasks, []() -> Coroutine {
        co_await WaitSeconds(kUnlockDelaySeconds);
        m_unlockTask = 0;
        MainScene::UnLockArea(kLockOwner);
    }());
}

SceneObject* FriendPanel::GetChildItemFirst() {
    SceneObject* content = m_content.Get();
    return content ? content->Child(0) : nullptr;
}

void FriendPanel::TabItemClick(SceneObject* tab) {
    if (!tab) return;
    // The tutorial blocks switching tabs but not the first selection, which Init makes with no tab
    // current.
    if (!UserInfo::IsTutorialEnd() && m_current.Get()) {
        GuideToast(*tab, kTabGuideOffset);
        return;
    }
    if (tab == m_current.Get()) return;
    if (SceneObject* old = m_current.Get()) PageNodes::SetActive(old->Find("Focus"), false);
    PageNodes::SetActive(tab->Find("Focus"), true);
    // Set before RefreshInfo, which takes the list from the current tab's name.
    m_current = ObjectRef(tab);
    RefreshInfo();
}

void FriendPanel::RefreshInfo() {
    SceneObject* tab = m_current.Get();
    SceneObject* content = m_content.Get();
    auto* grid = content ? content->GetComponent<InfinityGridLayoutGroup>() : nullptr;
    if (!tab || !grid) return;
    // A count of 0 is passed on too, so switching to a tab without entries doesn't keep the
    // previous tab's count.
    const int count = static_cast<int>(SizeOfList(tab->Name()));
    grid->SetGroupInfo(count, 3, 10, m_scroll.Get(), content, content);
}

void FriendPanel::UpdateCallback(SceneObject&, int index, SceneObject& row) {
    SceneObject* tab = m_current.Get();
    const std::optional<RowData> e = tab ? EntryOf(tab->Name(), index) : std::nullopt;
    // An index past the end, possible if the list shrank since the last refresh, leaves the row as
    // it was.
    if (!e) return;
    // ClickItem depends on this name: user 1024 gives "1024", which it parses back to 1024.
    row.SetName(std::to_string(e->uid));
    PageNodes::SetIcon(row.Find("Icon"), e->iconid);
    if (SceneObject* name = row.Find("Name"))
        if (Text* text = name->GetComponent<Text>()) UserInfo::GetUserName(text, *e->farmname, name->RectSize().x);
    PageNodes::SetText(row.Find("Level"), std::to_string(e->level));
    // The handler reads the row's name when tapped, so a recycled row visits the user it shows
    // now, not the one it was first filled for.
    UiFuncUtil::AddUIButtonOnclick(&row, [](SceneObject& r) { ClickItem(&r); });
    PageNodes::SetActive(row.Find("Prompt"), FriendInfo::IsNeedHelp(e->uid));
}

void FriendPanel::ClickItem(SceneObject* row) {
    const std::optional<int64_t> uid = row ? FriendBookWindow::ReadUserId(row->Name()) : std::nullopt;
    // A row whose name isn't a valid user id, such as a template not yet filled, does nothing.
    if (!uid) return;
    if (!UserInfo::IsTutorialEnd()) TutorialUIArrow::HideObj();
    MainMenu::CloseFriendPanel();
    CommonUtils::VisitOtherFarm(*uid);
}

void FriendPanel::OpenFriendBook(SceneObject* button) {
    if (!UserInfo::IsTutorialEnd()) {
        // A call without a button places the hint at the bound book button instead. Returning here
        // leaves the first-click key unset, so the pulse goes on after the tutorial hint.
        if (SceneObject* at = button ? button : m_book.Get()) GuideToast(*at, kBookGuideOffset);
        return;
    }
    if (PrefsStore::GetString(kFirstClickKey).empty()) {
        // Stored so that the next Init finds the key non-empty and doesn't start the pulse again.
        PrefsStore::SetString(kFirstClickKey, "true");
        StopPulse();
    }
    FriendBookWindow::Show();
    MainMenu::FriendBtnClick(nullptr);
}

void FriendPanel::SetUnread() {
    const FriendList* requests = FriendInfo::GetRequestList();
    const std::size_t count = requests ? requests->size() : 0;
    PageNodes::SetActive(m_badge.Get(), count > 0);
    // At 0 the old number stays in the text, unseen because the badge is hidden; it is rewritten
    // before it matters again.
    if (count > 0) PageNodes::SetText(m_badgeText.Get(), std::to_string(count));
}

// Reached both directly from Bind and later through the registered unlock, so it must work in
// either case. The flag only affects the start tab at the next Init; nothing here changes the
// selection.
void FriendPanel::LevelLock(int64_t systemId) {
    if (systemId != kCommunitySystem) return;
    if (SceneObject* community = m_tabs.empty() ? nullptr : m_tabs.front().Get()) community->SetActive(true);
    UnLockCtrl::RemoveLock(kCommunitySystem);
    m_communityUnlocked = true;
}

SceneObject* FriendPanel::CurrentTab() { return m_current.Get(); }

bool FriendPanel::IsPulsing() { return TweenService::IsPlaying(m_pulseScale); }
