#pragma once
// The embedded cloud: accounts and documents in one SQLite file (WAL journal, one transaction per
// write, so a crash never leaves a half-written document). Thread-safe; other processes (the
// `arbook family` tool) may open the same file at the same time.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/AuthError.h"
#include "platform/cloud/FieldValue.h"
#include "platform/cloud/Query.h"

struct sqlite3;
struct stat;
struct sqlite3_stmt;

namespace arbook {

struct LocalAccount {
    std::string userId;
    std::string email;
    bool disabled = false;
    int failedAttempts = 0;
};

struct StoredDocument {
    std::string id;
    MapFieldValue fields;
};

class LocalStore {
public:
    // Consecutive wrong passwords that block an account for kLockoutSeconds; a success resets.
    static constexpr int kMaxFailedAttempts = 5;
    static constexpr int64_t kLockoutSeconds = 300;
    static constexpr size_t kMinPasswordLength = 8;

    // Opens or creates the store. Throws CloudError naming the file when it is not a store or is
    // damaged (checked whole when opened), and then leaves the file exactly as it was. A new
    // store, its journal files and a folder made for it are owner-only.
    explicit LocalStore(std::string path);
    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    const std::string& path() const { return path_; }

    // Accounts. E-mails are kept in lower case. AddAccount returns the new user id and throws
    // CloudError for a badly formed or taken e-mail or a password shorter than 8 characters.
    std::string AddAccount(const std::string& email, const std::string& password);
    bool SetDisabled(const std::string& email, bool disabled);  // false: no such account
    std::optional<LocalAccount> FindAccount(const std::string& email);
    std::optional<LocalAccount> FindAccountById(const std::string& userId);
    std::vector<LocalAccount> Accounts();

    struct SignInResult {
        AuthErrorCode error = AuthErrorCode::None;
        LocalAccount account;
    };
    SignInResult SignIn(const std::string& email, const std::string& password);

    static bool IsWellFormedEmail(const std::string& email);

    // Documents. Reads throw CloudError naming the document and field of a stored value that
    // cannot be read; a failed write changes nothing.
    std::optional<MapFieldValue> GetDocument(const std::string& collection, const std::string& id);
    std::vector<StoredDocument> RunQuery(const Query& query);
    void SetDocument(const std::string& collection, const std::string& id, const MapFieldValue& fields, bool merge);
    // Returns false when there was no such document.
    bool DeleteDocument(const std::string& collection, const std::string& id);
    std::vector<std::string> Collections();

    // For tests: the clock used by sign-in lockouts (seconds since the epoch).
    void set_clock(int64_t (*now)()) { now_ = now; }

private:
    class Statement;
    sqlite3_stmt* Prepare(const std::string& sql);
    void Exec(const char* sql);
    [[noreturn]] void Fail(const std::string& what);
    MapFieldValue DecodeStored(const std::string& collection, const std::string& id, const std::string& text);
    std::optional<LocalAccount> ReadAccount(sqlite3_stmt* st);
    void CheckFile(const struct stat& st);
    void CreateNew();
    void CheckIntegrity();
    void Open();
    void Upgrade(int version);
    // Every write first makes sure the file is still the one opened.
    void CheckStillThere();

    std::string path_;
    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    std::vector<std::pair<std::string, sqlite3_stmt*>> statements_;
    int64_t (*now_)() = nullptr;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
};

}  // namespace arbook
