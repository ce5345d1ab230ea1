/*
 * Settles a visiting buyer's offer by sale, refusal or waiting. OnShow notes the buyer and its
 * order in m_buyer and draws the offer; sale and refusal then go through StillWaits, which turns
 * that note back into a live model or null. With enough goods SellClick runs Sell directly, while
 * a shortfall goes through the material pop-up and comes back by ItemBuyCB, after this window has
 * been closed. m_sellPos carries the button's place across that gap.
 */
#include "View/NpcBuyWindow.h"

#include <string>

#include "Common/functions.h"
#include "Controller/ModelCtrl.h"
#include "Data/ItemInfo.h"
#include "Logic/Network.h"
#include "Model/NpcModel.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainMenu.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"

namespace {
constexpr std::int64_t kGold = 10002;
}  // namespace

NpcBuyWindow::NpcBuyWindow()
    : UIPage("UIView/popup", "npcbuywindow", "NpcBuyWindow", UIType::PopUp, UIMode::DoNothing, UICollider::None) {}

std::unique_ptr<NpcBuyWindow> NpcBuyWindow::New() { return std::make_unique<NpcBuyWindow>(); }

NpcBuyWindow* NpcBuyWindow::Instance() { return UIPage::FindPage<NpcBuyWindow>(kPageName); }

bool NpcBuyWindow::IsActive() {
    const NpcBuyWindow* w = Instance();
    return w && w->m_count.Counted();
}

SceneObject* NpcBuyWindow::Node(std::string_view path) const { return PageNodes::Find(m_content.Get(), path, assetname); }

// The record's minimum price times the amount wanted: 12 for 5 units gives 60.
std::int64_t NpcBuyWindow::PriceOf(const NpcModel& npc) {
    const ItemRecord* item = npc.m_buyItemInfo ? npc.m_buyItemInfo->AsItem() : nullptr;
    if (!item || !npc.m_npcorderdata) return 0;
    return item->sell_price_min * npc.m_npcorderdata->amount;
}

void NpcBuyWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<NpcBuyWindow*>(&page)) self->OnShow();
}

void NpcBuyWindow::OnShow() {
    if (!rootObject) return;
    NpcModel* const* shown = std::any_cast<NpcModel*>(&m_data);
    NpcModel* npc = shown ? *shown : nullptr;
    // Cleared before the data is looked at, so a failed show leaves no earlier buyer to act on.
    m_buyer = {};
    // Counted before the data is checked, because HidePanel does nothing without a count and the
    // early return below relies on it to hide the page.
    m_count.Open();
    if (!m_bound) Bind();
    if (!npc || !npc->m_npcorderdata) {
        logWarn("NpcBuyWindow: shown without a buyer and its order; closed");
        HidePanel();
        return;
    }
    const NpcOrder& order = *npc->m_npcorderdata;
    m_buyer = Buyer{ModelCtrl::ModelRef(npc), order.npcid, order.birthtime};
    PageNodes::SetText(Node("SayContent"), npc->m_sayContent);
    PageNodes::SetText(Node("BuyAmount"), std::to_string(order.amount));
    PageNodes::SetIcon(Node("BuyIcon"), order.itemid);
    PageNodes::SetText(Node("RewardAmount"), std::to_string(PriceOf(*npc)));
    PageNodes::SetText(Node("TxtOwnAmount"), std::to_string(UserInfo::GetAmountInBackpack(order.itemid)));
    PageNodes::SetIcon(Node("OwnIcon"), order.itemid);
    rootObject->SetAsLastSibling();
    // The portrait at the buyer's place (from 1); an id without one shows none.
    for (std::size_t i = 0; i < m_portraits.size(); ++i)
        PageNodes::SetActive(m_portraits[i].Get(), static_cast<std::int64_t>(i + 1) == npc->id);
}

void NpcBuyWindow::Bind() {
    m_bound = true;
    m_content = ObjectRef(PageNodes::Find(*this, "Content"));
    PageNodes::SetActive(m_content.Get(), true);
    PageNodes::BindClick(Node("SellBtn"), [this] { SellClick(); });
    PageNodes::BindClick(Node("NotSellBtn"), [this] { NotSellClick(); });
    PageNodes::BindClick(Node("WaitBtn"), [this] { HidePanel(); });
    PageNodes::BindPress(
        Node("BuyIcon"),
        [this](SceneObject& icon) {
            // Bind runs once but the buyer changes from show to show, so the item is read at the
            // press instead of being captured.
            if (const NpcModel* npc = StillWaits(m_buyer))
                ProductInfoTips::Show(ProductTipData{
                    ProductTipType::ProductInfo, npc->m_npcorderdata->itemid, icon.WorldPosition(), {}});
        },
        [](SceneObject&) { ProductInfoTips::HideObj(); });
    if (SceneObject* icons = Node("NpcIcons"))
        for (std::size_t i = 0; i < icons->ChildCount(); ++i) m_portraits.emplace_back(icons->Child(i));
}

void NpcBuyWindow::SellClick() {
    NpcModel* npc = WaitingBuyer("sold");
    if (!npc) {
        HidePanel();
        return;
    }
    // Without a record PriceOf gives 0 and the goods would go for nothing, so the sale stops here
    // and the window stays open.
    if (!npc->m_buyItemInfo) {
        logWarn("NpcBuyWindow: the wanted item " + std::to_string(npc->m_npcorderdata->itemid) + " has no record; not sold");
        return;
    }
    const NpcOrder order = *npc->m_npcorderdata;
    const std::int64_t own = UserInfo::GetAmountInBackpack(order.itemid);
    // Noted while the button is on screen; Sell starts the flying gold from it even when this
    // window has closed by then.
    if (SceneObject* sell = Node("SellBtn")) m_sellPos = sell->WorldPosition();
    if (own < order.amount) {
        MaterialBuyData data;
        data.type = 1;
        // Only the gap is bought: an order for 10 with 4 in the backpack asks for 6.
        data.materials = {{order.itemid, order.amount - own, true}};
        data.callback = [](const std::any& cbdata) {
            if (NpcBuyWindow* w = Instance()) w->ItemBuyCB(cbdata);
        };
        // A copy of the note travels with the purchase, since m_buyer is overwritten when the
        // window is shown again.
        data.cbdata = m_buyer;
        // The diamonds buy the goods for this buyer's order only.
        data.subject.check = PaidSubject::While([buyer = m_buyer] { return StillWaits(buyer) != nullptr; });
        MaterialBuyWindow::Show(std::move(data));
        HidePanel();
        return;
    }
    Sell(*npc);
    HidePanel();
}

// The order's npcid and birthtime are compared with the noted ones because the same model may
// carry another order by now, which a live reference alone would not reveal.
NpcModel* NpcBuyWindow::StillWaits(const Buyer& buyer) {
    auto* npc = dynamic_cast<NpcModel*>(buyer.npc.Get());
    const bool waits = npc && npc->Stage() == NpcStage::Selling && npc->m_npcorderdata &&
                       npc->m_npcorderdata->npcid == buyer.npcid &&
                       npc->m_npcorderdata->birthtime == buyer.birthtime && UserInfo::IsHomeFarm();
    return waits ? npc : nullptr;
}

NpcModel* NpcBuyWindow::WaitingBuyer(const char* press) const {
    NpcModel* npc = StillWaits(m_buyer);
    if (!npc)
        logWarn(std::string("NpcBuyWindow: the buyer no longer waits with the order shown; nothing ") +
                press);
    return npc;
}

void NpcBuyWindow::ItemBuyCB(const std::any& cbdata) {
    const Buyer* buyer = std::any_cast<Buyer>(&cbdata);
    NpcModel* npc = buyer ? StillWaits(*buyer) : nullptr;
    if (!npc) {
        // The bought goods stay in the storage.
        logWarn("NpcBuyWindow: the buyer no longer waits; nothing sold");
        // Dropped so that a later sale does not start its gold from this press.
        m_sellPos.reset();
        return;
    }
    Sell(*npc);
}

// Expects a buyer that StillWaits has just confirmed and the goods in the backpack. The order is
// copied and the price taken before the first step, so the later ones do not depend on what
// happens to the buyer's own order.
void NpcBuyWindow::Sell(NpcModel& npc) {
    const NpcOrder order = *npc.m_npcorderdata;
    const std::int64_t price = PriceOf(npc);
    Network::NpcorderopReq(kCmdOk, npc.id);
    CommonUtils::DeductionConsume(ConsumeList{{order.itemid, order.amount, true}});
    CommonUtils::AddConsume(ConsumeList{{kGold, price, true}});
    if (m_sellPos) {
        MainMenu::SetShowFlyIcon(*m_sellPos, kGold, price);
        m_sellPos.reset();
    }
    WalkOut(npc);
}

void NpcBuyWindow::WalkOut(NpcModel& npc) {
    npc.NpcWalkOut();
    // The selling area's layer is drawn in front of its sibling layers.
    if (SceneObject* area = ModelCtrl::GetNpcHabitatTransform())
        if (SceneObject* layer = area->Parent()) layer->SetAsLastSibling();
}

void NpcBuyWindow::NotSellClick() {
    if (NpcModel* npc = WaitingBuyer("refused")) {
        WalkOut(*npc);
        Network::NpcorderopReq(kCmdCancel, npc->id);
    }
    HidePanel();
}

// Handlers may call this when the window is already closed; the guard keeps the count from being
// given back twice.
void NpcBuyWindow::HidePanel() {
    if (!m_count.Counted()) return;
    if (rootObject) rootObject->SetActive(false);
    m_count.Close();
}
