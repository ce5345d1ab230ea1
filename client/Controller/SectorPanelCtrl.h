#pragma once
// The fan-shaped action panel over a selected farm object, and the workshop queue panel. The
// action panel is a stand-in: it is never open, so closing it does nothing and its set-up only
// keeps its root. The workshop queue part is built (below) and waits for the panel's calls.
#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/CoroutineRunner.h"
#include "platform/VectorMath.h"

class BaseModel;
class MillModel;
class SceneObject;
struct ConfigRecord;
struct WorkShopRecord;

// The operation kind of the shown panel.
enum class SectorOperType { None = 0, Field = 1, Habitat = 2, Mill = 3, Obstacle = 4, Mine = 5, Decorate = 6, FruitTree = 7 };

// One icon of a page: its slot (from 1), the item whose icon shows, the id text the drag acts
// on, and the record that decides its badge and grey look.
struct SectorPageEntry {
    int index = 0;
    std::int64_t iconId = 0;
    std::string name;
    const ConfigRecord* info = nullptr;
};
using SectorPages = std::vector<std::vector<SectorPageEntry>>;

namespace SectorPanelCtrl {

// The farm scene hands over the panel's root "SectorOperPanel" at its set-up.
void InitPanel(SceneObject* root);
// Opens the panel of `panelType` slots (1 to 5) and kind over `model` at `pos` (map space).
// Until the panel is built it stays closed and returns null; the request is kept
// (LastShowRequest) for the scene's tests.
SceneObject* ShowPanel(int panelType, SectorOperType operateType, Vec2 pos, BaseModel* model, SectorPages allPageInfo,
                       float curZoom);
struct ShowRequest {
    int panelType = 0;
    SectorOperType operateType = SectorOperType::None;
    Vec2 pos;
    BaseModel* model = nullptr;
    SectorPages pages;
};
const std::optional<ShowRequest>& LastShowRequest();
// Closes the panel (a pan, a pinch, a farm switch, a HUD panel opening).
void CloseSectorPanel();
// Closes the panel completely and releases a held icon (a level-up).
void ClosePanel();
// True while the shown panel is of that kind: never, until the panel is built.
bool IsCurPanelType(SectorOperType type);
// The icon of the panel the finger holds (a seed, a tool), or null: never, until the panel is built.
SceneObject* GetSelectedItem();

// Redraws the icons of the shown page (their counts and grey looks): stand-in, no panel is open.
void ShowCurPageInfo();

// ---- the workshop queue ("MillPanel" under the panel's root) ------------------------------
// Slot 1 is "ProcessSlot" (the running production, its countdown and speed-up), slots 2 on are
// the children of "WaitSlots" (cloned from slot 2 when a workshop needs more, then kept): the
// queued productions, the empty unlocked slots, one locked slot with its unlock price, then
// hidden slots.
//
// What the action panel calls for it: its show for a built workshop (the part shown and drawn),
// its close (the part hidden; the countdown keeps following the clock), a full close or a show
// for another kind (the kind leaves Mill), and the steps of a recipe's drag.
void ShowMillPart(MillModel* mill);
void HideMillPart();
void EndMillPart();
bool IsMillPartShown();
void MillDragStart(std::int64_t recipeId);
// A drag move of a held recipe at a device screen point: the last drag point, and the preview
// while it lies inside the workshop's footprint.
void MillDragMove(Vec2 screenPos);
void MillDragEnd();
// The touch up after a held recipe: a drop on the workshop or its slots queues it (or opens the
// pop-up for the missing inputs, or toasts a full queue). True when it was a drop. The last drag
// point is forgotten either way.
bool MillRecipeTouchUp(std::int64_t recipeId, bool available, Vec2 screenPos);

// Redraws the workshop part when `model` is its workshop.
void ShowMillInfo(MillModel* model);
// Each second: the running production's countdown and speed-up price, while the kind is Mill.
void UpdateMillCDTime();
// The locked slot: the confirm dialog (the guide's toast until the guide's end), then the unlock
// for more diamonds than the price, else the store.
void UnlockSlotClick();
void UnlockSlotCb();
// The running production's speed-up: free and without a dialog at guide stage 1 of
// ProduceFeedQuicken, else confirmed and paid (more diamonds than the price).
void ClearCDClick();
void ClearCDCB();
// A queued product's icon: pressed, its info tip a frame later; released, the tip hides.
void ProcessedSlotPress(SceneObject& icon);
Coroutine DelayShowProcessedSlotInfo(int slot, SceneObject* icon);
void ProductIconRelease();
void ProcessedSlotEnter();
void ProcessedSlotExit();
// The dragged recipe previewed in the first empty slot, and taken away again.
void ShowProcessedSlot();
void HideProcessedSlot();
// Whether the last drag point lies inside the workshop's footprint.
bool GetMillInside();
// The buy-missing-materials pop-up's purchase: the inputs taken, the production queued, for the
// workshop noted at the drop while it still stands on the farm on screen.
void ProcessMaterialBuyCb(const std::any& para);
// Queues one production: the working look when idle, the entry, ProcessedTaskReq.
void MillProcessStart(MillModel* millModel, std::int64_t processedId, const WorkShopRecord* workshopInfo);
// The slot nodes made so far (slot 1 first).
std::size_t MillSlotCount();

}  // namespace SectorPanelCtrl
