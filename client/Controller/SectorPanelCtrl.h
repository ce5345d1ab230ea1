#pragma once
// The fan-shaped action panel over a selected farm object, and the workshop queue panel. Not
// built yet: the panel is never open, so closing it does nothing and its set-up only keeps its
// root; the workshop's countdown and info have nothing to draw.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/VectorMath.h"

class BaseModel;
class MillModel;
class SceneObject;
struct ConfigRecord;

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

void ShowMillInfo(MillModel* model);

void UpdateMillCDTime();

}  // namespace SectorPanelCtrl
