#include "View/RoadsideStallWindow.h"

#include <string>

#include "Common/functions.h"

void RoadsideStallWindow::LoadFinish(UIPage&) {}

void RoadsideStallWindow::GoodsUpUpdate(const RoadsideShelf& entry) {
    log("RoadsideStallWindow.GoodsUpUpdate(" + std::to_string(entry.id) + "): the stall is not shown");
}

void RoadsideStallWindow::GoodsChangUpdate(const StallAction& action) {
    log("RoadsideStallWindow.GoodsChangUpdate(" + std::to_string(static_cast<int>(action.op)) + ", " +
        std::to_string(action.shelfid) + "): the stall is not shown");
}

void RoadsideStallWindow::GoodsChangUpdateEvent(std::int64_t shelfid, const UserBase& buyer) {
    log("RoadsideStallWindow.GoodsChangUpdateEvent(" + std::to_string(shelfid) + ", " + std::to_string(buyer.uid) +
        "): the stall is not shown");
}

void RoadsideStallWindow::OpenRoadsideshelf(std::int64_t shelfid) {
    log("RoadsideStallWindow.OpenRoadsideshelf(" + std::to_string(shelfid) + "): the stall is not shown");
}

void RoadsideStallWindow::RoadsideshopOpenshelvesEvent(std::int64_t opencount) {
    log("RoadsideStallWindow.RoadsideshopOpenshelvesEvent(" + std::to_string(opencount) + "): the stall is not shown");
}

void RoadsideStallWindow::ShowStallCommodity() { log("RoadsideStallWindow.ShowStallCommodity: the stall is not shown"); }
