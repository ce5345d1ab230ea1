/*
 * Turns JSON into a wire record in layers: the LoadDemoPlayer overloads build the path, Load reads
 * the file and Parse converts the text. A failure at any layer comes back as no value, with a
 * message only when the caller passed a string for it; on success that string is left untouched.
 */
#include "User/PlayerFixture.h"

#include <fstream>
#include <sstream>

#include <google/protobuf/util/json_util.h>

#include "platform/AppEnvironment.h"

namespace PlayerFixture {

std::optional<farm_pb::userdata> Parse(std::string_view json, std::string* error) {
    if (json.starts_with("\xEF\xBB\xBF")) json.remove_prefix(3);  // a byte-order mark is no part of the JSON
    farm_pb::userdata data;
    google::protobuf::util::JsonParseOptions options;
    options.ignore_unknown_fields = false;
    const auto status = google::protobuf::util::JsonStringToMessage(std::string(json), &data, options);
    if (!status.ok()) {
        if (error) *error = "not a player record: " + std::string(status.message());
        return std::nullopt;
    }
    return data;
}

std::optional<farm_pb::userdata> Load(const std::string& path, std::string* error) {
    // Binary mode hands the bytes to Parse as they are in the file, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    auto data = Parse(text.str(), &why);
    // Parse reports into a local string so that the path can be put in front of its message.
    if (!data && error) *error = path + ": " + why;
    return data;
}

std::optional<farm_pb::userdata> LoadDemoPlayer(const std::string& assetsDir, std::string* error) {
    return Load(assetsDir + "/" + std::string(kDemoPlayerFile), error);
}

std::optional<farm_pb::userdata> LoadDemoPlayer(std::string* error) {
    return LoadDemoPlayer(AppEnvironment::Get().assetsDir, error);
}

}  // namespace PlayerFixture
