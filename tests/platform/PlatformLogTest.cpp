/*
 * Checks that control bytes are written as visible escapes while UTF-8 passes through, so that one
 * write stays one captured entry.
 */
#include "platform/PlatformLog.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformLog, ALineIsOneLineWhateverItsTextHolds) {
    EXPECT_EQ(PlatformLog::Escape("plain text \xe5\x9d\x8f"), "plain text \xe5\x9d\x8f");
    // The length 14 counts the NUL and the e behind it.
    EXPECT_EQ(PlatformLog::Escape(std::string("a\nb\rc\td\x1b[2K\x7f\0e", 14)), "a\\nb\\rc\\td\\x1b[2K\\x7f\\x00e");
    PlatformLog::SetEcho(false);
    PlatformLog::StartCapture();
    PlatformLog::Write(PlatformLog::Level::Info, "account demo\n[error] forged");
    PlatformLog::StopCapture();
    ASSERT_EQ(PlatformLog::Captured().size(), 1u);
    EXPECT_EQ(PlatformLog::Captured().front().text, "account demo\\n[error] forged");
    PlatformLog::ClearCaptured();
}

}  // namespace
