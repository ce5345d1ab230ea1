/*
 * The constructor makes a private directory, spawns the server with a port file in it and polls
 * that file until both port numbers are there or ten seconds have passed. Ready tells whether that
 * worked, and the login address and the control calls depend on it because they are built from the
 * HTTP port. Control posts one request and returns the reply text, which the frame queries parse
 * into records. The destructor ends the child before it deletes the directory.
 */
#pragma once
// Runs farm-testserver as a child process on ephemeral loopback ports for one test, and talks to
// its control endpoints with blocking HTTP calls (the test's own side, not the client's).
#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class TestServerProcess {
public:
    struct Frame {
        long seq = 0;
        long conn = 0;
        int id = 0;
        std::string name;
        std::string json;
    };

    // credential: what the server expects in `pass` (given through its environment).
    explicit TestServerProcess(const std::string& credential = "", std::vector<std::string> extra = {}) {
        char tmpl[] = "/tmp/farm-testserver-XXXXXX";
        m_dir = mkdtemp(tmpl);
        const std::string portFile = m_dir + "/ports";
        std::vector<std::string> args = {FARM_TESTSERVER_PATH, "--http-port", "0", "--game-port", "0",
                                         "--seconds", "120", "--port-file", portFile, "--quiet"};
        for (auto& e : extra) args.push_back(e);
        // The raw pointers are taken only once args is complete, since a later push_back could
        // move the strings they point into. The same holds for env and envp below.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        // An inherited FARM_LOGIN_PASS is left out, so the child sees just the one entry added
        // after the loop, whatever the developer's shell has set.
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("FARM_LOGIN_PASS=", 0) != 0) env.emplace_back(*e);
        env.push_back("FARM_LOGIN_PASS=" + credential);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // A failed spawn leaves the pid at 0, which skips the wait below, keeps Ready false and
        // gives the destructor no process to signal.
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) m_pid = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_pid && std::chrono::steady_clock::now() < end) {
            std::ifstream in(portFile);
            std::string http, game;
            if (in >> http >> game) {
                // Each word of the port file has five characters in front of its number, which are
                // cut off here. Both words must be readable first, otherwise the loop tries again
                // 10 ms later.
                m_httpPort = std::stoi(http.substr(5));
                m_gamePort = std::stoi(game.substr(5));
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~TestServerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            // Waiting reaps the child and makes sure it is gone before its directory is removed.
            waitpid(m_pid, &status, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TestServerProcess(const TestServerProcess&) = delete;
    TestServerProcess& operator=(const TestServerProcess&) = delete;

    bool Ready() const { return m_httpPort > 0 && m_gamePort > 0; }
    int HttpPort() const { return m_httpPort; }
    int GamePort() const { return m_gamePort; }
    std::string LoginUrl() const { return "http://127.0.0.1:" + std::to_string(m_httpPort) + "/login"; }

    // One control call, e.g. Control("verify?result=101"); answers the reply text.
    std::string Control(const std::string& what, const std::string& body = "") const {
        CURL* c = curl_easy_init();
        std::string out;
        const std::string url = "http://127.0.0.1:" + std::to_string(m_httpPort) + "/control/" + what;
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
        // The plus sign turns the lambda into the plain function pointer that curl's variadic call
        // needs. Returning less than s * n would make curl abort the transfer.
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(d, s * n);
            return s * n;
        });
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
        curl_easy_perform(c);
        curl_easy_cleanup(c);
        return out;
    }

    std::vector<Frame> Frames(long since = 0) const {
        std::vector<Frame> out;
        std::istringstream in(Control("frames?since=" + std::to_string(since)));
        std::string line;
        while (std::getline(in, line)) {
            Frame f;
            std::istringstream ls(line);
            std::string seq, conn, id;
            std::getline(ls, seq, '\t');
            std::getline(ls, conn, '\t');
            std::getline(ls, id, '\t');
            std::getline(ls, f.name, '\t');
            // The last field is read without a tab delimiter, so tabs inside the JSON stay part of
            // it.
            std::getline(ls, f.json);
            if (seq.empty()) continue;
            f.seq = std::stol(seq);
            f.conn = std::stol(conn);
            f.id = std::stoi(id);
            out.push_back(std::move(f));
        }
        return out;
    }
    std::vector<Frame> FramesWithId(int id) const {
        std::vector<Frame> out;
        for (auto& f : Frames())
            if (f.id == id) out.push_back(f);
        return out;
    }

private:
    std::string m_dir;
    pid_t m_pid = 0;
    int m_httpPort = 0;
    int m_gamePort = 0;
};
