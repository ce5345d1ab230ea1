#pragma once
// Shared helpers of the screens: cost lists against the backpack, rewards with their flying
// icons, the farm switch, the press guard of UI buttons, the scene camera's view rectangle, an
// icon's bounce and the system's one random generator.
//
// Cost lists carry {itemid, count}; reward lists {id, count}. Every change of the backpack made
// here redraws the farm's order panel afterwards, also for an absent or empty list. Nothing
// here sends a request: callers tell the server themselves.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "Data/ListText.h"
#include "platform/VectorMath.h"

class SceneObject;

namespace CommonUtils {

// ---- costs and rewards --------------------------------------------------------------------

// What the backpack lacks of the cost list: one entry per item, in the order of the item's
// first entry, with the amount missing; empty when the backpack holds everything. An item named
// in several entries is checked against the sum of their counts. An absent list gives an
// absent result.
ConsumeList CheckConsumeEnough(const ConsumeList& costs);
std::optional<ConsumeList> CheckConsumeEnough(const std::optional<ConsumeList>& costs);

// Takes each count out of the backpack (never below 0), or puts it in, entry by entry.
void DeductionConsume(const ConsumeList& costs);
void DeductionConsume(const std::optional<ConsumeList>& costs);
void AddConsume(const ConsumeList& costs);
void AddConsume(const std::optional<ConsumeList>& costs);

// The item counts of a configuration text (ListText::ParseItemCounts); each entry skipped is
// warned about with `source` (the table and key it came from) and its place.
ConsumeList ReadItemCounts(std::string_view text, std::string_view source);

// For each reward: its icon flies from the screen point to the top bar, and the amount is
// credited at once (the top bar's counter redraws when the icon lands).
void ShowRewardEffect(const std::vector<HarvestItem>& rewards, Vec2 screenPoint, bool isExtra = false);
void ShowRewardEffect(const std::optional<std::vector<HarvestItem>>& rewards, Vec2 screenPoint, bool isExtra = false);

// ---- the farm switch ----------------------------------------------------------------------

// Shows the scene-loading screen, which asks the server for the farm of user `uid` (0: the
// player's own farm); its reply rebuilds the farm and closes the screen.
void VisitOtherFarm(std::int64_t uid);
// The same, and once the screen has closed the farm's roadside stall opens.
void VisitOtherFarmRoadsideStall(std::int64_t uid);
// VisitOtherFarm(0): also on the home farm the own farm is loaded again.
void BackToHomeFarm();
// The loading screen's `cb`: sends the farm look-up.
void SceneLoadingWindowLoadFinish(std::int64_t uid);

// ---- the press guard ----------------------------------------------------------------------

// Host entry points: a UI button went down, or was released. The press flag is true from a
// press until 0.16 s after the latest release with no press since, so that a tap on a button
// does not also act on the farm below.
void UIButtonDown();
void UIButtonUp();
bool IsUIButtonPress();

// ---- camera, icons, random ----------------------------------------------------------------

// The part of map space the scene camera sees: a perspective camera with a vertical field of
// view of 60 degrees looking along z from |z|.
struct ViewRect {
    float width = 0, height = 0;
    float left = 0, right = 0, top = 0, bottom = 0;
};
ViewRect CalcCameraFov(Vec3 cameraPosition, float aspect);

// Bounces an icon once: to anchored (0, 0), up to local y 20 in 0.1 s, then back down to 0 in
// 0.1 s (out-back easing).
void IconShakeEffect(SceneObject* icon);

// Seeds the system's one random generator (with the game clock, whenever it is set).
void InitMathRandom(std::int64_t seconds);
std::mt19937& Random();
// A whole number drawn uniformly from [min, max] with Random(): the farm's delays and walk
// decisions. A test can script the draws (SetRandomIntSource; an empty function restores it).
int RandomInt(int min, int max);
void SetRandomIntSource(std::function<int(int min, int max)> source);

// Forgets the press flag, its pending release and a scripted draw source (tests).
void Reset();

}  // namespace CommonUtils
