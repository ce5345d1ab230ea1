#pragma once
// The tip shown for 3 s, with the sound "sound_levelup", when an achievement is completed.
// While a tip is shown a further one is dropped (not queued).
//
// Page: folder "UIView", bundle "tips", asset "AchievementCompleteTips", layer Tips; node: the
// text "Content/Text".
#include <memory>
#include <string>
#include <string_view>

#include "Controller/UIPage.h"
#include "platform/CoroutineRunner.h"

class AchievementCompleteTips : public UIPage {
public:
    static constexpr std::string_view kPageName = "AchievementCompleteTips";
    AchievementCompleteTips();
    static std::unique_ptr<AchievementCompleteTips> New();

    // Shows the tip with the text, unless one is shown.
    static void ShowTips(std::string_view text);
    // The show callback: the text, then the 3 s until the tip hides.
    static void LoadFinish(UIPage& page);
    void HideObj();

    static bool IsTipOpen();

private:
    CoroutineRunner::ScopedCoroutine m_hide;
};
