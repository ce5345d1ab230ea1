#pragma once
// The fan-shaped action panel over a tapped farm object: one to five icons per page (seeds, the
// sickle, feed, tools, recipes), pages turned by a button, and the sweep that applies the held
// icon's operation under the finger at every drag move (planting, crop and animal harvests,
// feeding, clearing an obstacle, blasting the mine, picking, reviving and digging out fruit
// trees). What is missing opens the buy pop-up, whose callback finishes that one operation.
//
// One module-wide state; the farm scene hands over its "SectorOperPanel" node once (InitPanel)
// and the tap dispatch opens the panel (ShowPanel). While an icon is held the scene ignores its
// own gestures (MainScene::IsLock). The panel's touch handlers run for the listener
// "SectorPanelCtrl" from its first ShowPanel until ClosePanel.
//
// The workshop's part of the panel ("MillPanel") shows the workshop's queue: a recipe dragged
// from the panel drops on the workshop or its slots.
//
// Where it lives: SectorPanelCtrl.cpp the panel (layouts, pages, held icon, touch handlers, the
// sweep's steps, the buy pop-up's callbacks, and the panel's state); SectorPanelMillQueue.cpp the
// workshop queue part; SectorPanelState.h what the queue part reads of the panel's state.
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
struct Gesture;
struct HarvestItem;
class AnimalModel;
class FruitTreeModel;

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

inline constexpr const char* kListener = "SectorPanelCtrl";
inline constexpr std::int64_t kSickle = 3104001;
inline constexpr std::int64_t kHelpTool = 3104006;

// ---- the panel ---------------------------------------------------------------------------------
// The farm scene's "SectorOperPanel", once: the layouts "SectorItems/SectorItem1".."5" with
// their slots (each slot's DragButton presses and releases an icon) and page buttons, the
// dragged icon "DragIcon" and the workshop part "SectorItems/MillPanel". A missing node is
// logged and its part left out. The remembered sweep cell is forgotten.
void InitPanel(SceneObject* root);
// Opens the layout of `panelType` slots (1 to 5; above 5 is 5) for kind `operateType` over
// `model` at `pos` (map space), scaled by the zoom, on page 1 of `allPageInfo`; registers the
// listener once. Returns the shown layout (null without the prefab's nodes). An entry whose
// slot lies outside the layout is skipped with a warning.
SceneObject* ShowPanel(int panelType, SectorOperType operateType, Vec2 pos, BaseModel* model, SectorPages allPageInfo,
                       float curZoom);
// Redraws the current page's icons: images, counts from the backpack, grey looks.
void ShowCurPageInfo();
// The next page (after the last, page 1) and its dots.
void PageTurnClick();
// A slot's DragButton went down: that icon is held and the dragged icon takes its place.
void ItemSelected(SceneObject& slot);
// The slot's DragButton was released: without a drag the held icon goes 0.1 s later.
void ReleaseSelectedItem(SceneObject& slot);
// Hides the layout and the workshop part, keeping kind, held icon and listener (a sweep goes
// on). The guide runs when a workshop panel it waits for was hidden.
void CloseSectorPanel();
// Closes the panel completely: no layout, no held or dragged icon, no object, kind None, no
// listener. A farm build runs it: the panel of the farm it recycles ends with it.
void ClosePanel();
// A layout is shown and its kind is `kind`.
bool IsCurPanelType(SectorOperType kind);
// The icon the finger holds (a seed, a tool), or null.
SceneObject* GetSelectedItem();
// What the panel shows and holds, for the scene and its tests.
SectorOperType GetOperType();
int GetCurPage();
SceneObject* GetCurPanel();
std::int64_t GetSelectItemId();
bool IsDragAvailable();
// What the last ShowPanel was asked for (kept also when the prefab lacks the panel's nodes).
struct ShowRequest {
    int panelType = 0;
    SectorOperType operateType = SectorOperType::None;
    BaseModel* model = nullptr;
    SectorPages pages;
};
const std::optional<ShowRequest>& LastShowRequest();

// ---- the touch handlers of "SectorPanelCtrl" ------------------------------------------------------
void On_TouchStart(const Gesture& g);
void On_DragStart(const Gesture& g);
// One drag move: the dragged icon follows the finger (from 4 pixels off the drag start) and
// the kind's step runs at the cell or point under it. A field acts once per new cell; the
// other kinds on every move.
void On_Drag(const Gesture& g);
void On_DragEnd(const Gesture& g);
void On_TouchUp(const Gesture& g);
// Gives the held slot back and hides the dragged icon, before a buy pop-up opens.
void EndDrag();

// ---- operations --------------------------------------------------------------------------------
// True when the storage takes the rewards (gold, diamonds and experience take no room); else
// "error_warehouse_spillover" shows.
bool CheckOverflow(const std::vector<HarvestItem>& rewards);
// Feeds the hungry animal of pen `habitatObjid` with one `feedId` from the backpack.
void FeedAnimal(std::int64_t habitatObjid, AnimalModel* animalModel, const ConfigRecord* info, std::int64_t feedId,
                Vec2 screenPos);
// The fruit rewards of a tree's record fly from the point and enter the backpack.
void ShowHarvestItems(const ConfigRecord* info, Vec2 position);
// Digs a withered tree out (one clearing tool taken) and asks the server to.
void ClearFruitTree(FruitTreeModel* model);
// Asks friends to help revive a withered tree.
void HelpFruitTree(FruitTreeModel* model);
// 0.2 s after a tool was used, the panel closes (a timed task).
void DelayHideToolIcon();

// ---- the buy pop-up's callbacks ----------------------------------------------------------------
// Each acts on the object noted when the pop-up opened, only while that object is still on the
// farm on screen (the pop-up asks the same at the press, so nothing is bought for an object gone
// meanwhile); otherwise the bought goods just stay in the backpack.
struct BuyCropData {
    const ConfigRecord* info = nullptr;  // the seed (crop tree) record
    BaseModel* fieldModel = nullptr;
    Vec2 position;
    std::int64_t fieldObjId = 0, farmUid = 0;
};
struct BuyFeedData {
    std::int64_t habitatObjid = 0;
    AnimalModel* animalModel = nullptr;
    const ConfigRecord* info = nullptr;
    std::int64_t feedId = 0;
    Vec2 screenPos;
    std::int64_t animalObjId = 0, farmUid = 0;
};
struct BuyToolData {
    std::int64_t itemid = 0;        // the tool
    BaseModel* model = nullptr;     // the obstacle, the mine or the tree
    std::int64_t objId = 0, farmUid = 0;
};
// The object of each: the field still empty, the animal, obstacle, mine or tree still there; none
// once it left the farm on screen.
BaseModel* FieldToPlant(const std::any& cbdata);
BaseModel* AnimalToFeed(const std::any& cbdata);
BaseModel* ObstacleToClear(const std::any& cbdata);
BaseModel* MineToBlast(const std::any& cbdata);
BaseModel* TreeToClear(const std::any& cbdata);
void BuyCropCb(const std::any& cbdata);
void BuyFeedCb(const std::any& cbdata);
void BuyObsClearToolCb(const std::any& cbdata);
void BuyMineToolCb(const std::any& cbdata);
void BuyFruitClearToolCb(const std::any& cbdata);

// ---- the workshop queue ("MillPanel") ------------------------------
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
// The part hidden, and a recipe's drag it cuts off ended (as MillDragEnd) and forgotten: its drag
// point is no later touch's.
void EndMillPart();
bool IsMillPartShown();
// A recipe's drag starts; the panel starts one only for an unlocked recipe (a locked one never
// queues, so the slots do not preview it). Its end, MillDragEnd, comes with every drag's end of
// the kind Mill: the preview goes and the slots preview no more.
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
// at the confirmed price for more diamonds than it, else the store.
void UnlockSlotClick();
void UnlockSlotCb(std::int64_t price);
// The running production's speed-up: free and without a dialog at guide stage 1 of
// ProduceFeedQuicken, else confirmed while that production still runs and paid at the price of
// the time it has left (more diamonds than the price).
void ClearCDClick();
void ClearCDCB(std::int64_t price);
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
