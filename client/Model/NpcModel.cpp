/*
 * Runs a buyer's visit as a chain of tweens in which each road leg names the member that runs at
 * its end: NpcWalkInToPos2, NpcWalkInToPos, AddNpcToHabitat on the way in, and NpcWalkOut,
 * WalkOutToPos2, NpcWalkOutScene on the way out. Arrivals in the area, from the road or from a
 * MoveTo step, go through MoveEndCb, which starts the timed greeting. SetOrderData belongs before
 * the walk, because SetOrderStage does nothing while no order is bound.
 */
#include "Model/NpcModel.h"

#include <string>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Data/StringConfig.h"
#include "Model/HabitatModel.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "Utils/JsonReader.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/SkeletonAnimator.h"
#include "platform/UiFuncUtil.h"

namespace {

// The stage is left out because it changes during a visit; SetOrderStage compares it separately.
bool SameOrder(const NpcOrder& a, const NpcOrder& b) {
    return a.npcid == b.npcid && a.birthtime == b.birthtime && a.itemid == b.itemid && a.amount == b.amount;
}

}  // namespace

NpcModel::NpcModel(SceneObject* object, std::int64_t npcId, MapRect rect)
    : BaseModel(object, npcId, rect, ModelType::Npc, nullptr, 0, 0, 0) {
    stage = static_cast<int>(NpcStage::Hidden);
    m_bubble = Child("BuyContent");
    if (m_bubble) {
        m_bubble->SetActive(false);
        m_icon = m_bubble->Find("Icon");
    }
    if (m_icon) UiFuncUtil::AddUIButtonOnclick(m_icon, [](SceneObject& button) { TopIconClick(button); });
    if (SceneObject* model = Child("model")) m_skeleton = model->GetComponent<SkeletonAnimator>();
    SetColorChangeParts(m_skeleton ? std::vector<ColorPart>{{m_skeleton, nullptr}} : std::vector<ColorPart>{});
}

void NpcModel::SetOrderData(const NpcOrder& order) {
    m_npcorderdata = order;
    if (m_icon) {
        PageNodes::SetIcon(m_icon, order.itemid);
        m_icon->SetName(std::to_string(id));
    }
    static constexpr const char* kSay[] = {"npc_say_content_1", "npc_say_content_2", "npc_say_content_3"};
    m_sayContent = StringConfig::GetStringByKey(kSay[CommonUtils::RandomInt(0, 2)]);
    m_buyItemInfo = DataCtrl::GetDataInfoById(order.itemid);
}

void NpcModel::SetOrderStage(NpcStage s) {
    if (!m_npcorderdata) return;
    // The listed order this one repeats: same fields, at the stage the buyer gave it so far.
    if (NpcOrderList* orders = UserInfo::GetCurNpcData())
        for (auto& listed : *orders)
            if (SameOrder(*listed, *m_npcorderdata) && listed->stage == m_npcorderdata->stage) {
                // Only the first match is stamped: of two listed orders alike in these fields and
                // at the same stage, the second stays as it was.
                listed->stage = static_cast<int>(s);
                break;
            }
    // Changed after the search, which matches on the old stage: with the copy at 1 and s = 2,
    // setting it first would make the listed order at 1 no longer match.
    m_npcorderdata->stage = static_cast<int>(s);
}

void NpcModel::PlayAction(std::string_view action, bool loop) {
    if (!m_skeleton) return;
    m_skeleton->ClearTracks();
    m_skeleton->SetAnimation(0, std::string(action), loop);
}

void NpcModel::MoveTo(Vec3 localPos, int direction) {
    if (!m_tObj) return;
    if (!m_isMove) PlayAction("action_walk", true);
    m_tObj->SetLocalScale(direction == 0 ? Vec3{-1, 1, 1} : Vec3::One());
    m_isMove = true;
    // The replaced step is killed so that two tweens do not pull the node to different points; its
    // end, and with it the greeting, does not run.
    TweenService::Kill(m_moveTween);
    m_moveTween = SceneTweens::AnchorPos3D(*m_tObj, localPos, kStepSeconds, TweenService::kDefaultEase, [this] {
        m_moveTween = 0;
        MoveEndCb();
    });
}

void NpcModel::TopIconClick(SceneObject& button) {
    const std::optional<std::int64_t> npcId = JsonReader::ParseInt(button.Name());
    if (!npcId) {
        logWarn("NpcModel.TopIconClick: the bubble's name \"" + button.Name() + "\" names no buyer");
        return;
    }
    MainScene::NpcClick(*npcId);
}

// The node must exist: NpcWalkInToPos2 and NpcWalkOut test it before the first leg, and the later
// legs rely on that.
void NpcModel::RoadTo(Vec3 world, double seconds, void (NpcModel::*then)()) {
    TweenService::Kill(m_roadTween);
    m_tObj->SetAsFirstSibling();
    m_roadTween = SceneTweens::Move(*m_tObj, world, seconds, TweenService::Ease::Linear, [this, then] {
        // Cleared before the next member runs, because that one may start another leg and store
        // its id here; clearing afterwards would lose the id, and StopWalks could not kill the
        // leg.
        m_roadTween = 0;
        (this->*then)();
    });
}

void NpcModel::NpcWalkInToPos2(double t) {
    if (!m_tObj) return;
    const Vec3 from = MainScene::GetNpcWalkOutPos(), to = MainScene::GetNpcWalkOutPos2();
    // At t = 22 the buyer is placed 22 / 88, a quarter of the way, and walks the rest in 66 s,
    // which is the speed of a full walk.
    m_tObj->SetWorldPosition(from + (to - from) * static_cast<float>(t / kRoadSeconds));
    PlayAction("action_walk", true);
    RoadTo(to, kRoadSeconds - t, &NpcModel::NpcWalkInToPos);
}

void NpcModel::NpcWalkInToPos() {
    if (SceneObject* area = ModelCtrl::GetNpcHabitatTransform()) m_tObj->SetParent(area, true);
    RoadTo(MainScene::GetNpcWalkInPos(), kEnterSeconds, &NpcModel::AddNpcToHabitat);
}

void NpcModel::AddNpcToHabitat() {
    const HabitatModel* area = ModelCtrl::GetNpcHabitat();
    const bool hasArrivalPoint = area && area->MovePoints().size() >= static_cast<std::size_t>(kArrivalPoint);
    if (!ModelCtrl::AddNpcToHabitat(this, hasArrivalPoint ? kArrivalPoint : 0))
        logWarn("NpcModel " + std::to_string(id) + ": the selling area took no buyer; it stands at the entrance");
    // MoveEndCb ignores a Hidden buyer and Selling is set only afterwards, so the stage must have
    // left Hidden before this call.
    MoveEndCb();
    stage = static_cast<int>(NpcStage::Selling);
    SetOrderStage(NpcStage::Selling);
}

void NpcModel::MoveEndCb() {
    if (Stage() == NpcStage::Hidden) return;
    if (m_bubble && UserInfo::IsHomeFarm()) m_bubble->SetActive(true);
    PlayAction("action_hello", true);
    // An older greeting would hide the new bubble too early: after a second arrival 3 s into the
    // first greeting, the bubble would vanish 1 s later instead of 4 s.
    if (m_greetTask) CoroutineRunner::Stop(m_greetTask);
    m_greetTask = StartTask([this] { return DelayPlayIdleAction(this); });
}

Coroutine NpcModel::DelayPlayIdleAction(NpcModel* npc) {
    co_await WaitSeconds(kGreetSeconds);
    if (npc->Stage() != NpcStage::Hidden) {
        npc->m_isMove = false;
        npc->PlayAction("action_idle", true);
    }
    co_await WaitSeconds(kGreetSeconds);
    if (npc->m_bubble) npc->m_bubble->SetActive(false);
    // The finished task forgets its id, so a later MoveEndCb or StopWalks does not try to stop it.
    npc->m_greetTask = 0;
}

void NpcModel::NpcWalkOut() {
    if (!m_tObj) return;
    // Stopped first, so that neither the end of an old step nor the rest of a greeting plays hello
    // or idle over the walk out.
    StopWalks();
    stage = static_cast<int>(NpcStage::Hidden);
    SetOrderStage(NpcStage::Selling);
    m_isMove = false;
    ModelCtrl::NpcHabitRemoveDepend(this);
    m_tObj->SetLocalScale(Vec3{-1, 1, 1});
    if (m_bubble) m_bubble->SetActive(false);
    PlayAction("action_walk", true);
    RoadTo(MainScene::GetNpcWalkOutPos2(), kLeaveSeconds, &NpcModel::WalkOutToPos2);
}

void NpcModel::WalkOutToPos2() {
    if (SceneObject* layer = MainScene::GetNpcWalkParent()) m_tObj->SetParent(layer, true);
    RoadTo(MainScene::GetNpcWalkOutPos(), kRoadSeconds, &NpcModel::NpcWalkOutScene);
}

void NpcModel::NpcWalkOutScene() {
    stage = static_cast<int>(NpcStage::Hidden);
    m_tObj->SetActive(false);
    m_isMove = false;
    // When a buyer walks out, its order stays bound through both legs and is dropped only here.
    m_npcorderdata.reset();
}

void NpcModel::StopWalks() {
    TweenService::Kill(m_moveTween);
    TweenService::Kill(m_roadTween);
    m_moveTween = m_roadTween = 0;
    if (m_greetTask) CoroutineRunner::Stop(m_greetTask);
    m_greetTask = 0;
}

void NpcModel::RecycleAllNpcModel() {
    StopWalks();
    stage = static_cast<int>(NpcStage::Hidden);
    m_isMove = false;
    m_npcorderdata.reset();
    if (!m_tObj) return;
    m_tObj->SetActive(false);
    if (m_bubble) m_bubble->SetActive(false);
    if (SceneObject* layer = MainScene::GetNpcWalkParent()) m_tObj->SetParent(layer, true);
}

bool NpcModel::IsWalking() const {
    return TweenService::IsPlaying(m_roadTween) || TweenService::IsPlaying(m_moveTween);
}

bool NpcModel::IsBubbleShown() const { return m_bubble && m_bubble->ActiveSelf(); }
