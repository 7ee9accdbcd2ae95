// The portal as a browser sees it, on the local store and on REST (the Auth emulator and the
// loopback Firestore): accounts with the app's rules and messages, sessions, forms, and what one
// parent can reach.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "PortalTestSupport.h"
#include "family/FamilyCloud.h"
#include "platform/core/Log.h"

namespace arbook {
namespace {

using testing::Browser;
using testing::Fields;
using testing::Has;
using testing::RunningPortal;

// Runs each typed test once per backend, with a prepared cloud and a portal serving over it. The
// cloud is declared before the portal, so it is destroyed after it; the portal's session file
// lives in the cloud's directory.
template <class Cloud>
class Portal : public ::testing::Test {
protected:
    Cloud cloud;
    std::unique_ptr<RunningPortal> portal;

    void SetUp() override {
        // An empty reason means the cloud is ready. Text starting with "FAILED: " fails the test,
        // and other text skips it. Both macros return from SetUp, so no portal is started then;
        // TearDown still runs and its reset of an empty pointer does nothing.
        std::string reason = cloud.Prepare();
        if (!reason.empty()) {
            if (reason.rfind("FAILED: ", 0) == 0) FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        Log::SetStderr(false);
        Restart();
    }
    void TearDown() override {
        // The portal goes first, while the settings it was built from are still in place. Then the
        // shared settings and stderr logging are put back for the next test.
        portal.reset();
        CloudSettings::set_current({});
        Log::SetStderr(true);
    }
    // The old portal is destroyed before the new one is built; a plain assignment would build the
    // new one first and have both on the same session file. The file is kept, so sessions carry
    // over, but the port is picked anew and browsers made earlier no longer reach the portal.
    // RunningPortal overwrites the port, session path and cloud timeout, so setting those in the
    // options has no effect here.
    void Restart(portal::PortalOptions options = {}) {
        portal.reset();
        portal = std::make_unique<RunningPortal>(cloud.dir / "portal-sessions.sqlite3", options);
    }
    // A new account, signed in.
    Browser SignedUp(const std::string& email) {
        Browser b = portal->NewBrowser();
        auto r =
            b.Submit("/signup", "/signup",
                     {{"email", email}, {"password", testing::kPassword}, {"again", testing::kPassword}});
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a Browser.
        EXPECT_TRUE(r && r->status == 303) << (r ? r->body : "no answer");
        return b;
    }
    // Takes the new child's id from the redirect: what follows "added=", which is 6 characters
    // long, up to the end. A Location ending in "added=abc" gives "abc", so the id has to be the
    // last thing in it.
    std::string AddChild(Browser& b, const std::string& nickname) {
        auto r = b.Submit("/children", "/children", {{"nickname", nickname}});
        EXPECT_TRUE(r && r->status == 303) << (r ? r->body : "no answer");
        if (!r) return {};
        const std::string to = r->get_header_value("Location");
        return to.substr(to.find("added=") + 6);
    }
};

using Backends = ::testing::Types<testing::LocalCloud, testing::RestCloud>;
class BackendNames {
public:
    // GoogleTest passes the index of the type, which is ignored; kName makes the test names show
    // the backend instead of a number.
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(Portal, Backends, BackendNames);

TYPED_TEST(Portal, AccountsFollowTheAppsRulesAndMessagesAndNoSecretIsLogged) {
    Log::SetStderr(false);
    // The capture is in place before the portal restarts with request logging on, so the log
    // searched at the end covers the requests made below.
    LogCapture log;
    this->Restart({.logRequests = true});
    this->cloud.AddParent("known@example.com");
    Browser b = this->portal->NewBrowser();
    struct Case {
        const char* page;
        Fields fields;
        const char* message;
    };
    // Each row should fail for one reason only. "1234567" is one character short of the limit of
    // 8, while "12345678" is just long enough, so in that sign-up row only the differing second
    // password is left to complain about.
    const std::vector<Case> cases = {
        // The app's own checks, in its order and words.
        {"/signin", {{"email", ""}, {"password", "whatever1"}}, "Please enter a valid email."},
        {"/signin", {{"email", "nobody"}, {"password", "whatever1"}}, "Please verify your email address"},
        {"/signin",
         {{"email", "known@example.com"}, {"password", ""}},
         "Please enter a password that is at least 8 characters."},
        {"/signin",
         {{"email", "known@example.com"}, {"password", "1234567"}},
         "Please enter a password that is at least 8 characters."},
        // The cloud's answers, mapped as the app maps them.
        {"/signin",
         {{"email", "unknown@example.com"}, {"password", testing::kPassword}},
         "We were unable to locate the account, please verify your information or create your account in the "
         "parent portal."},
        {"/signin",
         {{"email", "known@example.com"}, {"password", "wrong password"}},
         "The password is incorrect."},
        {"/signup",
         {{"email", "new@example.com"}, {"password", "12345678"}, {"again", "12345679"}},
         "The two passwords are not the same."},
        {"/signup",
         {{"email", "known@example.com"}, {"password", testing::kPassword}, {"again", testing::kPassword}},
         "There is already an account with this e-mail address. Please sign in instead."},
        {"/signup",
         {{"email", "new.example.com"}, {"password", testing::kPassword}, {"again", testing::kPassword}},
         "Please verify your email address"},
    };
    for (auto& c : cases) {
        // Submit opens the page first and sends its token, so the 422 is about the fields and not
        // about a refused form.
        auto r = b.Submit(c.page, c.page, c.fields);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 422) << c.page << " " << c.message;
        EXPECT_TRUE(Has(r, c.message)) << c.page << " " << c.message << "\n" << r->body;
        EXPECT_FALSE(b.cookies.count(portal::PortalServer::kSessionCookie)) << c.message;
    }

    // Signing up signs in; signing out ends the session; signing in starts a new one.
    auto made = b.Submit(
        "/signup", "/signup",
        {{"email", "new@example.com"}, {"password", testing::kPassword}, {"again", testing::kPassword}});
    ASSERT_TRUE(made && made->status == 303);
    EXPECT_EQ(made->get_header_value("Location"), "/children");
    // Kept for two later checks: replaying the session after signing out, and searching the log
    // for it.
    const std::string first = b.cookies[portal::PortalServer::kSessionCookie];
    ASSERT_FALSE(first.empty());
    bool strict = false;
    // A response can carry several Set-Cookie headers, so the session cookie is picked by its
    // name. If there is none, strict stays false and the check below fails.
    for (auto [it, end] = made->headers.equal_range("Set-Cookie"); it != end; ++it)
        if (it->second.rfind(std::string(portal::PortalServer::kSessionCookie) + "=", 0) == 0)
            strict = it->second.find("; HttpOnly; SameSite=Strict") != std::string::npos;
    EXPECT_TRUE(strict) << "the session cookie is not HttpOnly and SameSite=Strict";
    auto home = b.Get("/children");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
    EXPECT_TRUE(Has(home, "new@example.com"));

    auto out = b.Submit("/children", "/signout", {});
    ASSERT_TRUE(out && out->status == 303);
    EXPECT_EQ(out->get_header_value("Location"), "/signin");
    EXPECT_FALSE(b.cookies.count(portal::PortalServer::kSessionCookie));
    // The browser b dropped its cookie on signing out, which alone would keep it out. Putting the
    // old value into a fresh browser shows that the server itself has ended the session.
    Browser stolen = this->portal->NewBrowser();
    stolen.cookies[portal::PortalServer::kSessionCookie] = first;
    auto after = stolen.Get("/children");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 303) << "a signed-out session still opens the pages";

    auto in =
        b.Submit("/signin", "/signin", {{"email", "new@example.com"}, {"password", testing::kPassword}});
    ASSERT_TRUE(in && in->status == 303);
    EXPECT_NE(b.cookies[portal::PortalServer::kSessionCookie], first);
    EXPECT_EQ(b.Get("/children")->status, 200);

    const std::string session = b.cookies[portal::PortalServer::kSessionCookie];
    // The ended session and the current one are both looked for, as well as the password.
    for (auto& m : log.Messages()) {
        EXPECT_EQ(m.find(testing::kPassword), std::string::npos) << m;
        EXPECT_EQ(m.find(session), std::string::npos) << m;
        EXPECT_EQ(m.find(first), std::string::npos) << m;
    }
    // Without this the search above would also pass on an empty log.
    EXPECT_TRUE(log.Contains("portal: POST /signin 303")) << "requests are not logged at all";
}

TYPED_TEST(Portal, ASessionSurvivesARestartOfThePortalAndTheTableHoldsNoToken) {
    Browser b = this->SignedUp("parent@example.com");
    const std::string id = this->AddChild(b, "Ann");
    const std::string token = b.cookies[portal::PortalServer::kSessionCookie];
    this->Restart();
    // The restarted portal listens on a newly picked port, so a new browser is needed; only the
    // cookies move over, and they must be enough to open the child's page.
    Browser again = this->portal->NewBrowser();
    again.cookies = b.cookies;
    auto r = again.Get("/children/" + id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_TRUE(Has(r, "<h1>Ann</h1>"));

    // With write-ahead logging SQLite can hold recent commits in the -wal file until a checkpoint,
    // so both files are searched while the portal is still running. If there is no -wal file, the
    // stream reads as empty and adds nothing.
    std::ifstream in(this->cloud.dir / "portal-sessions.sqlite3", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ifstream wal(this->cloud.dir / "portal-sessions.sqlite3-wal", std::ios::binary);
    bytes += std::string((std::istreambuf_iterator<char>(wal)), {});
    EXPECT_EQ(bytes.find(token), std::string::npos) << "the session token is stored as it is";
    EXPECT_EQ(bytes.find("parent@example.com"), std::string::npos) << "the sign-in is stored unsealed";
    struct stat st {};
    ASSERT_EQ(::stat((this->cloud.dir / "portal-sessions.sqlite3").c_str(), &st), 0);
    // The mask 077 covers the permission bits of group and others: 0600 gives 0 and passes, 0644
    // gives 044 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the session table is readable by others";
}

TYPED_TEST(Portal, AParentSeesAndChangesOnlyTheirOwnChildren) {
    Browser a = this->SignedUp("a@example.com");
    Browser b = this->SignedUp("b@example.com");
    const std::string ann = this->AddChild(a, "Ann");
    const std::string bea = this->AddChild(b, "Bea");
    auto list = b.Get("/children");
    EXPECT_TRUE(Has(list, "Bea"));
    EXPECT_FALSE(Has(list, "Ann"));

    // Every way to reach Ann's page or change Ann answers as if there were no such child.
    const std::string page = "/children/" + ann;
    // The answer is 404 and the body must not hold the nickname, so the reply does not even
    // confirm that the child exists.
    for (const std::string& path :
         {page, page + "/progress.csv", page + "/remove", "/live" + page + "/progress"}) {
        auto r = b.Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_FALSE(Has(r, "Ann")) << path;
    }
    // B's own token, on forms aimed at A's child.
    const std::string token = Browser::Token(b.Get("/children/" + bea)->body, "/children/" + bea + "/rename");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(b.Post(page + "/rename", {{"csrf", token}, {"nickname", "Taken"}})->status, 404);
    EXPECT_EQ(b.Post(page + "/remove", {{"csrf", token}})->status, 404);
    auto still = a.Get(page);
    ASSERT_TRUE(still);
    EXPECT_TRUE(Has(still, "<h1>Ann</h1>")) << "another parent changed the child";

    // The owner renames and removes, after confirming.
    auto renamed = a.Submit(page, page + "/rename", {{"nickname", "  Annie "}});
    ASSERT_TRUE(renamed && renamed->status == 303);
    // The nickname was sent as "  Annie " and must come back without the spaces around it.
    EXPECT_TRUE(Has(a.Get(page), "<h1>Annie</h1>"));
    // 41 characters, one more than the limit.
    auto refused = a.Submit(page, page + "/rename", {{"nickname", std::string(41, 'x')}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);
    EXPECT_TRUE(Has(refused, "Please choose a nickname of at most 40 characters."));
    // Opening the remove page only asks; the child is removed when the form on it is posted.
    auto confirm = a.Get(page + "/remove");
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(Has(confirm, "Remove Annie?"));
    auto removed = a.Submit(page + "/remove", page + "/remove", {});
    ASSERT_TRUE(removed && removed->status == 303);
    EXPECT_EQ(a.Get(page)->status, 404);
    // Removing one parent's child leaves the other parent's list as it was.
    EXPECT_TRUE(Has(b.Get("/children"), "Bea"));
}

using LocalPortal = Portal<testing::LocalCloud>;

// Six bad requests are each sent to four actions, 24 posts in all, and each must get 403. A last
// post with the right token and matching headers shows that the refusals come from what was wrong
// in each case.
TEST_F(LocalPortal, FormsWithoutTheirTokenOrFromAnotherOriginAreRefused) {
    Browser b = this->SignedUp("parent@example.com");
    const std::string id = this->AddChild(b, "Ann");
    Browser other = this->SignedUp("other@example.com");
    const std::string page = "/children/" + id;
    const std::string token = Browser::Token(b.Get(page)->body, page + "/rename");
    const std::string othersToken = Browser::Token(other.Get("/children")->body, "/children");
    // Token returns an empty string when it finds no such form. The cases with a foreign origin
    // would then be refused for the missing token and prove nothing about their headers.
    ASSERT_FALSE(token.empty());
    struct Case {
        const char* name;
        Fields fields;
        httplib::Headers headers;
    };
    // The first three cases spoil the token. The other three send b's own valid token, so only the
    // added header can be the cause of the refusal.
    const std::vector<Case> cases = {
        {"no token", {{"nickname", "Forged"}}, {}},
        {"an empty token", {{"nickname", "Forged"}, {"csrf", ""}}, {}},
        {"another visitor's token", {{"nickname", "Forged"}, {"csrf", othersToken}}, {}},
        {"another origin", {{"nickname", "Forged"}, {"csrf", token}}, {{"Origin", "http://127.0.0.1:1"}}},
        {"an opaque origin", {{"nickname", "Forged"}, {"csrf", token}}, {{"Origin", "null"}}},
        {"another site", {{"nickname", "Forged"}, {"csrf", token}}, {{"Sec-Fetch-Site", "same-site"}}},
    };
    for (auto& c : cases) {
        for (const std::string& action :
             {page + "/rename", page + "/remove", std::string("/children"), std::string("/signout")}) {
            auto r = b.Post(action, c.fields, c.headers);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 403) << c.name << " " << action;
        }
    }
    // The token in the query string does not count either.
    EXPECT_EQ(b.Post(page + "/rename?csrf=" + token, {{"nickname", "Forged"}})->status, 403);
    // One look at the list covers all four actions: "Ann" is neither renamed nor removed, no
    // "Forged" child was added, and b is still signed in, which a sign-out that went through would
    // have ended.
    auto kept = b.Get("/children");
    EXPECT_TRUE(Has(kept, "Ann"));
    EXPECT_FALSE(Has(kept, "Forged"));
    // With its token, from its own page, the same form goes through.
    EXPECT_EQ(b.Post(page + "/rename", {{"nickname", "Ann B"}, {"csrf", token}},
                     {{"Origin", b.origin()}, {"Sec-Fetch-Site", "same-origin"}})
                  ->status,
              303);
}

TEST_F(LocalPortal, TheStoresSignInLockoutAppliesAndIsExplained) {
    cloud.AddParent("parent@example.com");
    Browser b = portal->NewBrowser();
    // Every attempt up to the limit, the last one included, still gets the ordinary message; the
    // lock shows from the next attempt on.
    for (int i = 0; i < LocalStore::kMaxFailedAttempts; ++i) {
        auto r = b.Submit("/signin", "/signin",
                          {{"email", "parent@example.com"}, {"password", "not the password"}});
        ASSERT_TRUE(r);
        EXPECT_TRUE(Has(r, "The password is incorrect.")) << i;
    }
    // The password is right this time, so only the lock can refuse it. The message must say so, or
    // the parent would take a correct password for a wrong one.
    auto locked =
        b.Submit("/signin", "/signin", {{"email", "parent@example.com"}, {"password", testing::kPassword}});
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->status, 422);
    EXPECT_TRUE(Has(locked, "too many wrong passwords for this account, so it is locked for a few minutes"));
    EXPECT_FALSE(b.cookies.count(portal::PortalServer::kSessionCookie));
}

TEST_F(LocalPortal, OnlyItsOwnAddressIsAnsweredAndRequestsAreBounded) {
    // Small limits keep the test quick: a body of 8000 characters is over 4096 bytes, and the
    // one-second read timeout is well under the 4 seconds allowed for the stalled request below.
    Restart({.readTimeoutSeconds = 1, .maxBodyBytes = 4096});
    Browser b = portal->NewBrowser();
    const std::string port = std::to_string(portal->port);
    // The upper-case row is there because host names compare without regard to case.
    for (const std::string& host : {"127.0.0.1:" + port, "localhost:" + port, "LOCALHOST:" + port})
        EXPECT_EQ(b.Get("/signin", {{"Host", host}})->status, 200) << host;
    // A name another site controls, pointed at this machine, gets nothing from the portal.
    for (const std::string& host : {"evil.example:" + port, std::string("127.0.0.1:1"), std::string()}) {
        // The three hosts are a foreign name with the right port, the right address with the wrong
        // port, and an empty value. Each must get 421, with no form token in the answer.
        auto r = b.Get("/signin", {{"Host", host}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 421) << host;
        EXPECT_FALSE(Has(r, "csrf")) << host;
    }
    // The post has no token either, so 413 instead of 403 shows that the size limit applies before
    // the form is checked.
    auto big = b.Post("/signin", {{"email", std::string(8000, 'a')}});
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);

    // A client that starts a request and never finishes it is let go.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A raw socket is used because an HTTP client would send a complete request.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(portal->port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Headers end with an empty line, which is left out here, so the server has to go on waiting
    // for more. The write below sends sizeof minus 1 bytes to leave out the closing NUL.
    const char partial[] = "GET /signin HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_GT(::write(fd, partial, sizeof partial - 1), 0);
    // Keeps the test from hanging: if the server never lets go, the read gives up after 5 seconds
    // and the check for less than 4 fails.
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buf[64];
    const auto start = std::chrono::steady_clock::now();
    // Zero means the server closed the connection; a positive count is an answer, which may only
    // be a 400.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    // Closed, or refused as a bad request: never served.
    if (n > 0) {
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)).rfind("HTTP/1.1 400", 0), 0u);
    }
    EXPECT_LT(waited, 4.0) << "the unfinished request was held for the whole wait";
}

TEST_F(LocalPortal, ASecondPortalCannotTakeThePortOfOneRunning) {
    // Sharing it would have the kernel split the visitors between two stores.
    portal::PortalOptions options;
    // RunningPortal would set the port to 0 and get a free one, so the second server is built
    // directly. It has its own session file, which leaves the taken port as the reason for Start
    // to throw.
    options.port = portal->port;
    options.sessionsPath = cloud.dir / "second-sessions.sqlite3";
    portal::PortalServer second(portal->cloud, options);
    EXPECT_THROW(second.Start(), std::runtime_error);
    // The failed start must leave the first portal answering on its port.
    Browser b = portal->NewBrowser();
    auto r = b.Get("/signin");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(LocalPortal, BehindAnHttpsProxyItAnswersAtItsPublicAddressWithSecureCookies) {
    portal::PortalOptions options;
    options.publicUrl = "https://Family.Example:443/";
    Restart(options);
    const httplib::Headers publicHost = {{"Host", "family.example"}};
    Browser b = portal->NewBrowser();
    // The browser still connects to the loopback port and only the Host header names the public
    // address, as a proxy would pass it on. The test browser ignores cookie attributes, so it
    // sends Secure cookies back over plain HTTP.
    auto page = b.Get("/signup", publicHost);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
    auto signedUp = b.Post("/signup",
                           {{"email", "parent@example.com"},
                            {"password", testing::kPassword},
                            {"again", testing::kPassword},
                            {"csrf", Browser::Token(page->body, "/signup")}},
                           {{"Host", "family.example"}, {"Origin", "https://family.example"}});
    ASSERT_TRUE(signedUp);
    ASSERT_EQ(signedUp->status, 303);
    EXPECT_NE(signedUp->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);

    struct Case {
        const char* name;
        std::string host, origin;
        int status;
    };
    const std::string own = "127.0.0.1:" + std::to_string(portal->port);
    // The Host may be the public name or the portal's own address, but the Origin has to match the
    // public one in both scheme and name.
    const std::vector<Case> cases = {
        {"the public origin", "family.example", "https://family.example", 303},
        {"a proxy that sends its own Host", own, "https://family.example", 303},
        {"the same name over plain HTTP", "family.example", "http://family.example", 403},
        {"another site", "family.example", "https://other.example", 403},
    };
    for (auto& c : cases) {
        // The token is read from a page opened under the same Host just before the post, so a 403
        // is down to the Origin alone.
        auto list = b.Get("/children", {{"Host", c.host}});
        ASSERT_TRUE(list);
        auto r =
            b.Post("/children", {{"nickname", c.name}, {"csrf", Browser::Token(list->body, "/children")}},
                   {{"Host", c.host}, {"Origin", c.origin}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.name;
    }
    EXPECT_EQ(b.Get("/signin", {{"Host", "other.example"}})->status, 421);
}

TEST(PortalServer, APublicUrlIsAnOriginAndNothingMore) {
    const std::vector<std::pair<std::string, std::string>> good = {
        {"https://family.example.com", "https://family.example.com"},
        {"HTTPS://Family.Example.com/", "https://family.example.com"},
        {"https://family.example.com:443", "https://family.example.com"},
        {"https://family.example.com:8443/", "https://family.example.com:8443"},
        {"http://10.0.0.2:8080", "http://10.0.0.2:8080"},
        {"https://[::1]:8443", "https://[::1]:8443"},
    };
    // An accepted URL comes back as an origin: scheme and host in lower case, no trailing slash,
    // and no port when it is the scheme's default. Port 443 is dropped from an https URL, while
    // 8443 stays.
    for (auto& [url, origin] : good) {
        std::string error;
        EXPECT_EQ(portal::PortalServer::PublicOrigin(url, error), origin) << url << ": " << error;
    }
    // In order: no scheme, a scheme other than http or https, no host, a path, a user name, port
    // 0, a port above 65535, a query, and a space in the host. Each gives an empty result and
    // fills in the error, so a caller can tell refusal from success and say why.
    for (const std::string url :
         {"family.example.com", "ftp://family.example.com", "https://", "https://family.example.com/portal",
          "https://user@family.example.com", "https://family.example.com:0",
          "https://family.example.com:99999", "https://family.example.com?x=1", "https://fam ily.example"}) {
        std::string error;
        EXPECT_EQ(portal::PortalServer::PublicOrigin(url, error), "") << url;
        EXPECT_FALSE(error.empty()) << url;
    }
}

}  // namespace
}  // namespace arbook
