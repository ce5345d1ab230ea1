/*
 * Runs the settings page: sound and music switches, the player's name and the choice of language.
 * LoadFinish leads to ShowPanel, which binds the nodes once and on each opening reads the current
 * settings into them. Clicks write straight to the sound service or the string configuration, so
 * the window holds no copy of a setting. Closing takes two steps, a scale-out and then HideObj,
 * and m_isClosing blocks the switches and the other guarded clicks in between.
 */
#include "View/SystemSetWindow.h"

#include "Controller/SoundCtrl.h"
#include "Data/StringConfig.h"
#include "User/UserInfo.h"
#include "View/PageNodes.h"
#include "View/UpdateNameWindow.h"
#include "platform/SoundService.h"

SystemSetWindow::SystemSetWindow()
    : UIPage("UIView/popup", "popup_common", "SystemSetWindow", UIType::PopUp, UIMode::NeedBack,
             UICollider::None) {}

std::unique_ptr<SystemSetWindow> SystemSetWindow::New() { return std::make_unique<SystemSetWindow>(); }

SystemSetWindow* SystemSetWindow::Instance() { return UIPage::FindPage<SystemSetWindow>(kPageName); }

// Goes by the node's visibility, so it stays true during the scale-out, until HideObj switches the
// page off.
bool SystemSetWindow::IsActive() {
    const SystemSetWindow* w = Instance();
    return w && w->rootObject && w->rootObject->ActiveInHierarchy();
}

SceneObject* SystemSetWindow::Node(std::string_view path) const {
    return PageNodes::Find(m_content.Get(), path, assetname);
}

void SystemSetWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<SystemSetWindow*>(&page)) self->ShowPanel();
}

void SystemSetWindow::ShowPanel() {
    if (!rootObject) return;
    m_count.Open();
    if (!m_bound) Bind();
    // An opening during the close's scale-out takes the close back (its tween stops here).
    m_isClosing = false;
    PageNodes::SetActive(m_content.Get(), true);
    PageNodes::ScaleIn(m_content.Get());
    SetInfo();
    // Choosing a language closes the window with this panel still showing, so the next opening has
    // to hide it.
    PageNodes::SetActive(m_languagePanel.Get(), false);
}

void SystemSetWindow::Bind() {
    m_bound = true;
    // Must be set before the Node calls below, which search under it.
    m_content = ObjectRef(PageNodes::Find(*this, "Content"));
    m_sound = ObjectRef(Node("Sound/Button"));
    m_music = ObjectRef(Node("Music/Button"));
    m_name = ObjectRef(Node("ChangName/Button/Text"));
    m_languageButton = ObjectRef(Node("Language/Button"));
    // This "Language" lies directly under the page, unlike the "Language/Button" above, which is
    // under "Content"; its own buttons are therefore searched from the panel.
    m_languagePanel = ObjectRef(PageNodes::Find(*this, "Language"));
    PageNodes::BindClick(Node("CloseButton"), [this] { HidePanel(); });
    PageNodes::BindClick(m_sound.Get(), [this] { ClickSound(); });
    PageNodes::BindClick(m_music.Get(), [this] { ClickMusic(); });
    PageNodes::BindClick(Node("ChangName/Button"), [this] { ClickChangName(); });
    PageNodes::BindClick(m_languageButton.Get(), [this] { ClickLanguage(); });
    SceneObject* panel = m_languagePanel.Get();
    PageNodes::BindClick(PageNodes::Find(panel, "Content/ChineseButton", assetname), [this] { ClickChinese(); });
    PageNodes::BindClick(PageNodes::Find(panel, "Content/EnglishButton", assetname), [this] { ClickEnglish(); });
    PageNodes::BindClick(PageNodes::Find(panel, "Content/CloseButton", assetname), [this] { ClickLanguageClose(); });
}

// Shows exactly one of the two marks, "Icon" for on and "Shut" for off.
void SystemSetWindow::SetSwitch(SceneObject* button, bool on) {
    if (!button) return;
    PageNodes::SetActive(button->Find("Type/Icon"), on);
    PageNodes::SetActive(button->Find("Type/Shut"), !on);
}

void SystemSetWindow::SetInfo() {
    SetPlayerName();
    SetSwitch(m_sound.Get(), SoundService::IsSoundOn());
    SetSwitch(m_music.Get(), SoundService::IsMusicOn());
    SetLanguage();
}

// Goes through Instance rather than this object's members, and does nothing when there is no
// window or no name node. Without own user data it passes no name; the node's width goes along as
// the last argument.
void SystemSetWindow::SetPlayerName() {
    SystemSetWindow* w = Instance();
    SceneObject* name = w ? w->m_name.Get() : nullptr;
    if (!name) return;
    const UserBase* own = UserInfo::GetUserBaseData();
    UserInfo::GetUserName(name->GetComponent<Text>(),
                          own ? std::optional<std::string_view>(own->farmname) : std::nullopt, name->RectSize().x);
}

// Reads the stored choice, not the texts in use. When neither language is stored the label is
// emptied and the two marks are left alone.
void SystemSetWindow::SetLanguage() {
    SceneObject* button = m_languageButton.Get();
    if (!button) return;
    const std::string stored = StringConfig::ReadStoredLanguage();
    SceneObject* text = button->Find("Text");
    if (stored == StringConfig::Chinese || stored == StringConfig::English) {
        const bool chinese = stored == StringConfig::Chinese;
        PageNodes::SetText(text, StringConfig::GetStringByKey(chinese ? "systemset_chinese" : "systemset_english"));
        PageNodes::SetActive(button->Find("Type/Chinese"), chinese);
        PageNodes::SetActive(button->Find("Type/English"), !chinese);
    } else {
        PageNodes::SetText(text, "");
    }
}

// Flips the service's present state and draws the switch from the same value, so the two agree
// after the click.
void SystemSetWindow::ClickSound() {
    if (m_isClosing) return;
    const bool on = !SoundService::IsSoundOn();
    SoundService::SetSoundOn(on);
    SetSwitch(m_sound.Get(), on);
}

void SystemSetWindow::ClickMusic() {
    if (m_isClosing) return;
    const bool on = !SoundService::IsMusicOn();
    SoundService::SetMusicOn(on);
    SetSwitch(m_music.Get(), on);
    // Switching on also has to start the background music; switching off needs only the setting
    // above.
    if (on) SoundCtrl::PlayBgMusic();
}

void SystemSetWindow::ClickChangName() {
    // The name can't be changed before the tutorial has ended; the click is then ignored without a
    // message.
    if (m_isClosing || !UserInfo::IsTutorialEnd()) return;
    UIPage::ShowPage(UpdateNameWindow::kPageName, &UpdateNameWindow::LoadFinish);
}

void SystemSetWindow::ClickLanguage() {
    if (m_isClosing) return;
    PageNodes::SetActive(m_languagePanel.Get(), true);
}

void SystemSetWindow::ClickLanguageClose() { PageNodes::SetActive(m_languagePanel.Get(), false); }

void SystemSetWindow::ClickChinese() { ChooseLanguage(StringConfig::Chinese); }
void SystemSetWindow::ClickEnglish() { ChooseLanguage(StringConfig::English); }

// Stores the choice, loads its texts and closes the window. SetLanguage reads the stored value, so
// the next opening shows the new language on the button.
void SystemSetWindow::ChooseLanguage(std::string_view language) {
    // Texts on screen keep their language; what is drawn from now on uses the new one.
    StringConfig::WriteStoredLanguage(language);
    StringConfig::SettStringValue(language);
    HidePanel();
}

// A second call during the scale-out, or one on a window not counted as open, is ignored, so the
// tween isn't started twice.
void SystemSetWindow::HidePanel() {
    if (m_isClosing || !m_count.Counted()) return;
    m_isClosing = true;
    PageNodes::ScaleOut(m_content.Get(), [this] { HideObj(); });
}

// Runs when the scale-out ends. The window stays counted as a pop-up until here, and clearing
// m_isClosing lets the next opening be closed again.
void SystemSetWindow::HideObj() {
    if (rootObject) rootObject->SetActive(false);
    m_isClosing = false;
    m_count.Close();
}
