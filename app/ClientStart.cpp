#include "ClientStart.h"

#include <filesystem>

#include "Controller/ThirdPluginCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "FarmStatus.h"
#include "Logic/Game.h"
#include "Logic/Network.h"
#include "Utils/CommonUtils.h"
#include "View/LoginWindow.h"
#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/HttpClient.h"
#include "platform/PlatformLog.h"
#include "platform/PrefsStore.h"
#include "platform/SceneGraph.h"
#include "platform/SocketService.h"
#include "platform/TouchManager.h"
#include "platform/ThirdPluginMgr.h"

namespace {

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

// Why the client cannot start with these folders, or "" when it can: the assets must hold the
// pool list that starts the tables, and the data folder must take the key-value store.
std::string CannotStart(const AppEnvironment::Settings& env) {
    if (!std::filesystem::is_directory(std::filesystem::path(env.assetsDir) / "BundleData") ||
        !AssetLoader::Exists(AssetLoader::AssetKind::Text, "data_common", "pool_list"))
        return "no game assets in \"" + env.assetsDir + "\" (expected BundleData/ with data_common/pool_list)";
    if (!PrefsStore::OpenDefault()) return "cannot keep the user data in \"" + env.dataDir + "\"";
    return {};
}

}  // namespace

bool StartClient(const ClientOptions& options) {
    // ---- client start-up ------------------------------------------------------------------
    const auto& env = AppEnvironment::Get();
    AssetLoader::SetRoot(env.assetsDir);
    AssetLoader::SetDebug(env.isDebug);
    if (const std::string why = CannotStart(env); !why.empty()) {
        PlatformLog::Write(PlatformLog::Level::Error, "farm-client: cannot start: " + why);
        return false;
    }
    // The phone services: the sign-in answers with the configured account; the credential it
    // hands over comes from the environment (FARM_LOGIN_PASS), never from the command line.
    ThirdPluginMgr::M_Instance().Configure({options.accountId, {}});
    ThirdPluginCtrl::Install();
    if (options.loginUrl.empty())
        PlatformLog::Write(PlatformLog::Level::Warn, "farm-client: no --login endpoint; the verification will fail");
    LoginWindow::SetLoginEndpoint(options.loginUrl);
    // The host tells the press guard when a UI button goes down and is released.
    TouchManager::SetUIButtonNotices(CommonUtils::UIButtonDown, CommonUtils::UIButtonUp);
    Network::Start();
    Main();
    Game::OnInitOK();
    // ----------------------------------------------------------------------------------------
    FarmStatus::Start();
    return true;
}

void StopClient() {
    LogPages();
    VeltClient::getInstance().CancelAll();
    SocketService::Close();
    PrefsStore::Close();
    Game::OnQuit();  // nothing of the game outlives main
}
