#pragma once
// A throw-away assets tree for tests: files written under a fresh temporary "BundleData/",
// the asset loader pointed at it, and every module state the shell keeps started afresh.
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

class AssetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes <root>/BundleData/<relPath> (parent folders created).
    void WriteAsset(std::string_view relPath, std::string_view contents);
    // A prefab with a root rectangle and optional children JSON (comma-separated nodes).
    void WritePrefab(std::string_view relPath, std::string_view rootName, std::string_view childrenJson = "");

    std::filesystem::path m_root;
};
