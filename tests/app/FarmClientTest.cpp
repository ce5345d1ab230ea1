// The executable as a new user runs it: farm-client against farm-testserver on loopback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <filesystem>

#include "Support/ChildProcess.h"
#include "Support/TestServerProcess.h"

namespace {

// Runs the client to its end and answers what it printed on standard output.
std::string RunClient(const TestServerProcess& server, const std::string& pass, const std::string& dataDir) {
    std::vector<std::string> args = {FARM_CLIENT_PATH, "--login", server.LoginUrl(), "--account", "demo", "--debug",
                                     "--seconds", "2", "--data", dataDir, "--assets", FARM_SOURCE_DIR "/assets"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"FARM_LOGIN_PASS=" + pass, "HOME=" + dataDir};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::string text;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return text;
}

}  // namespace

TEST(FarmClient, ReachesTheDemoFarmAndPrintsItsStatus) {
    TestServerProcess server("a-fresh-secret");
    ASSERT_TRUE(server.Ready());
    char tmpl[] = "/tmp/farm-client-XXXXXX";
    const std::string dataDir = mkdtemp(tmpl);
    const std::string out = RunClient(server, "a-fresh-secret", dataDir);
    EXPECT_NE(out.find("[farm] Sunny Acres (uid 100001)  level 8"), std::string::npos) << out;
    // The farm built on screen, by kind (animals come with their kind).
    EXPECT_NE(out.find("fields 3 (crops 2)  pens 1 (animals 2)  workshops 2  trees 2  decorations 10  obstacles 2"),
              std::string::npos)
        << out;
    EXPECT_EQ(server.FramesWithId(201).size(), 1u);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

TEST(FarmClient, TheStatusLineSaysWhenTheClientIsOffline) {
    TestServerProcess server("a-fresh-secret");
    ASSERT_TRUE(server.Ready());
    char tmpl[] = "/tmp/farm-client-XXXXXX";
    const std::string dataDir = mkdtemp(tmpl);
    ChildProcess client({FARM_CLIENT_PATH, "--login", server.LoginUrl(), "--account", "demo", "--debug", "--seconds", "30",
                         "--data", dataDir, "--assets", FARM_SOURCE_DIR "/assets"},
                        {"FARM_LOGIN_PASS=a-fresh-secret"});
    ASSERT_TRUE(client.WaitFor("[farm] Sunny Acres", 20)) << client.Output();
    EXPECT_EQ(client.Output().find("offline"), std::string::npos);
    server.Control("refuse?on=1");
    server.Control("drop");
    EXPECT_TRUE(client.WaitFor("  (offline: reconnect dialog open)", 10)) << client.Output();
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(10), 0);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

namespace {

// The client built with AddressSanitizer: this build's own when it is one, else the sanitizer
// preset's beside it; empty when there is none.
std::string SanitizedClient() {
#ifdef __SANITIZE_ADDRESS__  // gcc: -fsanitize=address
    return FARM_CLIENT_PATH;
#else
    const std::filesystem::path asan = std::filesystem::path(FARM_SOURCE_DIR) / "build" / "asan" / "farm-client";
    return std::filesystem::exists(asan) ? asan.string() : std::string();
#endif
}

}  // namespace

// Screens opened (the order board first, whose page subscribes to the order events) and the
// client ended by its time and by SIGTERM: it exits with 0 and the sanitizer finds nothing
// alive past main (no page, subscription or pooled object destroyed after the event hub).
TEST(FarmClient, EndsCleanlyAfterItsScreensWereOpened) {
    const std::string client = SanitizedClient();
    if (client.empty()) GTEST_SKIP() << "no sanitizer build of farm-client (scripts/build.sh asan farm-client)";
    const std::vector<std::string> screens = {"OrderBoard", "RoadsideStallWindow", "TelephoneBoothWindow",
                                              "StorageWindow", "PlayerInfoWindow"};
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "--seconds");
        TestServerProcess server("a-fresh-secret");
        ASSERT_TRUE(server.Ready());
        char tmpl[] = "/tmp/farm-client-XXXXXX";
        const std::string dataDir = mkdtemp(tmpl);
        std::vector<std::string> args = {client, "--login", server.LoginUrl(), "--account", "demo", "--debug",
                                         "--seconds", bySignal ? "90" : "30", "--data", dataDir,
                                         "--assets", FARM_SOURCE_DIR "/assets"};
        for (const auto& s : screens) args.insert(args.end(), {"--open", s});
        ChildProcess run(args, {"FARM_LOGIN_PASS=a-fresh-secret", "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"});
        ASSERT_TRUE(run.Started());
        EXPECT_TRUE(run.WaitFor("farm-client: screen " + screens.back() + " open", 28)) << run.Output();
        if (bySignal) run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(60), 0) << run.Output();
        EXPECT_EQ(run.Output().find("AddressSanitizer"), std::string::npos) << run.Output();
        EXPECT_EQ(run.Output().find("LeakSanitizer"), std::string::npos) << run.Output();
        EXPECT_NE(run.Output().find(bySignal ? "stopped by signal" : "time is up"), std::string::npos) << run.Output();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
}
