#include "Controller/SectorPanelCtrl.h"

namespace SectorPanelCtrl {

void UpdateMillCDTime() {}

}  // namespace SectorPanelCtrl
