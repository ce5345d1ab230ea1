/*
 * Runs the popup from one file-wide state `m`: opening copies the page data into it, ShowGoods
 * draws the listing and, over the stall, picks an advert widget, and a coroutine counts a running
 * cool-down towards the free advert. Withdrawal and the paid advert go through ShowPayment, which
 * asks for the price as of now and passes the request along as the payment's callback; the free
 * advert is sent directly. `m.cdEnd` links the parts: the countdown runs while it is set and stops
 * at its next pass once it is 0.
 */
#include "View/ChangGoodsWindow.h"

#include <algorithm>
#include <optional>
#include <string>

#include "Common/functions.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/RoadsideShopInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/PaidSubject.h"
#include "View/ProductInfoTips.h"
#include "View/RoadsideStallWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "platform/CoroutineRunner.h"

namespace {

using std::int64_t;

// Outlives a single opening: the widget refs, the bound flag and the fee are kept, while the
// listing, the cool-down end and the waiting advert are set anew each time the popup opens.
struct ChangState {
    bool bound = false;
    std::optional<int64_t> fee;  // read once
    int64_t cdEnd = 0;
    CoroutineRunner::CoroutineId countdown = 0;
    ChangGoodsData shown;
    int64_t advertSent = 0;  // the shelf whose advert waits for its reply (0: none)
    ObjectRef content, title, icon, amount, total, feeText, running, freeBtn, paidBtn, paidTime, paidPrice;
};
ChangState m;

ChangGoodsWindow* Page() { return UIPage::FindPage<ChangGoodsWindow>(ChangGoodsWindow::kPageName); }
SceneObject* Find(SceneObject* parent, std::string_view path) { return PageNodes::Find(parent, path, "ChangGoodsWindow"); }
std::string Str(std::string_view key) { return StringConfig::GetStringByKey(key); }

bool StallMode() { return RoadsideStallWindow::IsActive(); }

int64_t SecondsLeft() { return m.cdEnd - TimerCtrl::GetCurTime(); }

// Shows at most one of the three widgets; None matches no comparison and so hides them all.
void ShowAdvert(ChangGoodsWindow::Advert which) {
    PageNodes::SetActive(m.running.Get(), which == ChangGoodsWindow::Advert::Running);
    PageNodes::SetActive(m.freeBtn.Get(), which == ChangGoodsWindow::Advert::Free);
    PageNodes::SetActive(m.paidBtn.Get(), which == ChangGoodsWindow::Advert::Paid);
}

// One pass of the countdown; false once the cool-down is over.
bool CountdownPass() {
    // A zero end is the stop signal from HidePanel or ShowGoods; leaving here keeps the advert
    // widgets as that caller set them.
    if (m.cdEnd == 0) return false;
    const int64_t left = SecondsLeft();
    // With an end of 1000, the pass at 940 shows 60 seconds and their price; the pass at 1000 has
    // 0 left and switches to the free advert.
    if (left > 0) {
        PageNodes::SetText(m.paidTime.Get(), Str("roadsidestall_cd") + StringConfig::GetCDTimeStr(left));
        PageNodes::SetText(m.paidPrice.Get(), std::to_string(GolbalDataInfo::CalcCDClearPrice(static_cast<double>(left))));
        return true;
    }
    m.cdEnd = 0;
    ShowAdvert(ChangGoodsWindow::Advert::Free);
    return false;
}

Coroutine TimeCD() {
    while (CountdownPass()) co_await WaitSeconds(1);
}

void SendAdvert(int64_t shelf) {
    // The shelf is noted before the request goes out, so AdvertWaits blocks further presses from
    // here until a refusal, a new opening or the hiding of the popup clears it.
    m.advertSent = shelf;
    RoadsideStallWindow::SetOperationType(StallOperationType::Advertise);
    Network::ModifySellgoodsReq(shelf, 2);
}

// What a payment of this popup is for: the listing shown (a shelf of the own stall, or a buy
// request of the own booth), read by its key from the record held now. Once it is sold, filled
// or expired the popup closes and the screen under it shows it as it is. The advert is paid at
// the price of the cool-down left at the confirm (never more than asked): free once it is over.
PaidSubject ShownListing(bool stall, const ChangGoodsData& shown, bool advert) {
    // The closures keep only the mode and the keys, not the listing, so each check looks at the
    // records as they are when it runs. For an advert asked at 10 with 6 due now the result is 6;
    // with 12 due it stays 10.
    PaidSubject subject;
    const int64_t shelf = shown.id, objId = shown.objId;
    subject.check = [stall, shelf, objId, advert](int64_t asked) -> std::optional<int64_t> {
        const bool holds = stall ? RoadsideStallWindow::OnSale(shelf) : TelephoneBoothWindow::IsBuying(objId);
        if (!holds) return std::nullopt;
        return advert ? std::min(asked, RoadsideStallWindow::AdvertPriceNow()) : asked;
    };
    subject.gone = [stall, objId] {
        ChangGoodsWindow::HidePanel();
        if (stall)
            RoadsideStallWindow::ShowStallCommodity();
        else
            TelephoneBoothWindow::ShowRequest(objId);
    };
    return subject;
}

// The advert of the listing shown was asked for and waits for its reply: a second press would
// ask (and pay) again.
bool AdvertWaits() {
    // The zero test matters for default page data: its shelf is 0 as well and would otherwise
    // count as waiting.
    if (m.advertSent == 0 || m.advertSent != m.shown.id) return false;
    log("ChangGoodsWindow: the advert of shelf " + std::to_string(m.advertSent) + " waits for its reply");
    return true;
}

// Opens the payment at the price now, unless what it is for has changed already before the
// press.
void ShowPayment(MaterialBuyData data) {
    // An empty result means the listing is no longer held, so the subject handles the refusal and
    // no payment opens; otherwise the fresh price replaces the one computed by the caller.
    const std::optional<int64_t> now = data.subject.PriceNow(data.info.price);
    if (!now) {
        data.subject.Refused("ChangGoodsWindow");
        return;
    }
    data.info.price = *now;
    MaterialBuyWindow::Show(std::move(data));
}

}  // namespace

ChangGoodsWindow::ChangGoodsWindow()
    : UIPage("UIView/popup", "popup_common", "ChangGoodsWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<ChangGoodsWindow> ChangGoodsWindow::New() { return std::make_unique<ChangGoodsWindow>(); }

bool ChangGoodsWindow::IsActive() {
    const ChangGoodsWindow* page = Page();
    return page && page->rootObject && page->rootObject->ActiveSelf();
}

int64_t ChangGoodsWindow::FeeOf(std::string_view text) {
    if (const std::optional<int64_t> fee = RoadsideShopInfo::PriceField(text)) return *fee;
    logWarn("ChangGoodsWindow: \"delshopcost\" (\"" + std::string(text) + "\") has no fee as its second field; the fee is 0");
    return 0;
}

int64_t ChangGoodsWindow::DeleteFee() {
    // The fallback fee of 0 is cached like any other, so a missing field is looked up and warned
    // about just once through this method.
    if (!m.fee) {
        const KeyValueRecord& r = RoadsideShopInfo::GetInfoByKey("delshopcost");
        m.fee = FeeOf(r.value ? r.value->AsText() : std::string());
    }
    return *m.fee;
}

void ChangGoodsWindow::LoadFinish(UIPage& page) {
    if (!page.rootObject) return;
    page.rootObject->SetAsLastSibling();
    // Lookup and binding happen on the first opening only. The handlers read `m` when pressed, so
    // they act on the listing of the current opening.
    if (!m.bound) {
        m.bound = true;
        SceneObject* content = PageNodes::Find(page, "Content");
        m.content = ObjectRef(content);
        m.title = ObjectRef(Find(content, "Title"));
        m.icon = ObjectRef(Find(content, "Item/Icon"));
        m.amount = ObjectRef(Find(content, "Item/Amount"));
        m.total = ObjectRef(Find(content, "Item/Total"));
        m.feeText = ObjectRef(Find(content, "DeleteBtn/Fee"));
        m.running = ObjectRef(Find(content, "AdRunning"));
        m.freeBtn = ObjectRef(Find(content, "AdFreeBtn"));
        m.paidBtn = ObjectRef(Find(content, "AdPaidBtn"));
        m.paidTime = ObjectRef(Find(content, "AdPaidBtn/Time"));
        m.paidPrice = ObjectRef(Find(content, "AdPaidBtn/Price"));
        PageNodes::BindClick(Find(content, "CloseBtn"), [] { HidePanel(); });
        PageNodes::BindPress(m.icon.Get(), [](SceneObject& o) { ProductIconPress(o); }, [](SceneObject&) { ProductIconRelease(); });
        PageNodes::BindClick(Find(content, "DeleteBtn"), [] { ClickDeleteGoods(); });
        PageNodes::BindClick(m.freeBtn.Get(), [] { AdvertisementSend(); });
        PageNodes::BindClick(m.paidBtn.Get(), [] { AdvertisementCDSend(); });
        PageNodes::SetText(Find(content, "AdRunning/Text"), RoadsideStallWindow::AdvertDurationText());
        DeleteFee();
    }
    page.rootObject->SetActive(true);
    ShowPanel();
    PageNodes::SetText(m.feeText.Get(), std::to_string(DeleteFee()));
    // The pointer form of any_cast gives null for data of another type instead of throwing; the
    // listing then falls back to item 0, for which ClickDeleteGoods does nothing.
    const auto* data = std::any_cast<ChangGoodsData>(&page.m_data);
    m.shown = data ? *data : ChangGoodsData{};
    m.advertSent = 0;
    ShowGoods();
}

void ChangGoodsWindow::ShowPanel() {
    PageNodes::ScaleIn(m.content.Get());
}

void ChangGoodsWindow::ShowGoods() {
    const ChangGoodsData& d = m.shown;
    PageNodes::SetIcon(m.icon.Get(), d.itemid);
    PageNodes::SetText(m.amount.Get(), std::to_string(d.amount));
    // The price is per unit: 10 pieces at 25 show a total of 250.
    PageNodes::SetText(m.total.Get(), std::to_string(d.amount * d.price));
    ShowAdvert(Advert::None);
    m.cdEnd = 0;  // a countdown of an earlier opening ends
    PageNodes::SetText(m.title.Get(), Str("roadsidestall_chang_goods"));
    // Over the booth the popup stops here, with no advert widget and no cool-down.
    if (!StallMode()) return;
    // The last second is included: with a start of 1000 and a duration of 600 the advert still
    // runs at 1600, and at 1601 the cool-down decides instead.
    if (d.adtime != 0 && RoadsideStallWindow::Setting("adtime:i") >= TimerCtrl::GetCurTime() - d.adtime)
        ShowAdvert(Advert::Running);
    else
        SetCD();
}

void ChangGoodsWindow::SetCD() {
    const RoadsideShop* shop = UserInfo::GetRoadsideShopdData();
    // Without shop data the last advert counts as time 0. A last advert at 5000 with a cool-down
    // of 1800 gives an end of 6800: paid at 6799, free at 6800.
    m.cdEnd = (shop ? shop->lastadtime : 0) + RoadsideStallWindow::Setting("adcdtime:i");
    if (m.cdEnd > TimerCtrl::GetCurTime()) {
        ShowAdvert(Advert::Paid);
        // A coroutine from an earlier opening may still be in its one-second wait. It picks up the
        // new end at its next pass, so starting a second one would only double the updates.
        if (!CoroutineRunner::IsRunning(m.countdown)) m.countdown = CoroutineRunner::Start(Page(), TimeCD());
    } else {
        m.cdEnd = 0;
        ShowAdvert(Advert::Free);
    }
}

ChangGoodsWindow::Advert ChangGoodsWindow::AdvertShown() {
    // A ref whose object has gone counts as not shown.
    auto on = [](const ObjectRef& r) { return r.Get() && r.Get()->ActiveSelf(); };
    if (on(m.running)) return Advert::Running;
    if (on(m.freeBtn)) return Advert::Free;
    if (on(m.paidBtn)) return Advert::Paid;
    return Advert::None;
}

int64_t ChangGoodsWindow::CoolDownEnd() { return m.cdEnd; }

void ChangGoodsWindow::AdvertisementSend() {
    if (!StallMode() || AdvertWaits()) return;
    SendAdvert(m.shown.id);
}

void ChangGoodsWindow::AdvertisementCDSend() {
    // A zero end means that no cool-down is being counted, so there is nothing to pay for.
    if (!StallMode() || m.cdEnd == 0 || AdvertWaits()) return;
    MaterialBuyData data;
    data.type = 3;
    data.info = MaterialBuyInfo{m.shown.itemid, m.shown.amount,
                                GolbalDataInfo::CalcCDClearPrice(static_cast<double>(SecondsLeft())),
                                Str("roadsidestall_advertisement"), Str("roadsidestall_chang_refresh")};
    // The shelf is copied because `m.shown` may hold another listing by the time the payment is
    // confirmed.
    const int64_t shelf = m.shown.id;
    data.callback = [shelf](const std::any&) { SendAdvert(shelf); };
    data.subject = ShownListing(true, m.shown, true);
    ShowPayment(std::move(data));
}

void ChangGoodsWindow::ClickDeleteGoods() {
    if (!IsActive() || m.shown.itemid == 0) return;
    MaterialBuyData data;
    data.type = 3;
    data.info = MaterialBuyInfo{m.shown.itemid, m.shown.amount, DeleteFee(), Str("roadsidestall_chang_delete_title"),
                                Str("roadsidestall_chang_delete")};
    // Mode and listing are fixed at the press, so the confirm sends the request that belongs to
    // the screen and goods the player chose, whatever `m` holds by then.
    const bool stall = StallMode();
    const ChangGoodsData shown = m.shown;
    data.callback = [stall, shown](const std::any&) {
        if (stall) {
            // The pending operation is set ahead of the request, so it is already in place when
            // the reply is applied.
            RoadsideStallWindow::SetOperationType(StallOperationType::Delete);
            Network::ModifySellgoodsReq(shown.id, 1);
        } else {
            TelephoneBoothWindow::SetOperationType(BoothOperationType::EndOrder);
            Network::PhoneboothEndOrderReq(shown.objId);
        }
        HidePanel();
    };
    // Passing false keeps the fee as asked; the check only confirms that the listing is still
    // held.
    data.subject = ShownListing(stall, shown, false);
    ShowPayment(std::move(data));
}

void ChangGoodsWindow::ProductIconPress(SceneObject& icon) {
    ProductInfoTips::Show(ProductTipData{ProductTipType::ProductInfo, m.shown.itemid, icon.WorldPosition(), {}});
}

void ChangGoodsWindow::ProductIconRelease() { ProductInfoTips::HideObj(); }

void ChangGoodsWindow::HidePanel() {
    if (ChangGoodsWindow* page = Page(); page && page->rootObject) page->rootObject->SetActive(false);
    // Cleared even when there is no page, so a coroutine still waiting ends at its next pass.
    m.cdEnd = 0;  // ends the countdown
    m.advertSent = 0;
}

void ChangGoodsWindow::AdvertRefused(int64_t shelf) {
    // A refusal for another shelf leaves the current wait in place.
    if (m.advertSent == shelf) m.advertSent = 0;
}
