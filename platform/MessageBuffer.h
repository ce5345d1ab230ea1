#pragma once
// Messages on the game connection, the same in both directions:
//
//   4 bytes  N, big-endian: the length of what follows (2 + payload length)
//   2 bytes  message id, big-endian
//   N-2      payload (a serialized message; empty for a message with no field set)
//
// N below 2 or above MessageFrame::kMaxLength (4 MiB) is a protocol error.
//
// MessageBuffer is the bytes of one message: an outgoing one is written as its id (a 16-bit
// value) followed by its payload bytes; an incoming one holds the payload, read back with
// ReadBytes. FrameReader cuts a received byte stream into frames; MessageFrame::Append writes
// them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MessageFrame {

inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kIdSize = 2;
// Largest N (id and payload); a whole player record fits many times over.
inline constexpr std::uint32_t kMaxLength = 4u * 1024u * 1024u;
inline constexpr std::size_t kMaxPayload = kMaxLength - kIdSize;

// Appends one frame to `out`. Refuses (appends nothing, returns false) a payload above
// kMaxPayload.
bool Append(std::string& out, std::uint16_t id, std::string_view payload);
// Appends one frame whose body is the id and payload as written into a MessageBuffer. Refuses
// a body shorter than the id or longer than kMaxLength.
bool AppendBody(std::string& out, std::string_view body);
// One frame as bytes (empty when refused).
std::string Encode(std::uint16_t id, std::string_view payload);

}  // namespace MessageFrame

class MessageBuffer {
public:
    MessageBuffer() = default;
    explicit MessageBuffer(std::string bytes) : m_bytes(std::move(bytes)) {}

    // Writing appends at the end.
    void WriteShort(std::uint16_t value);  // big-endian
    void WriteBytes(std::string_view bytes);

    // Reading advances from the start. ReadShort gives nothing when fewer than 2 bytes remain.
    std::optional<std::uint16_t> ReadShort();
    // Everything from the read position to the end.
    std::string_view ReadBytes();

    std::string_view Bytes() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Remaining() const { return m_bytes.size() - m_read; }

    // Replaces the contents (the storage is reused) and rewinds.
    void Assign(std::string_view bytes);
    void Clear();

private:
    std::string m_bytes;
    std::size_t m_read = 0;
};

// Incremental frame reader: feed it bytes as they arrive, pop whole frames. It keeps one
// growing buffer, consumes by offset and moves the unread tail to the front only when it
// needs room, so a steady stream costs no allocation per frame, let alone per byte.
//
// A bad length puts the reader into a sticky error state: Next gives nothing and Feed is
// ignored until Reset.
class FrameReader {
public:
    enum class Error { None, LengthTooSmall, LengthTooLarge };

    struct Frame {
        std::uint16_t id = 0;
        std::string_view payload;  // valid until the next Feed, Prepare or Reset
    };

    explicit FrameReader(std::uint32_t maxLength = MessageFrame::kMaxLength);

    void Feed(const void* data, std::size_t size);
    void Feed(std::string_view bytes) { Feed(bytes.data(), bytes.size()); }

    // For receiving straight into the reader: room for up to `size` bytes, then Commit with
    // the number actually written.
    char* Prepare(std::size_t size);
    void Commit(std::size_t size);

    // The next whole frame, or nothing when more bytes are needed or the stream is broken.
    std::optional<Frame> Next();

    Error error() const { return m_error; }
    bool Failed() const { return m_error != Error::None; }
    // The length of the frame that broke the stream (for the log).
    std::uint32_t BadLength() const { return m_badLength; }
    // Bytes received and not yet popped.
    std::size_t Buffered() const { return m_end - m_begin; }

    void Reset();

private:
    void MakeRoom(std::size_t size);

    std::vector<char> m_buf;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::uint32_t m_maxLength;
    std::uint32_t m_badLength = 0;
    Error m_error = Error::None;
};
