/*
 * Keeps sealed sign-ins in SQLite, addressed by values computed from the visitor's token. Load,
 * Save and Remove decode the token with Raw and derive the row id from it; Load and Save also
 * derive the sealing key, which is never stored. They share one connection opened without SQLite's
 * own locking, so each holds mutex_ while it uses the database. Load and Sweep apply the same two
 * age limits, Load to the row it is asked for and Sweep to the whole table.
 */
#include "portal/SessionTable.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/core/Log.h"

namespace arbook::portal {

namespace {

constexpr size_t kTokenBytes = 32;
constexpr size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;

int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Decodes a token, or gives nothing unless it is exactly 32 bytes in unpadded URL-safe base64: 256
// bits at 6 per character take 43 characters. With no end pointer passed, libsodium also refuses
// trailing characters it cannot decode.
std::optional<std::vector<unsigned char>> Raw(const std::string& token) {
    std::vector<unsigned char> raw(kTokenBytes);
    size_t len = 0;
    if (token.size() != 43 ||
        sodium_base642bin(raw.data(), raw.size(), token.data(), token.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        len != kTokenBytes)
        return std::nullopt;
    return raw;
}

// A value derived from the token for one purpose (the label): BLAKE2b keyed with the token.
std::vector<unsigned char> Derive(const std::vector<unsigned char>& raw, const char* label,
                                  size_t bytes = 32) {
    // The labels keep the derived values independent, so the id stored in a row does not reveal
    // the sealing key. They must stay as they are: a new id label would leave existing rows
    // unfindable, and a new key label would make Load remove them as unreadable.
    std::vector<unsigned char> out(bytes);
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(label),
                       std::strlen(label), raw.data(), raw.size());
    return out;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length counts a terminating NUL, which is cut off here.
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
    // One byte more than the digits, for the NUL that sodium_bin2hex writes: 32 bytes need 65, and
    // 64 remain.
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
    out.pop_back();
    return out;
}

// Owns one prepared statement and finalizes it on scope exit, including when an exception passes
// through. Parameters count from 1 and columns from 0, as in SQLite.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement& Blob(int i, const std::vector<unsigned char>& b) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a caller may pass a temporary,
        // as Remove does.
        sqlite3_bind_blob(st_, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Int(int i, int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // True when a row is ready, false when the statement has finished; any other result throws.
    bool Step() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        return false;
    }
    // Copies the bytes, because SQLite's pointer is good only until the statement steps again or
    // is finalized.
    std::vector<unsigned char> ColumnBlob(int c) {
        auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st_, c));
        return std::vector<unsigned char>(p, p + sqlite3_column_bytes(st_, c));
    }
    int64_t ColumnInt(int c) { return sqlite3_column_int64(st_, c); }
    std::string ColumnText(int c) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
        return p ? p : "";
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

}  // namespace

SessionTable::SessionTable(std::string path) : path_(std::move(path)), now_(&SystemNow) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("Portal sessions " + path_ + ": " + why);
    };
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    // Only a folder created here is made private; an existing one keeps its permissions.
    if (!parent.empty() && !std::filesystem::exists(parent, ec)) {
        std::filesystem::create_directories(parent, ec);
        ::chmod(parent.c_str(), 0700);
    }
    struct stat st {};
    // The file is examined before SQLite opens it, so that something else at this path is refused
    // untouched.
    if (::stat(path_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) fail("not a regular file");
        char header[16] = {};
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        const bool read = fd >= 0 && ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
        if (fd >= 0) ::close(fd);
        // An empty file is what a crash between creating it and writing the schema leaves.
        if (st.st_size != 0 && (!read || std::memcmp(header, "SQLite format 3", 16) != 0))
            fail("file is not a database");
    } else {
        // Created owner-only: SQLite gives its -wal and -shm files the same permissions.
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // EEXIST means the file appeared after the stat above; opening then carries on with it.
        if (fd < 0 && errno != EEXIST) fail(std::string("cannot be created (") + std::strerror(errno) + ")");
        if (fd >= 0) ::close(fd);
    }
    // Without SQLITE_OPEN_CREATE, SQLite cannot make the file itself with wider permissions than
    // the 0600 used above.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open can still return a handle, and it has to be closed; the message is copied
        // first because it belongs to that handle.
        sqlite3_close(db_);
        db_ = nullptr;
        fail(msg);
    }
    // Waits up to five seconds for a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(db_, 5000);
    // The destructor does not run when a constructor throws, so the handler below closes the
    // connection. Both checks come before the first statement that writes, and their inner blocks
    // finalize them before the journal mode changes.
    try {
        {
            // A file of another program's tables is not taken over.
            Statement tables(db_,
                             "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sessions'");
            if (tables.Step()) throw std::runtime_error("holds tables that are not the portal's");
        }
        {
            Statement check(db_, "PRAGMA quick_check");
            if (!check.Step() || check.ColumnText(0) != "ok") throw std::runtime_error("is damaged");
        }
        Exec("PRAGMA journal_mode=WAL");
        Exec(
            "CREATE TABLE IF NOT EXISTS sessions(id BLOB PRIMARY KEY, sealed BLOB NOT NULL, "
            "created_at INTEGER NOT NULL, seen_at INTEGER NOT NULL) WITHOUT ROWID");
    } catch (const std::exception& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        fail(e.what());
    }
}

SessionTable::~SessionTable() { sqlite3_close(db_); }

void SessionTable::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The text is copied before SQLite's buffer is freed.
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

std::string SessionTable::NewToken() {
    // Being static, this may run before any table exists; repeated sodium_init calls are harmless.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    std::vector<unsigned char> raw(kTokenBytes);
    randombytes_buf(raw.data(), raw.size());
    return Base64(raw);
}

bool SessionTable::WellFormed(const std::string& token) { return Raw(token).has_value(); }

std::string SessionTable::Id(const std::string& token) {
    auto raw = Raw(token);
    // Hex of the same bytes that form the row's primary key; empty for a malformed token.
    return raw ? Hex(Derive(*raw, "arbook portal visitor id")) : std::string();
}

// Computed afresh from the token, so it needs no storage, and a page can carry it without exposing
// the cookie value.
std::string SessionTable::FormToken(const std::string& token) {
    auto raw = Raw(token);
    return raw ? Base64(Derive(*raw, "arbook portal form token")) : std::string();
}

bool SessionTable::SameToken(const std::string& a, const std::string& b) {
    // Two empty strings do not match, so the empty result FormToken gives for a malformed token
    // cannot be met by an empty form field.
    return !a.empty() && a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<nlohmann::json> SessionTable::Load(const std::string& token) {
    auto raw = Raw(token);
    if (!raw) return std::nullopt;
    const auto id = Derive(*raw, "arbook portal visitor id");
    std::lock_guard lock(mutex_);
    std::vector<unsigned char> sealed;
    int64_t created = 0, seen = 0;
    {
        Statement st(db_, "SELECT sealed, created_at, seen_at FROM sessions WHERE id = ?1");
        st.Blob(1, id);
        if (!st.Step()) return std::nullopt;
        sealed = st.ColumnBlob(0);
        created = st.ColumnInt(1);
        seen = st.ColumnInt(2);
    }
    const int64_t now = now_();
    auto remove = [&] {
        Statement st(db_, "DELETE FROM sessions WHERE id = ?1");
        st.Blob(1, id).Step();
    };
    // Either limit is enough, and reaching it exactly counts: a row last seen 2,592,000 seconds
    // ago (30 days) is expired. Regular use cannot carry a row past 90 days from its creation.
    if (now - seen >= kIdleSeconds || now - created >= kLifetimeSeconds) {
        remove();
        return std::nullopt;
    }
    const auto key = Derive(*raw, "arbook portal sealing key", kKeyBytes);
    std::string plain;
    bool opened = false;
    // A sealed value is a 24-byte nonce, the ciphertext and a 16-byte tag, so it must exceed 40
    // bytes; the JSON {} takes 42. The test also keeps the subtraction below from wrapping.
    if (sealed.size() > kNonceBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES) {
        plain.resize(sealed.size() - kNonceBytes - crypto_aead_xchacha20poly1305_ietf_ABYTES);
        unsigned long long len = 0;
        // The row id is authenticated along with the ciphertext, so it must be the same bytes that
        // Save passed.
        opened = crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()),
                                                            &len, nullptr, sealed.data() + kNonceBytes,
                                                            sealed.size() - kNonceBytes, id.data(), id.size(),
                                                            sealed.data(), key.data()) == 0;
        plain.resize(len);
    }
    // With exceptions turned off, bad JSON yields a discarded value, which the object test below
    // rejects.
    auto value = opened ? nlohmann::json::parse(plain, nullptr, false) : nlohmann::json();
    if (!opened || !value.is_object()) {
        Log::Warning("Portal sessions " + path_ + ": a visitor's row could not be opened; it is removed");
        remove();
        return std::nullopt;
    }
    // Spares a write on most frequent loads: with seen at 1000, a load at 1200 writes nothing and
    // one at 1300 does. The stored time can therefore lag the real last use by just under 300
    // seconds.
    if (now - seen >= kSeenResolutionSeconds) {
        Statement st(db_, "UPDATE sessions SET seen_at = ?2 WHERE id = ?1");
        st.Blob(1, id).Int(2, now).Step();
    }
    return value;
}

bool SessionTable::Save(const std::string& token, const nlohmann::json& session) {
    auto raw = Raw(token);
    if (!raw) return false;
    const auto id = Derive(*raw, "arbook portal visitor id");
    const auto key = Derive(*raw, "arbook portal sealing key", kKeyBytes);
    const std::string plain = session.dump();
    std::vector<unsigned char> sealed(kNonceBytes + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    // The key is the same for every save under one token, so each save needs a new nonce; reusing
    // one would break the encryption. It is stored in front of the ciphertext for Load.
    randombytes_buf(sealed.data(), kNonceBytes);
    unsigned long long len = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        sealed.data() + kNonceBytes, &len, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
        id.data(), id.size(), nullptr, sealed.data(), key.data());
    sealed.resize(kNonceBytes + len);
    std::lock_guard lock(mutex_);
    try {
        const int64_t now = now_();
        // Saving again replaces the sealed value and the last use but leaves created_at alone, so
        // it does not restart the 90-day lifetime.
        Statement st(db_,
                     "INSERT INTO sessions(id, sealed, created_at, seen_at) VALUES(?1, ?2, ?3, ?3) "
                     "ON CONFLICT(id) DO UPDATE SET sealed = excluded.sealed, seen_at = excluded.seen_at");
        st.Blob(1, id).Blob(2, sealed).Int(3, now).Step();
        return true;
    } catch (const std::exception& e) {
        Log::Error("Portal sessions " + path_ + ": a sign-in could not be kept: " + e.what());
        return false;
    }
}

// A malformed token or an absent row is no error, but a database failure throws, unlike in Save.
void SessionTable::Remove(const std::string& token) {
    auto raw = Raw(token);
    if (!raw) return;
    std::lock_guard lock(mutex_);
    Statement st(db_, "DELETE FROM sessions WHERE id = ?1");
    st.Blob(1, Derive(*raw, "arbook portal visitor id")).Step();
}

int SessionTable::Sweep() {
    std::lock_guard lock(mutex_);
    const int64_t now = now_();
    // The same boundaries as in Load, rearranged so that the columns stand alone: seen_at <= now -
    // idle is now - seen_at >= idle.
    Statement st(db_, "DELETE FROM sessions WHERE seen_at <= ?1 OR created_at <= ?2");
    st.Int(1, now - kIdleSeconds).Int(2, now - kLifetimeSeconds).Step();
    // Read while the lock is held, since the count belongs to the connection's latest change.
    return sqlite3_changes(db_);
}

// Includes expired rows that neither Load nor Sweep has removed yet.
int SessionTable::Count() {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT COUNT(*) FROM sessions");
    st.Step();
    return static_cast<int>(st.ColumnInt(0));
}

}  // namespace arbook::portal
