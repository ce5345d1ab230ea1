/*
 * Grows a fruit tree through its stages, takes the player's picks and handles withering and
 * revival. CreateFruitTreeModel registers the tree and hands it to Plant or Load, which set stage,
 * sub-stage and first look. UpdateStatus then counts seconds and raises the sub-stage until IsRipe
 * holds; GetHarvestFruit turns a tap into a fruit number for HarvestFruit, whose last pick moves
 * to the next stage or withers the tree. Stage and sub-stage together name the animation, and the
 * stage also selects thresholds, fruit slots and tap rectangles, so it must be set before any of
 * these is used.
 */
#include "Model/FruitTreeModel.h"

#include <algorithm>
#include <utility>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Logic/Network.h"
#include "User/UserData.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

namespace {

bool Picked(const FruitRecord& f) { return f.buildingId == 0; }

}  // namespace

FruitTreeModel* FruitTreeModel::CreateFruitTreeModel(SceneObject* object, std::int64_t configId,
                                                     std::int64_t plantTime, std::int64_t objId,
                                                     std::int64_t opIndex, int x, int y, const FruitList* list,
                                                     bool newPlant, bool, bool resortDepth, int rotate,
                                                     const ReviveTree* revive) {
    const ConfigRecord* record = DataCtrl::GetDataInfoById(configId);
    const BuildingRecord* config = record ? record->AsBuilding() : nullptr;
    if (!config) {
        logError("FruitTreeModel.CreateFruitTreeModel(" + std::to_string(configId) + "): no building record");
        return nullptr;
    }
    BaseModel* model = ModelCtrl::CreateModel(object, configId, MapRect::New(x, y, config->width, config->height),
                                              objId, opIndex, resortDepth, rotate);
    // The type test has to come before the downcast, since the registry chooses the class of the
    // model it returns.
    if (!model || model->mType != ModelType::FruitTree) return nullptr;
    auto* tree = static_cast<FruitTreeModel*>(model);
    // Load reads m_growTime to find the sub-stage, so the growth must be computed before it is
    // called.
    tree->SetStartTime(plantTime);
    if (newPlant)
        tree->Plant();
    else
        tree->Load(plantTime, list, revive);
    return tree;
}

FruitTreeModel::FruitTreeModel(SceneObject* object, std::int64_t configId, MapRect rect,
                               const BuildingRecord* config, std::int64_t serverId, std::int64_t opIndex, int rotate)
    : BaseModel(object, configId, rect, ModelType::FruitTree, config, serverId, opIndex, rotate) {
    ReadDistCheck();
    m_normalObj = Child("Normal");
    m_normal = m_normalObj ? m_normalObj->GetComponent<SkeletonAnimator>() : nullptr;
    if (m_normalObj) m_normalObj->SetActive(true);
    if (m_normal) {
        // Undoes the slot changes of an earlier use of the pooled skeleton, so fruits hidden then
        // are drawn again.
        m_normal->SetSlotsToSetupPose();
        m_normal->freeze = false;
    }
    m_cutDown = Child("CutDown");
    if (m_cutDown) m_cutDown->SetActive(false);
    m_help = Child("Help");
    m_player = Child("Player");
    ShowFriendParts(false, false);  // a pooled object may still show its last tree's
    if (SceneObject* area = Child("HarvestArea")) {
        for (std::size_t s = 0; s < area->ChildCount(); ++s) {
            const SceneObject& stage = *area->Child(s);
            std::vector<AreaRect>& rects = m_harvestArea.emplace_back();
            for (std::size_t k = 0; k < stage.ChildCount(); ++k) {
                const SceneObject& fruit = *stage.Child(k);
                // The rectangle's edges are taken relative to the fruit's parent: a fruit at x 10
                // with a minimum of -20 and a width of 40 covers -10 to 30.
                const Vec2 at = fruit.AnchoredPosition(), min = fruit.RectMin(), size = fruit.RectSize();
                AreaRect r;
                r.startX = at.x + min.x;
                r.endX = r.startX + size.x;
                r.startY = at.y + min.y;
                r.endY = r.startY + size.y;
                rects.push_back(r);
            }
        }
    }
}

// ---- the config's lists, every index bounded ----------------------------------------------

int FruitTreeModel::WitheredStage() const {
    const std::size_t n = info ? info->harvestCount.size() : 0;
    // At least 1, so an empty fruit list can never match the withered count in Load, even without
    // a config.
    return std::max(1, static_cast<int>(n));
}

const std::vector<std::int64_t>& FruitTreeModel::Thresholds(int stage) const {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::vector<std::int64_t> kNone;
    if (!info || stage < 1 || static_cast<std::size_t>(stage) > info->fruit_stages.size()) return kNone;
    return info->fruit_stages[static_cast<std::size_t>(stage) - 1];
}

std::optional<std::int64_t> FruitTreeModel::HarvestCount(int stage) const {
    if (!info || stage < 1 || static_cast<std::size_t>(stage) > info->harvestCount.size()) return std::nullopt;
    return info->harvestCount[static_cast<std::size_t>(stage) - 1];
}

int FruitTreeModel::SubStageFor(int stage, std::int64_t growTime) const {
    const auto& thresholds = Thresholds(stage);
    // With thresholds 100 and 200, growth 100 gives sub-stage 1, 101 gives 2 and 201 gives 3, one
    // past the two thresholds and therefore ripe.
    return 1 + static_cast<int>(std::count_if(thresholds.begin(), thresholds.end(),
                                              [&](std::int64_t t) { return growTime > t; }));
}

// With harvest counts 2, 3, 4 and 5, a list of three fruits means stage 2. Picked fruits still
// count, because their records stay in the list.
int FruitTreeModel::StageForFruitCount(std::size_t n) const {
    for (int i = 1; i <= WitheredStage(); ++i)
        if (auto count = HarvestCount(i); count && *count == static_cast<std::int64_t>(n)) return i;
    return 1;
}

std::string FruitTreeModel::StageAction(int stage, int subStage) const {
    return std::to_string(stage) + "_" + std::to_string(subStage);
}

bool FruitTreeModel::StageLoops() const { return info && !info->action_loop.empty() && info->action_loop.front(); }

std::string FruitTreeModel::Slot(int stage, int k, int part) {
    return std::to_string(stage) + "_" + std::to_string(k) + "_" + std::to_string(part);
}

bool FruitTreeModel::IsRipe() const {
    // A stage without thresholds is ripe at sub-stage 1, that is from its start.
    return m_stage >= 1 && m_stage <= WitheredStage() &&
           m_subStage == static_cast<int>(Thresholds(m_stage).size()) + 1;
}

// ---- looks ------------------------------------------------------------------------------

void FruitTreeModel::PlayAction(std::string_view action, bool loop) {
    if (!m_normal) return;
    // The added animation would queue behind whatever still plays on track 0; clearing first makes
    // it start at once.
    m_normal->ClearTracks();
    m_normal->AddAnimation(0, std::string(action), loop);
}

void FruitTreeModel::PlayStageAction() { PlayAction(StageAction(m_stage, m_subStage), StageLoops()); }

// A static coroutine with its arguments by value: the frame keeps its own copy of the action name
// across the wait, where a reference or view could dangle.
Coroutine FruitTreeModel::DelayPlayAction(FruitTreeModel* tree, std::string action, bool loop, double delay) {
    co_await WaitSeconds(delay);
    tree->PlayAction(action, loop);
}

void FruitTreeModel::HideFruit(const std::string& slot) {
    if (m_normal) m_normal->SetSlotVisible(slot, false);
}

// Hides and never shows: a slot hidden for an earlier stage comes back through
// SetSlotsToSetupPose. Fruit k of the zero-based list uses slot number k + 1, so the first fruit
// of stage 2 is "2_1_1" and "2_1_2".
void FruitTreeModel::ShowFruits() {
    if (IsWithered || !fruits) return;
    for (std::size_t k = 0; k < fruits->size(); ++k)
        if (Picked((*fruits)[k])) {
            HideFruit(Slot(m_stage, static_cast<int>(k) + 1, 1));
            HideFruit(Slot(m_stage, static_cast<int>(k) + 1, 2));
        }
}

void FruitTreeModel::ShowFriendParts(bool help, bool badge) {
    if (m_help) m_help->SetActive(help);
    if (m_player) m_player->SetActive(badge);
}

void FruitTreeModel::ShowClearAction() {
    if (m_cutDown) m_cutDown->SetActive(true);
    if (m_normalObj) m_normalObj->SetActive(false);
    auto* skeleton = m_cutDown ? m_cutDown->GetComponent<SkeletonAnimator>() : nullptr;
    // The swap to "CutDown" has already happened at this point, so a missing animation leaves that
    // child shown but still.
    if (!skeleton || !info || info->action_name.empty()) return;
    skeleton->ClearTracks();
    skeleton->AddAnimation(0, info->action_name.front(), false);
}

void FruitTreeModel::ShowHelpIcon() {
    if (m_help) m_help->SetActive(true);
}

// ---- life ---------------------------------------------------------------------------------

void FruitTreeModel::SetFruits(FruitList list) {
    // The stage must already be right when this is called, since both the ripeness test and the
    // slot names depend on it.
    fruits = std::move(list);
    if (IsRipe()) ShowFruits();
}

void FruitTreeModel::SetStartTime(std::int64_t time) {
    m_startTime = time;
    m_growTime = TimerCtrl::GetCurTime() - time;
}

void FruitTreeModel::SetStage(int stage, int subStage) {
    m_stage = stage;
    m_subStage = subStage;
}

void FruitTreeModel::Plant() {
    m_growTime = 0;
    SetStage(1, 1);
    PlayAction("action_plat", false);
    const bool loop = StageLoops();
    // Gives the planting animation 0.8 s before the first growing look takes its place.
    StartTask([this, loop] { return DelayPlayAction(this, "1_1", loop, 0.8); });
}

void FruitTreeModel::Load(std::int64_t plantTime, const FruitList* list, const ReviveTree* revive) {
    ShowFriendParts(false, false);
    // A place the server left without a time is a picked one, for showing and picking too.
    FruitList loaded = list ? *list : FruitList{};
    // Runs before the withered test, which looks at buildingId alone.
    for (FruitRecord& f : loaded)
        if (f.buildtime == 0) f.buildingId = 0;
    // Withered takes two things: as many records as the withered stage's number and every one
    // picked. With four harvest counts that is four picked records; four records with one unpicked
    // are a bearing stage instead.
    IsWithered = static_cast<int>(loaded.size()) == WitheredStage() && std::all_of(loaded.begin(), loaded.end(), Picked);

    int stage = 1, subStage = 1;
    if (IsWithered) {
        stage = WitheredStage();
        // A missing record becomes -1, which matches neither branch below, so the tree stands
        // plainly withered. State 2 gives the same look without a warning.
        const std::int64_t state = revive ? revive->state : -1;
        if (revive && (state < 0 || state > 2))
            logWarn("FruitTreeModel: tree " + std::to_string(objId) + " has revival state " + std::to_string(state) +
                    "; read as no revival record");
        if (state == 0) {
            ShowHelpIcon();
        } else if (state == 1) {
            if (!UserInfo::IsHomeFarm()) {
                // On another player's farm a helped tree shows the look "3_3". IsWithered stays
                // true, so UpdateStatus does not advance this look and no fruit can be picked.
                stage = 3;
                subStage = 3;
            } else {
                ShowFriendParts(false, true);
                if (m_player) {
                    PageNodes::SetIcon(m_player->Find("Icon"), revive->ubase.iconid);
                    PageNodes::SetPlayerText(m_player->Find("Text"), revive->ubase.farmname);
                }
            }
        }
    } else {
        // Here the stage follows from the number of records alone; the growth time decides just
        // the sub-stage within it.
        stage = StageForFruitCount(loaded.size());
        subStage = SubStageFor(stage, m_growTime);
    }
    SetStartTime(plantTime);
    SetStage(stage, subStage);
    // Must follow SetStage, because SetFruits tests ripeness. The list is moved away here, after
    // its size has been used for the last time.
    if (!IsWithered && list) SetFruits(std::move(loaded));
    PlayStageAction();
}

void FruitTreeModel::UpdateStatus(std::int64_t) {
    // Growth is counted even while withered, but the return below keeps it from changing the look.
    ++m_growTime;
    if (IsWithered) return;
    // Recomputed from the total growth, so after a jump the sub-stage skips straight to the right
    // one without playing those between.
    const int subStage = SubStageFor(m_stage, m_growTime);
    if (subStage == m_subStage) return;
    m_subStage = subStage;
    PlayStageAction();
    if (IsRipe()) {
        // The reset has to come before ShowFruits; afterwards it would bring the picked fruits
        // back into view.
        if (m_normal) m_normal->SetSlotsToSetupPose();
        ShowFruits();
    }
}

std::optional<int> FruitTreeModel::GetHarvestFruit(Vec2 point) const {
    if (!fruits || IsWithered || !IsRipe()) return std::nullopt;
    if (m_stage < 1 || static_cast<std::size_t>(m_stage) > m_harvestArea.size()) return std::nullopt;
    const std::vector<AreaRect>& rects = m_harvestArea[static_cast<std::size_t>(m_stage) - 1];
    const Vec2 origin = AnchoredPos();
    // The prefab and the fruit list may differ in length; fruits without a rectangle cannot be
    // hit.
    const std::size_t n = std::min(fruits->size(), rects.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (Picked((*fruits)[k])) continue;
        AreaRect r = rects[k];
        // Negating swaps the edges, so they are exchanged to keep start below end: 10 to 30
        // becomes -30 to -10.
        if (m_rotate == 1) r = AreaRect{-r.endX, -r.startX, r.startY, r.endY};  // drawn mirrored with "Normal"
        if (r.Holds(origin, point)) return static_cast<int>(k) + 1;
    }
    return std::nullopt;
}

// Checks the number but neither ripeness nor an earlier pick; GetHarvestFruit filters both, so k
// should come from there.
void FruitTreeModel::HarvestFruit(int k) {
    if (!fruits || k < 1 || static_cast<std::size_t>(k) > fruits->size()) {
        logWarn("FruitTreeModel.HarvestFruit(" + std::to_string(k) + "): tree " + std::to_string(objId) +
                " has no such fruit");
        return;
    }
    FruitRecord& fruit = (*fruits)[static_cast<std::size_t>(k) - 1];
    // The slots are hidden while m_stage is still the fruit's own stage, since the slot name
    // contains it.
    HideFruit(Slot(m_stage, k, 1));
    HideFruit(Slot(m_stage, k, 2));
    const std::int64_t opIndex = UserInfo::GetOpIndex();
    SetIndex(opIndex);
    Network::PickFruitReq(opIndex, objId, fruit.objId);
    // The local list is updated without waiting for a reply, so the next tap already skips this
    // fruit.
    fruit.buildingId = 0;
    if (!std::all_of(fruits->begin(), fruits->end(), Picked)) return;

    // The stage is done. Past the last bearing stage the tree withers (also a revived tree
    // that took the withered stage's count: there is no stage after it).
    SetStage(m_stage + 1, 1);
    // With four harvest counts, finishing stage 3 gives stage 4 and withers; finishing stage 4
    // gives 5, which is cut back to 4.
    if (m_stage >= WitheredStage()) {
        m_stage = WitheredStage();
        IsWithered = true;
    }
    PlayStageAction();
    SetStartTime(TimerCtrl::GetCurTime());
    // The finished stage's records must not be taken for the new one's. Until SetFruits brings
    // others, GetHarvestFruit finds nothing.
    fruits.reset();
}

std::int64_t FruitTreeModel::GetStageTotalTime() const {
    const auto& thresholds = Thresholds(m_stage);
    // Takes the last entry as the largest, so the thresholds are expected in ascending order.
    return thresholds.empty() ? 0 : thresholds.back();
}

// A stage ending at 200 with a growth of 150 has 50 seconds left; at 201, when it is ripe, the
// result is -1.
std::int64_t FruitTreeModel::GetRemainTime() const { return GetStageTotalTime() - m_growTime; }

void FruitTreeModel::SetHelpReviveTreeSuccessAction() {
    ShowFriendParts(false, false);
    IsWithered = false;
    SetStartTime(TimerCtrl::GetCurTime());
    SetStage(3, 1);
    PlayStageAction();
    MainScene::RemoveReviveTree(objId);
}

void FruitTreeModel::ReviveTreeSuccessAction(FruitList list) {
    // Read before the move, which leaves the list's size unspecified.
    const std::size_t n = list.size();
    fruits = std::move(list);
    IsWithered = false;
    SetStage(StageForFruitCount(n), 1);
    SetStartTime(TimerCtrl::GetCurTime());
    PlayStageAction();
    ShowFriendParts(false, false);
}

// Changes the number alone; the next UpdateStatus makes it 1000001, and the sub-stage and look
// follow then.
void FruitTreeModel::ClearCd() { m_growTime = 1000000; }
