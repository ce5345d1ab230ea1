// Ambient effects of the farm scene: the tips' pulses (the stall's tip), the help trees of a
// visited farm and their pulse, the help and revive of a withered tree, the cloud drift and the
// pens' animal sounds.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "Common/functions.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainSceneState.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/TweenService.h"
#include "platform/UiWidgets.h"

using namespace MainSceneState;

namespace {

// Runs the farm scene's small repeating effects. Tip and cloud motion is handed to tweens, while
// the tree pulse and the cloud spawner are coroutines started on m_taskOwner. A farm build empties
// the help-tree table and, on a visited farm, refills it; the pulse task reads that table at each
// wake and ends once it is empty. Server replies about withered trees arrive through the two
// success methods, which change the stored state before they animate the tree.
constexpr float kAnimalSoundDist = -650;  // camera z: the normal size or nearer
std::int64_t m_lastAnimalSound = 0;       // game-clock time

TipPulse m_stallPulse;
// Object id and scene object of the trees that pulse. The reference can yield null once the object
// is gone, so readers test it.
std::vector<std::pair<std::int64_t, ObjectRef>> m_reviveModelTable;
bool m_reviveEffectRunning = false;  // the help-tree pulse task runs
bool m_cloudPlaying = false;

}  // namespace

namespace MainSceneState {

// Overwrites the ids held in pulse, so a running pulse must go through StopTip first or its tweens
// can no longer be killed.
void StartTip(const Tip& tip, TipPulse& pulse) {
    pulse = {MainScene::SetTipEffect(tip.icon.Get()), MainScene::SetTipEffect(tip.bg.Get())};
}

// Clearing the ids at the end makes a second call harmless, because RestTipEffect skips an id of
// zero.
void StopTip(TipPulse& pulse, int tipKind) {
    MainScene::RestTipEffect(pulse.icon.scale, pulse.icon.colour, tipKind);
    MainScene::RestTipEffect(pulse.bg.scale, pulse.bg.colour, tipKind);
    pulse = {};
}

void ForgetReviveTrees() { m_reviveModelTable.clear(); }

// Appends without looking for duplicates, so ForgetReviveTrees has to run before it, as the farm
// build does. Only records in state 0 whose tree is on the farm are taken.
void CollectReviveTrees() {
    if (auto* revives = UserInfo::GetReviveTreeData())
        for (const auto& rec : *revives)
            if (rec->state == 0)
                if (BaseModel* tree = ModelCtrl::GetFruitTreeByObjId(rec->objid))
                    m_reviveModelTable.emplace_back(rec->objid, ObjectRef(tree->m_tObj));
    // A task still running from the previous farm picks up the new entries at its next wake; a
    // second one would pulse each tree twice a second.
    if (!m_reviveModelTable.empty() && !m_reviveEffectRunning)
        CoroutineRunner::Start(&m_taskOwner, MainScene::ReviveTreeEffect());
}

// Called at each farm build, but the flag lets the spawner start once, so clouds carry on across
// farm changes.
void StartCloudsOnce() {
    if (!m_cloudPlaying) {
        m_cloudPlaying = true;
        CoroutineRunner::Start(&m_taskOwner, MainScene::PlayCloud());
    }
}

}  // namespace MainSceneState

namespace {

std::vector<ObjectRef> m_liveClouds;  // in spawn order

// A copy of cloud template `pick` (1 first) drifts along the lane across the map in 300 s and
// is destroyed at the end; templates 1 and 2 come in two sizes, mirrored or not.
void SpawnCloud(const SceneObject* cloudTemplate, SceneObject* lane, int pick) {
    if (!cloudTemplate || !lane) return;
    SceneObject& cloud = SceneGraph::Clone(*cloudTemplate, lane);
    cloud.SetActive(true);
    cloud.SetLocalScale(Vec3::One());
    cloud.SetLocalPosition(Vec3{});
    m_liveClouds.emplace_back(&cloud);
    // The sign mirrors the cloud through a negative x scale: factor 1.8 with sign -1 gives (-1.8,
    // 1.8, 1.8). Other templates keep scale 1.
    const float sign = CommonUtils::RandomInt(0, 1) == 0 ? 1.0f : -1.0f;
    if (pick == 1 || pick == 2) {
        const float factor = CommonUtils::RandomInt(0, 1) == 0 ? 0.8f : 1.8f;
        cloud.SetLocalScale({factor * sign, factor, factor});
    }
    const Vec3 at = cloud.AnchoredPosition3D();
    // Every drift lasts as long, so the one ending is the oldest.
    TweenService::To(SceneTweens::AnchoredPositionOf(cloud), {MainScene::mapWidth + cloud.RectSize().x, at.y, at.z}, 300,
                     TweenService::Ease::Linear, [] {
                         // The callback captures no cloud and relies on start order. The entry is
                         // erased even when its object is already gone, otherwise later endings
                         // would destroy the wrong cloud.
                         if (m_liveClouds.empty()) return;
                         if (SceneObject* oldest = m_liveClouds.front().Get()) SceneGraph::Destroy(oldest);
                         m_liveClouds.erase(m_liveClouds.begin());
                     });
}

}  // namespace

// Both tweens swing back and forth between the present look and the target, 0.3 s each way. A null
// image yields empty ids, which RestTipEffect accepts.
MainScene::TipTweens MainScene::SetTipEffect(SceneObject* image) {
    if (!image) return {};
    TweenService::TweenOptions pulse;
    pulse.ease = TweenService::Ease::OutSine;
    pulse.yoyo = true;
    return {TweenService::To(SceneTweens::ScaleOf(*image), {1.15f, 1.15f, 1.15f}, 0.3, pulse),
            TweenService::To(SceneTweens::ColorOf(*image), {1, 1, 1, 0.9f}, 0.3, pulse)};
}

// Killing a tween is followed by an explicit reset, since it may stop in mid-swing. Icon and
// background are both reset whichever of them owned the tween; kind 1 is the stall's tip, any
// other value the wharf's.
void MainScene::RestTipEffect(TweenService::TweenId scaleTween, TweenService::TweenId colourTween, int tipKind) {
    const Tip& tip = tipKind == 1 ? m_props.stallTip : m_props.wharfTip;
    if (scaleTween) {
        TweenService::Kill(scaleTween, true);
        SetScale(tip.icon, 1);
        SetScale(tip.bg, 1);
    }
    if (colourTween) {
        TweenService::Kill(colourTween, true);
        for (const ObjectRef* ref : {&tip.icon, &tip.bg})
            if (SceneObject* node = ref->Get())
                if (auto* image = node->GetComponent<Image>()) image->color = Color::White();
    }
}

void MainScene::SetRoadsideTip() {
    Tip& tip = m_props.stallTip;
    // Away from home the tip is only hidden. The pulse ids stay stored, and the next call on the
    // own farm stops them.
    if (!UserInfo::IsHomeFarm()) {
        SetActive(tip.tip, false);
        return;
    }
    StopTip(m_stallPulse, 1);
    const bool waiting = UserInfo::ReceiveRoadsideShopCount() > 0;
    SetActive(tip.tip, waiting);
    if (!waiting) return;
    log("MainScene.SetRoadsideTip: sold goods wait");
    StartTip(tip, m_stallPulse);
}

// The table is walked without suspending, so entries are added or removed between wakes and not in
// mid-walk.
Coroutine MainScene::ReviveTreeEffect() {
    m_reviveEffectRunning = true;
    while (!m_reviveModelTable.empty()) {
        for (const auto& [objId, ref] : m_reviveModelTable)
            if (SceneObject* tree = ref.Get()) CoroutineRunner::Start(&m_taskOwner, ClickScaleEffect(tree));
        co_await WaitSeconds(1);
    }
    m_reviveEffectRunning = false;
}

void MainScene::RemoveReviveTree(std::int64_t objId) {
    auto it = std::ranges::find_if(m_reviveModelTable, [&](const auto& e) { return e.first == objId; });
    if (it != m_reviveModelTable.end()) m_reviveModelTable.erase(it);
}

// Returns a snapshot whose pointers may be null and should not be kept across frames.
std::vector<MainScene::ReviveEntry> MainScene::GetReviveModelTable() {
    std::vector<ReviveEntry> out;
    for (const auto& [objId, ref] : m_reviveModelTable) out.push_back({objId, ref.Get()});
    return out;
}

void MainScene::HelpReviveTreeSuccess(std::int64_t objid, std::int64_t ownerUid) {
    auto* tree = static_cast<FruitTreeModel*>(ModelCtrl::GetFruitTreeByObjId(objid));
    // Trees of different farms may bear the same id: a reply that comes once the next farm is
    // on screen is not about its tree.
    const UserDataPtr shown = UserInfo::GetCurUserData();
    // With no farm data loaded this is false, and the reply is dropped.
    const bool sameFarm = shown && shown->userbase.uid == ownerUid;
    log("MainScene.HelpReviveTreeSuccess(" + std::to_string(objid) + ")" +
        (!tree ? ": the tree is not on screen" : !sameFarm ? ": the farm of the help is no longer on screen" : ""));
    if (!tree || !sameFarm) return;
    FriendInfo::RemoveNeedHelp(ownerUid);
    MainMenu::ShowUserInfo();
    // State 1 marks a tree as helped: CollectReviveTrees no longer takes it, and MapZoom starts
    // scaling its badge.
    UserInfo::SetReviveTreeState(objid, 1);
    tree->SetHelpReviveTreeSuccessAction();
    if (!tree->info || !tree->info->harvest_items) return;
    // Only the first experience entry is credited and shown flying; other items are passed over.
    for (const HarvestItem& item : *tree->info->harvest_items) {
        if (item.id != MoneyType::Exp) continue;
        CommonUtils::AddConsume(ConsumeList{{item.id, item.count}});
        MainMenu::ShowFlyIcon(LastTapPoint(), item.id, item.count, false);
        break;
    }
}

// State 2 takes the tree out of both the help pulse and the badge scaling. The fruits are moved
// into the model, so their count is logged beforehand.
void MainScene::ReviveTreeSuccess(std::int64_t objid, FruitList fruits) {
    auto* tree = static_cast<FruitTreeModel*>(ModelCtrl::GetFruitTreeByObjId(objid));
    log("MainScene.ReviveTreeSuccess(" + std::to_string(objid) + ", " + std::to_string(fruits.size()) + " fruits)" +
        (tree ? "" : ": the tree is not on screen"));
    if (!tree) return;
    UserInfo::SetReviveTreeState(objid, 2);
    tree->ReviveTreeSuccessAction(std::move(fruits));
}

Coroutine MainScene::PlayCloud() {
    // Copies, because the coroutine outlives this call and keeps using them across its waits.
    const std::vector<ObjectRef> templates = m_props.cloudTemplates, lanes = m_props.cloudLanes;
    if (templates.empty() || lanes.empty()) {
        logWarn("MainScene: the scene has no cloud templates or lanes, no cloud drifts");
        co_return;
    }
    std::optional<int> previousLane;
    while (true) {
        const int pick = CommonUtils::RandomInt(1, static_cast<int>(templates.size()));
        // Redraws until the lane differs from the last one. The limit keeps a scene with a single
        // lane from looping forever; such a turn passes without a cloud.
        for (int draw = 0; draw < 100; ++draw) {
            const int lane = CommonUtils::RandomInt(1, static_cast<int>(lanes.size()));
            if (lane == previousLane) continue;
            SpawnCloud(templates[pick - 1].Get(), lanes[lane - 1].Get(), pick);
            previousLane = lane;
            break;
        }
        // With 90 to 300 s between spawns and a 300 s drift, about four clouds at most are in the
        // air together.
        co_await WaitSeconds(CommonUtils::RandomInt(90, 300));
    }
}

// Null entries are kept, so positions still match the spawn order.
std::vector<SceneObject*> MainScene::GetLiveClouds() {
    std::vector<SceneObject*> out;
    for (const ObjectRef& ref : m_liveClouds) out.push_back(ref.Get());
    return out;
}

// Camera z is negative: at -700 the farm is too far away and stays silent, at -600 it is heard.
// Clicks skip the two-unit gap but still set the time, so a click also holds back the next
// unprompted sound.
void MainScene::PlayAnimalSound(std::int64_t id, bool isClick) {
    if (GetCameraPosition().z < kAnimalSoundDist) return;
    const std::int64_t now = TimerCtrl::GetCurTime();
    if (!isClick && now - m_lastAnimalSound < 2) return;
    m_lastAnimalSound = now;
    switch (id) {
        case 2101002: SoundCtrl::PlayMusic("sound_animal_cow"); break;
        case 2101003: SoundCtrl::PlayMusic("sound_animal_chicken"); break;
        case 2101004: SoundCtrl::PlayMusic("sound_animal_pig"); break;
        case 2101005: SoundCtrl::PlayMusic("sound_animal_sheep"); break;
        default: break;
    }
}
