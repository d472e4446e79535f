/*
 * Tests the key-value store kept in an SQLite file, each test in a DataDir of its own. Writes
 * change values in memory first, and Flush or closing the store commits them, so tests close and
 * reopen a store to prove what reached the file. A damaged file is moved aside and replaced by a
 * fresh store, whereas a folder or disk that refuses writes keeps the values in memory until a
 * later Flush succeeds. Tests that change the user, limits or environment of the process run their
 * body in a child and hand back failures as text.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/log.hpp"
#include "platform/store/sqlite_store.hpp"
#include "store_fixture.hpp"

namespace vb {
namespace {

using test::DataDir;

// Built by appending: GCC 12 warns falsely about a literal added to a temporary string.
std::string Numbered(const char* prefix, size_t i) {
    std::string s(prefix);
    s += std::to_string(i);
    return s;
}

TEST(SqliteStore, ValuesOfEveryTypeSurviveReopening) {
    DataDir dir;
    {
        // The inner block matters: its end destroys the store, which closes the file before it is
        // opened again.
        auto s = OpenStore(dir.path());
        s->SetInt("MyGold", -2147483647 - 1);
        s->SetInt("lvlAt", 7);
        s->SetFloat("healthArmor", 2.5f);
        // The length is given because the text holds a NUL: 8 characters, the NUL and 4 more make
        // 13. Without it the string would end at "12:00:01".
        s->SetString("_timer", std::string("12:00:01\0tail", 13));
        EXPECT_TRUE(s->Flush());
        s->SetInt("lvlAt", 8);  // written after the last flush: the close commits it
    }
    auto s = OpenStore(dir.path());
    EXPECT_EQ(s->GetInt("MyGold"), -2147483647 - 1);
    EXPECT_EQ(s->GetInt("lvlAt"), 8);
    EXPECT_EQ(s->GetFloat("healthArmor"), 2.5f);
    EXPECT_EQ(s->GetString("_timer"), std::string("12:00:01\0tail", 13));
    // Absent keys read the zero of their type, or the default asked for.
    EXPECT_EQ(s->GetInt("killBats"), 0);
    EXPECT_EQ(s->GetInt("killBats", 1), 1);
    EXPECT_EQ(s->GetFloat("DmgCritArmor"), 0.f);
    EXPECT_EQ(s->GetString("Veilbrand_Save"), "");
    EXPECT_FALSE(s->HasKey("killBats"));
    auto all = s->All();
    ASSERT_EQ(all.size(), 4u);
    // MyGold comes first and lvlAt last, as in byte order, where capitals sort before the
    // underscore and that before small letters.
    EXPECT_EQ(all[0].first, "MyGold");
    EXPECT_EQ(all[3].first, "lvlAt");
    EXPECT_FALSE(s->Dirty());
}

TEST(SqliteStore, FloatsReadBackBitForBit) {
    const float cases[] = {0.1f,
                           -0.f,
                           1.f,
                           16777216.f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    DataDir dir;
    {
        auto s = OpenStore(dir.path());
        for (size_t i = 0; i < std::size(cases); ++i) s->SetFloat(Numbered("f", i), cases[i]);
    }
    auto s = OpenStore(dir.path());
    // Bits are compared because -0.f == 0.f is true, so a plain comparison would miss a lost sign.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(s->GetFloat(Numbered("f", i))), std::bit_cast<uint32_t>(cases[i]))
            << "case " << i << " (" << cases[i] << ")";
    // A whole float stays a float: it is not folded into an integer on the way.
    LogCapture log;
    // The key f2 holds 1.f. Had it been stored as an integer, this would read 1 with no complaint;
    // as a float it counts as a value of another type and reads 0.
    EXPECT_EQ(s->GetInt("f2"), 0);
    EXPECT_TRUE(log.Contains("another type"));
}

TEST(SqliteStore, ReadingWithAnotherTypeGivesThatTypesZeroAndLogsOnce) {
    DataDir dir;
    auto s = OpenStore(dir.path());
    s->SetInt("putOnWeapon", 3);
    s->SetString("_timer", "Standby");
    LogCapture log;
    // The default is for absent keys only. This key exists with another type, so the result is 0
    // and not 9.
    EXPECT_EQ(s->GetFloat("putOnWeapon", 9.f), 0.f);
    EXPECT_EQ(s->GetString("putOnWeapon", "x"), "");
    EXPECT_EQ(s->GetInt("_timer", 4), 0);
    // Three misreads fall on two keys: putOnWeapon is misread twice but logged once.
    EXPECT_EQ(log.Lines().size(), 2u) << "one line per key, however often it is misread";
    EXPECT_EQ(s->GetInt("putOnWeapon"), 3) << "the stored value is untouched";
}

TEST(SqliteStore, OnlyChangesAreCommitted) {
    DataDir dir;
    auto s = OpenStore(dir.path());
    s->SetInt("MyGold", 10);
    s->SetInt("lvlAt", 2);
    ASSERT_TRUE(s->Flush());

    // Rewriting a value as it is leaves nothing to commit (the wallet is written
    // every frame in the menu).
    s->SetInt("MyGold", 10);
    // Being dirty depends on whether a value differs, not on whether a setter was called.
    EXPECT_FALSE(s->Dirty());
    // -0.0 equals 0.0 but is another value for a store that keeps bits.
    s->SetFloat("healthRunes", 0.f);
    ASSERT_TRUE(s->Flush());
    s->SetFloat("healthRunes", -0.f);
    EXPECT_TRUE(s->Dirty());
    ASSERT_TRUE(s->Flush());

    // Another writer changes "lvlAt" in the file; our next commit must not carry
    // our unchanged copy of it back.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file().c_str(), &db), SQLITE_OK);
    // Waits up to two seconds for a lock, since the store under test still has the same file open.
    sqlite3_busy_timeout(db, 2000);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE kv SET value = 99 WHERE key = 'lvlAt'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Only MyGold differs from what was last committed, so only its row may be written. Saving all
    // values would put lvlAt back to 2 and lose the 99.
    s->SetInt("MyGold", 11);
    ASSERT_TRUE(s->Flush());
    // Closes the first store so that the values below come from the file and not from its memory.
    s.reset();
    auto again = OpenStore(dir.path());
    EXPECT_EQ(again->GetInt("lvlAt"), 99);
    EXPECT_EQ(again->GetInt("MyGold"), 11);
    EXPECT_EQ(std::bit_cast<uint32_t>(again->GetFloat("healthRunes")), std::bit_cast<uint32_t>(-0.f));
}

TEST(SqliteStore, NaNIsRefusedSoLaterCommitsStillWork) {
    DataDir dir;
    auto s = OpenStore(dir.path());
    s->SetFloat("DmgCritRunes", 1.5f);
    LogCapture log;
    // SQLite turns a NaN bound as a value into NULL, so it has to be stopped at the setter. The
    // earlier 1.5 stays, and the flush has nothing it cannot commit.
    s->SetFloat("DmgCritRunes", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(log.Contains("NaN"));
    EXPECT_EQ(s->GetFloat("DmgCritRunes"), 1.5f);
    EXPECT_TRUE(s->Flush());
}

TEST(SqliteStore, AStoreMadeOnlyAtTheFirstWriteAndAFolderInItsPlaceNamed) {
    DataDir dir;
    const std::string fresh = dir.path() + "/never";
    {
        auto s = OpenStore(fresh);
        // Reading must not create anything: neither the folder nor the file may exist after this
        // block.
        EXPECT_EQ(s->GetInt("MyGold"), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "a run that writes nothing leaves no store";
    {
        auto s = OpenStore(fresh);
        s->SetInt("MyGold", 4);
        EXPECT_TRUE(s->Flush());
    }
    EXPECT_EQ(OpenStore(fresh)->GetInt("MyGold"), 4);

    const std::string odd = dir.path() + "/odd";
    // A folder at the very path of the store file means that no database can be opened there,
    // whatever the permissions.
    std::filesystem::create_directories(StorePath(odd));
    LogCapture log;
    auto s = OpenStore(odd);
    s->SetInt("MyGold", 3);
    EXPECT_FALSE(s->Flush());
    EXPECT_TRUE(log.Contains(StorePath(odd) + " is a folder, not a store file")) << "not only \"disk I/O error\"";
    EXPECT_EQ(s->GetInt("MyGold"), 3) << "play goes on in memory";
}

// --- damaged files -------------------------------------------------------------

// Builds a sound store with enough values to span many pages.
void FillStore(const std::string& dirPath) {
    // 400 values of 200 bytes are 80,000 bytes, far more than one SQLite page, so cutting the file
    // in half loses real content. There is no Flush here: the store commits when it closes on
    // return, and the caller may then alter the file.
    auto s = OpenStore(dirPath);
    for (int i = 0; i < 400; ++i) s->SetString(Numbered("k", i), std::string(200, char('a' + i % 26)));
    s->SetInt("MyGold", 5);
}

// Works on the file directly, past the store's own checks. sqlite3_open creates a missing file,
// which ForeignDatabase needs because no store exists in its folder yet. A failed ASSERT leaves
// only this helper, not the test that called it.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
}

// One way to spoil a store. The damage function gets a new folder and must leave a file at its
// store path; problem has to appear both in the result of CheckStoreFile and in the line logged on
// opening.
struct DamageCase {
    const char* name;
    std::function<void(const DataDir&)> damage;
    const char* problem;  // part of the logged reason
};

class DamagedStore : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStore, IsMovedAsideAndAFreshStoreStarts) {
    DataDir dir;
    GetParam().damage(dir);
    // The bytes are kept to prove two things: the check leaves the file alone, and the copy moved
    // aside is the same file unchanged.
    const std::string before = test::ReadFile(dir.file());

    // The read-only check names the damage and changes nothing.
    StoreCheck check = CheckStoreFile(dir.file());
    EXPECT_TRUE(check.exists);
    EXPECT_FALSE(check.sound);
    EXPECT_NE(check.problem.find(GetParam().problem), std::string::npos) << check.problem;
    EXPECT_TRUE(test::ReadFile(dir.file()) == before);

    LogCapture log;
    {
        auto s = OpenStore(dir.path());
        EXPECT_EQ(s->GetInt("MyGold"), 0) << "a fresh store";
        s->SetInt("MyGold", 42);
        EXPECT_TRUE(s->Flush());
    }
    // Opening, writing, flushing and closing together log one line, so the fresh store itself
    // starts without complaint.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("is damaged"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find(GetParam().problem), std::string::npos) << log.Lines()[0];

    auto aside = dir.FilesStartingWith(std::string(kStoreFileName) + ".corrupt-");
    ASSERT_EQ(aside.size(), 1u) << "exactly the damaged file is set aside";
    EXPECT_TRUE(test::ReadFile(aside[0]) == before) << "kept as it was, for whoever wants to look";
    EXPECT_NE(log.Lines()[0].find(aside[0]), std::string::npos) << "the line says where it went";

    EXPECT_TRUE(CheckStoreFile(dir.file()).sound);
    // The replacement is an ordinary store: it passes the check and keeps its value across a
    // reopening.
    EXPECT_EQ(OpenStore(dir.path())->GetInt("MyGold"), 42);
}

// The cases go from a file that SQLite cannot read at all, through damage that SQLite itself
// reports, to sound databases that only the store can refuse: a foreign table, an added column,
// and a text where MyGold needs a number.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStore,
    ::testing::Values(
        DamageCase{"Garbage", [](const DataDir& d) { test::WriteFile(d.file(), std::string(8192, '\x5a')); },
                   "not a database"},
        DamageCase{"Truncated",
                   [](const DataDir& d) {
                       FillStore(d.path());
                       // The header still states the full number of pages, so half a file no
                       // longer agrees with it.
                       std::filesystem::resize_file(d.file(), std::filesystem::file_size(d.file()) / 2);
                   },
                   "malformed"},
        DamageCase{"UnsupportedFormat",
                   [](const DataDir& d) {
                       FillStore(d.path());
                       std::fstream f(d.file(), std::ios::in | std::ios::out | std::ios::binary);
                       f.seekp(44);  // the schema format number of the header; SQLite knows 1 to 4
                       // The number is four bytes, highest first, so this writes 9. The length
                       // must be passed because the literal begins with NUL bytes.
                       f.write("\0\0\0\x09", 4);
                   },
                   "unsupported file format"},
        DamageCase{"ForeignDatabase",
                   [](const DataDir& d) { RunSql(d.file(), "CREATE TABLE notes (body TEXT)"); },
                   "not a store of this game"},
        DamageCase{"OtherLayout",
                   [](const DataDir& d) {
                       FillStore(d.path());
                       RunSql(d.file(), "ALTER TABLE kv ADD COLUMN extra");
                   },
                   "unexpected table layout"},
        DamageCase{"ValueOfTheWrongType",
                   [](const DataDir& d) {
                       FillStore(d.path());
                       RunSql(d.file(),
                              "PRAGMA ignore_check_constraints = ON;"
                              "UPDATE kv SET value = 'lots' WHERE key = 'MyGold'");
                   },
                   "\"MyGold\" does not fit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, EmptyFileIsANewStoreNotADamagedOne) {
    DataDir dir;
    // SQLite takes a file of zero bytes for an empty database, so it must be filled in place, with
    // nothing logged and nothing moved aside.
    test::WriteFile(dir.file(), "");
    LogCapture log;
    auto s = OpenStore(dir.path());
    s->SetInt("FirstTime", 1);
    EXPECT_TRUE(s->Flush());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(dir.FilesStartingWith(std::string(kStoreFileName) + ".corrupt-").empty());
}

// --- folders that cannot be written ----------------------------------------------

// Drops root's privilege in the child so that folder permissions apply to it.
bool BecomeNobody(const std::string& dirPath, std::vector<std::string>& failures) {
    if (geteuid() != 0) return true;
    // The order matters: once setuid has given up root, neither chown nor setgid would be allowed.
    // The folder is handed to the new user first so that the child can still write there and
    // change its mode.
    if (chown(dirPath.c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
        failures.push_back(std::string("SKIP cannot drop root's privileges here: ") + std::strerror(errno));
        return false;
    }
    return true;
}

TEST(SqliteStore, ReadOnlyFolderKeepsPlayGoingAndIsRetried) {
    DataDir dir;
    // Giving up root cannot be undone, so it happens in a child. Failures are gathered as strings
    // and returned, and an empty list gives an empty report.
    std::string report = test::InChild([&] {
        std::vector<std::string> fail;
        auto need = [&](bool ok, const std::string& what) {
            if (!ok) fail.push_back(what);
        };
        if (!BecomeNobody(dir.path(), fail)) return fail;
        {
            auto s = OpenStore(dir.path());
            s->SetInt("MyGold", 5);
            need(s->Flush(), "the first flush, in a writable folder, should work");
        }
        // Mode 0555 allows listing and reading but no new files. SQLite needs to create its side
        // files next to the store, so commits fail although the store file is still there.
        chmod(dir.path().c_str(), 0555);
        LogCapture log;
        {
            auto s = OpenStore(dir.path());
            need(s->GetInt("MyGold") == 5, "saved progress is still read from a read-only folder");
            s->SetInt("MyGold", 7);
            need(!s->Flush(), "a flush into a read-only folder reports failure");
            need(!s->Flush(), "and so does the next one");
            need(s->GetInt("MyGold") == 7, "the value stays in memory");
            need(log.Lines().size() == 1, "the trouble is logged once, not " + std::to_string(log.Lines().size()) +
                                              " times");
            chmod(dir.path().c_str(), 0755);
            // The same open store recovers: it kept 7 through two failed flushes and commits it
            // now, without being opened again.
            need(s->Flush(), "the flush after the folder became writable works");
            need(log.Contains("works again"), "recovery is logged");
        }
        need(OpenStore(dir.path())->GetInt("MyGold") == 7, "the value reached the file");
        need(dir.FilesStartingWith(std::string(kStoreFileName) + ".corrupt-").empty(),
             "an unwritable store is not mistaken for a damaged one");
        return fail;
    });
    // rfind with position 0 tests for a prefix. BecomeNobody puts SKIP first when privileges
    // cannot be dropped, and the test is then skipped instead of failed.
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
}

TEST(SqliteStore, StoreCreatedOnceTheFolderBecomesWritable) {
    DataDir dir;
    std::string report = test::InChild([&] {
        std::vector<std::string> fail;
        auto need = [&](bool ok, const std::string& what) {
            if (!ok) fail.push_back(what);
        };
        if (!BecomeNobody(dir.path(), fail)) return fail;
        // Here the folder is closed before a store was ever made, so what has to be retried is the
        // creation of the file and not only a commit.
        chmod(dir.path().c_str(), 0555);
        LogCapture log;
        {
            auto s = OpenStore(dir.path());
            s->SetInt("FirstTime", 1);
            need(!s->Flush(), "no store can be created in a read-only folder");
            need(s->GetInt("FirstTime") == 1, "play goes on with the value in memory");
            chmod(dir.path().c_str(), 0755);
            need(s->Flush(), "the store is created at the next flush");
        }
        // The log is read after the store has closed, so closing must not add a line of its own.
        need(log.Lines().size() == 2, "one line for the trouble and one for the recovery");
        need(OpenStore(dir.path())->GetInt("FirstTime") == 1, "the value reached the file");
        return fail;
    });
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
}

TEST(SqliteStore, FullDiskKeepsValuesInMemoryAndIsRetried) {
    DataDir dir;
    std::string report = test::InChild([&] {
        std::vector<std::string> fail;
        auto need = [&](bool ok, const std::string& what) {
            if (!ok) fail.push_back(what);
        };
        // The default action of this signal ends the process; with it ignored, the write returns
        // an error that the store can handle.
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails like on a full disk
        LogCapture log;
        auto s = OpenStore(dir.path());
        s->SetInt("MyGold", 1);
        need(s->Flush(), "the first flush works");
        std::error_code ec;
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        rlimit tight = lim;
        // The limit holds for each file, so it is set to the larger of the store and its -wal
        // file. Both must exist here, which is why the store stays open after its first flush: for
        // a missing file file_size returns the largest possible value. Only the soft limit is
        // lowered, so it can be raised again below.
        tight.rlim_cur = std::max(std::filesystem::file_size(dir.file(), ec),
                                  std::filesystem::file_size(dir.file() + "-wal", ec));
        setrlimit(RLIMIT_FSIZE, &tight);
        // 256 KiB cannot fit under the limit. MyGold changes in the same flush, so it has to wait
        // with the large value.
        s->SetString("Veilbrand_Save", std::string(256 * 1024, 'x'));
        s->SetInt("MyGold", 2);
        need(!s->Flush(), "a flush that cannot grow the file reports failure");
        need(!s->Flush(), "so does the next one");
        need(log.Lines().size() == 1, "logged once, not " + std::to_string(log.Lines().size()) + " times");
        need(s->GetInt("MyGold") == 2, "the value stays in memory");
        setrlimit(RLIMIT_FSIZE, &lim);
        need(s->Flush(), "the flush after space came back works");
        // Closing first makes the checks below read the file, with the normal limit back in force.
        s.reset();
        auto again = OpenStore(dir.path());
        need(again->GetInt("MyGold") == 2, "the value reached the file");
        need(again->GetString("Veilbrand_Save").size() == 256 * 1024, "and so did the large one");
        need(CheckStoreFile(dir.file()).sound, "the file is sound");
        return fail;
    });
    EXPECT_EQ(report, "");
}

TEST(DefaultDataDir, FollowsXdgDataHomeAndCreatesTheFolder) {
    DataDir dir;
    // A child keeps the changed environment away from the other tests.
    std::string report = test::InChild([&] {
        std::vector<std::string> fail;
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        std::string got = DefaultDataDir();
        if (got != dir.path() + "/veilbrand") fail.push_back("got " + got);
        if (!std::filesystem::is_directory(got)) fail.push_back("the folder was not created");
        // XDG_DATA_HOME wins while it is set, so it has to go before the fallback under HOME can
        // show.
        unsetenv("XDG_DATA_HOME");
        setenv("HOME", dir.path().c_str(), 1);
        got = DefaultDataDir();
        if (got != dir.path() + "/.local/share/veilbrand") fail.push_back("without XDG: got " + got);
        return fail;
    });
    EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace vb
