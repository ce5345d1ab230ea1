// The order board, the order cart and the ship of the farm on screen: the board's cards, the
// cart's delivery run and its reward, the ship's looks, its arrival and departure, its
// countdown and the wharf's help tip.
#include <string>
#include <string_view>
#include <vector>

#include "Common/functions.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UnLockCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Logic/Network.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainSceneState.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/SceneTweens.h"
#include "platform/SkeletonAnimator.h"
#include "platform/TweenService.h"

using namespace MainSceneState;

namespace {

constexpr std::int64_t kShipSystem = 6;          // the unlock of the ship
constexpr std::int64_t kOrderBoardId = 2301003;

// A missing key or a value that is not an integer counts as 0, so a countdown built on it ends
// just after its start time.
std::int64_t GlobalInt(std::string_view key) {
    const ConfigValue* v = GolbalDataInfo::GetValueByKey(key);
    return v ? v->AsInt().value_or(0) : 0;
}

// False while either uid is unknown, so such a farm goes through the ordinary unlock and boat
// state checks.
bool OnSystemNpcFarm() {
    const std::optional<std::int64_t> npc = FriendInfo::SystemNpcFriend();
    const UserDataPtr shown = UserInfo::GetCurUserData();
    return npc && shown && shown->userbase.uid == *npc;
}

bool ShipUnlocked() { return UnLockCtrl::CheckUnLock(kShipSystem); }

std::int64_t OwnUid() { return UserInfo::GetUID().value_or(0); }

// Null for an unbound node as well as for one without a skeleton; Loop then does nothing, so
// callers can pass a node without checking it.
SkeletonAnimator* SkeletonOf(SceneObject* node) { return node ? node->GetComponent<SkeletonAnimator>() : nullptr; }

// Clears the skeleton's tracks and loops one animation on track 0.
void Loop(SceneObject* node, std::string_view animation) {
    if (SkeletonAnimator* skeleton = SkeletonOf(node)) {
        skeleton->ClearTracks();
        skeleton->SetAnimation(0, std::string(animation), true);
    }
}

void PlaceAt(const ObjectRef& ref, Vec2 point) {
    if (SceneObject* node = ref.Get()) node->SetAnchoredPosition(point);
}

// A linear move of the node's anchored position; an earlier (paused) move of it goes first.
void MoveLinear(const ObjectRef& ref, Vec2 to, double seconds) {
    SceneObject* node = ref.Get();
    if (!node) return;
    TweenService::KillTarget(node, TweenService::Property::AnchoredPosition);
    SceneTweens::AnchorPos(*node, to, seconds, TweenService::Ease::Linear);
}

// Waits until `at` seconds after `start` (loop time), so that a timeline's steps keep their
// times from its start.
WaitSeconds Until(double start, double at) { return WaitSeconds(start + at - HostLoop::Time()); }

SceneObject* CartSkeleton() { return m_props.ownCart.Get() ? m_props.ownCart.Get()->Find("model") : nullptr; }

Vec2 FirstOr(const std::vector<Vec2>& points) { return points.empty() ? Vec2{} : points.front(); }

// The board's cards and their ready marks, bound on first use.
struct OrderCard {
    ObjectRef card, mark;
};
std::vector<OrderCard> m_orderCards;
bool m_orderCardsBound = false;

void BindOrderCards() {
    if (m_orderCardsBound) return;
    BaseModel* board = ModelCtrl::GetModelById(kOrderBoardId);
    if (!board || !board->m_tObj) return;  // the scene is not set up yet: bound on a later call
    // Set once the board object exists and before its panel is looked up, so the cards are
    // gathered a single time and are not pushed twice.
    m_orderCardsBound = true;
    SceneObject* panel = Need(board->m_tObj, "OrderPanel");
    for (std::size_t i = 0; panel && i < panel->ChildCount(); ++i) {
        SceneObject* card = panel->Child(i);
        // Names count from 1: child 0 becomes "1".
        card->SetName(std::to_string(i + 1));
        m_orderCards.push_back({ObjectRef(card), ObjectRef(card->Find("Avalable"))});
    }
}

ConsumeList MaterialsOf(const OrderEntry& order) {
    ConsumeList out;
    for (const ItemCount& m : order.materials) out.push_back({m.itemid, m.count});
    return out;
}

// The cart's status is 0 at rest, 1 out on delivery and 2 back with a reward to collect. The
// ship's is 1 during an arrival or departure run and 0 otherwise.
int m_orderStatus = 0, m_shipStatus = 0;
bool m_cartRunning = false;  // the cart's delivery run (isPlayRabbitCar)
bool m_shipLookOut = true;  // the running departure's look: "model_out", else "model_empty_out"
TipPulse m_wharfPulse;
// The time the ship's current stage ends, on the clock of TimerCtrl::GetCurTime. 0 means no
// countdown, and it also ends the loop of ShipCDTime.
std::int64_t shipCDTime = 0;
CoroutineRunner::CoroutineId m_shipCDTask = 0;  // the watch of shipCDTime

// Exactly that one of the ship's three looks shows (none for an empty reference).
void ShowShipLook(const ObjectRef& look) {
    // The looks are compared by address, not by the node they hold: pass the m_props member
    // itself. A copy matches none of them and hides all three, which is how HideShip clears the
    // ship with a temporary.
    for (const ObjectRef* each : {&m_props.shipIn, &m_props.shipOut, &m_props.shipEmptyOut})
        SetActive(*each, each == &look);
}

void HideShip() {
    SetScale(m_props.ship, 0);
    ShowShipLook(ObjectRef());
}

// The start of an arrival or a departure: the look shown and animating at `from`, the ship
// animating (its buildings ignore taps) and drawn above the rest of its layer.
void StartShipRun(const ObjectRef& look, Vec2 from, std::string_view animation) {
    ShowShipLook(look);
    SetScale(m_props.ship, 1);
    m_shipStatus = 1;
    PlaceAt(m_props.ship, from);
    Loop(look.Get(), animation);
    if (SceneObject* ship = m_props.ship.Get()) ship->SetAsLastSibling();
}

}  // namespace

namespace MainSceneState {

void SetActive(const ObjectRef& ref, bool on) {
    if (SceneObject* node = ref.Get()) node->SetActive(on);
}

void SetScale(const ObjectRef& ref, float scale) {
    if (SceneObject* node = ref.Get()) node->SetLocalScale({scale, scale, scale});
}

void ResetOrderAndShipStatus() {
    m_shipStatus = 0;
    // A delivery run outlives a farm build. Its status stays 1 until RabbitRunOutIn sets it to 2,
    // so clearing it here would report a resting cart in mid-run.
    if (!m_cartRunning) m_orderStatus = 0;
}

}  // namespace MainSceneState

void MainScene::RefreshOrderPanel() {
    BindOrderCards();
    const OrderList* orders = UserInfo::GetOrderData();
    const std::int64_t now = TimerCtrl::GetCurTime();
    std::size_t card = 0;
    for (std::size_t i = 0; orders && i < orders->size() && card < m_orderCards.size(); ++i) {
        const OrderEntry& order = *(*orders)[i];
        // Entries without an object id use up no card, so the board fills without gaps: ids 7, 0,
        // 9 take the first and second card.
        if (order.objId <= 0) continue;
        const OrderCard& at = m_orderCards[card++];
        // Start time 0 means no waiting period. Otherwise the card stays hidden, still holding its
        // place, until the wait is fully over: started at 1000 with a wait of 60, it is hidden at
        // 1060 and shows at 1061.
        const bool shown = order.starttime == 0 || order.starttime + m_orderCancelCd < now;
        SetActive(at.card, shown);
        // CheckConsumeEnough returns a list, and an empty one turns the ready mark on.
        if (shown && !order.materials.empty()) SetActive(at.mark, CommonUtils::CheckConsumeEnough(MaterialsOf(order)).empty());
    }
    // Cards left over are hidden; with no order data at all, that is the whole board.
    for (; card < m_orderCards.size(); ++card) SetActive(m_orderCards[card].card, false);
}

void MainScene::RefreshRabbitCar() {
    if (!UserInfo::IsHomeFarm()) {
        // Scaled to nothing rather than deactivated. A delivery run goes on while another farm is
        // visited, and the cart reappears wherever the run has taken it.
        SetScale(m_props.ownCart, 0);
        SetActive(m_props.otherCart, true);
        return;
    }
    SetActive(m_props.otherCart, false);
    SetActive(m_props.ownCart, true);
    SetScale(m_props.ownCart, 1);
    // The run owns the cart's animation and status until it ends; both would be overwritten below.
    if (m_cartRunning) return;
    const bool waiting = UserInfo::IsExistRewardOrder();
    Loop(CartSkeleton(), waiting ? "action_waitcollect" : "action_normal");
    m_orderStatus = waiting ? 2 : 0;
}

void MainScene::ShowOrderDeliverAnim() {
    // A reward still waiting is paid out first. This has to come before the status is set to 1,
    // because CollectOrderReward resets it to 0.
    if (UserInfo::IsExistRewardOrder()) {
        SceneObject* cart = m_props.ownCart.Get();
        CollectOrderReward(GetScreenPosByMapPos(cart ? cart->AnchoredPosition() : Vec2{}));
    }
    m_orderStatus = 1;
    Loop(CartSkeleton(), "action_deliver");
    m_cartRunning = true;
    CoroutineRunner::Start(&m_taskOwner, RabbitRunOutIn());
}

Coroutine MainScene::RabbitRunOutIn() {
    // The timeline in seconds from the start: out from 1 to 26, moved to the return road at 26.5,
    // back at the stop at 51.5, with the bell rung 2 seconds before that.
    const double start = HostLoop::Time();
    co_await Until(start, 1);
    MoveLinear(m_props.ownCart, m_props.cartOut, 25);
    SoundCtrl::PlayMusic("sound_bell");
    co_await Until(start, 26.5);
    PlaceAt(m_props.ownCart, FirstOr(m_props.cartIn));
    Loop(CartSkeleton(), "action_return");
    MoveLinear(m_props.ownCart, m_props.cartStop, 25);
    co_await Until(start, 49.5);
    SoundCtrl::PlayMusic("sound_bell");
    co_await Until(start, 51.5);
    // Set before the broadcast, so that a listener asking GetOrderStatus already reads 2.
    m_orderStatus = 2;
    EventHub::Broadcast(CustomMsgId::cmdOrderStatusChange);
    Loop(CartSkeleton(), "action_waitcollect");
    m_cartRunning = false;
}

int MainScene::GetOrderStatus() { return m_orderStatus; }

bool MainScene::IsPlayRabbitCar() { return m_cartRunning; }

void MainScene::CollectOrderReward(Vec2 screenPos) {
    m_orderStatus = 0;
    Network::IncomeOrderReq(UserInfo::GetOpIndex());
    // The entry is taken out of the orders before it is paid, so a repeated call finds no reward
    // and adds nothing to the backpack. The shared pointer keeps it alive for the loop below.
    const std::shared_ptr<OrderEntry> reward = UserInfo::RemoveRewardOrder();
    if (!reward) return;
    for (const ItemAmount& item : reward->rewards) {
        UserInfo::InsertItemToBackpack(item.itemid, item.amount);
        MainMenu::ShowFlyIcon(screenPos, item.itemid, item.amount, false);
    }
}

Coroutine MainScene::SetRabbitNormalStatus() {
    Loop(CartSkeleton(), "action_stop");
    co_await WaitSeconds(2);
    // A delivery may have begun during the two seconds; its status is then no longer 0 and its
    // animation must not be replaced.
    if (m_orderStatus == 0) Loop(CartSkeleton(), "action_normal");
}

void MainScene::SetShipPlay() {
    SetActive(m_props.wharfTip.tip, false);
    // A move left from an earlier run would otherwise keep shifting the ship away from where the
    // branches below put it. It is only paused here; the next MoveLinear removes it.
    if (SceneObject* ship = m_props.ship.Get()) TweenService::PauseTarget(ship);
    // Tested before the unlock, so this farm shows its ship at the wharf even to a player whose
    // own ship is still locked.
    if (OnSystemNpcFarm()) {
        SetShipInState();
        return;
    }
    if (!ShipUnlocked()) {
        HideShip();
        return;
    }
    const BoatOrderData* boat = UserInfo::GetBoatorderdata();
    // Missing boat data counts as state 0, so `boat` is certain to be set in the branch for state
    // 11.
    const std::int64_t state = boat ? boat->boatstate : 0;
    if (state == 11) {
        const std::int64_t since = TimerCtrl::GetCurTime() - boat->starttime;
        // The arrival plays only close to the start of the stay, limits included: for a start at
        // 1000, from 995 to 1005. At 1006 the ship simply lies at the wharf.
        if (since >= -5 && since <= 5) {
            ShowShipInAnim();
        } else {
            SetShipInState();
            SetShipHelpTip();
        }
    } else if (state == 0 || state == 10) {
        HideShip();
        if (UserInfo::IsHomeFarm()) Network::LookupBoatorderdataReq(OwnUid());
    }
}

void MainScene::SetShipInState() {
    SetScale(m_props.ship, 1);
    ShowShipLook(m_props.shipIn);
    Loop(m_props.shipIn.Get(), "action_idle");
    PlaceAt(m_props.ship, m_props.shipStop);
}

void MainScene::SetShipHelpTip() {
    log("MainScene.SetShipHelpTip");
    Tip& tip = m_props.wharfTip;
    if (UserInfo::IsHomeFarm()) {
        SetActive(tip.tip, false);
        return;
    }
    // Pulses from an earlier call are stopped before new ones start, so that two sets do not drive
    // the same tip.
    StopTip(m_wharfPulse, 2);
    if (UserInfo::GetCurUserShipHelpCount() < 1) {
        SetActive(tip.tip, false);
        return;
    }
    SetActive(tip.tip, true);
    StartTip(tip, m_wharfPulse);
}

void MainScene::SetBoatorderdataCDTime() {
    // Cleared first, so each early return below leaves no countdown, and a watch still running
    // ends at its next check.
    shipCDTime = 0;
    if (OnSystemNpcFarm() || !ShipUnlocked()) return;
    const BoatOrderData* boat = UserInfo::GetBoatorderdata();
    if (!boat) return;
    if (boat->boatstate == 10) {
        // A departure still being played keeps its ship visible; ShipRunOut hides it at the end.
        if (m_shipStatus != 1) SetScale(m_props.ship, 0);
        // In state 10 the countdown runs to the arrival, in the other states to the end of
        // loading. With a start at 1000 and a configured 60, the result is 1061, and the watch
        // acts once the clock has passed it, at 1062.
        shipCDTime = boat->starttime + GlobalInt("boat_order_arrival_time") + 1;
    } else {
        shipCDTime = boat->starttime + GlobalInt("boat_order_loading_goods_time") + 1;
    }
    // One watch at a time: a running one reads the new time on its next second.
    if (shipCDTime > TimerCtrl::GetCurTime() && !CoroutineRunner::IsRunning(m_shipCDTask))
        m_shipCDTask = CoroutineRunner::Start(&m_taskOwner, ShipCDTime());
}

Coroutine MainScene::ShipCDTime() {
    while (shipCDTime != 0) {
        if (shipCDTime < TimerCtrl::GetCurTime()) {
            // Cleared before acting, so one countdown fires once. If a new time is set before the
            // one-second wait below is over, this same watch carries on with it; otherwise the
            // loop ends.
            shipCDTime = 0;
            const BoatOrderData* boat = UserInfo::GetBoatorderdata();
            if (boat && boat->boatstate == 11) {
                ShowShipOutAnim();
                Network::LookupBoatorderdataReq(OwnUid());
            } else if (UserInfo::IsHomeFarm()) {
                ShowShipInAnim();
                Network::LookupBoatorderdataReq(OwnUid());
            }
        }
        co_await WaitSeconds(1);
    }
}

void MainScene::ShowShipInAnim() {
    log("MainScene.ShowShipInAnim");
    StartShipRun(m_props.shipIn, FirstOr(m_props.shipIn_), "action_in");
    CoroutineRunner::Start(&m_taskOwner, ShipRunIn());
}

Coroutine MainScene::ShipRunIn() {
    const double start = HostLoop::Time();
    co_await Until(start, 1);
    MoveLinear(m_props.ship, m_props.shipStop, 7);
    co_await Until(start, 3.5);
    SoundCtrl::PlayMusic("sound_shipsetoff");
    co_await Until(start, 6);
    SoundCtrl::PlayMusic("sound_Steamwhistle");
    co_await Until(start, 8);
    // The move takes from second 1 to second 8. Placing the ship again puts it exactly at its stop
    // even if the move was paused or has not quite finished.
    PlaceAt(m_props.ship, m_props.shipStop);
    Loop(m_props.shipIn.Get(), "action_idle");
    m_shipStatus = 0;
}

void MainScene::ShowShipOutAnim() {
    log("MainScene.ShowShipOutAnim");
    SetActive(m_props.shipIn, false);
    const auto [allowed, notLoaded] = UserInfo::IsClickSetSail();
    if (!allowed) return;  // no look shows until the next SetShipPlay
    const BoatOrderData* boat = UserInfo::GetBoatorderdata();
    const auto boxes = static_cast<std::int64_t>(boat ? boat->orders.size() : 0);
    // The loaded look needs at least one loaded box: of 3 boxes, 2 not loaded gives "model_out", 3
    // not loaded gives the empty one, as does a boat without orders. The choice is stored because
    // ShipRunOut must hide the same look at the end.
    m_shipLookOut = notLoaded < boxes;
    // Both choices are members of m_props, so the expression passes a reference to the member and
    // ShowShipLook can match its address.
    StartShipRun(m_shipLookOut ? m_props.shipOut : m_props.shipEmptyOut, m_props.shipStop, "action_out");
    SoundCtrl::PlayMusic("sound_Steamwhistle");
    CoroutineRunner::Start(&m_taskOwner, ShipRunOut());
}

Coroutine MainScene::ShipRunOut() {
    const double start = HostLoop::Time();
    co_await Until(start, 1);
    MoveLinear(m_props.ship, m_props.shipOut_, 7);
    co_await Until(start, 1.5);
    SoundCtrl::PlayMusic("sound_shipsetoff");
    co_await Until(start, 8);
    PlaceAt(m_props.ship, m_props.shipOut_);
    // The ship is out of sight before its status returns to 0, after which SetBoatorderdataCDTime
    // may hide it too.
    SetScale(m_props.ship, 0);
    SetActive(m_shipLookOut ? m_props.shipOut : m_props.shipEmptyOut, false);
    m_shipStatus = 0;
}

void MainScene::ShipRankShake() {
    log("MainScene.ShipRankShake");
    // The shake goes to the object of the last simple tap, whatever it is; without one nothing
    // happens.
    if (BaseModel* selected = m_selectModel.Get()) selected->PlayAction("scene_static_building_Shake", false);
}

int MainScene::GetShipStatus() { return m_shipStatus; }

std::int64_t MainScene::GetShipCDTime() { return shipCDTime; }
