#pragma once
// The parent portal: a small web application over the cloud layer. Parents sign up and sign in
// with the app's accounts and rules, add, rename and remove their children, and follow each
// child's progress as the app records it.
//
// Safe by default: it listens on loopback and answers only to its own address (a page elsewhere
// cannot reach it through a DNS name pointed at this machine); sessions are random tokens in
// HttpOnly, SameSite=Strict cookies, kept hashed; every form carries a token bound to its visitor
// and is refused from another origin; pages are escaped by construction and sent with a strict
// content security policy; bodies, headers and slow clients are bounded.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "family/FamilyRecords.h"
#include "portal/Pages.h"
#include "portal/PortalCloud.h"
#include "portal/SessionTable.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace arbook::portal {

struct PortalOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::string sessionsPath;
    // A connection holds its thread for as long as it is kept alive, so this many browsers are
    // served at once and any more wait for one to close.
    int threads = 256;
    int pollSeconds = 5;
    double cloudTimeoutSeconds = 20;
    int readTimeoutSeconds = 10;
    int writeTimeoutSeconds = 10;
    int keepAliveSeconds = 5;
    size_t maxBodyBytes = 16 * 1024;
    double liveIdleSeconds = 900;  // a signed-in visitor's cloud handles are dropped after this long unused
    bool logRequests = false;
    // The address browsers use when a proxy serves the portal, such as https://family.example.com:
    // its host is answered beside the listening address, forms from its origin are accepted, and
    // with https the cookies are Secure. Empty: browsers come to the listening address.
    std::string publicUrl;
};

class PortalServer {
public:
    static constexpr const char* kSessionCookie = "arbook_session";
    static constexpr const char* kVisitorCookie = "arbook_visitor";

    // Throws std::runtime_error naming the file when the session table cannot be opened.
    PortalServer(std::shared_ptr<PortalCloud> cloud, PortalOptions options);
    ~PortalServer();
    PortalServer(const PortalServer&) = delete;
    PortalServer& operator=(const PortalServer&) = delete;

    // Binds the listening socket; returns the port. Throws std::runtime_error naming the address.
    int Bind();
    // Serves until Stop (from another thread or a signal watcher).
    void Serve();
    // Bind, then serve on a thread of its own (tests).
    int Start();
    void Stop();

    std::string url() const;
    int port() const { return port_; }
    static bool IsLoopback(const std::string& host);
    // A public URL as an origin ("https://host" or "http://host:port", lower case, no default port);
    // empty with `error` set when `url` is not a scheme, a host, maybe a port and a final "/".
    static std::string PublicOrigin(const std::string& url, std::string& error);
    SessionTable& sessions() { return *sessions_; }

private:
    struct Live;
    struct Visit;

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    using PageFn = std::function<void(const httplib::Request&, httplib::Response&, Visit&, PageContext&)>;
    using ParentFn = std::function<void(const httplib::Request&, httplib::Response&, Visit&, PageContext&,
                                        const FamilyRecords&)>;

    void Routes();
    // Every page: the visit resolved, its context made, a failure of the cloud shown as a page.
    Handler Page(PageFn fn);
    // Pages of a signed-in parent; anyone else is sent to sign in (a live region answers 401).
    Handler Parent(ParentFn fn, bool region = false);
    // Parses a form post and checks that it came from this visitor's own page; answers 403 if not.
    bool Accept(const httplib::Request& req, httplib::Response& res, const Visit& visit,
                const PageContext& ctx, std::map<std::string, std::string>& fields) const;
    bool HostAllowed(const httplib::Request& req) const;
    Visit Visitor(const httplib::Request& req);
    std::shared_ptr<Live> Resume(const std::string& token);
    void Forget(const std::string& token);
    bool FormAllowed(const httplib::Request& req, const Visit& visit, const std::string& csrf) const;

    std::shared_ptr<PortalCloud> cloud_;
    PortalOptions options_;
    std::shared_ptr<SessionTable> sessions_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    int listenSocket_ = -1;
    std::string publicOrigin_, publicHost_;  // from options_.publicUrl, empty without one
    bool secureCookies_ = false;

    std::mutex liveMutex_;
    std::unordered_map<std::string, std::shared_ptr<Live>> live_;  // by SessionTable::Id
    std::chrono::steady_clock::time_point lastSweep_;
};

}  // namespace arbook::portal
