/*
 * Takes store deliveries through a queue: Show appends the offer id and asks for the page, and
 * ShowUI, reached through the show callback, empties the queue and hands the ids to Deliver in
 * order of arrival. Deliver writes to the same nodes each time, so the last valid offer is the one
 * left on screen. Closing touches only the root and the pop-up count, not the backpack.
 */
#include "View/TopUpRewardView.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Common/functions.h"
#include "Data/ExchangeInfo.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/PageNodes.h"

namespace {

// Deliveries shown by Show and not drawn yet (the page may still be loading).
std::vector<std::int64_t> m_pending;

// any_cast matches the exact stored type, so an id stored as a plain int would be missed by the
// 64-bit cast alone. Empty page data or another type gives no id.
std::optional<std::int64_t> OfferId(const std::any& data) {
    if (const auto* id = std::any_cast<std::int64_t>(&data)) return *id;
    if (const auto* id = std::any_cast<int>(&data)) return *id;
    return std::nullopt;
}

}  // namespace

TopUpRewardView::TopUpRewardView()
    : UIPage("UIView/popup", "popup_common", "TopUpRewardWindow", UIType::PopUp, UIMode::NeedBack,
             UICollider::None) {}

std::unique_ptr<TopUpRewardView> TopUpRewardView::New() { return std::make_unique<TopUpRewardView>(); }

TopUpRewardView* TopUpRewardView::Instance() { return UIPage::FindPage<TopUpRewardView>(kPageName); }

SceneObject* TopUpRewardView::Node(std::string_view path) const {
    return PageNodes::Find(m_content.Get(), path, assetname);
}

void TopUpRewardView::Show(std::int64_t id) {
    m_pending.push_back(id);
    UIPage::ShowPage(kPageName, &TopUpRewardView::LoadFinish, id);
}

void TopUpRewardView::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<TopUpRewardView*>(&page)) self->ShowUI();
}

void TopUpRewardView::ShowUI() {
    // Leaving here keeps the queue as it is, so the ids wait for a later show.
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    if (!m_bound) {
        m_bound = true;
        m_content = ObjectRef(PageNodes::Find(*this, "Content"));
        PageNodes::BindClick(Node("Button"), [this] { HidePanel(); });
        PageNodes::BindClick(Node("CloseBtn"), [this] { HidePanel(); });
    }
    PageNodes::SetActive(m_content.Get(), true);
    PageNodes::ScaleIn(m_content.Get());

    std::vector<std::int64_t> ids;
    ids.swap(m_pending);
    if (ids.empty()) {
        if (const std::optional<std::int64_t> id = OfferId(m_data)) ids.push_back(*id);
    }
    for (std::int64_t id : ids) Deliver(id);
}

void TopUpRewardView::Deliver(std::int64_t id) {
    const ExchangeRecord* offer = ExchangeInfo::FindById(id);
    const std::optional<std::int64_t> currency = offer ? ExchangeInfo::CurrencyOf(*offer) : std::nullopt;
    // An unknown offer leaves the currency empty too, so this one check covers both cases and the
    // offer pointer is non-null below it.
    if (!currency) {
        logWarn("TopUpRewardView: delivery of offer " + std::to_string(id) +
                (offer ? ", which names no currency" : ", which the store does not sell") + "; nothing credited");
        return;
    }
    PageNodes::SetText(Node("Reward/Num"), std::to_string(offer->token_money));
    PageNodes::SetIcon(Node("Reward/Icon"), *currency);
    UserInfo::InsertItemToBackpack(*currency, offer->token_money);
    const SceneObject* reward = Node("Reward");
    // Without a "Reward" node the icon starts its flight from the zero position; the amount is
    // already in the backpack.
    MainMenu::SetShowFlyIcon(reward ? reward->WorldPosition() : Vec3{}, *currency, offer->token_money);
}

void TopUpRewardView::HidePanel() {
    if (m_count.Counted()) HideObj();  // at once, without a scale-out
}

void TopUpRewardView::HideObj() {
    if (rootObject) rootObject->SetActive(false);
    m_count.Close();
}
