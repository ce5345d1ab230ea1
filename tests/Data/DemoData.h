#pragma once
// The demo data set as a test asset root: a copy of the repository's data documents in a
// fresh folder (so a test may break a copy), with a one-pool list when the assets lack one.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace DemoData {

inline std::filesystem::path SourceBundleData() {
    return std::filesystem::path(FARM_SOURCE_DIR) / "assets" / "BundleData";
}

// A fresh assets root holding BundleData/{data_common,data_string,Font}.
inline std::filesystem::path MakeRoot() {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path root = fs::temp_directory_path() /
                    ("farm_demo_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                     std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "BundleData");
    for (const char* sub : {"data_common", "data_string", "Font"})
        fs::copy(SourceBundleData() / sub, root / "BundleData" / sub, fs::copy_options::recursive);
    fs::path pools = root / "BundleData" / "data_common" / "pool_list.json";
    if (!fs::exists(pools)) std::ofstream(pools) << R"([{"poolname": "BuildingPool", "tablename": ""}])";
    return root;
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

}  // namespace DemoData
