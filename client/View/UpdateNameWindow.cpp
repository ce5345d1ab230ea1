/*
 * Runs a rename from input to server reply. ShowPanel opens the window and binds its nodes once,
 * ClickDetermineRename checks the text and sends it, and ChangPlayerName, called with the accepted
 * name, stores it and closes through HidePanel. The pop-up counter doubles as the open flag:
 * ShowPanel sets it, and HidePanel does nothing unless it is set.
 */
#include "View/UpdateNameWindow.h"

#include <algorithm>
#include <utility>

#include "Common/functions.h"
#include "Controller/SensitiveWordCtrl.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "View/PageNodes.h"
#include "View/Toast.h"

UpdateNameWindow::UpdateNameWindow()
    : UIPage("UIView/popup", "popup_common", "UpdateNameWindow", UIType::PopUp, UIMode::NeedBack,
             UICollider::None) {}

std::unique_ptr<UpdateNameWindow> UpdateNameWindow::New() { return std::make_unique<UpdateNameWindow>(); }

UpdateNameWindow* UpdateNameWindow::Instance() { return UIPage::FindPage<UpdateNameWindow>(kPageName); }

SceneObject* UpdateNameWindow::Node(std::string_view path) const {
    return PageNodes::Find(m_content.Get(), path, assetname);
}

void UpdateNameWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<UpdateNameWindow*>(&page)) self->ShowPanel();
}

void UpdateNameWindow::ShowPanel() {
    if (!rootObject) return;
    rootObject->SetAsLastSibling();
    m_count.Open();
    // The nodes and click handlers are looked up only on the first show that has a root; later
    // shows reuse them.
    if (!m_bound) {
        m_bound = true;
        m_content = ObjectRef(PageNodes::Find(*this, "Content"));
        PageNodes::BindClick(Node("ClsoeBtn"), [this] { HidePanel(); });
        m_input = ObjectRef(Node("InputField"));
        m_determine = ObjectRef(Node("DetermineBtn"));
        PageNodes::BindClick(m_determine.Get(), [this] { ClickDetermineRename(); });
    }
    PageNodes::SetActive(m_content.Get(), true);
    PageNodes::ScaleIn(m_content.Get());
}

void UpdateNameWindow::RenameToast(std::string_view key) const {
    // Without a bound button the toast is asked for at the zero position.
    const SceneObject* button = m_determine.Get();
    Toast::ShowToast(ToastKind::Interface, button ? button->WorldPosition() : Vec3{}, StringConfig::GetStringByKey(key));
}

void UpdateNameWindow::ClickDetermineRename() {
    InputField* input = m_input ? m_input.Get()->GetComponent<InputField>() : nullptr;
    if (!input) return;
    const std::string name = input->text;
    if (SensitiveWordCtrl::IsStFilter(name).found) {
        RenameToast("update_name_sensitive");
        return;
    }
    // An empty name passes this test too, since all_of is true for an empty range; a tab or other
    // blank character does not count as a space.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; })) {
        RenameToast("update_name_space");
        input->text.clear();
        return;
    }
    // Sent as typed; the reply stores what was sent.
    Network::ModifyFarmNameReq(name);
}

void UpdateNameWindow::ChangPlayerName(std::string name) {
    log("UpdateNameWindow.ChangPlayerName: the rename was accepted");
    UserInfo::ChangUserName(std::move(name));
    // The name is stored even when no window is found to close.
    if (UpdateNameWindow* w = Instance()) w->HidePanel();
}

void UpdateNameWindow::HidePanel() {
    // A second close stops here, since HideObj ends the count; the guide is then not started
    // twice.
    if (!m_count.Counted()) return;
    HideObj();  // at once, without a scale-out
    if (UserInfo::GetTutorialDataIndex(TutorialIndex::VisitOther) < 6) {
        log("UpdateNameWindow: the rename window closed; the new-player guide goes on");
        MainScene::StartGuide();
    }
    if (InputField* input = m_input ? m_input.Get()->GetComponent<InputField>() : nullptr) input->text.clear();
}

void UpdateNameWindow::HideObj() {
    if (rootObject) rootObject->SetActive(false);
    m_count.Close();
}
