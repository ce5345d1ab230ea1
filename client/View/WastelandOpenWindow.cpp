/*
 * Shows the cost of one plot and opens it. OnShow takes the plot id from the page data and calls
 * RefreshContent, which compares the costs with the backpack, fills the rows and sets the confirm
 * button to match. A buy button leads through MaterialItemBuyClick to a purchase whose callback
 * refreshes the content, while OpenWasteland checks the costs once more before it sends the
 * request and applies the result locally. These steps all get the list from Costs, which looks it
 * up anew by m_plotId.
 */
#include "View/WastelandOpenWindow.h"

#include <cstdlib>
#include <string>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/ItemInfo.h"
#include "Data/WastelandInfo.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "platform/UiFuncUtil.h"

namespace {

// Gives 0 for an id without an item record, so RefreshContent treats such a material like one that
// is not for sale.
double BuyPrice(std::int64_t item) {
    const ConfigRecord* config = DataCtrl::GetDataInfoById(item);
    const ItemRecord* record = config ? config->AsItem() : nullptr;
    return record ? record->buy_price : 0;
}

}  // namespace

WastelandOpenWindow::WastelandOpenWindow()
    : UIPage("UIView/popup", "popup_common", "WastelandOpenWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<WastelandOpenWindow> WastelandOpenWindow::New() { return std::make_unique<WastelandOpenWindow>(); }

WastelandOpenWindow* WastelandOpenWindow::Instance() { return UIPage::FindPage<WastelandOpenWindow>(kPageName); }

bool WastelandOpenWindow::IsActive() {
    const WastelandOpenWindow* w = Instance();
    return w && w->m_count.Counted();
}

SceneObject* WastelandOpenWindow::Node(std::string_view path) const {
    return PageNodes::Find(m_content.Get(), path, assetname);
}

void WastelandOpenWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<WastelandOpenWindow*>(&page)) self->OnShow();
}

void WastelandOpenWindow::OnShow() {
    if (!rootObject) return;
    // The plot's configuration id, as a whole number of either width.
    if (const std::int64_t* id = std::any_cast<std::int64_t>(&m_data)) {
        m_plotId = *id;
    } else if (const int* small = std::any_cast<int>(&m_data)) {
        m_plotId = *small;
    } else {
        // Missing data or another type must not leave the id of the plot shown before.
        m_plotId = 0;
    }
    m_count.Open();
    if (!m_bound) {
        m_bound = true;
        m_content = ObjectRef(PageNodes::Find(*this, "Content"));
        PageNodes::BindClick(Node("CloseBtn"), [this] { HidePanel(); });
    }
    rootObject->SetAsLastSibling();
    if (SceneObject* content = m_content.Get()) {
        const Vec3 p = content->LocalPosition();
        content->SetLocalPosition(Vec3{p.x, p.y, 10});
    }
    PageNodes::ScaleIn(m_content.Get());
    RefreshContent();
}

// Null and an empty list differ: null means the plot cannot open, while a plot without a consume
// list costs nothing and can be confirmed at once.
const ConsumeList* WastelandOpenWindow::Costs() const {
    const ConfigRecord* config = DataCtrl::GetDataInfoById(m_plotId);
    const BuildingRecord* plot = config ? config->AsBuilding() : nullptr;
    if (!plot || !WastelandInfo::GetItemById(m_plotId)) {
        logWarn("WastelandOpenWindow: plot " + std::to_string(m_plotId) + " has no record or wasteland row; it cannot open");
        return nullptr;
    }
    // Static, because the caller receives a pointer to it.
    static const ConsumeList kNone;
    return plot->consume ? &*plot->consume : &kNone;
}

void WastelandOpenWindow::RefreshContent() {
    const ConsumeList* costs = Costs();
    // False without a list, which also keeps the final check below from dereferencing null.
    bool enough = costs != nullptr;
    SceneObject* special = Node("SpecialItem");
    PageNodes::SetActive(special, false);
    SceneObject* list = Node("Materials");
    std::size_t used = 0;
    int specials = 0;
    // Without a list this runs over an empty temporary, so the old rows are all hidden afterwards.
    for (const ConsumeEntry& m : costs ? *costs : ConsumeList{}) {
        const std::int64_t own = UserInfo::GetAmountInBackpack(m.itemid);
        // Judges each entry alone: with 5 in the backpack, entries of 3 and 4 of the same item
        // both pass here, and only the check after the loop sees that 7 are needed.
        const bool present = own >= m.count;
        enough = enough && present;
        const double price = BuyPrice(m.itemid);
        if (price <= 0) {
            // Of several special materials the slot shows the last.
            if (++specials == 2) logWarn("WastelandOpenWindow: plot " + std::to_string(m_plotId) + " has several special materials");
            PageNodes::SetActive(special, true);
            if (!special) continue;
            PageNodes::SetIcon(special->Find("Icon"), m.itemid);
            PageNodes::SetActive(special->Find("Tick"), present);
            PageNodes::SetText(special->Find("Count"), PageNodes::OwnNeedText(own, m.count));
            continue;
        }
        // No row can be drawn from an empty list node, but the entry has already counted towards
        // enough.
        if (!list || list->ChildCount() == 0) continue;
        SceneObject* row = PageNodes::ListRow(list, used);
        ++used;
        // The name carries the item id to MaterialItemBuyClick, which parses it back.
        row->SetName(std::to_string(m.itemid));
        row->SetActive(true);
        PageNodes::SetIcon(row->Find("Icon"), m.itemid);
        PageNodes::SetActive(row->Find("Tick"), present);
        PageNodes::SetText(row->Find("Count"), PageNodes::OwnNeedText(own, m.count));
        SceneObject* buy = row->Find("BuyBtn");
        PageNodes::SetActive(buy, !present);
        if (present) continue;
        // Prices only the shortfall: with 2 owned of 5 needed, the amount passed is 3.
        PageNodes::SetText(buy ? buy->Find("Price") : nullptr,
                           std::to_string(MaterialBuyWindow::AddMaterialPrice(0, price, m.count - own)));
        PageNodes::BindClick(buy, [this, buy] { MaterialItemBuyClick(*buy); });
    }
    if (list)
        PageNodes::HideRowsFrom(list, used);
    // An item named twice needs its amounts together.
    enough = enough && CommonUtils::CheckConsumeEnough(*costs).empty();
    SceneObject* confirm = Node("ConfirmBtn");
    PageNodes::SetGrey(confirm, !enough);
    if (enough) {
        PageNodes::BindClick(confirm, [this] { OpenWasteland(); });
    } else {
        UiFuncUtil::AddUIButtonOnclick(confirm, {});
    }
}

void WastelandOpenWindow::MaterialItemBuyClick(SceneObject& buyButton) {
    SceneObject* row = buyButton.Parent();
    const std::int64_t item = row ? std::atoll(row->Name().c_str()) : 0;
    const ConsumeList* costs = Costs();
    if (!costs) return;
    for (const ConsumeEntry& m : *costs) {
        if (m.itemid != item) continue;
        // The callback captures no window pointer; it finds the window again and refreshes it only
        // while it is open.
        MaterialBuyWindow::BuyMissing(item, m.count, [] {
            if (WastelandOpenWindow* w = Instance(); w && w->m_count.Counted()) w->RefreshContent();
        });
        return;
    }
}

void WastelandOpenWindow::OpenWasteland() {
    const ConsumeList* costs = Costs();
    const WastelandRecord* plot = WastelandInfo::GetItemById(m_plotId);
    if (!costs || !plot) return;
    if (!CommonUtils::CheckConsumeEnough(*costs).empty()) return;  // the backpack changed meanwhile
    // Copied so that the loop below does not depend on the config list after the calls in between.
    const ConsumeList taken = *costs;
    Network::RemoveObstacleReq(UserInfo::GetOpIndex(), plot->objId);
    ModelCtrl::ClearWasteland(plot->objId);
    // A negative amount takes the material out: a cost of 3 inserts -3.
    for (const ConsumeEntry& m : taken) UserInfo::InsertItemToBackpack(m.itemid, -m.count);
    SoundCtrl::PlayMusic("sound_landexpand");
    HidePanel();
}

void WastelandOpenWindow::HidePanel() {
    // The flag blocks a nested call while HideObj runs; afterwards the closed count does.
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    HideObj();
}

void WastelandOpenWindow::HideObj() {
    if (rootObject) rootObject->SetActive(false);
    m_count.Close();
    m_isClosing = false;
}
