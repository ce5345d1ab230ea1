#include "platform/PlatformLog.h"

#include <spdlog/spdlog.h>

namespace PlatformLog {
namespace {
bool m_capturing = false;
bool m_echo = true;
std::vector<Line> m_lines;
}  // namespace

void Write(Level level, std::string_view text) {
    if (m_echo) {
        switch (level) {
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
