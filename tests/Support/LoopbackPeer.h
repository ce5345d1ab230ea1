#pragma once
// Test helper: a game-server stand-in on 127.0.0.1 with an ephemeral port, on its own asio
// context, polled from the host loop (Input phase), so tests stay on one thread.
//
// It keeps the last accepted connection, records every byte it receives, echoes them back
// when told to, and can send raw bytes or close its side.
#include <asio.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/HostLoop.h"

namespace testsupport {

class LoopbackPeer {
public:
    explicit LoopbackPeer(bool echo = true) : m_echo(echo), m_acceptor(m_io) {
        using asio::ip::tcp;
        tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
        m_acceptor.open(ep.protocol());
        m_acceptor.set_option(tcp::acceptor::reuse_address(true));
        m_acceptor.bind(ep);
        m_acceptor.listen();
        m_port = m_acceptor.local_endpoint().port();
        Accept();
        m_pump = HostLoop::AddPump(HostLoop::Phase::Input, [this](double) { Poll(); });
    }
    ~LoopbackPeer() {
        HostLoop::RemovePump(m_pump);
        asio::error_code ec;
        m_acceptor.close(ec);
        if (m_conn) m_conn->close(ec);
        m_io.poll();
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t port() const { return m_port; }
    int accepted() const { return m_accepted; }
    bool connected() const { return m_conn != nullptr; }
    const std::string& received() const { return m_received; }
    bool peerClosed() const { return m_peerClosed; }

    void SendRaw(std::string bytes) {
        m_out.push_back(std::move(bytes));
        if (m_out.size() == 1) WriteNext();
    }
    void CloseConnection() {
        asio::error_code ec;
        if (m_conn) {
            m_conn->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
            m_conn->close(ec);
        }
        m_conn.reset();
        m_out.clear();
    }
    void Poll() {
        m_io.poll();
        m_io.restart();
    }

private:
    void Accept() {
        m_acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket s) {
            if (ec) return;
            CloseConnection();
            m_conn = std::make_shared<asio::ip::tcp::socket>(std::move(s));
            m_conn->set_option(asio::ip::tcp::no_delay(true));
            ++m_accepted;
            m_peerClosed = false;
            Read(m_conn);
            Accept();
        });
    }
    void Read(std::shared_ptr<asio::ip::tcp::socket> conn) {
        conn->async_read_some(asio::buffer(m_chunk), [this, conn](const asio::error_code& ec, std::size_t n) {
            if (conn != m_conn) return;
            if (ec) {
                m_peerClosed = true;
                return;
            }
            std::string bytes(m_chunk.data(), n);
            m_received += bytes;
            if (m_echo) SendRaw(std::move(bytes));
            Read(conn);
        });
    }
    void WriteNext() {
        if (m_out.empty() || !m_conn) return;
        auto conn = m_conn;
        asio::async_write(*conn, asio::buffer(m_out.front()), [this, conn](const asio::error_code& ec, std::size_t) {
            if (conn != m_conn) return;
            if (ec) return;
            m_out.pop_front();
            WriteNext();
        });
    }

    bool m_echo;
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    std::shared_ptr<asio::ip::tcp::socket> m_conn;
    std::array<char, 64 * 1024> m_chunk{};
    std::string m_received;
    std::deque<std::string> m_out;
    std::uint16_t m_port = 0;
    int m_accepted = 0;
    bool m_peerClosed = false;
    HostLoop::PumpId m_pump = 0;
};

// Runs passes of the host loop until the condition holds. Bytes on loopback move inside the
// kernel, so this takes a handful of passes; the wall-clock bound only ends a broken test.
inline bool PumpUntil(const std::function<bool()>& done, double maxWallSeconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        HostLoop::StepFrames(1);
        std::this_thread::yield();
    }
    return true;
}

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
inline std::uint16_t ClosedPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    std::uint16_t port = a.local_endpoint().port();
    a.close();
    return port;
}

}  // namespace testsupport
