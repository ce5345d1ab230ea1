/*
 * Turns messages into length-prefixed frames and cuts a byte stream back into them. FrameReader
 * keeps an incomplete tail between calls, so a frame may arrive in any number of pieces.
 */
#include "Wire.h"

namespace TestServer {

namespace {
constexpr std::uint32_t kMaxFrame = 4u << 20;
}

std::string EncodeFrame(std::uint16_t id, std::string_view payload) {
    // The length counts the id but not itself: a payload of 3 bytes gives 5 and a frame of 9
    // bytes.
    const std::uint32_t n = static_cast<std::uint32_t>(payload.size() + 2);
    std::string out;
    out.reserve(n + 4);
    out.push_back(static_cast<char>(n >> 24));
    out.push_back(static_cast<char>(n >> 16));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n));
    out.push_back(static_cast<char>(id >> 8));
    out.push_back(static_cast<char>(id));
    out.append(payload);
    return out;
}

bool FrameReader::Feed(const char* data, std::size_t size, std::vector<Frame>& out) {
    if (m_failed) return false;
    m_pending.append(data, size);
    std::size_t pos = 0;
    while (m_pending.size() - pos >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(m_pending.data() + pos);
        const std::uint32_t n = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
        // Below 2 there is no room for the id, and `n - 2` further down would wrap around. After a
        // bad length the next frame's start is unknown, so the failure is final.
        if (n < 2 || n > kMaxFrame) {
            m_failed = true;
            m_pending.clear();
            return false;
        }
        if (m_pending.size() - pos - 4 < n) break;
        const std::uint16_t id = static_cast<std::uint16_t>((p[4] << 8) | p[5]);
        out.push_back({id, m_pending.substr(pos + 6, n - 2)});
        pos += 4 + n;
    }
    m_pending.erase(0, pos);
    return true;
}

}  // namespace TestServer
