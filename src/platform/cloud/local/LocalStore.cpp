/*
 * Keeps accounts and documents in one SQLite file. Construction either builds a new file or checks
 * the existing one read-only, then opens the connection and upgrades an older format. Methods that
 * touch the database take mutex_, since they share one connection and its cached statements, and
 * those that write first confirm that the file is still in place. Documents are stored as JSON
 * text beside a derived index of their top-level fields, which SetDocument and DeleteDocument
 * change in the document's own transaction and RunQuery reads. Failures are thrown as CloudError,
 * while a refused sign-in comes back as a code in its result.
 */
#include "platform/cloud/local/LocalStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <semaphore>
#include <set>
#include <thread>
#include <tuple>

#include "platform/cloud/CloudError.h"
#include "platform/cloud/FieldMapMerge.h"
#include "platform/cloud/Firestore.h"
#include "platform/cloud/ValueCodec.h"

namespace arbook {

namespace {

// 2: each account and document row carries a checksum of its contents, checked at open.
constexpr int kSchemaVersion = 2;

// The key of document_fields starts with collection, field and value_key, so an equality filter in
// RunQuery is a single key lookup; the extra index serves the deletes by document. The checksum
// columns allow NULL because Upgrade adds them to filled tables before it computes the values.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  user_id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  disabled INTEGER NOT NULL DEFAULT 0,
  failed_attempts INTEGER NOT NULL DEFAULT 0,
  last_failed_at INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  checksum BLOB);
CREATE TABLE IF NOT EXISTS documents(
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  fields TEXT NOT NULL,
  create_time TEXT NOT NULL,
  update_time TEXT NOT NULL,
  checksum BLOB,
  PRIMARY KEY(collection, id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS document_fields(
  collection TEXT NOT NULL,
  doc_id TEXT NOT NULL,
  field TEXT NOT NULL,
  value_key BLOB NOT NULL,
  PRIMARY KEY(collection, field, value_key, doc_id)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS document_fields_by_doc ON document_fields(collection, doc_id);
)sql";

// Whole seconds since the epoch. The lockout in SignIn subtracts two such values, so a clock put
// in its place must count seconds too.
int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Accounts are stored under the lowered address, so every lookup by e-mail has to pass through
// here first. The unsigned char parameter matters: std::tolower is undefined for negative values,
// which bytes above 127 can be as plain char.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A password hash holds 64 MB while it runs. A server signing in many visitors at once would hold
// that much for each of its request threads; a few at a time keep the memory bounded, and the
// others wait their turn for tens of milliseconds.
class HashTurn {
public:
    HashTurn() { Slots().acquire(); }
    ~HashTurn() { Slots().release(); }
    HashTurn(const HashTurn&) = delete;
    HashTurn& operator=(const HashTurn&) = delete;

private:
    static std::counting_semaphore<>& Slots() {
        // Half the hardware threads, held between 1 and 4: an unknown count of 0 gives 1, 6
        // threads give 3, and 16 give 4, which bounds the hashing memory at about 256 MB. The
        // static local makes this one limit for the whole process, shared by all stores in it.
        static std::counting_semaphore<> slots(
            std::clamp<std::ptrdiff_t>(std::thread::hardware_concurrency() / 2, 1, 4));
        return slots;
    }
};

std::string NewUserId() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string id(28, ' ');
    // randombytes_uniform draws from 0 to 61 without the bias a plain modulo would add, one index
    // for each of the 62 letters and digits. Should an id ever repeat, the primary key refuses the
    // insert.
    for (auto& c : id) c = kAlphabet[randombytes_uniform(62)];
    return id;
}

// A keyed hash of a row's lasting contents (the parts nothing but a damaged file changes): SQLite
// keeps no checksum of its pages, so a flipped byte inside a value would otherwise read as data.
std::string RowChecksum(std::initializer_list<std::string_view> parts) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 16);
    for (std::string_view p : parts) {
        // With the sizes hashed, ("ab", "c") and ("a", "bc") give different sums, though their
        // joined bytes are the same. Changing the order or number of parts changes the sum, so
        // stored checksums would stop matching.
        const uint64_t size = p.size();  // lengths too, so that parts cannot shift into each other
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(p.data()), p.size());
    }
    std::string out(16, '\0');
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(out.data()), out.size());
    return out;
}

std::string AccountChecksum(const std::string& userId, const std::string& email, const std::string& hash,
                            int64_t createdAt) {
    const std::string created = std::to_string(createdAt);
    // Leaves out disabled, failed_attempts and last_failed_at, because SetDisabled and SignIn
    // update those columns without writing a new checksum. A column added here must be covered by
    // every update that changes it. The leading word keeps account sums apart from document sums.
    return RowChecksum({"account", userId, email, hash, created});
}

std::string DocumentChecksum(const std::string& collection, const std::string& id,
                             const std::string& fields) {
    // Covers the stored JSON text byte for byte, so the caller must pass exactly the text it
    // writes, not a second encoding of the same fields. The two time columns are not covered.
    return RowChecksum({"document", collection, id, fields});
}

}  // namespace

// A cached prepared statement, reset and unbound when the scope ends.
class LocalStore::Statement {
public:
    // Two live Statements with the same SQL would share one handle and disturb each other's
    // position and bindings, so a scope must end before the same text is used again. The caller
    // holds mutex_, except during construction.
    Statement(LocalStore& store, const std::string& sql) : store_(store), st_(store.Prepare(sql)) {}
    ~Statement() {
        // The reset also ends the read a half-stepped query keeps open. Clearing the bindings
        // keeps one call's values from reaching the next user of the cached statement.
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    Statement& Bind(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so callers may bind temporaries such as a
        // freshly built checksum. Parameters count from 1, while result columns count from 0.
        sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int i, const std::string& s) {
        sqlite3_bind_blob(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // True while there is a row.
    bool Step() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Fail throws, so no return value is needed after it; it must never be changed to return.
        store_.Fail(sqlite3_errmsg(store_.db_));
    }
    std::string Text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        // The length comes from SQLite instead of a terminator, so text with embedded zero bytes
        // survives. A NULL column reads as an empty string. The copy is needed because the pointer
        // dies at the next step or reset.
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, col))) : std::string();
    }
    int64_t Int(int col) const { return sqlite3_column_int64(st_, col); }
    std::string Blob(int col) const {
        auto* p = static_cast<const char*>(sqlite3_column_blob(st_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, col))) : std::string();
    }
    sqlite3_stmt* get() const { return st_; }

private:
    LocalStore& store_;
    sqlite3_stmt* st_;
};

namespace {

// BEGIN IMMEDIATE ... COMMIT, rolled back when the scope ends without Commit (an exception).
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) {
        // IMMEDIATE takes the write lock at once, so what is read inside the transaction cannot be
        // changed by another process before the write that depends on it. A failure is only
        // recorded here: the caller must test begun() before going on.
        ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (ok_ && !committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool begun() const { return ok_; }
    bool Commit() {
        // A failed COMMIT leaves committed_ false, so the destructor still rolls back and the
        // connection is not left inside a transaction.
        committed_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        return committed_;
    }

private:
    sqlite3* db_;
    bool ok_ = false;
    bool committed_ = false;
};

}  // namespace

LocalStore::LocalStore(std::string path) : path_(std::move(path)), now_(&SystemNow) {
    // Has to come first: the checksums, user ids and password hashes below all use libsodium.
    // Repeated calls are harmless, since it returns 1 when already initialised and only a negative
    // value is an error.
    if (sodium_init() < 0) throw CloudError("libsodium could not be initialised");
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        CreateNew();
    } else {
        CheckFile(st);
        // It holds e-mails, password hashes and children's names: owner-only, like the sessions.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const std::string f = path_ + suffix;
            struct stat fs {};
            // Keeps just the owner's bits, so 0644 becomes 0600. Files already closed to others,
            // and a missing -wal or -shm, are left alone.
            if (::stat(f.c_str(), &fs) == 0 && (fs.st_mode & 077)) ::chmod(f.c_str(), fs.st_mode & 0700);
        }
        // Must run before Open, which may already write to the file by setting the journal mode or
        // upgrading the format.
        CheckIntegrity();
    }
    Open();
}

void LocalStore::CheckFile(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) Fail("not a regular file");
    // A store is at least one page with SQLite's header: a shorter or other file would be taken
    // for an empty database and written over.
    char header[16] = {};
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    if (fd >= 0) ::close(fd);
    // 512 bytes is SQLite's smallest page size. The compared 16 bytes are the 15 visible
    // characters plus the literal's terminating zero, which is part of the header.
    if (st.st_size < 512 || !read || std::memcmp(header, "SQLite format 3", 16) != 0)
        Fail("file is not a database");
}

void LocalStore::CreateNew() {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty() && !std::filesystem::exists(parent, ec)) {
        std::filesystem::create_directories(parent, ec);
        ::chmod(parent.c_str(), 0700);
    }
    // Made whole under another name and then linked into place, so that the path never holds a
    // store without its schema (which the next start would have to refuse), and created
    // owner-only: SQLite gives its -wal and -shm files the store's own permissions.
    const std::string tmp = path_ + ".new-" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) Fail(std::string("cannot be created (") + std::strerror(errno) + ")");
    ::close(fd);
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
        // Tables and version number are committed together, so a file with a version also has its
        // schema. The journal mode comes after COMMIT because SQLite cannot switch to WAL inside a
        // transaction.
        const std::string sql = std::string("BEGIN;") + kSchema +
                                "PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                                ";COMMIT;PRAGMA journal_mode=WAL;";
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
            error = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
    }
    // Closed before the link below, because closing the last connection folds the -wal contents
    // into the main file, and only that file is linked.
    sqlite3_close(db);
    // link() never replaces: a store another process made meanwhile is the one kept.
    if (error.empty() && ::link(tmp.c_str(), path_.c_str()) != 0 && errno != EEXIST)
        error = std::string("cannot be created (") + std::strerror(errno) + ")";
    // Runs on success and failure alike. After a successful link the data stays reachable through
    // path_, and only the temporary name goes away.
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((tmp + suffix).c_str());
    if (!error.empty()) Fail(error);
}

void LocalStore::CheckIntegrity() {
    // Read through a read-only connection, which never checkpoints or rolls anything into the
    // file: a damaged store is refused exactly as it was found.
    sqlite3* db = nullptr;
    std::string problem;
    // Keeps the first problem found. Later steps test for an empty problem, so one fault is
    // reported instead of everything that follows from it.
    auto damaged = [&](const std::string& why) {
        if (problem.empty()) problem = why;
    };
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        Fail(msg);
    }
    // Waits up to five seconds for a lock held by another process before reporting the store as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            damaged(sqlite3_errmsg(db));
            return;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW && problem.empty()) row(st);
        // Leaving the loop with SQLITE_ROW means a row handler reported a problem and stopped it
        // early, which is not an SQLite error. Any other code except SQLITE_DONE is one.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) damaged(sqlite3_errmsg(db));
        sqlite3_finalize(st);
    };
    auto text = [](sqlite3_stmt* st, int c) {
        // Read as a blob, so checksums come out unchanged as well as text. A NULL becomes an empty
        // string and therefore never equals a 16-byte checksum.
        auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, c))) : std::string();
    };
    int version = 0;
    each("PRAGMA user_version", [&](sqlite3_stmt* st) { version = sqlite3_column_int(st, 0); });
    // A newer format is not damage, so it gets its own message, and it is refused before any query
    // relies on columns that may differ.
    if (problem.empty() && version > kSchemaVersion) {
        sqlite3_close(db);
        Fail("has format version " + std::to_string(version) + ", newer than this program reads (" +
             std::to_string(kSchemaVersion) + ")");
    }
    // 0 is SQLite's value for a database that never set user_version, whereas CreateNew commits
    // the version along with the tables.
    if (problem.empty() && version == 0) {
        sqlite3_close(db);
        Fail("file is an SQLite database but not a store; it was left as it is");
    }
    // The argument 1 stops the check after the first fault. A sound file gives a single row
    // holding "ok".
    each("PRAGMA integrity_check(1)", [&](sqlite3_stmt* st) {
        if (text(st, 0) != "ok") damaged(text(st, 0));
    });
    // Version 1 has no checksum column, so selecting it would fail. Such a store gets its sums in
    // Upgrade.
    if (problem.empty() && version >= 2) {
        each("SELECT user_id, email, password_hash, created_at, checksum FROM accounts",
             [&](sqlite3_stmt* st) {
                 if (AccountChecksum(text(st, 0), text(st, 1), text(st, 2), sqlite3_column_int64(st, 3)) !=
                     text(st, 4))
                     damaged("the account " + text(st, 1) + " does not match its checksum");
             });
    }
    // The field index is derived from the documents: a query through a damaged one would miss
    // documents without a word.
    std::set<std::string> expected;
    auto key = [](const std::string& c, const std::string& d, const std::string& f, const std::string& v) {
        return RowChecksum({c, d, f, v});
    };
    if (problem.empty())
        each(version >= 2 ? "SELECT collection, id, fields, checksum FROM documents"
                          : "SELECT collection, id, fields FROM documents",
             [&](sqlite3_stmt* st) {
                 const std::string collection = text(st, 0), id = text(st, 1), fields = text(st, 2);
                 if (version >= 2 && DocumentChecksum(collection, id, fields) != text(st, 3)) {
                     damaged("the document " + collection + "/" + id + " does not match its checksum");
                     return;
                 }
                 try {
                     for (auto& [name, value] : DecodeStored(collection, id, fields))
                         expected.insert(key(collection, id, name, FieldMapMerge::IndexKey(value)));
                 } catch (const CloudError&) {
                     // An unreadable value is reported when the document is read, naming its field.
                 }
             });
    size_t indexed = 0;
    if (problem.empty())
        each("SELECT collection, doc_id, field, value_key FROM document_fields", [&](sqlite3_stmt* st) {
            ++indexed;
            if (!expected.count(key(text(st, 0), text(st, 1), text(st, 2), text(st, 3))))
                damaged("the field index does not match the documents");
        });
    // Every index row was found among the expected keys, and the table's primary key rules out
    // duplicates, so equal counts mean equal sets. Five expected keys against four known rows
    // would show that one row is missing.
    if (problem.empty() && indexed != expected.size())
        damaged("the field index does not match the documents");
    sqlite3_close(db);
    if (!problem.empty())
        throw CloudError(
            "Cloud store " + path_ + " is damaged (" + problem +
            "); it was left as it is: restore it from a copy, or move it away to start a new one");
}

void LocalStore::Open() {
    // NOMUTEX turns off SQLite's own locking for this connection, which makes mutex_ the only
    // thing that keeps two threads from using it at once.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        Fail(msg);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        int version = 0;
        {
            // The inner scope resets the statement, so no read is open when the journal mode is
            // set and the upgrade begins.
            Statement st(*this, "PRAGMA user_version");
            if (st.Step()) version = static_cast<int>(st.Int(0));
        }
        if (version > kSchemaVersion)
            Fail("has format version " + std::to_string(version) + ", newer than this program reads (" +
                 std::to_string(kSchemaVersion) + ")");
        // WAL lets readers (the family tool) work while the app writes; NORMAL sync keeps every
        // commit atomic and costs no fsync per write.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=ON");
        if (version < kSchemaVersion) Upgrade(version);
        struct stat st {};
        if (::stat(path_.c_str(), &st) == 0) {
            // Device and inode together identify the opened file; CheckStillThere compares the
            // path against them before writes.
            device_ = st.st_dev;
            inode_ = st.st_ino;
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the statements and the connection
        // have to be released here. Statements go first, since sqlite3_close refuses to close
        // while prepared ones remain.
        for (auto& [sql, st] : statements_) sqlite3_finalize(st);
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

void LocalStore::Upgrade(int version) {
    // Everything, including the version number at the end, is one transaction: an interrupted
    // upgrade leaves the old format whole, and the next start begins it again.
    Transaction tx(db_);
    if (!tx.begun()) Fail(sqlite3_errmsg(db_));
    if (version >= 1) {
        Exec("ALTER TABLE accounts ADD COLUMN checksum BLOB");
        Exec("ALTER TABLE documents ADD COLUMN checksum BLOB");
    } else {
        Exec(kSchema);
    }
    // The sums are collected first and written after the SELECT has been reset, so the table is
    // not changed while it is being walked. The documents below follow the same pattern.
    std::vector<std::pair<std::string, std::string>> sums;
    {
        Statement st(*this, "SELECT user_id, email, password_hash, created_at FROM accounts");
        while (st.Step())
            sums.emplace_back(st.Text(0), AccountChecksum(st.Text(0), st.Text(1), st.Text(2), st.Int(3)));
    }
    for (auto& [id, sum] : sums) {
        Statement st(*this, "UPDATE accounts SET checksum = ?2 WHERE user_id = ?1");
        st.Bind(1, id).BindBlob(2, sum);
        st.Step();
    }
    std::vector<std::tuple<std::string, std::string, std::string>> docs;
    {
        Statement st(*this, "SELECT collection, id, fields FROM documents");
        while (st.Step())
            docs.emplace_back(st.Text(0), st.Text(1), DocumentChecksum(st.Text(0), st.Text(1), st.Text(2)));
    }
    for (auto& [collection, id, sum] : docs) {
        Statement st(*this, "UPDATE documents SET checksum = ?3 WHERE collection = ?1 AND id = ?2");
        st.Bind(1, collection).Bind(2, id).BindBlob(3, sum);
        st.Step();
    }
    // user_version lives in the database header and takes part in the transaction, so it is rolled
    // back with the columns if the commit fails.
    Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    if (!tx.Commit()) Fail(sqlite3_errmsg(db_));
}

void LocalStore::CheckStillThere() {
    // SQLite writes on into a file that was deleted or replaced under it, and every such write
    // would report success while nothing reaches the store.
    struct stat st {};
    // The inode number alone would not do, since it is unique only within one device. A path that
    // cannot be read counts as gone as well.
    if (::stat(path_.c_str(), &st) != 0 || st.st_dev != device_ || st.st_ino != inode_)
        Fail("the file was deleted or replaced while the program ran; the write did not reach the store");
}

LocalStore::~LocalStore() {
    // Finalized before the close, because sqlite3_close fails with SQLITE_BUSY and keeps the
    // connection while prepared statements exist.
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
}

sqlite3_stmt* LocalStore::Prepare(const std::string& sql) {
    // Compares the whole SQL text, and entries stay until the store closes. SQL must therefore
    // carry values as parameters: text with values written into it would add an entry for each
    // one.
    for (auto& [s, st] : statements_)
        if (s == sql) return st;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        Fail(sqlite3_errmsg(db_));
    statements_.emplace_back(sql, st);
    return st;
}

void LocalStore::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it, and freed before Fail throws,
        // which would otherwise leak it.
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        Fail(msg);
    }
}

void LocalStore::Fail(const std::string& what) { throw CloudError("Cloud store " + path_ + ": " + what); }

bool LocalStore::IsWellFormedEmail(const std::string& email) {
    auto at = email.find('@');
    // Refuses "@b" and "a@". It also makes sure the domain below is not empty, which front() and
    // back() require.
    if (at == std::string::npos || at == 0 || at + 1 >= email.size()) return false;
    if (email.find('@', at + 1) != std::string::npos) return false;
    for (unsigned char c : email)
        if (std::isspace(c) || std::iscntrl(c)) return false;
    std::string domain = email.substr(at + 1);
    return domain.front() != '.' && domain.back() != '.' && domain.find("..") == std::string::npos;
}

std::string LocalStore::AddAccount(const std::string& emailIn, const std::string& password) {
    std::string email = Lower(emailIn);
    if (!IsWellFormedEmail(email)) throw CloudError("The email address is badly formatted.");
    // Counts bytes, not characters: a letter that takes two bytes in UTF-8 counts as two.
    if (password.size() < kMinPasswordLength)
        throw CloudError("The password must be at least " + std::to_string(kMinPasswordLength) +
                         " characters.");
    char hash[crypto_pwhash_STRBYTES];
    int hashed = -1;
    {
        // The hash is made before mutex_ is taken, so other threads can use the store meanwhile.
        // The block gives the turn back before waiting for that lock.
        HashTurn turn;
        hashed = crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                   crypto_pwhash_MEMLIMIT_INTERACTIVE);
    }
    if (hashed != 0) throw CloudError("Password hashing ran out of memory");
    std::lock_guard lock(mutex_);
    // FindAccount locks mutex_ again on this thread, so the mutex must allow repeated locking. If
    // another process adds the same address after this check, the UNIQUE column makes the insert
    // fail instead.
    if (FindAccount(email)) throw CloudError("An account with the e-mail " + email + " already exists.");
    CheckStillThere();
    std::string uid = NewUserId();
    // Read once, so that the row and its checksum hold the same time. Two calls could straddle a
    // second and store a row that fails the next integrity check.
    const int64_t created = now_();
    Statement st(*this,
                 "INSERT INTO accounts(user_id, email, password_hash, created_at, checksum) VALUES(?1, ?2, "
                 "?3, ?4, ?5)");
    st.Bind(1, uid).Bind(2, email).Bind(3, std::string(hash)).Bind(4, created);
    st.BindBlob(5, AccountChecksum(uid, email, hash, created));
    st.Step();
    return uid;
}

bool LocalStore::SetDisabled(const std::string& email, bool disabled) {
    std::lock_guard lock(mutex_);
    CheckStillThere();
    Statement st(*this, "UPDATE accounts SET disabled = ?2 WHERE email = ?1");
    st.Bind(1, Lower(email)).Bind(2, static_cast<int64_t>(disabled ? 1 : 0));
    st.Step();
    // SQLite counts matched rows even when the value stays the same, so false means that no
    // account has this address, not that it was already in the wanted state.
    return sqlite3_changes(db_) > 0;
}

std::optional<LocalAccount> LocalStore::ReadAccount(sqlite3_stmt* raw) {
    // Relies on the SELECT giving user_id, email, disabled and failed_attempts as columns 0 to 3;
    // SignIn adds its extra columns behind them. The result is never empty, so callers that have a
    // row may dereference it directly.
    LocalAccount a;
    auto text = [&](int c) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
        return p ? std::string(p) : std::string();
    };
    a.userId = text(0);
    a.email = text(1);
    a.disabled = sqlite3_column_int(raw, 2) != 0;
    a.failedAttempts = sqlite3_column_int(raw, 3);
    return a;
}

std::optional<LocalAccount> LocalStore::FindAccount(const std::string& email) {
    std::lock_guard lock(mutex_);
    Statement st(*this, "SELECT user_id, email, disabled, failed_attempts FROM accounts WHERE email = ?1");
    st.Bind(1, Lower(email));
    if (!st.Step()) return std::nullopt;
    return ReadAccount(st.get());
}

std::optional<LocalAccount> LocalStore::FindAccountById(const std::string& userId) {
    std::lock_guard lock(mutex_);
    Statement st(*this, "SELECT user_id, email, disabled, failed_attempts FROM accounts WHERE user_id = ?1");
    st.Bind(1, userId);
    if (!st.Step()) return std::nullopt;
    return ReadAccount(st.get());
}

std::vector<LocalAccount> LocalStore::Accounts() {
    std::lock_guard lock(mutex_);
    Statement st(*this, "SELECT user_id, email, disabled, failed_attempts FROM accounts ORDER BY email");
    std::vector<LocalAccount> out;
    while (st.Step()) out.push_back(*ReadAccount(st.get()));
    return out;
}

LocalStore::SignInResult LocalStore::SignIn(const std::string& emailIn, const std::string& password) {
    SignInResult r;
    std::string email = Lower(emailIn);
    if (!IsWellFormedEmail(email)) {
        r.error = AuthErrorCode::InvalidEmail;
        return r;
    }
    std::string hash;
    {
        // The lockout check and the count of this attempt are one transaction, taken before the
        // password is verified: processes signing in at once cannot all pass a check made
        // before any of them counted. A right password takes the count back.
        std::lock_guard lock(mutex_);
        CheckStillThere();
        // Declared after the lock, so an early return below rolls back while mutex_ is still held.
        // Those returns leave the counters untouched.
        Transaction tx(db_);
        if (!tx.begun()) Fail(sqlite3_errmsg(db_));
        int64_t lastFailed = 0;
        {
            Statement st(*this,
                         "SELECT user_id, email, disabled, failed_attempts, password_hash, last_failed_at "
                         "FROM accounts WHERE email = ?1");
            st.Bind(1, email);
            if (!st.Step()) {
                r.error = AuthErrorCode::UserNotFound;
                return r;
            }
            r.account = *ReadAccount(st.get());
            hash = st.Text(4);
            lastFailed = st.Int(5);
        }
        // The count stays after the window has passed. One further attempt is then let through,
        // and if it is wrong, its new last_failed_at starts another full window; only a right
        // password sets the count back to 0.
        if (r.account.failedAttempts >= kMaxFailedAttempts && now_() - lastFailed < kLockoutSeconds) {
            r.error = AuthErrorCode::TooManyRequests;
            return r;
        }
        // Comes after the lockout test, so a locked and disabled account reports TooManyRequests.
        // Neither case counts as an attempt.
        if (r.account.disabled) {
            r.error = AuthErrorCode::UserDisabled;
            return r;
        }
        Statement st(*this,
                     "UPDATE accounts SET failed_attempts = failed_attempts + 1, last_failed_at = ?2 WHERE "
                     "user_id = ?1");
        st.Bind(1, r.account.userId).Bind(2, now_());
        st.Step();
        if (!tx.Commit()) Fail(sqlite3_errmsg(db_));
    }
    // Verified outside the lock: hashing takes tens of milliseconds on purpose.
    bool ok = false;
    {
        HashTurn turn;
        // The stored string carries its own salt and cost settings, so hashes made under other
        // limits still verify.
        ok = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    }
    if (ok) {
        std::lock_guard lock(mutex_);
        CheckStillThere();
        Statement st(*this, "UPDATE accounts SET failed_attempts = 0 WHERE user_id = ?1");
        st.Bind(1, r.account.userId);
        st.Step();
        r.account.failedAttempts = 0;
    } else {
        // Brings the returned copy in line with the row, which was raised before the password was
        // verified.
        r.account.failedAttempts += 1;
        r.error = AuthErrorCode::WrongPassword;
    }
    return r;
}

MapFieldValue LocalStore::DecodeStored(const std::string& collection, const std::string& id,
                                       const std::string& text) {
    std::string where = "Cloud store " + path_ + ", document " + collection + "/" + id;
    // The false argument makes the parser return a discarded value instead of throwing its own
    // exception, so the error can name the store and the document.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw CloudError(where + ": fields are not valid JSON");
    return ValueCodec().DecodeFields(j, where);
}

std::optional<MapFieldValue> LocalStore::GetDocument(const std::string& collection, const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement st(*this, "SELECT fields FROM documents WHERE collection = ?1 AND id = ?2");
    st.Bind(1, collection).Bind(2, id);
    if (!st.Step()) return std::nullopt;
    // An empty result means that no row exists, while a stored document without fields gives an
    // empty map. Unreadable contents throw.
    return DecodeStored(collection, id, st.Text(0));
}

std::vector<StoredDocument> LocalStore::RunQuery(const Query& query) {
    // Top-level fields narrow the rows through the index; every filter is then checked on the
    // decoded fields, so nested paths and index-key collisions are still exact.
    std::vector<const EqualityFilter*> indexed;
    for (auto& f : query.filters()) {
        if (f.field.size() == 1) indexed.push_back(&f);
    }
    std::string sql = "SELECT d.id, d.fields FROM documents d WHERE d.collection = ?1";
    for (size_t i = 0; i < indexed.size(); ++i) {
        // Parameter 1 is the collection, and filter i takes the next pair: 2 and 3 for i = 0, 4
        // and 5 for i = 1. The bind loop below must use the same numbers. Since only numbers enter
        // the text, queries with equally many top-level filters share one cached statement.
        std::string a = std::to_string(2 + 2 * i), b = std::to_string(3 + 2 * i);
        sql += " AND d.id IN (SELECT doc_id FROM document_fields WHERE collection = ?1 AND field = ?" + a +
               " AND value_key = ?" + b + ")";
    }
    sql += " ORDER BY d.id";
    std::lock_guard lock(mutex_);
    Statement st(*this, sql);
    st.Bind(1, query.collectionId());
    for (size_t i = 0; i < indexed.size(); ++i) {
        st.Bind(static_cast<int>(2 + 2 * i), indexed[i]->field[0]);
        st.BindBlob(static_cast<int>(3 + 2 * i), FieldMapMerge::IndexKey(indexed[i]->value));
    }
    std::vector<StoredDocument> out;
    while (st.Step()) {
        // One unreadable document among the narrowed rows throws and fails the whole query, rather
        // than being left out of the result in silence.
        StoredDocument d{st.Text(0), DecodeStored(query.collectionId(), st.Text(0), st.Text(1))};
        if (query.Matches(d.fields)) out.push_back(std::move(d));
    }
    return out;
}

void LocalStore::SetDocument(const std::string& collection, const std::string& id,
                             const MapFieldValue& fields, bool merge) {
    // Comparing the address tells which of the two names is being checked. This happens before the
    // lock, so a bad name never opens a transaction.
    for (auto* n : {&collection, &id}) {
        std::string problem = Firestore::CheckName(*n, n == &collection ? "collection name" : "document id");
        if (!problem.empty()) Fail(problem);
    }
    std::lock_guard lock(mutex_);
    CheckStillThere();
    Transaction tx(db_);
    if (!tx.begun()) Fail(sqlite3_errmsg(db_));
    MapFieldValue result;
    std::string createTime = Timestamp::Now().ToRfc3339();
    // A new document gets the same value for both times. For an existing one, the stored creation
    // time replaces createTime below.
    std::string updateTime = createTime;
    {
        Statement st(*this, "SELECT fields, create_time FROM documents WHERE collection = ?1 AND id = ?2");
        st.Bind(1, collection).Bind(2, id);
        if (st.Step()) {
            createTime = st.Text(1);
            // A stored document that cannot be read is not overwritten by a merge: its other
            // fields would be lost.
            if (merge) result = DecodeStored(collection, id, st.Text(0));
        }
    }
    // Without merge the old fields are never decoded, so a full write can also replace a document
    // that can no longer be read.
    if (merge)
        FieldMapMerge::Merge(result, fields);
    else
        result = fields;
    {
        // The conflict branch leaves create_time out, so an existing row keeps its own. An upsert
        // needs no separate insert and update paths.
        Statement st(*this,
                     "INSERT INTO documents(collection, id, fields, create_time, update_time, checksum) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(collection, id) DO UPDATE SET fields = "
                     "excluded.fields, "
                     "update_time = excluded.update_time, checksum = excluded.checksum");
        // Encoded once, so the checksum covers the very text that is stored.
        const std::string text = ValueCodec().EncodeFields(result).dump();
        st.Bind(1, collection).Bind(2, id).Bind(3, text).Bind(4, createTime).Bind(5, updateTime);
        st.BindBlob(6, DocumentChecksum(collection, id, text));
        st.Step();
    }
    {
        // Clears all the old index rows first: fields that have gone or changed would otherwise
        // still match queries and fail the index check at the next start.
        Statement st(*this, "DELETE FROM document_fields WHERE collection = ?1 AND doc_id = ?2");
        st.Bind(1, collection).Bind(2, id);
        st.Step();
    }
    // Walks the merged result, not just the fields passed in, because the rows of untouched fields
    // were deleted as well. Only top-level names are indexed; nested paths are left to the filter
    // check in RunQuery.
    for (auto& [name, value] : result) {
        Statement st(
            *this,
            "INSERT INTO document_fields(collection, doc_id, field, value_key) VALUES(?1, ?2, ?3, ?4)");
        st.Bind(1, collection).Bind(2, id).Bind(3, name).BindBlob(4, FieldMapMerge::IndexKey(value));
        st.Step();
    }
    if (!tx.Commit()) Fail(sqlite3_errmsg(db_));
}

bool LocalStore::DeleteDocument(const std::string& collection, const std::string& id) {
    std::lock_guard lock(mutex_);
    CheckStillThere();
    Transaction tx(db_);
    if (!tx.begun()) Fail(sqlite3_errmsg(db_));
    {
        // Index rows and document go in one transaction, so the index never names a missing
        // document.
        Statement st(*this, "DELETE FROM document_fields WHERE collection = ?1 AND doc_id = ?2");
        st.Bind(1, collection).Bind(2, id);
        st.Step();
    }
    Statement st(*this, "DELETE FROM documents WHERE collection = ?1 AND id = ?2");
    st.Bind(1, collection).Bind(2, id);
    st.Step();
    // Counts the rows of the latest completed statement, so it must be read right after the delete
    // from documents; the index delete has to stay ahead of it.
    const bool existed = sqlite3_changes(db_) > 0;
    if (!tx.Commit()) Fail(sqlite3_errmsg(db_));
    return existed;
}

std::vector<std::string> LocalStore::Collections() {
    std::lock_guard lock(mutex_);
    // Collections are not stored on their own: a name appears with its first document and
    // disappears with its last.
    Statement st(*this, "SELECT DISTINCT collection FROM documents ORDER BY collection");
    std::vector<std::string> out;
    while (st.Step()) out.push_back(st.Text(0));
    return out;
}

}  // namespace arbook
