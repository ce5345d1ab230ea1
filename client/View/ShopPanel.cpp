#include "View/ShopPanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "Common/functions.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Model/AnimalModel.h"
#include "Model/DecorateModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/ChatPanel.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/TutorialUIArrow.h"
#include "platform/GestureService.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/TouchManager.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace ShopPanel {
namespace {

using std::int64_t;
using Ease = TweenService::Ease;

constexpr std::string_view kModule = "ShopPanel";
constexpr double kSlideSeconds = 0.2;
constexpr double kScrollSeconds = 0.5;
constexpr double kRestScrollSeconds = 0.4;
constexpr double kPulseSeconds = 0.3;
constexpr double kCarouselSeconds = 0.1;
constexpr float kRowHeight = 165;
constexpr int kPageIconBase = 21040;
constexpr int64_t kGuideField = 2101001;
constexpr float kLeavePanel = 30;  // pixels to the right before a drag leaves the panel
const Color kGreyCount{0.6f, 0.6f, 0.6f, 1};
const char* const kGuideSlotRefusal = "请摆放到指定位置";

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
const char* const kPageTitles[] = {"store_title_decorate_storage",   "store_title_decorate",
                                   "store_title_decorate_building",  "store_title_decorate_nature",
                                   "store_title_decorate_fence_path", "store_title_decorate_ornaments"};

// The carousel's four slots: left, centre, right and one beyond the right, outside the view.
const float kSlotX[4] = {-100, 0, 100, 190};

// ---- module state --------------------------------------------------------------------------
ObjectRef m_holder, m_switch, m_totalBadge, m_totalCount, m_panel, m_tabRoot, m_title, m_list, m_content, m_carousel;
std::vector<ObjectRef> m_tabs;
std::vector<ObjectRef> m_slots;  // in slot order
std::vector<UnlockRecord> unLockTable;
std::vector<ObjectRef> m_tabBadges;
bool m_isLoadEnd = false;
bool isOpen = false;
bool m_buttonShown = true;
ObjectRef goCurTab;
std::string curOperType;
std::vector<ShopEntry> curProductInfos;
int curDecorateType = 1;
int64_t lateSelectItemId = 0;
bool isPlace = false;
bool isStartOpen = true;
int64_t targetId = 0;
bool isRest = false;
ObjectRef m_pulseIcon;
TweenService::TweenId m_pulseScale = 0, m_pulseColour = 0, m_scrollTween = 0, m_slideTween = 0;
int m_touchRegistrations = 0;

// drag state
ObjectRef selectProduct;
// The product whose icon was pressed, read from its row at the press: the list may scroll under
// the held finger and give that row object to another product.
std::optional<int64_t> m_pressedId;
bool isDragging = false;
Vec2 startPosition;
std::optional<Vec2> curContentPosition;
bool isOutOfPanel = false;
ObjectRef m_tDragProduct;
int64_t selectItemId = 0;
int moveStyle = 1;
std::optional<CellCoord> curDragModelCell;
std::optional<CellCoord> m_lastCheckedCell;  // the cell the validity was last computed for
int64_t refreshProduct = 0;  // the dragged product, whose row is redrawn after its placement

const char kTasks = 0;

SceneObject* Node(std::string_view path) { return PageNodes::Find(m_holder.Get(), path, kModule); }

std::optional<int64_t> ParseId(std::string_view text) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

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

void LayOutList() {
    if (InfinityGridLayoutGroup* g = Grid())
        g->SetGroupInfo(static_cast<int>(curProductInfos.size()), 3, 5, m_list.Get(), m_content.Get(), m_content.Get());
}

void SetTitle(const char* key) { PageNodes::SetText(m_title.Get(), StringConfig::GetStringByKey(key)); }

void SetFocus(SceneObject* tab, bool on) { PageNodes::SetActive(tab ? tab->Find("Focus") : nullptr, on); }

void DrawBadge(std::size_t i) {
    SceneObject* badge = i < m_tabBadges.size() ? m_tabBadges[i].Get() : nullptr;
    if (!badge) return;
    badge->SetActive(unLockTable[i].count > 0);
    PageNodes::SetText(badge->Find("Count"), std::to_string(unLockTable[i].count));
}

// The carousel's icons around the current page, without a slide.
void DrawCarousel() {
    const int prev = curDecorateType == 0 ? decorateTypeAmount : curDecorateType - 1;
    const int next = curDecorateType == decorateTypeAmount ? 0 : curDecorateType + 1;
    const int pages[3] = {prev, curDecorateType, next};
    for (std::size_t i = 0; i < m_slots.size() && i < 4; ++i) {
        SceneObject* s = m_slots[i].Get();
        if (!s) continue;
        TweenService::KillTarget(s);
        const bool centre = i == 1;
        if (s->HasRect()) {
            s->SetAnchoredPosition({kSlotX[i], s->AnchoredPosition().y});
            s->SetSizeDelta(centre ? Vec2{94, 94} : Vec2{70, 70});
        }
        if (Image* img = s->GetComponent<Image>()) img->color.a = centre ? 1.0f : 0.64f;
        if (i < 3) PageNodes::SetIcon(s, kPageIconBase + pages[i]);
    }
}

void KillScroll() {
    TweenService::Kill(m_scrollTween);
    m_scrollTween = 0;
}

void SetContent(Vec2 position) {
    KillScroll();
    if (SceneObject* c = m_content.Get()) {
        c->SetAnchoredPosition(position);
        if (InfinityGridLayoutGroup* g = Grid()) g->Follow();
    }
}

void StartPulse(SceneObject* icon) {
    RestTarget();
    if (!icon) return;
    m_pulseIcon = ObjectRef(icon);
    TweenService::TweenOptions loop;
    loop.ease = Ease::OutSine;
    loop.yoyo = true;
    m_pulseScale = TweenService::To(SceneTweens::ScaleOf(*icon), {1.05f, 1.05f, 1}, kPulseSeconds, loop);
    m_pulseColour = TweenService::To(SceneTweens::ColorOf(*icon), {1, 1, 1, 0.85f}, kPulseSeconds, loop);
}

// ---- drag helpers ------------------------------------------------------------------------------

void PlaceAt(SceneObject* obj, Vec2 mapPos) {
    if (!obj) return;
    if (obj->HasRect())
        obj->SetAnchoredPosition(mapPos);
    else
        obj->SetLocalPosition({mapPos.x, mapPos.y, obj->LocalPosition().z});
}

Vec2 CellCentre(CellCoord c, Vec2 fallback) { return MapCtrl::GetPosByCellCoord(c.x, c.y).value_or(fallback); }

MapRect RectAt(CellCoord cell, const BuildingRecord& r) { return MapRect::New(cell.x, cell.y, r.width, r.height); }

// The whole footprint lies on the grid.
bool OnGrid(const MapRect& r) {
    return r.width > 0 && r.height > 0 && MapCtrl::IsOnGrid(r.x, r.y) && MapCtrl::IsOnGrid(r.left, r.top);
}

bool IsFence(const BuildingRecord& r) { return r.kind == DataKind::Decorate && r.connect_type == 1; }
bool IsWater(const BuildingRecord& r) { return r.kind == DataKind::Decorate && r.connect_type == 2; }

void TakeBackJoins(const BuildingRecord& r, SceneObject* preview) {
    if (IsFence(r)) ProcessDecorateWall(nullptr, r.id, curDragModelCell, std::nullopt);
    if (IsWater(r)) ProcessDecorateWater(preview, r.id, curDragModelCell, std::nullopt);
}

DecorateEntry* DecorateEntryOf(const BuildingRecord& r) {
    return r.kind == DataKind::Decorate ? UserInfo::GetDecorateDataByTypeId(r.page, r.id) : nullptr;
}

bool HasStock(const BuildingRecord& r) {
    const DecorateEntry* e = DecorateEntryOf(r);
    return e && e->amount > 0;
}

ConsumeList Missing(const BuildingRecord& r) {
    if (HasStock(r)) return {};
    return CommonUtils::CheckConsumeEnough(r.consume).value_or(ConsumeList{});
}

// Pays for a land object: a decoration from stock is free; every decoration records the
// placement (a piece less in stock, or a purchase more and the next price).
void PayLand(const BuildingRecord& r) {
    if (r.kind == DataKind::Decorate) {
        if (!HasStock(r)) CommonUtils::DeductionConsume(r.consume);
        UserInfo::DecoratePurchases(r.page, r.id);
        return;
    }
    CommonUtils::DeductionConsume(r.consume);
}

bool IsPen(const BaseModel* m) {
    for (const BaseModel* p : ModelCtrl::GetList(ModelCtrl::List::Habitat))
        if (p == m) return true;
    return false;
}

// Why an animal may not go into that pen: none, the wrong kind, full, or not confirmed yet.
bool PenRefuses(const BuildingRecord& animal, BaseModel* pen) {
    if (!pen || !IsPen(pen) || !pen->info || pen->id != animal.v1_id) return true;
    const auto* habitat = static_cast<HabitatModel*>(pen);
    if (static_cast<int64_t>(habitat->GetDependModels().size()) >= pen->info->slot_min) return true;
    if (pen->objId == 0) {
        logWarn("ShopPanel: the pen at (" + std::to_string(pen->rect.x) + ", " + std::to_string(pen->rect.y) +
                ") is not confirmed by the server yet; the animal is not placed");
        return true;
    }
    return false;
}

void SceneToast(CellCoord cell, Vec2 fallback, std::string_view text) {
    MainScene::ShowSceneToast(CellCentre(cell, fallback), text);
}

SceneObject* NewObjectFor(const BuildingRecord& r) {
    SceneObject* o = PoolCtrl::GetPoolObject(r.model, MainScene::GetWorldContent());
    if (!o) {
        logWarn("ShopPanel: no pooled object \"" + r.model + "\" for " + std::to_string(r.id));
        return nullptr;
    }
    o->SetActive(true);
    o->SetName(std::to_string(r.id));
    return o;
}

// The buy pop-up for what the drop lacks; its callback places with the pending drop's record.
template <class CbData>
void OpenBuyPopUp(ConsumeList missing, CbData pending) {
    MaterialBuyData data;
    data.type = 2;
    data.materials = std::move(missing);
    data.cbdata = std::move(pending);
    data.callback = [](const std::any& d) {
        if (const auto* cb = std::any_cast<CbData>(&d)) {
            if constexpr (std::is_same_v<CbData, BuildingCbData>)
                BuildingCreateCB(*cb);
            else
                ParasiteCreateCB(*cb);
        }
    };
    data.cancelCb = &ConsumeBuyCancel;
    MaterialBuyWindow::Show(std::move(data));
}

void ReopenAfterPlacement() {
    OpenShopPanel();
    isPlace = false;
}

}  // namespace

// ---- set-up and the panel --------------------------------------------------------------------

void Load() {
    GestureHandlers h;
    h.On_TouchUp = &On_TouchUp;
    h.On_DragStart = &On_DragStart;
    h.On_Drag = &On_Drag;
    h.On_DragEnd = &On_DragEnd;
    TouchManager::DefineModule(std::string(kModule), std::move(h));
}

void Init(SceneObject* holder) {
    if (!holder) return;
    if (m_holder.Get() == holder && m_isLoadEnd) return;  // the HUD shown again: one set-up
    Load();
    m_holder = ObjectRef(holder);
    m_switch = ObjectRef(Node("SwitchButton"));
    UiFuncUtil::AddUIButtonOnclick(m_switch.Get(), [](SceneObject& b) { ShopSwtich(&b); });
    m_totalBadge = ObjectRef(Node("SwitchButton/UnlockCount"));
    m_totalCount = ObjectRef(Node("SwitchButton/UnlockCount/Count"));
    m_panel = ObjectRef(Node("ContentPanel"));
    m_tabRoot = ObjectRef(Node("ContentPanel/Tab"));
    m_tabs.clear();
    m_tabBadges.clear();
    unLockTable.clear();
    if (SceneObject* root = m_tabRoot.Get())
        for (std::size_t i = 0; i < root->ChildCount(); ++i) {
            SceneObject* tab = root->Child(i);
            m_tabs.emplace_back(tab);
            UiFuncUtil::AddUIButtonOnclick(tab, [](SceneObject& t) { TabItemClick(&t); });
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
    if (SceneObject* b = m_switch.Get()) b->SetActive(m_buttonShown);
    m_isLoadEnd = true;
}

bool IsLoaded() { return m_isLoadEnd; }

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
    TweenService::Kill(m_slideTween);
    TweenService::KillTarget(panel, TweenService::Property::AnchoredPosition);
    panel->SetActive(true);
    AddTouchEventListener();
    MainMenu::HideMainMenuUI();
    const Vec2 open{PanelWidth() / 2, panel->AnchoredPosition().y};
    m_slideTween = SceneTweens::AnchorPos(*panel, open, kSlideSeconds, Ease::OutCubic);
    isOpen = true;
    // The farm ignores touches from the screen's origin up to the panel's far corner as it will
    // stand, in device pixels.
    if (const auto drawn = PageNodes::ScreenRectAt(panel, open))
        MainScene::LockTouchArea(kModule, 0, 0, drawn->x + drawn->width, drawn->y + drawn->height);
    else
        logWarn("ShopPanel: the panel has no place on screen to lock");
    if (!isPlace) {
        if (lateSelectItemId > 0) {
            SlideTarget(lateSelectItemId, false);
        } else {
            if (!goCurTab.Get() && !m_tabs.empty()) {
                goCurTab = m_tabs.front();
                SetFocus(goCurTab.Get(), true);
            }
            RefreshTab(goCurTab.Get());
        }
    }
    isStartOpen = true;
    ChatPanel::SetButtonShow(false);
}

void CloseShopPanel() {
    if (!isOpen) return;
    if (!selectProduct.Get()) RemoveTouchEventListener();
    if (SceneObject* panel = m_panel.Get()) {
        TweenService::Kill(m_slideTween);
        TweenService::KillTarget(panel, TweenService::Property::AnchoredPosition);
        m_slideTween = SceneTweens::AnchorPos(*panel, {-PanelWidth() / 2, panel->AnchoredPosition().y}, kSlideSeconds,
                                              Ease::OutSine, [] { HideContentPanel(); });
    }
    isOpen = false;
    MainScene::UnLockArea(kModule);
    ChatPanel::SetButtonShow(true);
    isStartOpen = false;
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) < 3) TutorialUIArrow::HideObj();
}

void HideContentPanel() { PageNodes::SetActive(m_panel.Get(), false); }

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
    RestTarget();
    curOperType = tab->Name();
    if (curOperType == "Decorates") {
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
    if (isStartOpen && GetTotalUnLock() > 0) ClearUnLockInfo(curOperType, true);
}

void SlideTarget(int64_t id, bool isShowEffect) {
    targetId = 0;
    const TabRow* found = nullptr;
    int j = 0;
    for (const TabRow& t : kTabs) {
        const std::vector<ShopEntry> list = t.kind == DataKind::Decorate ? DecorateList(1) : BuildingList(t.kind);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].info->id == id) {
                found = &t;
                j = static_cast<int>(i) + 1;
                break;
            }
        if (found) break;
    }
    if (!found) {
        SetContent({0, 0});
        return;
    }
    if (!isOpen) ShopSwtich(m_switch.Get());
    if (isShowEffect) targetId = id;
    const bool decoration = found->kind == DataKind::Decorate;
    const int pageBefore = curDecorateType;
    if (decoration) {
        curDecorateType = 1;
        DrawCarousel();
    }
    SceneObject* tab = TabNode(found->name);
    const bool wasCurrent = tab && goCurTab.Get() == tab;
    TabItemClick(tab);
    if (decoration && wasCurrent && pageBefore != 1) ShowDecorateTypeProduct();

    // The product's row, when it is in view already, is drawn again now (and pulses).
    if (InfinityGridLayoutGroup* g = Grid(); g && targetId != 0 && j - 1 < static_cast<int>(curProductInfos.size()))
        if (SceneObject* row = g->RowFor(j - 1); row && curProductInfos[static_cast<std::size_t>(j - 1)].info->id == id)
            SetItemInfo(row, curProductInfos[static_cast<std::size_t>(j - 1)]);

    const float shown = decoration ? 500.0f : 698.0f;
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
    const TabRow* tab = r ? TabOf(r->kind) : nullptr;
    if (tab)
        for (std::size_t i = 0; i < unLockTable.size(); ++i) {
            UnlockRecord& rec = unLockTable[i];
            if (rec.name != tab->name) continue;
            rec.count += count;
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
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) >= 2) co_return;
    if (!isOpen) {
        if (SceneObject* b = m_switch.Get()) TutorialUIArrow::ShowArrow(b->WorldPosition(), {78, 230});
    } else {
        TutorialUIArrow::HideObj();
        CoroutineRunner::Start(&kTasks, DelayShowTutorialArrow());
    }
}

bool TutorialFieldDropAllowed(int64_t id, CellCoord cell) {
    if (id != kGuideField || UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) != 1 ||
        MainScene::IsOnAssignPos(cell))
        return true;
    SceneToast(cell, {}, kGuideSlotRefusal);
    return false;
}

Coroutine DelayShowTutorialArrow() {
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) >= 2) co_return;
    co_await WaitSeconds(0.5);
    SceneObject* row = GetProductItem(1);
    SceneObject* icon = row ? row->Find("Icon") : nullptr;
    if (icon) TutorialUIArrow::ShowArrow(icon->WorldPosition(), {0, 100});
}

// ---- decoration pages --------------------------------------------------------------------------

void DecorateTypeMoveClick(SceneObject* button) {
    if (!button) return;
    const bool left = button->Name() == "LeftMoveBtn";
    if (left)
        curDecorateType = curDecorateType == 0 ? decorateTypeAmount : curDecorateType - 1;
    else
        curDecorateType = curDecorateType == decorateTypeAmount ? 0 : curDecorateType + 1;
    DecorateGroupMove(left);
    ShowDecorateTypeProduct();
}

void DecorateGroupMove(bool isLeft) {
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
    const std::size_t wrapped = isLeft ? 0 : 3;
    for (std::size_t i = 0; i < 4; ++i) {
        SceneObject* s = m_slots[i].Get();
        if (!s || !s->HasRect()) continue;
        TweenService::KillTarget(s);
        const bool centre = i == 1;
        const Vec2 size = centre ? Vec2{94, 94} : Vec2{70, 70};
        const Vec2 at{kSlotX[i], s->AnchoredPosition().y};
        Image* img = s->GetComponent<Image>();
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
    const int page = std::clamp(curDecorateType, 0, decorateTypeAmount);
    SetTitle(kPageTitles[page]);
    return DecorateList(page);
}

// ---- rows ------------------------------------------------------------------------------------------

int64_t AllowedCount(const BuildingRecord& record, int64_t level) {
    int64_t allowed = 0;
    for (const OpenCount& step : record.open_count) {
        if (step.openlv > level) break;
        allowed = step.opencount;
    }
    return allowed;
}

void UpdateCallback(SceneObject&, int index, SceneObject& row) {
    if (index >= 0 && static_cast<std::size_t>(index) < curProductInfos.size())
        SetItemInfo(&row, curProductInfos[static_cast<std::size_t>(index)]);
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
    PageNodes::SetActive(price, false);
    const int64_t level = UserInfo::GetLevel();
    const int64_t unlock = r->open_count.empty() ? 0 : r->open_count.front().openlv;
    if (level < unlock) {
        PageNodes::SetText(row->Find("Desc"), StringConfig::ReplaceAll(StringConfig::GetStringByKey("store_item_unlock_tips"),
                                                                       "{1}", std::to_string(unlock)));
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
        if (own < allowed || allowed == 0) {
            if (countText) countText->color = Color::White();
            if (drag) drag->AddPointDownListener(&ItemSelected);
            if (r->consume && price) {
                price->SetActive(true);
                for (std::size_t i = 0; i < price->ChildCount(); ++i) {
                    SceneObject* slot = price->Child(i);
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
            PageNodes::SetActive(price, false);
        }
    }
    PageNodes::SetIcon(icon, r->id);
    if (targetId != 0 && targetId == r->id) {
        StartPulse(icon);
        targetId = 0;
    }
}

void RestTarget() {
    TweenService::Kill(m_pulseScale, true);
    TweenService::Kill(m_pulseColour, true);
    m_pulseScale = m_pulseColour = 0;
    if (SceneObject* icon = m_pulseIcon.Get()) {
        icon->SetLocalScale(Vec3::One());
        if (Image* img = icon->GetComponent<Image>()) img->color = Color::White();
    }
    m_pulseIcon = ObjectRef();
}

Coroutine RestScroll() {
    co_await WaitSeconds(kRestScrollSeconds);
    isRest = true;
}

SceneObject* GetProductItem(int n) {
    SceneObject* content = m_content.Get();
    if (!content || content->ChildCount() == 0 || n < 1) return nullptr;
    if (static_cast<std::size_t>(n) <= content->ChildCount()) {
        SceneObject* row = content->Child(static_cast<std::size_t>(n) - 1);
        row->SetActive(true);
        return row;
    }
    SceneObject& copy = SceneGraph::Clone(*content->Child(0), content);
    copy.SetActive(true);
    copy.SetLocalScale(Vec3::One());
    copy.SetLocalPosition({});
    return &copy;
}

// ---- drag to place ---------------------------------------------------------------------------

void AddTouchEventListener() {
    if (m_touchRegistrations > 0) return;
    TouchManager::addTouchEventListener(kModule);
    TouchManager::add2FingersEventListener(kModule);
    m_touchRegistrations = 1;
}

void RemoveTouchEventListener() {
    if (m_touchRegistrations == 0) return;
    TouchManager::removeTouchEventListener(kModule);
    TouchManager::remove2FingersEventListener(kModule);
    m_touchRegistrations = 0;
}

bool IsDragging() { return isDragging; }

void ItemSelected(SceneObject& icon) {
    selectProduct = ObjectRef(&icon);
    const SceneObject* row = icon.Parent();
    m_pressedId = row ? ParseId(row->Name()) : std::nullopt;
    MainScene::LockMap(true);
}

void On_TouchUp(const Gesture&) {
    if (SceneObject* icon = selectProduct.Get()) icon->SetActive(true);
    selectProduct = ObjectRef();
    m_pressedId.reset();
    MainScene::LockMap(false);
}

void On_DragStart(const Gesture& g) {
    if (!selectProduct.Get()) return;
    SceneObject* content = m_content.Get();
    curContentPosition = content ? std::optional<Vec2>(content->AnchoredPosition()) : std::nullopt;
    startPosition = g.position;
    isDragging = true;
    isOutOfPanel = false;
    curDragModelCell.reset();
    m_lastCheckedCell.reset();
}

void On_Drag(const Gesture& g) {
    SceneObject* icon = selectProduct.Get();
    if (!icon) return;
    if (!isOutOfPanel) {
        const float dx = g.position.x - startPosition.x, dy = g.position.y - startPosition.y;
        if (dx < kLeavePanel || dx < std::abs(dy)) return;
        // The first step out of the panel: the panel goes and the preview comes.
        isPlace = isOutOfPanel = true;
        CloseShopPanel();
        ClearUnLockInfo(curOperType, false);
        icon->SetActive(false);
        const BuildingRecord* r = m_pressedId ? BuildingInfo::GetItemInfoById(*m_pressedId) : nullptr;
        if (!r) {
            logWarn("ShopPanel: the dragged product " + (m_pressedId ? std::to_string(*m_pressedId) : std::string("(none)")) +
                    " names no product");
            return;
        }
        selectItemId = r->id;
        SceneObject* preview = PoolCtrl::GetPoolObject(r->model, MainScene::GetWorldContent());
        if (!preview) {
            logWarn("ShopPanel: no pooled object \"" + r->model + "\" for " + std::to_string(r->id));
            return;
        }
        if (r->kind == DataKind::Animal)
            for (std::size_t i = 0; i < preview->ChildCount(); ++i)
                preview->Child(i)->SetActive(preview->Child(i)->Name() == "model_1");
        preview->SetActive(true);
        preview->SetName(std::to_string(r->id));
        m_tDragProduct = ObjectRef(preview);
        moveStyle = r->kind == DataKind::Animal ? 2 : 1;
        ModelCtrl::PlayModelDraggingAnim(preview, nullptr);
    }
    SceneObject* preview = m_tDragProduct.Get();
    const BuildingRecord* r = preview ? BuildingInfo::GetItemInfoById(selectItemId) : nullptr;
    if (!r) return;
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(g.position);
    if (!point) return;
    MainScene::CameraMoveByDrag(g.position);
    const CellCoord cell = MapCtrl::GetClosestCellCoord(*point);
    if (moveStyle == 1) {
        const MapRect rect = RectAt(cell, *r);
        if (!OnGrid(rect)) {  // off the grid: the preview stays at its last cell
            ModelCtrl::SetDraggingLandAvailable(false);
            m_lastCheckedCell.reset();
            return;
        }
        if (m_lastCheckedCell && *m_lastCheckedCell == cell) return;  // the same cell: nothing changes
        PlaceAt(preview, CellCentre(cell, *point));
        if (IsFence(*r)) ProcessDecorateWall(preview, r->id, curDragModelCell, cell);
        if (IsWater(*r)) ProcessDecorateWater(preview, r->id, curDragModelCell, cell);
        curDragModelCell = cell;
        m_lastCheckedCell = cell;
        ModelCtrl::SetDraggingLandAvailable(ModelCtrl::CheckMoveLandAvailable(rect, nullptr));
    } else {
        PlaceAt(preview, *point);
        if (m_lastCheckedCell && *m_lastCheckedCell == cell) return;
        m_lastCheckedCell = cell;
        const BaseModel* pen = ModelCtrl::FindModelByCellAndType(RectAt(cell, *r), ModelType::Habitat);
        ModelCtrl::SetDraggingLandAvailable(pen && pen->id == r->v1_id);
    }
}

void On_DragEnd(const Gesture& g) {
    isDragging = false;
    if (SceneObject* icon = selectProduct.Get()) {
        icon->SetActive(true);
        refreshProduct = m_pressedId.value_or(0);
    }
    selectProduct = ObjectRef();
    m_pressedId.reset();
    bool rerunGuide = false;
    if (SceneObject* preview = m_tDragProduct.Get()) {
        const std::optional<int64_t> id = ParseId(preview->Name());
        const BuildingRecord* r = id ? BuildingInfo::GetItemInfoById(*id) : nullptr;
        const CellCoord cell = MainScene::GetCellPosByScreenPos(g.position);
        const Vec2 at = MainScene::GetMapPosByScreenPos(g.position).value_or(Vec2{});
        bool placed = false, popUp = false;
        if (!r) {
            logWarn("ShopPanel: the carried object \"" + preview->Name() + "\" names no product");
        } else if (r->kind != DataKind::Animal) {
            const MapRect rect = RectAt(cell, *r);
            if (!OnGrid(rect) || !ModelCtrl::CheckLandAvailable(rect)) {
                TakeBackJoins(*r, preview);
                SceneToast(cell, at, StringConfig::GetStringByKey("scene_land_occupied"));
            } else if (ConsumeList missing = Missing(*r); !missing.empty()) {
                OpenBuyPopUp(std::move(missing), BuildingCbData{r, rect, curDragModelCell});
                popUp = true;
                TakeBackJoins(*r, preview);
            } else {
                rerunGuide = r->id == kGuideField && UserInfo::GetTutorialDataIndex(TutorialIndex::PlantField) == 1;
                if (TutorialFieldDropAllowed(r->id, cell)) {
                    PlaceAt(preview, CellCentre(cell, at));
                    BuildingCreate(preview, r, rect, TimerCtrl::GetCurTime());
                    placed = true;
                }
            }
        } else {
            BaseModel* pen = ModelCtrl::FindModelByCellAndType(MapRect::New(cell.x, cell.y, 1, 1), ModelType::Habitat);
            if (PenRefuses(*r, pen)) {
                SceneToast(cell, at, StringConfig::GetStringByKey("scene_land_animal_put_wrong"));
            } else if (ConsumeList missing = CommonUtils::CheckConsumeEnough(r->consume).value_or(ConsumeList{});
                       !missing.empty()) {
                OpenBuyPopUp(std::move(missing), ParasiteCbData{r->id, ModelCtrl::ModelRef(pen)});
                popUp = true;
            } else {
                PlaceAt(preview, CellCentre(cell, at));
                ParasiteCreate(r, preview, r->id, pen);
                placed = true;
            }
        }
        ModelCtrl::StopModelDraggingAnim();
        if (!placed) PoolCtrl::DespawnObject(preview, 0);
        m_tDragProduct = ObjectRef();
        if (!popUp) ReopenAfterPlacement();
        if (rerunGuide) CoroutineRunner::Start(&kTasks, MainScene::UpdateTutorialStatus());
        MainScene::LockMap(false);
    } else if (isOutOfPanel) {  // out of the panel without a preview (a row naming no product)
        ReopenAfterPlacement();
        MainScene::LockMap(false);
    }
    isOutOfPanel = false;
    if (curContentPosition) {
        SetContent(*curContentPosition);
        curContentPosition.reset();
    }
}

void BuildingCreate(SceneObject* object, const BuildingRecord* record, MapRect rect, int64_t buildTime) {
    if (!object || !record) return;
    const int64_t opIndex = UserInfo::GetOpIndex();
    const int64_t id = record->id;
    BaseModel* model = nullptr;
    SceneObject* standsOn = object;  // the object the new model stands on
    if (record->kind == DataKind::Mill && record->production_time > 0) {
        // A construction site until the workshop's building time has passed.
        SceneObject* site = PoolCtrl::GetPoolObject("BuildingCD", MainScene::GetWorldContent());
        standsOn = site;
        if (site) {
            site->SetActive(true);
            PageNodes::SetActive(site->Find("Building"), true);
            PageNodes::SetActive(site->Find("BuildingEnd"), false);
            PlaceAt(site, object->HasRect() ? object->AnchoredPosition()
                                            : Vec2{object->LocalPosition().x, object->LocalPosition().y});
            const float s = static_cast<float>(record->width) / 2;
            site->SetLocalScale({s, s, 1});
            site->SetName(std::to_string(id));
            model = ModelCtrl::CreateModel(site, id, rect, 0, opIndex, true, 0);
            if (auto* mill = dynamic_cast<MillModel*>(model)) mill->SetBuildTime(buildTime);
        } else {
            logWarn("ShopPanel: no construction site in the pools");
        }
        PoolCtrl::DespawnObject(object, 0);
        SoundCtrl::PlayMusic("sound_building");
    } else if (record->kind == DataKind::FruitTree) {
        model = FruitTreeModel::CreateFruitTreeModel(object, id, buildTime, 0, opIndex, rect.x, rect.y, nullptr, true,
                                                     false, true, 0, nullptr);
    } else {
        model = ModelCtrl::CreateModel(object, id, rect, 0, opIndex, true, 0);
    }
    if (!model) {
        logError("ShopPanel: " + std::to_string(id) + " could not be placed at (" + std::to_string(rect.x) + ", " +
                 std::to_string(rect.y) + ")");
        if (standsOn) PoolCtrl::DespawnObject(standsOn, 0);
        return;  // nothing stands: nothing is paid
    }
    PayLand(*record);
    if (FarmData* farm = UserInfo::GetFarmData()) UserInfo::IncreaseBuildingCount(*farm, id);
    switch (record->kind) {
        case DataKind::Mill: Network::PlaceWorkshopReq(opIndex, id, rect.x, rect.y); break;
        case DataKind::Habitat: Network::PlaceHabitatReq(opIndex, id, rect.x, rect.y); break;
        case DataKind::FruitTree: Network::PlantFruitTreeReq(opIndex, id, rect.x, rect.y); break;
        case DataKind::Decorate: Network::PlaceAdorningReq(opIndex, id, rect.x, rect.y); break;
        default: logWarn("ShopPanel: no place request for " + std::to_string(id)); break;
    }
    RefreshItemInfo();
}

void ParasiteCreate(const BuildingRecord* record, SceneObject* object, int64_t id, BaseModel* pen) {
    if (!record || !object || !pen || record->kind != DataKind::Animal) return;
    // The animal draws its own fresh operation index.
    AnimalModel* animal = AnimalModel::CreateAnimalModel(object, id, 0, 0, 0, pen->rect.x, pen->rect.y, false);
    if (!animal || !static_cast<HabitatModel*>(pen)->AddDependModel(animal, 0)) {
        logError("ShopPanel: the animal " + std::to_string(id) + " found no place in its pen");
        if (animal) ModelCtrl::RemoveModel(animal);
        PoolCtrl::DespawnObject(object, 0);
        return;  // nothing stands: nothing is paid
    }
    CommonUtils::DeductionConsume(record->consume);
    if (FarmData* farm = UserInfo::GetFarmData()) UserInfo::IncreaseBuildingCount(*farm, id);
    Network::PlantAnimalReq(animal->index, pen->objId, id);
    RefreshItemInfo();
}

void BuildingCreateCB(const BuildingCbData& data) {
    const BuildingRecord* r = data.info;
    if (r && !UserInfo::IsHomeFarm()) {  // the drop's land was on the own farm
        logWarn("ShopPanel: the bought " + std::to_string(r->id) + " is not placed on a visited farm");
        r = nullptr;
    }
    SceneObject* object = r ? NewObjectFor(*r) : nullptr;
    if (object) {
        PlaceAt(object, CellCentre({data.rect.x, data.rect.y}, {}));
        BuildingCreate(object, r, data.rect, TimerCtrl::GetCurTime());
        if (IsFence(*r)) ProcessDecorateWall(object, r->id, std::nullopt, data.cell);
        if (IsWater(*r)) ProcessDecorateWater(object, r->id, std::nullopt, data.cell);
    }
    ReopenAfterPlacement();
}

void ParasiteCreateCB(const ParasiteCbData& data) {
    const BuildingRecord* r = BuildingInfo::GetItemInfoById(data.itemid);
    BaseModel* pen = data.habitatModel.Get();
    if (r && !PenRefuses(*r, pen)) {
        if (SceneObject* object = NewObjectFor(*r)) ParasiteCreate(r, object, r->id, pen);
    } else {
        logWarn("ShopPanel: the bought animal " + std::to_string(data.itemid) + " has no pen to go into");
    }
    ReopenAfterPlacement();
}

void ConsumeBuyCancel() { ReopenAfterPlacement(); }

void RefreshItemInfo() {
    if (refreshProduct != 0 && !curOperType.empty()) {
        for (std::size_t i = 0; i < curProductInfos.size(); ++i) {
            const ShopEntry& e = curProductInfos[i];
            if (!e.info || e.info->id != refreshProduct) continue;
            // The row that shows the product now (rows move to other entries as the list scrolls).
            InfinityGridLayoutGroup* g = Grid();
            if (SceneObject* row = g ? g->RowFor(static_cast<int>(i)) : nullptr) SetItemInfo(row, e);
            lateSelectItemId = refreshProduct;
            break;
        }
    }
    refreshProduct = 0;
}

// ---- joins of fences and water ----------------------------------------------------------------

void ShowDecorateWallPart(SceneObject* object, int part, bool show) {
    if (!object) return;
    if (part == 1) PageNodes::SetActive(object->Find("model_right"), show);
    if (part == 2) PageNodes::SetActive(object->Find("model_left"), show);
}

void ProcessDecorateWall(SceneObject* object, int64_t id, std::optional<CellCoord> previous,
                         std::optional<CellCoord> current) {
    if (previous && current && *previous == *current) return;
    if (previous && !ModelCtrl::FindSameDecorateModelByCell(id, 0, *previous, 1)) {
        const ModelCtrl::Neighbours n = ModelCtrl::FindDecorateModelByCell(id, 0, *previous, 1);
        if (n[ModelCtrl::LeftBack]) n[ModelCtrl::LeftBack]->ShowConnect1Part(1, false);
        if (n[ModelCtrl::RightBack]) n[ModelCtrl::RightBack]->ShowConnect1Part(2, false);
    }
    if (current && object) {
        const ModelCtrl::Neighbours n = ModelCtrl::FindDecorateModelByCell(id, 0, *current, 1);
        if (n[ModelCtrl::LeftBack]) n[ModelCtrl::LeftBack]->ShowConnect1Part(1, true);
        if (n[ModelCtrl::RightBack]) n[ModelCtrl::RightBack]->ShowConnect1Part(2, true);
        ShowDecorateWallPart(object, 2, n[ModelCtrl::LeftFront] != nullptr);
        ShowDecorateWallPart(object, 1, n[ModelCtrl::RightFront] != nullptr);
    }
}

void ProcessDecorateWater(SceneObject* object, int64_t id, std::optional<CellCoord> previous,
                          std::optional<CellCoord> current) {
    if (previous && current && *previous == *current) return;
    if (previous) {
        if (ModelCtrl::FindSameDecorateModelByCell(id, 0, *previous, 2)) {
            previous.reset();
        } else {
            for (DecorateModel* piece : ModelCtrl::FindDecorateModelByCell(id, 0, *previous, 2))
                if (piece)
                    ModelCtrl::CheckDecorateWaterStatus(piece, nullptr, {piece->rect.x, piece->rect.y}, previous,
                                                        std::nullopt);
        }
    }
    if (object && current) {
        for (DecorateModel* piece : ModelCtrl::FindDecorateModelByCell(id, 0, *current, 2))
            if (piece)
                ModelCtrl::CheckDecorateWaterStatus(piece, nullptr, {piece->rect.x, piece->rect.y}, previous, current);
        ModelCtrl::CheckDecorateWaterStatus(nullptr, object, *current, previous, std::nullopt);
    }
}

// ---- reading the state --------------------------------------------------------------------------

std::string GetCurTabName() { return goCurTab.Get() ? goCurTab.Get()->Name() : std::string(); }
std::string GetCurOperType() { return curOperType; }
int GetCurDecorateType() { return curDecorateType; }
const std::vector<ShopEntry>& GetCurProductInfos() { return curProductInfos; }
int64_t GetLateSelectItemId() { return lateSelectItemId; }
int64_t GetTargetId() { return targetId; }
bool IsPlace() { return isPlace; }
bool IsStartOpen() { return isStartOpen; }
const std::vector<UnlockRecord>& GetUnLockTable() { return unLockTable; }
SceneObject* GetDragProduct() { return m_tDragProduct.Get(); }
SceneObject* GetPulsingIcon() { return m_pulseIcon.Get(); }

}  // namespace ShopPanel
