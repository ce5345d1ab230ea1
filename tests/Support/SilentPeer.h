/*
 * The constructor opens the listening socket, reads back the port the kernel chose and only then
 * starts a thread that polls the descriptors in a loop. That thread alone touches the client list
 * until the destructor has set the stop flag and joined it. The flag and the connection counter
 * are atomic because the test's thread uses them while the loop runs.
 */
#pragma once
// A loopback TCP peer for tests: listens on 127.0.0.1 at an ephemeral port, accepts
// connections, reads and discards what comes and answers nothing (a server that hangs).
// It runs on its own thread and stops when destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

class SilentPeer {
public:
    SilentPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Loop(); });
    }
    ~SilentPeer() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_clients) ::close(fd);
        ::close(m_listen);
    }
    int Port() const { return m_port; }
    int Accepted() const { return m_accepted; }

private:
    void Loop() {
        char buf[4096];
        while (!m_stop) {
            // The poll set is rebuilt on each pass, so a client accepted below is first read on
            // the next pass and the indexes of this one stay valid.
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (int fd : m_clients) fds.push_back({fd, POLLIN, 0});
            // The 20 ms timeout bounds how long the destructor waits for the loop to notice
            // m_stop.
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd >= 0) {
                    m_clients.push_back(fd);
                    ++m_accepted;
                }
            }
            for (std::size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents & POLLIN) (void)::read(fds[i].fd, buf, sizeof buf);
        }
    }
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::vector<int> m_clients;
    std::thread m_thread;
};
