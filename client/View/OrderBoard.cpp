/*
 * Draws the player's board orders in numbered slots and lets one be delivered, given up or freed
 * of its cool-down. The slots follow the order list, m_selectPos holds the selected place, and
 * ShowOrderInfo turns that order into delivery details or a countdown. Delivery and refusal change
 * the local data at once and pass the slot to a spare order, or leave a note in s_freedSlots that
 * TakeFreedSlot settles later. Purchases run in other windows, so their callbacks look the order
 * up again by slot id instead of holding on to it.
 */
#include "View/OrderBoard.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "Common/functions.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/OrderListInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/DialogPanel.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/TopUpWindow.h"
#include "View/TutorialUIArrow.h"
#include "platform/UiFuncUtil.h"

// Slots freed while no spare order was at hand, keyed by objId. The value is the start time the
// next order must take: the moment of refusal after GiveUpOrder, or nothing after a delivery, in
// which case the new order keeps its own. It is static, so the notes outlive a closed board.
std::map<std::int64_t, std::optional<std::int64_t>> OrderBoard::s_freedSlots;

namespace {

constexpr std::int64_t kDiamond = 10001;

ConsumeList CostOf(const OrderEntry& order) {
    ConsumeList costs;
    for (const ItemCount& m : order.materials) costs.push_back({m.itemid, m.count, true});
    return costs;
}

bool AllPresent(const OrderEntry& order) {
    return std::all_of(order.materials.begin(), order.materials.end(),
                       [](const ItemCount& m) { return UserInfo::GetAmountInBackpack(m.itemid) >= m.count; });
}

void RunGuideStep() {
    MainScene::StartGuide();
}

// The own board order standing in slot `objId` now, or nothing.
std::shared_ptr<OrderEntry> InSlot(std::int64_t objId) {
    if (objId <= 0) return nullptr;
    UserDataPtr own = UserInfo::GetUserData();
    if (!own) return nullptr;
    for (const auto& order : own->farmdata.orders)
        if (order->objId == objId && order->pos.value_or(0) > 0) return order;
    return nullptr;
}

// The seconds the order's slot still cools by the countdown's rule (over at its end), or
// nothing once it does not cool.
std::optional<std::int64_t> CoolingLeft(const OrderEntry& order, std::int64_t coolDown) {
    // With a start of 100 and a cool-down of 60, clock 130 leaves 30 seconds and clock 160 leaves
    // nothing. A starttime of 0 means that the order does not cool at all.
    if (order.starttime == 0) return std::nullopt;
    const std::int64_t left = order.starttime + coolDown - TimerCtrl::GetCurTime();
    if (left <= 0) return std::nullopt;
    return left;
}

}  // namespace

OrderBoard::OrderBoard()
    : UIPage("UIView/popup", "orderboard", "OrderBoard", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<OrderBoard> OrderBoard::New() { return std::make_unique<OrderBoard>(); }

OrderBoard* OrderBoard::Instance() { return UIPage::FindPage<OrderBoard>(kPageName); }

bool OrderBoard::IsOpen() {
    const OrderBoard* b = Instance();
    return b && b->m_count.Counted();
}

// The comparison is strict: an order started at 100 with a cool-down of 60 is still inactive at
// 160 and active from 161. The countdown closes that last second by setting starttime to 0.
bool OrderBoard::IsActive(const OrderEntry& order, std::int64_t coolDown, std::int64_t now) {
    return order.starttime == 0 || now > order.starttime + coolDown;
}

std::shared_ptr<OrderEntry> OrderBoard::Selected() const {
    return m_selectPos > 0 ? UserInfo::GetOrderByPos(m_selectPos) : nullptr;
}

SceneObject* OrderBoard::Node(std::string_view path) const { return PageNodes::Find(m_content.Get(), path, assetname); }

// Positions count from 1 and the vector from 0. Position 0, which stands for no selection, gives
// null, so callers can pass m_selectPos unchecked.
SceneObject* OrderBoard::Slot(std::int64_t pos) const {
    if (pos < 1 || pos > static_cast<std::int64_t>(m_slots.size())) return nullptr;
    return m_slots[static_cast<std::size_t>(pos - 1)].Get();
}

void OrderBoard::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<OrderBoard*>(&page)) self->OnShow();
}

void OrderBoard::OnShow() {
    if (!rootObject) return;
    // One count per opening: a second show while open must not leave the farm locked.
    if (!m_count.Counted()) {
        m_count.Open();
        // Subscribed together with the count and dropped in HideObj, so cart changes redraw the
        // details only while the board is open.
        m_cartBack = EventHub::Subscription(CustomMsgId::cmdOrderStatusChange, [](const EventArgs&) {
            if (OrderBoard* b = Instance()) b->OrderStatusChange();
        });
    }
    if (!m_bound) Bind();
    PageNodes::SetActive(Node("CloseButton"), UserInfo::IsTutorialEnd());
    Redraw(1);
    PageNodes::ScaleIn(m_content.Get());
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::OrderPanel) < 2) {
        // Kept in m_arrow so that HideObj can stop it: a board closed within the second shows no
        // arrow.
        m_arrow = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(this, [this]() -> Coroutine {
            co_await WaitSeconds(1);
            if (SceneObject* deliver = m_deliver.Get()) TutorialUIArrow::ShowArrow(deliver->WorldPosition(), Vec2{0, 150});
        }));
    }
}

void OrderBoard::Bind() {
    m_bound = true;
    rootObject->SetLocalPosition(Vec3{});
    m_content = ObjectRef(PageNodes::Find(*this, "Content"));
    const ConfigValue* cd = GolbalDataInfo::GetValueByKey("order_system_cancel_cd");
    // A negative setting is raised to 0, and a missing or non-numeric one also gives 0, so a
    // faulty table shortens the wait instead of blocking the slots.
    m_coolDown = cd && cd->AsInt() ? std::max<std::int64_t>(0, *cd->AsInt()) : 0;
    if (!cd || !cd->AsInt()) logWarn("OrderBoard: \"order_system_cancel_cd\" missing or not a number; no cool-down");
    if (SceneObject* panel = Node("OrderPanel")) {
        for (std::size_t i = 0; i < panel->ChildCount(); ++i) {
            SceneObject* slot = panel->Child(i);
            // The name is data: SelectItem parses it back into the position, so renaming a slot
            // elsewhere would break the selection.
            slot->SetName(std::to_string(i + 1));
            m_slots.emplace_back(slot);
            PageNodes::BindClick(slot, [this, slot] { SelectItem(*slot); });
        }
    }
    PageNodes::BindClick(Node("CloseButton"), [this] { HidePanel(); });
    PageNodes::BindClick(Node("GiveUpBtn"), [this] { GiveUpOrder(); });
    PageNodes::BindClick(Node("EmptyContent/CDClearBtn"), [this] { ClearCDClick(); });
    m_deliver = ObjectRef(Node("DeliverBtn"));
}

void OrderBoard::FillRewards(SceneObject* parent, const OrderEntry& order) {
    if (!parent) return;
    for (std::size_t i = 0; i < 2; ++i) {
        SceneObject* cell = parent->Find("Reward" + std::to_string(i + 1));
        if (!cell) continue;
        // An order with one reward leaves the second cell hidden rather than showing stale text.
        cell->SetActive(i < order.rewards.size());
        if (i >= order.rewards.size()) continue;
        PageNodes::SetText(cell->Find("Num"), std::to_string(order.rewards[i].amount));
        PageNodes::SetIcon(cell->Find("MoneyIcon"), order.rewards[i].itemid);
    }
}

// The n-th order drawn lands in slot n, while a click on that slot looks up position n, so list
// order and positions have to agree. That is why the code that reassigns a slot sorts the list
// before it draws. Entries without a slot id or order id are skipped and use up no slot.
void OrderBoard::UpdateOrderBoard() {
    std::size_t used = 0;
    const std::int64_t now = TimerCtrl::GetCurTime();
    if (const OrderList* orders = UserInfo::GetOrderData()) {
        for (const auto& order : *orders) {
            if (order->objId <= 0 || order->orderid == 0) continue;
            if (used >= m_slots.size()) break;
            SceneObject* slot = m_slots[used++].Get();
            if (!slot) continue;
            slot->SetActive(true);
            const bool active = IsActive(*order, m_coolDown, now);
            PageNodes::SetActive(slot->Find("WorkingContent"), active);
            PageNodes::SetActive(slot->Find("EmptyBg"), !active);
            PageNodes::SetActive(slot->Find("CheckIcon"), active && AllPresent(*order));
            if (active) FillRewards(slot->Find("WorkingContent"), *order);
        }
    }
    for (std::size_t i = used; i < m_slots.size(); ++i) PageNodes::SetActive(m_slots[i].Get(), false);
}

void OrderBoard::SelectItem(SceneObject& slot) {
    const std::int64_t pos = std::atoll(slot.Name().c_str());
    if (pos == m_selectPos) return;
    if (SceneObject* old = Slot(m_selectPos)) PageNodes::SetActive(old->Find("SelectBg"), false);
    m_selectPos = pos;
    if (const std::shared_ptr<OrderEntry> order = Selected()) {
        ShowOrderInfo(order);
    } else {
        ShowEmptySelection();
    }
}

// The selection is set to 0 first because SelectItem returns early for the position already
// selected, and the details would then stay as they were. A position without a slot leaves nothing
// selected.
void OrderBoard::Redraw(std::int64_t pos) {
    UpdateOrderBoard();
    if (SceneObject* old = Slot(m_selectPos)) PageNodes::SetActive(old->Find("SelectBg"), false);
    m_selectPos = 0;
    if (SceneObject* slot = Slot(pos)) SelectItem(*slot);
}

// Static and without arguments, so the purchase windows can hold it as their callback for a
// subject that is gone. It does nothing on a closed or closing board or away from the home farm.
void OrderBoard::RedrawOpen() {
    OrderBoard* board = Instance();
    if (!board || !board->m_count.Counted() || board->m_isClosing || !UserInfo::IsHomeFarm()) return;
    board->Redraw(board->m_selectPos);
}

void OrderBoard::ShowEmptySelection() {
    m_countdown.Reset();
    PageNodes::SetActive(m_deliver.Get(), false);
    PageNodes::SetActive(Node("GiveUpBtn"), false);
    PageNodes::SetActive(Node("ItemContent"), false);
    PageNodes::SetActive(Node("EmptyContent"), true);
    PageNodes::SetText(Node("EmptyContent/txtWaitTime"), "");
    PageNodes::SetText(Node("EmptyContent/Price"), "");
}

void OrderBoard::FillMaterials(const OrderEntry& order) {
    SceneObject* list = Node("ItemContent/Materials");
    if (!list || list->ChildCount() == 0) return;
    bool present = true;
    for (std::size_t i = 0; i < order.materials.size(); ++i) {
        const ItemCount& m = order.materials[i];
        SceneObject* row = PageNodes::ListRow(list, i);
        row->SetName(std::to_string(m.itemid));
        row->SetActive(true);
        const std::int64_t own = UserInfo::GetAmountInBackpack(m.itemid);
        // One short material is enough to make this false for good; the result goes to
        // m_materialsPresent, which decides whether the deliver button flickers.
        present = present && own >= m.count;
        PageNodes::SetIcon(row->Find("Icon"), m.itemid);
        PageNodes::SetText(row->Find("Num"), std::to_string(own) + "/" + std::to_string(m.count));
        PageNodes::SetActive(row->Find("CheckIcon"), own >= m.count);
        // Copied for the handler, as m refers into an order that may be gone by the time of the
        // press.
        const std::int64_t item = m.itemid;
        PageNodes::BindPress(
            row->Find("Icon"),
            [item](SceneObject& icon) {
                ProductInfoTips::Show(ProductTipData{ProductTipType::ProductInfo, item, icon.WorldPosition(), {}});
            },
            [](SceneObject&) { ProductInfoTips::HideObj(); });
    }
    PageNodes::HideRowsFrom(list, order.materials.size());
    m_materialsPresent = present;
}

// Chooses between three looks: an active order with the cart at home can be delivered, one with
// the cart away shows the same details with a dead button, and a cooling one swaps the details for
// the countdown. Each call sets every button and panel it depends on, so it can follow any earlier
// state.
void OrderBoard::ShowOrderInfo(const std::shared_ptr<OrderEntry>& order) {
    if (!order) return;
    SceneObject* deliver = m_deliver.Get();
    if (IsActive(*order, m_coolDown, TimerCtrl::GetCurTime())) {
        m_countdown.Reset();
        PageNodes::SetActive(deliver, true);
        PageNodes::SetActive(Node("GiveUpBtn"), UserInfo::IsTutorialEnd());
        PageNodes::SetActive(Node("ItemContent"), true);
        PageNodes::SetActive(Node("EmptyContent"), false);
        FillRewards(Node("ItemContent"), *order);
        PageNodes::SetText(Node("ItemContent/Title"), OrderListInfo::GetNameById(order->orderid).value_or(""));
        FillMaterials(*order);
        if (MainScene::GetOrderStatus() == 1) {
            // The cart is away: grey and inert until "11004" draws the details again.
            PageNodes::SetGrey(deliver, true);
            UiFuncUtil::AddUIButtonOnclick(deliver, {});
            UiFuncUtil::StopFlicker(deliver);
        } else {
            PageNodes::SetGrey(deliver, false);
            // Bound at each draw, because the branch above replaces the click with an empty one
            // while the cart is away.
            PageNodes::BindClick(deliver, [this] { DeliverOrderClick(); });
            if (m_materialsPresent) {
                UiFuncUtil::StartFlicker(deliver);
            } else {
                UiFuncUtil::StopFlicker(deliver);
            }
        }
    } else {
        PageNodes::SetActive(deliver, false);
        PageNodes::SetActive(Node("GiveUpBtn"), false);
        PageNodes::SetActive(Node("ItemContent"), false);
        PageNodes::SetActive(Node("EmptyContent"), true);
        StartCountdown();
    }
    if (order->pos)
        if (SceneObject* slot = Slot(*order->pos)) PageNodes::SetActive(slot->Find("SelectBg"), true);
}

// Held in m_countdown, whose Reset stops it when an active order or an empty place is selected or
// the board closes.
void OrderBoard::StartCountdown() {
    m_countdown = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(this, [this] { return ShowOrderCD(); }));
}

Coroutine OrderBoard::ShowOrderCD() {
    // The selected order is read anew at every step: the list may have been decoded anew.
    for (std::shared_ptr<OrderEntry> order = Selected(); order && order->starttime != 0; order = Selected()) {
        const std::int64_t now = TimerCtrl::GetCurTime();
        const std::int64_t end = order->starttime + m_coolDown;
        if (now >= end) {
            // Must come before the redraw. At exactly the end IsActive is still false by the
            // clock, so ShowOrderInfo would start another countdown instead of showing the order.
            order->starttime = 0;
            UpdateOrderBoard();
            ShowOrderInfo(order);  // stops this countdown: the order is active now
            MainScene::RefreshOrderPanel();
            co_return;
        }
        // Always at least 1 here, since the end itself was handled above. The clearing price is
        // reckoned from the same number, so time and price on screen change together.
        const std::int64_t remaining = end - now;
        PageNodes::SetText(Node("EmptyContent/txtWaitTime"), StringConfig::GetCDTimeStr(remaining));
        PageNodes::SetText(Node("EmptyContent/Price"),
                           std::to_string(GolbalDataInfo::CalcCDClearPrice(static_cast<double>(remaining))));
        co_await WaitSeconds(1);
    }
}

// With everything in the backpack the order goes out at once; otherwise only the missing amounts
// are offered for diamonds, and delivery resumes from the purchase callback.
void OrderBoard::DeliverOrderClick() {
    const std::shared_ptr<OrderEntry> order = Selected();
    if (m_isClosing || !order) return;
    // The backpack may have changed since the details were drawn: count again.
    const ConsumeList missing = CommonUtils::CheckConsumeEnough(CostOf(*order));
    if (missing.empty()) {
        DeliverOrder();
        return;
    }
    const std::int64_t slot = order->objId;
    const std::int64_t orderid = order->orderid;
    MaterialBuyData data;
    data.type = 2;
    data.materials = missing;
    // Stored as a 64-bit integer, the exact type DeliverOrder casts to; any other integer type
    // would fail that cast and deliver the current selection instead.
    data.cbdata = slot;
    data.callback = [](const std::any& cbdata) {
        // If the board was closed in the meantime nothing is delivered, and the bought goods stay
        // in the backpack.
        if (OrderBoard* b = Instance(); b && b->m_count.Counted()) b->DeliverOrder(cbdata);
    };
    // The goods are bought for the order offered: it must still stand in its slot, active.
    data.subject.check = PaidSubject::While([slot, orderid, coolDown = m_coolDown] {
        const std::shared_ptr<OrderEntry> now = InSlot(slot);
        // The slot id alone is not enough, as another order may have moved into the slot; the
        // order id has to match too. The cool-down was captured by value, so the check does not
        // need the board.
        if (now && now->orderid == orderid && IsActive(*now, coolDown, TimerCtrl::GetCurTime())) return true;
        log("OrderBoard: slot " + std::to_string(slot) + " no longer holds the order the goods were for");
        return false;
    });
    data.subject.gone = &RedrawOpen;
    MaterialBuyWindow::Show(std::move(data));
}

// Takes the materials without counting them, so the caller has to have made sure they are there:
// DeliverOrderClick by its count, or the purchase that has just credited them.
void OrderBoard::DeliverOrder(const std::any& cbdata) {
    // After a purchase, the order of the slot the goods were bought for; otherwise the selection.
    const auto* slot = std::any_cast<std::int64_t>(&cbdata);
    std::shared_ptr<OrderEntry> delivered = slot ? InSlot(*slot) : Selected();
    if (!delivered || delivered->objId <= 0) return;
    // Kept aside because the entry's own objId is set to 0 below, while the request and the next
    // order still need it.
    const std::int64_t objId = delivered->objId;
    for (const ItemCount& m : delivered->materials) UserInfo::InsertItemToBackpack(m.itemid, -m.count);
    MainScene::ShowOrderDeliverAnim();
    Network::DeliveryOrderReq(UserInfo::GetOpIndex(), objId);
    if (std::shared_ptr<OrderEntry> spare = UserInfo::GetSpareOrder()) {
        spare->objId = objId;  // its starttime stays: a spare with 0 is active at once
    } else {
        // No start time is imposed here: unlike a refusal, a delivery brings no cool-down to the
        // order that follows.
        s_freedSlots[objId] = std::nullopt;
        logWarn("OrderBoard: no spare order for slot " + std::to_string(objId) + "; it waits for the reply's order");
    }
    // With both ids at 0 the entry no longer stands in a slot, and UpdateOrderBoard and InSlot
    // pass over it.
    delivered->objId = 0;
    delivered->orderid = 0;
    if (OrderList* orders = UserInfo::GetOrderData()) UserInfo::OrderDataSort(*orders);
    // Calls HideObj directly, since HidePanel refuses to close the board during the tutorial,
    // which a delivery may be part of.
    HideObj();
    MainScene::RefreshOrderPanel();
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::OrderPanel) < 3) {
        UserInfo::UpdateTutorialData(TutorialIndex::OrderPanel, 2);
        TutorialUIArrow::HideObj();
        RunGuideStep();
    }
}

// Position, slot id and time are read before the order is removed, and the spare order inherits
// all three. It therefore appears in the same place but cooling, and ShowOrderInfo starts its
// countdown.
void OrderBoard::GiveUpOrder() {
    const std::shared_ptr<OrderEntry> order = Selected();
    if (!order || !order->pos || order->objId <= 0) return;
    const std::int64_t pos = *order->pos;
    const std::int64_t objId = order->objId;
    const std::int64_t now = TimerCtrl::GetCurTime();
    UserInfo::RemoveOrderByPos(pos);
    std::shared_ptr<OrderEntry> spare = UserInfo::GetSpareOrder();
    if (spare) {
        spare->starttime = now;
        spare->pos = pos;
        spare->objId = objId;
    } else {
        // Remembers the moment of refusal, so the order that arrives later cools from now and not
        // from its arrival.
        s_freedSlots[objId] = now;
        logWarn("OrderBoard: no spare order for slot " + std::to_string(objId) + "; it waits for the reply's order");
    }
    Network::CancelOrderReq(UserInfo::GetOpIndex(), objId);
    if (OrderList* orders = UserInfo::GetOrderData()) UserInfo::OrderDataSort(*orders);
    if (spare) {
        ShowOrderInfo(spare);
    } else {
        ShowEmptySelection();
    }
    UpdateOrderBoard();
    MainScene::RefreshOrderPanel();
}

// Settles the note of a slot freed without a spare, once the next order is known. The note is
// erased before the checks, so it is used up even when the order turns out to be missing or
// already placed, and a second call for the slot changes nothing.
void OrderBoard::TakeFreedSlot(std::int64_t objId, const std::shared_ptr<OrderEntry>& next) {
    const auto freed = s_freedSlots.find(objId);
    if (freed == s_freedSlots.end()) return;  // a spare order took the slot when it was freed
    const std::optional<std::int64_t> starttime = freed->second;
    s_freedSlots.erase(freed);
    // The own list, whichever farm is on screen: the replies append there.
    UserDataPtr own = UserInfo::GetUserData();
    if (!own || !next || next->objId != 0) return;  // the server placed the order itself
    if (next->orderid == 0) {
        logWarn("OrderBoard: the reply for slot " + std::to_string(objId) + " brought no order; the slot stays free");
        return;
    }
    OrderBoard* board = Instance();
    const bool shown = board && board->m_count.Counted() && !board->m_isClosing && UserInfo::IsHomeFarm();
    // The sort may move the selected order (a purchase for it may be open): the selection
    // follows that order. Without one, the position stays selected.
    const std::shared_ptr<OrderEntry> selected = shown ? board->Selected() : nullptr;
    // Placed before the sort, so the new order is sorted as one that holds a slot.
    next->objId = objId;
    if (starttime) next->starttime = *starttime;
    UserInfo::OrderDataSort(own->farmdata.orders);
    MainScene::RefreshOrderPanel();
    if (!shown) return;
    // If the selected order moved from position 3 to 2, the board is redrawn with 2 selected, and
    // the player keeps looking at the same order.
    board->Redraw(selected && selected->pos.value_or(0) > 0 ? *selected->pos : board->m_selectPos);
}

void OrderBoard::ForgetFreedSlot(std::int64_t objId) { s_freedSlots.erase(objId); }

// Drops the notes of all freed slots, so a later TakeFreedSlot for one of them returns at once and
// leaves the list alone.
void OrderBoard::OrdersRenewed() {
    s_freedSlots.clear();
    RedrawOpen();
}

// The price is asked in a dialog that may stay open while the cool-down runs on. The callbacks
// therefore capture the slot id and cool-down by value, and both look up the order anew.
void OrderBoard::ClearCDClick() {
    const std::shared_ptr<OrderEntry> order = Selected();
    if (!order || order->starttime == 0) return;
    const std::int64_t slot = order->objId;
    const std::int64_t coolDown = m_coolDown;
    const std::int64_t price = GolbalDataInfo::CalcCDClearPrice(static_cast<double>(CoolingLeft(*order, coolDown).value_or(0)));
    DialogData d;
    d.type = 2;
    d.title = StringConfig::GetStringByKey("cd_clear_ask_title");
    d.content = StringConfig::ReplaceAll(StringConfig::GetStringByKey("cd_clear_ask_content"), "{0}", std::to_string(price));
    d.price = price;
    // The slot's cool-down, at the price of the time it has left now. Once it is over (the
    // countdown's rule: the clock at its end or later) the slot's order is active and there is
    // nothing left to pay for.
    d.subject.check = [slot, coolDown](std::int64_t asked) -> std::optional<std::int64_t> {
        const std::shared_ptr<OrderEntry> now = InSlot(slot);
        const std::optional<std::int64_t> left = now ? CoolingLeft(*now, coolDown) : std::nullopt;
        if (!left) {
            log("OrderBoard: the cool-down of slot " + std::to_string(slot) + " is over; nothing to clear");
            return std::nullopt;
        }
        // The price may fall while the dialog is open but not rise: asked at 8 and now worth 5 it
        // costs 5, while a value of 9 would still cost 8.
        return std::min(asked, GolbalDataInfo::CalcCDClearPrice(static_cast<double>(*left)));
    };
    d.subject.gone = &RedrawOpen;
    d.submitPaidCB = [slot](std::int64_t priceNow) {
        const std::shared_ptr<OrderEntry> order = InSlot(slot);
        if (!order) return;
        // A balance equal to the price is enough here, unlike in MaterialBuyWindow, which wants
        // strictly more. With too little, neither the diamonds nor the cool-down are touched.
        if (UserInfo::GetAmountInBackpack(kDiamond) < priceNow) {
            UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab);
            return;
        }
        UserInfo::InsertItemToBackpack(kDiamond, -priceNow);
        Network::OrderClearCancelCdReq(UserInfo::GetOpIndex(), slot);
        // Changed on the local order without waiting for a reply. A countdown running on it reads
        // starttime at each step, so it picks the new value up by itself.
        order->starttime = TimerCtrl::GetCurTime() - kClearedStartOffset;
        MainScene::RefreshOrderPanel();
    };
    DialogPanel::Show(std::move(d));
}

// Draws the details again for the cart's new state, which is how a deliver button left grey gets
// its click back.
void OrderBoard::OrderStatusChange() {
    if (const std::shared_ptr<OrderEntry> order = Selected()) ShowOrderInfo(order);
}

void OrderBoard::HidePanel() {
    if (m_isClosing) return;
    // During the tutorial the player gets a hint instead of a close, so the board cannot be left
    // in the middle of a guided step.
    if (!UserInfo::IsTutorialEnd()) {
        SceneObject* button = Node("CloseButton");
        MainMenu::ShowSceneToast(button ? button->WorldPosition() : Vec3{}, Vec2{},
                                 StringConfig::GetStringByKey("guide_desc_26"));
        return;
    }
    HideObj();
}

// Closes without asking about the tutorial. The subscription and both coroutines are dropped
// before the page is hidden, so none of them draws on a closed board, and m_selectPos returns to 0
// so the next opening starts without an old selection.
void OrderBoard::HideObj() {
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    if (SceneObject* slot = Slot(m_selectPos)) PageNodes::SetActive(slot->Find("SelectBg"), false);
    m_selectPos = 0;
    m_cartBack.Reset();
    m_countdown.Reset();
    m_arrow.Reset();
    m_count.Close();
    if (rootObject) rootObject->SetActive(false);
    m_isClosing = false;
}
