#pragma once
// The player's profile (bundle "popup_common", layer PopUp), opened from the main house on the
// own farm. Two tabs under "Window/Tab": the info tab (icon, level, farm name, the rename entry,
// the icon picker and the play statistics) and the achievements tab (one cell per achievement
// family on a recycling grid, with its current level, progress or reward and the claim button).
// It opens on the achievements tab while a reward waits. Everything shown is the player's own
// record, never a visited farm's.
//
// While open it counts once in the farm scene's pop-up counter.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

struct AchievementNode;

class PlayerInfoWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "PlayerInfoWindow";
    static constexpr float kCellHeight = 158;  // the list scrolls to this times the family number
    PlayerInfoWindow();
    static std::unique_ptr<PlayerInfoWindow> New();
    static PlayerInfoWindow* Instance();

    static void LoadFinish(UIPage& page);
    // False before the page exists or while it is hidden.
    static bool IsActive();
    // The own farm name into the info tab (after an accepted rename).
    static void SetPlayerName();
    // The icon change `iconid` was accepted. Only the change this profile sent is applied: the
    // profile shows it, the picker closes and the own record stores it. The reply to any other
    // icon request (the one the record decoder sends for a player without an icon) changes
    // nothing.
    static void ChangPlayerIcon(std::int64_t iconid);

    void HidePanel();
    void TabItemClick(SceneObject& tab);
    void ClickOpenIcon();
    void ClickIconItem(SceneObject& row);
    void ClickDetermineIcon();
    void ClickCloseIcon();
    void ClickOpenRename();
    void GetAchieveReward(SceneObject& cell);
    static void GetAchieveItemPress(SceneObject& flag);
    static void GetAchieveItemRelease(SceneObject& flag);
    // The grid's fill callback: cell `index` (from 0) shows family index + 1.
    void UpdateCallback(SceneObject& grid, int index, SceneObject& cell);

    bool IsOpen() const { return m_count.Counted(); }

private:
    void OnShow();
    void Bind();
    void PlayerInfoSet();
    void LoadIconInfo();
    void SetIconInfo();
    void RefreshAchievement(SceneObject* cell = nullptr, std::optional<std::int64_t> family = std::nullopt);
    void SetItemInfo(SceneObject& cell, const std::vector<AchievementNode*>& nodes);
    void HideObj();
    void SelectTab(SceneObject* tab);

    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    bool m_bound = false;
    ObjectRef m_window, m_curTab, m_infoPanel, m_achievementPanel, m_playerIcon, m_level, m_name, m_unionName,
        m_statTemplate, m_iconWindow, m_iconTemplate, m_right, m_showIcon, m_determine, m_tip, m_completeProp,
        m_farmScore, m_itemList, m_gridContent, m_pick;
    std::vector<ObjectRef> m_tabs, m_statRows, m_iconRows;
    std::optional<std::int64_t> m_sentIcon;  // the icon the picker asked for, until its reply
};
