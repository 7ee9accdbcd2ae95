/*
 * Checks a table of sign-ins kept in an SQLite file: what can be read from the disk, when a row
 * expires, and which files are refused on opening. The tests go round the table, through raw
 * bytes, file modes or a second SQLite connection, to see or change what its own methods would not
 * show. Expiry is driven by a clock that the test moves by hand.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include "portal/SessionTable.h"
#include "support/ScratchDir.h"

namespace arbook::portal {
namespace {

// Shared by the whole file and not reset, so a test that needs a certain time must set it first.
int64_t clockNow = 1'700'000'000;
int64_t TestClock() { return clockNow; }

// Recent SQLite writes can still be in the "-wal" file, so both are read. A file that does not
// exist adds nothing.
std::string Bytes(const std::string& path) {
    std::string all;
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(path + suffix, std::ios::binary);
        all += std::string((std::istreambuf_iterator<char>(in)), {});
    }
    return all;
}

TEST(SessionTable, KeepsASealedSignInUnderAHashOfTheTokenOwnerOnly) {
    testing::ScratchDir dir;
    const std::string path = dir / "folder/sessions.sqlite3";
    const std::string token = SessionTable::NewToken();
    EXPECT_EQ(token.size(), 43u);
    EXPECT_NE(token, SessionTable::NewToken());
    {
        // The block destroys this table before the bytes are read, and the later Load has to work
        // from the file alone.
        SessionTable t(path);
        ASSERT_TRUE(t.Save(token, {{"userId", "uid-1"}, {"refreshToken", "refresh-secret"}}));
    }
    const std::string bytes = Bytes(path);
    for (const std::string& secret : {token, std::string("refresh-secret"), std::string("uid-1")})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " is in the file";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask 077 covers the group and other bits: mode 0600 gives 0, while 0644 would give 044.
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_EQ(::stat((dir / "folder").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // Reopened (a restart), the token finds its sign-in; another token, or a changed one, finds nothing.
    SessionTable t(path);
    auto kept = t.Load(token);
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)["refreshToken"], "refresh-secret");
    std::string changed = token;
    // The replacement always differs from the old character, and the length stays the same, so a
    // refusal cannot be due to the token's size.
    changed[5] = changed[5] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(t.Load(changed));
    EXPECT_FALSE(t.Load(SessionTable::NewToken()));
    EXPECT_FALSE(t.Load("not a token"));
    EXPECT_NE(SessionTable::FormToken(token), SessionTable::FormToken(changed));
    EXPECT_TRUE(SessionTable::SameToken(SessionTable::FormToken(token), SessionTable::FormToken(token)));
    // Two empty strings are equal but must not match, or a missing form token would pass against
    // another missing one.
    EXPECT_FALSE(SessionTable::SameToken("", ""));
    t.Remove(token);
    EXPECT_FALSE(t.Load(token));
}

TEST(SessionTable, SignInsExpireWhenUnusedOrOldAndARowSealedForAnotherTokenIsDropped) {
    testing::ScratchDir dir;
    const std::string path = dir / "sessions.sqlite3";
    SessionTable t(path);
    // Set before the saves, so that both rows are dated by the clock the test moves.
    t.set_clock(&TestClock);
    const std::string idle = SessionTable::NewToken(), busy = SessionTable::NewToken();
    ASSERT_TRUE(t.Save(idle, {{"n", 1}}));
    ASSERT_TRUE(t.Save(busy, {{"n", 2}}));
    // Used every few days, one stays until its lifetime ends; the other expires when unused.
    for (int64_t day = 5; day <= 85; day += 5) {
        clockNow += 5 * 24 * 3600;
        EXPECT_TRUE(t.Load(busy)) << "day " << day;
    }
    EXPECT_FALSE(t.Load(idle));
    // The last use was only 5 days ago, so it is the age of the row that ends it, not disuse.
    clockNow += 5 * 24 * 3600;  // 90 days after it was made
    EXPECT_FALSE(t.Load(busy)) << "a sign-in outlived its lifetime";
    EXPECT_EQ(t.Count(), 0);

    // Another row's sealed contents copied under a token do not open.
    const std::string a = SessionTable::NewToken(), b = SessionTable::NewToken();
    ASSERT_TRUE(t.Save(a, {{"who", "a"}}));
    ASSERT_TRUE(t.Save(b, {{"who", "b"}}));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Both rows now hold the sealed contents of the row with the lowest id. Which token that
    // belongs to varies from run to run, so the check below counts how many open instead of naming
    // one.
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE sessions SET sealed = (SELECT sealed FROM sessions ORDER BY id LIMIT 1)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    const int opened = (t.Load(a) ? 1 : 0) + (t.Load(b) ? 1 : 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(t.Count(), 1) << "the row that did not open was kept";
}

TEST(SessionTable, AFileThatIsNotASessionTableIsRefusedAndLeftAsItWas) {
    testing::ScratchDir dir;
    const std::string text = dir.Write("notes.txt", std::string(600, 'x'));
    // Braces matter: with parentheses the statement would declare a variable called text.
    EXPECT_THROW(SessionTable{text}, std::runtime_error);
    EXPECT_EQ(Bytes(text), std::string(600, 'x'));
    const std::string other = dir / "other.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // This is a valid SQLite file, so checking the format alone would not be enough to refuse it.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE accounts(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Written out instead of EXPECT_THROW so that the message can be checked for the path.
    try {
        SessionTable t(other);
        FAIL() << "another program's database was taken over";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(other), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace arbook::portal
