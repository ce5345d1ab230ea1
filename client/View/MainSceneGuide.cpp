// The new-player guide: one run at a time of the first unfinished stage (the guide's figure
// and its bubble, the map arrow, the guide's camera moves, the talk windows, the progress
// writes), and the field slots the planting stage marks.
#include <optional>
#include <string_view>
#include <vector>

#include "Common/functions.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Model/MillModel.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainSceneState.h"
#include "View/ShopPanel.h"
#include "View/TutorialNpcTalkWindow.h"
#include "View/TutorialRewardWindow.h"
#include "View/TutorialUIArrow.h"
#include "View/UpdateNameWindow.h"
#include "platform/SceneTweens.h"
#include "platform/TweenService.h"
#include "platform/UiWidgets.h"

using namespace MainSceneState;

namespace {

using Stage = TutorialIndex;

// The guide's runs go one at a time: a start while a run is under way asks for one more run,
// begun when that run ends (two runs side by side would open the talk window twice and write
// stages twice).
bool m_guideRunning = false;
bool m_guideAgain = false;

struct FieldSlot {
    ObjectRef marker;
    CellCoord cell;
};
std::optional<std::vector<FieldSlot>> m_TutorialFieldPosTips;  // built by the first PlantField run

constexpr std::int64_t kGuideMill = 2102003, kGuideStall = 2301008, kGuideBoard = 2301003;
constexpr Vec2 kNpcAtMill{-280, 810}, kNpcAtBoard{240, 580}, kNpcAtStall{-440, 400};

std::int64_t Progress(Stage s) { return UserInfo::GetTutorialDataIndex(s); }
void Write(Stage s, std::int64_t v) { UserInfo::UpdateTutorialData(s, v); }

void ShowNpc(bool on) {
    if (SceneObject* npc = m_props.tutorialNpc.Get()) npc->SetActive(on);
}
void PutNpc(Vec2 at) {
    if (SceneObject* npc = m_props.tutorialNpc.Get()) npc->SetAnchoredPosition(at);
}
AutoRecoverAction* NpcAction() {
    SceneObject* model = m_props.tutorialNpcModel.Get();
    return model ? model->GetComponent<AutoRecoverAction>() : nullptr;
}
void NpcIdle() {
    if (AutoRecoverAction* action = NpcAction()) action->playAction("action_idle", true);
}
void NpcWave() {
    if (AutoRecoverAction* action = NpcAction()) action->playAutoRecoverAction("action_hello");
}
void ShowBubble(bool on) {
    if (SceneObject* say = m_props.tutorialSay.Get()) say->SetActive(on);
}
void BubbleText(std::string_view key) {
    if (SceneObject* text = m_props.tutorialText.Get())
        if (Text* t = text->GetComponent<Text>()) t->text = StringConfig::GetStringByKey(key);
}
void Bubble(std::string_view key) {
    ShowBubble(true);
    BubbleText(key);
}
void HideMapArrow() {
    if (SceneObject* arrow = m_props.tutorialArrow.Get()) arrow->SetActive(false);
}
// The map arrow at a farm object plus an offset; nothing (logged) without the object.
void MapArrowAt(const BaseModel* model, Vec2 offset) {
    SceneObject* arrow = m_props.tutorialArrow.Get();
    if (!arrow) return;
    if (!model) {
        logWarn("MainScene guide: the object to point at is not on the farm");
        return;
    }
    arrow->SetActive(true);
    arrow->SetAnchoredPosition(model->AnchoredPos() + offset);
}
// The map arrow moved under `parent` as its last child, scale 1.
void MoveMapArrow(SceneObject* parent) {
    SceneObject* arrow = m_props.tutorialArrow.Get();
    if (!arrow || !parent) return;
    arrow->SetParent(parent, false);
    arrow->SetAsLastSibling();
    arrow->SetLocalScale(Vec3::One());
}
BaseModel* GuideMill() { return ModelCtrl::GetModelById(kGuideMill); }

void TalkWindow(std::string_view key, int index) {
    TutorialTalkData data;
    data.sayContent = StringConfig::GetStringByKey(key);
    data.index = index;
    data.cbFun = [](const std::any& cbData) { MainScene::TutorialNpcTalkCb(cbData); };
    TutorialNpcTalkWindow::Show(std::move(data));
}

// The guide's camera move: 1 s to (x, y) at the guide's depth, the culling following it.
void GuideCameraMove(Vec2 to) {
    SceneObject* cam = SceneCamera();
    if (!cam) return;
    constexpr double kMove = 1;
    TweenService::KillTarget(cam, TweenService::Property::AnchoredPosition);
    SceneTweens::AnchorPos3D(*cam, Vec3{to.x, to.y, MainScene::m_cameraTutorialDist}, kMove);
    CoroutineRunner::Start(&m_taskOwner, MainScene::CheckModelInScreen(kMove));
}

// The field slots: each child of "TutorialPlantField" and the cell its marker stands on.
void BuildFieldSlots() {
    std::vector<FieldSlot> slots;
    if (SceneObject* holder = m_props.tutorialPlantField.Get()) {
        holder->SetActive(true);
        for (std::size_t i = 0; i < holder->ChildCount(); ++i) {
            SceneObject* marker = holder->Child(i);
            slots.push_back({ObjectRef(marker), MapCtrl::GetClosestCellCoord(marker->AnchoredPosition())});
        }
    }
    m_TutorialFieldPosTips = std::move(slots);
}

// Clears the running mark however the run ends (also when its owner stops it).
struct GuideRunMark {
    GuideRunMark() { m_guideRunning = true; }
    ~GuideRunMark() { m_guideRunning = false; }
    GuideRunMark(const GuideRunMark&) = delete;
    GuideRunMark& operator=(const GuideRunMark&) = delete;
};

// ---- the stages ----------------------------------------------------------------------------
// Each stage's step for its progress `v`, awaited by the run (a part of it: its waits are the
// run's).

Coroutine HarvestCropStage(std::int64_t v) {
    ShowNpc(true);
    NpcIdle();
    while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
    if (v == 0) {
        HideMapArrow();
        ShowBubble(false);
        NpcWave();
        Write(Stage::HarvestCrop, 1);
        co_await WaitSeconds(1.5);
        TalkWindow("guide_desc_01", 1);
    } else if (v == 1) {
        ShowBubble(true);
        Write(Stage::HarvestCrop, 2);
        co_await WaitSeconds(0.2);
        NpcWave();
        Bubble("guide_desc_03");
        if (BaseModel* field = ModelCtrl::GetHarvestField()) MapArrowAt(field, {0, 120});
    } else if (BaseModel* field = ModelCtrl::GetHarvestField()) {
        Bubble("guide_desc_03");
        MapArrowAt(field, {0, 120});
    } else {
        // Every crop is in: the next start (the level panel's close) begins PlantField.
        Write(Stage::HarvestCrop, 3);
        HideMapArrow();
    }
}

Coroutine PlantFieldStage(std::int64_t) {
    ShowNpc(true);
    while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
    if (!m_TutorialFieldPosTips) BuildFieldSlots();
    int empty = 0;
    for (const FieldSlot& slot : *m_TutorialFieldPosTips) {
        const bool taken = ModelCtrl::FindModelByCell(MapRect::New(slot.cell.x, slot.cell.y, 1, 1)) != nullptr;
        if (SceneObject* marker = slot.marker.Get()) marker->SetActive(!taken);
        if (!taken) ++empty;
    }
    if (empty == 0) {
        Write(Stage::PlantField, 2);
        co_await WaitSeconds(0.5);
        ShopPanel::CloseShopPanel();
        MainScene::StartGuide();
    } else {
        ShowNpc(true);
        NpcWave();
        Write(Stage::PlantField, 1);
        HideMapArrow();
        CoroutineRunner::Start(&m_taskOwner, ShopPanel::TutorialStatusUpdate());
        Bubble("guide_desc_04");
    }
}

Coroutine PlantCropStage(std::int64_t v) {
    ShowNpc(true);
    while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
    if (v == 0) {
        Write(Stage::PlantCrop, 1);
        NpcWave();
    }
    Bubble("guide_desc_05");
    if (BaseModel* field = ModelCtrl::GetEmptyField()) {
        MapArrowAt(field, {0, 70});
    } else {
        Write(Stage::PlantCrop, 2);
        co_await WaitSeconds(1);
        TalkWindow("guide_desc_06", 1);
        co_await WaitSeconds(0.5);
        ShowNpc(false);
        HideMapArrow();
    }
}

Coroutine OpenMillStage(std::int64_t v) {
    PutNpc(kNpcAtMill);
    while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
    MapArrowAt(GuideMill(), {10, 220});
    ShowNpc(true);
    if (v == 0) {
        co_await WaitSeconds(0.5);
        ShowNpc(true);
        BubbleText("guide_desc_08");
        GuideCameraMove({-330, 920});
        co_await WaitSeconds(1.2);
        ShowBubble(true);
        Write(Stage::OpenMill, 1);
        co_await WaitSeconds(1);
    }
    if (v <= 1) {
        Bubble("guide_desc_08");
    } else {
        Bubble("guide_desc_09");
        Write(Stage::OpenMill, 3);
        co_await WaitSeconds(1);
        MainScene::StartGuide();
    }
}

Coroutine ProduceFeedStage(std::int64_t v) {
    PutNpc(kNpcAtMill);
    ShowNpc(true);
    while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
    MapArrowAt(GuideMill(), {0, 200});
    if (v == 0) Write(Stage::ProduceFeed, 1);
    ShowBubble(true);
    if (!SectorPanelCtrl::IsCurPanelType(SectorOperType::Mill)) {
        BubbleText("guide_desc_09");
        MapArrowAt(GuideMill(), {0, 200});
    } else {
        BubbleText("guide_desc_11");
        co_await WaitSeconds(0.2);
        MapArrowAt(GuideMill(), SectorPanelCtrl::GetSelectedItem() ? Vec2{0, 200} : Vec2{-80, 330});
    }
}

Coroutine ProduceFeedQuickenStage(std::int64_t v) {
    PutNpc(kNpcAtMill);
    ShowNpc(true);
    while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
    BaseModel* mill = GuideMill();
    MapArrowAt(mill, {-24, 190});
    if (v == 0) {
        Write(Stage::ProduceFeedQuicken, 1);
        Bubble("guide_desc_12");
    }
    ShowBubble(true);
    const auto* workshop = dynamic_cast<const MillModel*>(mill);
    const bool waiting = workshop && !workshop->alldeposit.empty();
    if (!SectorPanelCtrl::IsCurPanelType(SectorOperType::Mill)) {
        BubbleText(waiting ? "guide_desc_14" : "guide_desc_12");
        MapArrowAt(mill, {-24, 190});
    } else if (!waiting) {
        // Over the open panel: the arrow goes above the farm, under the page's root.
        MoveMapArrow(m_page.Get());
        if (SceneObject* arrow = m_props.tutorialArrow.Get(); arrow && mill)
            arrow->SetAnchoredPosition(mill->AnchoredPos() + Vec2{-40, 0});
        BubbleText("guide_desc_12");
    } else {
        MoveMapArrow(m_world.Get());
        MapArrowAt(mill, {-24, 190});
        BubbleText("guide_desc_14");
    }
}

Coroutine ModifyNameStage(std::int64_t v) {
    ShowNpc(true);
    HideMapArrow();
    while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
    co_await WaitSeconds(0.3);
    if (v == 0) {
        Write(Stage::ModifyName, 1);
    } else {
        UIPage::ShowPage(UpdateNameWindow::kPageName, &UpdateNameWindow::LoadFinish);
        Write(Stage::ModifyName, 2);
    }
}

Coroutine VisitOtherStage(std::int64_t v) {
    if (v == 0) Write(Stage::VisitOther, 1);
    if (UserInfo::IsHomeFarm()) {
        if (v < 2) {
            PutNpc(kNpcAtMill);
            ShowNpc(true);
            ShowBubble(false);
            while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
            CoroutineRunner::Start(&m_taskOwner, MainMenu::TutorialStatusUpdate());
            ShowNpc(true);
            HideMapArrow();
            Bubble("guide_desc_15");
        } else {
            // Home not by the home button (a pause, a new login): its arrow goes too.
            TutorialUIArrow::HideObj();
            Write(Stage::VisitOther, 6);
            MainScene::StartGuide();
        }
    } else if (v == 1) {
        TutorialUIArrow::HideObj();
        ShowNpc(false);
        Write(Stage::VisitOther, 2);
        co_await WaitSeconds(1);
        TalkWindow("guide_desc_16", 2);
    } else if (v == 2) {
        co_await WaitSeconds(10);
        Write(Stage::VisitOther, 3);
        TalkWindow("guide_desc_20", 1);
    } else if (v == 3) {
        GuideCameraMove({-500, 500});
        PutNpc(kNpcAtStall);
        ShowNpc(true);
        Bubble("guide_desc_21");
        MoveMapArrow(m_world.Get());
        MapArrowAt(ModelCtrl::GetModelById(kGuideStall), {-20, 200});
    } else if (v == 4) {
        HideMapArrow();
        Bubble("guide_desc_22");
        CoroutineRunner::Start(&m_taskOwner, MainMenu::TutorialStatusUpdate());
    }
}

Coroutine OrderPanelStage(std::int64_t v) {
    co_await WaitSeconds(0.5);
    if (v == 0) {
        Write(Stage::OrderPanel, 1);
        GuideCameraMove({80, 740});
    }
    if (v < 2) {
        PutNpc(kNpcAtBoard);
        ShowNpc(true);
        while (!m_SceneEnterEnd) co_await WaitSeconds(0.1);
        MapArrowAt(ModelCtrl::GetModelById(kGuideBoard), {20, 200});
        Bubble("guide_desc_23");
    } else {
        HideMapArrow();
        ShowNpc(false);
        TutorialUIArrow::HideObj();
        Write(Stage::OrderPanel, 3);
        co_await WaitSeconds(3);
        MainScene::StartGuide();
    }
}

Coroutine TutorialRewardStage(std::int64_t) {
    HideMapArrow();
    ShowNpc(false);
    TutorialUIArrow::HideObj();
    PutNpc(kNpcAtBoard);
    Write(Stage::TutorialReward, 1);
    UIPage::ShowPage(TutorialRewardWindow::kPageName, &TutorialRewardWindow::LoadFinish);
    const ConfigValue* gift = GolbalDataInfo::GetValueByKey("guide_gift");
    for (const ConsumeEntry& item : CommonUtils::ReadItemCounts(gift ? gift->AsText() : "", "global guide_gift"))
        UserInfo::InsertItemToBackpack(item.itemid, item.count);
    co_return;
}

// The stages in the guide's order: a run plays the first whose progress is below its finish
// value.
struct GuideStage {
    Stage stage;
    std::int64_t finish;
    Coroutine (*step)(std::int64_t progress);
};
constexpr GuideStage kStages[] = {
    {Stage::HarvestCrop, 3, &HarvestCropStage},
    {Stage::PlantField, 2, &PlantFieldStage},
    {Stage::PlantCrop, 2, &PlantCropStage},
    {Stage::OpenMill, 3, &OpenMillStage},
    {Stage::ProduceFeed, 2, &ProduceFeedStage},
    {Stage::ProduceFeedQuicken, 2, &ProduceFeedQuickenStage},
    {Stage::ModifyName, 2, &ModifyNameStage},
    {Stage::VisitOther, 6, &VisitOtherStage},
    {Stage::OrderPanel, 3, &OrderPanelStage},
    {Stage::TutorialReward, 1, &TutorialRewardStage},
};

}  // namespace

bool MainScene::IsOnAssignPos(CellCoord cell) {
    if (!m_TutorialFieldPosTips) return false;
    for (const FieldSlot& slot : *m_TutorialFieldPosTips)
        if (slot.cell == cell) return true;
    return false;
}

void MainScene::StartGuide() { CoroutineRunner::Start(&m_taskOwner, UpdateTutorialStatus()); }

void MainScene::TutorialNpcTalkCb(const std::any&) { StartGuide(); }

bool MainScene::IsTutorialRunning() { return m_guideRunning; }

Coroutine MainScene::UpdateTutorialStatus() {
    if (m_guideRunning) {
        m_guideAgain = true;
        co_return;
    }
    GuideRunMark mark;
    do {
        m_guideAgain = false;
        // Nothing to guide before the own record has come, or once the guide has ended (a
        // stage left unfinished in an ended guide stays so).
        if (!UserInfo::GetUserData() || UserInfo::IsTutorialEnd()) break;
        // The first unfinished stage; none: the guide has ended and the run does nothing.
        const GuideStage* stage = nullptr;
        for (const GuideStage& s : kStages)
            if (Progress(s.stage) < s.finish) {
                stage = &s;
                break;
            }
        if (!stage) break;
        // What stands on a friend's farm is the friend's: only the visit stage is played there.
        if (stage->stage != Stage::VisitOther && !UserInfo::IsHomeFarm()) break;
        co_await stage->step(Progress(stage->stage));
    } while (m_guideAgain);
}
