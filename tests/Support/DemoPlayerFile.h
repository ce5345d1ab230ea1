#pragma once
// Test helpers for runs against the loopback server: a file's text, and the demo player of the
// assets tree at another level written as a fixture file for the server (`--fixture`).
#include <google/protobuf/util/json_util.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "User/PlayerFixture.h"

namespace testsupport {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The path of the written file ("" when the demo player does not load); `tag` keeps the files
// of different tests apart. The caller removes it.
inline std::string DemoPlayerAtLevel(int level, const std::string& tag) {
    auto player = PlayerFixture::LoadDemoPlayer(FARM_SOURCE_DIR "/assets");
    if (!player) return {};
    player->mutable_base()->set_level(level);
    std::string json;
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    (void)google::protobuf::util::MessageToJsonString(*player, &json, options);
    const std::string path = std::filesystem::temp_directory_path() /
                             ("farm-" + tag + "-level" + std::to_string(level) + "-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << json;
    return path;
}

}  // namespace testsupport
