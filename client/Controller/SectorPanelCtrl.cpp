#include "Controller/SectorPanelCtrl.h"

#include "platform/SceneGraph.h"

namespace SectorPanelCtrl {

namespace {
ObjectRef m_root;
}  // namespace

void InitPanel(SceneObject* root) { m_root = ObjectRef(root); }

namespace {
std::optional<ShowRequest> g_lastShow;
}  // namespace

SceneObject* ShowPanel(int panelType, SectorOperType operateType, Vec2 pos, BaseModel* model, SectorPages allPageInfo,
                       float) {
    g_lastShow = ShowRequest{panelType, operateType, pos, model, std::move(allPageInfo)};
    return nullptr;
}

const std::optional<ShowRequest>& LastShowRequest() { return g_lastShow; }

void CloseSectorPanel() {}

void ClosePanel() {}

bool IsCurPanelType(SectorOperType) { return false; }

SceneObject* GetSelectedItem() { return nullptr; }

void UpdateMillCDTime() {}

void ShowMillInfo(MillModel*) {}

}  // namespace SectorPanelCtrl
