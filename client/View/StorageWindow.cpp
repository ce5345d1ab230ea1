/*
 * Draws the farm's storage page and carries out its level upgrade. LoadFinish leads to OnShow,
 * which binds the buttons on the first opening and then draws either the contents or the upgrade
 * page, as the page data asks. Both pages are redrawn from UserInfo and the storage records on
 * each switch, so neither keeps amounts of its own. A tab click filters and sorts the backpack
 * into reused rows; the upgrade page compares the level's materials with the backpack, and a
 * purchase or an upgrade draws it again. The shared state is the content node, the current tab and
 * the pop-up count, which also tells whether the window is open.
 */
#include "View/StorageWindow.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Data/ItemInfo.h"
#include "Data/StorageInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/Toast.h"
#include "platform/UiFuncUtil.h"

namespace {

// The tabs and the kinds they list ("All": every kind).
struct TabKinds {
    std::string_view tab;
    std::vector<std::string_view> kinds;
};
// The names must equal those of the tab nodes, because TabItemClick passes the clicked node's name
// to TabEntries; a name missing here lists nothing.
const TabKinds kTabs[] = {
    {"All", {}},
    {"Crop", {"2201", "2203"}},
    {"Processed", {"3101", "3102", "3108"}},
    {"Material", {"3106", "3107"}},
};

// The item is captured by value, and list rows are reused for other items, so each redraw has to
// bind the icon again or its tip would show the former item.
void BindTip(SceneObject* icon, std::int64_t item) {
    PageNodes::BindPress(
        icon,
        [item](SceneObject& pressed) {
            ProductInfoTips::Show(ProductTipData{ProductTipType::ProductInfo, item, pressed.WorldPosition(), {}});
        },
        [](SceneObject&) { ProductInfoTips::HideObj(); });
}

// The list comes from the current level's record, while the next record only proves that a higher
// level exists: at level 3 the materials are those of record 3, and record 4 must be there. The
// pointer leads into the record, and null means that no upgrade is offered.
const std::vector<StorageMaterial>* LevelMaterials() {
    const StorageRecord* record = StorageInfo::GetItemByLevel(UserInfo::GetStorageLevel());
    const StorageRecord* next = StorageInfo::GetItemByLevel(UserInfo::GetStorageLevel() + 1);
    // The last level (no record after it) and a level without materials offer no upgrade.
    if (!record || !next || !record->consume || record->consume->empty()) return nullptr;
    return &*record->consume;
}

// Every material in store, an item named twice counted with its amounts together.
bool AllInStore(const std::vector<StorageMaterial>& materials) {
    // Rows checked one by one can each pass while the sum fails: with 5 in store and the same item
    // listed for 3 and for 4, both rows are satisfied but 7 are needed.
    ConsumeList costs;
    for (const StorageMaterial& m : materials) costs.push_back({m.itemid, m.amount, true});
    return CommonUtils::CheckConsumeEnough(costs).empty();
}

}  // namespace

StorageWindow::StorageWindow()
    : UIPage("UIView/popup", "storagewindow", "StorageWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<StorageWindow> StorageWindow::New() { return std::make_unique<StorageWindow>(); }

StorageWindow* StorageWindow::Instance() { return UIPage::FindPage<StorageWindow>(kPageName); }

// Open is judged by the pop-up count, not by the node's visibility; HidePanel and the purchase
// callback use the same test.
bool StorageWindow::IsActive() {
    const StorageWindow* w = Instance();
    return w && w->m_count.Counted();
}

// Paths are relative to "Content", so this finds nodes only after Bind has set m_content.
SceneObject* StorageWindow::Node(std::string_view path) const { return PageNodes::Find(m_content.Get(), path, assetname); }

// Both bounds belong to the excluded range: 9999 and 20001 are stored, 10000 and 20000 are not.
bool StorageWindow::IsStored(std::int64_t itemId) { return itemId < 10000 || itemId > 20000; }

bool StorageWindow::TabHolds(std::string_view tab, std::int64_t itemId) {
    if (!IsStored(itemId)) return false;
    for (const TabKinds& t : kTabs) {
        if (t.tab != tab) continue;
        // This returns before the record look-up, so an item without a config record still appears
        // under "All" but under no other tab.
        if (t.kinds.empty()) return true;
        const ConfigRecord* record = DataCtrl::GetDataInfoById(itemId);
        return record && std::find(t.kinds.begin(), t.kinds.end(), record->type) != t.kinds.end();
    }
    return false;
}

// A missing backpack gives an empty list. An unlocked item stays listed at amount 0, whereas a
// locked one needs some in store.
std::vector<std::pair<std::int64_t, std::int64_t>> StorageWindow::TabEntries(std::string_view tab) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    if (const RecordList<BackpackEntry>* bag = UserInfo::GetBackpackData())
        for (const auto& e : *bag)
            if (TabHolds(tab, e->itemId) && (e->amount > 0 || ItemInfo::UnlockLevel(e->itemId).first))
                out.emplace_back(e->itemId, e->amount);
    // The stable sort keeps backpack order among equal amounts, so rows don't swap places between
    // redraws: 2, 7a, 7b, 0 becomes 7a, 7b, 2, 0.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

void StorageWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<StorageWindow*>(&page)) self->OnShow();
}

void StorageWindow::OnShow() {
    if (!rootObject) return;
    m_count.Open();
    if (!m_bound) Bind();
    // Set before either page is drawn: the contents page opens on it, and after a start on the
    // upgrade page the return button leads to it.
    m_curTab = m_firstTab;
    // The pointer form of any_cast gives null for absent data or another type instead of throwing,
    // and the contents page is then shown.
    const int* page = std::any_cast<int>(&m_data);
    if (page && *page == kUpgradePage) {
        ShowUpgradeContent();
    } else {
        ShowStorageContent();
    }
    PageNodes::ScaleIn(m_content.Get());
}

void StorageWindow::Bind() {
    m_bound = true;
    // Must come before the Node calls below, which search under it.
    m_content = ObjectRef(PageNodes::Find(*this, "Content"));
    if (SceneObject* tabs = Node("StorageContent/Tabs")) {
        for (std::size_t i = 0; i < tabs->ChildCount(); ++i) {
            SceneObject* tab = tabs->Child(i);
            if (i == 0) m_firstTab = ObjectRef(tab);
            PageNodes::SetActive(tab->Find("Focus"), false);
            PageNodes::BindClick(tab, [this, tab] { TabItemClick(*tab); });
        }
    }
    PageNodes::BindClick(Node("StorageContent/OpenUpgradeBtn"), [this] { ShowUpgradeContent(); });
    PageNodes::BindClick(Node("UpgradeContent/ReturnBtn"), [this] { ShowStorageContent(); });
    PageNodes::BindClick(Node("CloseButton"), [this] { HidePanel(); });
    rootObject->SetAsLastSibling();
}

// A level without a record counts as capacity 0, so the text reads for example "30/0".
void StorageWindow::ShowCapacity() {
    const std::int64_t count = UserInfo::GetStorageCount();
    const StorageRecord* record = StorageInfo::GetItemByLevel(UserInfo::GetStorageLevel());
    const std::int64_t capacity = record ? record->slot : 0;
    PageNodes::SetText(Node("Capacity/CapacityContent"), std::to_string(count) + "/" + std::to_string(capacity));
    Slider* slider = nullptr;
    if (SceneObject* node = Node("Capacity/Slider")) slider = node->GetComponent<Slider>();
    if (!slider) return;
    // Keeps the division below from a zero divisor. With 30 of 50 stored the slider gets 0.6.
    if (capacity <= 0) {
        logWarn("StorageWindow: no capacity for storage level " + std::to_string(UserInfo::GetStorageLevel()) +
                "; the fill level is drawn full");
        slider->SetValue(1);
        return;
    }
    slider->SetValue(static_cast<float>(static_cast<double>(count) / static_cast<double>(capacity)));
}

// Shows the contents again by replaying a click on the current tab, so amounts changed on the
// upgrade page, by a purchase or an upgrade, are read afresh.
void StorageWindow::ShowStorageContent() {
    ShowCapacity();
    PageNodes::SetActive(Node("StorageContent"), true);
    PageNodes::SetActive(Node("UpgradeContent"), false);
    SceneObject* tab = m_curTab.Get();
    m_curTab = ObjectRef();
    if (tab) TabItemClick(*tab);
}

void StorageWindow::TabItemClick(SceneObject& tab) {
    // The old mark goes off before the new one goes on; in the reverse order a click on the
    // current tab would leave it unmarked.
    if (SceneObject* old = m_curTab.Get()) PageNodes::SetActive(old->Find("Focus"), false);
    PageNodes::SetActive(tab.Find("Focus"), true);
    m_curTab = ObjectRef(&tab);
    SceneObject* list = Node("StorageContent/List");
    const auto entries = TabEntries(tab.Name());
    std::size_t i = 0;
    for (const auto& [item, amount] : entries) {
        SceneObject* row = PageNodes::ListRow(list, i++);
        if (!row) break;
        row->SetName(std::to_string(item));
        row->SetActive(true);
        PageNodes::SetIcon(row->Find("Icon"), item);
        PageNodes::SetText(row->Find("Num"), std::to_string(amount));
        BindTip(row->Find("Icon"), item);
    }
    // Rows left from a longer list are hidden: after three entries, in rows 0 to 2, hiding starts
    // at row 3.
    PageNodes::HideRowsFrom(list, i);
}

// Also the redraw after an upgrade, since capacity, materials and the button's text all depend on
// the level. Without a next record the text is empty.
void StorageWindow::ShowUpgradeContent() {
    ShowCapacity();
    PageNodes::SetActive(Node("StorageContent"), false);
    PageNodes::SetActive(Node("UpgradeContent"), true);
    ShowMaterialsContent();
    const StorageRecord* next = StorageInfo::GetItemByLevel(UserInfo::GetStorageLevel() + 1);
    PageNodes::SetText(Node("UpgradeContent/UpgradeBtn/Text"),
                       next ? StringConfig::ReplaceAll(StringConfig::GetStringByKey("upgrade_storage_to"), "{0}",
                                                       std::to_string(next->slot))
                            : std::string());
}

// Draws one row per material and sets the button's state from the whole list. It can run again
// while the page is open, as it does after a purchase.
void StorageWindow::ShowMaterialsContent() {
    SceneObject* list = Node("UpgradeContent/Materials");
    const std::vector<StorageMaterial>* materials = LevelMaterials();
    bool enough = materials != nullptr;
    std::size_t i = 0;
    if (materials) {
        for (const StorageMaterial& m : *materials) {
            SceneObject* row = PageNodes::ListRow(list, i++);
            if (!row) break;
            // The name carries the item id to MaterialItemBuyClick, which reads it back from the
            // button's parent.
            row->SetName(std::to_string(m.itemid));
            row->SetActive(true);
            PageNodes::SetIcon(row->Find("Icon"), m.itemid);
            BindTip(row->Find("Icon"), m.itemid);
            const std::int64_t own = UserInfo::GetAmountInBackpack(m.itemid);
            const bool present = own >= m.amount;
            enough = enough && present;
            PageNodes::SetText(row->Find("Num"), PageNodes::OwnNeedText(own, m.amount));
            PageNodes::SetActive(row->Find("Satisfy"), present);
            SceneObject* buy = row->Find("BuyBtn");
            PageNodes::SetActive(buy, !present);
            if (present) continue;
            const ConfigRecord* config = DataCtrl::GetDataInfoById(m.itemid);
            const ItemRecord* record = config ? config->AsItem() : nullptr;
            // The price covers the shortage alone: with 10 needed and 7 owned it is that of 3.
            const std::int64_t price = MaterialBuyWindow::AddMaterialPrice(0, record ? record->buy_price : 0, m.amount - own);
            PageNodes::SetText(buy ? buy->Find("MoneyCount") : nullptr, std::to_string(price));
            PageNodes::BindClick(buy, [this, buy] { MaterialItemBuyClick(*buy); });
        }
    }
    PageNodes::HideRowsFrom(list, i);
    // Without materials enough is already false, so the null pointer is not dereferenced.
    enough = enough && AllInStore(*materials);
    SceneObject* button = Node("UpgradeContent/UpgradeBtn");
    PageNodes::SetGrey(button, !enough);
    if (enough) {
        PageNodes::BindClick(button, [this] { UpgradeBtnClick(); });
    } else {
        // An earlier drawing may have bound the upgrade, so the grey button is given an empty
        // handler.
        UiFuncUtil::AddUIButtonOnclick(button, {});
    }
}

void StorageWindow::MaterialItemBuyClick(SceneObject& buyButton) {
    SceneObject* row = buyButton.Parent();
    const std::int64_t item = row ? std::atoll(row->Name().c_str()) : 0;
    // The list is looked up again at the click, so the amount is that of the present level; an id
    // not in it buys nothing.
    const std::vector<StorageMaterial>* materials = LevelMaterials();
    if (!materials) return;
    for (const StorageMaterial& m : *materials) {
        if (m.itemid != item) continue;
        // The callback finds the window anew instead of capturing this, and redraws only if it is
        // still open when the purchase reports back.
        MaterialBuyWindow::BuyMissing(item, m.amount, [] {
            if (StorageWindow* w = Instance(); w && w->m_count.Counted()) w->ShowMaterialsContent();
        });
        return;
    }
}

// Stock is checked again at the click because it may have changed since the button was drawn; if
// short, a toast appears at the button and nothing is sent or taken.
void StorageWindow::UpgradeBtnClick() {
    const std::vector<StorageMaterial>* materials = LevelMaterials();
    const bool enough = materials && AllInStore(*materials);
    if (!enough) {
        SceneObject* button = Node("UpgradeContent/UpgradeBtn");
        Toast::ShowToast(ToastKind::Interface, button ? button->WorldPosition() : Vec3{},
                         StringConfig::GetStringByKey("material_not_enough"));
        return;
    }
    const std::vector<StorageMaterial> taken = *materials;  // the level changes below
    Network::LevelupWarehouseReq(UserInfo::GetOpIndex());
    // Taking is an insert of the negative amount, so a material needed 5 times is entered as -5.
    for (const StorageMaterial& m : taken) UserInfo::InsertItemToBackpack(m.itemid, -m.amount);
    UserInfo::IncreaseStorageLevel();
    ShowUpgradeContent();
}

// Does nothing on a window not counted as open, so Close runs once per opening. The page vanishes
// at once, without a scale-out.
void StorageWindow::HidePanel() {
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    if (SceneObject* tab = m_curTab.Get()) PageNodes::SetActive(tab->Find("Focus"), false);
    if (rootObject) rootObject->SetActive(false);
    m_count.Close();
    m_isClosing = false;
}
