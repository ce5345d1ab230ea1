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

}  // namespace

OrderBoard::OrderBoard()
    : UIPage("UIView/popup", "orderboard", "OrderBoard", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<OrderBoard> OrderBoard::New() { return std::make_unique<OrderBoard>(); }

OrderBoard* OrderBoard::Instance() { return UIPage::FindPage<OrderBoard>(kPageName); }

bool OrderBoard::IsOpen() {
    const OrderBoard* b = Instance();
    return b && b->m_count.Counted();
}

bool OrderBoard::IsActive(const OrderEntry& order, std::int64_t coolDown, std::int64_t now) {
    return order.starttime == 0 || now > order.starttime + coolDown;
}

SceneObject* OrderBoard::Node(std::string_view path) const { return PageNodes::Find(m_content.Get(), path, assetname); }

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
        m_cartBack = EventHub::Subscription(CustomMsgId::cmdOrderStatusChange, [](const EventArgs&) {
            if (OrderBoard* b = Instance()) b->OrderStatusChange();
        });
    }
    if (!m_bound) Bind();
    PageNodes::SetActive(Node("CloseButton"), UserInfo::IsTutorialEnd());
    UpdateOrderBoard();
    if (SceneObject* old = Slot(m_selectPos)) PageNodes::SetActive(old->Find("SelectBg"), false);
    m_selectPos = 0;
    if (SceneObject* first = Slot(1)) SelectItem(*first);
    PageNodes::ScaleIn(m_content.Get());
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::OrderPanel) < 2) {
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
    m_coolDown = cd && cd->AsInt() ? std::max<std::int64_t>(0, *cd->AsInt()) : 0;
    if (!cd || !cd->AsInt()) logWarn("OrderBoard: \"order_system_cancel_cd\" missing or not a number; no cool-down");
    if (SceneObject* panel = Node("OrderPanel")) {
        for (std::size_t i = 0; i < panel->ChildCount(); ++i) {
            SceneObject* slot = panel->Child(i);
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
    m_selected = UserInfo::GetOrderByPos(pos);
    if (m_selected) {
        ShowOrderInfo(m_selected);
    } else {
        ShowEmptySelection();
    }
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
        present = present && own >= m.count;
        PageNodes::SetIcon(row->Find("Icon"), m.itemid);
        PageNodes::SetText(row->Find("Num"), std::to_string(own) + "/" + std::to_string(m.count));
        PageNodes::SetActive(row->Find("CheckIcon"), own >= m.count);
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

void OrderBoard::StartCountdown() {
    m_countdown = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(this, [this] { return ShowOrderCD(); }));
}

Coroutine OrderBoard::ShowOrderCD() {
    while (m_selected && m_selected->starttime != 0) {
        const std::int64_t now = TimerCtrl::GetCurTime();
        const std::int64_t end = m_selected->starttime + m_coolDown;
        if (now >= end) {
            m_selected->starttime = 0;
            UpdateOrderBoard();
            ShowOrderInfo(m_selected);  // stops this countdown: the order is active now
            MainScene::RefreshOrderPanel();
            co_return;
        }
        const std::int64_t remaining = end - now;
        PageNodes::SetText(Node("EmptyContent/txtWaitTime"), StringConfig::GetCDTimeStr(remaining));
        PageNodes::SetText(Node("EmptyContent/Price"),
                           std::to_string(GolbalDataInfo::CalcCDClearPrice(static_cast<double>(remaining))));
        co_await WaitSeconds(1);
    }
}

void OrderBoard::DeliverOrderClick() {
    if (m_isClosing || !m_selected) return;
    // The backpack may have changed since the details were drawn: count again.
    const ConsumeList missing = CommonUtils::CheckConsumeEnough(CostOf(*m_selected));
    if (missing.empty()) {
        DeliverOrder();
        return;
    }
    MaterialBuyData data;
    data.type = 2;
    data.materials = missing;
    data.callback = [](const std::any&) {
        if (OrderBoard* b = Instance(); b && b->m_count.Counted()) b->DeliverOrder();
    };
    MaterialBuyWindow::Show(std::move(data));
}

void OrderBoard::DeliverOrder(const std::any&) {
    std::shared_ptr<OrderEntry> delivered = m_selected;
    if (!delivered || delivered->objId <= 0) return;
    const std::int64_t objId = delivered->objId;
    for (const ItemCount& m : delivered->materials) UserInfo::InsertItemToBackpack(m.itemid, -m.count);
    MainScene::ShowOrderDeliverAnim();
    Network::DeliveryOrderReq(UserInfo::GetOpIndex(), objId);
    if (std::shared_ptr<OrderEntry> spare = UserInfo::GetSpareOrder()) {
        spare->objId = objId;  // its starttime stays: a spare with 0 is active at once
    } else {
        s_freedSlots[objId] = std::nullopt;
        logWarn("OrderBoard: no spare order for slot " + std::to_string(objId) + "; it waits for the reply's order");
    }
    delivered->objId = 0;
    delivered->orderid = 0;
    if (OrderList* orders = UserInfo::GetOrderData()) UserInfo::OrderDataSort(*orders);
    HideObj();
    MainScene::RefreshOrderPanel();
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::OrderPanel) < 3) {
        UserInfo::UpdateTutorialData(TutorialIndex::OrderPanel, 2);
        TutorialUIArrow::HideObj();
        RunGuideStep();
    }
}

void OrderBoard::GiveUpOrder() {
    if (!m_selected || !m_selected->pos || m_selected->objId <= 0) return;
    const std::int64_t pos = *m_selected->pos;
    const std::int64_t objId = m_selected->objId;
    const std::int64_t now = TimerCtrl::GetCurTime();
    UserInfo::RemoveOrderByPos(pos);
    std::shared_ptr<OrderEntry> spare = UserInfo::GetSpareOrder();
    if (spare) {
        spare->starttime = now;
        spare->pos = pos;
        spare->objId = objId;
    } else {
        s_freedSlots[objId] = now;
        logWarn("OrderBoard: no spare order for slot " + std::to_string(objId) + "; it waits for the reply's order");
    }
    Network::CancelOrderReq(UserInfo::GetOpIndex(), objId);
    if (OrderList* orders = UserInfo::GetOrderData()) UserInfo::OrderDataSort(*orders);
    m_selected = spare;
    if (spare) {
        ShowOrderInfo(spare);
    } else {
        ShowEmptySelection();
    }
    UpdateOrderBoard();
    MainScene::RefreshOrderPanel();
}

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
    next->objId = objId;
    if (starttime) next->starttime = *starttime;
    UserInfo::OrderDataSort(own->farmdata.orders);
    MainScene::RefreshOrderPanel();
    OrderBoard* board = Instance();
    if (!board || !board->m_count.Counted() || !UserInfo::IsHomeFarm()) return;
    board->UpdateOrderBoard();
    // The sort may have moved the selected order (a purchase for it may be open): the selection
    // follows that order. Without one, the position stays selected.
    const std::int64_t was = std::exchange(board->m_selectPos, 0);
    const std::int64_t pos = board->m_selected && board->m_selected->pos.value_or(0) > 0 ? *board->m_selected->pos : was;
    if (SceneObject* old = board->Slot(was)) PageNodes::SetActive(old->Find("SelectBg"), false);
    if (SceneObject* slot = board->Slot(pos)) board->SelectItem(*slot);
}

void OrderBoard::ForgetFreedSlot(std::int64_t objId) { s_freedSlots.erase(objId); }

void OrderBoard::ForgetFreedSlots() { s_freedSlots.clear(); }

void OrderBoard::ClearCDClick() {
    std::shared_ptr<OrderEntry> order = m_selected;
    if (!order || order->starttime == 0) return;
    const std::int64_t remaining = std::max<std::int64_t>(0, order->starttime + m_coolDown - TimerCtrl::GetCurTime());
    const std::int64_t price = GolbalDataInfo::CalcCDClearPrice(static_cast<double>(remaining));
    DialogData d;
    d.type = 2;
    d.title = StringConfig::GetStringByKey("cd_clear_ask_title");
    d.content = StringConfig::ReplaceAll(StringConfig::GetStringByKey("cd_clear_ask_content"), "{0}", std::to_string(price));
    d.submitCB = [order, price, coolDown = m_coolDown] {
        if (order->objId <= 0) return;  // no longer on the board
        // The dialog may have stayed open past the cool-down's end (the countdown's rule: the
        // clock at its end or later): there is nothing left to pay for.
        if (order->starttime == 0 || TimerCtrl::GetCurTime() >= order->starttime + coolDown) return;
        if (UserInfo::GetAmountInBackpack(kDiamond) < price) {
            UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab);
            return;
        }
        UserInfo::InsertItemToBackpack(kDiamond, -price);
        Network::OrderClearCancelCdReq(UserInfo::GetOpIndex(), order->objId);
        order->starttime = TimerCtrl::GetCurTime() - kClearedStartOffset;
        MainScene::RefreshOrderPanel();
    };
    DialogPanel::Show(std::move(d));
}

void OrderBoard::OrderStatusChange() {
    if (std::shared_ptr<OrderEntry> order = UserInfo::GetOrderByPos(m_selectPos)) ShowOrderInfo(order);
}

void OrderBoard::HidePanel() {
    if (m_isClosing) return;
    if (!UserInfo::IsTutorialEnd()) {
        SceneObject* button = Node("CloseButton");
        MainMenu::ShowSceneToast(button ? button->WorldPosition() : Vec3{}, Vec2{},
                                 StringConfig::GetStringByKey("guide_desc_26"));
        return;
    }
    HideObj();
}

void OrderBoard::HideObj() {
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    if (SceneObject* slot = Slot(m_selectPos)) PageNodes::SetActive(slot->Find("SelectBg"), false);
    m_selectPos = 0;
    m_cartBack.Reset();
    m_countdown.Reset();
    m_arrow.Reset();
    m_count.Close();
    m_selected.reset();
    if (rootObject) rootObject->SetActive(false);
    m_isClosing = false;
}
