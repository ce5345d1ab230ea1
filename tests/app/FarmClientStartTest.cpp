// farm-client on the sample assets: the start-up steps in order and the login page on screen,
// and the start refused, with one clear line, when the client cannot run as asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "Support/ChildProcess.h"

#ifdef FARM_CLIENT_PATH

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, with a space in its name as a user's folders may have.
fs::path TempDir(const char* what) {
    // The process id keeps two runs of the test program at the same time out of each other's
    // folder, and the removal clears what an earlier process with the same id may have left
    // behind.
    const fs::path dir = fs::temp_directory_path() / (std::string("farm client ") + what + " " + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(FarmClientStart, LogsTheStartUpStepsInOrderAndShowsTheLoginPage) {
    const fs::path data = TempDir("start");
    for (const char* mode : {"", "--debug"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args = {FARM_CLIENT_PATH, "--seconds", "1", "--assets", FARM_SOURCE_DIR "/assets",
                                         "--data", data.string()};
        // The first mode is an empty string, so its first character is the terminator and no
        // argument is added; passing it on would hand the client an empty argument.
        if (*mode) args.emplace_back(mode);
        ChildProcess client(args);
        ASSERT_TRUE(client.Started());
        EXPECT_EQ(client.Wait(30), 0);
        const std::string& out = client.Output();
        // Each search starts where the last step was found, so a step logged too early counts as
        // missing. A step that is not found leaves the position alone, and the later ones are
        // still checked against the last good place.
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
    fs::remove_all(data);
}

// Each of these would otherwise run on (for good with --seconds 0) and end as a success.
TEST(FarmClientStart, RefusesToStartWithOneClearLine) {
    const fs::path dir = TempDir("refused");
    // A plain file where the data folder should be: no folder can be made at that path, which is
    // what the --data case needs.
    std::ofstream(dir / "a file") << "not a folder";
    struct Case {
        std::vector<std::string> args;
        std::string env;
        std::string line;
    } cases[] = {
        {{"--assets", (dir / "no assets").string()}, "", "farm-client: cannot start: no game assets in"},
        {{"--assets", dir.string()}, "", "farm-client: cannot start: no game assets in"},
        {{"--data", (dir / "a file").string()}, "", "farm-client: cannot start: cannot keep the user data in"},
        {{}, "FARM_DEBUG=maybe", "farm-client: FARM_DEBUG must be 1/0, true/false, yes/no or on/off, not \"maybe\""},
        {{"--seconds", "nan"}, "", "not a finite number: nan"},
        {{"--seconds", "-inf"}, "", "not a finite number"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {FARM_CLIENT_PATH};
        // Tells whether the case sets an option itself. The options it leaves out get working
        // values below, so each run has just one thing wrong with it.
        auto given = [&](const char* option) { return std::find(c.args.begin(), c.args.end(), option) != c.args.end(); };
        // With no time limit, a client that starts after all is still running when the wait ends,
        // so it cannot pass for a quick refusal.
        if (!given("--seconds")) args.insert(args.end(), {"--seconds", "0"});
        if (!given("--assets")) args.insert(args.end(), {"--assets", FARM_SOURCE_DIR "/assets"});
        if (!given("--data")) args.insert(args.end(), {"--data", (dir / "data").string()});
        args.insert(args.end(), c.args.begin(), c.args.end());
        ChildProcess client(args, c.env.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.env});
        const auto code = client.Wait(15);
        SCOPED_TRACE(client.Output());
        // Without an exit code the client outlived the 15 seconds; the test has to stop here
        // because the next line reads the code.
        ASSERT_TRUE(code.has_value()) << c.line << ": still running";
        EXPECT_NE(*code, 0) << c.line;
        EXPECT_NE(client.Output().find(c.line), std::string::npos) << c.line;
        EXPECT_EQ(client.Output().find("farm-client: running"), std::string::npos) << c.line;
    }
    fs::remove_all(dir);
}

// The account name carries a line feed, a carriage return and a terminal escape sequence. Printed
// raw, it would start a line of its own that looks like a real error, or wipe one on a terminal.
TEST(FarmClientStart, OutsideTextCannotForgeLogLines) {
    const fs::path data = TempDir("forged");
    ChildProcess client({FARM_CLIENT_PATH, "--seconds", "1", "--debug", "--assets", FARM_SOURCE_DIR "/assets", "--data",
                         data.string(), "--login", "http://127.0.0.1:9/login", "--account",
                         "demo\n[error] farm-client: forged\r\x1b[2K"});
    EXPECT_EQ(client.Wait(30), 0);
    const std::string& out = client.Output();
    // The doubled backslashes match the escapes as visible text: a backslash and an n, not a line
    // feed.
    EXPECT_NE(out.find("demo\\n[error] farm-client: forged\\r\\x1b[2K"), std::string::npos) << out;
    EXPECT_EQ(out.find("\n[error] farm-client: forged"), std::string::npos) << out;
    fs::remove_all(data);
}

}  // namespace

#endif
