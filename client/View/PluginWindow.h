#pragma once
// The developer grant panel: each button grants or removes fixed amounts of currencies or
// goods at once. It sends the add request (1) or the remove request (2) with the materials
// text "id|amount;..." and applies the same change to the own backpack (never below 0), then
// redraws the button's HUD counter; no reply is awaited. A large experience grant levels up as
// any experience gain does, which shows the level panel.
//
// It exists only in a developer build: the page is known only when the client runs with
// --debug or --editor; otherwise showing it logs a warning and shows nothing. The server must
// refuse these requests for ordinary accounts: the panel is a tool, not a right. While open it
// counts once in the farm scene's pop-up counter.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "PluginWindow", layer PopUp; nodes
// under "Content": "CloseButton", "AddBtns/<grant>" and "ClearBtns/<grant>" (see Grants).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "View/MainMenu.h"
#include "platform/SceneGraph.h"

class PluginWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "PluginWindow";

    struct Entry {
        std::int64_t itemId = 0;
        std::int64_t amount = 0;
    };
    struct Grant {
        std::string_view button;  // path under "Content"
        bool add = true;          // false: the remove request, subtracting
        std::vector<Entry> entries;
        TopbarCounter counter;
    };
    // The panel's buttons, in the order of the prefab.
    static std::span<const Grant> Grants();
    // The materials text of a grant: "id|amount" per entry, joined by ";".
    static std::string MaterialsText(const Grant& grant);

    PluginWindow();
    static std::unique_ptr<PluginWindow> New();
    static PluginWindow* Instance();
    // Registers the page in a developer build (--debug or --editor); in any other build the
    // name shows nothing and logs a warning.
    static void Register();

    // The show callback (the HUD passes page data false, which is not read).
    static void LoadFinish(UIPage& page);
    void ClickGrant(const Grant& grant);
    void HidePanel();

private:
    void ShowPanel();
    void HideObj();

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    ObjectRef m_content;
};
