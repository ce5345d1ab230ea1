#pragma once
// The game connection: one TCP socket to the game server, framed as in MessageBuffer.h, run
// on standalone asio and pumped by the host loop in its Socket phase (the asio context is
// polled there, it never runs a thread of its own).
//
// Timing contract:
// - Every frame and every connection event is delivered on the main thread, from the pump,
//   one at a time and in arrival order; never from inside Connect, Send or Close.
// - The outcome of a Connect ("11" or "12") comes on a later pass of the host loop than the
//   pass the call was made in.
//
// Connection events are broadcast on the EventHub with one argument, a std::string saying why
// (for the log):
//   "11"  connected
//   "12"  lost by an error: refused, unreachable, reset, a bad frame length, a failed write
//   "13"  closed by the peer
//
// One connection at a time: Connect drops the current connection or attempt first, and
// nothing more is heard of it, neither events nor frames. Close does the same without
// connecting again.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/MessageBuffer.h"

namespace SocketService {

inline constexpr std::string_view kEventConnected = "11";
inline constexpr std::string_view kEventException = "12";
inline constexpr std::string_view kEventDisconnect = "13";

// Where every received frame goes: its message id and a buffer holding its payload. The
// buffer belongs to the service and is reused for the next frame: read it during the call.
// The sink may send, close or connect again; after a close or connect no further frame of the
// old connection is delivered.
using FrameSink = std::function<void(std::uint16_t id, MessageBuffer& payload)>;
void SetFrameSink(FrameSink sink);

// The game server: a host name or an IP address, and a port.
void SetAddress(std::string host, std::uint16_t port);
const std::string& Host();
std::uint16_t Port();

// Connects to the address set. Raises "11" or "12" on a later pass.
void Connect();
void Connect(std::string host, std::uint16_t port);

// Sends one message: its id and payload, or a MessageBuffer holding the id (16-bit) then the
// payload. Returns false, with a warning in the log, when the message is dropped: while not
// connected, or when it does not fit in a frame.
bool Send(std::uint16_t id, std::string_view payload);
bool Send(const MessageBuffer& message);

// Drops the connection or the attempt; no event is raised for it.
void Close();

// Connected: from the "11" event until the connection ends (an event, Close or Connect).
bool IsConnected();
// A Connect whose outcome has not been raised yet.
bool IsConnecting();

// Tests: drops the connection, the sink and the settings and unregisters the pump.
void Reset();

}  // namespace SocketService
