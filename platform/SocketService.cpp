#include "platform/SocketService.h"

#include <asio.hpp>

#include <memory>
#include <optional>
#include <utility>

#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

namespace SocketService {
namespace {

using asio::ip::tcp;

constexpr std::size_t kReadChunk = 64 * 1024;

enum class State { Idle, Connecting, Connected };

// Declared first so that it outlives the socket and resolver below.
asio::io_context m_io;

std::unique_ptr<tcp::socket> m_socket;
std::unique_ptr<tcp::resolver> m_resolver;
State m_state = State::Idle;
// Every Connect and Close starts a new generation; completions of an older one are ignored.
std::uint64_t m_generation = 0;
std::uint64_t m_connectPass = 0;
// How the connect attempt ended, once it has; raised no earlier than the next pass.
std::optional<std::string> m_connectError;
bool m_connectDone = false;

std::string m_host;
std::uint16_t m_port = 0;
FrameSink m_sink;

FrameReader m_reader;
MessageBuffer m_inbox;
std::string m_outQueue;   // frames waiting for the write in flight
std::string m_outFlight;  // frames being written
bool m_writing = false;

HostLoop::PumpId m_pump = 0;
bool m_pumpAdded = false;

void Warn(std::string_view text) { PlatformLog::Write(PlatformLog::Level::Warn, text); }
void Info(std::string_view text) { PlatformLog::Write(PlatformLog::Level::Info, text); }

void DropConnection() {
    ++m_generation;
    if (m_resolver) m_resolver->cancel();
    if (m_socket) {
        asio::error_code ignored;
        m_socket->shutdown(tcp::socket::shutdown_both, ignored);
        m_socket->close(ignored);
    }
    // Fresh objects: any handler still queued for the old ones only sees an old generation.
    m_socket.reset();
    m_resolver.reset();
    m_state = State::Idle;
    m_connectError.reset();
    m_connectDone = false;
    m_reader.Reset();
    m_outQueue.clear();
    m_outFlight.clear();
    m_writing = false;
}

// Ends the connection and tells the listeners why.
void Lose(std::string_view event, std::string reason) {
    DropConnection();
    Info("socket " + std::string(event) + ": " + reason);
    EventHub::Broadcast(event, {std::move(reason)});
}

void StartRead();

void StartWrite() {
    if (m_writing || m_outQueue.empty() || !m_socket) return;
    m_outFlight.swap(m_outQueue);
    m_outQueue.clear();
    m_writing = true;
    std::uint64_t gen = m_generation;
    asio::async_write(*m_socket, asio::buffer(m_outFlight), [gen](const asio::error_code& ec, std::size_t) {
        if (gen != m_generation) return;
        m_writing = false;
        m_outFlight.clear();
        if (ec) {
            Lose(kEventException, "write failed: " + ec.message());
            return;
        }
        StartWrite();
    });
}

void OnRead(std::uint64_t gen, const asio::error_code& ec, std::size_t n) {
    if (gen != m_generation) return;
    if (ec) {
        if (ec == asio::error::eof) {
            if (m_reader.Buffered() > 0) Warn("socket closed by the peer inside a frame");
            Lose(kEventDisconnect, "closed by the peer");
        } else {
            Lose(kEventException, "read failed: " + ec.message());
        }
        return;
    }
    m_reader.Commit(n);
    while (auto frame = m_reader.Next()) {
        m_inbox.Assign(frame->payload);
        // A copy: the sink may replace itself.
        if (auto sink = m_sink) sink(frame->id, m_inbox);
        // The sink closed or reconnected: nothing more of this connection.
        if (gen != m_generation) return;
    }
    if (m_reader.Failed()) {
        Lose(kEventException, "bad frame length " + std::to_string(m_reader.BadLength()));
        return;
    }
    StartRead();
}

void StartRead() {
    std::uint64_t gen = m_generation;
    char* room = m_reader.Prepare(kReadChunk);
    m_socket->async_read_some(asio::buffer(room, kReadChunk),
                              [gen](const asio::error_code& ec, std::size_t n) { OnRead(gen, ec, n); });
}

void Pump(double) {
    m_io.poll();
    if (m_io.stopped()) m_io.restart();
    // A connect outcome is raised on a later pass than the call, however fast it came.
    if (m_state == State::Connecting && m_connectDone && HostLoop::Frame() > m_connectPass) {
        if (m_connectError) {
            Lose(kEventException, *m_connectError);
            return;
        }
        m_state = State::Connected;
        m_connectDone = false;
        Info("socket connected to " + m_host + ":" + std::to_string(m_port));
        std::uint64_t gen = m_generation;
        EventHub::Broadcast(kEventConnected, {std::string("connected")});
        if (gen != m_generation) return;  // a listener closed or reconnected
        StartRead();
        StartWrite();
    }
}

void EnsurePump() {
    // Registered again at every connect: the loop may have been reset in between.
    if (m_pumpAdded) HostLoop::RemovePump(m_pump);
    m_pump = HostLoop::AddPump(HostLoop::Phase::Socket, Pump);
    m_pumpAdded = true;
}

void ConnectDone(std::uint64_t gen, std::optional<std::string> error) {
    if (gen != m_generation) return;
    m_connectDone = true;
    m_connectError = std::move(error);
    if (!m_connectError) {
        asio::error_code ignored;
        m_socket->set_option(tcp::no_delay(true), ignored);
    }
}

}  // namespace

void SetFrameSink(FrameSink sink) { m_sink = std::move(sink); }

void SetAddress(std::string host, std::uint16_t port) {
    m_host = std::move(host);
    m_port = port;
}

const std::string& Host() { return m_host; }
std::uint16_t Port() { return m_port; }

void Connect(std::string host, std::uint16_t port) {
    SetAddress(std::move(host), port);
    Connect();
}

void Connect() {
    DropConnection();
    EnsurePump();
    m_state = State::Connecting;
    m_connectPass = HostLoop::Frame();
    std::uint64_t gen = m_generation;
    m_socket = std::make_unique<tcp::socket>(m_io);

    if (m_host.empty() || m_port == 0) {
        ConnectDone(gen, "no server address set");
        return;
    }
    asio::error_code ec;
    asio::ip::address ip = asio::ip::make_address(m_host, ec);
    if (!ec) {
        m_socket->async_connect(tcp::endpoint(ip, m_port), [gen](const asio::error_code& e) {
            ConnectDone(gen, e ? std::optional<std::string>("connect failed: " + e.message()) : std::nullopt);
        });
        return;
    }
    // A host name: resolved by asio, then every address tried in turn.
    m_resolver = std::make_unique<tcp::resolver>(m_io);
    m_resolver->async_resolve(
        m_host, std::to_string(m_port), [gen](const asio::error_code& e, const tcp::resolver::results_type& results) {
            if (gen != m_generation) return;
            if (e) {
                ConnectDone(gen, "cannot resolve the server: " + e.message());
                return;
            }
            asio::async_connect(*m_socket, results, [gen](const asio::error_code& ce, const tcp::endpoint&) {
                ConnectDone(gen, ce ? std::optional<std::string>("connect failed: " + ce.message()) : std::nullopt);
            });
        });
}

bool Send(std::uint16_t id, std::string_view payload) {
    if (m_state != State::Connected) {
        Warn("socket not connected: message " + std::to_string(id) + " dropped");
        return false;
    }
    if (!MessageFrame::Append(m_outQueue, id, payload)) {
        Warn("message " + std::to_string(id) + " too long for a frame: dropped");
        return false;
    }
    StartWrite();
    return true;
}

bool Send(const MessageBuffer& message) {
    std::string_view body = message.Bytes();
    if (body.size() < MessageFrame::kIdSize) {
        Warn("message without an id: dropped");
        return false;
    }
    auto id = static_cast<std::uint16_t>((static_cast<unsigned char>(body[0]) << 8) | static_cast<unsigned char>(body[1]));
    return Send(id, body.substr(MessageFrame::kIdSize));
}

void Close() { DropConnection(); }

bool IsConnected() { return m_state == State::Connected; }
bool IsConnecting() { return m_state == State::Connecting; }

void Reset() {
    DropConnection();
    // Let the aborted handlers of the dropped objects run and go.
    m_io.poll();
    m_io.restart();
    m_sink = nullptr;
    m_host.clear();
    m_port = 0;
    if (m_pumpAdded) HostLoop::RemovePump(m_pump);
    m_pumpAdded = false;
}

}  // namespace SocketService
