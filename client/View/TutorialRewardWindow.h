#pragma once
// The welcome gift at the guide's end (bundle "popup_common", layer PopUp): one row per item of
// the global value "guide_gift" under "Content/RewardContent" (an "Icon" and a "Text"; rows
// beyond the prefab's are copies of its first), each item flying to the HUD at the first
// showing; holding an icon shows the item's tip. "Content" scales in and, on "CloseButton", out.
// The window only shows the gift: the guide credits it.
//
// While open it counts once in the farm scene's pop-up counter; the close gives the count back
// when the scale-out starts, once however often the button is tapped.
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

class TutorialRewardWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "TutorialRewardWindow";
    TutorialRewardWindow();
    static std::unique_ptr<TutorialRewardWindow> New();
    static TutorialRewardWindow* Instance();

    static void LoadFinish(UIPage& page);
    void ShowPanel();
    void HidePanel();
    void HideObj();
    static void ProductIconPress(SceneObject& icon);
    static void ProductIconRelease(SceneObject& icon);

    bool IsOpen() const { return m_count.Counted(); }

private:
    void OnShow();
    void MakeRows();

    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    bool m_bound = false;
    ObjectRef m_content;
};
