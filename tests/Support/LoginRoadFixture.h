#pragma once
// The whole client road against farm-testserver on loopback: the server runs as a child
// process, the client's frames run on the manual clock while the socket and HTTP exchanges
// happen for real; each pass of the loop is one frame of 1/30 s. LoginRoadFarmFixture goes on
// to the farm: signed in, and the demo farm built from the record the login brought.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/ThirdPluginCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Data/ErrorCode.h"
#include "Data/StringConfig.h"
#include "Logic/Game.h"
#include "Logic/Network.h"
#include "Support/FarmBuilder.h"
#include "Support/TestServerProcess.h"
#include "User/UserInfo.h"
#include "View/DialogPanel.h"
#include "View/LoginWindow.h"
#include "View/Toast.h"
#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/HttpClient.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SocketService.h"
#include "platform/ThirdPluginMgr.h"
#include "platform/TickService.h"
#include "platform/TweenService.h"

class LoginRoadFixture : public ::testing::Test {
protected:
    static constexpr const char* kCredential = "open-sesame";

    void SetUp() override { SetUpRoad(false); }

    void SetUpRoad(bool debug) {
        server = std::make_unique<TestServerProcess>(kCredential);
        ASSERT_TRUE(server->Ready());
        AppEnvironment::Settings env = AppEnvironment::Get();
        env.isDebug = debug;
        // The pages of the real assets tree, without its tables: the road runs on the small
        // text and error tables below, and no configuration chain replaces them meanwhile.
        char tmpl[] = "/tmp/farm-road-assets-XXXXXX";
        m_assets = mkdtemp(tmpl);
        std::filesystem::create_directories(m_assets + "/BundleData");
        std::filesystem::copy(FARM_SOURCE_DIR "/assets/BundleData/UIView", m_assets + "/BundleData/UIView",
                              std::filesystem::copy_options::recursive);
        env.assetsDir = m_assets;
        AppEnvironment::Set(env);
        AssetLoader::Reset();
        AssetLoader::SetRoot(env.assetsDir);
        AssetLoader::SetDebug(debug);
        PlatformLog::SetEcho(false);
        PlatformLog::StartCapture();
        StringConfig::LoadText(R"([
            {"strkey": "error_101", "chinese": "x", "english": "Wrong account or password"},
            {"strkey": "error_102", "chinese": "x", "english": "Please log in again"},
            {"strkey": "error_again_connect_title", "chinese": "x", "english": "Network"},
            {"strkey": "error_again_connect_content", "chinese": "x", "english": "Reconnect?"},
            {"strkey": "connecting", "chinese": "x", "english": "Connecting"},
            {"strkey": "loading", "chinese": "x", "english": "Loading"}])");
        ErrorCode::LoadText(R"([{"id": 101, "code": "error_101"}, {"id": 102, "code": "error_102"}])");
        ThirdPluginMgr::M_Instance().Reset();
        ThirdPluginMgr::M_Instance().Configure({"demo", kCredential});
        ThirdPluginCtrl::Install();
        LoginWindow::SetLoginEndpoint(server->LoginUrl());
        Game::SetConnector([](const Game::Endpoint& ep) {
            SocketService::Connect(ep.host, static_cast<std::uint16_t>(ep.port));
        });
        Network::Start();
    }

    void TearDown() override {
        LoginWindow::ResetForTests();
        Network::ResetForTests();
        SocketService::Reset();
        VeltClient::getInstance().CancelAll();
        ThirdPluginMgr::M_Instance().Reset();
        CoroutineRunner::Reset();
        UIRoot::Reset();
        SceneGraph::Reset();
        AssetLoader::Reset();
        UserInfo::Clear();
        TimerCtrl::Reset();
        StringConfig::Clear();
        ErrorCode::Clear();
        EventHub::Clear();
        HostLoop::Reset();
        PlatformLog::StopCapture();
        server.reset();
        std::error_code ec;
        if (!m_assets.empty()) std::filesystem::remove_all(m_assets, ec);
    }

    // The host's start: OnInitOK shows the login screen, which signs in.
    void StartClient() {
        Main();
        Game::OnInitOK();
    }

    // Runs frames until `done` holds or the real-time limit passes; true when it held.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 10.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            HostLoop::StepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Frames of the manual clock; the network gets a moment of real time per frame.
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) {
            HostLoop::StepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Keeps the clock still but lets real I/O happen for a while (answers arriving).
    void Settle(double realSeconds = 0.3) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    bool ReachLoading() {
        return RunUntil([] { return LoginWindow::CurrentPhase() == LoginWindow::Phase::Loading; });
    }
    bool ReachFarm() {
        return RunUntil([] { return LoginWindow::IsClose(); });
    }

    // The reconnect dialog as the player sees it: open, with its one button; confirmed by a click.
    static DialogPanel* Dialog() { return UIPage::FindPage<DialogPanel>("DialogPanel"); }
    bool DialogUp() {
        return RunUntil([] { return Dialog() && Dialog()->IsDialogOpen(); });
    }
    bool ConfirmDialog() {
        if (!DialogUp()) return false;
        const auto* data = std::any_cast<DialogData>(&Dialog()->m_data);
        if (!data || data->type != 1) return false;
        Dialog()->ClickConfirm();
        return true;
    }
    static bool ToastShows(const std::string& text) {
        return UIPage::FindPage("Toast") != nullptr && Toast::BannerText() == text;
    }

    std::size_t Count(int id) const { return server->FramesWithId(id).size(); }

    std::unique_ptr<TestServerProcess> server;
    std::string m_assets;
};

// The road signed in to the farm, then the farm scene's part: the repository's pools and tables,
// the world map and its layers, and the farm built from the record the login brought.
class LoginRoadFarmFixture : public LoginRoadFixture {
protected:
    void SetUp() override {
        LoginRoadFixture::SetUp();
        StartClient();
        ASSERT_TRUE(ReachFarm());
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        FarmBuilder::SetUpScene(FarmBuilder::DemoSceneNodes());
        FarmBuilder::Build(*UserInfo::GetFarmData());
    }
    void TearDown() override {
        ModelCtrl::Reset();
        TweenService::Reset();
        PoolCtrl::Reset();
        DataCtrl::Reset();
        LoginRoadFixture::TearDown();
    }
};
