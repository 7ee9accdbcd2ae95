#pragma once
// Sign-in through Identity Toolkit (accounts:signInWithPassword) and id tokens kept fresh through
// the secure-token endpoint. The refresh token is persisted owner-only; no token or password is
// ever logged.

#include <functional>
#include <memory>
#include <mutex>

#include "platform/cloud/Auth.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/SessionFile.h"
#include "platform/cloud/WorkQueue.h"
#include "platform/cloud/rest/HttpClient.h"

namespace arbook {

struct IdTokenResult {
    std::string token;  // empty with no signed-in user
    std::string error;  // set when a needed refresh failed
};

class RestAuth : public Auth {
public:
    RestAuth(const CloudSettings& settings, const AppOptions& options, SessionFile session);
    RestAuth(const CloudSettings& settings, const AppOptions& options, std::unique_ptr<SessionStore> session);

    std::optional<User> currentUser() const override;
    Future<User> SignInWithEmailAndPasswordAsync(const std::string& email, const std::string& password) override;
    Future<User> CreateUserWithEmailAndPasswordAsync(const std::string& email,
                                                     const std::string& password) override;
    void SignOut() override;

    // Blocking, for worker threads: the id token, refreshed first when it expires within the
    // refresh margin (or is not known yet, after a restart), or always with `forceRefresh` (a
    // service refused the token it had). A refresh the service refuses (a 4xx answer: disabled or
    // deleted user, revoked token, bad request) signs the user out.
    IdTokenResult IdToken(bool forceRefresh = false);

    // Seconds on the auth clock when the current id token expires (0 when none is held).
    double idTokenExpiresAt() const;
    // For tests: the clock tokens are timed with (seconds).
    void set_clock(std::function<double()> now) { now_ = std::move(now); }
    HttpClient& http() { return http_; }

private:
    // Identity Toolkit's accounts:<endpoint> (signInWithPassword, signUp).
    std::string AccountsUrl(const std::string& endpoint) const;
    // Both answer with the account and its tokens, which become this instance's sign-in.
    Future<User> Authenticate(const std::string& endpoint, const std::string& email,
                              const std::string& password);
    std::string TokenUrl() const;
    void Persist(const User& user, const std::string& refreshToken);

    HttpClient http_;
    std::string apiKey_;
    std::string projectId_;
    std::string emulatorHost_;
    double margin_;
    std::unique_ptr<SessionStore> session_;
    std::function<double()> now_;

    mutable std::mutex mutex_;
    std::optional<User> user_;
    std::string idToken_;
    std::string refreshToken_;
    double expiresAt_ = 0;
    std::mutex refreshMutex_;  // one refresh at a time

    std::unique_ptr<WorkQueue> queue_;  // last: joined before the members it uses go
};

// The service's error message of an {"error": {"code", "message", "status"}} body, or empty.
std::string ServiceErrorMessage(const std::string& body, std::string* status = nullptr);

}  // namespace arbook
