#pragma once
// The fan-shaped action panel over a selected farm object, and the workshop queue panel. Not
// built yet: the panel is never open, so closing it does nothing and its set-up only keeps its
// root; the workshop's countdown and info have nothing to draw.
class MillModel;
class SceneObject;

namespace SectorPanelCtrl {

// The farm scene hands over the panel's root "SectorOperPanel" at its set-up.
void InitPanel(SceneObject* root);
// Closes the panel (a pan, a pinch, a farm switch, a HUD panel opening).
void CloseSectorPanel();
// Closes the panel completely and releases a held icon (a level-up).
void ClosePanel();
// The icon of the panel the finger holds (a seed, a tool), or null: never, until the panel is built.
SceneObject* GetSelectedItem();

void ShowMillInfo(MillModel* model);

void UpdateMillCDTime();

}  // namespace SectorPanelCtrl
