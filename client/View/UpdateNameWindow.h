#pragma once
// The farm rename pop-up: one input field and a confirm button. The confirm refuses a name
// with a banned word (the text stays for editing) and a blank one (only plain spaces: the
// input is cleared), each with a rising toast at the button; otherwise it sends the name as
// typed and stays open until the reply. The accepted name is the one that was sent, whatever
// the input holds when the reply comes. While open it counts once in the farm scene's pop-up
// counter. Closing hides it at once, resumes the new-player guide while its VisitOther stage
// is below 6, and clears the input.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "UpdateNameWindow", layer PopUp;
// nodes under "Content": "ClsoeBtn" (close), "InputField", "DetermineBtn" (confirm).
#include <memory>
#include <string>
#include <string_view>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

class UpdateNameWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "UpdateNameWindow";

    UpdateNameWindow();
    static std::unique_ptr<UpdateNameWindow> New();
    static UpdateNameWindow* Instance();

    // The show callback (no page data).
    static void LoadFinish(UIPage& page);
    // The rename to `name` (the name the window sent) was accepted: stores it as the own farm
    // name and closes the window.
    static void ChangPlayerName(std::string name);

    void ClickDetermineRename();
    void HidePanel();

private:
    SceneObject* Node(std::string_view path) const;
    void ShowPanel();
    void HideObj();
    void RenameToast(std::string_view key) const;

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    ObjectRef m_content, m_input, m_determine;
};
