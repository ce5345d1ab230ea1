#pragma once
// The device key-value store: strings and integers under text keys, kept in one SQLite file.
//
// The file is "prefs.db" in the data folder (AppEnvironment's dataDir, made when missing),
// opened on first use, or any file given to Open. When the file given to Open cannot be
// opened, reads give their fallbacks and writes fail until the next Open, OpenDefault or
// Close: they never go to the default file instead. Each write is its own transaction with a
// full sync, so it is on disk when the call returns; a write that fails (a read-only or
// locked file, a full disk) changes nothing, keeps the earlier value and returns false.
// A key holds one kind: GetString of an integer key (or GetInt of a text key) gives the
// fallback. Failures are logged with the file's path; nothing throws.
#include <cstdint>
#include <string>
#include <string_view>

namespace PrefsStore {

constexpr const char* kFileName = "prefs.db";
constexpr int kBusyTimeoutMs = 2000;

// Opens (creating when missing) the store at `path`, closing any open one first.
// busyTimeoutMs: how long a write waits for a lock held by another connection.
bool Open(const std::string& path, int busyTimeoutMs = kBusyTimeoutMs);
// Opens "prefs.db" in AppEnvironment's dataDir unless a store is open already.
bool OpenDefault();
bool IsOpen();
const std::string& Path();
void Close();

std::string GetString(std::string_view key, std::string_view fallback = {});
bool SetString(std::string_view key, std::string_view value);
std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0);
bool SetInt(std::string_view key, std::int64_t value);
bool HasKey(std::string_view key);
// True when the key is gone afterwards (also when it was never there).
bool DeleteKey(std::string_view key);

}  // namespace PrefsStore
