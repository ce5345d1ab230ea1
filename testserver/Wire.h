#pragma once
// The frame on the game socket, for the loopback server: 4-byte big-endian length N (2 + payload
// length), 16-bit big-endian message id, payload.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TestServer {

std::string EncodeFrame(std::uint16_t id, std::string_view payload);

// Incremental reader: feed the bytes as they come, take whole frames out.
class FrameReader {
public:
    struct Frame {
        std::uint16_t id;
        std::string payload;
    };
    // Answers false once the stream is broken (a length below 2 or above the limit).
    bool Feed(const char* data, std::size_t size, std::vector<Frame>& out);
    bool Failed() const { return m_failed; }

private:
    std::string m_pending;
    bool m_failed = false;
};

}  // namespace TestServer
