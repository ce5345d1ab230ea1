#pragma once
// The action panel over a selected farm object. Until the farm scene is built the panel is
// closed: the per-second countdown has nothing to redraw.

class MillModel;

namespace SectorPanelCtrl {

// Redraws the workshop part when `model` is the panel's workshop; the panel is closed: nothing.
void ShowMillInfo(MillModel* model);

// Redraws the countdown of the first queue entry of the workshop the panel shows, if any.
void UpdateMillCDTime();

}  // namespace SectorPanelCtrl
