#pragma once
// The guide's talk pop-up (bundle "npcbuywindow", layer PopUp): the guide NPC speaks ("Content"
// with "SayContent/Text") or a picture explains the next step ("OperateContent"). A tap on "Bg"
// closes it once its close hint "CloseTips" shows, 1.5 s after each showing, and then runs the
// page data's callback.
//
// While open it counts once in the farm scene's pop-up counter: a showing while it is open
// takes the new page data and restarts the 1.5 s wait without counting again, and its one close
// gives the count back.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/CoroutineRunner.h"
#include "platform/SceneGraph.h"

// The page data.
struct TutorialTalkData {
    std::string sayContent;                      // the finished text
    int index = 1;                               // 2: the picture page; anything else: the speech
    std::function<void(const std::any&)> cbFun;  // run after the close, when given
    std::any cbData;
};

class TutorialNpcTalkWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "TutorialNpcTalkWindow";
    static constexpr double kCloseDelay = 1.5;
    TutorialNpcTalkWindow();
    static std::unique_ptr<TutorialNpcTalkWindow> New();
    static TutorialNpcTalkWindow* Instance();

    // Opens the window: ShowPage("TutorialNpcTalkWindow", LoadFinish, data).
    static void Show(TutorialTalkData data);
    static void LoadFinish(UIPage& page);
    // A tap on "Bg": nothing until closing is allowed; then the close, then the callback.
    void CloseClick();
    void HidePanel();

    bool IsOpen() const { return m_count.Counted(); }
    bool CanClose() const { return m_canClose; }

private:
    void OnShow();

    PageNodes::PopupCount m_count;
    bool m_canClose = false;
    bool m_bound = false;
    ObjectRef m_content, m_text, m_closeTips, m_operate;
    CoroutineRunner::ScopedCoroutine m_hint;
};
