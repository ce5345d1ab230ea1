#pragma once
// The confirm dialog: a title, a text and either one confirm button (type 1) or submit,
// cancel and close buttons (any other type). A button runs the caller's callback, then the
// dialog closes; the close button runs none. While open the dialog counts once in the farm
// scene's pop-up counter; a show while open replaces the contents without counting again, and
// only an open dialog gives its count back when it closes.
//
// The callback runs before the dialog closes, so a callback must not show the dialog again:
// that new dialog would be closed right after.
//
// A submit that spends gives its subject's check (`subject`) and the price it asks (`price`):
// the submit button asks the check before it runs anything. A subject that no longer holds
// closes the dialog with no callback run; otherwise `submitPaidCB`, when set, is run in place
// of `submitCB` with the price now (the price asked, or priced again where it runs down).
//
// Page: folder "UIView/popup", bundle "popup_common", asset "DialogPanel", layer PopUp; nodes:
// "Panel" (scaled in) and under it "SubmitButton", "CancelButton", "ConfirmButton",
// "CloseButton", "TitleText" and "TextBg/ContentText".
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "View/PaidSubject.h"
#include "platform/SceneGraph.h"

// The page data, built by the caller with finished texts.
struct DialogData {
    int type = 2;  // 1: one confirm button; otherwise submit, cancel and close
    std::string title;
    std::string content;  // shown with its markup; other players' texts go in through SetContent
    std::function<void()> submitCB;
    std::function<void()> cancelCB;
    std::function<void()> confirmlCB;
    // A paid submit: what it pays for, the price the content asks, and the payment itself.
    PaidSubject subject;
    std::int64_t price = 0;
    std::function<void(std::int64_t price)> submitPaidCB;
    // A dialog that is open (or still loading) is not replaced by one of a lower priority: the
    // later show is dropped with a log. Callers use 0; the reconnect dialog stands above them.
    int priority = 0;

    // The content: `text` with its placeholders "{0}", "{1}", ... filled with other players'
    // texts (names, community names), each shown as it stands while the text's own markup
    // still works (PageNodes::FillPlayerText).
    void SetContent(std::string_view text, std::initializer_list<std::string_view> playerTexts);
};

class DialogPanel : public UIPage {
public:
    static constexpr std::string_view kPageName = "DialogPanel";
    DialogPanel();
    static std::unique_ptr<DialogPanel> New();

    // Opens the dialog: ShowPage("DialogPanel", LoadFinish, data).
    static void Show(DialogData data);
    // The show callback, run on every show.
    static void LoadFinish(UIPage& page);

    void ClickSubmit();
    void ClickCancel();
    void ClickConfirm();
    // Closes the dialog (also the close button); nothing unless it is open.
    void HidePanel();

    bool IsDialogOpen() const { return m_count.Counted(); }
    // True while the dialog is open or its page is loading to show it.
    static bool IsUp();

private:
    void OnShow();
    void RunAndClose(std::function<void()> DialogData::*which);
    void HideObj();

    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    bool m_bound = false;
    ObjectRef m_panel, m_submit, m_cancel, m_confirm, m_close, m_title, m_content;
};
