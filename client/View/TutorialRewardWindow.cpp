/*
 * Builds the gift rows once, on the first show, and afterwards only scales the same rows in and
 * out. OnShow counts the opening, binds and fills on first use, then calls ShowPanel; HidePanel
 * starts the scale-out and HideObj finishes it, with m_isClosing set in between. Each icon is
 * named after its item id, which is how the press handler knows what to show.
 */
#include "View/TutorialRewardWindow.h"

#include <cstdlib>
#include <string>

#include "Data/ConfigValue.h"
#include "Data/GolbalDataInfo.h"
#include "Utils/CommonUtils.h"
#include "View/MainMenu.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "platform/UiWidgets.h"

TutorialRewardWindow::TutorialRewardWindow()
    : UIPage("UIView/popup", "popup_common", "TutorialRewardWindow", UIType::PopUp, UIMode::NeedBack,
             UICollider::None) {}

std::unique_ptr<TutorialRewardWindow> TutorialRewardWindow::New() {
    return std::make_unique<TutorialRewardWindow>();
}

TutorialRewardWindow* TutorialRewardWindow::Instance() {
    return UIPage::FindPage<TutorialRewardWindow>(kPageName);
}

void TutorialRewardWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<TutorialRewardWindow*>(&page)) self->OnShow();
}

void TutorialRewardWindow::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    if (!m_bound) {
        m_bound = true;
        m_content = ObjectRef(PageNodes::Find(*this, "Content"));
        PageNodes::BindClick(PageNodes::Find(m_content.Get(), "CloseButton", assetname),
                             [this] { HidePanel(); });
        MakeRows();
    }
    ShowPanel();
}

void TutorialRewardWindow::MakeRows() {
    SceneObject* holder = PageNodes::Find(m_content.Get(), "RewardContent", assetname);
    // The first child is the pattern for the copies, so an empty holder cannot be filled.
    if (!holder || holder->ChildCount() == 0) return;
    const ConfigValue* gift = GolbalDataInfo::GetValueByKey("guide_gift");
    const ConsumeList items = CommonUtils::ReadItemCounts(gift ? gift->AsText() : "", "global guide_gift");
    // The copies first: filling a row renames its icon, which a copy made later would carry.
    SceneObject* first = holder->Child(0);
    while (holder->ChildCount() < items.size()) PageNodes::CopyRow(*first, holder);
    // There is now at least one row per item, so Child(k) exists for each k: two prefab rows and
    // five items mean three copies.
    for (std::size_t k = 0; k < items.size(); ++k) {
        SceneObject* row = holder->Child(k);
        row->SetActive(true);
        SceneObject* icon = PageNodes::Find(row, "Icon", assetname);
        if (icon) {
            // The name carries the item id to ProductIconPress. After this the row no longer has a
            // child called "Icon", so this lookup works once per row; m_bound keeps MakeRows from
            // running again.
            icon->SetName(std::to_string(items[k].itemid));
            PageNodes::SetIcon(icon, items[k].itemid);
            PageNodes::BindPress(icon, &ProductIconPress, &ProductIconRelease);
        }
        PageNodes::SetText(PageNodes::Find(row, "Text", assetname), std::to_string(items[k].count));
        MainMenu::SetShowFlyIcon(row->WorldPosition(), items[k].itemid, items[k].count);
    }
    // Hides prefab rows left over when the gift has fewer items than the prefab has rows.
    PageNodes::HideRowsFrom(holder, items.size());
}

void TutorialRewardWindow::ShowPanel() {
    SceneObject* content = m_content.Get();
    if (!content) return;
    content->SetActive(true);
    PageNodes::ScaleIn(content);
}

void TutorialRewardWindow::HidePanel() {
    // Ignores taps during the scale-out and calls on a window that is not open, so the count is
    // given back once and one animation runs.
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    m_count.Close();
    // The root stays active until the scale-out ends, since hiding it earlier would cut the
    // animation off.
    PageNodes::ScaleOut(m_content.Get(), [this] { HideObj(); });
}

void TutorialRewardWindow::HideObj() {
    if (rootObject) rootObject->SetActive(false);
    // Cleared only after the animation, which lets the next opening be closed again.
    m_isClosing = false;
}

// Reads the item id back from the name MakeRows gave the icon; a name that does not start with a
// number would give 0.
void TutorialRewardWindow::ProductIconPress(SceneObject& icon) {
    ProductInfoTips::Show(ProductTipData{
        ProductTipType::ProductInfo, std::atoll(icon.Name().c_str()), icon.WorldPosition(), {}});
}

void TutorialRewardWindow::ProductIconRelease(SceneObject&) {
    ProductInfoTips::HideObj();
}
