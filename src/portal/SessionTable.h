#pragma once
// The portal's signed-in visitors, kept in an owner-only SQLite file so that a parent stays
// signed in across restarts of the portal. A visitor holds a random token (its cookie); the table
// keeps only a keyed hash of it, and the sign-in (for REST, a refresh token) sealed with a key
// derived from it: whoever reads the file can neither find a cookie nor use a sign-in.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/cloud/SessionStore.h"

namespace arbook::portal {

class SessionTable {
public:
    static constexpr int64_t kIdleSeconds = 30 * 24 * 3600;      // unused this long: signed out
    static constexpr int64_t kLifetimeSeconds = 90 * 24 * 3600;  // signed in this long: asked again
    static constexpr int64_t kSeenResolutionSeconds = 300;       // last use is written at most this often

    // Opens or creates the table (folder 0700, file 0600). Throws std::runtime_error naming the
    // file when it is not a session table, and then leaves it as it was.
    explicit SessionTable(std::string path);
    ~SessionTable();
    SessionTable(const SessionTable&) = delete;
    SessionTable& operator=(const SessionTable&) = delete;

    // 32 random bytes, URL-safe base64 without padding (43 characters).
    static std::string NewToken();
    static bool WellFormed(const std::string& token);
    // A keyed hash of the token, in hex: how the table (and a cache of live visitors) names it.
    static std::string Id(const std::string& token);
    // The token that every form of this visitor carries.
    static std::string FormToken(const std::string& token);
    // Constant-time comparison of form tokens.
    static bool SameToken(const std::string& a, const std::string& b);

    // The sign-in kept for the token; none when there is none, it has expired, or it was not
    // sealed with this token (a changed row is removed).
    std::optional<nlohmann::json> Load(const std::string& token);
    bool Save(const std::string& token, const nlohmann::json& session);
    void Remove(const std::string& token);
    // Removes every expired row; returns how many.
    int Sweep();
    int Count();

    const std::string& path() const { return path_; }
    // For tests: seconds since the epoch.
    void set_clock(int64_t (*now)()) { now_ = now; }

private:
    void Exec(const char* sql);
    std::string path_;
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    int64_t (*now_)();
};

// One visitor's row, for an Auth that keeps its sign-in there.
class SessionRow : public SessionStore {
public:
    SessionRow(std::shared_ptr<SessionTable> table, std::string token)
        : table_(std::move(table)), token_(std::move(token)) {}
    std::optional<nlohmann::json> Load() const override { return table_->Load(token_); }
    bool Save(const nlohmann::json& session) const override { return table_->Save(token_, session); }
    void Clear() const override { table_->Remove(token_); }

private:
    std::shared_ptr<SessionTable> table_;
    std::string token_;
};

}  // namespace arbook::portal
