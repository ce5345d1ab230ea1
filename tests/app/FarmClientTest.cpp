// The executable: it starts, runs the loop, and ends cleanly on its own or on a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef FARM_CLIENT_PATH

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's stdout
};

Child Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), FARM_CLIENT_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads the child's output until `text` shows up or the output ends.
bool WaitForOutput(const Child& c, const std::string& text, std::string& seen) {
    char buf[512];
    while (seen.find(text) == std::string::npos) {
        const ssize_t n = read(c.out, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

int ExitCode(const Child& c) {
    int status = 0;
    if (waitpid(c.pid, &status, 0) != c.pid) return -1;
    close(c.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string TempData() {
    return (std::filesystem::temp_directory_path() / ("farm-client-test-" + std::to_string(getpid()))).string();
}

}  // namespace

TEST(FarmClient, EndsCleanlyOnSigtermAndSigint) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        Child c = Spawn({"--data", TempData(), "--language", "English", "--debug"});
        ASSERT_GT(c.pid, 0);
        std::string seen;
        ASSERT_TRUE(WaitForOutput(c, "farm-client: running", seen)) << seen;
        kill(c.pid, sig);
        EXPECT_TRUE(WaitForOutput(c, "stopped by signal", seen)) << seen;
        EXPECT_EQ(ExitCode(c), 0);
    }
    std::filesystem::remove_all(TempData());
}

TEST(FarmClient, EndsAfterTheGivenTimeAndRejectsBadOptions) {
    Child c = Spawn({"--seconds", "0.1", "--data", TempData()});
    std::string seen;
    EXPECT_TRUE(WaitForOutput(c, "time is up", seen)) << seen;
    EXPECT_EQ(ExitCode(c), 0);
    Child bad = Spawn({"--seconds", "-1"});
    EXPECT_NE(ExitCode(bad), 0);
    std::filesystem::remove_all(TempData());
}

#endif
