/*
 * Shows one of several explanation panels for a held element, filled from the tables and the
 * backpack. A show passes its data through the page to the show callback, which restores the
 * page's rest position and hands over to the filler for the tip type. Each filler first makes its
 * panel the current one, then sets the texts, then places it. Placement by canvas point works on
 * the current panel, so that order matters. A release that comes before the page has loaded is
 * remembered in a flag, which the callback consumes.
 */
#include "View/ProductInfoTips.h"

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"
#include "Data/StringConfig.h"
#include "Data/WorkShopInfo.h"
#include "User/UserInfo.h"
#include "View/PageNodes.h"

namespace {

constexpr float kItemRaise = 1.8f;  // world units above the pressed element
constexpr float kDescRaise = 1.5f;
constexpr float kCropLift = 50;     // anchored units above the finger

// Returns a reference, so the empty key needs a string that outlives the call; it also skips the
// table lookup.
const std::string& Txt(std::string_view key) {
    static const std::string kEmpty;
    return key.empty() ? kEmpty : StringConfig::GetStringByKey(key);
}

// An id without a record gives an empty name, so a tip still appears for it.
std::string NameOf(std::int64_t id) {
    const ConfigRecord* rec = DataCtrl::GetDataInfoById(id);
    return rec ? Txt(rec->name) : std::string();
}

}  // namespace

ProductInfoTips::ProductInfoTips()
    : UIPage("UIView/popup", "popup_common", "ProductInfoTips", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<ProductInfoTips> ProductInfoTips::New() { return std::make_unique<ProductInfoTips>(); }

void ProductInfoTips::Show(ProductTipData data) {
    if (!UIPage::IsClassKnown(kPageName)) UIPage::RegisterClass<ProductInfoTips>(kPageName);
    // A new press overrides an earlier release made during the same loading; left set, the flag
    // would suppress this tip as well. It has to be cleared before ShowPage, which may lead to
    // OnShow.
    if (auto* self = UIPage::FindPage<ProductInfoTips>(kPageName)) self->m_releasedWhileLoading = false;
    UIPage::ShowPage(kPageName, &ProductInfoTips::LoadFinish, std::move(data));
}

void ProductInfoTips::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<ProductInfoTips*>(&page)) self->OnShow();
}

void ProductInfoTips::HideObj() {
    auto* self = UIPage::FindPage<ProductInfoTips>(kPageName);
    if (!self) return;
    if (self->rootObject) self->rootObject->SetActive(false);
    // A release before the page has loaded: the load must not show the tip afterwards.
    else if (self->isLoadingAsset) self->m_releasedWhileLoading = true;
}

// For a 200 x 100 panel, the point (100, 0) has 375 above it, so the result is (110, 70), with the
// lower edge at 20. The point (100, 300) has only 75 above it, so the panel goes beside it at
// (240, 300).
Vec2 ProductInfoTips::Placement(Vec2 p, Vec2 size) {
    const float w = size.x, h = size.y;
    if (kHalfHeight - p.y > h) return {p.x + 10, p.y + h / 2 + 20};
    // The right side needs the panel's width plus the gap of 40. With width 200, x = 500 leaves
    // 167 of the required 240, so the panel's centre goes left to 500 - 100 - 40 = 360.
    const float x = kHalfWidth - p.x > w + 40 ? p.x + w / 2 + 40 : p.x - w / 2 - 40;
    // With height 100 and y = 350 only 25 remain above the point while half the panel needs 50, so
    // the centre is lowered to 325.
    const float y = kHalfHeight - p.y < h / 2 ? kHalfHeight - h / 2 : p.y;
    return {x, y};
}

void ProductInfoTips::SetPos(Vec2 point) {
    auto* self = UIPage::FindPage<ProductInfoTips>(kPageName);
    SceneObject* panel = self ? self->m_current.Get() : nullptr;
    if (!panel) return;
    panel->SetAnchoredPosition(Placement(point, panel->RectSize()));
}

SceneObject* ProductInfoTips::Node(const ObjectRef& panel, std::string_view path) const {
    return PageNodes::Find(panel.Get(), path, assetname);
}

void ProductInfoTips::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    rootObject->SetLocalScale(Vec3::One());
    if (!m_found) {
        m_found = true;
        // Has to be read before any filler runs, because the achievement and text tips move the
        // page root itself.
        m_restPosition = rootObject->AnchoredPosition3D();
        m_recipe = ObjectRef(PageNodes::Find(*this, "ProcessMaterialInfo"));
        m_item = ObjectRef(PageNodes::Find(*this, "ProductInfo"));
        m_crop = ObjectRef(PageNodes::Find(*this, "CropPlantInfo"));
        m_unlock = ObjectRef(PageNodes::Find(*this, "UnlockInfo"));
        m_desc = ObjectRef(PageNodes::Find(*this, "DescInfo"));
        m_rowsParent = ObjectRef(Node(m_recipe, "MaterialsPanel"));
    }
    // Checked after the lookups, so a cancelled first show still leaves the nodes ready for the
    // next one.
    if (m_releasedWhileLoading) {
        m_releasedWhileLoading = false;
        rootObject->SetActive(false);
        return;
    }
    // Types 1 to 4 place their panel relative to the page at its rest place; 5 and 6 move the
    // page for their own show only.
    rootObject->SetAnchoredPosition3D(m_restPosition);
    // The pointer form of any_cast gives null for data of another type instead of throwing.
    const auto* d = std::any_cast<ProductTipData>(&m_data);
    if (!d) {
        logError("ProductInfoTips: shown without tip data");
        HideObj();
        return;
    }
    switch (d->type) {
        case ProductTipType::ProcessMaterialInfo: FillRecipe(*d); break;
        case ProductTipType::ProductInfo: FillItem(*d); break;
        case ProductTipType::CropPlantInfo: FillCrop(*d); break;
        case ProductTipType::UnlockInfo: FillLocked(*d); break;
        case ProductTipType::AchievementDesc: FillAchievement(*d); break;
        case ProductTipType::DescInfo: FillText(*d); break;
        // Reached by a number cast to the enum that matches none of its values.
        default:
            logError("ProductInfoTips: unknown tip type " + std::to_string(static_cast<int>(d->type)));
            HideObj();
            break;
    }
}

// Switches all panels off first, as the previous tip may have used another one. It also sets the
// panel that SetPos moves, so fillers call it before placing.
void ProductInfoTips::ShowPanel(SceneObject* panel) {
    for (const ObjectRef* p : {&m_recipe, &m_item, &m_crop, &m_unlock, &m_desc}) PageNodes::SetActive(p->Get(), false);
    PageNodes::SetActive(panel, true);
    m_current = ObjectRef(panel);
}

SceneObject* ProductInfoTips::Row(std::size_t i) {
    // A recipe with more inputs than the prefab has rows gets copies of the first row.
    return PageNodes::ListRow(m_rowsParent.Get(), i);
}

void ProductInfoTips::FillRecipe(const ProductTipData& d) {
    ShowPanel(m_recipe.Get());
    const WorkShopRecord* recipe = WorkShopInfo::GetItemById(d.id);
    std::int64_t made = 0;
    // A recipe can list several products; the count shown is that of the entry for the asked item.
    // Without a recipe or such an entry the title ends in "X0".
    if (recipe && recipe->product)
        for (const ConsumeEntry& e : *recipe->product)
            if (e.itemid == d.id) {
                made = e.count;
                break;
            }
    PageNodes::SetText(Node(m_recipe, "Title"), NameOf(d.id) + "X" + std::to_string(made));
    PageNodes::SetText(Node(m_recipe, "StorageCount"), std::to_string(UserInfo::GetAmountInBackpack(d.id)));
    std::size_t used = 0;
    if (recipe && recipe->consume) {
        for (const ConsumeEntry& input : *recipe->consume) {
            SceneObject* row = Row(used++);
            if (!row) break;
            row->SetActive(true);
            PageNodes::SetIcon(row->Find("Icon"), input.itemid);
            const std::int64_t own = UserInfo::GetAmountInBackpack(input.itemid);
            std::string ownText = std::to_string(own);
            // Only a shortage is coloured: owning 3 of 5 gives "<color=#ff0000>3</color>/5", while
            // owning exactly 5 stays plain.
            if (own < input.count) ownText = std::string(kRed) + ownText + std::string(kColorEnd);
            PageNodes::SetText(row->Find("Num"), ownText + "/" + std::to_string(input.count));
        }
    }
    // Rows filled by an earlier, longer recipe would otherwise stay visible: after one with four
    // inputs, a recipe with two switches off children 2 and 3.
    if (SceneObject* parent = m_rowsParent.Get())
        for (std::size_t i = used; i < parent->ChildCount(); ++i) parent->Child(i)->SetActive(false);
    PageNodes::SetText(Node(m_recipe, "Tips"), TimerCtrl::GetCDTimeBySecond(recipe ? recipe->time : 0));
    SetPos(Vec2{d.pos.x, d.pos.y});
}

void ProductInfoTips::FillItem(const ProductTipData& d) {
    SceneObject* panel = m_item.Get();
    ShowPanel(panel);
    const ConfigRecord* rec = DataCtrl::GetDataInfoById(d.id);
    PageNodes::SetText(Node(m_item, "Name"), rec ? Txt(rec->name) : std::string());
    PageNodes::SetText(Node(m_item, "Desc"), rec ? Txt(rec->desc) : std::string());
    // A duration for goods that take time to make; none for the rest, nor for a good whose
    // maker has no record.
    std::optional<std::int64_t> seconds;
    // The id's kind decides which table knows the time. The optional keeps "no time known", which
    // hides the line, apart from a recorded time of 0, which is still shown.
    switch (DataType::KindOfId(d.id)) {
        case DataKind::Processed:
            if (const WorkShopRecord* r = WorkShopInfo::GetItemById(d.id)) seconds = r->time;
            break;
        case DataKind::Crop:
            if (const BuildingRecord* r = BuildingInfo::GetCropTreeByCropId(d.id)) seconds = r->total_grow_time;
            break;
        case DataKind::Collect:
            if (const BuildingRecord* r = BuildingInfo::GetAnimalInfoByCollectId(d.id)) seconds = r->production_time;
            break;
        default:
            break;
    }
    SceneObject* tips = Node(m_item, "Tips");
    PageNodes::SetActive(tips, seconds.has_value());
    if (seconds) PageNodes::SetText(tips, TimerCtrl::GetCDTimeBySecond(*seconds));
    // Moves the panel and not the page root, so the rest position is unaffected.
    if (panel) panel->SetWorldPosition(d.pos + Vec3{0, kItemRaise, 0});
}

void ProductInfoTips::FillCrop(const ProductTipData& d) {
    ShowPanel(m_crop.Get());
    const BuildingRecord* rec = BuildingInfo::GetCropTreeInfoById(d.id);
    PageNodes::SetText(Node(m_crop, "Name"), rec ? Txt(rec->name) : std::string());
    std::int64_t total = 0;
    // The last stage is taken as the whole time, not the sum: stages 60, 180, 300 show 300.
    // Without stages the separate growing time is used.
    if (rec) total = rec->production_stages.empty() ? rec->total_grow_time : rec->production_stages.back();
    PageNodes::SetText(Node(m_crop, "Tips"), TimerCtrl::GetCDTimeBySecond(total));
    // Only the first cost entry counts as the price. The order of the tests guards the later read
    // of the price, which happens only when record and list exist and the list is not empty.
    const bool free = !rec || !rec->consume || rec->consume->empty() || rec->consume->front().count == 0;
    PageNodes::SetActive(Node(m_crop, "Price/GoldIcon"), !free);
    PageNodes::SetText(Node(m_crop, "Price/Num"),
                       free ? Txt("price_free") : std::to_string(rec->consume->front().count));
    SetPos(Vec2{d.pos.x, d.pos.y + kCropLift});
}

void ProductInfoTips::FillLocked(const ProductTipData& d) {
    ShowPanel(m_unlock.Get());
    const std::optional<std::int64_t> level = DataCtrl::ItemUnlockLevel(d.id);
    // A missing unlock level is shown as 0.
    PageNodes::SetText(Node(m_unlock, "Tips"), StringConfig::ReplaceAll(Txt("store_item_unlock_tips"), "{1}",
                                                                         std::to_string(level.value_or(0))));
    PageNodes::SetText(Node(m_unlock, "Name"), NameOf(d.id));
    SetPos(Vec2{d.pos.x, d.pos.y});
}

void ProductInfoTips::FillAchievement(const ProductTipData& d) {
    ShowPanel(m_desc.Get());
    const AchievementRecord* rec = AchievementInfo::GetItemById(d.id);
    std::string text = rec ? Txt(rec->desc) : std::string();
    // A value of 0 leaves its placeholder in the text.
    if (rec && rec->value1 != 0) text = StringConfig::ReplaceAll(text, "{1}", std::to_string(rec->value1));
    if (rec && rec->value2 != 0) text = StringConfig::ReplaceAll(text, "{2}", std::to_string(rec->value2));
    PageNodes::SetText(Node(m_desc, "Tips"), text);
    // Moves the whole page, unlike the other placements; the next OnShow undoes it before filling.
    if (rootObject) rootObject->SetWorldPosition(d.pos + Vec3{0, kDescRaise, 0});
}

void ProductInfoTips::FillText(const ProductTipData& d) {
    ShowPanel(m_desc.Get());
    PageNodes::SetText(Node(m_desc, "Tips"), d.desc);
    // Places the page root as the achievement tip does, since both use the same panel.
    if (rootObject) rootObject->SetWorldPosition(d.pos + Vec3{0, kDescRaise, 0});
}
