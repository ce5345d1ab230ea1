#pragma once
// A test fixture over the demo data set: a fresh copy as the asset root, empty tables, no
// stored language and a device language chosen by the test.
#include <gtest/gtest.h>

#include "Controller/DataCtrl.h"
#include "Data/DemoData.h"
#include "Data/StringConfig.h"
#include "Utils/TextUtils.h"
#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/PrefsStore.h"

class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = DemoData::MakeRoot();
        HostLoop::Reset();
        AssetLoader::Reset();
        AssetLoader::SetRoot(root.string());
        DataCtrl::Reset();
        TextUtils::Reset();
        ASSERT_TRUE(PrefsStore::Open((root / "prefs.db").string()));
        StringConfig::WriteStoredLanguage("");
        StringConfig::SettStringValue(StringConfig::English);
        SetDeviceLanguage("English");
        PlatformLog::StartCapture();
    }
    void TearDown() override {
        PlatformLog::StopCapture();
        PlatformLog::ClearCaptured();
        DataCtrl::Reset();
        AssetLoader::Reset();
        PrefsStore::Close();
        HostLoop::Reset();
        std::filesystem::remove_all(root);
    }
    static void SetDeviceLanguage(const std::string& lang) {
        auto s = AppEnvironment::Get();
        s.deviceLanguage = lang;
        AppEnvironment::Set(s);
    }
    std::filesystem::path DataFile(const char* bundle, const char* name) const {
        return root / "BundleData" / bundle / (std::string(name) + ".json");
    }
    // Loads the whole chain at once (debug mode).
    void LoadAllNow() {
        AssetLoader::SetDebug(true);
        DataCtrl::InitAllDataInfo();
        AssetLoader::SetDebug(false);
    }

    std::filesystem::path root;
};
