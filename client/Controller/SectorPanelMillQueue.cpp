// The workshop queue part of the action panel ("SectorItems/MillPanel"): its slots (the running
// production with its countdown and speed-up, the queued ones, the empty and the locked slot), the
// unlocking of a slot, the info tip of a queued product, and a held recipe's drag onto the
// workshop or its slots, with the preview in the first empty slot and the drop that queues it.
//
// The panel itself (pages, held icon, sweeps, buy pop-ups) is in SectorPanelCtrl.cpp; this part
// reads the panel's kind and object through SectorPanelState.h (PanelMill) and keeps no copy.
#include <algorithm>
#include <functional>

#include "Common/functions.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/SectorPanelState.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Data/BuildingInfo.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Data/WorkShopInfo.h"
#include "Logic/Network.h"
#include "Model/MillModel.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/DialogPanel.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/PageNodes.h"
#include "View/ProductInfoTips.h"
#include "View/Toast.h"
#include "View/TopUpWindow.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace SectorPanelCtrl {
namespace {

constexpr std::int64_t kDiamond = 10001;
const int m_millOwner = 0;  // owner of the workshop part's timed tasks

bool m_millShown = false;  // the workshop part is shown
bool m_overSlots = false;  // the finger is over a slot's icon, background or lock
// A recipe's drag began and its end has not come: the drag's end and the panel's full close or
// a show for another kind (EndMillPart) clear it. Not the panel's m_isDragging (in
// SectorPanelCtrl.cpp): this one is set at the drag's start, which comes on a move of its own,
// and the slots hear the next move before the panel's drag handler does (the finger reaching the
// slots previews the recipe at once).
bool m_recipeDrag = false;
bool m_inside = false;  // the last drag point was inside the workshop
int m_previewCount = 0;
ObjectRef m_previewSlot;
// A held recipe's last drag point: its touch up forgets it, and so does the panel's full close or
// a show for another kind (EndMillPart), which cut the drag off before a touch up reaches it.
std::optional<Vec2> lateDragPosition;
std::vector<ObjectRef> m_slots;  // slot 1 first
std::int64_t m_dragRecipe = 0;   // the recipe a drag holds (its icon is the preview)

// The data the buy-missing-materials pop-up hands back.
struct MillBuyData {
    std::int64_t itemid = 0;
    const WorkShopRecord* info = nullptr;
    ModelCtrl::ModelRef millModel;
};

SceneObject* Part(SceneObject* slot, std::string_view path) { return slot ? slot->Find(path) : nullptr; }

void Show(SceneObject* slot, std::string_view path, bool on) { PageNodes::SetActive(Part(slot, path), on); }

// Slot i (from 1): made from slot 2 under "WaitSlots" when the workshop needs more than exist.
SceneObject* Slot(std::size_t i) {
    SceneObject* mill = MillRoot();
    if (!mill || i == 0) return nullptr;
    if (m_slots.empty()) {
        SceneObject* first = mill->Find("ProcessSlot");
        if (!first) {
            logWarn("SectorPanelCtrl: \"MillPanel\" has no \"ProcessSlot\", the queue is not drawn");
            return nullptr;
        }
        first->SetName("1");
        m_slots.emplace_back(first);
        if (SceneObject* waits = mill->Find("WaitSlots"))
            for (std::size_t k = 0; k < waits->ChildCount(); ++k) m_slots.emplace_back(waits->Child(k));
    }
    SceneObject* waits = mill->Find("WaitSlots");
    while (m_slots.size() < i) {
        SceneObject* model = m_slots.size() >= 2 ? m_slots[1].Get() : nullptr;
        if (!model || !waits) {
            logWarn("SectorPanelCtrl: \"MillPanel/WaitSlots\" has no slot to copy, slot " + std::to_string(i) +
                    " is not drawn");
            return nullptr;
        }
        m_slots.emplace_back(&SceneGraph::Clone(*model, waits));
    }
    return m_slots[i - 1].Get();
}

int SlotNumber(const SceneObject* node) {
    for (std::size_t k = 0; k < m_slots.size(); ++k)
        for (const SceneObject* n = node; n; n = n->Parent())
            if (n == m_slots[k].Get()) return static_cast<int>(k + 1);
    return 0;
}

UIButton* ButtonOf(SceneObject* node) {
    if (!node) return nullptr;
    auto* button = node->GetComponent<UIButton>();
    return button ? button : &node->AddComponent<UIButton>();
}

void BindEnterExit(SceneObject* node) {
    if (UIButton* b = ButtonOf(node)) {
        b->addPointerEnter([](SceneObject&) { ProcessedSlotEnter(); });
        b->addPointerExit([](SceneObject&) { ProcessedSlotExit(); });
    }
}

void BindSlot(SceneObject* slot) {
    if (UIButton* icon = ButtonOf(Part(slot, "Icon"))) {
        icon->addPointerDown([](SceneObject& node) { ProcessedSlotPress(node); });
        icon->addPointerRelease([](SceneObject&) { ProductIconRelease(); });
        icon->addPointerEnter([](SceneObject&) { ProcessedSlotEnter(); });
        icon->addPointerExit([](SceneObject&) { ProcessedSlotExit(); });
    }
    BindEnterExit(Part(slot, "Bg"));
}

// The diamond price of unlocking slot n, the n-th entry of `slot_price`; none (warned) when the
// list stops short of it or the entry is no number.
std::optional<std::int64_t> UnlockPrice(const MillModel& mill, std::int64_t n) {
    const auto& prices = mill.info ? mill.info->slot_price : ListText::PositionalInts{};
    if (n >= 1 && static_cast<std::size_t>(n) <= prices.size() && prices[n - 1]) return *prices[n - 1];
    logWarn("SectorPanelCtrl: workshop " + std::to_string(mill.id) + " has no price for slot " + std::to_string(n) +
            ", it offers no unlock");
    return std::nullopt;
}

std::int64_t HeadRemaining(const MillModel& mill) {
    const processItem& head = mill.processing.front();
    return head.starttime + head.totaltime - TimerCtrl::GetCurTime();
}

std::int64_t Diamonds() { return UserInfo::GetAmountInBackpack(kDiamond); }

void OpenDiamondStore() { UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab); }


// The workshop a dialog was opened for, while it is still the panel's; none (warned) once it
// left the farm on screen or the panel.
MillModel* NotedMill(const ModelCtrl::ModelRef& noted) {
    MillModel* mill = PanelMill();
    if (!noted.Get() || noted.Get() != mill) {
        logWarn("SectorPanelCtrl: the workshop of the dialog left the farm on screen, nothing done");
        return nullptr;
    }
    return mill;
}

// Slot 1's speed-up; its countdown and price come with UpdateMillCDTime.
void DrawRunning(SceneObject* slot) {
    Show(slot, "CDClearPanel", true);
    UiFuncUtil::AddUIButtonOnclick(Part(slot, "CDClearPanel/CDClearBtn"), [](SceneObject&) { ClearCDClick(); });
    const bool free = UserInfo::GetLevel() < 3;
    Show(slot, "CDClearPanel/CostPanel/Price", !free);
    Show(slot, "CDClearPanel/CostPanel/DiamondIcon", !free);
    Show(slot, "CDClearPanel/CostPanel/FreeText", free);
}

}  // namespace

void ShowMillPart(MillModel* mill) {
    m_millShown = true;
    m_overSlots = m_inside = false;
    if (SceneObject* part = MillRoot()) part->SetActive(true);
    SoundCtrl::PlayMusic("sound_feed_mill");
    ShowMillInfo(mill);
}

void HideMillPart() {
    m_millShown = false;
    m_overSlots = m_inside = false;
    if (SceneObject* part = MillRoot()) part->SetActive(false);
    ProductInfoTips::HideObj();
}

void EndMillPart() {
    MillDragEnd();
    HideMillPart();
    lateDragPosition.reset();
}

bool IsMillPartShown() { return m_millShown; }

void ShowMillInfo(MillModel* model) {
    if (!model || model != PanelMill()) return;
    const MillModel& mill = *model;
    if (SceneObject* root = MillRoot())
        PageNodes::SetText(root->Find("Name"), mill.info ? StringConfig::GetStringByKey(mill.info->name) : "");
    const std::size_t queued = mill.processing.size();
    const std::size_t unlocked = static_cast<std::size_t>(std::max<std::int64_t>(mill.m_slotAmount, 0));
    std::size_t last = 0;  // the last slot shown
    for (std::size_t i = 1; i <= queued; ++i) {
        SceneObject* slot = Slot(i);
        if (!slot) break;
        slot->SetActive(true);
        PageNodes::SetActive(Part(slot, "Icon"), true);
        PageNodes::SetIcon(Part(slot, "Icon"), mill.processing[i - 1].processid);
        Show(slot, "IdelText", false);
        BindSlot(slot);
        Show(slot, "Text", i <= 2);
        Show(slot, "LockPanel", false);
        if (i == 1) DrawRunning(slot);
        last = i;
    }
    for (std::size_t i = queued + 1; i <= unlocked; ++i) {
        SceneObject* slot = Slot(i);
        if (!slot) break;
        slot->SetActive(true);
        Show(slot, "Icon", false);
        Show(slot, "Text", false);
        Show(slot, "IdelText", true);
        BindSlot(slot);
        Show(slot, "LockPanel", false);
        if (i == 1) Show(slot, "CDClearPanel", false);
        last = i;
    }
    if (mill.info && mill.m_slotAmount < mill.info->slot_max) {
        const std::size_t i = std::max(unlocked, queued) + 1;
        if (SceneObject* slot = Slot(i)) {
            slot->SetActive(true);
            Show(slot, "Icon", false);
            Show(slot, "Text", false);
            Show(slot, "IdelText", false);
            BindSlot(slot);
            SceneObject* lock = Part(slot, "LockPanel");
            PageNodes::SetActive(lock, true);
            BindEnterExit(lock);
            UiFuncUtil::AddUIButtonOnclick(lock, [](SceneObject&) { UnlockSlotClick(); });
            const std::optional<std::int64_t> price = UnlockPrice(mill, mill.m_slotAmount + 1);
            PageNodes::SetText(Part(lock, "CostPanel/Price"), price ? std::to_string(*price) : std::string());
            if (i == 1) Show(slot, "CDClearPanel", false);
            last = i;
        }
    }
    for (std::size_t k = last; k < m_slots.size(); ++k)
        if (SceneObject* slot = m_slots[k].Get()) slot->SetActive(false);
    // The waiting slots stand in a row: lay it out now, so each slot is where it is drawn in
    // this pass already (a copy starts at slot 2's place).
    if (SceneObject* waits = MillRoot() ? MillRoot()->Find("WaitSlots") : nullptr)
        if (auto* row = waits->GetComponent<HorizontalLayoutGroup>()) row->Layout();
    UpdateMillCDTime();
}

void UpdateMillCDTime() {
    const MillModel* mill = PanelMill();
    if (!mill || mill->processing.empty() || m_slots.empty()) return;
    SceneObject* slot = m_slots.front().Get();
    const std::int64_t remaining = HeadRemaining(*mill);
    PageNodes::SetText(Part(slot, "Text"), TimerCtrl::GetCDTimeBySecond(remaining));
    PageNodes::SetText(Part(slot, "CDClearPanel/CostPanel/Price"),
                       std::to_string(GolbalDataInfo::CalcCDClearPrice(static_cast<double>(remaining))));
}

void UnlockSlotClick() {
    MillModel* mill = PanelMill();
    if (!mill) return;
    if (!UserInfo::IsTutorialCanUnlockSlot()) {
        const Vec2 at = mill->AnchoredPos();
        MainScene::ShowSceneToast({at.x + 200, at.y - 10}, StringConfig::GetStringByKey("guide_desc_26"));
        return;
    }
    const std::optional<std::int64_t> price = UnlockPrice(*mill, mill->m_slotAmount + 1);
    if (!price) return;
    DialogData dialog;
    dialog.type = 2;
    dialog.title = StringConfig::GetStringByKey("mill_slot_open_ask_title");
    dialog.content = StringConfig::ReplaceAll(StringConfig::GetStringByKey("mill_slot_open_ask_content"), "{0}",
                                              std::to_string(*price));
    // What it pays for: the next slot of this workshop.
    dialog.price = *price;
    const std::int64_t slots = mill->m_slotAmount;
    dialog.subject.check = PaidSubject::While([noted = ModelCtrl::ModelRef(mill), slots] {
        const MillModel* now = NotedMill(noted);
        return now && now->m_slotAmount == slots;
    });
    dialog.submitPaidCB = [](std::int64_t paid) { UnlockSlotCb(paid); };
    DialogPanel::Show(std::move(dialog));
}

void UnlockSlotCb(std::int64_t price) {
    MillModel* mill = PanelMill();
    if (!mill) return;
    if (Diamonds() <= price) return OpenDiamondStore();  // exactly the price is not enough
    Network::OpenWorkshopSlotReq(UserInfo::GetOpIndex(), mill->objId);
    ++mill->m_slotAmount;
    UserInfo::InsertItemToBackpack(kDiamond, -price);
    ShowMillInfo(mill);
}

void ClearCDClick() {
    MillModel* mill = PanelMill();
    if (!mill || mill->processing.empty()) return;
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::ProduceFeedQuicken) == 1) return ClearCDCB(0);
    const std::int64_t price = GolbalDataInfo::CalcCDClearPrice(static_cast<double>(HeadRemaining(*mill)));
    DialogData dialog;
    dialog.type = 2;
    dialog.title = StringConfig::GetStringByKey("cd_clear_ask_title");
    dialog.content =
        StringConfig::ReplaceAll(StringConfig::GetStringByKey("cd_clear_ask_content"), "{0}", std::to_string(price));
    // What it pays for: the production priced here, at the time it has left. One ended meanwhile
    // leaves the next one as it is (its own price was never shown).
    const processItem& head = mill->processing.front();
    dialog.price = price;
    dialog.subject.check = [noted = ModelCtrl::ModelRef(mill), index = head.index,
                            taskid = head.taskid](std::int64_t asked) -> std::optional<std::int64_t> {
        const MillModel* now = NotedMill(noted);
        if (!now) return std::nullopt;
        const processItem* running = now->processing.empty() ? nullptr : &now->processing.front();
        const std::int64_t left = running ? HeadRemaining(*now) : 0;
        if (!running || running->index != index || (taskid != 0 && running->taskid != taskid) || left <= 0) {
            logWarn("SectorPanelCtrl: the production of the speed-up dialog has ended, nothing done");
            return std::nullopt;
        }
        return std::min(asked, GolbalDataInfo::CalcCDClearPrice(static_cast<double>(left)));
    };
    dialog.submitPaidCB = [](std::int64_t paid) { ClearCDCB(paid); };
    DialogPanel::Show(std::move(dialog));
}

void ClearCDCB(std::int64_t price) {
    MillModel* mill = PanelMill();
    if (!mill || mill->processing.empty()) return;
    auto speedUp = [mill] {
        Network::WorkshopClearSlotcdReq(UserInfo::GetOpIndex(), mill->objId, mill->processing.front().taskid);
        mill->ClearProduceCD();
        ShowMillInfo(mill);
    };
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::ProduceFeedQuicken) == 1) {
        speedUp();
        UserInfo::UpdateTutorialData(TutorialIndex::ProduceFeedQuicken, 2);
        MainScene::StartGuide();
        return;
    }
    // Exactly the price is not enough; a speed-up whose time left costs nothing needs no diamonds.
    if (price > 0 && Diamonds() <= price) return OpenDiamondStore();
    speedUp();
    UserInfo::InsertItemToBackpack(kDiamond, -price);
}

void ProcessedSlotPress(SceneObject& icon) {
    const int slot = SlotNumber(&icon);
    if (slot > 0) CoroutineRunner::Start(&m_millOwner, DelayShowProcessedSlotInfo(slot, &icon));
}

Coroutine DelayShowProcessedSlotInfo(int slot, SceneObject* icon) {
    ObjectRef pressed(icon);
    co_await WaitFrame();
    const MillModel* mill = PanelMill();
    if (!mill || !pressed.Get() || mill->processing.size() < static_cast<std::size_t>(slot)) co_return;
    Vec3 pos = pressed.Get()->WorldPosition();
    if (UIRoot::IsBuilt()) {
        const Camera* scene = UIRoot::Instance().rectSceneCam ? UIRoot::Instance().rectSceneCam->GetComponent<Camera>() : nullptr;
        const Camera* ui = UIRoot::Instance().uiCamera ? UIRoot::Instance().uiCamera->GetComponent<Camera>() : nullptr;
        if (scene && ui) pos = ui->ScreenToWorldPoint(scene->WorldToScreenPoint(pos));
    }
    ProductInfoTips::Show({ProductTipType::ProductInfo, mill->processing[slot - 1].processid, pos, {}});
}

void ProductIconRelease() { ProductInfoTips::HideObj(); }

void ProcessedSlotEnter() {
    m_overSlots = true;
    if (m_recipeDrag) ShowProcessedSlot();
}

void ProcessedSlotExit() {
    m_overSlots = false;
    if (m_recipeDrag && m_previewCount == 1) HideProcessedSlot();
}

void ShowProcessedSlot() {
    if (!m_millShown || m_previewCount != 0) return;
    m_previewCount = 1;
    m_previewSlot = {};
    for (const ObjectRef& ref : m_slots) {
        SceneObject* slot = ref.Get();
        SceneObject* idle = Part(slot, "IdelText");
        if (!slot || !slot->ActiveSelf() || !idle || !idle->ActiveSelf()) continue;
        idle->SetActive(false);
        SceneObject* preview = Part(slot, "ShowIcon");
        PageNodes::SetIcon(preview, m_dragRecipe);
        PageNodes::SetActive(preview, true);
        Show(slot, "LightBg", true);
        m_previewSlot = ObjectRef(slot);
        break;
    }
}

void HideProcessedSlot() {
    if (m_previewCount != 1) return;
    m_previewCount = 0;
    if (SceneObject* slot = m_previewSlot.Get()) {
        Show(slot, "IdelText", true);
        Show(slot, "LightBg", false);
        Show(slot, "ShowIcon", false);
    }
    m_previewSlot = {};
}

bool GetMillInside() {
    const MillModel* mill = PanelMill();
    if (!lateDragPosition || !mill) return false;
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(*lateDragPosition);
    if (!point) return false;
    const CellCoord cell = MapCtrl::GetClosestCellCoord(*point);
    return mill->rect.IsInside(cell.x, cell.y);
}

void MillDragStart(std::int64_t recipeId) {
    m_dragRecipe = recipeId;
    m_recipeDrag = true;
    m_previewCount = 0;
}

void MillDragMove(Vec2 screenPos) {
    lateDragPosition = screenPos;
    if (!m_millShown) return;
    const bool inside = GetMillInside();
    if (inside && !m_inside) {
        m_inside = true;
        ShowProcessedSlot();
    } else if (!inside && m_inside) {
        m_inside = false;
        HideProcessedSlot();
    }
}

void MillDragEnd() {
    m_recipeDrag = false;
    HideProcessedSlot();
}

bool MillRecipeTouchUp(std::int64_t recipeId, bool available, Vec2 screenPos) {
    const bool overSlots = m_overSlots;
    const bool inside = GetMillInside();
    lateDragPosition.reset();
    MillModel* mill = PanelMill();
    if (!m_millShown || !available || !mill || !(overSlots || inside)) return false;
    const WorkShopRecord* recipe = WorkShopInfo::GetItemById(recipeId);
    if (!recipe) {
        logWarn("SectorPanelCtrl: recipe " + std::to_string(recipeId) + " has no workshop record, nothing queued");
        return false;
    }
    if (static_cast<std::int64_t>(mill->processing.size()) < mill->m_slotAmount) {
        const ConsumeList missing = recipe->consume ? CommonUtils::CheckConsumeEnough(*recipe->consume) : ConsumeList{};
        const bool guideFeed = UserInfo::GetTutorialDataIndex(TutorialIndex::ProduceFeed) < 3;
        if (!missing.empty()) {
            MaterialBuyData data;
            data.type = 2;
            data.materials = missing;
            data.cbdata = MillBuyData{recipeId, recipe, ModelCtrl::ModelRef(mill)};
            data.callback = &ProcessMaterialBuyCb;
            // What the inputs are bought for: this workshop, still on the farm with room in its queue.
            data.subject.check = PaidSubject::While([noted = ModelCtrl::ModelRef(mill)] {
                const auto* now = static_cast<const MillModel*>(noted.Get());
                return now && static_cast<std::int64_t>(now->processing.size()) < now->m_slotAmount;
            });
            MaterialBuyWindow::Show(std::move(data));
            if (guideFeed) MainScene::StartGuide();
        } else {
            CommonUtils::DeductionConsume(recipe->consume);
            MillProcessStart(mill, recipeId, recipe);
            if (guideFeed) {
                UserInfo::UpdateTutorialData(TutorialIndex::ProduceFeed, 2);
                MainScene::StartGuide();
            }
        }
    } else {
        const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(screenPos);
        const Vec2 at = point.value_or(mill->AnchoredPos());
        Toast::ShowToast(ToastKind::Scene, {at.x, at.y, 0}, StringConfig::GetStringByKey("mill_slot_full"));
    }
    MainScene::RefreshOrderPanel();
    return true;
}

void ProcessMaterialBuyCb(const std::any& para) {
    const auto* data = std::any_cast<MillBuyData>(&para);
    auto* mill = data ? static_cast<MillModel*>(data->millModel.Get()) : nullptr;
    if (!mill || !data->info) {
        logWarn("SectorPanelCtrl: the workshop of the bought materials left the farm on screen, nothing queued");
        return;
    }
    CommonUtils::DeductionConsume(data->info->consume);
    MillProcessStart(mill, data->itemid, data->info);
}

void MillProcessStart(MillModel* millModel, std::int64_t processedId, const WorkShopRecord* workshopInfo) {
    if (!millModel || !workshopInfo) return;
    const std::int64_t index = UserInfo::GetOpIndex();
    // An idle workshop starts its working look as the entry arrives.
    millModel->AddProcessItem(TimerCtrl::GetCurTime(), processedId, workshopInfo->time, 0, index);
    ShowMillInfo(millModel);
    Network::ProcessedTaskReq(index, millModel->objId, processedId);
    SoundCtrl::PlayMusic("sound_production");
}

std::size_t MillSlotCount() { return m_slots.size(); }

}  // namespace SectorPanelCtrl
