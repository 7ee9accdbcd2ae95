#include "platform/cloud/local/LocalStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/cloud/CloudTestSupport.h"
#include "platform/cloud/CloudError.h"

namespace arbook {
namespace {

using testing::ScratchDir;
using V = FieldValue;

// Runs SQL on the store file through a second connection, as another tool would.
void RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

std::string RawFields(const std::string& path, const std::string& collection, const std::string& id) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT fields FROM documents WHERE collection = ?1 AND id = ?2", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, collection.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, id.c_str(), -1, SQLITE_TRANSIENT);
    std::string out = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

int64_t fakeNow = 1'000'000;
int64_t FakeClock() { return fakeNow; }

TEST(LocalStore, SignInOutcomesFollowTheServiceCodes) {
    ScratchDir dir;
    LocalStore store(dir / "store.sqlite3");
    std::string uid = store.AddAccount("Parent@Example.com", "correct horse");
    store.AddAccount("off@example.com", "correct horse");
    ASSERT_TRUE(store.SetDisabled("off@example.com", true));
    struct Case {
        const char* email;
        const char* password;
        AuthErrorCode code;
    };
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
    EXPECT_THROW(store.AddAccount("parent@example.com", "another one"), CloudError);
    EXPECT_THROW(store.AddAccount("short@example.com", "1234567"), CloudError);
}

TEST(LocalStore, RepeatedWrongPasswordsBlockTheAccountUntilTheLockoutEnds) {
    ScratchDir dir;
    LocalStore store(dir / "store.sqlite3");
    store.set_clock(&FakeClock);
    store.AddAccount("p@example.com", "correct horse");
    for (int i = 0; i < LocalStore::kMaxFailedAttempts; ++i)
        EXPECT_EQ(store.SignIn("p@example.com", "nope nope").error, AuthErrorCode::WrongPassword);
    EXPECT_EQ(store.SignIn("p@example.com", "correct horse").error, AuthErrorCode::TooManyRequests);
    fakeNow += LocalStore::kLockoutSeconds + 1;
    EXPECT_EQ(store.SignIn("p@example.com", "correct horse").error, AuthErrorCode::None);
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
    std::ifstream wal(path + "-wal", std::ios::binary);
    bytes.append((std::istreambuf_iterator<char>(wal)), {});
    EXPECT_EQ(bytes.find("correct horse"), std::string::npos);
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
    second.SetDocument("ChildInfo", "kid1", {{"ChildNick", V::String("Anna")}}, true);
    EXPECT_EQ(first.GetDocument("ChildInfo", "kid1")->at("ChildNick"), V::String("Anna"));
    EXPECT_EQ(first.GetDocument("ChildInfo", "kid1")->at("ParentId"), V::String("u1"));
}

TEST(LocalStore, AFileThatIsNotAStoreIsRejectedNamingIt) {
    ScratchDir dir;
    std::string path = dir / "notes.txt";
    std::ofstream(path) << "this is not a database, just some text that is long enough to have a header";
    try {
        LocalStore store(path);
        ADD_FAILURE() << "opened a text file";
    } catch (const CloudError& e) {
        EXPECT_EQ(std::string(e.what()), "Cloud store " + path + ": file is not a database");
    }
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("this is not a database", 0), 0u) << "the file was changed";
}

TEST(LocalStore, AnUnreadableStoredDocumentFailsNamingItAndIsNotOverwrittenByAMerge) {
    ScratchDir dir;
    std::string path = dir / "store.sqlite3";
    LocalStore store(path);
    store.SetDocument("AppProgress", "doc1", {{"ParentId", V::String("u1")}}, true);
    std::string bad = R"({"ParentId":{"stringValue":"u1"},"Apple":{"integerValue":"ten"}})";
    RawSql(path, "UPDATE documents SET fields = '" + bad + "' WHERE id = 'doc1'");
    const std::string expected = "Cloud store " + path +
                                 ", document AppProgress/doc1: field \"Apple\": integerValue \"ten\" is not a 64-bit integer";
    try {
        store.GetDocument("AppProgress", "doc1");
        ADD_FAILURE() << "read a bad document";
    } catch (const CloudError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_THROW(store.SetDocument("AppProgress", "doc1", {{"Apple", V::Integer(5)}}, true), CloudError);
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
    EXPECT_THROW(store.SetDocument("Apps", "a1", {{"Other", V::String("owned")}, {"Book", V::String("gone")}}, true),
                 CloudError);
    EXPECT_EQ(RawFields(path, "Apps", "a1"), before);
    Query byParent = Query(nullptr, "Apps").WhereEqualTo("Book", V::String("owned"));
    auto found = store.RunQuery(byParent);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, "a1");
}

TEST(LocalStore, AProcessKilledWhileWritingLeavesWholeDocuments) {
    ScratchDir dir;
    std::string path = dir / "store.sqlite3";
    { LocalStore create(path); }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer: every version of the document has equal "a" and "b" and a large payload.
        LocalStore store(path);
        std::string payload(64 * 1024, 'x');
        for (int64_t i = 0;; ++i) {
            store.SetDocument("Crash", "doc", {{"a", V::Integer(i)}, {"b", V::Integer(i)}, {"payload", V::String(payload)}},
                              true);
            store.SetDocument("Crash", "n" + std::to_string(i % 50), {{"i", V::Integer(i)}}, true);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    LocalStore store(path);
    auto doc = store.GetDocument("Crash", "doc");
    ASSERT_TRUE(doc) << "the writer never committed";
    int64_t a = doc->at("a").integerValue();
    EXPECT_EQ(doc->at("b").integerValue(), a);
    EXPECT_EQ(doc->at("payload").stringValue().size(), 64u * 1024);
    EXPECT_GT(a, 0);
    auto byA = store.RunQuery(Query(nullptr, "Crash").WhereEqualTo("a", V::Integer(a)));
    ASSERT_EQ(byA.size(), 1u) << "the index disagrees with the document";
    EXPECT_EQ(byA[0].id, "doc");
}

}  // namespace
}  // namespace arbook
