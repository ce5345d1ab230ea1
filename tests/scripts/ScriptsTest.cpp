// The scripts as a user runs them, each from a copy of the tree whose folder name has a space:
// scripts/run.sh over the programs of this build (its build step stubbed out), scripts/fuzz.sh
// over a stand-in fuzz target.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "Support/ChildProcess.h"

#if defined(FARM_CLIENT_PATH) && defined(FARM_TESTSERVER_PATH)

namespace {

namespace fs = std::filesystem;

// Makes missing parent folders first. The temporary stream closes at the end of its statement, so
// the whole text is in the file before it is made executable and anything runs it.
void WriteScript(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
}

// A throw-away tree "<tmp>/farm scripts <pid>/" holding copies of the scripts under test.
class ScriptTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid keeps test processes that run at the same time out of each other's tree; a tree
        // left behind under a reused pid is cleared before the copy.
        root = fs::temp_directory_path() / ("farm scripts " + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "scripts");
        for (const char* script : {"run.sh", "fuzz.sh"})
            fs::copy_file(fs::path(FARM_SOURCE_DIR) / "scripts" / script, root / "scripts" / script);
        WriteScript(root / "scripts" / "build.sh", "#!/bin/sh\nexit 0\n");
        WriteScript(root / "scripts" / "setup.sh", "#!/bin/sh\nexit 0\n");
        fs::create_directory_symlink(fs::path(FARM_SOURCE_DIR) / "assets", root / "assets");
        fs::create_directories(root / "build" / "default");
        fs::create_symlink(FARM_CLIENT_PATH, root / "build" / "default" / "farm-client");
        fs::create_symlink(FARM_TESTSERVER_PATH, root / "build" / "default" / "farm-testserver");
    }
    void TearDown() override {
        // With an error_code a failed removal does not throw out of the teardown. The assets and
        // programs are symlinks, and remove_all deletes the links, not what they point to.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The script's full path goes in front as the program to run. Ask for ownGroup when a signal
    // is to reach the script and its children together without hitting the test itself.
    std::unique_ptr<ChildProcess> Run(const std::string& script, std::vector<std::string> args, bool ownGroup = false,
                                      std::vector<std::string> env = {}) {
        args.insert(args.begin(), (root / "scripts" / script).string());
        return std::make_unique<ChildProcess>(args, env, ownGroup);
    }

    fs::path root;
};

// The processes whose parent is `pid`.
std::set<pid_t> ChildrenOf(pid_t pid) {
    // Entries of /proc without a readable stat file, such as plain files or a process that ended
    // during the scan, are skipped.
    std::set<pid_t> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The command name stands in parentheses and may itself hold spaces or a ')', so fields
        // are counted from the last one: "42 (a) b) S 7" gives state S and parent 7.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        pid_t ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid)
            out.insert(static_cast<pid_t>(std::stol(e.path().filename().string())));
    }
    return out;
}

// A zombie counts as ended: it still has a stat file until its parent reaps it, but its state
// letter, two places after the last ')', is Z.
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST_F(ScriptTree, TwoRunsAtOnceEachUseTheirOwnServerAndSigtermEndsBothPrograms) {
    auto first = Run("run.sh", {"--debug", "--seconds", "60"});
    ASSERT_TRUE(first->WaitFor("[farm] Sunny Acres", 30)) << first->Output();
    auto second = Run("run.sh", {"--debug", "--seconds", "3"});
    EXPECT_EQ(second->Wait(30), 0) << second->Output();
    EXPECT_NE(second->Output().find("[farm] Sunny Acres"), std::string::npos) << second->Output();

    // Taken before the signal, because once run.sh is gone its orphans get another parent and
    // could no longer be found this way.
    const std::set<pid_t> programs = ChildrenOf(first->Pid());
    ASSERT_EQ(programs.size(), 2u) << "the server and the client";
    first->Signal(SIGTERM);
    ASSERT_TRUE(first->Wait(15).has_value());
    // Waits up to 100 times 50 ms, 5 s in all. The set holds exactly two pids here, so begin and
    // rbegin cover both.
    for (int i = 0; i < 100 && (Running(*programs.begin()) || Running(*programs.rbegin())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (pid_t p : programs) EXPECT_FALSE(Running(p)) << "pid " << p << " outlived run.sh";
}

TEST_F(ScriptTree, ARunWhoseServerCannotStartFails) {
    // The link has to go first: writing through it would overwrite the real server program of this
    // build.
    fs::remove(root / "build" / "default" / "farm-testserver");
    WriteScript(root / "build" / "default" / "farm-testserver", "#!/bin/sh\necho cannot listen >&2\nexit 2\n");
    auto run = Run("run.sh", {"--debug", "--seconds", "3"});
    const auto code = run->Wait(20);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_NE(run->Output().find("run.sh: the game server did not start"), std::string::npos) << run->Output();
    EXPECT_EQ(run->Output().find("farm-client: running"), std::string::npos) << run->Output();
}

TEST_F(ScriptTree, CtrlCDuringFuzzingIsAnInterruptNotAFailedTarget) {
    WriteScript(root / "fuzz" / "stand_in_fuzz.cpp", "");
    // libFuzzer ends on SIGINT with an exit code of its own.
    WriteScript(root / "build" / "fuzz" / "stand_in_fuzz",
                "#!/usr/bin/env bash\necho running\nsleep 30 &\ntrap 'kill $! 2>/dev/null; exit 72' INT\nwait $!\n");
    WriteScript(root / "bin" / "cmake", "#!/bin/sh\nexit 0\n");
    const char* path = std::getenv("PATH");
    // The stub folder leads PATH, so cmake resolves to the script that does nothing; the rest
    // stays so that bash and sleep are still found.
    auto fuzz = Run("fuzz.sh", {"5"}, true, {"PATH=" + (root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")});
    ASSERT_TRUE(fuzz->WaitFor("fuzz: stand_in_fuzz for 5s", 10)) << fuzz->Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fuzz->Signal(SIGINT, true);  // as the terminal sends it: to the whole foreground group
    const auto code = fuzz->Wait(10);
    ASSERT_TRUE(code.has_value()) << fuzz->Output();
    EXPECT_EQ(*code, 130) << fuzz->Output();
    EXPECT_NE(fuzz->Output().find("fuzz: interrupted during stand_in_fuzz"), std::string::npos) << fuzz->Output();
    EXPECT_EQ(fuzz->Output().find("failed"), std::string::npos) << fuzz->Output();
}

}  // namespace

#endif
