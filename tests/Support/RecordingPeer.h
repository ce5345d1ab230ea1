#pragma once
// A loopback game-server peer for tests: listens on 127.0.0.1 at an ephemeral port, accepts
// connections and records every frame it receives; it answers nothing, so it also stands for
// a server that hangs. It runs on its own thread and stops when destroyed. `ConnectClient` and `WaitFrames` run the host loop
// (one frame at a time) while they wait, so the socket's pump does its work.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/HostLoop.h"
#include "platform/MessageBuffer.h"
#include "platform/SocketService.h"

class RecordingPeer {
public:
    struct Frame {
        std::uint16_t id = 0;
        std::string payload;
    };

    RecordingPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Loop(); });
    }
    ~RecordingPeer() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_clients) ::close(fd);
        ::close(m_listen);
    }
    int Port() const { return m_port; }

    // Connects the client's socket to this peer; false when it did not connect in time.
    bool ConnectClient(double seconds = 5.0) {
        SocketService::Connect("127.0.0.1", static_cast<std::uint16_t>(m_port));
        return PumpUntil([] { return SocketService::IsConnected(); }, seconds);
    }

    // The frames received so far, in order.
    std::vector<Frame> Frames() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    // Runs the loop until at least n frames have arrived; false on the time limit.
    bool WaitFrames(std::size_t n, double seconds = 5.0) {
        return PumpUntil([&] { return Frames().size() >= n; }, seconds);
    }

private:
    template <typename Pred>
    static bool PumpUntil(Pred done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            HostLoop::StepFrames(1);
            std::this_thread::yield();
        }
        return true;
    }

    void Loop() {
        char buf[8192];
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (int fd : m_clients) fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd >= 0) m_clients.push_back(fd);
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {  // closed by the client: stop polling it
                    ::close(fds[i].fd);
                    std::erase(m_clients, fds[i].fd);
                    continue;
                }
                m_reader.Feed(buf, static_cast<std::size_t>(n));
                while (auto f = m_reader.Next()) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_frames.push_back({f->id, std::string(f->payload)});
                }
            }
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_clients;
    FrameReader m_reader;
    std::mutex m_mutex;
    std::vector<Frame> m_frames;
    std::thread m_thread;
};
