#pragma once
// Player records written as readable JSON (the demo farm the loopback server hands out, test
// records), turned into the wire record. Field names are those of the schema.
#include <optional>
#include <string>
#include <string_view>

#include "Common/farm_pb.h"

namespace PlayerFixture {

// The file of the demo player under the assets folder.
inline constexpr std::string_view kDemoPlayerFile = "fixtures/demo_player.json";

// Parses a JSON text into a player record. Nothing (and `error` set) for text that is no valid
// record; unknown fields are refused too, so a misspelt field never goes unnoticed.
std::optional<farm_pb::userdata> Parse(std::string_view json, std::string* error = nullptr);
// Reads and parses a file.
std::optional<farm_pb::userdata> Load(const std::string& path, std::string* error = nullptr);
// The demo player, from the assets folder of the settings (or the given folder).
std::optional<farm_pb::userdata> LoadDemoPlayer(std::string* error = nullptr);
std::optional<farm_pb::userdata> LoadDemoPlayer(const std::string& assetsDir, std::string* error = nullptr);

}  // namespace PlayerFixture
