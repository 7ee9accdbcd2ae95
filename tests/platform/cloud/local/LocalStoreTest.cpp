/*
 * Exercises a store of accounts and documents kept in one SQLite file, both through its own calls
 * and by reaching around it. Helpers change the file behind the store's back, with SQL on a second
 * connection or by overwriting bytes, and the tests then check that the store reports the damage,
 * refuses to open or rolls back. Further tests cover sign-in and lockout, file modes, several
 * connections at once and a writer process killed in the middle of its work. Each test has its own
 * ScratchDir; the fake clock is the only changeable state they could share.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/cloud/local/LocalStore.h"

namespace arbook {
namespace {

using testing::ScratchDir;
using V = FieldValue;

// Runs SQL on the store file through a second connection, as another tool would.
void RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, so the calling test would go on after it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    // sqlite3_exec allocates the message, so it is released here. On success err is still null,
    // which sqlite3_free accepts.
    sqlite3_free(err);
    sqlite3_close(db);
}

// Returns the stored JSON text without decoding it, so a test can compare a row exactly, even one
// the store itself cannot read. A missing row gives an empty string.
std::string RawFields(const std::string& path, const std::string& collection, const std::string& id) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT fields FROM documents WHERE collection = ?1 AND id = ?2", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, collection.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, id.c_str(), -1, SQLITE_TRANSIENT);
    // The text belongs to the statement and goes away with it, so it is copied into out before the
    // finalize.
    std::string out = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The time in seconds that FakeClock reports. It is not set back between tests, so a test should
// move it by a difference and not rely on its starting value.
int64_t fakeNow = 1'000'000;
int64_t FakeClock() { return fakeNow; }

TEST(LocalStore, SignInOutcomesFollowTheServiceCodes) {
    ScratchDir dir;
    LocalStore store(dir / "store.sqlite3");
    // Registered in mixed case on purpose: the lower-case and upper-case sign-ins below must both
    // reach this same account.
    std::string uid = store.AddAccount("Parent@Example.com", "correct horse");
    store.AddAccount("off@example.com", "correct horse");
    ASSERT_TRUE(store.SetDisabled("off@example.com", true));
    struct Case {
        const char* email;
        const char* password;
        AuthErrorCode code;
    };
    // A malformed address must be told apart from an unknown one, and a disabled account is
    // refused even with its right password.
    std::vector<Case> cases = {
        {"parent@example.com", "correct horse", AuthErrorCode::None},
        {"PARENT@example.com", "correct horse", AuthErrorCode::None},
        {"parent@example.com", "wrong horse", AuthErrorCode::WrongPassword},
        {"nobody@example.com", "correct horse", AuthErrorCode::UserNotFound},
        {"not-an-email", "correct horse", AuthErrorCode::InvalidEmail},
        {"two@@example.com", "correct horse", AuthErrorCode::InvalidEmail},
        {"off@example.com", "correct horse", AuthErrorCode::UserDisabled},
    };
    for (auto& c : cases) {
        auto r = store.SignIn(c.email, c.password);
        EXPECT_EQ(r.error, c.code) << c.email << " / " << c.password;
        if (c.code == AuthErrorCode::None) {
            EXPECT_EQ(r.account.userId, uid);
        }
    }
    EXPECT_EQ(uid.size(), 28u);
    // The address differs from the registered one only in case and still counts as taken. The next
    // line tries a password of seven characters, which is too short.
    EXPECT_THROW(store.AddAccount("parent@example.com", "another one"), CloudError);
    EXPECT_THROW(store.AddAccount("short@example.com", "1234567"), CloudError);
}

TEST(LocalStore, RepeatedWrongPasswordsBlockTheAccountUntilTheLockoutEnds) {
    ScratchDir dir;
    LocalStore store(dir / "store.sqlite3");
    // Set before the first attempt, so that the failures and the lockout are timed by the fake
    // clock and the jump below can end the lockout without waiting.
    store.set_clock(&FakeClock);
    store.AddAccount("p@example.com", "correct horse");
    // The attempt that reaches the limit is still answered as a wrong password. Only the one after
    // it is blocked, and that one carries the right password, so a block does not depend on what
    // was typed.
    for (int i = 0; i < LocalStore::kMaxFailedAttempts; ++i)
        EXPECT_EQ(store.SignIn("p@example.com", "nope nope").error, AuthErrorCode::WrongPassword);
    EXPECT_EQ(store.SignIn("p@example.com", "correct horse").error, AuthErrorCode::TooManyRequests);
    // One second past the end, so the test does not depend on how the boundary second itself is
    // treated.
    fakeNow += LocalStore::kLockoutSeconds + 1;
    EXPECT_EQ(store.SignIn("p@example.com", "correct horse").error, AuthErrorCode::None);
    // A successful sign-in clears the count; otherwise a single later mistake could lock the
    // account again.
    EXPECT_EQ(store.FindAccount("p@example.com")->failedAttempts, 0);
}

TEST(LocalStore, PasswordsAreStoredOnlyAsArgon2Hashes) {
    ScratchDir dir;
    std::string path = dir / "store.sqlite3";
    {
        LocalStore store(path);
        store.AddAccount("p@example.com", "correct horse");
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // In write-ahead mode fresh pages can still be in the -wal file, so it is searched too. If
    // closing the store has removed it, the stream yields nothing.
    std::ifstream wal(path + "-wal", std::ios::binary);
    bytes.append((std::istreambuf_iterator<char>(wal)), {});
    EXPECT_EQ(bytes.find("correct horse"), std::string::npos);
    // Shows that the bytes searched really include the account. Without this an empty read would
    // satisfy the check above.
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

TEST(LocalStore, DataSurvivesReopeningAndIsVisibleToASecondConnection) {
    ScratchDir dir;
    std::string path = dir / "nested/folder/store.sqlite3";
    LocalStore first(path);
    first.AddAccount("p@example.com", "correct horse");
    first.SetDocument("ChildInfo", "kid1", {{"ParentId", V::String("u1")}, {"ChildNick", V::String("Ann")}}, true);
    LocalStore second(path);  // the family tool, while the app runs
    EXPECT_TRUE(second.FindAccount("p@example.com"));
    auto doc = second.GetDocument("ChildInfo", "kid1");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->at("ChildNick"), V::String("Ann"));
    // The last argument asks for a merge: only ChildNick is named, so ParentId has to survive. The
    // first store must then see the new nickname without being reopened, so it cannot answer from
    // a copy it read earlier.
    second.SetDocument("ChildInfo", "kid1", {{"ChildNick", V::String("Anna")}}, true);
    EXPECT_EQ(first.GetDocument("ChildInfo", "kid1")->at("ChildNick"), V::String("Anna"));
    EXPECT_EQ(first.GetDocument("ChildInfo", "kid1")->at("ParentId"), V::String("u1"));
}

// Reads the whole file as raw bytes, for comparisons before and after. A file that cannot be
// opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A store with a parent and a child, closed (its journal folded back into the file).
std::string StoreWithAChild(const ScratchDir& dir, std::string* uid = nullptr) {
    std::string path = dir / "store.sqlite3";
    LocalStore store(path);
    std::string id = store.AddAccount("p@example.com", "correct horse");
    store.SetDocument("ChildInfo", "kid1", {{"ParentId", V::String(id)}, {"ChildNick", V::String("Annabel")}},
                      true);
    if (uid) *uid = id;
    return path;
}

// Changes the first `from` in the file's bytes to `to` (of the same length), as a bad sector or
// a stray write would.
void Corrupt(const std::string& path, const std::string& from, const std::string& to) {
    std::string bytes = Bytes(path);
    auto at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    // SQLite finds its pages by byte offset. A replacement of another length would shift
    // everything behind it, and the tests would meet a broken layout instead of one changed value.
    bytes.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One kind of file that must not open. The function builds it when the test runs, inside that
// test's own folder, since no folder exists yet when the parameters are listed.
struct Unusable {
    const char* name;
    std::function<std::string(const ScratchDir&)> make;  // the store's path
    const char* problem;                                 // after "Cloud store PATH"
};

// GoogleTest finds this function by the argument's type and uses it to show the parameter; without
// it the struct would be printed as raw bytes.
void PrintTo(const Unusable& c, std::ostream* os) { *os << c.name; }

// Starts with the parenthesis that closes the one left open in each "is damaged (" problem text.
const char* const kLeftAlone =
    "); it was left as it is: restore it from a copy, or move it away to start a new one";

// Holds no state of its own; it only ties the tests to the parameter type that GetParam returns.
class LocalStoreRefuses : public ::testing::TestWithParam<Unusable> {};

// A file that is not a store or a damaged store is refused with one error naming it, and is
// never written over: the store would otherwise answer with what is not there ("no children",
// another user, "0 steps") or replace the damaged file by an empty one.
TEST_P(LocalStoreRefuses, WhatIsNotAWholeStoreAndLeavesItAsItWas) {
    ScratchDir dir;
    const std::string path = GetParam().make(dir);
    // Taken before the store touches the file, for the comparison at the end.
    const std::string before = Bytes(path);
    try {
        LocalStore store(path);
        ADD_FAILURE() << "opened";
    } catch (const CloudError& e) {
        // The message has two shapes. Damage follows the path after a space and takes the common
        // ending, as in "PATH is damaged (database disk image is malformed); it was left as it
        // is". Other problems follow a colon and are already complete, as in "PATH: file is not a
        // database".
        std::string problem = GetParam().problem;
        EXPECT_EQ(std::string(e.what()),
                  "Cloud store " + path +
                      (problem.starts_with("is damaged") ? " " + problem + kLeftAlone : ": " + problem));
    }
    EXPECT_EQ(Bytes(path), before) << "the file was changed";
}

// SQLite by itself accepts a zero-length file as a new, empty database, so the Empty case passes
// only if the store looks at the file on its own account.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LocalStoreRefuses,
    ::testing::Values(
        Unusable{"Text",
                 [](const ScratchDir& d) {
                     return d.Write(
                         "notes.txt",
                         "this is not a database, just some text that is long enough to have a header");
                 },
                 "file is not a database"},
        Unusable{"Empty", [](const ScratchDir& d) { return d.Write("store.sqlite3", ""); },
                 "file is not a database"},
        Unusable{"OneByte", [](const ScratchDir& d) { return d.Write("store.sqlite3", "S"); },
                 "file is not a database"},
        Unusable{"Truncated",
                 [](const ScratchDir& d) {
                     std::string path = StoreWithAChild(d);
                     // With SQLite's default page size of 4096 bytes this leaves the first page
                     // whole and 100 bytes of the second. The header still reads as a database, so
                     // the loss has to be found further in.
                     std::filesystem::resize_file(path, 4096 + 100);
                     return path;
                 },
                 "is damaged (database disk image is malformed"},
        Unusable{"AnotherDatabase",
                 [](const ScratchDir& d) {
                     std::string path = d / "other.db";
                     // A sound database with a foreign table: being readable by SQLite is not
                     // enough to count as a store.
                     RawSql(path, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('x');");
                     return path;
                 },
                 "file is an SQLite database but not a store; it was left as it is"},
        Unusable{"ChangedValue",
                 [](const ScratchDir& d) {
                     std::string path = StoreWithAChild(d);
                     // One letter changes and the JSON stays well formed, as does the database
                     // around it, so only the checksum can reveal it.
                     Corrupt(path, "Annabel", "Annabey");
                     return path;
                 },
                 "is damaged (the document ChildInfo/kid1 does not match its checksum"},
        Unusable{"ChangedUserId",
                 [](const ScratchDir& d) {
                     std::string uid;
                     std::string path = StoreWithAChild(d, &uid);
                     // Only the first copy of the id is overwritten. The accounts table and its
                     // automatic index then disagree, which is what the expected message reports.
                     Corrupt(path, uid, std::string(uid.size(), 'Z'));
                     return path;
                 },
                 "is damaged (row 1 missing from index sqlite_autoindex_accounts_1"},
        Unusable{"IndexWithoutItsDocuments",
                 [](const ScratchDir& d) {
                     std::string path = StoreWithAChild(d);
                     // The document and its checksum stay intact; only the row derived from it for
                     // queries is gone. Unnoticed, a search by ParentId would simply find no
                     // child.
                     RawSql(path, "DELETE FROM document_fields WHERE field = 'ParentId'");
                     return path;
                 },
                 "is damaged (the field index does not match the documents"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalStore, TheStoreItsJournalFilesAndTheFolderMadeForItAreOwnerOnly) {
    ScratchDir dir;
    const std::string path = dir / "family/store.sqlite3";
    LocalStore store(path);
    // Writing first makes sure the -wal and -shm files exist. The store also has to stay open for
    // the checks, since SQLite normally removes both files when the last connection closes.
    store.SetDocument("ChildInfo", "kid1", {{"ChildNick", V::String("Ann")}}, true);
    auto mode = [](const std::string& p) {
        struct stat st {};
        // An ASSERT cannot be used here, because it returns without a value and this lambda
        // returns the mode.
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(dir / "family"), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(mode(path + suffix), 0600u) << suffix;
    // One made elsewhere, readable by all, is made owner-only when opened.
    const std::string other = dir / "other.sqlite3";
    { LocalStore make(other); }
    ::chmod(other.c_str(), 0644);
    LocalStore reopened(other);
    EXPECT_EQ(mode(other), 0600u);
}

TEST(LocalStore, AWriteToAStoreDeletedWhileOpenFailsInsteadOfVanishing) {
    ScratchDir dir;
    const std::string path = dir / "store.sqlite3";
    LocalStore store(path);
    store.SetDocument("Apps", "a1", {{"Book", V::String("owned")}}, true);
    // On POSIX systems this removes only the name. The open connection keeps the nameless file, so
    // SQLite alone would go on accepting writes that nobody could ever read again.
    std::filesystem::remove(path);
    const std::string error =
        "Cloud store " + path +
        ": the file was deleted or replaced while the program ran; the write did not reach the store";
    // Documents and accounts are written by different calls, and both have to notice the loss.
    for (auto write : std::vector<std::function<void()>>{
             [&] {
                 store.SetDocument("Apps", "a2", {{"Book", V::String("owned")}}, true);
             },
             [&] { store.AddAccount("p@example.com", "correct horse"); }}) {
        try {
            write();
            ADD_FAILURE() << "a write reported success";
        } catch (const CloudError& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
    }
}

// Each attempt is counted in the same transaction as the lockout check, before the slow hash:
// processes that sign in at once cannot all pass a check made before any of them counted.
TEST(LocalStore, ConcurrentWrongPasswordsCannotRacePastTheLockout) {
    ScratchDir dir;
    const std::string path = dir / "store.sqlite3";
    {
        LocalStore store(path);
        store.AddAccount("p@example.com", "correct horse");
        // Stops one short of the limit, which leaves room for exactly one more wrong attempt.
        for (int i = 0; i < LocalStore::kMaxFailedAttempts - 1; ++i)
            store.SignIn("p@example.com", "nope nope");
    }
    constexpr int kProcesses = 4;
    std::vector<std::unique_ptr<LocalStore>> stores;
    // Each thread gets a store of its own, and so its own connection, to compete for the file as
    // separate processes would.
    for (int i = 0; i < kProcesses; ++i) stores.push_back(std::make_unique<LocalStore>(path));
    // Each thread writes only its own element, and the results are read after all have been
    // joined, so no lock is needed.
    std::vector<AuthErrorCode> outcomes(kProcesses);
    std::vector<std::thread> threads;
    for (int i = 0; i < kProcesses; ++i)
        threads.emplace_back(
            [&, i] { outcomes[i] = stores[i]->SignIn("p@example.com", "guess " + std::to_string(i)).error; });
    for (auto& t : threads) t.join();
    // With four contenders and one attempt left, whichever counts itself first is told the
    // password is wrong and the other three are refused. Which thread that is does not matter.
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), AuthErrorCode::WrongPassword), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), AuthErrorCode::TooManyRequests), kProcesses - 1);
    // The refused attempts are not added, so the count stops exactly at the limit.
    EXPECT_EQ(stores[0]->FindAccount("p@example.com")->failedAttempts, LocalStore::kMaxFailedAttempts);
}

TEST(LocalStore, AStoreOfTheFirstFormatIsCheckedAndKeepsItsData) {
    ScratchDir dir;
    const std::string path = dir / "store.sqlite3";
    {
        LocalStore store(path);
        store.SetDocument("ChildInfo", "kid1", {{"ChildNick", V::String("Ann")}}, true);
    }
    // The first format is this one without the checksums.
    RawSql(path,
           "ALTER TABLE accounts DROP COLUMN checksum; ALTER TABLE documents DROP COLUMN checksum; "
           "PRAGMA user_version=1;");
    {
        // Opening the older file brings it up to date, and the document must come through
        // unchanged. The block then closes the store so that the bytes can be edited in the main
        // file.
        LocalStore store(path);
        EXPECT_EQ(store.GetDocument("ChildInfo", "kid1")->at("ChildNick"), V::String("Ann"));
    }
    // The quotes are part of the search, so the match is the JSON string and not some other run of
    // the same letters.
    Corrupt(path, "\"Ann\"", "\"Bob\"");
    // The braces matter: with parentheses the statement would declare a variable called path
    // instead of opening the store.
    EXPECT_THROW(LocalStore{path}, CloudError) << "the checksums were added when it was opened";
}

TEST(LocalStore, AnUnreadableStoredDocumentFailsNamingItAndIsNotOverwrittenByAMerge) {
    ScratchDir dir;
    std::string path = dir / "store.sqlite3";
    LocalStore store(path);
    store.SetDocument("AppProgress", "doc1", {{"ParentId", V::String("u1")}}, true);
    std::string bad = R"({"ParentId":{"stringValue":"u1"},"Apple":{"integerValue":"ten"}})";
    // The row is changed while the store is already open, so the bad value is met by a read and
    // not by the checks made on opening. The JSON has no single quote, so it fits into the SQL
    // text as it is.
    RawSql(path, "UPDATE documents SET fields = '" + bad + "' WHERE id = 'doc1'");
    const std::string expected = "Cloud store " + path +
                                 ", document AppProgress/doc1: field \"Apple\": integerValue \"ten\" is not a 64-bit integer";
    try {
        store.GetDocument("AppProgress", "doc1");
        ADD_FAILURE() << "read a bad document";
    } catch (const CloudError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    // A merge has to read the present fields first. It must fail even though the new Apple would
    // replace the unreadable one, because the rest of the document could not be trusted to
    // survive.
    EXPECT_THROW(store.SetDocument("AppProgress", "doc1", {{"Apple", V::Integer(5)}}, true), CloudError);
    // Compared as raw text, since GetDocument cannot decode this row.
    EXPECT_EQ(RawFields(path, "AppProgress", "doc1"), bad);
}

TEST(LocalStore, AWriteThatFailsHalfwayLeavesTheDocumentAsItWas) {
    ScratchDir dir;
    std::string path = dir / "store.sqlite3";
    LocalStore store(path);
    store.SetDocument("Apps", "a1", {{"ParentId", V::String("u1")}, {"Book", V::String("owned")}}, true);
    std::string before = RawFields(path, "Apps", "a1");
    // The index rows are written after the document row: failing there must undo the row too.
    RawSql(path,
           "CREATE TRIGGER boom BEFORE INSERT ON document_fields WHEN NEW.field = 'Other' "
           "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    // The write both adds a field and changes Book, so a rollback that missed the document row
    // would show "gone" in the text compared next.
    EXPECT_THROW(store.SetDocument("Apps", "a1", {{"Other", V::String("owned")}, {"Book", V::String("gone")}}, true),
                 CloudError);
    EXPECT_EQ(RawFields(path, "Apps", "a1"), before);
    // Searches for the old value of Book. It finds a1 only if the former index rows were restored
    // together with the document.
    Query byParent = Query(nullptr, "Apps").WhereEqualTo("Book", V::String("owned"));
    auto found = store.RunQuery(byParent);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, "a1");
}

TEST(LocalStore, AProcessKilledWhileWritingLeavesWholeDocuments) {
    ScratchDir dir;
    std::string path = dir / "store.sqlite3";
    { LocalStore create(path); }
    // An SQLite connection must not be carried across a fork. The store was therefore created and
    // closed beforehand, and parent and child each open their own.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer: every version of the document has equal "a" and "b" and a large payload.
        LocalStore store(path);
        std::string payload(64 * 1024, 'x');
        // The loop has no exit, so the child can end only by a signal and never runs on into the
        // checks below.
        for (int64_t i = 0;; ++i) {
            // At 64 KiB the document spans many database pages, which makes it likelier that the
            // kill lands in the middle of a write.
            store.SetDocument("Crash", "doc", {{"a", V::Integer(i)}, {"b", V::Integer(i)}, {"payload", V::String(payload)}},
                              true);
            store.SetDocument("Crash", "n" + std::to_string(i % 50), {{"i", V::Integer(i)}}, true);
        }
    }
    // Gives the child time to commit several versions; if it managed none, the check for the
    // document below fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that ended on its own account would mean no write was interrupted, and the rest
    // would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));

    // Opening replays or drops whatever the journal holds and runs the store's checks, so a torn
    // file would already throw here.
    LocalStore store(path);
    auto doc = store.GetDocument("Crash", "doc");
    ASSERT_TRUE(doc) << "the writer never committed";
    // Any committed version will do, as the kill comes at an unknown moment; what counts is that
    // all its parts belong together.
    int64_t a = doc->at("a").integerValue();
    EXPECT_EQ(doc->at("b").integerValue(), a);
    EXPECT_EQ(doc->at("payload").stringValue().size(), 64u * 1024);
    EXPECT_GT(a, 0);
    // The small documents carry only "i", so the one match must be the large document, found by
    // the value of its last committed version.
    auto byA = store.RunQuery(Query(nullptr, "Crash").WhereEqualTo("a", V::Integer(a)));
    ASSERT_EQ(byA.size(), 1u) << "the index disagrees with the document";
    EXPECT_EQ(byA[0].id, "doc");
}

}  // namespace
}  // namespace arbook
