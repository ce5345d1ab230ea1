/*
 * Runs a field crop from planting to harvest. CreateCropTreeModel derives the stage from the time
 * since planting and picks the first look; after that each UpdateStatus call adds a second of
 * growth and plays a look when StageOf gives another stage. Looks go through PlayLook to
 * PlayAction on "Normal", until ShowHarvestAction swaps that child for "Harvest". Delayed looks
 * carry the stage they were scheduled at, so a late one cannot replace the look of a newer stage.
 */
#include "Model/CropTreeModel.h"

#include <string>
#include <utility>

#include "Common/functions.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Model/HabitatModel.h"
#include "Utils/CommonUtils.h"
#include "View/MainScene.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

CropTreeModel::CropTreeModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                             std::int64_t objId, std::int64_t opIndex)
    : BaseModel(object, configId, rect, ModelType::CropTree, config, objId, opIndex, 0) {
    SceneObject* normal = Child("Normal");
    if (normal) m_normal = normal->GetComponent<SkeletonAnimator>();
    m_harvestObj = Child("Harvest");
    if (m_harvestObj) m_harvest = m_harvestObj->GetComponent<SkeletonAnimator>();
    // A growing crop until its harvest, also on the pooled object of a harvested one.
    if (normal) normal->SetActive(true);
    if (m_harvestObj) m_harvestObj->SetActive(false);
    if (m_normal) m_normal->freeze = false;
    if (m_harvest) m_harvest->freeze = false;
}

CropTreeModel* CropTreeModel::CreateCropTreeModel(std::int64_t configId, std::int64_t plantTime, std::int64_t objId,
                                                  std::int64_t opIndex, std::int64_t, std::int64_t, bool delayed,
                                                  HabitatModel* fieldModel) {
    auto refuse = [&](std::string_view why) -> CropTreeModel* {
        logError("CropTreeModel.CreateCropTreeModel(" + std::to_string(configId) + "): " + std::string(why));
        return nullptr;
    };
    const BuildingRecord* record = BuildingInfo::GetCropTreeInfoById(configId);
    if (!record) return refuse("no crop record");
    if (!fieldModel) return refuse("no field");
    SceneObject* object = PoolCtrl::GetPoolObject(record->model, MainScene::GetModelsParent());
    if (!object) return refuse("no pooled object of " + record->model);
    object->SetActive(true);
    object->SetName(std::to_string(configId));
    const std::int64_t now = TimerCtrl::GetCurTime();
    // A null result stays null through the cast, so the test below still catches a refused
    // registration.
    auto* crop = static_cast<CropTreeModel*>(
        ModelCtrl::CreateModel(object, configId, fieldModel->rect, objId, opIndex, false, 0));
    // No model took the pooled object over, so it goes back to the pool here.
    if (!crop) {
        PoolCtrl::DespawnObject(object);
        return nullptr;
    }
    crop->SetStartTime(plantTime);
    crop->SetStage(crop->StageOf(now - plantTime));
    // With three thresholds the ripe stage is 4 and its look is 5, the idle one; a crop at stage 2
    // starts on look 2.
    const int look = crop->IsRipe() ? crop->StageCount() + 1 : crop->stage;
    if (delayed)
        crop->DelayPlayLook(look, CommonUtils::RandomInt(0, 20000) / 10000.0, crop->stage);
    else
        crop->PlayLook(look);
    return crop;
}

int CropTreeModel::StageCount() const { return info ? static_cast<int>(info->production_stages.size()) + 1 : 1; }

// The loop stops at the first threshold not exceeded, so it relies on ascending order. With
// thresholds 60 and 120, growth 60 gives stage 1, 61 gives stage 2 and 121 gives stage 3, which
// equals StageCount().
int CropTreeModel::StageOf(std::int64_t growth) const {
    int s = 1;
    if (!info) return s;
    for (std::int64_t threshold : info->production_stages) {
        if (growth <= threshold) break;
        ++s;
    }
    return s;
}

void CropTreeModel::SetStartTime(std::int64_t time) {
    starttime = time;
    growtime = TimerCtrl::GetCurTime() - time;
}

void CropTreeModel::SetStage(int s, int) { stage = s; }

void CropTreeModel::PlayAction(std::string_view action, bool loop) {
    if (m_harvestObj) m_harvestObj->SetActive(false);
    if (m_normal) {
        m_normal->Owner()->SetActive(true);
        m_normal->ClearTracks();
        m_normal->SetAnimation(0, std::string(action), loop);
    }
}

void CropTreeModel::PlayLook(int k) {
    if (!info || k < 1) return;
    const auto i = static_cast<std::size_t>(k - 1);
    if (i >= info->action_name.size() || i >= info->action_loop.size()) return;
    PlayAction(info->action_name[i], info->action_loop[i]);
}

void CropTreeModel::DelayPlayLook(int k, double delay, int atStage) {
    // The lambda is itself the coroutine and reads its captures from the closure, so the closure
    // has to live until the task ends.
    StartTask([this, k, delay, atStage]() -> Coroutine {
        co_await WaitSeconds(delay);
        if (stage == atStage) PlayLook(k);
    });
}

void CropTreeModel::UpdateStatus(std::int64_t) {
    ++growtime;
    const int s = StageOf(growtime);
    // Leaving early on an unchanged stage keeps the running animation from restarting every
    // second.
    if (s == stage) return;
    stage = s;
    PlayLook(s);
    if (IsRipe()) DelayPlayLook(s + 1, kRipeIdleDelay, s);
}

void CropTreeModel::ShowHarvestAction() {
    if (m_harvestObj) m_harvestObj->SetActive(true);
    if (m_harvest && info && !info->action_name.empty()) {
        m_harvest->ClearTracks();
        m_harvest->SetAnimation(0, info->action_name.back(), false);
    }
    if (m_normal) m_normal->Owner()->SetActive(false);
}

void CropTreeModel::ClearCd() {
    // The call below adds one second and changes stage and look now, without waiting for the next
    // tick.
    growtime = kClearCdGrowth;
    UpdateStatus(TimerCtrl::GetCurTime());
}
