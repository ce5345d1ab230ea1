/*
 * Runs the listing popup from one state object outside the page, so the static handlers share it
 * and look the page up by name. LoadFinish binds the nodes once, resets the choice and opens the
 * first tab. TabItemClick turns the backpack into a filtered list with tiles, SelectGoods makes a
 * selection from a tapped tile, and the steppers and price buttons move it within its limits.
 * ClickRelease copies the selection into a record and sends it, after a payment dialog when an
 * advert falls inside the cool-down. HideGoodsPanel clears the selection and the held flags, which
 * also ends running repeats.
 */
#include "View/GoodsUpWindow.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <string>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/ItemInfo.h"
#include "Data/StorageInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/RoadsideStallWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "platform/CoroutineRunner.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

using std::int64_t;
using Stepper = GoodsUpWindow::Stepper;
// Each name is both a node name under "Tabs/" and the string InTab compares, so a rename must
// reach both. LoadFinish opens the first entry.
constexpr std::array<const char*, 4> kTabs = {"All", "Crop", "Processed", "Material"};
// The order must match the values of Stepper, because LoadFinish casts the index into this array
// to that enum.
constexpr std::array<const char*, 4> kStepperNodes = {"NumAdd", "NumSub", "MoneyAdd", "MoneySub"};

enum class Mode { None, Stall, Booth };

// Outlives a closing of the popup. LoadFinish resets the selection and the held flags, but the
// hold counter, the node references and the tiles carry over to the next opening.
struct GoodsUpState {
    bool bound = false;
    // Empty until a tile is tapped and again after closing. Step dereferences it unchecked, so
    // CanMove has to come first.
    std::optional<GoodsUpWindow::Selection> selected;
    int holdCounter = 0;  // shared by the four steppers, kept across openings
    std::array<bool, 4> held{};
    std::array<CoroutineRunner::CoroutineId, 4> repeat{};  // one repeat routine per stepper
    bool advert = false;
    // End of the advert cool-down on TimerCtrl's clock. 0 means none is running and doubles as the
    // stop signal for the countdown routine.
    int64_t cdEnd = 0;
    CoroutineRunner::CoroutineId countdown = 0;
    // Copies of the backpack entries taken at the last tab click; later changes in the backpack
    // don't reach them.
    std::vector<BackpackEntry> shown;
    // A pool that only grows: tiles beyond the current list are hidden and used again later.
    std::vector<ObjectRef> tiles;
    ObjectRef content, title, capacity, goodsTemplate, goodsList, amountIcon, amountText, priceText, moneyText, minBtn,
        maxBtn, advertRow, cdRow, release, tab;
    std::array<ObjectRef, 4> steppers;
};
GoodsUpState m;

GoodsUpWindow* Page() { return UIPage::FindPage<GoodsUpWindow>(GoodsUpWindow::kPageName); }
SceneObject* Find(SceneObject* parent, std::string_view path) { return PageNodes::Find(parent, path, "GoodsUpWindow"); }
std::string Str(std::string_view key) { return StringConfig::GetStringByKey(key); }

// Worked out anew at each call, so it follows the screen underneath. With None, LoadFinish takes
// the booth's branch, but ClickRelease sends nothing.
Mode CurrentMode() {
    if (RoadsideStallWindow::IsActive()) return Mode::Stall;
    if (TelephoneBoothWindow::IsActive()) return Mode::Booth;
    return Mode::None;
}

// Ids from 10000 to 20000, both ends included, are left out of the goods list and of the capacity
// count: 9999 and 20001 pass, 10000 and 20000 do not.
bool Stored(int64_t itemId) { return itemId < 10000 || itemId > 20000; }

// "All" is answered before the record is looked up, so an item without a record appears there and
// under no other tab.
bool InTab(std::string_view tab, int64_t itemId) {
    if (tab == "All") return true;
    const ConfigRecord* rec = DataCtrl::GetDataInfoById(itemId);
    const DataKind k = rec ? rec->kind : DataKind::None;
    if (tab == "Crop") return k == DataKind::Crop || k == DataKind::Fruit;
    if (tab == "Processed") return k == DataKind::Collect || k == DataKind::Processed || k == DataKind::Mineral;
    if (tab == "Material") return k == DataKind::UpgradeMaterial || k == DataKind::ConsumeTool;
    return false;
}

SceneObject* StepperNode(Stepper s) { return m.steppers[static_cast<std::size_t>(s)].Get(); }

// These conditions are the negation of CanMove's, with "no selection" greying everything, so
// change the two together. The maximum and minimum price buttons follow the same limits as the
// price steppers.
void Grey() {
    const auto& sel = m.selected;
    const bool none = !sel;
    PageNodes::SetGrey(StepperNode(Stepper::NumAdd), none || sel->amount >= sel->amountMax);
    PageNodes::SetGrey(StepperNode(Stepper::NumSub), none || sel->amount <= 1);
    const bool top = none || sel->price >= sel->priceMax;
    const bool bottom = none || sel->price <= sel->priceMin;
    PageNodes::SetGrey(StepperNode(Stepper::MoneyAdd), top);
    PageNodes::SetGrey(m.maxBtn.Get(), top);
    PageNodes::SetGrey(StepperNode(Stepper::MoneySub), bottom);
    PageNodes::SetGrey(m.minBtn.Get(), bottom);
}

void DrawValues() {
    if (!m.selected) return;
    PageNodes::SetText(m.amountText.Get(), std::to_string(m.selected->amount));
    PageNodes::SetText(m.priceText.Get(), std::to_string(m.selected->price));
    PageNodes::SetText(m.moneyText.Get(), std::to_string(m.selected->amount * m.selected->price));
    Grey();
}

// Tested before every step of a repeat. A press at a limit, or without a selection, therefore ends
// at once and leaves the hold counter as it was.
bool CanMove(Stepper s) {
    if (!m.selected) return false;
    const auto& v = *m.selected;
    switch (s) {
        case Stepper::NumAdd: return v.amount < v.amountMax;
        case Stepper::NumSub: return v.amount > 1;
        case Stepper::MoneyAdd: return v.price < v.priceMax;
        case Stepper::MoneySub: return v.price > v.priceMin;
    }
    return false;
}

// Needs a selection. The step may overshoot and is cut to the range: amount 3 of 10 with the
// counter at 4 steps up by 10 to 13 and ends at 10, or down to -7 and ends at 1. The inner
// std::max calls keep the upper bound from falling below the lower one, which std::clamp requires.
void Step(Stepper s) {
    auto& v = *m.selected;
    const bool up = s == Stepper::NumAdd || s == Stepper::MoneyAdd;
    const int64_t step = GoodsUpWindow::StepSize(up, m.holdCounter) * (up ? 1 : -1);
    if (s == Stepper::NumAdd || s == Stepper::NumSub)
        v.amount = std::clamp<int64_t>(v.amount + step, 1, std::max<int64_t>(v.amountMax, 1));
    else
        v.price = std::clamp<int64_t>(v.price + step, v.priceMin, std::max(v.priceMin, v.priceMax));
    DrawValues();
}

// In stall mode exactly one of the two rows is active; LoadFinish hides both itself for the booth.
void ShowRows(bool cooling) {
    PageNodes::SetActive(m.advertRow.Get(), !cooling);
    PageNodes::SetActive(m.cdRow.Get(), cooling);
}

void SetMark(const ObjectRef& row, bool on) {
    if (SceneObject* r = row.Get()) PageNodes::SetActive(r->Find("Box/Mark"), on);
}

// One pass of the advert cool-down; false once it is over.
bool CountdownPass() {
    // Closing the popup or opening it over the booth zeroes the end time, so a routine still
    // waiting stops here without touching the rows.
    if (m.cdEnd == 0) return false;
    const int64_t now = TimerCtrl::GetCurTime();
    if (m.cdEnd <= now) {
        m.cdEnd = 0;
        ShowRows(false);
        // The choice may have been changed on the cool-down row, so its mark is carried over to
        // the advert row that now replaces it.
        SetMark(m.advertRow, m.advert);
        return false;
    }
    const int64_t left = m.cdEnd - now;
    // Minutes and seconds without padding: 125 seconds left gives 2 and 5.
    std::string text = StringConfig::ReplaceAll(Str("cd_time_min_sec"), "{0}", std::to_string(left / 60));
    text = StringConfig::ReplaceAll(std::move(text), "{1}", std::to_string(left % 60));
    if (SceneObject* row = m.cdRow.Get()) PageNodes::SetText(row->Find("Time"), text);
    return true;
}

// 0 also stands for missing shop data; LoadFinish reads it as "no advert yet" and preselects the
// advert.
int64_t LastAdvert() {
    const RoadsideShop* shop = UserInfo::GetRoadsideShopdData();
    return shop ? shop->lastadtime : 0;
}

// Adds tiles only up to the count asked for. It can stop early when the template or the list is
// gone, so callers loop over the tiles, not over the goods. The handlers receive the tile and read
// its name, so a tile can show another item without being bound again.
void MakeTiles(std::size_t count) {
    while (m.tiles.size() < count) {
        SceneObject* templ = m.goodsTemplate.Get();
        SceneObject* list = m.goodsList.Get();
        if (!templ || !list) return;
        SceneObject& tile = PageNodes::CopyRow(*templ, list, true);
        UiFuncUtil::AddUIButtonOnclick(&tile, [](SceneObject& t) { GoodsUpWindow::SelectGoods(t); });
        PageNodes::BindPress(&tile, [](SceneObject& t) { GoodsUpWindow::ProductIconPress(t); },
                             [](SceneObject&) { GoodsUpWindow::ProductIconRelease(); });
        m.tiles.emplace_back(&tile);
    }
}

}  // namespace

GoodsUpWindow::GoodsUpWindow()
    : UIPage("UIView/popup", "popup_common", "GoodsUpWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<GoodsUpWindow> GoodsUpWindow::New() { return std::make_unique<GoodsUpWindow>(); }

// Closing only deactivates the root, so a page that is found may still be closed.
bool GoodsUpWindow::IsActive() {
    const GoodsUpWindow* page = Page();
    return page && page->rootObject && page->rootObject->ActiveSelf();
}

int64_t GoodsUpWindow::ShelfShown() {
    const GoodsUpWindow* page = Page();
    // The pointer form of any_cast gives null instead of throwing when the data is empty or of
    // another type. The type must match exactly: a plain int would also yield 0.
    const int64_t* shelf = page ? std::any_cast<int64_t>(&page->m_data) : nullptr;
    return shelf ? *shelf : 0;
}

// From a counter of 1, upward steps run 1, 1, 1, 10, 10, 10, 100, 100, then 300 each. Downward
// steps stay at 1 up to a counter of 3 and are 10 from then on.
int64_t GoodsUpWindow::StepSize(bool up, int hold) {
    if (!up) return hold <= 3 ? 1 : 10;
    if (hold >= 9) return 300;
    if (hold >= 7) return 100;
    if (hold >= 4) return 10;
    return 1;
}

// The stall starts with half of what is owned, rounded up, and at most 10: 7 owned gives 4 of 7,
// 15 gives 8 of 10. The booth ignores the stock and gives 5 of 10. The last clamp lifts the start
// for 0 owned from 0 to 1.
std::pair<int64_t, int64_t> GoodsUpWindow::StartAmount(bool booth, int64_t owned) {
    const int64_t max = booth ? 10 : std::clamp<int64_t>(owned, 1, 10);
    const int64_t start = booth ? 5 : (owned >= 20 ? 10 : (owned + 1) / 2);
    return {std::clamp<int64_t>(start, 1, max), max};
}

std::optional<GoodsUpWindow::Selection> GoodsUpWindow::Current() { return m.selected; }
bool GoodsUpWindow::AdvertChoice() { return m.advert; }
int GoodsUpWindow::HoldCounter() { return m.holdCounter; }
// A reference to the live list, which the next tab click rewrites.
const std::vector<BackpackEntry>& GoodsUpWindow::ShownGoods() { return m.shown; }

void GoodsUpWindow::LoadFinish(UIPage& page) {
    if (!page.rootObject) return;
    page.rootObject->SetAsLastSibling();
    // Node references and handlers are set up on the first opening only; the reset further down
    // runs at each one.
    if (!m.bound) {
        m.bound = true;
        SceneObject* c = PageNodes::Find(page, "Content");
        m.content = ObjectRef(c);
        m.title = ObjectRef(Find(c, "Title"));
        m.capacity = ObjectRef(Find(c, "Capacity"));
        m.goodsTemplate = ObjectRef(Find(c, "Goods/GoodsTemplate"));
        m.goodsList = ObjectRef(Find(c, "Goods/List"));
        m.amountIcon = ObjectRef(Find(c, "AmountIcon"));
        m.amountText = ObjectRef(Find(c, "AmountText"));
        m.priceText = ObjectRef(Find(c, "PriceText"));
        m.moneyText = ObjectRef(Find(c, "MoneyText"));
        m.minBtn = ObjectRef(Find(c, "MinBtn"));
        m.maxBtn = ObjectRef(Find(c, "MaxBtn"));
        m.advertRow = ObjectRef(Find(c, "AdvertRow"));
        m.cdRow = ObjectRef(Find(c, "CdRow"));
        m.release = ObjectRef(Find(c, "ReleaseBtn"));
        PageNodes::SetActive(m.goodsTemplate.Get(), false);
        PageNodes::BindClick(Find(c, "CloseBtn"), [] { HideGoodsPanel(); });
        PageNodes::BindPress(m.amountIcon.Get(), [](SceneObject& o) { ProductIconPress(o); },
                             [](SceneObject&) { ProductIconRelease(); });
        PageNodes::BindClick(m.minBtn.Get(), [] { ClickMinButton(); });
        PageNodes::BindClick(m.maxBtn.Get(), [] { ClickMaxButton(); });
        for (std::size_t i = 0; i < kStepperNodes.size(); ++i) {
            SceneObject* node = Find(c, kStepperNodes[i]);
            m.steppers[i] = ObjectRef(node);
            // Captured by value, since the handlers run long after the loop has ended.
            const auto s = static_cast<Stepper>(i);
            PageNodes::BindPress(node, [s](SceneObject&) { PressStepper(s); }, [s](SceneObject&) { ReleaseStepper(s); });
        }
        PageNodes::BindClick(Find(c, "AdvertRow/Box"), [] { ClickIsSendAdvertisement(); });
        PageNodes::BindClick(Find(c, "CdRow/Box"), [] { ClickRefreshAdvertisement(); });
        PageNodes::BindClick(m.release.Get(), [] { ClickRelease(); });
        for (const char* tab : kTabs)
            UiFuncUtil::AddUIButtonOnclick(Find(c, std::string("Tabs/") + tab), [](SceneObject& t) { TabItemClick(t); });
        PageNodes::SetText(Find(c, "AdvertRow/Label"), RoadsideStallWindow::AdvertDurationText());
    }
    // Clearing the flags also ends a repeat left from an earlier opening at its next check.
    m.selected.reset();
    m.held = {};
    SceneObject* releaseLabel = m.release.Get() ? m.release.Get()->Find("Label") : nullptr;
    if (CurrentMode() == Mode::Stall) {
        const int64_t last = LastAdvert();
        const int64_t cd = RoadsideStallWindow::Setting("adcdtime:i");
        const int64_t now = TimerCtrl::GetCurTime();
        // Preselected when no advert has run or the cool-down is over: with the last at 1000 and a
        // cool-down of 300, it is off at 1299 and on at 1300.
        m.advert = last == 0 || last + cd <= now;
        SetMark(m.advertRow, m.advert);
        SetAdvertisementTime();
        SetMark(m.cdRow, false);
        PageNodes::SetText(releaseLabel, Str("goodsupwindow_up"));
    } else {
        // A countdown started by an earlier stall opening may still be waiting; this makes it end.
        m.cdEnd = 0;
        PageNodes::SetActive(m.advertRow.Get(), false);
        PageNodes::SetActive(m.cdRow.Get(), false);
        PageNodes::SetText(releaseLabel, Str("telephonebooth_send_order"));
    }
    ShowGoodsPanel();
    ShowCapacity();
    // Both texts stay hidden until SelectGoods has values to put in them.
    PageNodes::SetActive(m.amountText.Get(), false);
    PageNodes::SetActive(m.priceText.Get(), false);
    if (SceneObject* first = Find(m.content.Get(), std::string("Tabs/") + kTabs[0])) TabItemClick(*first);
    // There is no selection yet, so this greys the four steppers and both price buttons.
    Grey();
}

void GoodsUpWindow::ShowGoodsPanel() {
    GoodsUpWindow* page = Page();
    if (page && page->rootObject) page->rootObject->SetActive(true);
    PageNodes::ScaleIn(m.content.Get());
}

// Adds up amounts, not entries: stacks of 30 and 20 count as 50, and with 200 slots the bar stands
// at 0.25. Without a storage record the capacity is 0, and the bar is set to 0 rather than
// dividing by it.
void GoodsUpWindow::ShowCapacity() {
    int64_t count = 0;
    if (const auto* bag = UserInfo::GetBackpackData())
        for (const auto& e : *bag)
            if (Stored(e->itemId)) count += e->amount;
    const StorageRecord* rec = StorageInfo::GetItemByLevel(UserInfo::GetStorageLevel());
    const int64_t capacity = rec ? rec->slot : 0;
    std::string title = StringConfig::ReplaceAll(Str("goodsupwindow_title"), "{0}", std::to_string(count));
    PageNodes::SetText(m.title.Get(), StringConfig::ReplaceAll(std::move(title), "{1}", std::to_string(capacity)));
    if (SceneObject* bar = m.capacity.Get())
        if (auto* slider = bar->GetComponent<Slider>())
            slider->SetValueWithoutNotify(capacity > 0 ? static_cast<float>(count) / static_cast<float>(capacity) : 0.f);
}

void GoodsUpWindow::TabItemClick(SceneObject& tab) {
    // The old focus goes off before the new one goes on, so tapping the current tab again leaves
    // it lit. The selection is not touched by a tab change.
    if (SceneObject* previous = m.tab.Get()) PageNodes::SetActive(previous->Find("Focus"), false);
    m.tab = ObjectRef(&tab);
    PageNodes::SetActive(tab.Find("Focus"), true);
    const bool booth = CurrentMode() == Mode::Booth;
    m.shown.clear();
    if (const auto* bag = UserInfo::GetBackpackData())
        for (const auto& e : *bag) {
            if (!Stored(e->itemId) || !InTab(tab.Name(), e->itemId)) continue;
            // The booth also keeps goods with none in stock if UnlockLevel's first value is true,
            // since they are to be asked for, not given away.
            const bool keep = booth ? (e->amount > 0 || ItemInfo::UnlockLevel(e->itemId).first) : e->amount > 0;
            if (keep) m.shown.push_back(*e);
        }
    // The booth puts the scarcest goods first (0, 2, 5), the stall the most plentiful (5, 2).
    // Being stable, the sort keeps equal amounts in backpack order.
    std::stable_sort(m.shown.begin(), m.shown.end(), [booth](const BackpackEntry& a, const BackpackEntry& b) {
        return booth ? a.amount < b.amount : a.amount > b.amount;
    });
    MakeTiles(m.shown.size());
    // Runs over the whole pool so that leftovers disappear: with 8 tiles and 3 goods, the last
    // five are hidden.
    for (std::size_t i = 0; i < m.tiles.size(); ++i) {
        SceneObject* tile = m.tiles[i].Get();
        if (!tile) continue;
        const bool used = i < m.shown.size();
        tile->SetActive(used);
        if (!used) continue;
        // The name carries the item id; SelectGoods and ProductIconPress read it back from there.
        tile->SetName(std::to_string(m.shown[i].itemId));
        PageNodes::SetIcon(tile->Find("Icon"), m.shown[i].itemId);
        PageNodes::SetText(tile->Find("Count"), std::to_string(m.shown[i].amount));
    }
}

// Looks the item up by the tile's name in the shown list. A name that is no number, or an id not
// listed, leaves the current selection as it is.
void GoodsUpWindow::SelectGoods(SceneObject& tile) {
    const std::optional<int64_t> id = PageNodes::WholeNumber(tile.Name());
    const auto it = std::find_if(m.shown.begin(), m.shown.end(), [&](const BackpackEntry& e) { return id && e.itemId == *id; });
    if (it == m.shown.end()) return;
    const ConfigRecord* rec = DataCtrl::GetDataInfoById(it->itemId);
    const ItemRecord* item = rec ? rec->AsItem() : nullptr;
    Selection s;
    s.itemid = it->itemId;
    std::tie(s.amount, s.amountMax) = StartAmount(CurrentMode() == Mode::Booth, it->amount);
    s.priceMin = item ? item->sell_price_min : 0;
    // Raised to the minimum if the record has it lower, so the price range is never reversed.
    // Without an item record both ends are 0 and the price cannot move.
    s.priceMax = item ? std::max(item->sell_price_max, item->sell_price_min) : 0;
    s.price = s.priceMin;
    m.selected = s;
    PageNodes::SetActive(m.amountText.Get(), true);
    PageNodes::SetActive(m.priceText.Get(), true);
    PageNodes::SetIcon(m.amountIcon.Get(), s.itemid);
    DrawValues();
}

void GoodsUpWindow::PressStepper(Stepper s) {
    const auto i = static_cast<std::size_t>(s);
    // Must be set before the routine starts, since its loop tests the flag first.
    m.held[i] = true;
    // The routine of an earlier press may still wait out its 0.3 s: a new press replaces it.
    CoroutineRunner::Stop(m.repeat[i]);
    m.repeat[i] = CoroutineRunner::Start(Page(), [s]() -> Coroutine {
        // Closing during the wait clears flag and selection, so the loop ends here before Step
        // could dereference an empty selection.
        while (m.held[static_cast<std::size_t>(s)] && CanMove(s)) {
            Step(s);
            // Raised after the step, so each step uses the count from before it: from 1, the
            // fourth step is the first with size 10.
            ++m.holdCounter;
            co_await WaitSeconds(0.3);
        }
    });
}

// The reset hits the shared counter, so another stepper still held falls back to small steps too.
// The routine itself ends at its next check.
void GoodsUpWindow::ReleaseStepper(Stepper s) {
    m.held[static_cast<std::size_t>(s)] = false;
    m.holdCounter = 1;
}

void GoodsUpWindow::ClickMinButton() {
    if (!m.selected) return;
    m.selected->price = m.selected->priceMin;
    DrawValues();
}

void GoodsUpWindow::ClickMaxButton() {
    if (!m.selected) return;
    m.selected->price = m.selected->priceMax;
    DrawValues();
}

void GoodsUpWindow::ClickIsSendAdvertisement() {
    m.advert = !m.advert;
    SetMark(m.advertRow, m.advert);
}

// Flips the same choice as the advert row but needs a selection. Nothing is charged here;
// ClickRelease asks for the payment.
void GoodsUpWindow::ClickRefreshAdvertisement() {
    if (!m.selected) return;
    m.advert = !m.advert;
    SetMark(m.cdRow, m.advert);
}

void GoodsUpWindow::SetAdvertisementTime() {
    m.cdEnd = LastAdvert() + RoadsideStallWindow::Setting("adcdtime:i");
    if (m.cdEnd > TimerCtrl::GetCurTime()) {
        ShowRows(true);
        // Draws the remaining time at once; the routine waits a second before its first pass.
        CountdownPass();
        // Reopening within a second of closing can find the old routine still waiting. It then
        // picks up the new end time, and no second one is started.
        if (!CoroutineRunner::IsRunning(m.countdown))
            m.countdown = CoroutineRunner::Start(Page(), []() -> Coroutine {
                do co_await WaitSeconds(1);
                while (CountdownPass());
            });
    } else {
        m.cdEnd = 0;
        ShowRows(false);
    }
}

void GoodsUpWindow::ClickRelease() {
    if (!m.selected) return;
    TempGoodsData record;
    record.itemid = m.selected->itemid;
    record.amount = m.selected->amount;
    record.price = m.selected->price;
    const Mode mode = CurrentMode();
    if (mode == Mode::Stall) {
        record.index = UserInfo::GetOpIndex();
        record.adshop = m.advert ? 1 : 0;
        const int64_t cd = RoadsideStallWindow::Setting("adcdtime:i");
        // With a cool-down of 300 and the last advert 100 seconds ago, the dialog is priced for
        // the 200 left. At exactly 300 the listing goes out without a dialog.
        const int64_t sinceLast = TimerCtrl::GetCurTime() - LastAdvert();
        if (m.advert && sinceLast < cd) {
            MaterialBuyData data;
            data.type = 3;
            data.info = MaterialBuyInfo{record.itemid, 1, GolbalDataInfo::CalcCDClearPrice(static_cast<double>(cd - sinceLast)),
                                        Str("roadsidestall_advertisement"), Str("roadsidestall_chang_refresh")};
            // Holds its own copy of the record, so the confirmed listing doesn't depend on the
            // selection at that moment. Until then nothing is sent and the popup stays open.
            data.callback = [record](const std::any&) { SendSellgoods(record); };
            // Paid at the price of the cool-down left at the confirm: free once it is over.
            data.subject.check = [](int64_t asked) -> std::optional<int64_t> {
                // Takes the lower of the two prices, so a wait before confirming can only make it
                // cheaper: 10 asked and 6 now gives 6.
                return std::min(asked, RoadsideStallWindow::AdvertPriceNow());
            };
            MaterialBuyWindow::Show(std::move(data));
            return;
        }
        SendSellgoods(record);
    } else if (mode == Mode::Booth) {
        // A booth listing carries no operation index: it waits among the booth listings.
        UserInfo::SaveTempGoodsData(record);
        TelephoneBoothWindow::SetOperationType(BoothOperationType::StartBuying);
        Network::PhoneboothStartBuyingReq(record);
        HideGoodsPanel();
    }
}

void GoodsUpWindow::SendSellgoods(TempGoodsData record) {
    // Filled in before saving, so the stored record and the request name the same shelf.
    record.shelfid = ShelfShown();
    UserInfo::SaveTempGoodsData(record);
    Network::SellgoodsReq(record);
    HideGoodsPanel();
}

void GoodsUpWindow::ProductIconPress(SceneObject& widget) {
    const int64_t id = m.selected ? m.selected->itemid : PageNodes::WholeNumber(widget.Name()).value_or(0);
    // The amount icon's name is no number, so pressing it without a selection yields 0 and shows
    // no tip.
    if (id == 0) return;
    ProductInfoTips::Show(ProductTipData{ProductTipType::ProductInfo, id, widget.WorldPosition(), {}});
}

void GoodsUpWindow::ProductIconRelease() { ProductInfoTips::HideObj(); }

void GoodsUpWindow::HideGoodsPanel() {
    PageNodes::SetActive(m.amountText.Get(), false);
    PageNodes::SetActive(m.priceText.Get(), false);
    // Takes the grey off all buttons; the next opening sets it again through Grey.
    for (const ObjectRef& s : m.steppers) PageNodes::SetGrey(s.Get(), false);
    PageNodes::SetGrey(m.minBtn.Get(), false);
    PageNodes::SetGrey(m.maxBtn.Get(), false);
    m.selected.reset();
    m.held = {};
    if (SceneObject* tab = m.tab.Get()) PageNodes::SetActive(tab->Find("Focus"), false);
    m.tab = ObjectRef();
    if (GoodsUpWindow* page = Page(); page && page->rootObject) page->rootObject->SetActive(false);
    m.cdEnd = 0;  // ends the countdown
}
