#pragma once
// The settings pop-up that the HUD's settings button opens: the sound and music switches of
// the sound service, the text language (device key "Language", chosen in a sub-panel), and the
// own farm name with its rename button (inert until the new-player guide has ended). While
// open it counts once in the farm scene's pop-up counter; it scales in, and closes by scaling
// out (0.3 s each).
//
// Page: folder "UIView/popup", bundle "popup_common", asset "SystemSetWindow", layer PopUp;
// nodes under "Content": "CloseButton", "Sound/Button" and "Music/Button" (each with the marks
// "Type/Icon" on and "Type/Shut" off), "ChangName/Button" (its "Text" shows the farm name) and
// "Language/Button" ("Text", marks "Type/Chinese" and "Type/English"); under the page root the
// language sub-panel "Language" with "Content/ChineseButton", "Content/EnglishButton" and
// "Content/CloseButton".
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

class SystemSetWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "SystemSetWindow";

    SystemSetWindow();
    static std::unique_ptr<SystemSetWindow> New();
    static SystemSetWindow* Instance();

    // The show callback (the HUD passes page data false, which is not read).
    static void LoadFinish(UIPage& page);
    // False before the page exists or while it has no scene object, else whether it is
    // active in the hierarchy.
    static bool IsActive();
    // Redraws the name button's text from the own farm name, shortened with "..." to fit.
    static void SetPlayerName();

    void HidePanel();
    void ClickSound();
    void ClickMusic();
    void ClickChangName();
    void ClickLanguage();
    void ClickChinese();
    void ClickEnglish();
    void ClickLanguageClose();
    // Draws the name, the switches and the language.
    void SetInfo();
    // The language text and mark from the device key "Language"; any other stored value
    // leaves the text empty and the marks as they are.
    void SetLanguage();

private:
    SceneObject* Node(std::string_view path) const;
    void ShowPanel();
    void Bind();
    void HideObj();
    void ChooseLanguage(std::string_view language);
    static void SetSwitch(SceneObject* button, bool on);

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    ObjectRef m_content, m_sound, m_music, m_name, m_languageButton, m_languagePanel;
};
