#pragma once
// The level pop-up (bundle "popup_common", layer PopUp), in two modes chosen by its page data:
// - level gained (true): the rewards of the level just reached (the level table's reward text
//   of the level before it) and the buildings it unlocks; the rewards, already credited, fly to
//   the top bar 2 s later, and every row that is not a currency is announced to the build shop;
// - preview (false): the experience bar and what the next level gives and unlocks.
// Closing it is one of the moments at which the new-player guide looks for its next step.
//
// While open it counts once in the farm scene's pop-up counter.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"
#include "platform/VectorMath.h"

class PlayerUpgrade : public UIPage {
public:
    static constexpr std::string_view kPageName = "PlayerUpgrade";
    static constexpr double kFlightDelay = 2;
    PlayerUpgrade();
    static std::unique_ptr<PlayerUpgrade> New();
    static PlayerUpgrade* Instance();

    // The show callback: page data true after a level gain, false for the preview.
    static void LoadFinish(UIPage& page);
    void HidePanel();
    void HideObj();
    static void ProductIconPress(SceneObject& row);
    static void ProductIconRelease(SceneObject& row);

    bool IsOpen() const { return m_count.Counted(); }
    std::int64_t ShownLevel() const { return m_level; }

    // One reward of a level-gained opening: what flies from where.
    struct Flight {
        std::int64_t itemId = 0;
        std::int64_t count = 0;
        Vec3 from;
    };

private:
    void OnShow();
    // Fills the rows; returns the rewards' flights of a level-gained opening.
    std::vector<Flight> SetUnLockItem(bool gained);

    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    bool m_bound = false;
    std::int64_t m_level = 0;
    ObjectRef m_content, m_expPanel, m_expNum, m_expLevel, m_expSlider, m_lockText, m_title, m_upgradeBg,
        m_upgradeTitle, m_template;
    std::vector<ObjectRef> m_rows;
};
