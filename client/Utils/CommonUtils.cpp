/*
 * Helpers that join the backpack, the scene-loading screen, the tweens and one random engine, with
 * a little state kept in this module. Cost lists are first checked against the backpack as sums
 * per item, then applied entry by entry through one signed routine, and a redraw of the order
 * panel follows. A press and its delayed release share a flag and the id of the waiting coroutine,
 * so a new press or release first stops the one still waiting. Random draws come from a shared
 * engine unless a scripted source is set.
 */
#include "Utils/CommonUtils.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "Common/functions.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/RoadsideStallWindow.h"
#include "View/SceneLoadingWindow.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"

namespace CommonUtils {
namespace {

constexpr double kReleaseDelay = 0.16;
// Half of the 60 degree vertical view, as a tangent: times the camera's distance it gives half the
// visible height.
constexpr float kTan30 = 0.57735f;
constexpr float kShakeHeight = 20;
constexpr double kShakeSeconds = 0.1;

bool m_isPress = false;
// A plain id, not a scoped one: this module's state outlives the runner's at exit.
CoroutineRunner::CoroutineId m_release = 0;
// Its address is what counts, being unique to this module; the value is not read.
const char m_owner = 0;  // the owner key of this module's coroutines

// Built at the first draw or seeding. Reseeding acts on this same object, so a reference from
// Random() stays good.
std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// `sign` is 1 or -1: a count of 5 with -1 inserts -5. It does not redraw, so callers refresh once
// after the whole list.
void Change(const ConsumeList& costs, int sign) {
    for (const ConsumeEntry& e : costs) UserInfo::InsertItemToBackpack(e.itemid, sign * e.count);
}

}  // namespace

ConsumeList CheckConsumeEnough(const ConsumeList& costs) {
    // Sum per item first: two entries of one item each within the backpack's amount may still
    // be more than it holds together.
    std::vector<ConsumeEntry> totals;
    // Item id to its index in `totals`; an index stays right when the vector grows, where a
    // pointer would not.
    std::unordered_map<std::int64_t, std::size_t> at;
    for (const ConsumeEntry& e : costs) {
        // The size is read before the push, so it is the index the new entry will get. Entries {7,
        // 3}, {9, 1}, {7, 4} give totals of 7 and 1; with 5 of item 7 and 1 of item 9 owned, the
        // result is {7, 2}.
        auto [it, fresh] = at.try_emplace(e.itemid, totals.size());
        if (fresh)
            totals.push_back({e.itemid, e.count, true});
        else
            totals[it->second].count += e.count;
    }
    ConsumeList missing;
    for (const ConsumeEntry& t : totals) {
        const std::int64_t own = UserInfo::GetAmountInBackpack(t.itemid);
        if (own < t.count) missing.push_back({t.itemid, t.count - own, true});
    }
    return missing;
}

std::optional<ConsumeList> CheckConsumeEnough(const std::optional<ConsumeList>& costs) {
    if (!costs) return std::nullopt;
    return CheckConsumeEnough(*costs);
}

void DeductionConsume(const ConsumeList& costs) {
    Change(costs, -1);
    MainScene::RefreshOrderPanel();
}

void DeductionConsume(const std::optional<ConsumeList>& costs) {
    // Uses Change and not the plain overload, so that the refresh below runs exactly once, with or
    // without a list.
    if (costs) Change(*costs, -1);
    MainScene::RefreshOrderPanel();
}

ConsumeList ReadItemCounts(std::string_view text, std::string_view source) {
    std::vector<std::size_t> bad;
    ConsumeList out = ListText::ParseItemCounts(text, &bad);
    for (std::size_t place : bad)
        logWarn(std::string(source) + ": entry " + std::to_string(place) + " is not an item id and a count, skipped");
    return out;
}

void AddConsume(const ConsumeList& costs) {
    Change(costs, 1);
    MainScene::RefreshOrderPanel();
}

void AddConsume(const std::optional<ConsumeList>& costs) {
    if (costs) Change(*costs, 1);
    MainScene::RefreshOrderPanel();
}

void ShowRewardEffect(const std::vector<HarvestItem>& rewards, Vec2 screenPoint, bool isExtra) {
    for (const HarvestItem& r : rewards) {
        MainMenu::ShowFlyIcon(screenPoint, r.id, r.count, isExtra);
        UserInfo::InsertItemToBackpack(r.id, r.count);
    }
    MainScene::RefreshOrderPanel();
}

void ShowRewardEffect(const std::optional<std::vector<HarvestItem>>& rewards, Vec2 screenPoint, bool isExtra) {
    if (rewards) {
        // The plain overload refreshes the panel itself, hence the return before the refresh
        // below.
        ShowRewardEffect(*rewards, screenPoint, isExtra);
        return;
    }
    MainScene::RefreshOrderPanel();
}

void VisitOtherFarm(std::int64_t uid) { SceneLoadingWindow::Show(SceneLoadingData{uid, &SceneLoadingWindowLoadFinish, {}}); }

void VisitOtherFarmRoadsideStall(std::int64_t uid) {
    SceneLoadingWindow::Show(SceneLoadingData{uid, &SceneLoadingWindowLoadFinish, [] {
                                                  UIPage::ShowPage(RoadsideStallWindow::kPageName,
                                                                   &RoadsideStallWindow::LoadFinish);
                                              }});
}

void BackToHomeFarm() { VisitOtherFarm(0); }

void SceneLoadingWindowLoadFinish(std::int64_t uid) { Network::LookupOtherdataReq(uid); }

void UIButtonDown() {
    if (m_release) CoroutineRunner::Stop(m_release);  // a press before the delay keeps the flag
    // Zero means that no release is waiting; a stale id must not be stopped later.
    m_release = 0;
    m_isPress = true;
}

void UIButtonUp() {
    if (m_release) CoroutineRunner::Stop(m_release);  // the delay runs from the latest release
    // Releases at 0 s and 0.10 s clear the flag at about 0.26 s, not 0.16 s.
    m_release = CoroutineRunner::Start(&m_owner, []() -> Coroutine {
        co_await WaitSeconds(kReleaseDelay);
        m_isPress = false;
        m_release = 0;
    });
}

bool IsUIButtonPress() { return m_isPress; }

ViewRect CalcCameraFov(Vec3 position, float aspect) {
    // With z = -10 and aspect 2, half the height is 5.77 and half the width 11.55, so the view is
    // about 23.1 by 11.5.
    const float halfHeight = std::fabs(position.z) * kTan30;
    const float halfWidth = halfHeight * aspect;
    ViewRect r;
    r.height = 2 * halfHeight;
    r.width = 2 * halfWidth;
    r.left = position.x - halfWidth;
    r.right = position.x + halfWidth;
    r.top = position.y + halfHeight;
    r.bottom = position.y - halfHeight;
    return r;
}

void IconShakeEffect(SceneObject* icon) {
    if (!icon) return;
    // Must come before the reset: a tween still running would move the icon away from (0, 0)
    // again.
    TweenService::KillTarget(icon);  // a bounce still running starts over
    icon->SetAnchoredPosition(Vec2{0, 0});
    const Vec3 p = icon->LocalPosition();
    // The way back starts when the way up has ended (0.1 s), so the bounce reaches its top.
    SceneTweens::LocalMove(*icon, Vec3{p.x, kShakeHeight, p.z}, kShakeSeconds, TweenService::kDefaultEase,
                           [ref = ObjectRef(icon)] {
                               // The icon may be gone by the time the way up ends, so it is looked
                               // up again through the reference.
                               if (SceneObject* o = ref.Get()) {
                                   const Vec3 q = o->LocalPosition();
                                   SceneTweens::LocalMove(*o, Vec3{q.x, 0, q.z}, kShakeSeconds,
                                                          TweenService::Ease::OutBack);
                               }
                           });
}

// The engine takes 32 bits of seed, so equal low 32 bits give the same sequence.
void InitMathRandom(std::int64_t seconds) { Engine().seed(static_cast<std::mt19937::result_type>(seconds)); }

std::mt19937& Random() { return Engine(); }

namespace {
std::function<int(int, int)> m_randomIntSource;
}  // namespace

int RandomInt(int min, int max) {
    // Both the clamp and the distribution require min <= max.
    if (max < min) std::swap(min, max);
    // A scripted 9 for [1, 5] becomes 5. Scripted draws leave the engine's sequence where it was.
    if (m_randomIntSource) return std::clamp(m_randomIntSource(min, max), min, max);
    return std::uniform_int_distribution<int>(min, max)(Engine());
}

void SetRandomIntSource(std::function<int(int, int)> source) { m_randomIntSource = std::move(source); }

void Reset() {
    // Stopped before the id is dropped, or the waiting coroutine would later clear the flag of a
    // newer press. The engine keeps its state.
    if (m_release) CoroutineRunner::Stop(m_release);
    m_release = 0;
    m_isPress = false;
    m_randomIntSource = nullptr;
}

}  // namespace CommonUtils
