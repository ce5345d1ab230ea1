/*
 * Lists exchange offers as rows per currency and turns a tap on a buy button into a payment
 * request. The first show binds the nodes; the page data may then pick a tab, and TabItemClick
 * maps the tab's name to a currency for SetItemInfo to draw. Each row's node is named after its
 * offer id, which ClickBuy reads back, so a row must keep that name while it is shown. Hiding
 * forgets the current tab, which lets the next show draw its rows again.
 */
#include "View/TopUpWindow.h"

#include <charconv>
#include <optional>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Data/ExchangeInfo.h"
#include "Data/StringConfig.h"
#include "User/UserInfo.h"
#include "View/PageNodes.h"
#include "platform/GlobalSettings.h"
#include "platform/ThirdPluginMgr.h"
#include "platform/UiFuncUtil.h"

namespace {

// A price as the table gives it, without trailing zeros ("6", "0.99").
std::string PriceNumber(double value) {
    // This overload writes the shortest digits that read back as the same double, whatever the
    // locale, and they fit the buffer. An error gives an empty text.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc{} ? std::string(buf, end) : std::string();
}

}  // namespace

TopUpWindow::TopUpWindow()
    : UIPage("UIView/popup", "popup_common", "TopUpWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<TopUpWindow> TopUpWindow::New() { return std::make_unique<TopUpWindow>(); }

TopUpWindow* TopUpWindow::Instance() { return UIPage::FindPage<TopUpWindow>(kPageName); }

SceneObject* TopUpWindow::Node(std::string_view path) const {
    return PageNodes::Find(m_content.Get(), path, assetname);
}

void TopUpWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<TopUpWindow*>(&page)) self->ShowPanel();
}

void TopUpWindow::ShowPanel() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    if (!m_bound) Bind();
    // The page data must hold exactly an int; another type, even a wider integer, gives null and
    // selects no tab. The value counts from one, so kGoldTab (2) opens m_tabs[1], and the size
    // check covers a prefab with fewer tabs.
    const int* tab = std::any_cast<int>(&m_data);
    if (tab && (*tab == kDiamondTab || *tab == kGoldTab) && static_cast<std::size_t>(*tab) <= m_tabs.size())
        TabItemClick(m_tabs[static_cast<std::size_t>(*tab - 1)].Get());
    PageNodes::SetActive(m_content.Get(), true);
    PageNodes::ScaleIn(m_content.Get());
}

// Runs on the first show only, so m_tabs takes each tab once. The child order under "Tab" decides
// which index a page data value reaches.
void TopUpWindow::Bind() {
    m_bound = true;
    m_content = ObjectRef(PageNodes::Find(*this, "Content"));
    PageNodes::BindClick(Node("CloseBtn"), [this] { HidePanel(); });
    m_template = ObjectRef(Node("Panel/Scroll/Mask/Content/Item"));
    if (SceneObject* tabs = Node("Tab")) {
        for (std::size_t i = 0; i < tabs->ChildCount(); ++i) {
            SceneObject* tab = tabs->Child(i);
            m_tabs.emplace_back(tab);
            PageNodes::BindClick(tab, [this, tab] { TabItemClick(tab); });
        }
    }
    PageNodes::SetActive(Node("Ambrix"), false);
}

void TopUpWindow::TabItemClick(SceneObject* tab) {
    // A tap on the open tab changes nothing, so its rows are not drawn twice.
    if (!tab || m_curTab.Get() == tab) return;
    if (SceneObject* old = m_curTab.Get()) PageNodes::SetActive(old->Find("Focus"), false);
    m_curTab = ObjectRef(tab);
    PageNodes::SetActive(tab->Find("Focus"), true);
    // The node's name chooses the currency, not its position; a tab with another name takes the
    // focus but leaves the rows as they were.
    if (tab->Name() == "Diamond") SetItemInfo(MoneyType::Diamond);
    else if (tab->Name() == "Gold") SetItemInfo(MoneyType::Gold);
}

std::string TopUpWindow::PriceText(const ExchangeRecord& offer) {
    if (UserInfo::GetIsAmbrix()) return StringConfig::GetStringByKey("topup_ambrix") + PriceNumber(offer.cny);
    if (StringConfig::IsChineseDeviceLanguage(GlobalSettings::curLan()))
        return StringConfig::GetStringByKey("topup_cny") + PriceNumber(offer.cny);
    return StringConfig::GetStringByKey("topup_usd") + PriceNumber(offer.usd);
}

void TopUpWindow::SetItemInfo(std::int64_t currency) {
    SceneObject* templ = m_template.Get();
    SceneObject* list = templ ? templ->Parent() : nullptr;
    if (!list) return;
    // Rows are the template's siblings in order (the template first); more are made as needed.
    std::size_t used = 0;
    // The counter is both the number of rows filled and the index of the next child. With four
    // children and six matching offers, four rows are reused and two copied; a later currency with
    // three offers reuses the first three and hides the rest from index 3.
    for (const ExchangeRecord& offer : ExchangeInfo::GetAllExchangeInfo()) {
        // An offer without a currency compares unequal to every number, so it is listed under
        // neither tab.
        if (ExchangeInfo::CurrencyOf(offer) != currency) continue;
        SceneObject* row = used < list->ChildCount() ? list->Child(used) : nullptr;
        if (!row) {
            row = &PageNodes::CopyRow(*templ, list, true);
        }
        ++used;
        row->SetName(std::to_string(offer.id));
        // A reused row may have been hidden by an earlier, shorter list.
        row->SetActive(true);
        SetRow(*row, offer, currency);
    }
    PageNodes::HideRowsFrom(list, used);
}

void TopUpWindow::SetRow(SceneObject& row, const ExchangeRecord& offer, std::int64_t currency) {
    PageNodes::SetText(row.Find("Text"), StringConfig::GetStringByKey(offer.name_str));
    // The large icon belongs to the offer itself, while the small one beside the amount, set last,
    // shows the currency.
    PageNodes::SetIcon(row.Find("Icon"), offer.id);
    SceneObject* buy = row.Find("BuyBtn");
    // Binding replaces the earlier handler: one tap starts one payment however often rows redraw.
    UiFuncUtil::AddUIButtonOnclick(buy, [this](SceneObject& b) { ClickBuy(b); });
    const char* badges[] = {"Recommend", "SpecialOffer", "MostPopular"};
    // Tags 1 to 3 choose a badge by position: tag 2 shows "SpecialOffer" and hides the other two,
    // and a tag outside that range hides all three.
    for (int i = 0; i < 3; ++i) PageNodes::SetActive(row.Find(badges[i]), offer.tag == i + 1);
    PageNodes::SetText(buy ? buy->Find("Text") : nullptr, PriceText(offer));
    PageNodes::SetText(row.Find("GetCount/Num"), std::to_string(offer.token_money));
    PageNodes::SetIcon(row.Find("GetCount/Num/Type"), currency);
}

void TopUpWindow::ClickBuy(SceneObject& button) {
    const SceneObject* row = button.Parent();
    // The row's name is the link from the button to its offer. A name that is no whole number, or
    // an id the table does not have, ends in the warning and starts no payment.
    const std::optional<std::int64_t> id = row ? PageNodes::WholeNumber(row->Name()) : std::nullopt;
    const ExchangeRecord* offer = id ? ExchangeInfo::FindById(*id) : nullptr;
    if (!offer) {
        logWarn("TopUpWindow: a buy button of no offer (row \"" + (row ? row->Name() : std::string()) + "\")");
        return;
    }
    // The payment service delivers through the server's exchange push; nothing is credited here.
    auto& bridge = ThirdPluginMgr::M_Instance();
    bridge.SDKStartPay("1", kPayDescription, bridge.PayArgument(), std::to_string(offer->id));
}

void TopUpWindow::HidePanel() {
    if (m_count.Counted()) HideObj();  // at once, without a scale-out
}

void TopUpWindow::HideObj() {
    // The focus goes off before the tab is forgotten: TabItemClick clears only the focus of
    // m_curTab, so a mark left on here could stay lit beside the next tab's.
    if (SceneObject* tab = m_curTab.Get()) PageNodes::SetActive(tab->Find("Focus"), false);
    if (rootObject) rootObject->SetActive(false);
    m_curTab = ObjectRef();
    m_count.Close();
}
