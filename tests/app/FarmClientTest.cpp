// The executable as a new user runs it: farm-client against farm-testserver on loopback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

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
