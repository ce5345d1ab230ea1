#pragma once
// The order board: the farm's standing orders, one per slot, with the selected order's details.
// Delivering hands the materials over, sends the cart away and lets the spare order take the
// slot at once (the delivered order's rewards wait at the cart); giving an order up lets the
// spare order take the slot cooling for "order_system_cancel_cd" seconds, which diamonds end
// early. Every action changes the own order list at once and sends one request; the replies
// only add the next spare order.
//
// A slot order is active when its `starttime` is 0 or the clock is strictly past `starttime`
// plus the cool-down; the selected order's countdown ends the cool-down at that same second.
// A delivery or give-up that finds no spare order leaves its slot free: the order that the
// reply to that request brings takes it (TakeFreedSlot); a refused request's slot waits for
// nothing, and a new order list or own record forgets every freed slot.
//
// The board keeps its selection as a position and reads the order there from the own list
// held now, so a list or record decoded anew (a reconnect reloads the own farm) is the one its
// actions change; an open board draws such a list at once (OrdersRenewed). The buy pop-up of a
// delivery and the clear's confirm ask, at the press, whether their slot still holds what was
// offered: the same order, still active, for the purchase; a cool-down still running, priced
// for the time it has left, for the clear.
//
// While open the board counts once in the farm scene's pop-up counter and listens to "11004"
// (the cart is back). During the new-player guide it has no close and no give-up button.
//
// Page: folder "UIView/popup", bundle "orderboard", asset "OrderBoard", layer PopUp; nodes
// under "Content": "OrderPanel" (the slots, renamed "1" to "n" on the first show, each with
// "WorkingContent/Reward1|2" {"Num", "MoneyIcon"}, "EmptyBg", "CheckIcon" and "SelectBg"),
// "ItemContent" ("Title", "Reward1|2", the material rows under "Materials", each "Icon", "Num",
// "CheckIcon"), "EmptyContent" ("txtWaitTime", "Price", "CDClearBtn"), "DeliverBtn",
// "GiveUpBtn", "CloseButton".
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Controller/UIPage.h"
#include "User/UserData.h"
#include "View/PageNodes.h"
#include "platform/CoroutineRunner.h"
#include "platform/EventHub.h"
#include "platform/SceneGraph.h"

class OrderBoard : public UIPage {
public:
    static constexpr std::string_view kPageName = "OrderBoard";
    static constexpr std::int64_t kClearedStartOffset = 100000;  // a cleared slot's starttime: now minus this

    OrderBoard();
    static std::unique_ptr<OrderBoard> New();
    static OrderBoard* Instance();
    static bool IsOpen();

    void Awake() override {}
    void Refresh() override {}
    static void LoadFinish(UIPage& page);

    // Active: starttime 0 or the clock strictly past starttime + cool-down.
    static bool IsActive(const OrderEntry& order, std::int64_t coolDown, std::int64_t now);

    void UpdateOrderBoard();
    void SelectItem(SceneObject& slot);
    void ShowOrderInfo(const std::shared_ptr<OrderEntry>& order);
    void DeliverOrderClick();
    void DeliverOrder(const std::any& cbdata = {});
    void GiveUpOrder();
    Coroutine ShowOrderCD();
    void ClearCDClick();
    void OrderStatusChange();
    // The close button: refused during the guide.
    void HidePanel();
    // The order that the reply to the delivery or give-up of slot `objId` brought takes that
    // slot when the request left it free (no spare order was there).
    static void TakeFreedSlot(std::int64_t objId, const std::shared_ptr<OrderEntry>& next);
    // The request that freed slot `objId` was refused: no order comes for it.
    static void ForgetFreedSlot(std::int64_t objId);
    // A new order list or own record: the slots it holds are the server's, and an open board
    // draws them, keeping its selected position.
    static void OrdersRenewed();

    std::int64_t SelectedPos() const { return m_selectPos; }
    // The own order at the selected position, from the list held now; nothing without one.
    std::shared_ptr<OrderEntry> Selected() const;
    std::int64_t CoolDown() const { return m_coolDown; }

private:
    SceneObject* Node(std::string_view path) const;
    SceneObject* Slot(std::int64_t pos) const;
    void OnShow();
    void Bind();
    void HideObj();
    void ShowEmptySelection();
    void FillRewards(SceneObject* parent, const OrderEntry& order);
    void FillMaterials(const OrderEntry& order);
    void StartCountdown();
    // The slots drawn again and `pos` selected anew (its details drawn).
    void Redraw(std::int64_t pos);
    // An open board on the own farm draws its slots and its selection again.
    static void RedrawOpen();

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    bool m_materialsPresent = false;
    std::int64_t m_selectPos = 0;
    std::int64_t m_coolDown = 0;
    std::vector<ObjectRef> m_slots;
    ObjectRef m_content, m_deliver;
    EventHub::Subscription m_cartBack;
    CoroutineRunner::ScopedCoroutine m_countdown, m_arrow;

    // Slots freed by a delivery or give-up without a spare order, by the slot's object id:
    // the starttime its next order takes (the moment of a give-up; none after a delivery, whose
    // next order keeps its own).
    static std::map<std::int64_t, std::optional<std::int64_t>> s_freedSlots;
};
