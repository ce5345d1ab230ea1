/*
 * Builds and parses length-prefixed messages. On the way out, Append frames an id and payload,
 * while AppendBody adds only the length to a body that already starts with its id. On the way in,
 * bytes enter FrameReader by Feed, or by Prepare followed by Commit, and Next is called until it
 * gives nothing. Popped payloads are views into the reader's buffer, so use or copy them before
 * taking in more bytes.
 */
#include "platform/MessageBuffer.h"

#include <cstring>

namespace {

void PutU16(char* p, std::uint16_t v) {
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v & 0xff);
}

void PutU32(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>((v >> 16) & 0xff);
    p[2] = static_cast<char>((v >> 8) & 0xff);
    p[3] = static_cast<char>(v & 0xff);
}

std::uint16_t GetU16(const char* p) {
    // Read as unsigned: a plain char of 0x80 or above may be negative and would spoil the other
    // bits.
    auto b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint32_t GetU32(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    // Widened before shifting, because 0x80 shifted by 24 would not fit a signed int.
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

}  // namespace

// --- MessageFrame ----------------------------------------------------------------------------

namespace MessageFrame {

bool Append(std::string& out, std::uint16_t id, std::string_view payload) {
    if (payload.size() > kMaxPayload) return false;
    char head[kLengthSize + kIdSize];
    // N counts the id but not itself: payload "abc" gives N = 5 and a frame of 9 bytes.
    PutU32(head, static_cast<std::uint32_t>(kIdSize + payload.size()));
    PutU16(head + kLengthSize, id);
    out.append(head, sizeof head);
    out.append(payload);
    return true;
}

bool AppendBody(std::string& out, std::string_view body) {
    if (body.size() < kIdSize || body.size() > kMaxLength) return false;
    char head[kLengthSize];
    PutU32(head, static_cast<std::uint32_t>(body.size()));
    out.append(head, sizeof head);
    out.append(body);
    return true;
}

std::string Encode(std::uint16_t id, std::string_view payload) {
    std::string out;
    if (payload.size() <= kMaxPayload) out.reserve(kLengthSize + kIdSize + payload.size());
    Append(out, id, payload);
    return out;
}

}  // namespace MessageFrame

// --- MessageBuffer ---------------------------------------------------------------------------

void MessageBuffer::WriteShort(std::uint16_t value) {
    char b[2];
    PutU16(b, value);
    m_bytes.append(b, 2);
}

void MessageBuffer::WriteBytes(std::string_view bytes) { m_bytes.append(bytes); }

std::optional<std::uint16_t> MessageBuffer::ReadShort() {
    // A lone last byte is not consumed and stays for ReadBytes.
    if (Remaining() < 2) return std::nullopt;
    std::uint16_t v = GetU16(m_bytes.data() + m_read);
    m_read += 2;
    return v;
}

std::string_view MessageBuffer::ReadBytes() {
    // A view into m_bytes, not a copy: a later write, Assign or Clear may invalidate it.
    std::string_view rest(m_bytes.data() + m_read, m_bytes.size() - m_read);
    m_read = m_bytes.size();
    return rest;
}

void MessageBuffer::Assign(std::string_view bytes) {
    m_bytes.assign(bytes.data(), bytes.size());
    m_read = 0;
}

void MessageBuffer::Clear() {
    m_bytes.clear();
    m_read = 0;
}

// --- FrameReader -----------------------------------------------------------------------------

FrameReader::FrameReader(std::uint32_t maxLength) : m_maxLength(maxLength) {}

void FrameReader::MakeRoom(std::size_t size) {
    if (m_begin == m_end) m_begin = m_end = 0;
    if (m_buf.size() - m_end >= size) return;
    // Move the unread tail to the front before growing.
    if (m_begin > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
        if (m_buf.size() - m_end >= size) return;
    }
    // Doubles from at least 4096, or takes the exact need if larger: 4096 unread bytes plus 10000
    // gives 14096, not 8192.
    std::size_t want = m_end + size;
    std::size_t grown = m_buf.size() < 4096 ? 4096 : m_buf.size() * 2;
    m_buf.resize(want > grown ? want : grown);
}

void FrameReader::Feed(const void* data, std::size_t size) {
    if (Failed() || size == 0) return;
    MakeRoom(size);
    std::memcpy(m_buf.data() + m_end, data, size);
    m_end += size;
}

char* FrameReader::Prepare(std::size_t size) {
    MakeRoom(size);
    return m_buf.data() + m_end;
}

void FrameReader::Commit(std::size_t size) {
    // Prepare still gives room after an error, so a receive can finish, but its bytes are
    // discarded here.
    if (Failed()) return;
    if (size > m_buf.size() - m_end) size = m_buf.size() - m_end;
    m_end += size;
}

std::optional<FrameReader::Frame> FrameReader::Next() {
    if (Failed()) return std::nullopt;
    std::size_t avail = m_end - m_begin;
    if (avail < MessageFrame::kLengthSize) return std::nullopt;
    const char* p = m_buf.data() + m_begin;
    std::uint32_t n = GetU32(p);
    // The length is checked as soon as it is in, before the body has arrived.
    if (n < MessageFrame::kIdSize || n > m_maxLength) {
        m_error = n < MessageFrame::kIdSize ? Error::LengthTooSmall : Error::LengthTooLarge;
        m_badLength = n;
        return std::nullopt;
    }
    // avail is at least 4 here, so the difference cannot wrap. With N = 5, 8 buffered bytes must
    // wait; 9 give a frame with 3 payload bytes.
    if (avail - MessageFrame::kLengthSize < n) return std::nullopt;
    Frame f;
    f.id = GetU16(p + MessageFrame::kLengthSize);
    f.payload = std::string_view(p + MessageFrame::kLengthSize + MessageFrame::kIdSize, n - MessageFrame::kIdSize);
    // Only the offset moves, so payload views popped earlier survive further Next calls.
    m_begin += MessageFrame::kLengthSize + n;
    return f;
}

// Drops unread bytes too, but keeps the storage and the length limit.
void FrameReader::Reset() {
    m_begin = m_end = 0;
    m_error = Error::None;
    m_badLength = 0;
}
