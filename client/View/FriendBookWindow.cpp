#include "View/FriendBookWindow.h"

#include <string>

#include "Common/functions.h"

void FriendBookWindow::FriendUpdate(std::int64_t socialop, std::int64_t uid) {
    log("FriendBookWindow.FriendUpdate(" + std::to_string(socialop) + ", " + std::to_string(uid) +
        "): the friend book is not shown");
}

void FriendBookWindow::FriendEvent(std::int64_t cmd, std::int64_t uid, const farm_pb::socialnode* node) {
    const std::int64_t who = node ? node->ubase().uid() : uid;
    log("FriendBookWindow.FriendEvent(" + std::to_string(cmd) + ", " + std::to_string(who) +
        "): the friend book is not shown");
}
