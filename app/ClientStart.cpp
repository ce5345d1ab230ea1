#include "ClientStart.h"

#include <memory>

#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Logic/Game.h"
#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/PlatformLog.h"
#include "platform/PrefsStore.h"
#include "platform/SceneGraph.h"

namespace {

// Stands in for the login page until its screen module is built: the page with its layer and
// prefab, and no login road. The real LoginWindow module replaces it when OnInitOK loads it.
class LoginWindowPlaceholder : public UIPage {
public:
    LoginWindowPlaceholder()
        : UIPage("UIView/fullscreen", "loginwindow", "LoginWindow", UIType::PopUp, UIMode::DoNothing,
                 UICollider::None) {}
};

// One line per page shown, with where its root object sits and whether it is active.
void LogPages() {
    if (!UIRoot::IsBuilt()) return;
    for (const auto& [name, page] : UIRoot::Instance().allPages) {
        const SceneObject* obj = page->rootObject;
        std::string where = obj ? obj->Path() : std::string("(loading)");
        PlatformLog::Write(PlatformLog::Level::Info, "farm-client: page " + name + " at " + where +
                                                         (obj ? (obj->ActiveInHierarchy() ? " active" : " inactive") : ""));
    }
}

}  // namespace

bool StartClient(const ClientOptions& /*options*/) {
    // ---- client start-up ------------------------------------------------------------------
    const auto& env = AppEnvironment::Get();
    AssetLoader::SetRoot(env.assetsDir);
    AssetLoader::SetDebug(env.isDebug);
    if (!UIPage::IsClassKnown("LoginWindow"))
        UIPage::RegisterClass("LoginWindow", [] { return std::make_unique<LoginWindowPlaceholder>(); });
    Main();
    Game::OnInitOK();
    // ----------------------------------------------------------------------------------------
    return true;
}

void StopClient() {
    LogPages();
    PrefsStore::Close();
}
