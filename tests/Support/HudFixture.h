#pragma once
// The HUD over the repository's assets: the demo tables and pools, the English texts, the
// sounds, an own record (uid 1001, level 5: 1000 gold, 50 diamonds, 30 experience, 3 eggs), the
// interface toast page and the HUD shown, and the client connected to a recording peer, so
// that the requests the HUD sends can be read back.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Support/PopupFixture.h"
#include "Support/RecordingPeer.h"
#include "User/UserData.h"
#include "User/UserInfo.h"

class SceneObject;

class HudFixture : public PopupFixture {
protected:
    static constexpr std::int64_t kOwnUid = 1001;

    void SetUp() override;
    void TearDown() override;

    // The farm on screen becomes the owner's (a visit), or the own farm again; then the HUD
    // draws it, as the farm-load reply does.
    static void Visit(const UserBase& owner);
    static void GoHome();
    // The farm scene page shown over the HUD (its set-up builds the own farm); false when it
    // did not come up.
    static bool ShowFarmScene();
    // Sets a guide stage in the own record (no request).
    static void SetGuide(TutorialIndex stage, std::int64_t step);
    // A farm record entry of config `id` anchored at (x, y), with its server id.
    static std::unique_ptr<PlacedBuilding> Placed(std::int64_t objId, std::int64_t id, int x, int y,
                                                  std::int64_t buildtime = 0);

    // A node of the HUD by path under its root, and its text ("<no text>" without one).
    static SceneObject* Hud(std::string_view path);
    static std::string HudText(std::string_view path);
    static std::string ToastText();  // the interface toast's text, "" while it is hidden

    // The frames the peer has received with that id, after waiting a moment for them.
    std::vector<RecordingPeer::Frame> Sent(std::uint16_t id);
    // Forgets what the peer has received so far (Sent then counts from here).
    void ForgetSent();

    std::unique_ptr<RecordingPeer> peer;
    std::size_t m_seen = 0;
    // The own level the HUD is shown at (a derived fixture sets it in its constructor).
    std::int64_t ownLevel = 5;
};
