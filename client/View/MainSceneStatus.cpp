// The farm scene's status panel ("GrowProgressPanel"): what grows at a tap, its bar and
// countdown with the speed-up price, an animal's hungry or full hint, and the speed-up itself.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/GolbalDataInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Model/AnimalModel.h"
#include "Model/CropTreeModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/MainSceneState.h"
#include "View/TopUpWindow.h"
#include "platform/UiWidgets.h"

using namespace MainSceneState;

namespace {

constexpr std::int64_t kDiamond = 10001;
using GrowStatus = MainScene::GrowStatus;
GrowStatus m_iGrowStatus = GrowStatus::None;
std::int64_t m_iGrowCDTime = 0, m_iGrowTotalTime = 0;
int m_cdCorIndex = 0;                      // countdown tasks under way (one serves the panel)
// What the status panel counts down for (none before a tap's panel, or once forgotten; its
// reference finds nothing once it left the farm on screen), and the field or pen it stands in
// (none for the others).
std::optional<ModelCtrl::ModelRef> m_selectStatusModel;
ModelCtrl::ModelRef m_statusHolder;

void FollowStatusModel();

SceneObject* StatusNode(std::string_view path) {
    SceneObject* panel = m_statusPanel.Get();
    return panel ? panel->Find(path) : nullptr;
}

void SetStatusText(std::string_view path, std::string_view text) {
    if (SceneObject* node = StatusNode(path))
        if (auto* label = node->GetComponent<Text>()) label->text = std::string(text);
}

void SetStatusBar(float value) {
    if (SceneObject* node = StatusNode("Slider"))
        if (auto* bar = node->GetComponent<Slider>()) bar->SetValue(value);
}

void ShowClearPart(bool show) {
    if (SceneObject* node = StatusNode("CdClearPanel")) node->SetActive(show);
}

void ShowHint(float bar, std::string_view key) {
    SetStatusText("CDTime", StringConfig::GetStringByKey(key));
    SetStatusBar(bar);
    ShowClearPart(false);
}

// The panel shown at a device screen point with a name.
void PlaceStatusPanel(Vec2 screenPos, std::string_view name) {
    if (SceneObject* panel = m_statusPanel.Get()) {
        const Vec2 at = MainScene::GetWindowPosByScreenPos(screenPos);
        panel->SetLocalPosition({at.x, at.y, 0});
        panel->SetActive(true);
        const float k = MainScene::GetCameraState().curZoom;
        panel->SetLocalScale({k, k, k});
    }
    SetStatusText("Name", name);
}

// Growing values of the countdown, and the task when none runs.
void StartCountdown(std::int64_t remaining, std::int64_t total) {
    m_iGrowCDTime = remaining;
    m_iGrowTotalTime = total;
    ShowClearPart(true);
    CoroutineRunner::Start(&m_taskOwner, MainScene::UpdateGrowCDTime());
}

std::string NameText(const ConfigRecord* record) { return record ? StringConfig::GetStringByKey(record->name) : std::string(); }

// What the panel names for a status object: an animal its product, the others themselves.
std::string StatusName(const BaseModel& m) {
    if (m.mType == ModelType::Animal && m.info) return NameText(DataCtrl::GetDataInfoById(m.info->product_id));
    return NameText(m.info);
}

bool Holds(const BaseModel* holder, const BaseModel* m) {
    if (!holder || holder->mType != ModelType::Habitat) return false;
    const auto& depends = static_cast<const HabitatModel*>(holder)->GetDependModels();
    return std::ranges::find(depends, m) != depends.end();
}

// The seconds the status object still has to grow, or nothing once it is done (ripe, full,
// built) or does not grow (a hungry animal, a withered tree).
std::optional<std::int64_t> SecondsToGo(const BaseModel& m) {
    std::int64_t left = 0;
    switch (m.mType) {
        case ModelType::CropTree: {
            const auto& crop = static_cast<const CropTreeModel&>(m);
            if (!crop.info) return std::nullopt;
            left = crop.info->total_grow_time - crop.growtime;
            break;
        }
        case ModelType::Animal: {
            const auto& animal = static_cast<const AnimalModel&>(m);
            if (!animal.info || animal.Stage() != AnimalStage::Normal) return std::nullopt;
            left = animal.info->production_time - animal.growtime;
            break;
        }
        case ModelType::FruitTree: {
            const auto& tree = static_cast<const FruitTreeModel&>(m);
            if (tree.IsWithered || tree.IsRipe()) return std::nullopt;
            left = tree.GetRemainTime();
            break;
        }
        case ModelType::Mill: {
            const auto& mill = static_cast<const MillModel&>(m);
            if (!mill.info || !mill.IsUnderConstruction()) return std::nullopt;
            left = mill.info->production_time - (TimerCtrl::GetCurTime() - mill.m_buildtime);
            break;
        }
        default: return std::nullopt;
    }
    if (left <= 0) return std::nullopt;
    return left;
}

// The speed-up's object while it is still on the farm on screen (a crop or an animal still in
// its field or pen), or none.
BaseModel* SpeedUpObject(const ModelCtrl::ModelRef& statusRef, const ModelCtrl::ModelRef& holderRef) {
    BaseModel* m = statusRef.Get();
    const bool needsHolder = m && (m->mType == ModelType::CropTree || m->mType == ModelType::Animal);
    if (!m || (needsHolder && !Holds(holderRef.Get(), m))) return nullptr;
    return m;
}

// What the speed-up confirm pays for: an object still growing, at the price of the time it has
// left now (never more than the price asked), or nothing once it left the farm or its time is
// over.
std::optional<std::int64_t> SpeedUpPriceNow(const ModelCtrl::ModelRef& statusRef, const ModelCtrl::ModelRef& holderRef,
                                            std::int64_t asked) {
    const BaseModel* m = SpeedUpObject(statusRef, holderRef);
    if (!m) {
        logWarn("MainScene: the speed-up's object left the farm on screen, nothing cleared");
        return std::nullopt;
    }
    const std::optional<std::int64_t> left = SecondsToGo(*m);
    if (!left) {
        log("MainScene: the speed-up's object has finished growing, nothing cleared");
        return std::nullopt;
    }
    return std::min(asked, GolbalDataInfo::CalcCDClearPrice(static_cast<double>(*left)));
}

// The speed-up confirmed and still wanted: the price taken, the time cleared and the kind's
// request.
void ClearStatusCd(const ModelCtrl::ModelRef& statusRef, const ModelCtrl::ModelRef& holderRef, std::int64_t price) {
    BaseModel* m = SpeedUpObject(statusRef, holderRef);
    BaseModel* holder = holderRef.Get();
    if (!m) return;
    UserInfo::InsertItemToBackpack(kDiamond, -price);
    m->ClearCd();
    switch (m->mType) {
        case ModelType::CropTree: {
            Network::CropsClearcdReq(UserInfo::GetOpIndex(), holder->objId);
            const std::int64_t tool = m->info ? m->info->harvest_tool : 0;
            OpenPanel(holder, SectorOperType::Field, {{Entry(1, tool, tool)}}, 1);
            break;
        }
        case ModelType::Animal:
            m->UpdateStatus(TimerCtrl::GetCurTime());
            Network::AnimalClearcdReq(UserInfo::GetOpIndex(), holder->objId, m->objId);
            SectorPanelCtrl::ShowCurPageInfo();
            break;
        case ModelType::FruitTree: Network::FruitTreeClearcdReq(UserInfo::GetOpIndex(), m->objId); break;
        case ModelType::Mill: Network::WorkshopClearBuildcdReq(UserInfo::GetOpIndex(), m->objId); break;
        default: break;
    }
    SoundCtrl::PlayMusic("sound_speedup");
}

}  // namespace

namespace MainSceneState {

void ForgetStatusObjects() {
    m_selectStatusModel.reset();
    m_statusHolder = {};
}

void ResetCountdownCount() { m_cdCorIndex = 0; }

}  // namespace MainSceneState

void MainScene::ShowProductStatus(GrowStatus mode, Vec2 screenPos, std::string_view name, std::int64_t remaining,
                                  std::int64_t total) {
    m_iGrowStatus = mode;
    if (mode == GrowStatus::None) {
        if (SceneObject* panel = m_statusPanel.Get()) panel->SetActive(false);
        return;
    }
    PlaceStatusPanel(screenPos, name);
    switch (mode) {
        case GrowStatus::Hungry: ShowHint(0, "animal_hungry_tips"); break;
        case GrowStatus::Growing: StartCountdown(remaining, total); break;
        case GrowStatus::Harvest: ShowHint(1, "animal_harvest_tips"); break;
        case GrowStatus::None: break;
    }
}

void MainScene::ShowProductStatus(std::string_view mode, Vec2 screenPos, std::int64_t remaining, std::int64_t total,
                                  BaseModel* model) {
    if (!model) return;
    m_selectStatusModel = ModelCtrl::ModelRef(model);
    const bool dependant = model->mType == ModelType::CropTree || model->mType == ModelType::Animal;
    m_statusHolder = dependant ? m_selectModel : ModelCtrl::ModelRef();
    if (mode != "Animal" || model->mType != ModelType::Animal) {
        ShowProductStatus(GrowStatus::Growing, screenPos, StatusName(*model), remaining, total);
        return;
    }
    // The panel placed, its mode by the animal's stage.
    m_iGrowStatus = GrowStatus::Hungry;
    PlaceStatusPanel(screenPos, StatusName(*model));
    UpdateModelStatus(model);
}

void MainScene::HideProductStatus() {
    if (m_iGrowStatus == GrowStatus::None) return;
    m_iGrowStatus = GrowStatus::None;
    if (SceneObject* panel = m_statusPanel.Get()) panel->SetActive(false);
}

void MainScene::UpdateModelStatus(BaseModel* model) {
    if (m_iGrowStatus == GrowStatus::None || !m_selectStatusModel || !model || model != m_selectStatusModel->Get())
        return;
    FollowStatusModel();
}

namespace {

// The panel follows the status object: gone from the farm on screen, or anything but an
// animal, it hides; an animal's stage sets the mode.
void FollowStatusModel() {
    BaseModel* model = m_selectStatusModel ? m_selectStatusModel->Get() : nullptr;
    if (!model || model->mType != ModelType::Animal) {
        MainScene::HideProductStatus();
        return;
    }
    auto* animal = static_cast<AnimalModel*>(model);
    const std::int64_t total = animal->info ? animal->info->production_time : 0;
    const std::int64_t remaining = std::min(total - animal->growtime, total);
    switch (animal->Stage()) {
        case AnimalStage::Hungry:
            m_iGrowStatus = GrowStatus::Hungry;
            ShowHint(0, "animal_hungry_tips");
            break;
        case AnimalStage::Normal:
            // Time up shows full (the tick makes it so within the second): a countdown of 0
            // would end at once and come back here.
            if (remaining > 0) {
                m_iGrowStatus = GrowStatus::Growing;
                StartCountdown(remaining, total);
                break;
            }
            [[fallthrough]];
        case AnimalStage::Full:
            m_iGrowStatus = GrowStatus::Harvest;
            ShowHint(1, "animal_harvest_tips");
            break;
    }
}

}  // namespace

Coroutine MainScene::UpdateGrowCDTime() {
    if (++m_cdCorIndex != 1) {
        --m_cdCorIndex;  // the running task serves the panel
        co_return;
    }
    while (m_iGrowStatus == GrowStatus::Growing && 0 < m_iGrowCDTime && m_iGrowCDTime <= m_iGrowTotalTime) {
        SetStatusBar(static_cast<float>(m_iGrowTotalTime - m_iGrowCDTime) / static_cast<float>(m_iGrowTotalTime));
        SetStatusText("CDTime", StringConfig::GetCDTimeStr(m_iGrowCDTime));
        --m_iGrowCDTime;
        SetStatusText("CdClearPanel/Price", std::to_string(GolbalDataInfo::CalcCDClearPrice(static_cast<double>(m_iGrowCDTime))));
        co_await WaitSeconds(1);
    }
    --m_cdCorIndex;
    if (m_iGrowStatus != GrowStatus::None && m_selectStatusModel) FollowStatusModel();
}

void MainScene::ClearCDClick() {
    HideProductStatus();
    const std::int64_t price = GolbalDataInfo::CalcCDClearPrice(static_cast<double>(m_iGrowCDTime));
    if (UserInfo::GetAmountInBackpack(kDiamond) >= price && m_selectStatusModel && m_selectStatusModel->Get()) {
        const ModelCtrl::ModelRef status = *m_selectStatusModel, holder = m_statusHolder;
        DialogData dialog;
        dialog.type = 2;
        dialog.title = StringConfig::GetStringByKey("cd_clear_ask_title");
        dialog.content =
            StringConfig::ReplaceAll(StringConfig::GetStringByKey("cd_clear_ask_content"), "{0}", std::to_string(price));
        dialog.price = price;
        dialog.subject.check = [status, holder](std::int64_t asked) { return SpeedUpPriceNow(status, holder, asked); };
        dialog.submitPaidCB = [status, holder](std::int64_t now) { ClearStatusCd(status, holder, now); };
        DialogPanel::Show(std::move(dialog));
    } else {
        UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab);
    }
    HideProductStatus();
}

MainScene::GrowStatus MainScene::GetGrowStatus() { return m_iGrowStatus; }

BaseModel* MainScene::GetStatusModel() { return m_selectStatusModel ? m_selectStatusModel->Get() : nullptr; }
