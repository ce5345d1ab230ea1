#pragma once
// The host's log: lines at information, warning and error level, written through spdlog.
// Tests can capture the lines instead of (or besides) printing them.
//
// A line is one line: control characters in its text (a line break in an account name, an
// escape sequence in a server's text) are written escaped, as "\n", "\r", "\t" or "\x1b",
// so that outside text cannot forge or hide log lines.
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

// The text with its control characters (below 0x20, and 0x7f) written as escapes; every other
// byte as it is.
std::string Escape(std::string_view text);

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
