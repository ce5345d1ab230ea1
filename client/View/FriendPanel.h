#pragma once
// The friend strip and friend book. Until they are built they are never open: what the friend
// lists call of them has nothing to redraw.
class FriendPanel {
public:
    // Redraws the friend strip from the friend lists.
    static void RefreshInfo();
    // Redraws the received-request badge of the friend book.
    static void SetUnread();
};
