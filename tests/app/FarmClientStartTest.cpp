// farm-client on the sample assets: the start-up steps in order and the login page on screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#ifdef FARM_CLIENT_PATH

namespace {

std::string RunClient(const std::string& args) {
    std::string out;
    FILE* p = popen((std::string(FARM_CLIENT_PATH) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return out;
    std::array<char, 512> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    pclose(p);
    return out;
}

TEST(FarmClientStart, LogsTheStartUpStepsInOrderAndShowsTheLoginPage) {
    const auto data = std::filesystem::temp_directory_path() / ("farm-client-start-" + std::to_string(getpid()));
    for (const char* mode : {"", "--debug"}) {
        SCOPED_TRACE(mode);
        const std::string out = RunClient(std::string("--seconds 1 --assets ") + FARM_SOURCE_DIR "/assets --data " +
                                    data.string() + " " + mode);
        std::size_t previous = 0;
        for (const char* step : {"Main: client start", "PoolCtrl: loading the pool root", "pool root ready",
                                 "pool list loaded", "starting the configuration tables", "time is up"}) {
            const std::size_t at = out.find(step, previous);
            EXPECT_NE(at, std::string::npos) << step << "\n" << out;
            if (at != std::string::npos) previous = at;
        }
        EXPECT_NE(out.find("Game.UILoadFinish Init UI:LoginWindow"), std::string::npos) << out;
        EXPECT_NE(out.find("page LoginWindow at UIRoot/UICamera/PopUpRoot/LoginWindow active"), std::string::npos)
            << out;
    }
    std::filesystem::remove_all(data);
}

}  // namespace

#endif
