#pragma once
// The screen that covers the farm while the system switches to another farm: a bar with an
// icon riding on it and a one-line text.
//
//   a show         "connecting", the bar filling to 0.5 in 0.5 s; the page data's `cb` runs
//                  at once (the farm switch sends the farm look-up there)
//   ShowLoadingTips  the reply has come and the farm is being built: "loading", the bar
//                  filling to 1 in 0.5 s
//   CloseWindow    the farm is built: once the bar has reached 0.99 the screen hides and the
//                  page data's `callBack` runs; with the bar already there it hides at once
//                  and `callBack` is not run
//
// A failed look-up reply rebuilds no farm, so nothing would ever close the screen: while the
// screen is up it listens to the look-up replies itself and closes on a failed one (without
// `callBack`; the reply rule shows the error toast).
//
// Page: folder "UIView/popup", bundle "sceneLoadingWindow", asset "SceneLoadingWindow", layer
// PopUp; nodes: "LoadProgress" with the text "Tips", the slider "Slider" and the image "Icon".
// It does not count in the farm scene's pop-up counter; the farm's touch lock asks IsUp.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "platform/CoroutineRunner.h"
#include "platform/EventHub.h"
#include "platform/SceneGraph.h"

// The page data, built by the farm switch.
struct SceneLoadingData {
    std::int64_t uid = 0;                     // the farm's owner (0: the player's own farm)
    std::function<void(std::int64_t)> cb;     // run as soon as the screen shows
    std::function<void()> callBack;           // run after the screen has closed (may be empty)
};

class SceneLoadingWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "SceneLoadingWindow";
    SceneLoadingWindow();
    static std::unique_ptr<SceneLoadingWindow> New();

    // Opens the screen: ShowPage("SceneLoadingWindow", LoadFinish, data).
    static void Show(SceneLoadingData data);
    // The show callback, run on every show.
    static void LoadFinish(UIPage& page);
    // The second stage, called by the farm scene at the start of its rebuild.
    static void ShowLoadingTips();
    // The end, called by the farm scene at the end of its rebuild.
    static void CloseWindow();
    // Hides the screen at once without running `callBack` (a failed look-up); the callBack is
    // dropped, so a later close does not run it either.
    static void CloseOnFailure();

    // Whether the screen covers the farm now: from a show until it hides.
    static bool IsUp();

    // The bar's value (0 before the first show).
    float BarValue() const;

private:
    static SceneLoadingWindow* Shown();  // the page once it has been shown, else null
    void OnShow();
    void StartFollower();
    void StopFollower();
    void FollowIcon();
    void Hide();
    void OnLookupReply(const EventArgs& args);

    bool m_everShown = false;
    float m_barWidth = 0;
    ObjectRef m_tips, m_slider, m_icon;
    CoroutineRunner::ScopedCoroutine m_follower;
    CoroutineRunner::ScopedCoroutine m_closeWait;
    EventHub::Subscription m_lookupReplies;
};
