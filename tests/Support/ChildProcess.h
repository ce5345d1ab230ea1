#pragma once
// Runs a program of the build (or a script) as a child process, without a shell: its arguments
// go as they are, so paths with spaces need no quoting. Standard output and error are read
// together from one pipe; the test waits for a text to appear or for the exit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // `env` entries ("NAME=value") are added to (or replace those of) this process's environment.
    // With `ownGroup` the child leads a process group of its own, so a signal can reach its children.
    ChildProcess(std::vector<std::string> args, const std::vector<std::string>& env = {}, bool ownGroup = false) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            std::string_view entry(*e);
            bool replaced = false;
            for (const auto& mine : env)
                if (entry.substr(0, entry.find('=') + 1) == std::string_view(mine).substr(0, mine.find('=') + 1))
                    replaced = true;
            if (!replaced) environment.emplace_back(entry);
        }
        for (const auto& mine : env) environment.push_back(mine);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, out[1], 2);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        if (ownGroup) {
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attr, 0);
        }
        if (posix_spawn(&m_pid, argv[0], &fa, &attr, argv.data(), envp.data()) != 0) m_pid = 0;
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        m_out = out[0];
        fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    }
    ~ChildProcess() {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    const std::string& Output() const { return m_text; }

    // Reads until `text` has appeared in the output (true) or the time is up or the output ended.
    bool WaitFor(const std::string& text, double seconds) {
        const auto end = Deadline(seconds);
        while (m_text.find(text) == std::string::npos) {
            if (!ReadSome(end)) return m_text.find(text) != std::string::npos;
        }
        return true;
    }
    // The exit code (128 + the signal when a signal ended it), or nothing when it still runs
    // after `seconds`.
    std::optional<int> Wait(double seconds) {
        const auto end = Deadline(seconds);
        while (!m_status) {
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (r < 0 || std::chrono::steady_clock::now() >= end) return std::nullopt;
            ReadSome(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
        }
        while (ReadSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) {
        }
        return m_status;
    }
    void Signal(int sig, bool group = false) {
        if (m_pid > 0 && !m_status) kill(group ? -m_pid : m_pid, sig);
    }

private:
    using Clock = std::chrono::steady_clock;
    static Clock::time_point Deadline(double seconds) {
        return Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    }
    // Reads what is there, waiting until `end` for something; false at the end of the output or
    // when nothing came in time.
    bool ReadSome(Clock::time_point end) {
        if (m_out < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<long>(0, left))) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) {
            if (n == 0) {
                close(m_out);
                m_out = -1;
            }
            return false;
        }
        m_text.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = 0;
    int m_out = -1;
    std::string m_text;
    std::optional<int> m_status;
};
