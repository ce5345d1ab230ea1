#pragma once
// The build shop: a side panel of the HUD (no page of its own) on the HUD's "ShopPanel" node.
// Its switch button "SwitchButton" stays on screen with the total unlock badge; the content
// panel "ContentPanel" slides in from the left edge with five tabs ("Tab": "Habitats",
// "Animals", "Mills", "Fruits", "Decorates", each with "Focus" and "UnlockCount/Count"), the
// title "Title", the recycled product list "ProductList" (content "Viewport/Content", its first
// child the row template) and, on the decorations tab, the page carousel "DecorateType".
//
// A row (named after its product's id) shows "Name", "Desc", the icon "Icon" (a DragButton),
// "Count" (own/allowed), the price slots "Price/Item<n>" ("Icon", "Text") and "Stock/Text".
// Pressing the icon of a product that may be bought and dragging it out of the panel to the
// right carries a preview of the object over the farm; the drop pays, places the object with a
// fresh operation index, counts it and sends its place request; the reply binds the server's
// id to that object.
//
// This header is the shop's one surface. The panel (set-up, tabs, rows, badges, carousel, the
// guide's arrow) lives in ShopPanel.cpp, the drag to place (touch handlers, preview, drop,
// payment, placement, joins) in ShopPanelDrag.cpp; ShopPanelShared.h holds what those two use of
// each other.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Common/MapRect.h"
#include "Controller/ModelCtrl.h"
#include "platform/CoroutineRunner.h"

class BaseModel;
class SceneObject;
struct BuildingRecord;
struct Gesture;

namespace ShopPanel {

// One entry of the shown list: a building record (the first four tabs) or a decoration. A
// decoration's own entry (its stock) is looked up in the own record when its row is drawn, never
// kept: going home decodes that record anew.
struct ShopEntry {
    const BuildingRecord* info = nullptr;
    bool decoration = false;  // the decorations tab only
};

// One tab's unlock badge record.
struct UnlockRecord {
    std::string name;        // the tab's node name
    std::int64_t count = 0;  // announced unlocks not seen yet
    std::int64_t itemId = 0; // the first product announced since the badge was last cleared
};

inline constexpr int decorateTypeAmount = 5;

// Defines the shop's touch handlers with TouchManager (the screen table's load).
void Load();

// ---- the panel -------------------------------------------------------------------------------
// Binds the panel's nodes (the first time for a node; a second call on the same node keeps the
// one set-up and its badges).
void Init(SceneObject* holder);
bool IsLoaded();
void ShopSwtich(SceneObject* button);
bool IsOpen();
void OpenShopPanel();
void CloseShopPanel();
void HideContentPanel();
// A level was gained: the current tab is forgotten.
void RefreshTabInfo();
void SetButtonShow(bool show);
bool IsButtonShown();

void TabItemClick(SceneObject* tab);
void RefreshTab(SceneObject* tab);
// Shows the tab of the product and scrolls to it; with isShowEffect its icon pulses.
void SlideTarget(std::int64_t id, bool isShowEffect);

void AddUpgradeUnLockInfo(std::int64_t id, std::int64_t count);
void ClearUnLockInfo(std::string_view tabName, bool isScroll);
void SetTotalUnLockShow();
std::int64_t GetTotalUnLock();

Coroutine TutorialStatusUpdate();
Coroutine DelayShowTutorialArrow();

void DecorateTypeMoveClick(SceneObject* button);
void DecorateGroupMove(bool isLeft);
void ShowDecorateTypeProduct();
// The current decoration page's entries (and the page's title set).
std::vector<ShopEntry> GetShowDecorateList();

void UpdateCallback(SceneObject& list, int index, SceneObject& row);
void SetItemInfo(SceneObject* row, const ShopEntry& entry);
void RestTarget();
Coroutine RestScroll();
// The n-th row object (from 1) under the list content, activated; a copy of the first row
// when fewer exist.
SceneObject* GetProductItem(int n);

// ---- drag to place ----------------------------------------------------------------------------
void ItemSelected(SceneObject& icon);
void On_TouchUp(const Gesture& g);
void On_DragStart(const Gesture& g);
void On_Drag(const Gesture& g);
void On_DragEnd(const Gesture& g);
void AddTouchEventListener();
void RemoveTouchEventListener();
bool IsDragging();
// A farm build cuts the drag off: a held icon is let go and a carried preview goes back to its
// pool unplaced (the land it was over is gone), without the panel opening again. The finger's
// later moves and its lift do nothing; a buy pop-up already open keeps its own check.
void ForgetDrag();
// The guide's rule for a field (2101001) dropped on `cell` while PlantField is 1: refused, with
// the scene toast "请摆放到指定位置" at the cell, unless the cell is one of the guide's field
// slots (MainScene::IsOnAssignPos). Every other drop is allowed.
bool TutorialFieldDropAllowed(std::int64_t id, CellCoord cell);

// Each places its product, then pays for it (a decoration from stock free), counts it, sends its
// request and redraws its row; a product that cannot be created is neither paid nor sent.
void BuildingCreate(SceneObject* object, const BuildingRecord* record, MapRect rect, std::int64_t buildTime);
void ParasiteCreate(const BuildingRecord* record, SceneObject* object, std::int64_t id, BaseModel* pen);
// The buy pop-up's callbacks (their cbdata is the shop's own record of the pending drop). The
// pop-up asks first, at its buy press, whether the drop still holds: a land drop's land still
// free on the own farm, an animal's pen still the model it was dropped on, with room. When it
// does not (a farm build came between), nothing is bought, a land drop shows
// "scene_land_occupied" at its cell, and the shop opens again.
struct BuildingCbData {
    const BuildingRecord* info = nullptr;
    MapRect rect;
    std::optional<CellCoord> cell;  // the preview's last cell, for the joins
};
struct ParasiteCbData {
    std::int64_t itemid = 0;
    ModelCtrl::ModelRef habitatModel;  // the pen, gone with a farm build
};
void BuildingCreateCB(const BuildingCbData& data);
void ParasiteCreateCB(const ParasiteCbData& data);
void ConsumeBuyCancel();
void RefreshItemInfo();

void ProcessDecorateWall(SceneObject* object, std::int64_t id, std::optional<CellCoord> previous,
                         std::optional<CellCoord> current);
void ProcessDecorateWater(SceneObject* object, std::int64_t id, std::optional<CellCoord> previous,
                          std::optional<CellCoord> current);
void ShowDecorateWallPart(SceneObject* object, int part, bool show);

// ---- reading the state -------------------------------------------------------------------------
std::string GetCurTabName();      // "" while no tab is current
std::string GetCurOperType();     // the tab whose list is shown
int GetCurDecorateType();
const std::vector<ShopEntry>& GetCurProductInfos();
std::int64_t GetLateSelectItemId();
std::int64_t GetTargetId();
bool IsPlace();
bool IsStartOpen();
const std::vector<UnlockRecord>& GetUnLockTable();
SceneObject* GetDragProduct();  // the preview while it is carried over the farm
SceneObject* GetPulsingIcon();
// Row state helpers: the count allowed at a level (0: no limit) and the unlock level.
std::int64_t AllowedCount(const BuildingRecord& record, std::int64_t level);

}  // namespace ShopPanel
