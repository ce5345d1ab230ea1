/*
 * Tests a static key-value store of texts and integers kept in an SQLite file. Each case works in
 * its own folder, opens a file explicitly or lets the first use open the default one in the data
 * folder, and often closes and reopens to see what really reached the disk. The failure cases
 * check that a locked, foreign or unreachable file gives false or the fallback, and leaves earlier
 * data as it was. Log capture lets them check the reported errors too.
 */
#include "platform/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/AppEnvironment.h"
#include "platform/PlatformLog.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per case, removed afterwards.
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The case name and process id keep folders apart when several test processes run at once.
        m_dir = fs::temp_directory_path() /
                ("farm-prefs-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = (m_dir / "prefs.db").string();
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
    }
    void TearDown() override {
        // Close comes first, so that the database is no longer open when its folder is removed; it
        // also ends the effect of a failed open before the next case.
        PrefsStore::Close();
        PlatformLog::StopCapture();
        PlatformLog::ClearCaptured();
        PlatformLog::SetEcho(true);
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing out of the
        // teardown.
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
    std::string m_file;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST_F(PrefsStoreTest, ValuesSurviveAReopen) {
    ASSERT_TRUE(PrefsStore::Open(m_file));
    const std::string odd = "a'; DROP TABLE prefs; --";  // keys and values are bound, never spliced
    // The explicit length 3 keeps the NUL in the middle, so the later comparison fails if the
    // store treats values as C strings.
    const std::string withNul("x\0y", 3);
    EXPECT_TRUE(PrefsStore::SetString("Language", "english"));
    EXPECT_TRUE(PrefsStore::SetString("Language", "chinese"));  // replaces
    EXPECT_TRUE(PrefsStore::SetInt("Music", 1));
    // Too large for 32 bits, so any narrowing on the way in or out would show.
    EXPECT_TRUE(PrefsStore::SetInt("Big", -9'000'000'000));
    EXPECT_TRUE(PrefsStore::SetString(odd, withNul));
    EXPECT_TRUE(PrefsStore::SetString("Gone", "soon"));
    EXPECT_TRUE(PrefsStore::DeleteKey("Gone"));
    // Deleting a key that was never there counts as success; false is for a delete that could not
    // be carried out.
    EXPECT_TRUE(PrefsStore::DeleteKey("NeverThere"));
    PrefsStore::Close();

    ASSERT_TRUE(PrefsStore::Open(m_file));
    EXPECT_EQ(PrefsStore::GetString("Language", "none"), "chinese");
    EXPECT_EQ(PrefsStore::GetInt("Music", -1), 1);
    EXPECT_EQ(PrefsStore::GetInt("Big"), -9'000'000'000);
    EXPECT_EQ(PrefsStore::GetString(odd), withNul);
    EXPECT_FALSE(PrefsStore::HasKey("Gone"));
    EXPECT_EQ(PrefsStore::GetString("Gone", "fallback"), "fallback");
    EXPECT_TRUE(PrefsStore::HasKey("Music"));
    // One kind per key: the other getter gives its fallback.
    EXPECT_EQ(PrefsStore::GetString("Music", "fb"), "fb");
    EXPECT_EQ(PrefsStore::GetInt("Language", 5), 5);
    EXPECT_EQ(PrefsStore::GetString(""), "");
}

TEST_F(PrefsStoreTest, FailedWriteKeepsTheEarlierValueAndReportsFailure) {
    // A zero busy timeout makes the blocked writes below fail at once instead of waiting for the
    // lock.
    ASSERT_TRUE(PrefsStore::Open(m_file, /*busyTimeoutMs=*/0));
    ASSERT_TRUE(PrefsStore::SetString("Language", "english"));
    ASSERT_TRUE(PrefsStore::SetInt("Coins", 10));

    // Another connection holds the write lock: our writes cannot go through.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock without changing any data, and reads on the store's own
    // connection still go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(PrefsStore::SetString("Language", "chinese"));
    EXPECT_FALSE(PrefsStore::SetInt("Coins", 99));
    EXPECT_FALSE(PrefsStore::DeleteKey("Coins"));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "cannot write \"Language\""));
    EXPECT_EQ(PrefsStore::GetString("Language"), "english");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Reopening reads the values back from the file, so a value that changed only in memory would
    // be noticed.
    PrefsStore::Close();
    ASSERT_TRUE(PrefsStore::Open(m_file));
    EXPECT_EQ(PrefsStore::GetString("Language"), "english");
    EXPECT_EQ(PrefsStore::GetInt("Coins"), 10);
    EXPECT_TRUE(PrefsStore::SetInt("Coins", 11));  // the store works on once the lock is gone
    EXPECT_EQ(PrefsStore::GetInt("Coins"), 11);
}

TEST_F(PrefsStoreTest, FileThatIsNoStoreIsReportedAndLeftAsItIs) {
    const std::string junk = "this is not a database, and it is somebody's file";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Open looks at it.
    std::ofstream(m_file, std::ios::binary) << junk;
    EXPECT_FALSE(PrefsStore::Open(m_file));
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, m_file));
    EXPECT_FALSE(PrefsStore::IsOpen());
    AppEnvironment::Settings s;  // no data folder either: nothing to fall back on
    AppEnvironment::Set(s);
    EXPECT_FALSE(PrefsStore::SetString("k", "v"));
    EXPECT_EQ(PrefsStore::GetString("k", "fb"), "fb");
    // Compared byte for byte: a failed open must not overwrite or initialise a file that belongs
    // to something else.
    EXPECT_EQ(ReadFile(m_file), junk);
}

TEST_F(PrefsStoreTest, OpensInTheDataFolderOnFirstUse) {
    AppEnvironment::Settings s;
    // Neither folder exists yet, so the first write has to create the whole path as well as the
    // database.
    s.dataDir = (m_dir / "nested" / "data").string();
    AppEnvironment::Set(s);
    EXPECT_TRUE(PrefsStore::SetString("Language", "english"));
    EXPECT_EQ(PrefsStore::Path(), (m_dir / "nested" / "data" / PrefsStore::kFileName).string());
    EXPECT_TRUE(fs::exists(PrefsStore::Path()));
    // The settings are global and would otherwise point later cases at a folder that is about to
    // be removed.
    AppEnvironment::Set({});
}

TEST_F(PrefsStoreTest, AnEmptyTextIsStoredAsAnEmptyText) {
    ASSERT_TRUE(PrefsStore::Open(m_file));
    // Both views have length zero, but the first has a null data pointer. SQLite binds a null text
    // pointer as NULL rather than as an empty text, so the two can take different paths.
    for (std::string_view empty : {std::string_view{}, std::string_view("")}) {
        SCOPED_TRACE(empty.data() ? "\"\"" : "no data");
        // Storing a non-empty value first means the empty one must replace it; a skipped write
        // would leave "farm" behind.
        EXPECT_TRUE(PrefsStore::SetString("Name", "farm"));
        EXPECT_TRUE(PrefsStore::SetString("Name", empty));
        EXPECT_TRUE(PrefsStore::HasKey("Name"));
        EXPECT_EQ(PrefsStore::GetString("Name", "fallback"), "");
    }
    EXPECT_TRUE(PrefsStore::SetString(std::string_view{}, "v"));  // the empty key is a key too
    EXPECT_EQ(PrefsStore::GetString("", "fallback"), "v");
}

TEST_F(PrefsStoreTest, AFailedOpenNeverFallsBackToTheDefaultFile) {
    AppEnvironment::Settings s;
    s.dataDir = (m_dir / "data").string();
    AppEnvironment::Set(s);
    // The parent folder does not exist, and an explicit path is not created on demand as the
    // default data folder is.
    EXPECT_FALSE(PrefsStore::Open((m_dir / "missing" / "prefs.db").string()));
    // A usable data folder is set, so this write could succeed there; it must fail, or values
    // would land in a file the caller did not choose.
    EXPECT_FALSE(PrefsStore::SetString("Language", "english"));
    EXPECT_EQ(PrefsStore::GetString("Language", "fb"), "fb");
    EXPECT_FALSE(PrefsStore::IsOpen());
    EXPECT_FALSE(fs::exists(m_dir / "data" / PrefsStore::kFileName));
    // Closing gives the default file back to the next use.
    PrefsStore::Close();
    EXPECT_TRUE(PrefsStore::SetString("Language", "english"));
    EXPECT_TRUE(fs::exists(m_dir / "data" / PrefsStore::kFileName));
    AppEnvironment::Set({});
}
