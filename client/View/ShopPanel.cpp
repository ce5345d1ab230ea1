// The build shop's panel: the switch button and its total badge, the content panel sliding in
// and out (its touch lock), the five tabs and their unlock badges, the recycled product list and
// its rows, the scroll to a product and its pulse, the decoration pages' carousel and the guide's
// arrow on the shop. The drag of a product out of the panel onto the farm (preview, drop,
// payment, placement, joins) lives in ShopPanelDrag.cpp; what both use is in ShopPanelShared.h.
#include "View/ShopPanel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Common/functions.h"
#include "Controller/ModelCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/StringConfig.h"
#include "User/UserInfo.h"
#include "View/ChatPanel.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "View/ShopPanelShared.h"
#include "View/TutorialUIArrow.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace ShopPanel {
namespace {

using std::int64_t;
using Ease = TweenService::Ease;

constexpr double kSlideSeconds = 0.2;
constexpr double kScrollSeconds = 0.5;
constexpr double kRestScrollSeconds = 0.4;
constexpr double kPulseSeconds = 0.3;
constexpr double kCarouselSeconds = 0.1;
// Used by SlideTarget to turn a product's position in the list into a scroll distance.
constexpr float kRowHeight = 165;
// The icon of a decoration page is this base plus the page number: page 2 uses 21042.
constexpr int kPageIconBase = 21040;
const Color kGreyCount{0.6f, 0.6f, 0.6f, 1};

// The name must equal the tab's node name in the scene, since RefreshTab, TabNode and the unlock
// table match on it. The title is null for the decorations, whose title depends on the page;
// RefreshTab handles that tab before it would read the field.
struct TabRow {
    const char* name;
    DataKind kind;
    const char* title;
};
const TabRow kTabs[] = {
    {"Habitats", DataKind::Habitat, "store_title_animal_home"},
    {"Animals", DataKind::Animal, "store_title_animal"},
    {"Mills", DataKind::Mill, "store_title_production_building"},
    {"Fruits", DataKind::FruitTree, "store_title_tree_bushes"},
    {"Decorates", DataKind::Decorate, nullptr},
};
// Indexed by decoration page, from 0 to decorateTypeAmount inclusive, so a new page needs an entry
// here.
const char* const kPageTitles[] = {"store_title_decorate_storage",   "store_title_decorate",
                                   "store_title_decorate_building",  "store_title_decorate_nature",
                                   "store_title_decorate_fence_path", "store_title_decorate_ornaments"};

// The carousel's four slots: left, centre, right and one beyond the right, outside the view.
const float kSlotX[4] = {-100, 0, 100, 190};

// ---- module state --------------------------------------------------------------------------
ObjectRef m_holder, m_switch, m_totalBadge, m_totalCount, m_panel, m_tabRoot, m_title, m_list, m_content, m_carousel;
std::vector<ObjectRef> m_tabs;
std::vector<ObjectRef> m_slots;  // in slot order
// Runs parallel to m_tabs and m_tabBadges: Init fills the three together, and index i means the
// same tab in each.
std::vector<UnlockRecord> unLockTable;
std::vector<ObjectRef> m_tabBadges;
bool m_isLoadEnd = false;
bool isOpen = false;
// Remembered apart from the node, so a value set before Init is applied once the switch button is
// found.
bool m_buttonShown = true;
ObjectRef goCurTab;
// The tab whose products are listed. It keeps its value when RefreshTabInfo clears goCurTab.
std::string curOperType;
std::vector<ShopEntry> curProductInfos;
int curDecorateType = 1;
// The product last placed from the list on show; the next opening scrolls to it. 0 means none.
int64_t lateSelectItemId = 0;
// While true, RefreshTab clears the unlock badge of the tab it shows. Closing the panel or a total
// of 0 unlocks switches it off, and the next opening switches it on again.
bool isStartOpen = true;
// The product whose row starts to pulse when it is next drawn; 0 means none.
int64_t targetId = 0;
// Raised by RestScroll after a scroll to a product; the next row update then ends the pulse and
// lowers it.
bool isRest = false;
ObjectRef m_pulseIcon;
TweenService::TweenId m_pulseScale = 0, m_pulseColour = 0, m_scrollTween = 0, m_slideTween = 0;

SceneObject* Node(std::string_view path) { return PageNodes::Find(m_holder.Get(), path, kModule); }

// Null for a kind that has no tab in the shop.
const TabRow* TabOf(DataKind kind) {
    for (const TabRow& t : kTabs)
        if (t.kind == kind) return &t;
    return nullptr;
}

SceneObject* TabNode(std::string_view name) {
    for (const ObjectRef& r : m_tabs)
        if (SceneObject* t = r.Get(); t && t->Name() == name) return t;
    return nullptr;
}

InfinityGridLayoutGroup* Grid() {
    SceneObject* c = m_content.Get();
    return c ? c->GetComponent<InfinityGridLayoutGroup>() : nullptr;
}

// The panel rests at half its width when open and at minus half when closed: a width of 400 slides
// between 200 and -200.
float PanelWidth() {
    SceneObject* p = m_panel.Get();
    return p && p->HasRect() ? p->SizeDelta().x : 0;
}

void GuideToast(SceneObject& at, Vec2 offset) {
    MainMenu::ShowSceneToast(at.WorldPosition(), offset, StringConfig::GetStringByKey("guide_desc_26"));
}

bool ByIndex(const BuildingRecord* a, const BuildingRecord* b) { return a->index < b->index; }
bool DecorateByIndex(const DecorateEntry* a, const DecorateEntry* b) { return a->index < b->index; }

// A building tab's list, sorted in place by "index".
std::vector<ShopEntry> BuildingList(DataKind kind) {
    BuildingInfo::List& list = BuildingInfo::GetBuildingsOfKind(kind);
    std::sort(list.begin(), list.end(), ByIndex);
    std::vector<ShopEntry> out;
    out.reserve(list.size());
    for (const BuildingRecord* r : list)
        if (r) out.push_back({r, false});
    return out;
}

// Only entries with a building record are passed on, so users of the list may read info directly.
// The true marks a decoration, for which SetItemInfo looks up the stock.
std::vector<ShopEntry> DecorateList(int page) {
    std::vector<ShopEntry> out;
    std::shared_ptr<::DecorateList> list = UserInfo::GetDecorateDataByType(page);
    if (!list) return out;
    std::sort(list->begin(), list->end(), DecorateByIndex);
    for (DecorateEntry* e : *list)
        if (e && e->info) out.push_back({e->info, true});
    return out;
}

void SetListArea(float height) {
    if (SceneObject* l = m_list.Get(); l && l->HasRect()) l->SetSizeDelta({392, height});
}

// Hands over just the number of products; the rows get their content through UpdateCallback, so
// curProductInfos must be replaced before this call.
void LayOutList() {
    if (InfinityGridLayoutGroup* g = Grid())
        g->SetGroupInfo(static_cast<int>(curProductInfos.size()), 3, 5, m_list.Get(), m_content.Get(), m_content.Get());
}

// The key must not be null, so the title of the decoration entry in kTabs may not be passed here.
void SetTitle(const char* key) { PageNodes::SetText(m_title.Get(), StringConfig::GetStringByKey(key)); }

void SetFocus(SceneObject* tab, bool on) { PageNodes::SetActive(tab ? tab->Find("Focus") : nullptr, on); }

void DrawBadge(std::size_t i) {
    // A tab without an UnlockCount node still has an empty reference in the list, which keeps the
    // indices in step and ends here.
    SceneObject* badge = i < m_tabBadges.size() ? m_tabBadges[i].Get() : nullptr;
    if (!badge) return;
    badge->SetActive(unLockTable[i].count > 0);
    PageNodes::SetText(badge->Find("Count"), std::to_string(unLockTable[i].count));
}

// The carousel's icons around the current page, without a slide.
void DrawCarousel() {
    // The pages form a ring from 0 to decorateTypeAmount: the last one comes before page 0, and
    // page 0 comes after the last.
    const int prev = curDecorateType == 0 ? decorateTypeAmount : curDecorateType - 1;
    const int next = curDecorateType == decorateTypeAmount ? 0 : curDecorateType + 1;
    const int pages[3] = {prev, curDecorateType, next};
    for (std::size_t i = 0; i < m_slots.size() && i < 4; ++i) {
        SceneObject* s = m_slots[i].Get();
        if (!s) continue;
        // A slide still running would go on moving the icon away from the place set below.
        TweenService::KillTarget(s);
        const bool centre = i == 1;
        if (s->HasRect()) {
            s->SetAnchoredPosition({kSlotX[i], s->AnchoredPosition().y});
            s->SetSizeDelta(centre ? Vec2{94, 94} : Vec2{70, 70});
        }
        if (Image* img = s->GetComponent<Image>()) img->color.a = centre ? 1.0f : 0.64f;
        // The fourth slot lies outside the view and has no page of its own, so it keeps its icon.
        if (i < 3) PageNodes::SetIcon(s, kPageIconBase + pages[i]);
    }
}

void KillScroll() {
    TweenService::Kill(m_scrollTween);
    m_scrollTween = 0;
}

}  // namespace

// ---- what the drag uses ----------------------------------------------------------------------

std::optional<Vec2> ListContentPosition() {
    SceneObject* content = m_content.Get();
    return content ? std::optional<Vec2>(content->AnchoredPosition()) : std::nullopt;
}

void SetContent(Vec2 position) {
    // A scroll still under way would overwrite the position set here.
    KillScroll();
    if (SceneObject* c = m_content.Get()) {
        c->SetAnchoredPosition(position);
        if (InfinityGridLayoutGroup* g = Grid()) g->Follow();
    }
}

void RedrawPlacedRow(int64_t id) {
    // Nothing has been listed yet, so there is no row to redraw.
    if (curOperType.empty()) return;
    for (std::size_t i = 0; i < curProductInfos.size(); ++i) {
        const ShopEntry& e = curProductInfos[i];
        if (!e.info || e.info->id != id) continue;
        // The row that shows the product now (rows move to other entries as the list scrolls).
        InfinityGridLayoutGroup* g = Grid();
        if (SceneObject* row = g ? g->RowFor(static_cast<int>(i)) : nullptr) SetItemInfo(row, e);
        // Remembered even when the product is scrolled out of view and has no row; a product that
        // is not in the current list changes nothing.
        lateSelectItemId = id;
        break;
    }
}

DecorateEntry* DecorateEntryOf(const BuildingRecord& r) {
    // Null for anything but a decoration; a decoration is looked up on the page its record names.
    return r.kind == DataKind::Decorate ? UserInfo::GetDecorateDataByTypeId(r.page, r.id) : nullptr;
}

namespace {

void StartPulse(SceneObject* icon) {
    // Ends an earlier pulse first, so one icon pulses at a time and the previous one returns to
    // full size and white.
    RestTarget();
    if (!icon) return;
    m_pulseIcon = ObjectRef(icon);
    TweenService::TweenOptions loop;
    loop.ease = Ease::OutSine;
    loop.yoyo = true;
    m_pulseScale = TweenService::To(SceneTweens::ScaleOf(*icon), {1.05f, 1.05f, 1}, kPulseSeconds, loop);
    m_pulseColour = TweenService::To(SceneTweens::ColorOf(*icon), {1, 1, 1, 0.85f}, kPulseSeconds, loop);
}

}  // namespace

// ---- set-up and the panel --------------------------------------------------------------------

void Init(SceneObject* holder) {
    if (!holder) return;
    if (m_holder.Get() == holder && m_isLoadEnd) return;  // the HUD shown again: one set-up
    // Reached on the first set-up and again when the HUD comes with a new holder: every node
    // reference below is then taken from that holder.
    Load();
    m_holder = ObjectRef(holder);
    m_switch = ObjectRef(Node("SwitchButton"));
    UiFuncUtil::AddUIButtonOnclick(m_switch.Get(), [](SceneObject& b) { ShopSwtich(&b); });
    m_totalBadge = ObjectRef(Node("SwitchButton/UnlockCount"));
    m_totalCount = ObjectRef(Node("SwitchButton/UnlockCount/Count"));
    m_panel = ObjectRef(Node("ContentPanel"));
    m_tabRoot = ObjectRef(Node("ContentPanel/Tab"));
    // Cleared together and refilled in one loop, so they stay parallel; the unlock counts start
    // again from 0.
    m_tabs.clear();
    m_tabBadges.clear();
    unLockTable.clear();
    if (SceneObject* root = m_tabRoot.Get())
        for (std::size_t i = 0; i < root->ChildCount(); ++i) {
            SceneObject* tab = root->Child(i);
            m_tabs.emplace_back(tab);
            UiFuncUtil::AddUIButtonOnclick(tab, [](SceneObject& t) { TabItemClick(&t); });
            // Added even when the tab has no such node, so that the badge keeps the index of its
            // tab.
            m_tabBadges.emplace_back(tab->Find("UnlockCount"));
            unLockTable.push_back({tab->Name(), 0, 0});
        }
    m_title = ObjectRef(Node("ContentPanel/Title"));
    m_list = ObjectRef(Node("ContentPanel/ProductList"));
    m_content = ObjectRef(Node("ContentPanel/ProductList/Viewport/Content"));
    if (!UiFuncUtil::AddScrollRectCallback(m_content.Get(), &UpdateCallback))
        logError("ShopPanel: the product list has no recycled content");
    m_carousel = ObjectRef(Node("ContentPanel/DecorateType"));
    PageNodes::SetActive(m_carousel.Get(), false);
    UiFuncUtil::AddUIButtonOnclick(Node("ContentPanel/DecorateType/LeftMoveBtn"),
                                   [](SceneObject& b) { DecorateTypeMoveClick(&b); });
    UiFuncUtil::AddUIButtonOnclick(Node("ContentPanel/DecorateType/RightMoveBtn"),
                                   [](SceneObject& b) { DecorateTypeMoveClick(&b); });
    m_slots.clear();
    if (SceneObject* group = Node("ContentPanel/DecorateType/Group"))
        for (std::size_t i = 0; i < group->ChildCount(); ++i) m_slots.emplace_back(group->Child(i));
    DrawCarousel();
    PageNodes::SetActive(m_totalBadge.Get(), false);
    // Applies a SetButtonShow that came before the button was known.
    if (SceneObject* b = m_switch.Get()) b->SetActive(m_buttonShown);
    // Set last: TutorialStatusUpdate polls it before it uses the nodes found above.
    m_isLoadEnd = true;
}

bool IsLoaded() { return m_isLoadEnd; }

// Toggles the panel unless the tutorial holds the button back, in which case a hint appears at the
// button. The tutorial update starts after the toggle because it picks its arrow by whether the
// panel is open.
void ShopSwtich(SceneObject* button) {
    if (!UserInfo::IsTutorialShopBtnCanClick()) {
        if (SceneObject* at = button ? button : m_switch.Get()) GuideToast(*at, {260, 100});
        return;
    }
    MainScene::HideSceneUI();
    if (isOpen)
        CloseShopPanel();
    else
        OpenShopPanel();
    CoroutineRunner::Start(&kTasks, TutorialStatusUpdate());
}

bool IsOpen() { return isOpen; }

void OpenShopPanel() {
    SceneObject* panel = m_panel.Get();
    if (isOpen || !panel) return;
    // A closing slide ends by hiding the panel, so it has to be stopped or it would hide the panel
    // just opened.
    TweenService::Kill(m_slideTween);
    TweenService::KillTarget(panel, TweenService::Property::AnchoredPosition);
    panel->SetActive(true);
    AddTouchEventListener();
    MainMenu::HideMainMenuUI();
    const Vec2 open{PanelWidth() / 2, panel->AnchoredPosition().y};
    m_slideTween = SceneTweens::AnchorPos(*panel, open, kSlideSeconds, Ease::OutCubic);
    // Must be set before SlideTarget below, which presses the shop button itself when the panel
    // counts as closed and would lead back into this function.
    isOpen = true;
    // The farm ignores touches from the screen's origin up to the panel's far corner as it will
    // stand, in device pixels.
    if (const auto drawn = PageNodes::ScreenRectAt(panel, open))
        MainScene::LockTouchArea(kModule, 0, 0, drawn->x + drawn->width, drawn->y + drawn->height);
    else
        logWarn("ShopPanel: the panel has no place on screen to lock");
    if (!IsPlace()) {
        if (lateSelectItemId > 0) {
            // Scrolls to the product placed last, without a pulse.
            SlideTarget(lateSelectItemId, false);
        } else {
            // With no tab chosen yet, or after RefreshTabInfo, the first tab is focused.
            // RefreshTab is then called directly, since TabItemClick does nothing for a tab that
            // is already current.
            if (!goCurTab.Get() && !m_tabs.empty()) {
                goCurTab = m_tabs.front();
                SetFocus(goCurTab.Get(), true);
            }
            RefreshTab(goCurTab.Get());
        }
    }
    // Set after the list is drawn: CloseShopPanel left it false, so a reopening keeps the badge of
    // the tab it shows first, while later tab switches clear theirs.
    isStartOpen = true;
    ChatPanel::SetButtonShow(false);
}

void CloseShopPanel() {
    if (!isOpen) return;
    // With an icon held, the touch listener stays, as the drag still needs it after the panel has
    // closed.
    if (!IsIconHeld()) RemoveTouchEventListener();
    if (SceneObject* panel = m_panel.Get()) {
        TweenService::Kill(m_slideTween);
        TweenService::KillTarget(panel, TweenService::Property::AnchoredPosition);
        m_slideTween = SceneTweens::AnchorPos(*panel, {-PanelWidth() / 2, panel->AnchoredPosition().y}, kSlideSeconds,
                                              Ease::OutSine, [] { HideContentPanel(); });
    }
    // The panel counts as closed from here on, although its node stays active until the slide ends
    // in HideContentPanel.
    isOpen = false;
    MainScene::UnLockArea(kModule);
    ChatPanel::SetButtonShow(true);
    isStartOpen = false;
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) < 3) TutorialUIArrow::HideObj();
}

void HideContentPanel() { PageNodes::SetActive(m_panel.Get(), false); }

// Leaves no tab chosen, so the next opening starts at the first tab, or at the tab of the product
// placed last.
void RefreshTabInfo() {
    SetFocus(goCurTab.Get(), false);
    goCurTab = ObjectRef();
}

void SetButtonShow(bool show) {
    m_buttonShown = show;
    PageNodes::SetActive(m_switch.Get(), show);
}

bool IsButtonShown() { return m_buttonShown; }

void TabItemClick(SceneObject* tab) {
    if (!tab) return;
    SceneObject* current = goCurTab.Get();
    if (current == tab) return;
    // During the tutorial a first tab may be chosen, but not changed for another; that attempt
    // only shows the hint. This holds for SlideTarget too, which switches tabs through this
    // function.
    if (current && !UserInfo::IsTutorialEnd()) {
        GuideToast(*tab, {0, 80});
        return;
    }
    SetFocus(current, false);
    goCurTab = ObjectRef(tab);
    SetFocus(tab, true);
    RefreshTab(tab);
}

void RefreshTab(SceneObject* tab) {
    if (!tab) return;
    // The rows are about to show other products, so a pulse must not stay on an icon that is
    // reused.
    RestTarget();
    curOperType = tab->Name();
    if (curOperType == "Decorates") {
        // The decoration list is lower, 530 against 600, and is the one shown together with the
        // page carousel.
        SetListArea(530);
        ShowDecorateTypeProduct();
    } else {
        const TabRow* row = nullptr;
        for (const TabRow& t : kTabs)
            if (curOperType == t.name) row = &t;
        if (!row) {
            logWarn("ShopPanel: no list for the tab \"" + curOperType + "\"");
            return;
        }
        SetListArea(600);
        SetTitle(row->title);
        curProductInfos = BuildingList(row->kind);
        PageNodes::SetActive(m_carousel.Get(), false);
        LayOutList();
    }
    // Can lead back through SlideTarget to this tab, but TabItemClick then finds it current and
    // does not refresh it again.
    if (isStartOpen && GetTotalUnLock() > 0) ClearUnLockInfo(curOperType, true);
}

void SlideTarget(int64_t id, bool isShowEffect) {
    targetId = 0;
    const TabRow* found = nullptr;
    int j = 0;
    for (const TabRow& t : kTabs) {
        // Decorations are searched on page 1 only. Both builders leave out entries without a
        // record, so info is read unchecked below.
        const std::vector<ShopEntry> list = t.kind == DataKind::Decorate ? DecorateList(1) : BuildingList(t.kind);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].info->id == id) {
                found = &t;
                // Counted from 1, so the product's index in curProductInfos is j - 1.
                j = static_cast<int>(i) + 1;
                break;
            }
        if (found) break;
    }
    // A product found in no list sends the current list to its top; the panel is not opened for
    // it.
    if (!found) {
        SetContent({0, 0});
        return;
    }
    if (!isOpen) ShopSwtich(m_switch.Get());
    // Set after the opening, because OpenShopPanel may run this function for the product placed
    // last, and that call resets targetId to 0.
    if (isShowEffect) targetId = id;
    const bool decoration = found->kind == DataKind::Decorate;
    const int pageBefore = curDecorateType;
    if (decoration) {
        curDecorateType = 1;
        DrawCarousel();
    }
    SceneObject* tab = TabNode(found->name);
    // Noted before the click: for a tab that is current already TabItemClick redraws nothing, so a
    // change of decoration page has to be drawn separately.
    const bool wasCurrent = tab && goCurTab.Get() == tab;
    TabItemClick(tab);
    if (decoration && wasCurrent && pageBefore != 1) ShowDecorateTypeProduct();

    // The product's row, when it is in view already, is drawn again now (and pulses).
    if (InfinityGridLayoutGroup* g = Grid(); g && targetId != 0 && j - 1 < static_cast<int>(curProductInfos.size()))
        if (SceneObject* row = g->RowFor(j - 1); row && curProductInfos[static_cast<std::size_t>(j - 1)].info->id == id)
            SetItemInfo(row, curProductInfos[static_cast<std::size_t>(j - 1)]);

    const float shown = decoration ? 500.0f : 698.0f;
    // One row beyond the product is counted in. For a building, j = 3 gives 660, which fits into
    // 698, and the list goes to the top; j = 4 gives 825 and scrolls by 127. For a decoration, j =
    // 3 gives 660 against 500 and scrolls by 160.
    const float h = static_cast<float>(j + 1) * kRowHeight;
    SceneObject* content = m_content.Get();
    if (h > shown && content) {
        KillScroll();
        m_scrollTween = SceneTweens::AnchorPos(*content, {0, h - shown}, kScrollSeconds, TweenService::kDefaultEase,
                                               [] { CoroutineRunner::Start(&kTasks, RestScroll()); });
    } else {
        SetContent({0, 0});
    }
}

// ---- badges -------------------------------------------------------------------------------------

void AddUpgradeUnLockInfo(int64_t id, int64_t count) {
    log("ShopPanel.AddUpgradeUnLockInfo(" + std::to_string(id) + ", " + std::to_string(count) + ")");
    const BuildingRecord* r = BuildingInfo::GetItemInfoById(id);
    // An unknown id, or one whose kind has no tab, adds to no badge.
    const TabRow* tab = r ? TabOf(r->kind) : nullptr;
    if (tab)
        for (std::size_t i = 0; i < unLockTable.size(); ++i) {
            UnlockRecord& rec = unLockTable[i];
            if (rec.name != tab->name) continue;
            rec.count += count;
            // The first product unlocked is kept as the one to scroll to: adding id 7 with 1 and
            // then id 9 with 2 leaves a count of 3 and item 7.
            if (rec.itemId == 0) rec.itemId = id;
            DrawBadge(i);
        }
    SetTotalUnLockShow();
}

void ClearUnLockInfo(std::string_view tabName, bool isScroll) {
    int64_t had = 0, taken = 0;
    for (std::size_t i = 0; i < unLockTable.size(); ++i) {
        UnlockRecord& rec = unLockTable[i];
        if (rec.name != tabName) continue;
        // Read out and zeroed before SlideTarget runs, since that can refresh a tab and come back
        // here; by then this tab has nothing left to clear.
        had = rec.count;
        taken = rec.itemId;
        rec.count = 0;
        rec.itemId = 0;
        DrawBadge(i);
    }
    SetTotalUnLockShow();
    if (had > 0 && taken != 0 && isScroll)
        SlideTarget(taken, true);
    else
        RestTarget();
}

void SetTotalUnLockShow() {
    const int64_t total = GetTotalUnLock();
    PageNodes::SetActive(m_totalBadge.Get(), total > 0);
    // With no unlocks left, isStartOpen goes off and RefreshTab stops looking for badges to clear
    // until the next opening.
    if (total > 0)
        PageNodes::SetText(m_totalCount.Get(), std::to_string(total));
    else
        isStartOpen = false;
}

int64_t GetTotalUnLock() {
    int64_t total = 0;
    for (const UnlockRecord& r : unLockTable) total += r.count;
    return total;
}

// ---- the guide's arrow ----------------------------------------------------------------------------

Coroutine TutorialStatusUpdate() {
    while (!m_isLoadEnd) co_await WaitSeconds(0.1);
    // From step 2 on the shop needs no arrow.
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) >= 2) co_return;
    // A closed panel gets the arrow on the switch button; in an open one it moves on to the first
    // product.
    if (!isOpen) {
        if (SceneObject* b = m_switch.Get()) TutorialUIArrow::ShowArrow(b->WorldPosition(), {78, 230});
    } else {
        TutorialUIArrow::HideObj();
        CoroutineRunner::Start(&kTasks, DelayShowTutorialArrow());
    }
}

Coroutine DelayShowTutorialArrow() {
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) >= 2) co_return;
    // Longer than the 0.2 second slide, so the icon's position is read once the panel has come to
    // rest.
    co_await WaitSeconds(0.5);
    SceneObject* row = GetProductItem(1);
    SceneObject* icon = row ? row->Find("Icon") : nullptr;
    if (icon) TutorialUIArrow::ShowArrow(icon->WorldPosition(), {0, 100});
}

// ---- decoration pages --------------------------------------------------------------------------

void DecorateTypeMoveClick(SceneObject* button) {
    if (!button) return;
    // Any button with another name counts as the right arrow.
    const bool left = button->Name() == "LeftMoveBtn";
    if (left)
        curDecorateType = curDecorateType == 0 ? decorateTypeAmount : curDecorateType - 1;
    else
        curDecorateType = curDecorateType == decorateTypeAmount ? 0 : curDecorateType + 1;
    // Called after the page number has changed, because the new icons are worked out from it.
    DecorateGroupMove(left);
    ShowDecorateTypeProduct();
}

void DecorateGroupMove(bool isLeft) {
    // Rotating needs all four icons; with fewer, they are redrawn in place without a slide.
    if (m_slots.size() < 4) {
        DrawCarousel();
        return;
    }
    // The left arrow moves every icon one slot to the right; the one leaving the right end
    // comes back at the left end (and the other way round for the right arrow).
    if (isLeft)
        std::rotate(m_slots.rbegin(), m_slots.rbegin() + 1, m_slots.rend());
    else
        std::rotate(m_slots.begin(), m_slots.begin() + 1, m_slots.end());
    // With icons A B C D, the left arrow gives D A B C and D is the one wrapped, now in slot 0;
    // the right arrow gives B C D A with A wrapped into slot 3.
    const std::size_t wrapped = isLeft ? 0 : 3;
    for (std::size_t i = 0; i < 4; ++i) {
        SceneObject* s = m_slots[i].Get();
        if (!s || !s->HasRect()) continue;
        // On quick presses the earlier slide stops here and the new one starts from wherever the
        // icon is.
        TweenService::KillTarget(s);
        const bool centre = i == 1;
        const Vec2 size = centre ? Vec2{94, 94} : Vec2{70, 70};
        const Vec2 at{kSlotX[i], s->AnchoredPosition().y};
        Image* img = s->GetComponent<Image>();
        // Placed at once: a slide from one end to the other would cross the whole carousel.
        if (i == wrapped) {
            s->SetAnchoredPosition(at);
            s->SetSizeDelta(size);
            if (img) img->color.a = 0.64f;
            continue;
        }
        SceneTweens::AnchorPos(*s, at, kCarouselSeconds, Ease::OutSine);
        SceneTweens::Size(*s, size, kCarouselSeconds, Ease::OutSine);
        if (img) {
            Color c = img->color;
            c.a = centre ? 1.0f : 0.64f;
            SceneTweens::Colour(*s, c, kCarouselSeconds, Ease::OutSine);
        }
    }
    // Going left from page 2 to page 1, slots 0 to 2 receive the icons 21040, 21041 and 21042.
    const int prev = curDecorateType == 0 ? decorateTypeAmount : curDecorateType - 1;
    const int next = curDecorateType == decorateTypeAmount ? 0 : curDecorateType + 1;
    PageNodes::SetIcon(m_slots[0].Get(), kPageIconBase + prev);
    PageNodes::SetIcon(m_slots[1].Get(), kPageIconBase + curDecorateType);
    PageNodes::SetIcon(m_slots[2].Get(), kPageIconBase + next);
}

void ShowDecorateTypeProduct() {
    PageNodes::SetActive(m_carousel.Get(), true);
    curProductInfos = GetShowDecorateList();
    LayOutList();
}

std::vector<ShopEntry> GetShowDecorateList() {
    // Keeps the page within kPageTitles.
    const int page = std::clamp(curDecorateType, 0, decorateTypeAmount);
    SetTitle(kPageTitles[page]);
    return DecorateList(page);
}

// ---- rows ------------------------------------------------------------------------------------------

int64_t AllowedCount(const BuildingRecord& record, int64_t level) {
    int64_t allowed = 0;
    for (const OpenCount& step : record.open_count) {
        // Relies on the steps being in ascending level order. With steps of 1 from level 3, 2 from
        // level 8 and 4 from level 15, level 10 allows 2 and level 2 allows 0.
        if (step.openlv > level) break;
        allowed = step.opencount;
    }
    return allowed;
}

void UpdateCallback(SceneObject&, int index, SceneObject& row) {
    if (index >= 0 && static_cast<std::size_t>(index) < curProductInfos.size())
        SetItemInfo(&row, curProductInfos[static_cast<std::size_t>(index)]);
    // Checked after the row is drawn, so the first row update after the rest time ends the pulse.
    if (isRest) {
        RestTarget();
        isRest = false;
    }
}

void SetItemInfo(SceneObject* row, const ShopEntry& entry) {
    const BuildingRecord* r = entry.info;
    if (!row || !r) return;
    row->SetName(std::to_string(r->id));
    PageNodes::SetText(row->Find("Name"), StringConfig::GetStringByKey(r->name));
    SceneObject* price = row->Find("Price");
    SceneObject* count = row->Find("Count");
    SceneObject* stock = row->Find("Stock");
    SceneObject* icon = row->Find("Icon");
    DragButton* drag = icon ? icon->GetComponent<DragButton>() : nullptr;
    // Rows are reused, so whatever the previous product left visible must be set again; the price
    // stays hidden unless a branch below shows it.
    PageNodes::SetActive(price, false);
    const int64_t level = UserInfo::GetLevel();
    // The first step gives the unlock level; a product without steps is available from the start.
    const int64_t unlock = r->open_count.empty() ? 0 : r->open_count.front().openlv;
    if (level < unlock) {
        PageNodes::SetText(row->Find("Desc"), StringConfig::ReplaceAll(StringConfig::GetStringByKey("store_item_unlock_tips"),
                                                                       "{1}", std::to_string(unlock)));
        // Takes away the press handler that a product shown earlier in this row may have left, so
        // a locked one cannot be dragged.
        if (drag) drag->AddPointDownListener(nullptr);
        PageNodes::SetGrey(icon, true);
        PageNodes::SetActive(count, false);
        PageNodes::SetActive(stock, false);
    } else {
        PageNodes::SetText(row->Find("Desc"), StringConfig::GetStringByKey(r->desc));
        const FarmData* farm = UserInfo::GetFarmData();
        const int64_t own = farm ? UserInfo::GetBuildingAmout(*farm, r->id) : 0;
        const int64_t allowed = AllowedCount(*r, level);
        Text* countText = count ? count->GetComponent<Text>() : nullptr;
        PageNodes::SetGrey(icon, false);
        // With a limit of 3, owning 2 keeps the product draggable, while owning 3 greys the count
        // and removes the handler. A limit of 0 means no limit, and the count is then hidden.
        if (own < allowed || allowed == 0) {
            if (countText) countText->color = Color::White();
            if (drag) drag->AddPointDownListener(&ItemSelected);
            if (r->consume && price) {
                price->SetActive(true);
                for (std::size_t i = 0; i < price->ChildCount(); ++i) {
                    SceneObject* slot = price->Child(i);
                    // Price slots past the last cost entry are hidden, since the previous product
                    // may have had more of them.
                    const bool used = i < r->consume->size();
                    slot->SetActive(used);
                    if (!used) continue;
                    const ConsumeEntry& c = (*r->consume)[i];
                    PageNodes::SetIcon(slot->Find("Icon"), c.itemid);
                    PageNodes::SetText(slot->Find("Text"), std::to_string(c.count));
                }
            }
        } else {
            if (countText) countText->color = kGreyCount;
            if (drag) drag->AddPointDownListener(nullptr);
        }
        PageNodes::SetActive(count, allowed != 0);
        if (allowed != 0) PageNodes::SetText(count, std::to_string(own) + "/" + std::to_string(allowed));
        // The stock is read from the own record held now: going home decodes it anew.
        const DecorateEntry* held = curOperType == "Decorates" && entry.decoration ? DecorateEntryOf(*r) : nullptr;
        const bool stocked = held && held->amount > 0;
        PageNodes::SetActive(stock, stocked);
        if (stocked) {
            PageNodes::SetText(stock ? stock->Find("Text") : nullptr, std::to_string(held->amount));
            // A decoration in stock shows its amount in place of the price, which the branch above
            // may have switched on.
            PageNodes::SetActive(price, false);
        }
    }
    PageNodes::SetIcon(icon, r->id);
    if (targetId != 0 && targetId == r->id) {
        StartPulse(icon);
        // Cleared once the pulse has started, so drawing the row again does not restart it.
        targetId = 0;
    }
}

void RestTarget() {
    TweenService::Kill(m_pulseScale, true);
    TweenService::Kill(m_pulseColour, true);
    m_pulseScale = m_pulseColour = 0;
    if (SceneObject* icon = m_pulseIcon.Get()) {
        // Set outright, so the icon ends at full size and white wherever the pulse was stopped.
        icon->SetLocalScale(Vec3::One());
        if (Image* img = icon->GetComponent<Image>()) img->color = Color::White();
    }
    m_pulseIcon = ObjectRef();
}

Coroutine RestScroll() {
    co_await WaitSeconds(kRestScrollSeconds);
    // Raises the flag only; the pulse itself ends at the next row update.
    isRest = true;
}

SceneObject* GetProductItem(int n) {
    SceneObject* content = m_content.Get();
    // The number n counts from 1.
    if (!content || content->ChildCount() == 0 || n < 1) return nullptr;
    if (static_cast<std::size_t>(n) <= content->ChildCount()) {
        SceneObject* row = content->Child(static_cast<std::size_t>(n) - 1);
        row->SetActive(true);
        return row;
    }
    // For a number beyond the existing rows, a copy of the first row is added to the list and
    // returned, so such a call changes the scene.
    SceneObject& copy = SceneGraph::Clone(*content->Child(0), content);
    copy.SetActive(true);
    copy.SetLocalScale(Vec3::One());
    copy.SetLocalPosition({});
    return &copy;
}

// ---- reading the state --------------------------------------------------------------------------

std::string GetCurTabName() { return goCurTab.Get() ? goCurTab.Get()->Name() : std::string(); }
// Can still name a tab after RefreshTabInfo, when GetCurTabName is already empty.
std::string GetCurOperType() { return curOperType; }
int GetCurDecorateType() { return curDecorateType; }
// Refers to the live list, which is replaced when another tab or decoration page is shown; copy it
// to keep it longer.
const std::vector<ShopEntry>& GetCurProductInfos() { return curProductInfos; }
int64_t GetLateSelectItemId() { return lateSelectItemId; }
int64_t GetTargetId() { return targetId; }
bool IsStartOpen() { return isStartOpen; }
const std::vector<UnlockRecord>& GetUnLockTable() { return unLockTable; }
// Null while no icon pulses.
SceneObject* GetPulsingIcon() { return m_pulseIcon.Get(); }

}  // namespace ShopPanel
