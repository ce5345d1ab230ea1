#pragma once
// Internal to SectorPanelCtrl: what the panel (SectorPanelCtrl.cpp) shares with its workshop queue
// part (SectorPanelMillQueue.cpp). The panel holds the one state of both, the kind and the object
// it was opened for among it; the queue part reads them here, as the panel's workshop, and keeps
// no copy. What only the queue part uses (its slots, the preview, a held recipe's drag point)
// stays in its own file.

class MillModel;
class SceneObject;

namespace SectorPanelCtrl {

// The panel's object as its workshop: while the panel's kind is Mill (it stays so after a close)
// and the workshop still stands on the farm on screen; else null.
MillModel* PanelMill();
// The workshop part, the panel's node "SectorItems/MillPanel" (null when the panel has none).
SceneObject* MillRoot();

}  // namespace SectorPanelCtrl
