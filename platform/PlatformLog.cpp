/*
 * Turns each message into one printable line and passes it to spdlog, to a list in memory, or to
 * both. Write escapes the text before either use, so the console and the captured copy show the
 * same line and both Contains overloads search the escaped form. The echo switch, the capture
 * switch and the list are state of the whole process.
 */
#include "platform/PlatformLog.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace PlatformLog {
namespace {
bool m_capturing = false;
bool m_echo = true;
std::vector<Line> m_lines;

// Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed, and so count
// as below 0x20.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }
}  // namespace

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (!IsControl(c)) {
            out += c;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                const auto b = static_cast<unsigned char>(c);
                out += "\\x";
                // High half first: 0x1b gives 1, then b.
                out += kHex[b >> 4];
                out += kHex[b & 0xf];
            }
        }
    }
    return out;
}

void Write(Level level, std::string_view raw) {
    const bool clean = std::none_of(raw.begin(), raw.end(), IsControl);
    std::string escaped;
    if (!clean) escaped = Escape(raw);
    const std::string_view text = clean ? raw : std::string_view(escaped);
    if (m_echo) {
        switch (level) {
            // The text is an argument, not the format string, so braces in it print as they are.
            case Level::Info: spdlog::info("{}", text); break;
            case Level::Warn: spdlog::warn("{}", text); break;
            case Level::Error: spdlog::error("{}", text); break;
        }
    }
    if (m_capturing) m_lines.push_back({level, std::string(text)});
}

void StartCapture() { m_capturing = true; }
void StopCapture() { m_capturing = false; }
const std::vector<Line>& Captured() { return m_lines; }
void ClearCaptured() { m_lines.clear(); }
void SetEcho(bool on) { m_echo = on; }

bool Contains(std::string_view text) {
    for (const auto& l : m_lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

bool Contains(Level level, std::string_view text) {
    for (const auto& l : m_lines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace PlatformLog
