/*
 * Turns a press of one of a fixed table's buttons into a single server request and the matching
 * change of the local backpack. Both are built from the same table row, so what is sent and what
 * is applied here agree. The first showing looks up the nodes and binds the buttons. The pop-up
 * count decides whether a close may start and whether its end may still hide the page.
 */
#include "View/PluginWindow.h"

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "View/PageNodes.h"
#include "platform/AppEnvironment.h"

namespace {

// A remove request takes away this fixed amount, not the balance: the counter reaches 0 only for
// balances up to it.
constexpr std::int64_t kClearAmount = 100000000;

// Both ends are included: Range(3101001, 3101004, 100) gives four entries of 100. A first id above
// the last gives an empty list.
std::vector<PluginWindow::Entry> Range(std::int64_t first, std::int64_t last, std::int64_t amount) {
    std::vector<PluginWindow::Entry> out;
    for (std::int64_t id = first; id <= last; ++id) out.push_back({id, amount});
    return out;
}

const std::vector<PluginWindow::Grant>& Table() {
    using G = PluginWindow::Grant;
    // Static and constant because the click handlers keep references to single rows and Grants()
    // hands out a view of them; a rebuilt or resized list would leave both dangling.
    static const std::vector<G> grants = {
        G{"AddBtns/AddExp50", true, {{MoneyType::Exp, 50}}, TopbarCounter::Exp},
        G{"AddBtns/AddExp500", true, {{MoneyType::Exp, 500}}, TopbarCounter::Exp},
        G{"AddBtns/AddExp5000", true, {{MoneyType::Exp, 5000}}, TopbarCounter::Exp},
        G{"AddBtns/Add100Diamond", true, {{MoneyType::Diamond, 100}}, TopbarCounter::Diamond},
        G{"AddBtns/Add10000Diamond", true, {{MoneyType::Diamond, 10000}}, TopbarCounter::Diamond},
        G{"AddBtns/AddGold", true, {{MoneyType::Gold, 10000}}, TopbarCounter::Gold},
        G{"AddBtns/AddCrop", true, Range(2201001, 2201013, 100), TopbarCounter::Storage},
        G{"AddBtns/AddAnimalProd", true, Range(3101001, 3101004, 100), TopbarCounter::Storage},
        G{"ClearBtns/ClearDiamond", false, {{MoneyType::Diamond, kClearAmount}}, TopbarCounter::Diamond},
        G{"ClearBtns/ClearGold", false, {{MoneyType::Gold, kClearAmount}}, TopbarCounter::Gold},
    };
    return grants;
}

}  // namespace

std::span<const PluginWindow::Grant> PluginWindow::Grants() { return Table(); }

// Entries {2201001, 100} and {2201002, 100} give "2201001|100;2201002|100". Amounts stay positive
// for a removal too, since the choice of request carries the direction.
std::string PluginWindow::MaterialsText(const Grant& grant) {
    std::string text;
    for (const Entry& e : grant.entries) {
        if (!text.empty()) text += ';';
        text += std::to_string(e.itemId) + "|" + std::to_string(e.amount);
    }
    return text;
}

PluginWindow::PluginWindow()
    : UIPage("UIView/popup", "popup_common", "PluginWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<PluginWindow> PluginWindow::New() { return std::make_unique<PluginWindow>(); }

PluginWindow* PluginWindow::Instance() { return UIPage::FindPage<PluginWindow>(kPageName); }

void PluginWindow::Register() {
    const auto& env = AppEnvironment::Get();
    if (env.isDebug || env.isEditor) {
        UIPage::RegisterClass<PluginWindow>(kPageName);
        return;
    }
    UIPage::RegisterClass(kPageName, []() -> std::unique_ptr<UIPage> {
        logWarn("PluginWindow: the grant panel is only in developer builds (--debug or --editor); nothing shown");
        return nullptr;
    });
}

void PluginWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<PluginWindow*>(&page)) self->ShowPanel();
}

void PluginWindow::ShowPanel() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    logWarn("PluginWindow: developer grant panel opened");
    m_count.Open();
    if (!m_bound) {
        m_bound = true;
        m_content = ObjectRef(PageNodes::Find(*this, "Content"));
        PageNodes::BindClick(PageNodes::Find(m_content.Get(), "CloseButton", assetname), [this] { HidePanel(); });
        // Capturing the row by reference is valid only because Table() returns the static list.
        for (const Grant& grant : Table())
            PageNodes::BindClick(PageNodes::Find(m_content.Get(), grant.button, assetname),
                                 [this, &grant] { ClickGrant(grant); });
    }
    PageNodes::SetActive(m_content.Get(), true);
    PageNodes::ScaleIn(m_content.Get());
}

void PluginWindow::ClickGrant(const Grant& grant) {
    const std::string materials = MaterialsText(grant);
    if (grant.add) Network::AddMaterialReq(materials);
    else Network::DecMaterialReq(materials);
    // The request covers all entries at once, the backpack takes them one by one: the crop button
    // sends one text and makes 13 changes. A removal negates the amount here.
    for (const Entry& e : grant.entries) UserInfo::InsertItemToBackpack(e.itemId, grant.add ? e.amount : -e.amount);
    MainMenu::UpdateTopbar(grant.counter, true);
}

void PluginWindow::HidePanel() {
    if (!m_count.Close()) return;  // a close runs already: the counter goes down once per opening
    PageNodes::ScaleOut(m_content.Get(), [this] { HideObj(); });
}

// Runs when the shrink animation ends. If the panel was opened again meanwhile, it is counted
// again and must stay visible.
void PluginWindow::HideObj() {
    if (rootObject && !m_count.Counted()) rootObject->SetActive(false);
}
