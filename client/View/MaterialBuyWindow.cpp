/*
 * Runs a diamond purchase from the opening of the pop-up to its close. Show hands the data to the
 * page system, LoadFinish passes to OnShow, and OnShow draws one of three panels, reckons the
 * price and leaves the result in m_price and m_offered. A press of the buy button starts from
 * those two, asks the subject for its current price, then takes the diamonds, credits, reports and
 * calls back in that order. The count in m_popup marks the window as open; both button handlers
 * and HidePanel do nothing without it.
 */
#include "View/MaterialBuyWindow.h"

#include <cmath>
#include <limits>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Data/ItemInfo.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/TopUpWindow.h"
#include "platform/SceneTweens.h"
#include "platform/UiFuncUtil.h"

namespace {

// The diamond price of one unit, or nothing for a material that cannot be bought.
std::optional<double> UnitPrice(std::int64_t itemId) {
    const ConfigRecord* rec = DataCtrl::GetDataInfoById(itemId);
    const ItemRecord* item = rec ? rec->AsItem() : nullptr;
    if (!item || !std::isfinite(item->buy_price) || !(item->buy_price > 0)) return std::nullopt;
    return item->buy_price;
}

}  // namespace

MaterialBuyWindow::MaterialBuyWindow()
    : UIPage("UIView/popup", "popup_common", "MaterialBuyWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<MaterialBuyWindow> MaterialBuyWindow::New() { return std::make_unique<MaterialBuyWindow>(); }

void MaterialBuyWindow::Show(MaterialBuyData data) {
    if (!UIPage::IsClassKnown(kPageName)) UIPage::RegisterClass<MaterialBuyWindow>(kPageName);
    UIPage::ShowPage(kPageName, &MaterialBuyWindow::LoadFinish, std::move(data));
}

// The offer covers the shortfall alone: with 10 needed and 7 in the backpack it is for 3 units.
// When nothing is missing onBought does not run, so the caller has to handle that case itself.
void MaterialBuyWindow::BuyMissing(std::int64_t itemId, std::int64_t need, std::function<void()> onBought) {
    const std::int64_t missing = need - UserInfo::GetAmountInBackpack(itemId);
    if (missing <= 0) return;
    MaterialBuyData data;
    data.type = 1;
    data.materials = {{itemId, missing, true}};
    data.callback = [then = std::move(onBought)](const std::any&) {
        if (then) then();
    };
    Show(std::move(data));
}

void MaterialBuyWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<MaterialBuyWindow*>(&page)) self->OnShow();
}

// Worked through: price 3 and 50 units at 0.14 give unit 140000 and total 3000000 + 7000000,
// exactly 10 diamonds; 51 units give 10.14 and so 11.
std::int64_t MaterialBuyWindow::AddMaterialPrice(std::int64_t price, double buyPrice, std::int64_t count) {
    // Unit prices are decimals of the table: to millionths they are exact, and the sum of whole
    // millionths rounds up only when it really is above a whole diamond.
    const long double unit = std::round(static_cast<long double>(buyPrice) * kMicro);
    const long double total = static_cast<long double>(price) * kMicro + unit * static_cast<long double>(count);
    const long double whole = std::ceil(total / kMicro);
    constexpr auto kMax = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    // Saturates instead of casting a value that does not fit, which would be undefined. The
    // negated comparison also sends a NaN here.
    if (!(whole < kMax)) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(whole);
}

// As each step rounds up, the split into entries matters: two entries of one unit at 0.5 cost
// ceil(0.5) = 1 and then ceil(1.5) = 2, while one entry of two units costs 1. An empty list gives
// 0, which still counts as a price.
std::optional<std::int64_t> MaterialBuyWindow::PriceOf(const ConsumeList& materials) {
    std::int64_t price = 0;
    for (const ConsumeEntry& m : materials) {
        const std::optional<double> unit = UnitPrice(m.itemid);
        if (!unit || m.count < 0) return std::nullopt;  // a negative amount would pay the player
        price = AddMaterialPrice(price, *unit, m.count);
    }
    return price;
}

// Whatever depends on the page data is set anew at each show; the node lookups and the close
// button are done once, under m_bound.
void MaterialBuyWindow::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_popup.Open();
    rootObject->SetActive(true);
    if (!m_bound) {
        m_bound = true;
        SceneObject* content = PageNodes::Find(*this, "Content");
        m_content = ObjectRef(content);
        m_buy = ObjectRef(PageNodes::Find(content, "BuyBtn", assetname));
        m_count = ObjectRef(PageNodes::Find(content, "BuyBtn/Count", assetname));
        m_single = ObjectRef(PageNodes::Find(content, "SingleMaterialPanel", assetname));
        m_resources = ObjectRef(PageNodes::Find(content, "ResourceBuyPanel", assetname));
        m_goods = ObjectRef(PageNodes::Find(content, "GoodsOperationPanel", assetname));
        PageNodes::BindClick(PageNodes::Find(content, "CloseBtn", assetname), [this] { cancelBtnClick(); });
    }
    PageNodes::ScaleIn(m_content.Get());
    // The pointer form of any_cast yields null when the data is empty or of another type. The type
    // is then 0, which hides all three panels and ends in the error branch without a price.
    const auto* d = std::any_cast<MaterialBuyData>(&m_data);
    const int type = d ? d->type : 0;
    PageNodes::SetActive(m_single.Get(), type == 1);
    PageNodes::SetActive(m_resources.Get(), type == 2);
    PageNodes::SetActive(m_goods.Get(), type == 3);

    std::optional<std::int64_t> price;
    if (type == 1 || type == 2) {
        if (type == 1) {
            SceneObject* single = m_single.Get();
            const ConsumeEntry one = d->materials.empty() ? ConsumeEntry{} : d->materials.front();
            SceneObject* icon = PageNodes::Find(single, "Icon", assetname);
            PageNodes::SetIcon(icon, one.itemid);
            PageNodes::SetText(PageNodes::Find(single, "Count", assetname), std::to_string(one.count));
            BindIcon(icon, one.itemid);
        } else {
            FillRows(PageNodes::Find(m_resources.Get(), "Materials", assetname), d->materials);
        }
        price = PriceOf(d->materials);
        if (!price) logWarn("MaterialBuyWindow: a listed material cannot be bought (or its amount is negative); the purchase is not offered");
    } else if (type == 3) {
        SceneObject* goods = m_goods.Get();
        SceneObject* rows = PageNodes::Find(goods, "Materials", assetname);
        if (SceneObject* row = rows ? rows->Child(0) : nullptr) {
            SceneObject* icon = row->Find("Icon");
            PageNodes::SetIcon(icon, d->info.itemid);
            PageNodes::SetText(row->Find("Count"), std::to_string(d->info.count));
            BindIcon(row, d->info.itemid);
        }
        PageNodes::SetText(PageNodes::Find(goods, "Title", assetname), d->info.title);
        PageNodes::SetText(PageNodes::Find(goods, "Tips", assetname), d->info.tips);
        // Zero is accepted. A negative price leaves the optional empty, because the press
        // subtracts m_price and would add diamonds.
        if (d->info.price >= 0) price = d->info.price;
        else logWarn("MaterialBuyWindow: a negative price " + std::to_string(d->info.price) + "; the purchase is not offered");
    } else {
        logError("MaterialBuyWindow: shown without purchase data");
    }
    // Without a price m_price falls to 0 as well, so m_offered is what tells an unavailable
    // purchase from one that costs nothing.
    m_offered = price.has_value();
    m_price = price.value_or(0);
    PageNodes::SetText(m_count.Get(), m_offered ? std::to_string(m_price) : std::string("-"));
    // A disabled button takes no clicks; binding again after enabling brings the click back.
    UiFuncUtil::SetButtonEnabled(m_buy.Get(), m_offered);
    if (m_offered) PageNodes::BindClick(m_buy.Get(), [this] { BuyBtnClick(); });
}

void MaterialBuyWindow::FillRows(SceneObject* rowsParent, const ConsumeList& materials) {
    if (!rowsParent || rowsParent->ChildCount() == 0) return;
    while (rowsParent->ChildCount() < materials.size()) PageNodes::CopyRow(*rowsParent->Child(0), rowsParent);
    for (std::size_t i = 0; i < rowsParent->ChildCount(); ++i) {
        SceneObject* row = rowsParent->Child(i);
        const bool used = i < materials.size();
        // Rows left from a longer list are hidden, not removed: after five materials, a list of
        // two keeps rows 0 and 1 and switches off the other three.
        row->SetActive(used);
        if (!used) continue;
        PageNodes::SetIcon(row->Find("Icon"), materials[i].itemid);
        PageNodes::SetText(row->Find("Count"), std::to_string(materials[i].count));
        BindIcon(row, materials[i].itemid);
    }
}

// The press handler holds its own copy of the item id, so each show has to bind again for the tip
// to match the item drawn.
void MaterialBuyWindow::BindIcon(SceneObject* node, std::int64_t itemId) {
    PageNodes::BindPress(
        node, [itemId](SceneObject& pressed) { ProductIconPress(pressed, itemId); },
        [](SceneObject&) { ProductIconRelease(); });
}

void MaterialBuyWindow::ProductIconPress(SceneObject& pressed, std::int64_t itemId) {
    ProductInfoTips::Show(ProductTipData{ProductTipType::ProductInfo, itemId, pressed.WorldPosition(), {}});
}

void MaterialBuyWindow::ProductIconRelease() { ProductInfoTips::HideObj(); }

void MaterialBuyWindow::BuyBtnClick() {
    if (m_isClosing || !m_popup.Counted() || !m_offered) return;
    const auto* d = std::any_cast<MaterialBuyData>(&m_data);
    if (!d) return;
    // Asked with the price on screen and before any diamond is touched; an empty answer ends the
    // purchase.
    const std::optional<std::int64_t> now = d->subject.PriceNow(m_price);
    if (!now) {
        const PaidSubject subject = d->subject;  // the close may be followed by a new show
        HidePanel();
        subject.Refused("MaterialBuyWindow");
        return;
    }
    // Stored and shown before the balance test, so if the currency store opens instead, the window
    // left behind already carries the new price.
    if (*now != m_price) {
        m_price = *now;
        PageNodes::SetText(m_count.Get(), std::to_string(m_price));
    }
    // Strictly more diamonds than the price: exactly the price is not enough. A subject that has
    // become free costs nothing and needs no diamonds.
    const bool nowFree = d->subject.check && m_price == 0;
    if (!nowFree && !(UserInfo::GetDiamondCount() > m_price)) {
        UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab);
        return;
    }
    if (!nowFree) {
        UserInfo::ModifyDiamondCount(-m_price);
        MainMenu::UpdateTopbar(TopbarCounter::Diamond, true);
    }
    if (d->type == 1 || d->type == 2) {
        for (const ConsumeEntry& m : d->materials) UserInfo::InsertItemToBackpack(m.itemid, m.count);
        Network::BuyMaterialReq(UserInfo::GetOpIndex(), d->materials);
    }
    if (d->callback) {
        // Copies: the callback may replace the page data.
        auto callback = d->callback;
        std::any cbdata = d->cbdata;
        callback(cbdata);
    }
    HidePanel();
}

// Nothing is paid on this path. cancelCb is copied before the call, so replacing the page data
// from inside it does not destroy the function being run, and it runs while the window still
// counts as open.
void MaterialBuyWindow::cancelBtnClick() {
    if (m_isClosing || !m_popup.Counted()) return;
    if (const auto* d = std::any_cast<MaterialBuyData>(&m_data); d && d->cancelCb) {
        auto cancel = d->cancelCb;
        cancel();
    }
    HidePanel();
}

void MaterialBuyWindow::HidePanel() {
    // A close of a window that is not open would give back a count it never took.
    if (m_isClosing || !m_popup.Counted()) return;
    m_isClosing = true;
    if (SceneObject* content = m_content.Get()) {
        // A close during the opening animation would otherwise leave the content at a partial
        // scale; the tween is stopped first so that it cannot overwrite the reset.
        TweenService::KillTarget(content);
        content->SetLocalScale(Vec3::One());
    }
    if (rootObject) rootObject->SetActive(false);
    m_popup.Close();
    m_isClosing = false;
}
