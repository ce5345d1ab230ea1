#pragma once
// A blocking game-socket client for tests of the loopback server: connect to 127.0.0.1, send
// framed messages, wait for the next frame with a real-time limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/MessageBuffer.h"

class RawGameClient {
public:
    struct Frame {
        std::uint16_t id = 0;
        std::string payload;
    };

    explicit RawGameClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawGameClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Connected() const { return m_fd >= 0; }

    template <class Msg>
    void Send(std::uint16_t id, const Msg& msg) {
        SendBytes(MessageFrame::Encode(id, msg.SerializeAsString()));
    }
    void SendBytes(const std::string& bytes) {
        if (m_fd >= 0) (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // The next frame, or nothing after `seconds` or when the server closed the connection.
    std::optional<Frame> Next(double seconds = 3.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            if (auto f = m_reader.Next()) return Frame{f->id, std::string(f->payload)};
            if (m_fd < 0 || m_closed) return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[8192];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) {
                m_closed = true;
                continue;
            }
            m_reader.Feed(buf, static_cast<std::size_t>(n));
        }
    }
    // True once the server has closed the connection (waits up to `seconds` for it).
    bool ClosedByPeer(double seconds = 3.0) {
        while (!m_closed && Next(seconds)) {}
        return m_closed;
    }

private:
    int m_fd = -1;
    bool m_closed = false;
    FrameReader m_reader;
};
