#pragma once
// The host's log: lines at information, warning and error level, written through spdlog.
// Tests can capture the lines instead of (or besides) printing them.
#include <string>
#include <string_view>
#include <vector>

namespace PlatformLog {

enum class Level { Info, Warn, Error };

struct Line {
    Level level;
    std::string text;
};

void Write(Level level, std::string_view text);

// Capture: every line written from now on is also kept, until StopCapture.
void StartCapture();
void StopCapture();
const std::vector<Line>& Captured();
// True when a captured line of the given level (or any level) contains the text.
bool Contains(std::string_view text);
bool Contains(Level level, std::string_view text);
void ClearCaptured();

// Printing to the console can be turned off (tests that expect many error lines).
void SetEcho(bool on);

}  // namespace PlatformLog
