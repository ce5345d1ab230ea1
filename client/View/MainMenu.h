#pragma once
// The HUD over the farm (page "MainMenu": folder "UIView/fullscreen", bundle "mainmenu", layer
// FullScreen): the own player's counters (gold, diamonds, level with experience, storage), the
// buttons (store tabs, level preview, settings, home, friends with the request badge), the
// owner card of a visited farm, the holders of the build shop, friend strip and chat, and the
// frame in which rewards fly to the counters.
//
// Nodes, by path under the page root: "FPS"; "FriendButton" (anchored y 11 with the friend strip
// closed, 165 with it open) with "UnreadObj/Text"; the holders "ShopPanel", "FriendPanel",
// "ChatPanel"; "StoragePanel", "GoldPanel", "DiamondPanel", "ExpPanel" with their "Icon", "Num"
// and, as they have them, "Slider", "PlusIcon" and "Level"; "HomeBtn"; "SystemButton";
// "FriendInfoPanel" (the owner card) with "Level", "Icon", "Name", "Prompt", "Add",
// "Invitation"; "OpenClould" (the cloud cover of the start of the run).
//
// Counters always show the own player's values, also on a visited farm. A gain shows when its
// flying icon lands, a deduction at once: the player state redraws a counter at once only for
// changes of 0 or less (UpdateTopbar with false does nothing), and every flight redraws its
// counter when it lands. A flight credits nothing: its caller has already credited the reward.
//
// Flights: each takes an idle fly icon (pool entry "FlyIcon": "Content" with "Icon", "Num",
// "ExtraReward"; icons are reused and never go back to the pool), flies from its start to the
// counter of its item in 2 s (3 s with the extra badge) and owns one landing, which plays the
// counter's sound, pulses its icon and redraws it. Items 10004 and 10006 to 11000 (and below
// 10001) have no counter and fly nowhere. Goods (above 11000) slide the storage panel into view
// until 0.75 s of game time after the last goods flight has landed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "platform/CoroutineRunner.h"
#include "platform/VectorMath.h"

class SceneObject;

// The HUD counters that UpdateTopbar redraws.
enum class TopbarCounter { Gold = 1, Diamond = 2, Exp = 3, Storage = 4 };

class MainMenu : public UIPage {
public:
    static constexpr std::string_view kPageName = "MainMenu";
    MainMenu();
    static std::unique_ptr<MainMenu> New();
    static MainMenu* Instance();
    void Awake() override {}
    void OnDisable() override {}

    // The set-up, at every show: the page to the front of its layer, the community load
    // (350 with command 1), the side panels on their holders, the counters and buttons bound,
    // the cloud cover shown, the counters drawn, the friend lists and the help lists asked for
    // (251 with operation 1, 337, 339), the HUD drawn for the farm on screen. It allows one
    // community invitation until the next set-up.
    void Refresh() override;

    // ---- drawing -------------------------------------------------------------------------
    // Draws the HUD for the farm on screen: at home the shop holder and the experience panel;
    // on a visited farm the home button and the owner card (farm name as plain text, level,
    // portrait, "Add" unless the owner is a friend, "Invitation" hidden for uid 100000 and grey
    // while the owner is in a community, "Prompt" while the owner asks for help).
    static void ShowUserInfo();
    // Redraws that counter when isPlay is true; does nothing when it is false.
    static void UpdateTopbar(TopbarCounter playType, bool isPlay);
    // Each redraws one counter from the own player's state. A level without an experience need
    // or a storage level without a capacity (a missing or zero record) is a configuration
    // error: it is logged and that counter stays as it was.
    static void UpdateGoldInfo();
    static void UpdateDiamondInfo();
    static void UpdateExpInfo();
    static void UpdateStorageInfo();
    // The received friend requests on the friends button's badge (at most "99"); hidden when
    // there is none.
    static void SetUnread();
    // A screen point (pixels) in the frame of the HUD page, which the tips layer shares.
    static Vec2 GetWindowPosByScreenPos(Vec2 screenPoint);

    // ---- side panels and buttons -----------------------------------------------------------
    // Closes whichever of the build shop, the friend strip and the chat panel is open.
    static void HideMainMenuUI();
    // With the friend strip open: the friends button slides back down and the strip closes.
    static void CloseFriendPanel(SceneObject* control = nullptr);
    // The friends button (a click passes the button; the friend book passes none, which skips
    // the unlock and guide checks): opens or closes the friend strip.
    static void FriendBtnClick(SceneObject* button = nullptr);
    // Store tabs, level preview and settings: nothing while the friend strip is open before
    // the guide's end; otherwise the side panels close and the window opens.
    static void TopUpGold(SceneObject* control = nullptr);
    static void TopUpDiamond(SceneObject* control = nullptr);
    static void ClickExp(SceneObject* control = nullptr);
    static void ClickSystemButton(SceneObject* control = nullptr);
    // Back to the own farm (the guide's VisitOther stage below 4 refuses, 4 and 5 become 6).
    static void HomeBtnClick(SceneObject* button = nullptr);
    // The owner card's buttons: a friend request (after the block lists and the friend limit),
    // and a community invitation (one per HUD set-up).
    static void ClickAddFriend(SceneObject* button = nullptr);
    static void ClickmInvitationFriend(SceneObject* button = nullptr);
    // The developer grant panel ("PluginWindow", developer builds only); bound to no control.
    static void ClickPlugin();
    // Shows the top-up reward page ("TopUpRewardView") for the delivered offer `id`; that page
    // credits the bought currency locally, once per delivery.
    static void TopUpRewardShow(std::int64_t id);
    // The guide's UI arrow while it leads to a friend's farm and back (a timed task): at
    // VisitOther 1 on the own farm over the friends button, or, with the friend strip open,
    // 0.5 s later over its first row; at VisitOther 4 on a visited farm over the home button,
    // and VisitOther becomes 5. Otherwise nothing.
    static Coroutine TutorialStatusUpdate();

    // ---- flying rewards and effects --------------------------------------------------------
    // Flies an item's icon with "+amount" from a screen point (pixels) to its counter.
    static void ShowFlyIcon(Vec2 screenPoint, std::int64_t itemId, std::int64_t amount, bool extra);
    // ShowFlyIcon from the world position of a UI element, without the extra badge.
    static void SetShowFlyIcon(Vec3 worldPosition, std::int64_t itemId, std::int64_t amount, int unused = 0);
    // The consume icon of a planting or feeding: shown 80 units above the screen point, it
    // shrinks from 0.8 to 0.6 and hides after 1 s.
    static void ShowFeedAnim(std::int64_t itemId, Vec2 screenPoint);
    // The interface toast at an element's world position shifted by an anchored offset.
    static void ShowSceneToast(Vec3 position, Vec2 offset, std::string_view text);

    // ---- the cloud opening ---------------------------------------------------------------
    // Starts CorShowOpenClould (the farm scene's enter sequence calls it); a second start
    // replaces a run still waiting.
    static void ShowOpenClould();
    // Waits, a frame at a time, until the HUD's first set-up has ended, the farm scene has
    // built its first farm and the login screen has closed; then plays "U_cloud_03_action"
    // once on "OpenClould" and, 2 s later, hides it and ends the opening.
    static Coroutine CorShowOpenClould();
    // The end of the opening, 2 s after it began to play: the flag is set and the cover hidden.
    static void OnCloudOpeningEnded();
    // False until the cloud opening has ended, true from then on (the background music waits).
    static bool GetClouldStop();
    // True once the first set-up has ended.
    static bool IsLoadEnd();

    // What is in the air (tests, benches): flights not landed yet, fly icons made so far.
    static std::size_t FlightsInTheAir();
    static std::size_t FlyIconCount();
};
