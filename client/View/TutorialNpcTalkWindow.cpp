/*
 * Shows one step of the guide's talk and holds it open for a minimum time. Show passes the step as
 * page data; OnShow draws it, locks closing and starts a wait that unlocks it. CloseClick obeys
 * that lock and runs the step's callback, whereas HidePanel called directly closes at once and
 * runs no callback.
 */
#include "View/TutorialNpcTalkWindow.h"

#include "View/PageNodes.h"

TutorialNpcTalkWindow::TutorialNpcTalkWindow()
    : UIPage("UIView/popup", "npcbuywindow", "TutorialNpcTalkWindow", UIType::PopUp, UIMode::DoNothing,
             UICollider::None) {}

std::unique_ptr<TutorialNpcTalkWindow> TutorialNpcTalkWindow::New() {
    return std::make_unique<TutorialNpcTalkWindow>();
}

TutorialNpcTalkWindow* TutorialNpcTalkWindow::Instance() {
    return UIPage::FindPage<TutorialNpcTalkWindow>(kPageName);
}

void TutorialNpcTalkWindow::Show(TutorialTalkData data) {
    if (!UIPage::IsClassKnown(kPageName)) UIPage::RegisterClass<TutorialNpcTalkWindow>(kPageName);
    UIPage::ShowPage(kPageName, &TutorialNpcTalkWindow::LoadFinish, std::move(data));
}

void TutorialNpcTalkWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<TutorialNpcTalkWindow*>(&page)) self->OnShow();
}

void TutorialNpcTalkWindow::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    if (!m_bound) {
        m_bound = true;
        m_content = ObjectRef(PageNodes::Find(*this, "Content"));
        m_text = ObjectRef(PageNodes::Find(*this, "Content/SayContent/Text"));
        m_closeTips = ObjectRef(PageNodes::Find(*this, "CloseTips"));
        m_operate = ObjectRef(PageNodes::Find(*this, "OperateContent"));
        PageNodes::BindClick(PageNodes::Find(*this, "Bg"), [this] { CloseClick(); });
        PageNodes::SetActive(m_content.Get(), true);
    }
    // Missing page data, or data of another type, gives an empty speech: the text is blank and the
    // picture stays hidden.
    const auto* data = std::any_cast<TutorialTalkData>(&m_data);
    PageNodes::SetText(m_text.Get(), data ? data->sayContent : "");
    // The previous showing may have left the hint visible and closing allowed, so both are reset
    // before the new wait starts.
    PageNodes::SetActive(m_closeTips.Get(), false);
    m_canClose = false;
    const bool picture = data && data->index == 2;
    PageNodes::SetActive(m_content.Get(), !picture);
    PageNodes::SetActive(m_operate.Get(), picture);
    // A showing while open starts the wait afresh: the old one is stopped with its handle.
    m_hint = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(this, [this]() -> Coroutine {
        co_await WaitSeconds(kCloseDelay);
        // The hint and the permission change together, so a visible hint means that a tap on "Bg"
        // is accepted.
        PageNodes::SetActive(m_closeTips.Get(), true);
        m_canClose = true;
    }));
}

void TutorialNpcTalkWindow::CloseClick() {
    // The count check drops taps that arrive after the window has closed, so the callback runs at
    // most once per opening.
    if (!m_canClose || !m_count.Counted()) return;
    // The callback may show the window again: it runs on a copy, after the close.
    const auto* data = std::any_cast<TutorialTalkData>(&m_data);
    std::function<void(const std::any&)> cb = data ? data->cbFun : nullptr;
    std::any cbData = data ? data->cbData : std::any();
    HidePanel();
    if (cb) cb(cbData);
}

void TutorialNpcTalkWindow::HidePanel() {
    if (!m_count.Counted()) return;
    m_canClose = false;
    // Dropping the handle stops a wait still running; it would otherwise show the hint and allow
    // closing on a window that is already hidden.
    m_hint = {};
    if (rootObject) rootObject->SetActive(false);
    m_count.Close();
}
