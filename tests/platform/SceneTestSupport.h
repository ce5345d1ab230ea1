#pragma once
// Shared set-up of the scene tests: a fresh scene, loop and asset loader over the test assets.
#include <gtest/gtest.h>

#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppEnvironment::Settings s;
        s.screenWidth = 1334;
        s.screenHeight = 750;
        AppEnvironment::Set(s);
        HostLoop::Reset();
        AssetLoader::Reset();
        AssetLoader::SetRoot(FARM_SOURCE_DIR "/tests/assets");
        SceneGraph::Reset();
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
    }
    void TearDown() override {
        PlatformLog::StopCapture();
        PlatformLog::SetEcho(true);
        SceneGraph::Reset();
        HostLoop::Reset();
    }

    // Loads a test prefab at once (debug road) and instantiates it.
    static SceneObject* Spawn(std::string_view path, SceneObject* parent = nullptr) {
        auto asset = AssetLoader::LoadLocal(AssetLoader::AssetKind::Prefab, path);
        return asset ? SceneGraph::Instantiate(*asset, parent) : nullptr;
    }
};
