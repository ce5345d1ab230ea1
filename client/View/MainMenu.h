#pragma once
// The HUD page (layer FullScreen, bundle "mainmenu"). Until the HUD is built it draws nothing:
// the counters, flying icons and toasts have nowhere to go. The start-of-run cloud opening
// keeps its timing, which the background music waits for: it starts once the HUD and the farm
// scene have loaded and the login screen has closed, and ends 2 s later.
#include <cstdint>
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "platform/CoroutineRunner.h"
#include "platform/VectorMath.h"

// The HUD counters that UpdateTopbar redraws.
enum class TopbarCounter { Gold = 1, Diamonds = 2, Level = 3, Warehouse = 4 };

class MainMenu : public UIPage {
public:
    static constexpr std::string_view kPageName = "MainMenu";
    MainMenu();
    static std::unique_ptr<MainMenu> New();
    static MainMenu* Instance();

    // Brings the HUD to the front of its layer; its first show starts the cloud opening.
    void Refresh() override;

    // False until the cloud opening at the start of the run has ended, true from then on.
    static bool GetClouldStop();
    // Waits, a frame at a time, until the HUD and the farm scene have loaded and the login
    // screen has closed, then plays the cloud opening (2 s), which ends with OnCloudOpeningEnded.
    static Coroutine CorShowOpenClould();
    // The end of the cloud-opening animation (2 s after it starts).
    static void OnCloudOpeningEnded();
    // Redraws a counter from the player state when `redraw` is true.
    static void UpdateTopbar(TopbarCounter counter, bool redraw);
    // Flies an item's icon with "+count" from a screen point to its target on the top bar.
    static void ShowFlyIcon(Vec2 screenPoint, std::int64_t itemId, std::int64_t count, bool extra);
    // The interface toast at an element's world position shifted by an anchored offset.
    static void ShowSceneToast(Vec3 position, Vec2 offset, std::string_view text);
    // Redraws the top bar for the farm on screen.
    static void ShowUserInfo();
    // The received-friend-request badge.
    static void SetUnread();
    // Shows the top-up reward page ("TopUpRewardView") for the exchange row `id`; that page
    // credits the bought currency locally.
    static void TopUpRewardShow(std::int64_t id);

    void OnDisable() override {}

private:
    bool m_cloudStarted = false;  // the cloud opening plays once per run
};
