/*
 * Forwards each text unchanged to PlatformLog::Write; the three functions differ only in the level
 * passed.
 */
#include "Common/functions.h"

#include "platform/PlatformLog.h"

void log(std::string_view text) { PlatformLog::Write(PlatformLog::Level::Info, text); }
void logWarn(std::string_view text) { PlatformLog::Write(PlatformLog::Level::Warn, text); }
void logError(std::string_view text) { PlatformLog::Write(PlatformLog::Level::Error, text); }
