// Fuzzes the frame reader: the input is a byte stream from the server. It is read three ways
// (all at once, in chunks whose sizes come from the input, and by a plain reference loop) and
// the three must agree on every frame and on whether the stream broke. Every frame's payload
// is also parsed as the message of its id, as the client's handlers would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Common/MessageTable.h"
#include "platform/MessageBuffer.h"

namespace {

struct Out {
    std::vector<std::pair<std::uint16_t, std::string>> frames;
    bool failed = false;
};

void Check(bool ok) {
    if (!ok) std::abort();
}

void Drain(FrameReader& r, Out& out) {
    while (auto f = r.Next()) {
        Check(f->payload.size() <= MessageFrame::kMaxPayload);
        out.frames.emplace_back(f->id, std::string(f->payload));
    }
    out.failed = r.Failed();
}

Out Reference(std::string_view s) {
    Out out;
    std::size_t p = 0;
    while (s.size() - p >= 4) {
        auto b = reinterpret_cast<const unsigned char*>(s.data() + p);
        std::uint32_t n = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
        if (n < 2 || n > MessageFrame::kMaxLength) {
            out.failed = true;
            break;
        }
        if (s.size() - p - 4 < n) break;
        out.frames.emplace_back(static_cast<std::uint16_t>((b[4] << 8) | b[5]), std::string(s.substr(p + 6, n - 2)));
        p += 4 + n;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // First byte: the chunk pattern; the rest: the stream.
    const unsigned pattern = data[0];
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    FrameReader whole;
    Out a;
    whole.Feed(stream);
    Drain(whole, a);

    FrameReader chunked;
    Out b;
    std::size_t pos = 0, step = 0;
    while (pos < stream.size()) {
        std::size_t len = 1 + ((pattern >> (step++ % 8)) & 1 ? (pos * 7 + step) % 97 : (pos + step) % 5);
        if (len > stream.size() - pos) len = stream.size() - pos;
        if (step % 2) {
            chunked.Feed(stream.substr(pos, len));
        } else {
            char* room = chunked.Prepare(len + 8);
            std::copy(stream.begin() + pos, stream.begin() + pos + len, room);
            chunked.Commit(len);
        }
        pos += len;
        Drain(chunked, b);
    }
    Drain(chunked, b);

    Out c = Reference(stream);
    Check(a.frames == b.frames && a.frames == c.frames);
    Check(a.failed == b.failed && a.failed == c.failed);

    for (const auto& [id, payload] : a.frames) (void)MessageTable::ParseMessage(id, payload);
    return 0;
}
