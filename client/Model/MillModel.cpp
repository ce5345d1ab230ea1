/*
 * Takes a workshop from construction site to goods in the backpack. UpdateStatus is its clock: for
 * a site it only turns the look to finished, and once OpenSite has swapped the object and zeroed
 * m_buildtime it times the head of processing. A head that runs out moves to alldeposit, from
 * whose end CollectDeposit pays the goods and tells the server. The icons follow alldeposit, and
 * actionindex remembers whether the idle or the working look is on. m_skeleton and depositIcons
 * point into the current m_tObj, so InitObjData must run after the swap.
 */
#include "Model/MillModel.h"

#include <string>

#include "Common/functions.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/ResCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIRoot.h"
#include "Data/WorkShopInfo.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"

namespace {

bool TakesRoom(std::int64_t itemId) { return itemId < 10000 || itemId > 20000; }

// The recipe's products, or null (logged) when the recipe or its product list is missing.
const ConsumeList* Products(std::int64_t recipeId, std::string_view what) {
    const WorkShopRecord* recipe = WorkShopInfo::GetItemById(recipeId);
    if (recipe && recipe->product) return &*recipe->product;
    logError("MillModel: " + std::string(what) + " of recipe " + std::to_string(recipeId) +
             (recipe ? ", which yields nothing" : ", which has no record") + ": skipped");
    return nullptr;
}

// One storage test for everything that takes room; currencies alone always fit.
bool StorageTakes(const ConsumeList& products) {
    std::int64_t units = 0;
    for (const ConsumeEntry& p : products)
        if (TakesRoom(p.itemid)) units += p.count;
    // The sum is asked for at once because products that fit singly may not fit together: with 4
    // places free, two goods of 3 units each would pass alone, yet need 6. True means that they
    // fit.
    return units == 0 || UserInfo::CheckStorageOverflow(units);
}

SkeletonAnimator* SkeletonOf(SceneObject* object, std::string_view child) {
    SceneObject* node = object ? object->Find(child) : nullptr;
    return node ? node->GetComponent<SkeletonAnimator>() : nullptr;
}

}  // namespace

MillModel::MillModel(SceneObject* object, std::int64_t configId, MapRect rect, const BuildingRecord* config,
                     std::int64_t serverId, std::int64_t opIndex, int rotate)
    : BaseModel(object, configId, rect, ModelType::Mill, config, serverId, opIndex, rotate) {
    ReadDistCheck();
    m_skeleton = SkeletonOf(m_tObj, "model");
    if (m_skeleton) m_skeleton->freeze = false;
    ReadDepositIcons();
    RefreshDepositIcons();  // none yet: a pooled object may still show its last workshop's
}

// Walks the children backwards, so with nine of them child 8 becomes depositIcons[0]. Without the
// node the list stays empty and no icon is drawn.
void MillModel::ReadDepositIcons() {
    depositIcons.clear();
    if (SceneObject* points = Child("DepositPoints"))
        for (std::size_t i = points->ChildCount(); i-- > 0;) depositIcons.push_back(points->Child(i));
}

void MillModel::ShowSiteLook(SceneObject* site, bool finished) {
    if (!site) return;
    if (SceneObject* building = site->Find("Building")) building->SetActive(!finished);
    if (SceneObject* end = site->Find("BuildingEnd")) end->SetActive(finished);
}

// Stays true after the build time has run out, until opening the site sets m_buildtime back to 0;
// UpdateStatus does not time the queue before that.
bool MillModel::IsUnderConstruction() const { return m_buildtime > 0 && info && info->production_time > 0; }

bool MillModel::IsSite() const { return Child("Building") || Child("BuildingEnd"); }

// Enum values count from 1 and the list from 0: idle (2) reads action_name[1]. The value none, a
// missing config or a short list gives an empty name, which PlayAction ignores, leaving the
// running animation alone.
std::string MillModel::ActionName(MillActionIndex action) const {
    const auto at = static_cast<std::size_t>(action);
    return info && at >= 1 && at <= info->action_name.size() ? info->action_name[at - 1] : std::string();
}

void MillModel::PlayAction(std::string_view action, bool loop) {
    if (!m_skeleton || action.empty()) return;
    m_skeleton->freeze = false;
    m_skeleton->ClearTracks();
    m_skeleton->AddAnimation(0, std::string(action), loop);
}

void MillModel::PlayBuildAction(int which, SceneObject* site, std::string_view action, bool loop) {
    if (auto* skeleton = SkeletonOf(site, which == 1 ? "Building" : "BuildingEnd"))
        skeleton->AddAnimation(0, std::string(action), loop);
}

void MillModel::PlayWorkingLook() { PlayAction(ActionName(MillActionIndex::working), true); }

void MillModel::SetIdleStatus() {
    PlayAction(ActionName(MillActionIndex::idle), false);
    actionindex = MillActionIndex::idle;
}

void MillModel::AddProcessItem(std::int64_t starttime, std::int64_t processid, std::int64_t totaltime,
                               std::int64_t taskid, std::int64_t opIndex) {
    if (!Products(processid, "a queue entry")) return;
    processing.push_back({starttime, processid, totaltime, taskid, opIndex, {}});
    // The value none counts as idle, so a workshop that never played either look starts too. While
    // working, a further entry does not restart the animation.
    if (actionindex == MillActionIndex::none || actionindex == MillActionIndex::idle) {
        PlayWorkingLook();
        actionindex = MillActionIndex::working;
    }
}

void MillModel::AddDepositItem(std::int64_t recipeId, std::int64_t taskId) {
    if (Products(recipeId, "a deposit")) alldeposit.push_back({recipeId, taskId});
}

void MillModel::CheckWorking() {
    StartTask([this]() -> Coroutine {
        co_await WaitSeconds(1);
        // The state is read after the wait: a queue that ran empty during that second keeps its
        // idle look.
        if (actionindex == MillActionIndex::working) PlayWorkingLook();
    });
}

void MillModel::ShowDepositSlot(std::size_t k, std::int64_t recipeId) {
    // k counts deposits from 1 and the slots form a ring: deposit 9 takes index 8, deposit 10
    // takes index 0 again, in place of deposit 1.
    const std::size_t slot = (k - 1) % kDepositSlots;
    if (slot >= depositIcons.size()) return;
    PageNodes::SetIcon(depositIcons[slot], recipeId);
    depositIcons[slot]->SetActive(true);
}

void MillModel::RefreshDepositIcons() {
    if (depositIcons.empty()) return;
    for (SceneObject* icon : depositIcons) icon->SetActive(false);
    const std::size_t n = alldeposit.size();
    // Starts at the oldest deposit that still has a slot. With 11 deposits i runs from 3 to 11:
    // deposits 3 to 9 take indexes 2 to 8, then 10 and 11 take 0 and 1. n is compared first
    // because the unsigned difference would wrap for a short list.
    for (std::size_t i = n > kDepositSlots ? n - kDepositSlots + 1 : 1; i <= n; ++i)
        ShowDepositSlot(i, alldeposit[i - 1].id);
}

void MillModel::UpdateStatus(std::int64_t now) {
    if (IsUnderConstruction()) {
        // Strictly greater: a 60 second build begun at 1000 shows finished from 1061, whereas a
        // batch below is done as soon as its time is reached.
        if (now - m_buildtime > info->production_time) ShowSiteLook(m_tObj, true);
        return;
    }
    const std::size_t n = processing.size();
    if (n > 0 && now - processing.front().starttime >= processing.front().totaltime) {
        const processItem head = processing.front();
        alldeposit.push_back({head.processid, head.taskid});
        ShowDepositSlot(alldeposit.size(), head.processid);
        processing.erase(processing.begin());
        // The next batch starts at this call, not when the last one ran out, and one call finishes
        // at most one batch. If a batch was due at 130 and the call comes at 200, the next counts
        // from 200.
        if (!processing.empty()) processing.front().starttime = now;
        SectorPanelCtrl::ShowMillInfo(this);
        if (UserInfo::GetTutorialDataIndex(TutorialIndex::ProduceFeedQuicken) < 2) MainScene::StartGuide();
    }
    // n is the length before this call, so the idle action starts once, on the call that emptied
    // the queue, and not on later ticks.
    if (n > 0 && processing.empty()) SetIdleStatus();
}

// Gives the origin when the object or the camera is missing. The point only places the fly icon,
// so a speed-up still pays without it.
Vec2 MillModel::ScreenPosition() const {
    if (!m_tObj || !UIRoot::IsBuilt() || !UIRoot::Instance().sceneCamera) return {};
    const Camera* camera = UIRoot::Instance().sceneCamera->GetComponent<Camera>();
    if (!camera) return {};
    const Vec3 p = camera->WorldToScreenPoint(m_tObj->WorldPosition());
    return {p.x, p.y};
}

void MillModel::ClearProduceCD() {
    if (processing.empty()) return;
    const processItem head = processing.front();
    processing.erase(processing.begin());
    alldeposit.push_back({head.processid, head.taskid});
    // The batch just pushed is the newest, so CollectDeposit takes exactly this one and redraws
    // the icons itself. Otherwise the batch stays a deposit and its icon has to be drawn here.
    const bool paid = UserInfo::CheckStorageOverflow(1) && CollectDeposit(ScreenPosition());
    if (!paid) RefreshDepositIcons();
    if (!processing.empty())
        processing.front().starttime = TimerCtrl::GetCurTime();
    else
        SetIdleStatus();
}

// True means that there is room; false also covers no deposit waiting and a recipe without
// products. The point is not used.
bool MillModel::CheckFull(Vec2) const {
    if (alldeposit.empty()) return false;
    const ConsumeList* products = Products(alldeposit.back().id, "the newest deposit");
    return products && StorageTakes(*products);
}

bool MillModel::CollectDeposit(Vec2 screenPos) {
    if (alldeposit.empty()) return false;
    const deposititem deposit = alldeposit.back();
    const ConsumeList* products = Products(deposit.id, "the newest deposit");
    if (!products || !StorageTakes(*products)) return false;
    for (const ConsumeEntry& p : *products) {
        MainMenu::ShowFlyIcon(screenPos, p.itemid, p.count, false);
        UserInfo::InsertItemToBackpack(p.itemid, p.count);
        SoundCtrl::PlayMusic("sound_click_collect");
    }
    if (deposit.taskid == 0)
        logWarn("MillModel: collecting recipe " + std::to_string(deposit.id) + " of workshop " + std::to_string(objId) +
                " before its produce reply named the task; task id 0 goes out");
    Network::HarvestProductsReq(UserInfo::GetOpIndex(), objId, deposit.taskid);
    alldeposit.pop_back();
    // All icons are redrawn because the freed slot may belong to an older deposit: going from 10
    // to 9, index 0 shows deposit 1 again.
    RefreshDepositIcons();
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::ProduceFeedQuicken) == 1) {
        UserInfo::UpdateTutorialData(TutorialIndex::ProduceFeedQuicken, 2);
        MainScene::StartGuide();
    }
    MainScene::RefreshOrderPanel();
    return true;
}

void MillModel::OpenSite() {
    SceneObject* site = m_tObj;
    SceneObject* real = site && info ? PoolCtrl::GetPoolObject(info->model, site->Parent()) : nullptr;
    if (!real) {
        logError("MillModel.OpenSite: no workshop object for " + std::to_string(id));
        return;
    }
    real->SetActive(true);
    real->SetWorldPosition(site->WorldPosition());
    real->SetName(site->Name());
    // The tap that opens the site comes while the finger still holds it tinted; the release
    // clears the real workshop's parts, so the site's own go back to white here.
    ModelCtrl::ClearModelTouchColor(this);
    site->SetName(kSitePool);
    PoolCtrl::DespawnObject(site);
    m_tObj = real;
    ModelCtrl::SetModelParent(this);

    m_buildtime = 0;
    // Needs m_tObj to be the real workshop already, and comes before PlayAction, which would
    // otherwise use the skeleton pointer read from the site.
    InitObjData();
    Network::WorkshopOpenReq(UserInfo::GetOpIndex(), objId);
    PlayAction("action_build", false);

    SceneObject* at = Child("OpenEffectPos");
    const Vec3 position = (at ? at : real)->WorldPosition();
    const int siblingIndex = real->SiblingIndex() + 1;
    // The effect arrives later; it needs nothing of the workshop, which may be gone by then.
    ResCtrl::LoadAsset("Prefabs", "common_prefabs", "OpenEffect", [position, siblingIndex](SceneObject* effect, const std::any&) {
        MainScene::ShowOpenEffect(effect, position, siblingIndex);
    });
    m_slotAmount = info->slot_min;
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::OpenMill) == 1) {
        UserInfo::UpdateTutorialData(TutorialIndex::OpenMill, 2);
        MainScene::StartGuide();
    }
    SoundCtrl::PlayMusic("sound_click_gift");
}

void MillModel::InitObjData() {
    m_skeleton = SkeletonOf(m_tObj, "model");
    if (m_skeleton) m_skeleton->freeze = false;
    rotateModel = Child("model");
    if (!rotateModel) rotateModel = m_tObj;
    Mirror(m_rotate == 1);
    alldeposit.clear();
    m_buildtime = 0;
    ReadDepositIcons();
    RefreshDepositIcons();
    // The site's parts went back to the pool with it: the tint parts are always found anew.
    colorChangeParts.reset();
    if (info && info->coloranim && !info->coloranim->empty()) {
        std::vector<ColorPart> parts;
        for (const std::string& name : *info->coloranim) {
            SceneObject* part = m_tObj->Find(name);
            if (!part) continue;
            // The skeleton wins when a part has both; a part with neither is left out, like a name
            // that is not found.
            if (auto* skeleton = part->GetComponent<SkeletonAnimator>())
                parts.push_back({skeleton, nullptr});
            else if (auto* image = part->GetComponent<Image>())
                parts.push_back({nullptr, image});
        }
        SetColorChangeParts(std::move(parts));
    }
    // Emptied first, so no tap area of the site outlives the swap. The sector position is reset
    // for the same reason, as the node may be absent.
    clickArea.clear();
    ReadClickAreas();
    m_sectorPos.reset();
    if (SceneObject* sector = Child("SectorPos")) m_sectorPos = sector->LocalPosition();
}

void MillModel::ClearCd() {
    // UpdateStatus wants more than the build time: with 60 seconds at time 1000 the start becomes
    // 941, so 1001 gives 60 and only 1002 gives 61, which finishes the site.
    if (info) m_buildtime = TimerCtrl::GetCurTime() - info->production_time + 1;
}
