#pragma once
// A portal served on a free loopback port over the test's cloud, and a small browser for it: it
// keeps cookies as a browser does and fills in each form's token from the page it came from.

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <memory>
#include <regex>
#include <string>

#include "platform/cloud/CloudSettings.h"
#include "portal/PortalCloud.h"
#include "portal/PortalServer.h"
#include "support/ScratchDir.h"

namespace arbook::testing {

using Fields = std::map<std::string, std::string>;

class Browser {
public:
    explicit Browser(int port) : port_(port), http_("127.0.0.1", port) {
        http_.set_connection_timeout(5);
        http_.set_read_timeout(30);
    }

    httplib::Result Get(const std::string& path, httplib::Headers extra = {}) {
        auto r = http_.Get(path.c_str(), With(std::move(extra)));
        Keep(r);
        return r;
    }
    httplib::Result Post(const std::string& path, const Fields& fields, httplib::Headers extra = {}) {
        httplib::Params params(fields.begin(), fields.end());
        auto r = http_.Post(path.c_str(), With(std::move(extra)), params);
        Keep(r);
        return r;
    }
    // Opens `page` and sends its form for `action` with the page's token, as a person would.
    httplib::Result Submit(const std::string& page, const std::string& action, Fields fields) {
        auto r = Get(page);
        EXPECT_TRUE(r && r->status == 200) << page << ": " << (r ? r->status : -1);
        if (!r) return r;
        fields["csrf"] = Token(r->body, action);
        return Post(action, fields);
    }
    // The token of the form posting to `action` (the first form when empty).
    static std::string Token(const std::string& html, const std::string& action = {}) {
        size_t at = action.empty() ? 0 : html.find("action=\"" + action + "\"");
        if (at == std::string::npos) return {};
        std::smatch m;
        std::string rest = html.substr(at);
        return std::regex_search(rest, m, std::regex("name=\"csrf\" value=\"([^\"]+)\"")) ? m[1].str() : "";
    }

    std::map<std::string, std::string> cookies;
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Headers With(httplib::Headers extra) {
        std::string jar;
        for (auto& [k, v] : cookies) jar += (jar.empty() ? "" : "; ") + k + "=" + v;
        if (!jar.empty()) extra.emplace("Cookie", jar);
        return extra;
    }
    void Keep(const httplib::Result& r) {
        if (!r) return;
        for (auto [it, end] = r->headers.equal_range("Set-Cookie"); it != end; ++it) {
            const std::string& c = it->second;
            const size_t eq = c.find('='), semi = c.find(';');
            const std::string name = c.substr(0, eq), value = c.substr(eq + 1, semi - eq - 1);
            if (value.empty() || c.find("Max-Age=0") != std::string::npos)
                cookies.erase(name);
            else
                cookies[name] = value;
        }
    }
    int port_;
    httplib::Client http_;
};

// The portal over the cloud of the current settings, with its session table in `dir`.
struct RunningPortal {
    std::shared_ptr<portal::PortalCloud> cloud;
    std::unique_ptr<portal::PortalServer> server;
    int port = 0;

    explicit RunningPortal(const std::string& sessions, portal::PortalOptions options = {}) {
        options.port = 0;
        options.sessionsPath = sessions;
        options.cloudTimeoutSeconds = 15;
        cloud = std::make_shared<portal::PortalCloud>(CloudSettings::current());
        server = std::make_unique<portal::PortalServer>(cloud, options);
        port = server->Start();
    }
    ~RunningPortal() {
        server.reset();
        cloud.reset();
    }
    Browser NewBrowser() const { return Browser(port); }
};

inline bool Has(const httplib::Result& r, const std::string& text) {
    return r && r->body.find(text) != std::string::npos;
}

}  // namespace arbook::testing
