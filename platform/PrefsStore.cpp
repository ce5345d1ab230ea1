/*
 * Reads and writes one SQLite table of keys and values through four statements that are prepared
 * when a file is opened and reused until it is closed. Each read or write first asks Ready, which
 * opens the default file if none is open, unless an explicit Open has failed. It then binds, steps
 * and resets its statement, so that the next call finds it free. The connection, its statements
 * and the path are shared by the whole process.
 */
#include "platform/PrefsStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "platform/AppEnvironment.h"
#include "platform/PlatformLog.h"

namespace PrefsStore {
namespace {

sqlite3* m_db = nullptr;
std::string m_path;
sqlite3_stmt* m_get = nullptr;
sqlite3_stmt* m_set = nullptr;
sqlite3_stmt* m_has = nullptr;
sqlite3_stmt* m_delete = nullptr;

// Adds SQLite's message for the latest failure while a connection exists, so it must run before
// CloseFile.
void Report(std::string_view what) {
    std::string text = "prefs store " + m_path + ": " + std::string(what);
    if (m_db) text += std::string(": ") + sqlite3_errmsg(m_db);
    PlatformLog::Write(PlatformLog::Level::Error, text);
}

bool Exec(const char* sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

bool Prepare(const char* sql, sqlite3_stmt** out) {
    // The persistent flag tells SQLite that the statement will be kept for a long time.
    return sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
}

// The transient flag makes SQLite copy the text, so the view need not outlive this call.
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
    // An empty view may have no data at all, which SQLite would bind as NULL: bind "" instead.
    sqlite3_bind_text64(st, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Runs a prepared statement that returns no rows, as one transaction.
bool RunWrite(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    // The reset ends the statement and lets go of its locks; the result was saved first because it
    // decides the return value.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

// Set when the file given to Open could not be opened: reads and writes then fail instead of
// going to the default file, until the next Open, OpenDefault or Close.
bool m_openFailed = false;

// A failed default open leaves m_openFailed false, so the next read or write tries again.
bool Ready() { return m_db || (!m_openFailed && OpenDefault()); }

void CloseFile() {
    // Statements go before the connection: sqlite3_close refuses to close while any is left.
    // Finalizing a null one does nothing, so a half-opened store can be closed too.
    for (sqlite3_stmt** st : {&m_get, &m_set, &m_has, &m_delete}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

bool OpenFile(const std::string& path, int busyTimeoutMs) {
    CloseFile();
    // Set before the attempt, so that Path and the log name the file even when it cannot be
    // opened.
    m_path = path;
    // NOMUTEX leaves out the connection's own lock, so two threads must not use the store at the
    // same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        Report("cannot open");
        // SQLite usually gives a handle even when opening fails, and it has to be closed as well.
        CloseFile();
        return false;
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // The default rollback journal with a full sync: a write returns once it is on disk, and
    // an interrupted one is rolled back on the next open.
    if (!Exec("PRAGMA synchronous=FULL") ||
        !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value)") ||
        !Prepare("SELECT value FROM prefs WHERE key = ?1", &m_get) ||
        !Prepare("INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                 &m_set) ||
        !Prepare("SELECT 1 FROM prefs WHERE key = ?1", &m_has) ||
        !Prepare("DELETE FROM prefs WHERE key = ?1", &m_delete)) {
        Report("cannot use the file");
        CloseFile();
        return false;
    }
    return true;
}

}  // namespace

bool Open(const std::string& path, int busyTimeoutMs) {
    m_openFailed = !OpenFile(path, busyTimeoutMs);
    return !m_openFailed;
}

bool OpenDefault() {
    // Any open store is kept, also one that Open made at another path.
    if (m_db) return true;
    const std::string& dir = AppEnvironment::Get().dataDir;
    if (dir.empty()) {
        PlatformLog::Write(PlatformLog::Level::Error, "prefs store: no data folder is set");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        PlatformLog::Write(PlatformLog::Level::Error, "prefs store: cannot make " + dir + ": " + ec.message());
        return false;
    }
    m_openFailed = false;
    return OpenFile((std::filesystem::path(dir) / kFileName).string(), kBusyTimeoutMs);
}

bool IsOpen() { return m_db != nullptr; }
const std::string& Path() { return m_path; }

void Close() {
    CloseFile();
    m_openFailed = false;
}

std::string GetString(std::string_view key, std::string_view fallback) {
    std::string out(fallback);
    if (!Ready()) return out;
    BindText(m_get, 1, key);
    const int rc = sqlite3_step(m_get);
    // The value column has no declared type, so "5" from SetString stays text and 5 from SetInt
    // stays an integer. This check tells them apart.
    if (rc == SQLITE_ROW && sqlite3_column_type(m_get, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_get, 0));
        // The length comes from SQLite, so text with zero bytes inside is read whole. The copy is
        // made before the reset, which ends the pointer's life.
        out.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(m_get, 0)));
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Report("cannot read \"" + std::string(key) + "\"");
    }
    sqlite3_reset(m_get);
    sqlite3_clear_bindings(m_get);
    return out;
}

std::int64_t GetInt(std::string_view key, std::int64_t fallback) {
    std::int64_t out = fallback;
    if (!Ready()) return out;
    BindText(m_get, 1, key);
    const int rc = sqlite3_step(m_get);
    if (rc == SQLITE_ROW && sqlite3_column_type(m_get, 0) == SQLITE_INTEGER) {
        out = sqlite3_column_int64(m_get, 0);
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Report("cannot read \"" + std::string(key) + "\"");
    }
    sqlite3_reset(m_get);
    sqlite3_clear_bindings(m_get);
    return out;
}

bool SetString(std::string_view key, std::string_view value) {
    if (!Ready()) return false;
    BindText(m_set, 1, key);
    BindText(m_set, 2, value);
    if (RunWrite(m_set)) return true;
    Report("cannot write \"" + std::string(key) + "\"");
    return false;
}

bool SetInt(std::string_view key, std::int64_t value) {
    if (!Ready()) return false;
    BindText(m_set, 1, key);
    sqlite3_bind_int64(m_set, 2, value);
    if (RunWrite(m_set)) return true;
    Report("cannot write \"" + std::string(key) + "\"");
    return false;
}

bool HasKey(std::string_view key) {
    if (!Ready()) return false;
    BindText(m_has, 1, key);
    // Looks for a row and not at its value, so text and integer keys both count.
    const bool found = sqlite3_step(m_has) == SQLITE_ROW;
    sqlite3_reset(m_has);
    sqlite3_clear_bindings(m_has);
    return found;
}

bool DeleteKey(std::string_view key) {
    if (!Ready()) return false;
    BindText(m_delete, 1, key);
    if (RunWrite(m_delete)) return true;
    Report("cannot delete \"" + std::string(key) + "\"");
    return false;
}

}  // namespace PrefsStore
