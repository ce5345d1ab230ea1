/*
 * Runs the countdown of a ship at sea and sells the rest of the wait for diamonds. LoadFinish
 * requests the ship record, SetInfo draws the goods and sets the deadline, and a coroutine calls
 * TimeCD once a second until the deadline is reached or cleared. ClickArrive asks through a dialog
 * before the skip request goes out; BoatRequestArrival then ends the wait. The deadline in the
 * shared state drives the coroutine: setting it to 0 is how the other functions stop it.
 */
#include "View/ShipWaitWindow.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/DialogPanel.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/TopUpWindow.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"

namespace {

using std::int64_t;
constexpr int64_t kDiamond = 10001;
constexpr int64_t kAtSea = 10;

struct WaitState {
    bool bound = false;
    PageNodes::PopupCount count;
    // True from HidePanel until HideObj ends the scale-out; meanwhile a second close and a press
    // on skip are ignored.
    bool closing = false;
    int64_t deadline = 0;
    bool skipSent = false;  // a skip waits for its reply: a second one would pay twice
    std::vector<ObjectRef> slots;
    CoroutineRunner::CoroutineId countdown = 0;
    ObjectRef content, time, price;
};
WaitState m;

ShipWaitWindow* Page() { return UIPage::FindPage<ShipWaitWindow>(ShipWaitWindow::kPageName); }
SceneObject* Find(SceneObject* parent, std::string_view path) { return PageNodes::Find(parent, path, "ShipWaitWindow"); }
std::string Str(std::string_view key) { return StringConfig::GetStringByKey(key); }

int64_t ArrivalTime() {
    // A missing or non-integer setting gives 0, which makes a ship due at its start time.
    const ConfigValue* v = GolbalDataInfo::GetValueByKey("boat_order_arrival_time");
    return v ? v->AsInt().value_or(0) : 0;
}

// Seconds until the own ship is back by the own record's ship: 0 when it is not at sea or is
// due already. The look-up at the opening brings a fresh record; until then the one held counts.
int64_t SecondsLeft() {
    const UserDataPtr own = UserInfo::GetUserData();
    if (!own || !own->boatorderdata || own->boatorderdata->boatstate != kAtSea) return 0;
    // With a start at 1000, an arrival time of 600 and the clock at 1450, 150 seconds are left;
    // from 1600 on the result is 0.
    return std::max<int64_t>(0, own->boatorderdata->starttime + ArrivalTime() - TimerCtrl::GetCurTime());
}

void HideObj() {
    if (ShipWaitWindow* page = Page(); page && page->rootObject) page->rootObject->SetActive(false);
    m.count.Close();
    m.closing = false;
    // The page stays active while it scales out, so SetInfo may have set a new deadline since
    // HidePanel; clearing it again stops the countdown of a hidden window.
    m.deadline = 0;
}

void TimeCD() {
    const int64_t now = TimerCtrl::GetCurTime();
    // With a deadline of 1000, the clock at 940 draws 60 seconds and the price for them; at 1000
    // the wait is over and nothing more is drawn.
    if (now < m.deadline) {
        const int64_t left = m.deadline - now;
        PageNodes::SetText(m.time.Get(), StringConfig::GetCDTimeStr(left));
        PageNodes::SetText(m.price.Get(), std::to_string(GolbalDataInfo::CalcCDClearPrice(static_cast<double>(left))));
        return;
    }
    m.deadline = 0;
    ShipWaitWindow::BoatRequestArrival();
}

void StartCountdown() {
    // A running coroutine reads the deadline anew at each step, so a changed one needs no second
    // coroutine.
    if (CoroutineRunner::IsRunning(m.countdown) || m.deadline <= TimerCtrl::GetCurTime()) return;
    // The lambda captures nothing and works on the module state, so the coroutine does not depend
    // on the lambda object staying alive.
    m.countdown = CoroutineRunner::Start(Page(), []() -> Coroutine {
        while (m.deadline != 0) {
            TimeCD();
            // TimeCD clears the deadline on arrival; leaving here saves one more second of waiting
            // before the coroutine ends.
            if (m.deadline == 0) break;
            co_await WaitSeconds(1);
        }
    });
}

void PressSlot(SceneObject& icon) {
    const SceneObject* slot = icon.Parent();
    if (!slot) return;
    // SetInfo names each slot after its item id; a slot whose name is not a whole number shows no
    // tip.
    const std::optional<int64_t> item = PageNodes::WholeNumber(slot->Name());
    if (!item) return;
    ProductInfoTips::Show(ProductTipData{ProductTipType::ProductInfo, *item, icon.WorldPosition(), {}});
}

}  // namespace

ShipWaitWindow::ShipWaitWindow()
    : UIPage("UIView/popup", "popup_common", "ShipWaitWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<ShipWaitWindow> ShipWaitWindow::New() { return std::make_unique<ShipWaitWindow>(); }

bool ShipWaitWindow::IsActive() {
    const ShipWaitWindow* page = Page();
    return page && page->rootObject && page->rootObject->ActiveSelf();
}

int64_t ShipWaitWindow::Deadline() { return m.deadline; }

void ShipWaitWindow::LoadFinish(UIPage& page) {
    if (!page.rootObject) return;
    m.count.Open();
    if (!m.bound) {
        m.bound = true;
        SceneObject* content = PageNodes::Find(page, "Content");
        m.content = ObjectRef(content);
        m.time = ObjectRef(Find(content, "Time"));
        m.price = ObjectRef(Find(content, "SkipBtn/Price"));
        PageNodes::BindClick(Find(content, "CloseBtn"), [] { HidePanel(); });
        PageNodes::BindClick(Find(content, "SkipBtn"), [] { ClickArrive(); });
        if (SceneObject* goods = Find(content, "Goods"))
            for (std::size_t i = 0; i < goods->ChildCount(); ++i) {
                SceneObject* slot = goods->Child(i);
                // Collected on the first show only: repeated at each opening, the slots would be
                // listed twice and goods would be assigned to the duplicates.
                m.slots.emplace_back(slot);
                PageNodes::BindPress(slot->Find("Icon"), &PressSlot, [](SceneObject&) { ProductInfoTips::HideObj(); });
            }
    }
    page.rootObject->SetActive(true);
    PageNodes::ScaleIn(m.content.Get());
    // Sent after the page is active, since SetInfo ignores a record while the window is hidden.
    Network::LookupBoatorderdataReq(UserInfo::GetUID().value_or(0));
}

void ShipWaitWindow::SetInfo() {
    const BoatOrderData* ship = UserInfo::GetBoatorderdata();
    if (!ship || !IsActive()) return;
    // Each box adds its first material not listed yet. Boxes with items {5, 7}, {5, 9} and {5, 9}
    // give 5, then 9, and nothing for the third.
    std::vector<int64_t> goods;
    for (const auto& box : ship->orders)
        for (const ItemAmount& goodsItem : box->materials)
            if (std::find(goods.begin(), goods.end(), goodsItem.itemid) == goods.end()) {
                goods.push_back(goodsItem.itemid);
                break;
            }
    for (std::size_t i = 0; i < m.slots.size(); ++i) {
        SceneObject* slot = m.slots[i].Get();
        if (!slot) continue;
        // Slots past the end of the goods are hidden, and goods past the last slot are not shown.
        slot->SetActive(i < goods.size());
        if (i >= goods.size()) continue;
        slot->SetName(std::to_string(goods[i]));
        PageNodes::SetIcon(slot->Find("Icon"), goods[i]);
    }
    if (ship->boatstate != kAtSea) return;
    // The goods are drawn for a ship in any state, but the deadline is set only for one at sea.
    m.deadline = ship->starttime + ArrivalTime();
    StartCountdown();
}

void ShipWaitWindow::ClickArrive() {
    if (m.closing || !m.count.Counted() || m.skipSent) return;
    // Priced by the record held, also before the look-up reply set the deadline; a ship with
    // no return time ahead has nothing to skip.
    const int64_t left = SecondsLeft();
    // No dialog opens for a ship that is due or not at sea, so nobody is asked to pay for a wait
    // of 0.
    if (left <= 0) return;
    const int64_t price = GolbalDataInfo::CalcCDClearPrice(static_cast<double>(left));
    DialogData d;
    d.type = 2;
    d.title = Str("shipwait_dialog_title");
    d.content = StringConfig::ReplaceAll(Str("shipwait_dialog_content"), "{0}", std::to_string(price));
    // What it pays for: the time the ship still has at sea. The dialog outlives the window: a
    // ship that came home meanwhile needs no skip, and a shorter wait costs what it costs now.
    d.price = price;
    d.subject.check = [](int64_t asked) -> std::optional<int64_t> {
        const int64_t now = SecondsLeft();
        if (now <= 0 || m.skipSent) return std::nullopt;
        // The amount can fall while the dialog is open but not rise: asked 12 and now worth 9
        // gives 9, asked 12 and now worth 15 stays 12.
        return std::min(asked, GolbalDataInfo::CalcCDClearPrice(static_cast<double>(now)));
    };
    d.submitPaidCB = [](int64_t price) {
        if (UserInfo::GetDiamondCount() >= price) {
            CommonUtils::DeductionConsume(ConsumeList{{kDiamond, price}});
            Network::BoatRequestArrivalReq();
            // Set when the request goes out, not when the dialog opens, so a dialog that is
            // dismissed leaves the skip button working.
            m.skipSent = true;
        } else {
            UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab);
        }
    };
    DialogPanel::Show(std::move(d));
}

void ShipWaitWindow::BoatRequestArrival() {
    // Returns without effect when the window is not open or is closing already, which is why the
    // deadline is cleared here as well.
    HidePanel();
    m.deadline = 0;
    // The wait is over, so the next voyage can be skipped again.
    m.skipSent = false;
    // On a friend's farm its wharf is on screen: going home draws the own ship as it is then.
    if (UserInfo::IsHomeFarm()) MainScene::ShowShipInAnim();
}

void ShipWaitWindow::SkipFailed() { m.skipSent = false; }

void ShipWaitWindow::HidePanel() {
    if (m.closing || !m.count.Counted()) return;
    m.closing = true;
    m.deadline = 0;
    PageNodes::ScaleOut(m.content.Get(), [] { HideObj(); });
}
