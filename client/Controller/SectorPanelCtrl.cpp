#include "Controller/SectorPanelCtrl.h"

#include "platform/SceneGraph.h"

namespace SectorPanelCtrl {

namespace {
ObjectRef m_root;
}  // namespace

void InitPanel(SceneObject* root) { m_root = ObjectRef(root); }

void CloseSectorPanel() {}

void ClosePanel() {}

SceneObject* GetSelectedItem() { return nullptr; }

void UpdateMillCDTime() {}

void ShowMillInfo(MillModel*) {}

}  // namespace SectorPanelCtrl
