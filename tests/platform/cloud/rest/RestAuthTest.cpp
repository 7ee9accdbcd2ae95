/*
 * Checks the sign-in, token refresh and saved session of RestAuth against three kinds of service:
 * small httplib servers with scripted answers, the FirestoreFake, and the AuthEmulator where one
 * can be had. A sign-in returns a Future that is completed through the Engine, so tests settle it
 * there before reading it, while IdToken hands its result back directly. The session is saved in
 * the test's ScratchDir, and a second RestAuth on the same folder plays the part of a restarted
 * app.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/cloud/AuthEmulator.h"
#include "platform/cloud/AuthError.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/cloud/FirestoreFake.h"
#include "platform/cloud/rest/RestAuth.h"
#include "platform/core/Log.h"

namespace arbook {
namespace {

using testing::AuthEmulator;
using testing::ScratchDir;

// Distinctive enough to be searched for in the session file and the log, where it must not turn
// up.
const char kPassword[] = "correct horse battery";

// Two attempts with a base delay of 10 ms keep the retry cases quick. The session file is chosen
// by the folder and the fixed name alone, so two calls with the same folder share one saved
// sign-in.
std::shared_ptr<RestAuth> MakeAuth(const std::string& host, const std::string& sessionFolder) {
    CloudSettings s;
    s.backend = CloudSettings::Backend::Rest;
    s.authEmulatorHost = host;
    s.connectTimeoutSeconds = 2;
    s.requestTimeoutSeconds = 10;
    s.maxAttempts = 2;
    s.retryBaseDelaySeconds = 0.01;
    return std::make_shared<RestAuth>(s, AppOptions{"fake-api-key", "1:000000000000:android:0", AuthEmulator::kProject},
                                      SessionFile(sessionFolder, "Secondary"));
}

TEST(AuthError, ServiceCodesMapToThePhoneSdkTexts) {
    struct Case {
        const char* service;
        AuthErrorCode code;
    };
    // The service may add an explanation after the code, set off by " : ", so the code has to be
    // recognised without the rest of the text.
    std::vector<Case> cases = {
        {"EMAIL_NOT_FOUND", AuthErrorCode::UserNotFound},
        {"INVALID_PASSWORD", AuthErrorCode::WrongPassword},
        {"USER_DISABLED", AuthErrorCode::UserDisabled},
        {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled.",
         AuthErrorCode::TooManyRequests},
        {"INVALID_EMAIL", AuthErrorCode::InvalidEmail},
        {"INVALID_LOGIN_CREDENTIALS", AuthErrorCode::InvalidCredential},
        {"EMAIL_EXISTS", AuthErrorCode::EmailAlreadyInUse},
        {"WEAK_PASSWORD : Password should be at least 6 characters", AuthErrorCode::WeakPassword},
        {"OPERATION_NOT_ALLOWED", AuthErrorCode::Internal},
    };
    for (auto& c : cases) EXPECT_EQ(AuthError::FromServiceCode(c.service), c.code) << c.service;
    EXPECT_EQ(AuthError::Message(AuthErrorCode::TooManyRequests),
              "We have blocked all requests from this device due to unusual activity. Try again later.");
    // Invalid credentials have a code of their own but show the general text, so a caller that
    // needs the difference must look at the code and not at the message.
    EXPECT_EQ(AuthError::Message(AuthErrorCode::InvalidCredential), "An internal error has occurred.");
}

TEST(RestAuth, AnUnreachableServiceGivesTheNetworkErrorText) {
    Engine engine;
    ScratchDir dir;
    // Nothing normally listens on port 1 of the loopback address, so the connection is refused at
    // once instead of running into the timeout.
    auto auth = MakeAuth("127.0.0.1:1", dir.path());
    auto f = auth->SignInWithEmailAndPasswordAsync("p@example.com", kPassword);
    ARBOOK_SETTLE(engine, f);
    ASSERT_TRUE(f.isFailed());
    EXPECT_EQ(f.error(), "A network error (such as timeout, interrupted connection or unreachable host) has occurred.");
    EXPECT_FALSE(auth->currentUser());
}

TEST(RestAuth, ASignInStillQueuedWhenTheServiceShutsDownIsCancelled) {
    httplib::Server slow;
    std::atomic<bool> arrived{false};
    // The flag is raised before the pause, so the test learns that the first request is in flight
    // while its answer is still 300 ms away. Meanwhile the second sign-in has to wait its turn.
    slow.Post(".*", [&arrived](const httplib::Request&, httplib::Response& res) {
        arrived = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.status = 400;
        res.set_content(R"({"error":{"code":400,"message":"EMAIL_NOT_FOUND"}})", "application/json");
    });
    // Bound before the thread starts, so the port number is known when the address is built below.
    int port = slow.bind_to_any_port("127.0.0.1");
    std::thread server([&] { slow.listen_after_bind(); });
    Engine engine;
    ScratchDir dir;
    auto auth = MakeAuth("127.0.0.1:" + std::to_string(port), dir.path());
    auto first = auth->SignInWithEmailAndPasswordAsync("a@example.com", kPassword);
    auto second = auth->SignInWithEmailAndPasswordAsync("b@example.com", kPassword);
    // Waits up to about ten seconds for the first request. Without this the shutdown could come
    // before it was sent, and the first sign-in would be cancelled too.
    for (int i = 0; i < 10000 && !arrived; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(arrived) << "the first sign-in never reached the server";
    // Drops the reference while one sign-in is in flight and the other still queued, the two
    // states the checks below tell apart.
    auth.reset();
    ARBOOK_SETTLE(engine, second);
    EXPECT_TRUE(second.isCancelled());
    EXPECT_TRUE(first.isFailed()) << "the request in flight still ends";
    EXPECT_EQ(first.error(), "There is no user record corresponding to this identifier. The user may have been deleted.");
    // Stopping makes listen_after_bind return, without which the join would wait forever.
    slow.stop();
    server.join();
}

// A refresh the token service refuses, for whatever reason it gives, signs the parent out, so
// that the app asks for a sign-in again instead of failing every request; an outage keeps the
// sign-in for the next try.
TEST(RestAuth, ARefusedRefreshSignsOutAndAnOutageDoesNot) {
    struct Case {
        int status;
        const char* body;
        bool signedOut;
    };
    // A 4xx answer counts as a refusal whatever code it carries, known or not. The exception is
    // 429, which only means "later" and is treated like the 503.
    const std::vector<Case> cases = {
        {400, R"({"error":{"code":400,"message":"TOKEN_EXPIRED","status":"INVALID_ARGUMENT"}})", true},
        {400, R"({"error":{"code":400,"message":"INVALID_GRANT_TYPE","status":"INVALID_ARGUMENT"}})", true},
        {400, R"({"error":{"code":400,"message":"PROJECT_NUMBER_MISMATCH","status":"INVALID_ARGUMENT"}})",
         true},
        {403,
         R"({"error":{"code":403,"message":"Requests from this Android client application are blocked.","status":"PERMISSION_DENIED"}})",
         true},
        {503,
         R"({"error":{"code":503,"message":"The service is currently unavailable.","status":"UNAVAILABLE"}})",
         false},
        {429, R"({"error":{"code":429,"message":"QUOTA_EXCEEDED","status":"RESOURCE_EXHAUSTED"}})", false},
    };
    // Each case starts with a new engine, folder and service, so a sign-out or a reply left in the
    // queue cannot reach the next one.
    for (const Case& c : cases) {
        Engine engine;
        ScratchDir dir;
        testing::FirestoreFake services;
        auto auth = MakeAuth(services.host(), dir.path());
        auto signIn = auth->SignInWithEmailAndPasswordAsync("p@example.com", kPassword);
        ARBOOK_SETTLE(engine, signIn);
        ASSERT_TRUE(signIn.isCompleted()) << signIn.error();
        // Both attempts (a 503 is retried) get the same answer.
        services.PushTokenReply(c.status, c.body);
        services.PushTokenReply(c.status, c.body);
        LogCapture log;
        // Passing true forces a refresh; the token from the sign-in just made is still fresh and
        // would otherwise be returned without asking the service.
        IdTokenResult token = auth->IdToken(true);
        EXPECT_TRUE(token.token.empty()) << c.body;
        EXPECT_FALSE(token.error.empty()) << c.body;
        // Being signed out and having logged it must go together: the message may not appear when
        // an outage leaves the sign-in in place.
        EXPECT_EQ(!auth->currentUser().has_value(), c.signedOut) << c.body;
        EXPECT_EQ(log.Contains("The saved sign-in is no longer valid; signed out"), c.signedOut) << c.body;
        if (!c.signedOut) {
            // The queued refusals are used up, so this refresh succeeds with the sign-in that was
            // kept. The token is fetched before the count is read, so its number must be that of
            // this very refresh.
            const std::string next = auth->IdToken(true).token;
            EXPECT_EQ(next, "id-token-" + std::to_string(services.refreshes())) << c.body;
        }
    }
}

TEST(RestAuth, SignInIsRetriedOnlyWhenTheServiceDidNotRunIt) {
    struct Case {
        const char* name;
        int firstStatus;       // 0: the first attempt times out
        const char* error;     // null: succeeds
        int requests;
    };
    // After a 503 or 429 the service has said that it did not carry the request out, so sending it
    // again is fine. After a timeout the client cannot know, and a repeat might count as a second
    // attempt on the account.
    std::vector<Case> cases = {
        {"503 then success", 503, nullptr, 2},
        {"429 then success", 429, nullptr, 2},
        {"a timeout is not resent", 0,
         "A network error (such as timeout, interrupted connection or unreachable host) has occurred.", 1},
    };
    for (auto& c : cases) {
        httplib::Server server;
        std::atomic<int> requests{0};
        server.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
            // The increment returns the old value, so only the first request takes this branch,
            // even if a second arrives while the first is still sleeping.
            if (requests++ == 0) {
                // 1.5 s is well beyond the client's request timeout of 0.5 s, so the client has
                // given up before any answer is written.
                if (c.firstStatus == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                res.status = c.firstStatus ? c.firstStatus : 500;
                res.set_content(R"({"error":{"code":503,"message":"busy","status":"UNAVAILABLE"}})", "application/json");
                return;
            }
            res.set_content(R"({"localId":"u1","email":"p@example.com","idToken":"t","refreshToken":"r","expiresIn":"3600"})",
                            "application/json");
        });
        int port = server.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { server.listen_after_bind(); });
        Engine engine;
        ScratchDir dir;
        CloudSettings s;
        s.authEmulatorHost = "127.0.0.1:" + std::to_string(port);
        s.requestTimeoutSeconds = 0.5;
        // One more than the largest number of requests expected. The count therefore shows that
        // the client stopped by its own rule and not because its attempts ran out.
        s.maxAttempts = 3;
        s.retryBaseDelaySeconds = 0.01;
        auto auth = std::make_shared<RestAuth>(s, AppOptions{"k", "a", "p"}, SessionFile(dir.path(), "Secondary"));
        auto f = auth->SignInWithEmailAndPasswordAsync("p@example.com", kPassword);
        auto d = testing::Settle(engine, f);
        EXPECT_TRUE(d.ran) << c.name;
        if (c.error) {
            EXPECT_EQ(f.error(), c.error) << c.name;
        } else {
            EXPECT_TRUE(f.isCompleted()) << c.name << ": " << f.error();
        }
        // The counter is kept by the server, so it shows what was really sent and not what the
        // client believes.
        EXPECT_EQ(requests.load(), c.requests) << c.name;
        auth.reset();  // closes its kept-alive connection, so the server stops at once
        server.stop();
        thread.join();
    }
}

// Gives each test a signed-out start on an emulator shared between tests. The RestAuth objects are
// locals of the test bodies, so they are gone before the engine and folder held here.
class RestAuthEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        emulator = AuthEmulator::Shared(reason);
        // No emulator has two meanings. A reason that begins with "FAILED: " is an error and fails
        // the test; any other reason only skips it. Both macros return from SetUp, and GoogleTest
        // then leaves the test body out, so the null pointer is never used there.
        if (!emulator) {
            if (reason.rfind("FAILED: ", 0) == 0) FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        // Accounts and the protection setting outlive a test because the emulator does, so both
        // are put back before each one.
        emulator->DeleteAllUsers();
        emulator->SetEmailEnumerationProtection(false);
    }
    // Returns the future already settled, so callers can read its outcome at once. It also checks
    // for every sign-in that the continuation ran on the main thread and inside a frame.
    Future<User> SignIn(RestAuth& auth, const std::string& email, const std::string& password) {
        auto f = auth.SignInWithEmailAndPasswordAsync(email, password);
        auto d = testing::Settle(engine, f);
        EXPECT_TRUE(d.ran && d.onMainThread && d.insideFrame) << "continuation not delivered in a frame";
        return f;
    }

    // Borrowed from AuthEmulator::Shared and not deleted here.
    AuthEmulator* emulator = nullptr;
    Engine engine;
    ScratchDir dir;
};

TEST_F(RestAuthEmulatorTest, SignInOutcomesCarryThePhoneSdkTexts) {
    std::string uid = emulator->CreateUser("parent@example.com", kPassword);
    std::string off = emulator->CreateUser("off@example.com", kPassword);
    emulator->SetDisabled(off, true);
    struct Case {
        const char* email;
        const char* password;
        const char* error;  // null: succeeds
    };
    // The successful row has to stay last. All rows use one RestAuth, and each failing row expects
    // that nobody is signed in, which would no longer hold after a success.
    std::vector<Case> cases = {
        {"nobody@example.com", kPassword,
         "There is no user record corresponding to this identifier. The user may have been deleted."},
        {"parent@example.com", "wrong password", "The password is invalid or the user does not have a password."},
        {"not-an-email", kPassword, "The email address is badly formatted."},
        {"off@example.com", kPassword, "The user account has been disabled by an administrator."},
        {"parent@example.com", kPassword, nullptr},
    };
    auto auth = MakeAuth(emulator->host(), dir.path());
    for (auto& c : cases) {
        auto f = SignIn(*auth, c.email, c.password);
        if (c.error) {
            ASSERT_TRUE(f.isFailed()) << c.email;
            EXPECT_EQ(f.error(), c.error) << c.email;
            EXPECT_FALSE(auth->currentUser()) << c.email;
        } else {
            ASSERT_TRUE(f.isCompleted()) << f.error();
            EXPECT_EQ(f.result().userId, uid);
            // The result of the future and the state kept by the service must name the same user.
            EXPECT_EQ(auth->currentUser()->userId, uid);
        }
    }
}

TEST_F(RestAuthEmulatorTest, EmailEnumerationProtectionGivesTheInternalErrorText) {
    emulator->CreateUser("parent@example.com", kPassword);
    emulator->SetEmailEnumerationProtection(true);
    auto auth = MakeAuth(emulator->host(), dir.path());
    // With protection on, an unknown address and a wrong password must give the same text, so the
    // answer does not tell whether an account exists.
    for (auto [email, password] : {std::pair{"nobody@example.com", kPassword}, std::pair{"parent@example.com", "wrong pw"}}) {
        auto f = SignIn(*auth, email, password);
        ASSERT_TRUE(f.isFailed()) << email;
        EXPECT_EQ(f.error(), "An internal error has occurred.") << email;
    }
}

TEST_F(RestAuthEmulatorTest, TokensAreRefreshedFiveMinutesBeforeTheyExpire) {
    std::string uid = emulator->CreateUser("parent@example.com", kPassword);
    auto auth = MakeAuth(emulator->host(), dir.path());
    // The clock below captures this variable by reference, so each assignment to it moves the time
    // RestAuth sees.
    double now = 1000;
    auth->set_clock([&now] { return now; });
    ASSERT_TRUE(SignIn(*auth, "parent@example.com", kPassword).isCompleted());
    const double expiry = auth->idTokenExpiresAt();
    EXPECT_EQ(expiry, now + 3600);  // the emulator's "expiresIn": "3600"

    // The expiry is 1000 + 3600 = 4600, so this is 4299, one second before the last 300 seconds
    // begin. The token must be reused, which the unchanged expiry shows.
    now = expiry - 301;
    auto fresh = auth->IdToken();
    EXPECT_TRUE(fresh.error.empty()) << fresh.error;
    EXPECT_FALSE(fresh.token.empty());
    EXPECT_EQ(auth->idTokenExpiresAt(), expiry) << "refreshed too early";

    // Now 4301, one second inside the five minutes. The token is renewed and the new expiry counts
    // from this moment: 4301 + 3600 = 7901.
    now = expiry - 299;
    auto refreshed = auth->IdToken();
    EXPECT_TRUE(refreshed.error.empty()) << refreshed.error;
    EXPECT_FALSE(refreshed.token.empty());
    EXPECT_EQ(auth->idTokenExpiresAt(), now + 3600);

    // A user disabled since: the refresh is refused and the saved sign-in goes.
    emulator->SetDisabled(uid, true);
    // Reaches the new expiry exactly, so the token cannot be reused and the service has to be
    // asked.
    now += 3600;
    auto refused = auth->IdToken();
    EXPECT_EQ(refused.error, "The user account has been disabled by an administrator.");
    EXPECT_FALSE(auth->currentUser());
    // A new RestAuth on the same folder finds nobody signed in, so the session was removed from
    // disk and not only from memory.
    EXPECT_FALSE(MakeAuth(emulator->host(), dir.path())->currentUser());
}

TEST_F(RestAuthEmulatorTest, SignInSurvivesARestartWithAnOwnerOnlyTokenFileAndNoSecretInTheLog) {
    std::string uid = emulator->CreateUser("parent@example.com", kPassword);
    // Starts before the sign-in and lasts to the end, so the search below covers both runs of the
    // app.
    LogCapture log;
    {
        // The block ends the first RestAuth, so what the second one knows can only come from the
        // saved file.
        auto auth = MakeAuth(emulator->host(), dir.path());
        ASSERT_TRUE(SignIn(*auth, "parent@example.com", kPassword).isCompleted());
    }
    std::string file = dir / "session-Secondary.json";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(file);
    auto saved = nlohmann::json::parse(in);
    // Kept so that the log can be searched for the actual token further down.
    std::string refreshToken = saved.at("refreshToken");
    EXPECT_EQ(saved.dump().find(kPassword), std::string::npos);

    auto restarted = MakeAuth(emulator->host(), dir.path());
    // The user must be known as soon as the object exists, before any token is requested.
    ASSERT_TRUE(restarted->currentUser());
    EXPECT_EQ(restarted->currentUser()->userId, uid);
    auto token = restarted->IdToken();  // from the saved refresh token
    EXPECT_TRUE(token.error.empty()) << token.error;
    // Has to be fatal: searching for an empty string matches at position 0, so each log message
    // would then seem to contain the token.
    ASSERT_FALSE(token.token.empty());
    for (auto& m : log.Messages()) {
        EXPECT_EQ(m.find(kPassword), std::string::npos) << m;
        EXPECT_EQ(m.find(refreshToken), std::string::npos) << m;
        EXPECT_EQ(m.find(token.token), std::string::npos) << m;
    }
}

}  // namespace
}  // namespace arbook
