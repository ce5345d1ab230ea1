/*
 * Gives a test its own temporary assets folder and lets it put files and prefabs there. SetUp
 * makes the folder and points the loader at it, and each write indexes it again so that the new
 * file is found. TearDown resets the shared state before it deletes the folder.
 */
#include "Support/AssetFixture.h"

#include <fstream>
#include <random>

#include "Controller/UIRoot.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace fs = std::filesystem;

void AssetFixture::SetUp() {
    std::random_device rd;
    m_root = fs::temp_directory_path() / ("farm-assets-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    fs::create_directories(m_root / "BundleData");
    AssetLoader::Reset();
    AssetLoader::SetRoot(m_root.string());
    PlatformLog::StartCapture();
}

void AssetFixture::TearDown() {
    UIRoot::Reset();
    SceneGraph::Reset();
    AssetLoader::Reset();
    PlatformLog::StopCapture();
    std::error_code ec;
    // With an error_code a failed delete is reported in ec instead of thrown, so a leftover folder
    // fails no test.
    fs::remove_all(m_root, ec);
}

void AssetFixture::WriteAsset(std::string_view relPath, std::string_view contents) {
    fs::path p = m_root / "BundleData" / std::string(relPath);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
    AssetLoader::SetRoot(m_root.string());  // re-index
}

void AssetFixture::WritePrefab(std::string_view relPath, std::string_view rootName, std::string_view childrenJson) {
    std::string json = R"({"name": ")" + std::string(rootName) +
                       R"(", "rect": {"anchoredPosition": [0, 0, 0], "size": [1334, 750]}, "children": [)" +
                       std::string(childrenJson) + "]}";
    WriteAsset(relPath, json);
}
