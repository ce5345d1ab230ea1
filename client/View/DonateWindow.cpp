#include "View/DonateWindow.h"

#include "Common/functions.h"
#include "Logic/Network.h"
#include "View/PageNodes.h"
#include "platform/SceneTweens.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

DonateWindow::DonateWindow()
    : UIPage("UIView/popup", "popup_common", "DonateWindow", UIType::PopUp, UIMode::NeedBack,
             UICollider::None) {}

std::unique_ptr<DonateWindow> DonateWindow::New() {
    return std::make_unique<DonateWindow>();
}

DonateWindow* DonateWindow::Instance() {
    return UIPage::FindPage<DonateWindow>(kPageName);
}

bool DonateWindow::IsActive() {
    const DonateWindow* w = Instance();
    return w && w->m_count.Counted() && w->IsOpen();
}

SceneObject* DonateWindow::Node(std::string_view path) const {
    return PageNodes::Find(m_content.Get(), path, assetname);
}

void DonateWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<DonateWindow*>(&page)) self->OnShow();
}

void DonateWindow::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    if (!m_bound) Bind();
    PageNodes::ScaleIn(m_content.Get());
    TabItemClick(Node("Tab/CommunityNeedsTab"));
}

void DonateWindow::Bind() {
    m_bound = true;
    m_content = ObjectRef(PageNodes::Find(*this, "Window"));
    PageNodes::BindClick(Node("CloseBtn"), [this] { HidePanel(); });
    for (const char* path : {"Tab/CommunityNeedsTab", "Tab/DonateLastTab"})
        if (SceneObject* tab = Node(path)) PageNodes::BindClick(tab, [this, tab] { TabItemClick(tab); });
    PageNodes::BindClick(Node("CommunityNeeds/Top/RequestBtn"), [this] { ClickRequestBtn(); });
    PageNodes::BindClick(Node("CommunityNeeds/Top/ReplaceBtn"), [this] { ClickReplaceBtn(); });
    m_needsList = ObjectRef(Node("CommunityNeeds/ScrollRect"));
    m_lastList = ObjectRef(Node("DonateLast/ScrollRect"));
    for (const ObjectRef& list : {m_needsList, m_lastList})
        UiFuncUtil::AddScrollRectCallback(
            list.Get(), [this](SceneObject& l, int i, SceneObject& row) { UpdateCallback(l, i, row); });
    PageNodes::SetActive(Node("CommunityNeeds/Tip"), false);
}

void DonateWindow::TabItemClick(SceneObject* tab) {
    if (!tab || m_curTab.Get() == tab) return;
    if (SceneObject* old = m_curTab.Get())
        PageNodes::SetActive(PageNodes::Find(old, "Focus", assetname), false);
    PageNodes::SetActive(PageNodes::Find(tab, "Focus", assetname), true);
    m_curTab = ObjectRef(tab);
    const bool needs = tab->Name() == "CommunityNeedsTab";
    PageNodes::SetActive(Node("CommunityNeeds"), needs);
    PageNodes::SetActive(Node("DonateLast"), !needs);
    if (needs) {
        ShowCommunityNeeds();
    } else {
        Network::CommunityReq(18);
    }
}

void DonateWindow::LayOut(SceneObject* list) {
    auto* content = list ? list->Find("Mask/Content") : nullptr;
    // What a row holds is not settled: the lists show no rows.
    if (auto* grid = content ? content->GetComponent<InfinityGridLayoutGroup>() : nullptr)
        grid->SetGroupInfo(0, 3, 4, list, content, nullptr);
}

void DonateWindow::ShowCommunityNeeds() {
    PageNodes::SetActive(Node("CommunityNeeds"), true);
    PageNodes::SetText(Node("CommunityNeeds/Top/Count"), "");
    LayOut(m_needsList.Get());
}

void DonateWindow::Donatedate(const farm_pb::community_donatedate_rsp& data) {
    if (IsActive()) Instance()->ShowDonateLast(data);
}

void DonateWindow::ShowDonateLast(const farm_pb::community_donatedate_rsp&) {
    PageNodes::SetActive(Node("DonateLast"), true);
    PageNodes::SetText(Node("DonateLast/Time"), "");
    LayOut(m_lastList.Get());
}

void DonateWindow::ClickRequestBtn() {
    log("DonateWindow: asking for a donation is not offered yet");
}
void DonateWindow::ClickReplaceBtn() {
    log("DonateWindow: replacing a request is not offered yet");
}

void DonateWindow::UpdateCallback(SceneObject& list, int, SceneObject& row) {
    const std::string_view tab = m_curTab ? std::string_view(m_curTab.Get()->Name()) : std::string_view();
    if (&list == m_lastList.Get() && tab == "DonateLastTab") SetDonateLastItem(row);
    if (&list == m_needsList.Get() && tab == "CommunityNeedsTab") SetCommunityNeedsItem(row, false);
}

void DonateWindow::SetCommunityNeedsItem(SceneObject& row, bool own) {
    for (const char* part : {"Me", "InfoBtn", "Other", "DonateBtn"})
        PageNodes::SetActive(row.Find(part), false);
    PageNodes::SetActive(row.Find(own ? "Me" : "Other"), true);
    PageNodes::SetActive(row.Find(own ? "InfoBtn" : "DonateBtn"), true);
}

void DonateWindow::SetDonateLastItem(SceneObject&) {}

void DonateWindow::ProductIconPress(SceneObject& button, const std::vector<DonateTipEntry>& entries) {
    SceneObject* tip = Node("CommunityNeeds/Tip");
    SceneObject* grid = tip ? PageNodes::Find(tip, "Grid", assetname) : nullptr;
    SceneObject* templ = grid ? PageNodes::Find(grid, "Item", assetname) : nullptr;
    if (!templ) return;
    templ->SetActive(false);
    // Rows made before are reused; more are made from the template, named by their position.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string name = std::to_string(i + 1);
        SceneObject* row = grid->Find(name);
        if (!row) {
            row = &PageNodes::CopyRow(*templ, grid, true);
            row->SetName(name);
        }
        row->SetActive(true);
        PageNodes::SetText(row->Find("Name"), entries[i].name);
        PageNodes::SetText(row->Find("Name/Level/Text"), std::to_string(entries[i].level));
    }
    for (std::size_t i = entries.size() + 1;; ++i) {
        SceneObject* surplus = grid->Find(std::to_string(i));
        if (!surplus) break;
        surplus->SetActive(false);
    }
    PageNodes::SetActive(grid, true);
    if (SceneObject* bg = PageNodes::Find(tip, "Bg", assetname))
        bg->SetSizeDelta(Vec2{kTipWidth, kTipPadding + kTipRowHeight * static_cast<float>(entries.size())});
    tip->SetWorldPosition(button.WorldPosition());
    tip->SetActive(true);
}

void DonateWindow::ProductIconRelease() {
    PageNodes::SetActive(Node("CommunityNeeds/Tip"), false);
}

void DonateWindow::HidePanel() {
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    HideObj();
    m_isClosing = false;
}

void DonateWindow::HideObj() {
    if (SceneObject* tab = m_curTab.Get())
        PageNodes::SetActive(PageNodes::Find(tab, "Focus", assetname), false);
    if (rootObject) rootObject->SetActive(false);
    m_curTab = ObjectRef();
    m_count.Close();
}
