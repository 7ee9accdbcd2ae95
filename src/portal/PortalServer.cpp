/*
 * Answers the portal's HTTP requests. A page route runs inside Page, which turns the cookies into
 * a Visit and cloud errors into an error page; routes for a parent also run inside Parent, which
 * turns away visitors who are not signed in. Handlers of posts call Accept before they act, and
 * redirect when they succeed. Signed-in sessions are kept in live_, guarded by liveMutex_, and can
 * be built again from the session table after a restart or an idle spell. Bind must come before
 * Serve; Start does both, with Serve on a thread of its own, and Stop ends it.
 */
#include "portal/PortalServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>

#include "family/FamilyRecords.h"
#include "family/SignInRules.h"
#include "platform/cloud/AuthError.h"
#include "platform/cloud/CloudError.h"
#include "platform/core/Log.h"
#include "portal/Pages.h"
#include "portal/PortalAssets.h"
#include "portal/ProgressCsv.h"

namespace arbook::portal {

namespace {

using httplib::Request;
using httplib::Response;

// The lifetime given to both cookies, taken from the session table's idle limit so that the two
// are changed together.
constexpr int kSessionCookieSeconds = static_cast<int>(SessionTable::kIdleSeconds);
constexpr const char* kStaleForm =
    "This form is out of date, or it was not sent from this portal's own page. Please go back, reload the "
    "page "
    "and try again.";
constexpr const char* kCloudDown =
    "The family's records could not be reached just now. Please try again in a moment.";
constexpr const char* kNoSuchChild = "We could not find that child on your account.";

// Read from the steady clock, so that setting the system time neither ends sessions nor prolongs
// them. The value has meaning only within this run and is not stored in the table.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The cast to unsigned char is needed because tolower is undefined for negative values. It works
// byte by byte, so in the default C locale letters outside ASCII stay as they are.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Walks through the header's parts, which are separated by semicolons, and returns the value of
// the first one with this name, or an empty string. The value is returned as sent, so callers
// check its form with WellFormed before using it.
std::string Cookie(const Request& req, const std::string& name) {
    const std::string header = req.get_header_value("Cookie");
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(at, end - at);
        size_t a = part.find_first_not_of(' ');
        if (a != std::string::npos) part = part.substr(a);
        // The name must be followed directly by "=", so looking for "ab" does not find "abc=1".
        // The length test comes first and keeps the index inside the string.
        if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=')
            return part.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

// A lifetime of 0 tells the browser to delete the cookie. HttpOnly hides it from scripts, and
// SameSite=Strict keeps it off requests that come from other sites. The value is written as it is,
// so it must not contain a semicolon. Two calls on one response give two Set-Cookie headers.
void SetCookie(Response& res, const std::string& name, const std::string& value, int maxAgeSeconds,
               bool secure) {
    res.set_header("Set-Cookie", name + "=" + value + "; Path=/; Max-Age=" + std::to_string(maxAgeSeconds) +
                                     "; HttpOnly; SameSite=Strict" + (secure ? "; Secure" : ""));
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form encoding: "+" is a space and "%41" is 4 * 16 + 1 = 65, the letter A. A percent sign
// without two hex digits after it is kept as typed. It must run after the body has been split, or
// an encoded "&" inside a value would end the field.
std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
            out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The fields of a form post (the body only: a field in the query string does not count). The
// first of repeated fields counts.
std::map<std::string, std::string> Form(const Request& req) {
    std::map<std::string, std::string> fields;
    // Only the beginning of the type is compared, because a charset may follow it. Another type
    // gives no fields, hence no token, and the form is refused.
    if (Lower(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) != 0)
        return fields;
    size_t at = 0;
    const std::string& body = req.body;
    while (at <= body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(at, end - at);
        size_t eq = pair.find('=');
        // Empty pairs are skipped and a name without "=" gets an empty value: "a=1&&b" gives a
        // with "1" and b with "". emplace leaves an existing entry alone, which is what makes the
        // first of repeated fields count.
        if (!pair.empty())
            fields.emplace(Decode(pair.substr(0, eq)),
                           eq == std::string::npos ? "" : Decode(pair.substr(eq + 1)));
        at = end + 1;
    }
    return fields;
}

// A missing field reads the same as an empty one, so the checks that follow need only one case.
std::string Field(const std::map<std::string, std::string>& form, const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// Pages show a family's records and carry a form token, so they are marked no-store and browsers
// and proxies keep no copy.
void Send(Response& res, const Html& page, int status = 200) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(page.str(), "text/html; charset=utf-8");
}

// With 303 the browser fetches the new address with GET, so reloading the page after a post does
// not send the form again.
void Redirect(Response& res, const std::string& to) {
    res.status = 303;
    res.set_header("Location", to);
    res.set_header("Cache-Control", "no-store");
}

// A live region: 304 when the poll already has this one.
void SendLive(const Request& req, Response& res, const Html& region) {
    // The region has been read and drawn in full by now; a 304 saves only the transfer.
    const std::string stamp = Pages::Stamp(region);
    res.set_header("ETag", stamp);
    // "no-cache" allows a copy but has it checked on each use. With no-store the browser would
    // have no tag to send back, and the comparison below could not match.
    res.set_header("Cache-Control", "no-cache, private");
    if (req.get_header_value("If-None-Match") == stamp) {
        res.status = 304;
        return;
    }
    res.set_content(region.str(), "text/html; charset=utf-8");
}

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool Starts(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// What the portal says when the cloud refuses a sign-in: the app's messages where the app has
// one; where it shows nothing, a page must still say something.
std::string SignInFailure(const std::string& error) {
    // The app's own rule has the first word; the tests below only see errors for which it gives no
    // message. They compare beginnings, so details that follow the message in the error text do
    // not matter.
    if (auto shown = SignInRules::ForFailure(error)) return shown->message;
    if (Starts(error, AuthError::Message(AuthErrorCode::TooManyRequests)))
        return "There were too many wrong passwords for this account, so it is locked for a few minutes. "
               "Please "
               "try again later.";
    if (Starts(error, AuthError::Message(AuthErrorCode::UserDisabled)))
        return "This account has been disabled.";
    if (Starts(error, AuthError::Message(AuthErrorCode::InvalidEmail)))
        return "Please verify your email address";
    if (Starts(error, AuthError::Message(AuthErrorCode::NetworkRequestFailed))) return kCloudDown;
    // The last resort names both fields, since at this point the cause is not known.
    return "Signing in did not work. Please check the e-mail address and the password.";
}

// Like SignInFailure, but without asking SignInRules first, and ending in a general message for
// errors that match none of the tests.
std::string SignUpFailure(const std::string& error) {
    if (Starts(error, AuthError::Message(AuthErrorCode::EmailAlreadyInUse)))
        return "There is already an account with this e-mail address. Please sign in instead.";
    if (Starts(error, AuthError::Message(AuthErrorCode::InvalidEmail)))
        return "Please verify your email address";
    if (Starts(error, AuthError::Message(AuthErrorCode::WeakPassword)))
        return "Please enter a password that is at least 8 characters.";
    if (Starts(error, AuthError::Message(AuthErrorCode::NetworkRequestFailed))) return kCloudDown;
    return "The account could not be created. Please try again.";
}

// Costs one call for the list and one more for each child, so three children take four calls, on
// each opening of the list and on each of its polls.
std::vector<ChildSummary> Summaries(const FamilyRecords& records, const std::string& parentId) {
    std::vector<ChildSummary> out;
    for (ChildRecord& c : records.Children(parentId)) {
        // The progress is read before the record is moved from on the next line, because it needs
        // the id.
        ChildProgress p = records.Progress(parentId, c.id);
        out.push_back({std::move(c), std::move(p)});
    }
    // A parent finds a name faster in alphabetical order than in the app's order of ids.
    std::stable_sort(out.begin(), out.end(), [](const ChildSummary& a, const ChildSummary& b) {
        // Compared in lower case, so "anna" stands beside "Anna". The sort is stable: children
        // with equal names keep the order they came in, and the region's stamp does not change
        // without cause.
        return Lower(Pages::Name(a.child)) < Lower(Pages::Name(b.child));
    });
    return out;
}

}  // namespace

// One signed-in browser session, shared by the requests that carry its token. It is held by
// shared_ptr, so a request can finish with it after another has removed it from live_. lastUsed is
// atomic because requests write it without holding liveMutex_.
struct PortalServer::Live {
    std::string token;
    std::shared_ptr<Auth> auth;
    std::shared_ptr<Firestore> db;
    std::atomic<double> lastUsed{0};
};

// What one request knows about its sender. Visitor sets live and user together, so wherever live
// is set the user may be read without a test.
struct PortalServer::Visit {
    std::shared_ptr<Live> live;  // the signed-in parent's, or null
    std::optional<User> user;
    std::string visitor;  // the anonymous visitor's token, for forms before signing in
    bool newVisitor = false;

    // Derived from the session token or, before signing in, from the visitor's token. A form drawn
    // before the sign-in therefore no longer matches after it.
    std::string formToken() const { return SessionTable::FormToken(live ? live->token : visitor); }
};

PortalServer::PortalServer(std::shared_ptr<PortalCloud> cloud, PortalOptions options)
    : cloud_(std::move(cloud)),
      options_(std::move(options)),
      sessions_(std::make_shared<SessionTable>(options_.sessionsPath)),
      server_(std::make_unique<httplib::Server>()),
      lastSweep_(std::chrono::steady_clock::now()) {
    if (!options_.publicUrl.empty()) {
        std::string error;
        // A public URL that cannot be used stops the construction with its reason, before any port
        // is opened.
        publicOrigin_ = PublicOrigin(options_.publicUrl, error);
        if (publicOrigin_.empty())
            throw std::runtime_error("the public URL " + options_.publicUrl + ": " + error);
        publicHost_ = publicOrigin_.substr(publicOrigin_.find("://") + 3);
        // Cookies are marked Secure only when the public address uses https, since over plain HTTP
        // a browser would not normally keep or return them.
        secureCookies_ = Starts(publicOrigin_, "https://");
    }
    sessions_->Sweep();
    // At least two workers, because a kept-alive connection occupies one while it lasts and a
    // single one could hold up everybody else.
    const int threads = std::max(2, options_.threads);
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // A larger body is answered with 413, for which the error handler in Routes has its own page.
    server_->set_payload_max_length(options_.maxBodyBytes);
    server_->set_read_timeout(options_.readTimeoutSeconds, 0);
    server_->set_write_timeout(options_.writeTimeoutSeconds, 0);
    server_->set_keep_alive_timeout(options_.keepAliveSeconds);
    server_->set_keep_alive_max_count(100);
    // A response goes out as its head and then its body; without this the body waits for the
    // peer's delayed ACK of the head, some 40 ms on every request of a kept-alive connection.
    server_->set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, with which a second portal binds the same
    // port and the kernel splits the visitors between the two stores. The socket is kept to
    // widen its accept queue once it listens.
    server_->set_socket_options([this](socket_t sock) {
        // Allows a restarted portal to bind its port while connections of the previous run are
        // still being closed by the system.
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        listenSocket_ = sock;
    });
    // Loading starts from 'none' and is opened only for the portal's own address. Inline scripts
    // and style attributes do not work under this policy, so new ones must go into the static
    // files, and anything fetched from elsewhere needs the policy changed.
    server_->set_default_headers({
        {"Content-Security-Policy",
         "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self'; connect-src 'self'; "
         "form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        // Not no-referrer: with it browsers send the Origin of a form post as "null".
        {"Referrer-Policy", "same-origin"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"Permissions-Policy", "camera=(), microphone=(), geolocation=()"},
    });
    if (options_.logRequests)
        server_->set_logger([](const Request& req, const Response& res) {
            // The path only: a query string is never logged, whatever a client put in it.
            Log::Info("portal: " + req.method + " " + req.path + " " + std::to_string(res.status));
        });
    Routes();
}

PortalServer::~PortalServer() {
    // The serving thread is joined first, so it is no longer running when the sessions are let go.
    // That happens here in the body, while cloud_ and sessions_ still exist.
    Stop();
    std::lock_guard lock(liveMutex_);
    live_.clear();
}

// Judges the text only and looks up no name. Both spellings of the IPv6 address are accepted
// because the host option may come with or without brackets.
bool PortalServer::IsLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]" ||
           Starts(host, "127.");
}

int PortalServer::Bind() {
    std::string host = options_.host;
    // The socket calls want the bare address, so "[::1]" becomes "::1". options_.host itself stays
    // as given.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // Port 0 lets the system choose a free one. The number it picked is kept in port_, which url
    // and HostAllowed need.
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(host);
        // A failure is reported as a negative number; as 0 it meets the same test as a failed bind
        // to a fixed port.
        if (port_ < 0) port_ = 0;
    } else if (server_->bind_to_port(host, options_.port)) {
        port_ = options_.port;
    }
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    // The library listens with a queue of 5; visitors reconnecting together overflow it, and each
    // one dropped waits a second or more for its SYN to be sent again. Listening again resizes it.
    if (listenSocket_ >= 0) ::listen(listenSocket_, 512);
    return port_;
}

// Blocks the calling thread until Stop is called. Bind must have succeeded before.
void PortalServer::Serve() { server_->listen_after_bind(); }

int PortalServer::Start() {
    // Bound on the caller's thread, so a port that cannot be used throws here, where the caller
    // can catch it, and not inside the new thread.
    int port = Bind();
    thread_ = std::thread([this] { Serve(); });
    // The socket is bound and listening already; is_running only tells that the loop has begun.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

// Stopping makes Serve return, and only then can the join finish. A second call does no harm,
// since a joined thread is no longer joinable; the destructor relies on this.
void PortalServer::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string PortalServer::url() const {
    const bool v6 = options_.host.find(':') != std::string::npos && options_.host.front() != '[';
    return "http://" + (v6 ? "[" + options_.host + "]" : options_.host) + ":" + std::to_string(port_) + "/";
}

std::string PortalServer::PublicOrigin(const std::string& url, std::string& error) {
    const std::string u = Lower(url);
    const bool secure = Starts(u, "https://");
    if (!secure && !Starts(u, "http://")) {
        error = "it must begin with https:// (or http://)";
        return {};
    }
    std::string rest = u.substr(secure ? 8 : 7);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string host = rest, port;
    // Only a colon after the closing bracket separates a port. In "[::1]:8443" the bracket is at 4
    // and the last colon at 5, so the port is 8443; in "[::1]" the last colon is at 2 and belongs
    // to the address.
    const size_t close = rest.rfind(']'), colon = rest.rfind(':');
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    // The search starts behind the opening bracket, and the first character that is not allowed
    // must be the closing one at the very end.
    const bool v6 = host.size() > 2 && host.front() == '[' && host.back() == ']' &&
                    host.find_first_not_of("0123456789abcdef:.", 1) == host.size() - 1;
    const bool name = !host.empty() &&
                      host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-") == std::string::npos;
    if (!v6 && !name) {
        error = "give only the scheme, the host name and maybe a port, as in https://family.example.com";
        return {};
    }
    // The order of the tests matters: at most five digits reach stoi, so it can neither throw nor
    // overflow.
    if (!port.empty() && (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
                          std::stoi(port) < 1 || std::stoi(port) > 65535)) {
        error = "the port must be a number from 1 to 65535";
        return {};
    }
    // Browsers leave the scheme's own port out of Origin and Host.
    if (port == (secure ? "443" : "80")) port.clear();
    return (secure ? "https://" : "http://") + host + (port.empty() ? "" : ":" + port);
}

// Compares the Host header with the addresses the portal knows itself by. This runs before
// routing, so the static files and the health check are covered too.
bool PortalServer::HostAllowed(const Request& req) const {
    const std::string host = Lower(req.get_header_value("Host"));
    if (!publicHost_.empty() && host == publicHost_) return true;
    // The list of names below applies only when the portal listens on a loopback address. On
    // another address it may be reached under names it cannot know, so any Host is accepted.
    if (!IsLoopback(options_.host)) return true;
    // A name that resolves to this machine must not make another site's pages same-origin with
    // the portal: only the loopback names are answered.
    const std::string port = ":" + std::to_string(port_);
    static const char* kNames[] = {"127.0.0.1", "localhost", "[::1]"};
    // The port has to match as well, except that browsers leave out port 80. With port 8080,
    // "localhost:8080" passes and "localhost" does not.
    for (const char* name : kNames)
        if (host == name + port || (port_ == 80 && host == name)) return true;
    const std::string own = options_.host.find(':') != std::string::npos && options_.host.front() != '['
                                ? "[" + options_.host + "]"
                                : options_.host;
    return host == Lower(own) + port;
}

// Finds the session for a token, first in memory and then in the session table. Null means not
// signed in.
std::shared_ptr<PortalServer::Live> PortalServer::Resume(const std::string& token) {
    const std::string id = SessionTable::Id(token);
    if (id.empty()) return nullptr;
    {
        // The lock covers the lookup only. Building a session below may take time, and other
        // visitors' requests must not wait for it.
        std::lock_guard lock(liveMutex_);
        auto it = live_.find(id);
        if (it != live_.end()) return it->second;
    }
    // Not seen since the portal started: the row says whether the visitor is signed in.
    if (!sessions_->Load(token)) return nullptr;
    auto live = std::make_shared<Live>();
    live->token = token;
    // The SessionRow ties this Auth to the visitor's row, from which it takes up the earlier
    // sign-in.
    live->auth = cloud_->NewAuth(std::make_unique<SessionRow>(sessions_, token));
    if (!live->auth->currentUser()) {
        // Kept, but no longer good (an account removed or disabled, another store).
        sessions_->Remove(token);
        return nullptr;
    }
    live->db = cloud_->Database(live->auth);
    std::lock_guard lock(liveMutex_);
    // Two requests with the same token may both have built a session. emplace keeps the first, and
    // both return that one; the other is dropped.
    auto [it, inserted] = live_.emplace(id, live);
    return it->second;
}

// Takes the session out of memory only; removing the row is left to the caller.
void PortalServer::Forget(const std::string& token) {
    // Declared before the lock, so it is destroyed after the lock is released and the Auth is not
    // torn down while others wait.
    std::shared_ptr<Live> gone;
    std::lock_guard lock(liveMutex_);
    auto it = live_.find(SessionTable::Id(token));
    if (it == live_.end()) return;
    gone = std::move(it->second);
    live_.erase(it);
}

// Works out who sent the request, and on the way clears out idle sessions. The result has either a
// signed-in session or a visitor token, never both.
PortalServer::Visit PortalServer::Visitor(const Request& req) {
    const double now = SteadySeconds();
    std::vector<std::shared_ptr<Live>> dropped;  // released outside the lock
    {
        std::lock_guard lock(liveMutex_);
        // Once a minute at most, the request that happens to come next does the sweep, so no timer
        // thread is needed. The time is set under the lock, so two requests cannot both start one.
        if (std::chrono::steady_clock::now() - lastSweep_ > std::chrono::seconds(60)) {
            lastSweep_ = std::chrono::steady_clock::now();
            for (auto it = live_.begin(); it != live_.end();) {
                // An idle session only leaves memory here. While its row is still in the table,
                // Resume builds it again at the next request.
                if (now - it->second->lastUsed.load() > options_.liveIdleSeconds) {
                    dropped.push_back(std::move(it->second));
                    it = live_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    if (!dropped.empty()) sessions_->Sweep();

    Visit visit;
    const std::string token = Cookie(req, kSessionCookie);
    // Checked before any lookup, so that a cookie of the wrong form costs neither a lock nor a
    // read of the table.
    if (SessionTable::WellFormed(token)) {
        if (auto live = Resume(token)) {
            visit.user = live->auth->currentUser();
            if (visit.user) {
                // Set before the pointer is moved into the visit, because live is empty
                // afterwards.
                live->lastUsed = now;
                visit.live = std::move(live);
            } else {
                Forget(token);  // signed out behind the portal's back (a refused token refresh)
            }
        }
    }
    // Someone who is not signed in still needs a token, since the sign-in and sign-up forms are
    // checked like the others. An existing cookie is used again, so several open tabs share one
    // token.
    if (!visit.live) {
        visit.visitor = Cookie(req, kVisitorCookie);
        if (!SessionTable::WellFormed(visit.visitor)) {
            visit.visitor = SessionTable::NewToken();
            visit.newVisitor = true;
        }
    }
    return visit;
}

// Decides whether a post comes from a form this portal drew for this visitor. The checks on the
// headers apply only when the browser sends them; the token must match in each case.
bool PortalServer::FormAllowed(const Request& req, const Visit& visit, const std::string& csrf) const {
    // Browsers say where a request comes from; a form from another origin is refused before its
    // token is even looked at.
    const std::string site = req.get_header_value("Sec-Fetch-Site");
    // "none" stands for a request the user started without a page, and an absent header for a
    // browser that does not send it. Both go on to the checks below.
    if (!site.empty() && site != "same-origin" && site != "none") return false;
    // Behind a proxy the browser's origin is the public one, whatever Host the proxy sends on; the
    // public name over plain HTTP is another origin. At the listening address it is that address.
    if (req.has_header("Origin")) {
        const std::string origin = Lower(req.get_header_value("Origin"));
        const std::string host = Lower(req.get_header_value("Host"));
        const bool publicOne = !publicOrigin_.empty() && origin == publicOrigin_;
        const bool direct = origin == "http://" + host && (publicHost_.empty() || host != publicHost_);
        if (!publicOne && !direct) return false;
    }
    if (visit.newVisitor) return false;  // its token was never handed out
    // The expected value is computed again from the visitor's own token, so no list of issued form
    // tokens has to be kept.
    return SessionTable::SameToken(csrf, visit.formToken());
}

// Registers the handlers for the whole server, then the routes. Those wrapped in Page or Parent
// take part in sessions; the static files and the health check do not, and set no cookie.
void PortalServer::Routes() {
    auto& s = *server_;

    s.set_pre_routing_handler([this](const Request& req, Response& res) {
        if (HostAllowed(req)) return httplib::Server::HandlerResponse::Unhandled;
        // 421 means that the request reached a server which does not answer for that host.
        // Returning Handled keeps the routes from running.
        res.status = 421;
        res.set_content("This portal answers only at its own address, " + url() + "\n",
                        "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });

    s.set_error_handler([this](const Request&, Response& res) {
        // A response that already has a body is left alone, so pages drawn by the handlers with
        // 403, 404 or 422 pass through. Redirects and 304 are meant to be empty.
        if (!res.body.empty() || res.status == 304 || res.status == 303) return;
        // The visitor is not looked up here, so e-mail and token are empty and the page shows no
        // sign-out block.
        PageContext ctx{{}, {}, options_.pollSeconds};
        if (res.status == 404)
            Send(res, Pages::Problem(ctx, "Page not found", "There is no page at this address."), 404);
        else if (res.status == 413)
            Send(res,
                 Pages::Problem(ctx, "Too much to send", "That was more than a form of this portal sends."),
                 413);
        else if (res.status >= 400)
            Send(res,
                 Pages::Problem(ctx, "Something went wrong", "The portal could not answer this request."),
                 res.status);
    });

    s.set_exception_handler([](const Request& req, Response& res, std::exception_ptr ep) {
        std::string what = "unknown error";
        try {
            // Rethrowing is the way to get at the message of a stored exception. It goes to the
            // log only; the browser is told nothing of it.
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Log::Error("portal: " + req.method + " " + req.path + ": " + what);
        res.status = 500;
        // The empty body lets the error handler above draw the page for status 500.
        res.set_content("", "text/plain");
    });

    using Fields = std::map<std::string, std::string>;

    // Served from memory to anyone, signed in or not. The text has no version in its address, so
    // the hour of caching is also the time an old copy can stay in use.
    s.Get("/static/portal.css", [](const Request&, Response& res) {
        res.set_header("Cache-Control", "public, max-age=3600");
        res.set_content(std::string(PortalAssets::Css()), "text/css; charset=utf-8");
    });
    s.Get("/static/portal.js", [](const Request&, Response& res) {
        res.set_header("Cache-Control", "public, max-age=3600");
        res.set_content(std::string(PortalAssets::Script()), "text/javascript; charset=utf-8");
    });
    s.Get("/static/icon.svg", [](const Request&, Response& res) {
        res.set_header("Cache-Control", "public, max-age=86400");
        res.set_content(std::string(PortalAssets::Icon()), "image/svg+xml");
    });
    s.Get("/favicon.ico", [](const Request&, Response& res) {
        res.status = 303;
        res.set_header("Location", "/static/icon.svg");
    });
    // Touches neither sessions nor the cloud: it tells that the server answers, not that the
    // records can be reached. The Host check still applies to whoever asks.
    s.Get("/healthz", [](const Request&, Response& res) { res.set_content("ok\n", "text/plain"); });

    s.Get("/", Page([](const Request&, Response& res, Visit& visit, PageContext&) {
              Redirect(res, visit.live ? "/children" : "/signin");
          }));

    // Signing in and up.
    s.Get("/signin", Page([](const Request&, Response& res, Visit& visit, PageContext& ctx) {
              if (visit.live) return Redirect(res, "/children");
              Send(res, Pages::SignIn(ctx, {}, {}));
          }));
    s.Get("/signup", Page([](const Request&, Response& res, Visit& visit, PageContext& ctx) {
              if (visit.live) return Redirect(res, "/children");
              Send(res, Pages::SignUp(ctx, {}, {}));
          }));
    // Builds the handler for both posts, since they differ only in the call to the cloud, the
    // repeated password and the messages.
    auto enter = [this](bool signUp) {
        return Page([this, signUp](const Request& req, Response& res, Visit& visit, PageContext& ctx) {
            Fields f;
            if (!Accept(req, res, visit, ctx, f)) return;
            const std::string email = Field(f, "email");
            const std::string password = Field(f, "password");
            // Draws the same form again with the typed e-mail and the reason, as 422. The password
            // is not sent back.
            auto refuse = [&](const std::string& message) {
                Send(res,
                     signUp ? Pages::SignUp(ctx, email, Message::Error(message))
                            : Pages::SignIn(ctx, email, Message::Error(message)),
                     422);
            };
            // The app's rules and messages, before anything goes to the cloud.
            if (auto problem = SignInRules::CheckTyped(email, password)) return refuse(problem->message);
            if (signUp && password != Field(f, "again")) return refuse("The two passwords are not the same.");
            // A fresh token for the new sign-in: whatever the browser held before is not carried over.
            const std::string token = SessionTable::NewToken();
            // Until the cloud has agreed, this session is known to this request alone: it is not
            // in live_ and its cookie has not been set, so a refusal can simply return.
            auto live = std::make_shared<Live>();
            live->token = token;
            live->auth = cloud_->NewAuth(std::make_unique<SessionRow>(sessions_, token));
            Future<User> done = signUp ? live->auth->CreateUserWithEmailAndPasswordAsync(email, password)
                                       : live->auth->SignInWithEmailAndPasswordAsync(email, password);
            // A timeout and a cancelled call look the same to the parent. The result may be read
            // only after both this test and the one for failure.
            if (!done.Wait(options_.cloudTimeoutSeconds) || done.isCancelled()) return refuse(kCloudDown);
            if (done.isFailed())
                return refuse(signUp ? SignUpFailure(done.error()) : SignInFailure(done.error()));
            live->db = cloud_->Database(live->auth);
            live->lastUsed = SteadySeconds();
            try {
                FamilyRecords(live->db, options_.cloudTimeoutSeconds).RegisterParent(done.result().userId);
            } catch (const CloudError& e) {
                // The app registers itself on its own when there is no document yet.
                Log::Warning(std::string("portal: the parent's Apps document could not be made: ") +
                             e.what());
            }
            {
                // Entered only now, with database and time of use filled in, because other threads
                // may use the session as soon as it is in the map.
                std::lock_guard lock(liveMutex_);
                live_[SessionTable::Id(token)] = live;
            }
            SetCookie(res, kSessionCookie, token, kSessionCookieSeconds, secureCookies_);
            // The visitor's token has served its purpose: from here on forms are checked against
            // the session token.
            SetCookie(res, kVisitorCookie, "", 0, secureCookies_);
            Redirect(res, "/children");
        });
    };
    s.Post("/signin", enter(false));
    s.Post("/signup", enter(true));

    s.Post("/signout", Page([this](const Request& req, Response& res, Visit& visit, PageContext& ctx) {
               Fields f;
               if (!Accept(req, res, visit, ctx, f)) return;
               // A visitor without a session can also send a valid form here, for instance when
               // the session has ended meanwhile. There is nothing to sign out then, and the
               // cookie is cleared all the same.
               if (visit.live) {
                   visit.live->auth->SignOut();  // removes the visitor's row
                   // The visit still holds the session, so the token passed here stays valid while
                   // the map's entry is erased.
                   Forget(visit.live->token);
               }
               SetCookie(res, kSessionCookie, "", 0, secureCookies_);
               Redirect(res, "/signin");
           }));

    // The children.
    s.Get("/children", Parent([](const Request& req, Response& res, Visit& visit, PageContext& ctx,
                                 const FamilyRecords& records) {
              auto children = Summaries(records, visit.user->userId);
              Message notice;
              // The id in the address is looked up among this parent's own children and the name
              // is taken from the record. An id that is not there shows no notice.
              if (req.has_param("added"))
                  for (auto& c : children)
                      if (c.child.id == req.get_param_value("added"))
                          notice = Message::Notice(
                              Pages::Name(c.child) + " is on your list. On " + Pages::Name(c.child) +
                              "'s device, sign in to the app with this account and choose " +
                              Pages::Name(c.child) + ".");
              if (req.has_param("removed"))
                  notice = Message::Notice("The child and their records were removed.");
              Send(res, Pages::Children(ctx, children, notice));
          }));
    // Draws the same markup as the page above, so its tag can equal the stamp in the page. The
    // flag at the end makes Parent answer 401 instead of redirecting.
    s.Get(
        "/live/children",
        Parent(
            [](const Request& req, Response& res, Visit& visit, PageContext&, const FamilyRecords& records) {
                SendLive(req, res, Pages::ChildrenLive(Summaries(records, visit.user->userId)));
            },
            true));
    s.Post("/children", Parent([this](const Request& req, Response& res, Visit& visit, PageContext& ctx,
                                      const FamilyRecords& records) {
               Fields f;
               if (!Accept(req, res, visit, ctx, f)) return;
               std::string problem;
               // Called for its verdict only; the cleaned name is not used here, and AddChild
               // below gets the text as typed.
               FamilyRecords::CleanNickname(Field(f, "nickname"), problem);
               // The list is read again and drawn with the message beside the form and the typed
               // text still in the field.
               if (!problem.empty())
                   return Send(res,
                               Pages::Children(ctx, Summaries(records, visit.user->userId),
                                               Message::Error(problem), Field(f, "nickname")),
                               422);
               const std::string id = records.AddChild(visit.user->userId, Field(f, "nickname"));
               // The id travels in the address so that the next page can name the new child. It is
               // encoded because it becomes part of a URL.
               Redirect(res, "/children?added=" + Html::PathSegment(id).str());
           }));

    // One child. Another parent's child is answered as one that does not exist.
    const std::string child = "/children/([^/]+)";
    // The id comes from the path, and the search is made under the signed-in parent's id. The
    // handlers below use the record found here instead of trusting the path further.
    auto find = [](const Request& req, const Visit& visit, const FamilyRecords& records) {
        return records.Child(visit.user->userId, req.matches[1]);
    };
    auto missing = [](Response& res, PageContext& ctx) {
        Send(res, Pages::Problem(ctx, "Not found", kNoSuchChild), 404);
    };
    s.Get(child, Parent([find, missing](const Request& req, Response& res, Visit& visit, PageContext& ctx,
                                        const FamilyRecords& records) {
              auto c = find(req, visit, records);
              if (!c) return missing(res, ctx);
              Message notice;
              if (req.has_param("renamed"))
                  notice = Message::Notice(
                      "The nickname is saved. The app shows it the next time it lists your children.");
              Send(res, Pages::Child(ctx, {*c, records.Progress(visit.user->userId, c->id)}, notice));
          }));
    s.Get("/live" + child + "/progress",
          Parent(
              [find](const Request& req, Response& res, Visit& visit, PageContext&,
                     const FamilyRecords& records) {
                  auto c = find(req, visit, records);
                  // The script looks at the status before the body, so at a 404 it leaves the
                  // region as it was.
                  if (!c) {
                      res.status = 404;
                      res.set_content("", "text/plain");
                      return;
                  }
                  SendLive(req, res, Pages::ChildLive({*c, records.Progress(visit.user->userId, c->id)}));
              },
              true));
    s.Get(child + "/progress.csv", Parent([find, missing](const Request& req, Response& res, Visit& visit,
                                                          PageContext& ctx, const FamilyRecords& records) {
              auto c = find(req, visit, records);
              if (!c) return missing(res, ctx);
              res.set_header("Cache-Control", "no-store");
              // The file name is built from the stored nickname, which may be missing, while the
              // table inside uses the display name with its placeholder.
              res.set_header("Content-Disposition",
                             "attachment; filename=\"" + ProgressCsv::FileName(c->nickname) + "\"");
              // With the byte order mark, spreadsheets read the names as UTF-8.
              res.set_content(
                  "\xEF\xBB\xBF" +
                      ProgressCsv::Write(Pages::Name(*c), records.Progress(visit.user->userId, c->id)),
                  "text/csv; charset=utf-8");
          }));
    s.Post(child + "/rename", Parent([this, find, missing](const Request& req, Response& res, Visit& visit,
                                                           PageContext& ctx, const FamilyRecords& records) {
               Fields f;
               // Checked before the child is looked up, so a refused form causes no reading from
               // the cloud.
               if (!Accept(req, res, visit, ctx, f)) return;
               auto c = find(req, visit, records);
               if (!c) return missing(res, ctx);
               std::string problem;
               FamilyRecords::CleanNickname(Field(f, "nickname"), problem);
               if (!problem.empty())
                   return Send(res,
                               Pages::Child(ctx, {*c, records.Progress(visit.user->userId, c->id)},
                                            Message::Error(problem), Field(f, "nickname")),
                               422);
               // The child may have gone since it was found above, for instance removed in another
               // tab; the answer is then the same as for an unknown one.
               if (!records.RenameChild(visit.user->userId, c->id, Field(f, "nickname")))
                   return missing(res, ctx);
               Redirect(res, "/children/" + Html::PathSegment(c->id).str() + "?renamed=1");
           }));
    // Only asks. The post below to the same address does the removal, so following or preloading a
    // link cannot delete a child.
    s.Get(child + "/remove", Parent([find, missing](const Request& req, Response& res, Visit& visit,
                                                    PageContext& ctx, const FamilyRecords& records) {
              auto c = find(req, visit, records);
              if (!c) return missing(res, ctx);
              Send(res, Pages::ConfirmRemove(ctx, *c));
          }));
    s.Post(child + "/remove", Parent([this, find, missing](const Request& req, Response& res, Visit& visit,
                                                           PageContext& ctx, const FamilyRecords& records) {
               Fields f;
               if (!Accept(req, res, visit, ctx, f)) return;
               auto c = find(req, visit, records);
               // The order matters: the record is tested before its id is read. Whether the child
               // was unknown or could not be removed, the parent sees the same page.
               if (!c || !records.RemoveChild(visit.user->userId, c->id)) return missing(res, ctx);
               Redirect(res, "/children?removed=1");
           }));
}

// Wraps a page function with what each page needs: the visit, the context for drawing and one
// place that catches cloud errors. Other exceptions pass on to the exception handler in Routes.
PortalServer::Handler PortalServer::Page(PageFn fn) {
    return [this, fn](const Request& req, Response& res) {
        Visit visit = Visitor(req);
        PageContext ctx{visit.user ? visit.user->email : std::string(), visit.formToken(),
                        options_.pollSeconds};
        // The cookie goes out with the page whose forms carry the matching token. It is set before
        // the function runs, so it is there even when that fails.
        if (visit.newVisitor)
            SetCookie(res, kVisitorCookie, visit.visitor, kSessionCookieSeconds, secureCookies_);
        try {
            fn(req, res, visit, ctx);
        } catch (const CloudError& e) {
            // Cloud errors name documents and the service's message, never a token.
            Log::Warning("portal: " + req.method + " " + req.path + ": " + e.what());
            // The function may have set a redirect before it threw; without this the 503 page
            // would still carry its address.
            res.headers.erase("Location");
            Send(res, Pages::Problem(ctx, "Please try again", kCloudDown), 503);
        }
    };
}

// Adds the demand for a signed-in parent to Page, and hands the function the records opened with
// that parent's database. The function is not called for anybody else.
PortalServer::Handler PortalServer::Parent(ParentFn fn, bool region) {
    return Page([this, fn, region](const Request& req, Response& res, Visit& visit, PageContext& ctx) {
        if (!visit.live) {
            // A form of a parent's page posted without the parent's session (signed out meanwhile,
            // or sent by another site, whose request carries no cookie) is refused as any stale form.
            if (req.method == "POST")
                return Send(res, Pages::Problem(ctx, "Please reload the page", kStaleForm), 403);
            // A poll gets a bare 401. If it were redirected, the browser would follow on its own
            // and the script would put the sign-in page into the region.
            if (region) {
                res.status = 401;
                res.set_content("", "text/plain");
            } else {
                Redirect(res, "/signin");
            }
            return;
        }
        // Made anew for each request, since on the REST backend the database belongs to one
        // parent's sign-in.
        FamilyRecords records(visit.live->db, options_.cloudTimeoutSeconds);
        fn(req, res, visit, ctx, records);
    });
}

// Reads the form and checks it in one step. When it returns false the refusal has already been
// written to the response, so the caller must return at once and leave the fields unused.
bool PortalServer::Accept(const Request& req, Response& res, const Visit& visit, const PageContext& ctx,
                          std::map<std::string, std::string>& fields) const {
    fields = Form(req);
    if (FormAllowed(req, visit, Field(fields, "csrf"))) return true;
    Send(res, Pages::Problem(ctx, "Please reload the page", kStaleForm), 403);
    return false;
}

}  // namespace arbook::portal
