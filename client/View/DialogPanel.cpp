#include "View/DialogPanel.h"

#include "Common/functions.h"
#include "platform/SceneTweens.h"
#include "View/PageNodes.h"

void DialogData::SetContent(std::string_view text, std::initializer_list<std::string_view> playerTexts) {
    content = PageNodes::FillPlayerText(text, playerTexts);
}

DialogPanel::DialogPanel()
    : UIPage("UIView/popup", "popup_common", "DialogPanel", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<DialogPanel> DialogPanel::New() { return std::make_unique<DialogPanel>(); }

void DialogPanel::Show(DialogData data) {
    if (!UIPage::IsClassKnown(kPageName)) UIPage::RegisterClass<DialogPanel>(kPageName);
    if (IsUp()) {
        const auto* self = UIPage::FindPage<DialogPanel>(kPageName);
        const auto* up = std::any_cast<DialogData>(&self->m_data);
        if (up && up->priority > data.priority) {
            logWarn("DialogPanel: \"" + data.title + "\" not shown over \"" + up->title + "\"");
            return;
        }
    }
    UIPage::ShowPage(kPageName, &DialogPanel::LoadFinish, std::move(data));
}

bool DialogPanel::IsUp() {
    const auto* self = UIPage::FindPage<DialogPanel>(kPageName);
    return self && (self->m_count.Counted() || self->isLoadingAsset);
}

void DialogPanel::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<DialogPanel*>(&page)) self->OnShow();
}

void DialogPanel::OnShow() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    if (!m_bound) {
        m_bound = true;
        SceneObject* panel = PageNodes::Find(*this, "Panel");
        m_panel = ObjectRef(panel);
        m_submit = ObjectRef(PageNodes::Find(panel, "SubmitButton", assetname));
        m_cancel = ObjectRef(PageNodes::Find(panel, "CancelButton", assetname));
        m_confirm = ObjectRef(PageNodes::Find(panel, "ConfirmButton", assetname));
        m_close = ObjectRef(PageNodes::Find(panel, "CloseButton", assetname));
        m_title = ObjectRef(PageNodes::Find(panel, "TitleText", assetname));
        m_content = ObjectRef(PageNodes::Find(panel, "TextBg/ContentText", assetname));
        PageNodes::BindClick(m_submit.Get(), [this] { ClickSubmit(); });
        PageNodes::BindClick(m_cancel.Get(), [this] { ClickCancel(); });
        PageNodes::BindClick(m_confirm.Get(), [this] { ClickConfirm(); });
        PageNodes::BindClick(m_close.Get(), [this] { HidePanel(); });
    }
    if (SceneObject* panel = m_panel.Get()) {
        panel->SetAnchoredPosition3D(Vec3{0, 0, 10});
        PageNodes::ScaleIn(panel);
    }
    const DialogData* data = std::any_cast<DialogData>(&m_data);
    PageNodes::SetText(m_title.Get(), data ? data->title : "");
    // The content is read with its markup: other players' texts in it came escaped.
    if (Text* content = m_content.Get() ? m_content.Get()->GetComponent<Text>() : nullptr)
        content->SetRichText(data ? data->content : "");
    const bool single = data && data->type == 1;
    PageNodes::SetActive(m_confirm.Get(), single);
    PageNodes::SetActive(m_submit.Get(), !single);
    PageNodes::SetActive(m_cancel.Get(), !single);
    PageNodes::SetActive(m_close.Get(), !single);
}

void DialogPanel::RunAndClose(std::function<void()> DialogData::*which) {
    if (m_isClosing) return;
    if (const DialogData* data = std::any_cast<DialogData>(&m_data)) {
        // A copy: the callback may replace the page data.
        if (std::function<void()> cb = data->*which) cb();
    }
    HidePanel();
}

void DialogPanel::ClickSubmit() {
    if (m_isClosing) return;
    const DialogData* data = std::any_cast<DialogData>(&m_data);
    if (!data || (!data->subject.check && !data->submitPaidCB)) return RunAndClose(&DialogData::submitCB);
    const std::optional<std::int64_t> now = data->subject.PriceNow(data->price);
    if (!now) {
        const PaidSubject subject = data->subject;  // the close may be followed by a new show
        HidePanel();
        subject.Refused("DialogPanel");
        return;
    }
    if (!data->submitPaidCB) return RunAndClose(&DialogData::submitCB);
    // A copy: the callback may replace the page data.
    std::function<void(std::int64_t)> pay = data->submitPaidCB;
    pay(*now);
    HidePanel();
}
void DialogPanel::ClickCancel() { RunAndClose(&DialogData::cancelCB); }
void DialogPanel::ClickConfirm() { RunAndClose(&DialogData::confirmlCB); }

void DialogPanel::HidePanel() {
    // A close of a dialog that is not open would give back a count it never took.
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    HideObj();
    m_count.Close();
    m_isClosing = false;
}

void DialogPanel::HideObj() {
    if (SceneObject* panel = m_panel.Get()) {
        TweenService::KillTarget(panel);
        panel->SetLocalScale(Vec3::One());
    }
    if (rootObject) rootObject->SetActive(false);
    PageNodes::SetActive(m_confirm.Get(), false);
    PageNodes::SetActive(m_submit.Get(), false);
    PageNodes::SetActive(m_cancel.Get(), false);
}
