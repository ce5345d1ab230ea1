#pragma once
// The friend strip and friend book. Until they are built the strip draws no rows: the HUD sets
// it up on its holder node and opens and closes it (its open flag is kept), and what the friend
// lists call of it has nothing to redraw.
class SceneObject;

class FriendPanel {
public:
    // Sets up the strip on the HUD's "FriendPanel" holder (at every HUD set-up); it starts closed.
    static void Init(SceneObject* holder);
    // True while the strip is slid up.
    static bool IsOpen();
    // Opens the strip when it is closed (the argument is not used).
    static void ShowFriendPanel(SceneObject* control = nullptr);
    // Closes the strip when it is open (the argument is not used).
    static void CloseFriendPanel(SceneObject* control = nullptr);
    // The first row of the strip's list: none while the strip draws no rows.
    static SceneObject* GetChildItemFirst();
    // Redraws the friend strip from the friend lists.
    static void RefreshInfo();
    // Redraws the received-request badge of the friend book.
    static void SetUnread();
};
