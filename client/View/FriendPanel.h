#pragma once
// The HUD's friend strip: it slides up from the bottom edge under four tabs ("LabourUnion", the
// community, shown from system 11 on and listing nobody; "Friend", the built-in friend first;
// "Help", friends asking for help; "RecentHelp", recent helpers) and lists farms to visit in a
// recycled list. A row tap closes the strip and visits that farm. The book button opens the
// friend book and carries the number of received requests (no cap); until the player first
// opens the book from it ("FristClickFriendBook" in the device store, any non-empty value
// counts as set) its icon pulses.
//
// Nodes under the HUD's "FriendPanel" (its anchored y is 0 closed, its height plus the tab
// bar's open): "TabBar" (the four tabs, each with "Focus"), "BookButton" with "Icon" and
// "Badge/Text", "ScrollView" with "Content" (InfinityGridLayoutGroup; its first child is the row
// template: "Icon", "Name", "Level", "Prompt").
#include <cstdint>

class SceneObject;

class FriendPanel {
public:
    static constexpr const char* kFirstClickKey = "FristClickFriendBook";

    // Sets up the strip on the HUD's "FriendPanel" node, at every HUD set-up: binds it the first
    // time, selects the start tab, redraws the HUD badge and starts the pulse while the key is
    // empty.
    static void Init(SceneObject* holder);
    // True while the strip is slid up.
    static bool IsOpen();
    // Slides the strip up (asking for the helper and need-help lists) when it is closed; the
    // argument is not used.
    static void ShowFriendPanel(SceneObject* control = nullptr);
    // Slides the strip down when it is open; the touch lock goes 0.1 s later.
    static void CloseFriendPanel(SceneObject* control = nullptr);
    // The first row object under the list's content (the guide points at it).
    static SceneObject* GetChildItemFirst();
    // Redraws the current tab's list.
    static void RefreshInfo();
    // Redraws the received-request badge of the book button.
    static void SetUnread();
    // The unlock callback: system 11 shows the community tab (the current tab stays).
    static void LevelLock(std::int64_t systemId);

    // Bound handlers.
    static void TabItemClick(SceneObject* tab);
    static void OpenFriendBook(SceneObject* button = nullptr);
    static void ClickItem(SceneObject* row);
    static void UpdateCallback(SceneObject& list, int index, SceneObject& row);

    // State, for tests.
    static SceneObject* CurrentTab();
    static bool IsPulsing();
};
