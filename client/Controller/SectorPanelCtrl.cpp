#include "Controller/SectorPanelCtrl.h"

namespace SectorPanelCtrl {

void UpdateMillCDTime() {}

void ShowMillInfo(MillModel*) {}

}  // namespace SectorPanelCtrl
