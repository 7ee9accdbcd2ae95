// arbook portal: the parent portal as a web page, over the same cloud as the app.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Commands.h"
#include "DataFolder.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/core/Application.h"
#include "portal/PortalCloud.h"
#include "portal/PortalServer.h"

namespace arbook::cli {

namespace {

// Filled by CLI11 through references, so the object must outlive parsing. Empty texts mean "not
// given", and Run then picks the default or leaves the feature off.
struct Options {
    std::string store;
    std::string cloud;
    std::string listen = "127.0.0.1:8080";
    std::string sessions;
    std::string publicUrl;
    int threads = 256;
    int pollSeconds = 5;
    bool verbose = false;
};

// "HOST:PORT", "[V6]:PORT"; an error text, empty when understood.
std::string ParseListen(const std::string& text, std::string& host, int& port) {
    // Searches from the right because an IPv6 host has colons of its own: "[::1]:8080" splits into
    // "[::1]" and "8080", and the brackets are then dropped. `host` and `port` may be written even
    // when an error is returned, so use them only after an empty result.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return "give the address as HOST:PORT, for example 127.0.0.1:8080";
    host = text.substr(0, colon);
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string digits = text.substr(colon + 1);
    // At most five digits, and digits only, so stoi can neither throw nor overflow. "70000" gets
    // past this test and is refused by the range check below.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return "the port must be a number from 0 to 65535";
    port = std::stoi(digits);
    if (port > 65535) return "the port must be a number from 0 to 65535";
    // Catches "[]:8080", whose host is empty only once the brackets are gone.
    if (host.empty()) return "give the address as HOST:PORT, for example 127.0.0.1:8080";
    return {};
}

// Settles the settings and the address before the cloud or the socket is touched, so a usage error
// leaves neither open. It then blocks in Serve until the server is stopped.
int Run(const Options& o) {
    Application::set_persistentDataPath(DefaultDataFolder());  // the store `arbook play` keeps
    CloudSettings settings;
    // The environment comes first so that --cloud or --store can override it; the parser does not
    // allow both options together.
    settings.ApplyEnvironment();
    if (!o.cloud.empty())
        if (std::string error = settings.SetBackend(o.cloud); !error.empty()) {
            std::fprintf(stderr, "arbook portal: --cloud: %s\n", error.c_str());
            return kExitUsage;
        }
    if (!o.store.empty()) settings.SetBackend("local:" + o.store);

    portal::PortalOptions options;
    if (std::string error = ParseListen(o.listen, options.host, options.port); !error.empty()) {
        std::fprintf(stderr, "arbook portal: --listen %s: %s\n", o.listen.c_str(), error.c_str());
        return kExitUsage;
    }
    if (!o.publicUrl.empty()) {
        std::string error;
        if (portal::PortalServer::PublicOrigin(o.publicUrl, error).empty()) {
            std::fprintf(stderr, "arbook portal: --public-url %s: %s\n", o.publicUrl.c_str(), error.c_str());
            return kExitUsage;
        }
        options.publicUrl = o.publicUrl;
    }
    options.threads = o.threads;
    options.pollSeconds = o.pollSeconds;
    options.logRequests = o.verbose;
    const bool local = settings.backend == CloudSettings::Backend::Local;
    // A store at /data/cloud.sqlite3 puts the sessions in /data/portal-sessions.sqlite3. The rest
    // backend has no local store to sit beside, so its session folder is used.
    if (!o.sessions.empty())
        options.sessionsPath = o.sessions;
    else if (local)
        options.sessionsPath =
            (std::filesystem::path(settings.ResolvedStorePath()).parent_path() / "portal-sessions.sqlite3")
                .string();
    else
        options.sessionsPath = settings.ResolvedSessionFolder() + "/portal-sessions.sqlite3";
    // Asked before the cloud is built, because afterwards the store may already have been created
    // and the "made new" note would be lost.
    const bool newStore = local && !std::filesystem::exists(settings.ResolvedStorePath());

    // Signals are taken by one thread that stops the server; every other thread has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit this mask, so it must be set before the cloud and the server can start any.
    // A thread without it could receive Ctrl-C and end the process by the default action.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto cloud = std::make_shared<portal::PortalCloud>(settings);
    portal::PortalServer server(cloud, options);
    // Binding comes before the messages below, so the printed address can name the port picked for
    // port 0.
    server.Bind();
    std::string ignored;
    // A given address has already passed this call above, so its error text is not needed again.
    const std::string publicOrigin = portal::PortalServer::PublicOrigin(options.publicUrl, ignored);
    if (!portal::PortalServer::IsLoopback(options.host))
        std::fprintf(stderr, "arbook portal: listening on %s, which other machines can reach.%s\n",
                     o.listen.c_str(),
                     publicOrigin.rfind("https://", 0) == 0
                         ? ""
                         : " The portal speaks plain HTTP: put it behind HTTPS, named with --public-url, "
                           "before parents use it over a network.");
    const std::string publicNote = publicOrigin.empty() ? "" : " for " + publicOrigin + "/";
    std::printf("arbook portal: serving %s%s from %s%s (sessions in %s; Ctrl-C stops)\n",
                server.url().c_str(), publicNote.c_str(), cloud->Describe().c_str(),
                newStore ? ", made new" : "", options.sessionsPath.c_str());
    // Serve blocks from here on, and output to a pipe is buffered, so without the flush a script
    // waiting for the address would not see it.
    std::fflush(stdout);

    // sigwait takes a blocked signal as a return value, so Stop runs in an ordinary thread and not
    // inside a signal handler. The thread refers to `server` and must be joined before that goes.
    std::thread watcher([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    server.Serve();
    // Serve can return without a signal, leaving the watcher in sigwait, where join would hang.
    // The SIGTERM goes to that thread alone; being blocked there, it wakes sigwait and does not
    // end the process.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    std::printf("arbook portal: stopped\n");
    return kExitOk;
}

// The returned closure shares ownership of the options, so the fields CLI11 fills are still there
// when Run reads them.
const CommandRegistrar registrar("portal", [](CLI::App& app) -> std::function<int()> {
    app.description("The parent portal: accounts, children and their progress in a web browser");
    auto o = std::make_shared<Options>();
    auto* store = app.add_option("--store", o->store,
                                 "The local cloud store (default: ARBOOK_CLOUD=local:PATH, else the "
                                 "data folder's, as for arbook family)");
    app.add_option("--cloud", o->cloud,
                   "The cloud backend: local, local:PATH or rest (settings from the environment)")
        ->excludes(store);
    app.add_option("--listen", o->listen,
                   "The address to serve on (default 127.0.0.1:8080; port 0 picks a free one)");
    app.add_option(
        "--sessions", o->sessions,
        "The file that keeps parents signed in across restarts (default: beside the local store, or in "
        "the cloud data folder)");
    app.add_option("--public-url", o->publicUrl,
                   "The address parents use when an HTTPS proxy serves the portal, e.g. "
                   "https://family.example.com (its forms are accepted; cookies become Secure)");
    app.add_option(
           "--threads", o->threads,
           "Connections served at once: each open browser holds one while it is kept alive (default 256)")
        ->check(CLI::Range(2, 1024));
    app.add_option("--poll-seconds", o->pollSeconds,
                   "How often an open page looks for new progress (default 5)")
        ->check(CLI::Range(1, 3600));
    app.add_flag("--verbose", o->verbose,
                 "Log every request (method, path and status; never a query or a body)");
    return [o] { return Run(*o); };
});

}  // namespace

}  // namespace arbook::cli
