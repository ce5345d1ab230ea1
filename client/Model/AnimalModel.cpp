/*
 * Keeps an animal's stage, its growth count and the child object on show in step. The stage first
 * comes from the feed time; after that Feed, UpdateStatus and Harvest move it round the cycle of
 * hungry, growing and full. These changes pick a look by number, and the look ends in PlayAction,
 * which switches the children and leaves a task to set the animation. Delayed looks and walk ends
 * check the stage before playing, so it must be set before a look is scheduled.
 */
#include "Model/AnimalModel.h"

#include <string>
#include <utility>

#include "Common/functions.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/SkeletonAnimator.h"
#include "platform/SplitText.h"

AnimalModel::AnimalModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                         std::int64_t objId, std::int64_t opIndex)
    : BaseModel(object, configId, rect, ModelType::Animal, config, objId, opIndex, 0) {
    stage = static_cast<int>(AnimalStage::Hungry);
    if (m_tObj) {
        m_tObj->SetName(std::to_string(configId));
        for (std::size_t i = 0; i < m_tObj->ChildCount(); ++i) {
            SceneObject* child = m_tObj->Child(i);
            auto* skeleton = child->GetComponent<SkeletonAnimator>();
            if (skeleton) skeleton->freeze = false;
            // Children without a skeleton are kept with a null one, so PlayAction still shows and
            // hides them.
            m_looks.push_back({child, skeleton});
        }
    }
    if (config && !config->show_v1.empty())
        for (std::string_view entry : SplitText::Split(config->show_v1, ';')) {
            const auto bar = entry.find('|');
            // Only the first bar splits: "a|b|c" maps a to "b|c". An entry with no bar is dropped.
            if (bar == std::string_view::npos) continue;
            m_actionMap.emplace_back(std::string(entry.substr(0, bar)), std::string(entry.substr(bar + 1)));
        }
}

AnimalModel* AnimalModel::CreateAnimalModel(SceneObject* object, std::int64_t configId, std::int64_t feedTime,
                                            std::int64_t objId, std::int64_t, int x, int y, bool delayed) {
    const std::int64_t op = UserInfo::GetOpIndex();
    BaseModel* made = ModelCtrl::CreateModel(object, configId, MapRect::New(x, y, 1, 1), objId, op, false, 0);
    if (!made || made->mType != ModelType::Animal) {
        logError("AnimalModel.CreateAnimalModel(" + std::to_string(configId) + "): not registered");
        return nullptr;
    }
    auto* animal = static_cast<AnimalModel*>(made);
    animal->SetStartTime(feedTime);
    AnimalActionIndex look = AnimalActionIndex::Hungry;
    // With a production_time of 3600, feeding 600 s ago gives growth 600 and Normal, while 3600 s
    // or more gives Full. A fed animal without a record also counts as full.
    if (feedTime == 0) {
        animal->stage = static_cast<int>(AnimalStage::Hungry);
    } else if (animal->info && animal->growtime < animal->info->production_time) {
        animal->stage = static_cast<int>(AnimalStage::Normal);
        look = AnimalActionIndex::Normal;
    } else {
        animal->stage = static_cast<int>(AnimalStage::Full);
        look = AnimalActionIndex::Full;
    }
    const auto k = static_cast<std::size_t>(look);
    // Look numbers start at 1, so k - 1 is the array position. The delay is drawn in
    // ten-thousandths: 2500 gives 0.25 s. A missing entry goes to PlayLook, which ignores it.
    if (delayed && animal->info && k <= animal->info->action_name.size())
        animal->DelayPlayAction(animal->info->action_name[k - 1], CommonUtils::RandomInt(0, 10000) / 10000.0);
    else
        animal->PlayLook(look);
    return animal;
}

void AnimalModel::SetStartTime(std::int64_t time) {
    starttime = time;
    growtime = time == 0 ? 0 : TimerCtrl::GetCurTime() - time;
}

void AnimalModel::SetStage(int s, int) { stage = s; }

std::string_view AnimalModel::ChildOf(std::string_view action) const {
    for (const auto& [name, child] : m_actionMap)
        if (name == action) return child;
    return {};
}

void AnimalModel::PlayAction(std::string_view action, bool loop) {
    const std::string_view childName = ChildOf(action);
    SkeletonAnimator* shown = nullptr;
    for (const Look& look : m_looks) {
        const bool show = !childName.empty() && look.object->Name() == childName;
        look.object->SetActive(show);
        if (show) shown = look.skeleton;
    }
    // An earlier task may still be waiting for its skeleton's state; left running, it could set an
    // outdated animation after this one.
    if (m_lookTask) CoroutineRunner::Stop(m_lookTask);
    m_lookTask = 0;
    if (!shown) return;
    // The state of a skeleton just shown comes a frame or two later.
    m_lookTask = StartTask([shown, name = std::string(action), loop]() -> Coroutine {
        while (!shown->HasState()) co_await WaitFrame();
        // The task holds its own copy of the name, as the caller's view may be gone by the time
        // the state arrives.
        shown->ClearTracks();
        shown->SetAnimation(0, name, loop);
    });
}

void AnimalModel::PlayLook(AnimalActionIndex k) {
    const auto i = static_cast<std::size_t>(k);
    if (!info || i < 1 || i > info->action_name.size()) return;
    PlayAction(info->action_name[i - 1], true);
}

// The task's id is not kept in m_lookTask, so a later PlayAction does not cancel it; the stage
// comparison decides.
void AnimalModel::DelayPlayAction(std::string action, double delay) {
    // A look of the stage it was meant for: fed or harvested meanwhile, the newer look stays.
    StartTask([this, action = std::move(action), delay, atStage = stage]() -> Coroutine {
        co_await WaitSeconds(delay);
        if (stage == atStage) PlayAction(action, true);
    });
}

void AnimalModel::UpdateStatus(std::int64_t) {
    if (Stage() != AnimalStage::Normal) return;
    // Growth counts calls, not clock time, so it matches seconds only when called once a second.
    ++growtime;
    if (!info || growtime < info->production_time) return;
    stage = static_cast<int>(AnimalStage::Full);
    PlayLook(AnimalActionIndex::Full);
    m_isMove = false;
}

void AnimalModel::MoveTo(Vec3 localPos, int direction) {
    if (!m_tObj) return;
    // A new leg begun while still walking keeps the walk animation running instead of restarting
    // it.
    if (!m_isMove) PlayLook(AnimalActionIndex::Walk);
    m_tObj->SetLocalScale(direction == 0 ? Vec3::One() : Vec3{-1, 1, 1});
    m_isMove = true;
    SceneTweens::AnchorPos3D(*m_tObj, localPos, kWalkSeconds, TweenService::kDefaultEase, [this] {
        m_isMove = false;
        // Growth may finish during the walk, in which case the full look must stay.
        if (Stage() == AnimalStage::Normal) PlayLook(AnimalActionIndex::Normal);
    });
}

void AnimalModel::ClearCd() { growtime = kClearCdGrowth; }

bool AnimalModel::Feed() {
    if (Stage() != AnimalStage::Hungry) return false;
    stage = static_cast<int>(AnimalStage::Normal);
    SetStartTime(TimerCtrl::GetCurTime());
    PlayLook(AnimalActionIndex::Normal);
    SetIndex(UserInfo::GetOpIndex());
    return true;
}

std::optional<std::vector<RewardItem>> AnimalModel::Harvest() {
    if (Stage() != AnimalStage::Full) return std::nullopt;
    PlayLook(AnimalActionIndex::Hungry);
    stage = static_cast<int>(AnimalStage::Hungry);
    SetStartTime(0);
    std::vector<RewardItem> extra = std::move(m_extraReward).value_or(std::vector<RewardItem>{});
    // Moving out of the optional leaves it holding an emptied vector; the reset makes it absent
    // again.
    ClearExtraReward();
    return extra;
}
