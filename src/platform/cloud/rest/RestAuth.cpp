/*
 * Signs a user in or up by e-mail and password at Google's identity service or an emulator, and
 * hands out ID tokens. Sign-in and sign-up run on a work queue and answer through a future;
 * IdToken blocks its caller while it trades the refresh token for a new ID token. Both paths write
 * the same user, tokens and expiry under mutex_, which is not held during a request. The user and
 * refresh token also go to the session store, from which the constructor restores them, so a
 * restart needs no password.
 */
#include "platform/cloud/rest/RestAuth.h"

#include <chrono>
#include <cstdlib>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/cloud/AuthError.h"
#include "platform/core/Log.h"

namespace arbook {

using nlohmann::json;

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// "3600" (seconds as text, as the service sends it); -1 when not a positive number.
double ParseExpiresIn(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return -1;
    if (it->is_number()) return it->get<double>();
    if (!it->is_string()) return -1;
    const std::string& s = it->get_ref<const std::string&>();
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The whole text must be a number: "3600" gives 3600, while "3600s" stops at the s and gives
    // -1, as do "" and "0".
    return (s.empty() || *end != '\0' || v <= 0) ? -1 : v;
}

// A missing field and one of another type both give an empty string, so callers need only one
// test.
std::string StringField(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Goes from the least to the most that is known: no reply at all, a reply without a readable
// message (the HTTP status is shown instead), then the service's own code. A code that maps to
// Internal keeps its raw text in brackets, or the cause would be lost.
std::string SignInFailure(const HttpResponse& r) {
    if (r.status == 0) return AuthError::Message(AuthErrorCode::NetworkRequestFailed);
    std::string message = ServiceErrorMessage(r.body);
    if (message.empty()) return AuthError::Message(AuthErrorCode::Internal) + " [ HTTP " + std::to_string(r.status) + " ]";
    AuthErrorCode code = AuthError::FromServiceCode(message);
    if (code == AuthErrorCode::Internal) return AuthError::Message(code) + " [ " + message + " ]";
    return AuthError::Message(code);
}

}  // namespace

// Expects {"error": {"message": ..., "status": ...}}. Without an error object the result is empty
// and *status is left as it was; status may be null.
std::string ServiceErrorMessage(const std::string& body, std::string* status) {
    auto j = json::parse(body, nullptr, false);
    if (!j.is_object()) return {};
    auto e = j.find("error");
    if (e == j.end() || !e->is_object()) return {};
    if (status) *status = StringField(*e, "status");
    return StringField(*e, "message");
}

RestAuth::RestAuth(const CloudSettings& settings, const AppOptions& options, SessionFile session)
    : RestAuth(settings, options, std::make_unique<SessionFile>(std::move(session))) {}

// The retry policy gets only its first two fields here; the longest back-off and longest accepted
// Retry-After keep their defaults of 8 and 60 seconds.
RestAuth::RestAuth(const CloudSettings& settings, const AppOptions& options,
                   std::unique_ptr<SessionStore> session)
    : http_(settings.connectTimeoutSeconds, settings.requestTimeoutSeconds,
            HttpRetryPolicy{settings.maxAttempts, settings.retryBaseDelaySeconds}),
      apiKey_(options.apiKey),
      projectId_(options.projectId),
      emulatorHost_(settings.authEmulatorHost),
      margin_(settings.tokenRefreshMarginSeconds),
      session_(std::move(session)),
      now_(&SteadySeconds),
      queue_(std::make_unique<WorkQueue>(false)) {
    auto saved = session_->Load();
    if (!saved) return;
    std::string uid = saved->value("userId", "");
    std::string refresh = saved->value("refreshToken", "");
    // A session saved under another project is ignored, not erased. For an accepted one idToken_
    // stays empty, so the first IdToken call has to go to the network.
    if (uid.empty() || refresh.empty() || saved->value("projectId", "") != projectId_) return;
    user_ = User{uid, saved->value("email", "")};
    refreshToken_ = refresh;
}

// For "signUp" the path ends in /v1/accounts:signUp?key=... An emulator is reached over plain
// HTTP, with the real service's host name as the first part of the path.
std::string RestAuth::AccountsUrl(const std::string& endpoint) const {
    std::string base = emulatorHost_.empty() ? "https://identitytoolkit.googleapis.com"
                                             : "http://" + emulatorHost_ + "/identitytoolkit.googleapis.com";
    return base + "/v1/accounts:" + endpoint + "?key=" + HttpClient::UrlEncode(apiKey_);
}

std::string RestAuth::TokenUrl() const {
    std::string base = emulatorHost_.empty() ? "https://securetoken.googleapis.com"
                                             : "http://" + emulatorHost_ + "/securetoken.googleapis.com";
    return base + "/v1/token?key=" + HttpClient::UrlEncode(apiKey_);
}

std::optional<User> RestAuth::currentUser() const {
    std::lock_guard lock(mutex_);
    return user_;
}

// Also 0 for a sign-in restored from the session, until IdToken has fetched a token.
double RestAuth::idTokenExpiresAt() const {
    std::lock_guard lock(mutex_);
    return idToken_.empty() ? 0 : expiresAt_;
}

// The ID token and its expiry are left out: after a restart a new one is obtained with the refresh
// token.
void RestAuth::Persist(const User& user, const std::string& refreshToken) {
    session_->Save({{"projectId", projectId_},
                    {"userId", user.userId},
                    {"email", user.email},
                    {"refreshToken", refreshToken}});
}

Future<User> RestAuth::SignInWithEmailAndPasswordAsync(const std::string& email, const std::string& password) {
    return Authenticate("signInWithPassword", email, password);
}

Future<User> RestAuth::CreateUserWithEmailAndPasswordAsync(const std::string& email,
                                                           const std::string& password) {
    return Authenticate("signUp", email, password);
}

Future<User> RestAuth::Authenticate(const std::string& endpoint, const std::string& email,
                                    const std::string& password) {
    Promise<User> promise;
    auto future = promise.future();
    // The task holds its own copies of the promise and arguments, as this call returns before it
    // runs.
    queue_->Post([this, promise, endpoint, email, password] {
        try {
            HttpRequest req;
            // The request stays non-idempotent, so Send does not repeat it after a transport
            // failure or a 504, when the first copy may have been handled; a 503 or 429 is still
            // retried.
            req.method = "POST";
            req.url = AccountsUrl(endpoint);
            req.headers = {{"Content-Type", "application/json"}};
            req.body = json{{"email", email}, {"password", password}, {"returnSecureToken", true}}.dump();
            // A sign-in attempt counts against the account's failed tries; a sign-up sent twice
            // may find its own account the second time.
            HttpResponse r = http_.Send(req);
            if (!r.ok()) {
                promise.Fail(SignInFailure(r));
                return;
            }
            // Parsing without exceptions turns a malformed body into a non-object, which leaves
            // the fields below empty and ends in the one check that follows them.
            auto j = json::parse(r.body, nullptr, false);
            double expiresIn = j.is_object() ? ParseExpiresIn(j, "expiresIn") : -1;
            User user{j.is_object() ? StringField(j, "localId") : "", j.is_object() ? StringField(j, "email") : ""};
            std::string idToken = j.is_object() ? StringField(j, "idToken") : "";
            std::string refresh = j.is_object() ? StringField(j, "refreshToken") : "";
            if (user.userId.empty() || idToken.empty() || refresh.empty() || expiresIn < 0) {
                promise.Fail(AuthError::Message(AuthErrorCode::Internal) + " [ " + endpoint +
                             " response lacks localId, idToken, refreshToken or expiresIn ]");
                return;
            }
            if (user.email.empty()) user.email = email;
            {
                // All four change under one lock, so IdToken cannot pair the new user with the
                // previous user's tokens.
                std::lock_guard lock(mutex_);
                user_ = user;
                idToken_ = idToken;
                refreshToken_ = refresh;
                expiresAt_ = now_() + expiresIn;
            }
            Persist(user, refresh);
            promise.Complete(user);
        } catch (const std::exception& e) {
            // Turns a throw into a failed future, for instance from dump(), which rejects an
            // e-mail or password that is not valid UTF-8.
            promise.Fail(AuthError::Message(AuthErrorCode::Internal) + " [ " + e.what() + " ]");
        }
    });
    return future;
}

// Purely local: no request is sent. A refresh under way sees the empty user_ when its reply
// arrives and drops the new token.
void RestAuth::SignOut() {
    std::lock_guard lock(mutex_);
    user_.reset();
    idToken_.clear();
    refreshToken_.clear();
    expiresAt_ = 0;
    session_->Clear();
}

IdTokenResult RestAuth::IdToken(bool forceRefresh) {
    // One refresh at a time: a caller that waited here then usually finds the fresh token below
    // and sends nothing, unless it forces a refresh. This lock is taken before mutex_.
    std::lock_guard refreshing(refreshMutex_);
    std::string refresh;
    {
        std::lock_guard lock(mutex_);
        if (!user_) return {};
        // With a margin of 300, a token got at 1000 for 3600 seconds expires at 4600 and is reused
        // until just before 4300, so it does not run out on its way to a server.
        if (!forceRefresh && !idToken_.empty() && now_() < expiresAt_ - margin_) return {idToken_, {}};
        refresh = refreshToken_;
    }
    HttpRequest req;
    req.method = "POST";
    req.url = TokenUrl();
    req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    req.body = "grant_type=refresh_token&refresh_token=" + HttpClient::UrlEncode(refresh);
    // Unlike a sign-in, this may be sent again after a transport failure or a 504.
    req.idempotent = true;
    HttpResponse r = http_.Send(req);
    // Being offline leaves the sign-in in place; a later call can try again.
    if (r.status == 0) return {{}, AuthError::Message(AuthErrorCode::NetworkRequestFailed)};
    if (!r.ok()) {
        std::string message = ServiceErrorMessage(r.body);
        // Any refusal of the refresh (USER_DISABLED, TOKEN_EXPIRED, INVALID_GRANT_TYPE, a bad
        // request...) means this sign-in cannot be renewed: signed out, so that the parent is
        // asked again instead of every request failing. An outage (5xx, 429) keeps it for the
        // next try.
        if (r.status >= 400 && r.status < 500 && r.status != 429) {
            Log::Warning("The saved sign-in is no longer valid; signed out");
            // SignOut locks mutex_ itself, so it must not be held here.
            SignOut();
        }
        AuthErrorCode mapped = AuthError::FromServiceCode(message);
        return {{}, mapped == AuthErrorCode::Internal ? AuthError::Message(mapped) + " [ " + message + " ]"
                                                      : AuthError::Message(mapped)};
    }
    auto j = json::parse(r.body, nullptr, false);
    std::string idToken = j.is_object() ? StringField(j, "id_token") : "";
    std::string newRefresh = j.is_object() ? StringField(j, "refresh_token") : "";
    double expiresIn = j.is_object() ? ParseExpiresIn(j, "expires_in") : -1;
    if (idToken.empty() || expiresIn < 0)
        return {{}, AuthError::Message(AuthErrorCode::Internal) + " [ token response lacks id_token or expires_in ]"};
    User user;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        if (!user_) return {};  // signed out meanwhile
        idToken_ = idToken;
        expiresAt_ = now_() + expiresIn;
        // A reply may omit the refresh token or repeat the current one; the session is then not
        // written again.
        if (!newRefresh.empty() && newRefresh != refreshToken_) {
            refreshToken_ = newRefresh;
            changed = true;
        }
        user = *user_;
    }
    if (changed) Persist(user, newRefresh);
    return {idToken, {}};
}

}  // namespace arbook
