// The parent portal under load, on loopback: many signed-in sessions read their children's
// progress back to back while the app, in this process and with its own code, records steps for
// one child into the same store. Reports the latency of the reads (p50, p90, p99, max), the
// requests that failed, and whether every recorded step is in the store and on the portal's page.
//
//   portal_load --url http://127.0.0.1:PORT/ --store STORE [--sessions 200] [--parents 50]
//               [--seconds 30] [--steps-per-second 20]
// The portal must serve STORE (scripts/portal_load.sh starts both).

#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "family/ExperimentProgressData.h"
#include "family/LoginManager.h"
#include "family/ParentData.h"
#include "family/ProgressManager.h"
#include "platform/cloud/CloudApp.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/local/LocalStore.h"
#include "platform/content/TextAsset.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/SceneObject.h"

namespace arbook {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "load-test-password";
constexpr const char* kApp = "LoadBook";
constexpr const char* kExperiment = "Reading";

struct Options {
    std::string url;
    std::string store;
    int sessions = 200;
    int parents = 50;
    double seconds = 30;
    double stepsPerSecond = 20;
};

std::string Email(int parent) { return "parent" + std::to_string(parent) + "@example.com"; }

// One browser: its cookies, and the form token of the last page it read.
class Session {
public:
    Session(const std::string& host, int port) : http_(host, port) {
        http_.set_keep_alive(true);
        http_.set_tcp_nodelay(true);
        http_.set_connection_timeout(10);
        http_.set_read_timeout(60);
    }
    httplib::Result Get(const std::string& path) {
        auto r = http_.Get(path.c_str(), Headers());
        Keep(r);
        return r;
    }
    httplib::Result Post(const std::string& path, httplib::Params fields) {
        auto r = http_.Post(path.c_str(), Headers(), fields);
        Keep(r);
        return r;
    }
    // Opens `page`, then posts its form for `action` with the page's token.
    httplib::Result Submit(const std::string& page, const std::string& action, httplib::Params fields) {
        auto r = Get(page);
        if (!r) return r;
        std::smatch m;
        const std::string body =
            r->body.substr(std::min(r->body.size(), r->body.find("action=\"" + action + "\"")));
        if (std::regex_search(body, m, std::regex("name=\"csrf\" value=\"([^\"]+)\"")))
            fields.emplace("csrf", m[1]);
        return Post(action, fields);
    }

private:
    httplib::Headers Headers() const {
        std::string jar;
        for (auto& [k, v] : cookies_) jar += (jar.empty() ? "" : "; ") + k + "=" + v;
        return jar.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", jar}};
    }
    void Keep(const httplib::Result& r) {
        if (!r) return;
        for (auto [it, end] = r->headers.equal_range("Set-Cookie"); it != end; ++it) {
            const std::string& c = it->second;
            const size_t eq = c.find('='), semi = c.find(';');
            const std::string value = c.substr(eq + 1, semi - eq - 1);
            if (value.empty())
                cookies_.erase(c.substr(0, eq));
            else
                cookies_[c.substr(0, eq)] = value;
        }
    }
    httplib::Client http_;
    std::map<std::string, std::string> cookies_;
};

// Runs `fn(i)` for i in [0, n) on `threads` threads.
template <class F>
void Parallel(int n, int threads, F fn) {
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = next++; i < n; i = next++) fn(i);
        });
    for (auto& t : pool) t.join();
}

// The app: signs in as the parent, chooses the child, and records new steps at a steady rate
// through the progress records' own code, stepping its engine as the app's frames do.
class App {
public:
    App(const Options& o, const std::string& childId) : o_(o), childId_(childId) {}

    // Signs in and loads the child's records; false with the reason printed when it cannot.
    bool Start() {
        CloudSettings s;
        s.SetBackend("local:" + o_.store);
        s.sessionFolder = o_.store + ".app-session";
        CloudSettings::set_current(s);
        Application::set_persistentDataPath(o_.store + ".app-data");
        Prefs::Reload();
        engine_ = std::make_unique<Engine>();
        engine_->CreateScene("MainMenu");
        SceneObject* keeper = SceneObject::Create("Keeper");
        keeper->SetActive(false);
        keeper->AddComponent<ParentData>();
        keeper->AddComponent<ProgressManager>()->expListText = std::make_shared<TextAsset>(
            "ExperimentTotals", R"({"ExperimentTotals":{")" + std::string(kExperiment) +
                                    R"(":1000000},"TotalExperiments":1000000})");
        keeper->AddComponent<LoginManager>()->appName = kApp;
        keeper->SetActive(true);
        Step(5);
        if (!ParentData::auth) return Fail("the app's cloud did not start");
        auto signIn = ParentData::auth->SignInWithEmailAndPasswordAsync(Email(0), kPassword);
        if (!StepUntil([&] { return !signIn.isPending(); }) || !signIn.isCompleted())
            return Fail("the app could not sign in: " + signIn.error());
        ParentData::parent = signIn.result();
        ParentData::childDocumentId = childId_;
        ParentData::ClearChildData();  // loads both records, as choosing the child does
        if (!StepUntil([] { return ParentData::expProgressData.has_value(); }))
            return Fail("the app could not load the child's records");
        return true;
    }

    // Records steps until `until`; returns how many.
    int Run(Clock::time_point until) {
        const auto period = std::chrono::duration<double>(1.0 / o_.stepsPerSecond);
        auto next = Clock::now();
        int recorded = 0;
        while (Clock::now() < until) {
            if (Clock::now() >= next) {
                ParentData::UpdateExperimentProgress(kExperiment, "step-" + std::to_string(recorded++));
                next += std::chrono::duration_cast<Clock::duration>(period);
            }
            engine_->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Every write made so far reaches the store, and its completion runs.
        ParentData::db->WaitForQueuedWork();
        Step(20);
        return recorded;
    }

    ~App() {
        engine_.reset();
        CloudApp::DestroyAll();
    }

private:
    bool Fail(const std::string& why) {
        std::fprintf(stderr, "portal_load: %s\n", why.c_str());
        return false;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine_->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    template <class F>
    bool StepUntil(F done) {
        auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            Step(1);
        }
        return true;
    }
    Options o_;
    std::string childId_;
    std::unique_ptr<Engine> engine_;
};

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    size_t k = static_cast<size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

int Run(const Options& o) {
    std::smatch m;
    if (!std::regex_match(o.url, m, std::regex(R"(http://([^:/]+):(\d+)/?)"))) {
        std::fprintf(stderr, "portal_load: --url must be http://HOST:PORT/\n");
        return 2;
    }
    const std::string host = m[1];
    const int port = std::stoi(m[2]);
    const int parents = std::max(1, std::min(o.parents, o.sessions));
    Log::SetStderr(true, LogLevel::Warning);

    // The families: each parent signs up in the portal and adds two children there.
    std::printf("portal_load: %d parents sign up and add two children each\n", parents);
    std::vector<std::vector<std::string>> children(static_cast<size_t>(parents));
    std::atomic<int> setupFailures{0};
    Parallel(parents, 8, [&](int p) {
        Session s(host, port);
        auto r = s.Submit("/signup", "/signup",
                          {{"email", Email(p)}, {"password", kPassword}, {"again", kPassword}});
        if (!r || r->status != 303) {
            ++setupFailures;
            return;
        }
        for (const char* nick : {"Ann", "Ben"}) {
            auto added = s.Submit("/children", "/children", {{"nickname", nick}});
            if (!added || added->status != 303) {
                ++setupFailures;
                continue;
            }
            const std::string to = added->get_header_value("Location");
            children[static_cast<size_t>(p)].push_back(to.substr(to.find("added=") + 6));
        }
    });
    if (setupFailures) {
        std::fprintf(stderr, "portal_load: %d sign-ups or children failed\n", setupFailures.load());
        return 1;
    }

    // The sessions: each signs in as its parent (several browsers per parent).
    std::printf("portal_load: %d sessions sign in\n", o.sessions);
    std::vector<std::unique_ptr<Session>> sessions(static_cast<size_t>(o.sessions));
    Parallel(o.sessions, 8, [&](int i) {
        auto s = std::make_unique<Session>(host, port);
        auto r = s->Submit("/signin", "/signin", {{"email", Email(i % parents)}, {"password", kPassword}});
        if (!r || r->status != 303) ++setupFailures;
        sessions[static_cast<size_t>(i)] = std::move(s);
    });
    if (setupFailures) {
        std::fprintf(stderr, "portal_load: %d sign-ins failed\n", setupFailures.load());
        return 1;
    }

    // The app records for parent 0's first child, whom that parent's sessions are watching.
    const std::string watched = children[0][0];
    App app(o, watched);
    if (!app.Start()) return 1;

    std::printf(
        "portal_load: %d sessions read progress for %.0f s while the app records %.0f steps a second\n",
        o.sessions, o.seconds, o.stepsPerSecond);
    std::mutex mutex;
    std::vector<double> latencies;  // milliseconds
    std::atomic<long> failed{0}, wentBack{0};
    const auto start = Clock::now();
    const auto until =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    std::vector<std::thread> readers;
    for (int i = 0; i < o.sessions; ++i)
        readers.emplace_back([&, i] {
            Session& s = *sessions[static_cast<size_t>(i)];
            const int parent = i % parents;
            std::vector<double> mine;
            int lastSteps = -1;
            const std::regex steps("data-steps=\"(\\d+)\"");
            for (int n = 0; Clock::now() < until; ++n) {
                // The child's live region, as an open page polls it, and now and then the list.
                const std::string& child = children[static_cast<size_t>(parent)][static_cast<size_t>(n % 2)];
                const std::string path =
                    n % 5 == 4 ? "/live/children" : "/live/children/" + child + "/progress";
                const auto t0 = Clock::now();
                auto r = s.Get(path);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (!r || r->status != 200) {
                    ++failed;
                    continue;
                }
                std::smatch sm;
                if (child == watched && path != "/live/children" && std::regex_search(r->body, sm, steps)) {
                    const int seen = std::stoi(sm[1]);
                    if (seen < lastSteps) ++wentBack;  // a write that was seen and then lost
                    lastSteps = seen;
                }
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    const int recorded = app.Run(until);
    for (auto& t : readers) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    // No lost write: the store holds every step, in order, and the portal shows them all.
    LocalStore store(o.store);
    Query q(nullptr, "AppExpProgress");
    int stored = -1;
    bool inOrder = false;
    for (auto& doc : store.RunQuery(q.WhereEqualTo("ChildId", FieldValue::String(watched)))) {
        std::string error;
        auto data = ExperimentProgressData::FromJson(doc.fields.at("Experiments").stringValue(), error);
        if (!data || !data->Experiments.count(kExperiment)) continue;
        const auto& list = data->Experiments.at(kExperiment).ExperimentViewedList;
        stored = data->CurrentTotalCount;
        inOrder = static_cast<int>(list.size()) == recorded;
        for (int k = 0; inOrder && k < recorded; ++k)
            inOrder = list[static_cast<size_t>(k)] == "step-" + std::to_string(k);
    }
    int shown = -1;
    {
        auto r = sessions[0]->Get("/live/children/" + watched + "/progress");
        std::smatch sm;
        const std::regex steps("data-steps=\"(\\d+)\"");
        if (r && std::regex_search(r->body, sm, steps)) shown = std::stoi(sm[1]);
    }

    std::printf("portal_load: %zu reads in %.1f s (%.0f a second), %ld failed\n", latencies.size(), elapsed,
                static_cast<double>(latencies.size()) / elapsed, failed.load());
    std::printf("portal_load: read latency p50 %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                Percentile(latencies, 50), Percentile(latencies, 90), Percentile(latencies, 99),
                Percentile(latencies, 100));
    std::printf(
        "portal_load: the app recorded %d steps; the store holds %d%s, the portal shows %d; a count "
        "went back %ld times\n",
        recorded, stored, inOrder ? " in order" : " NOT ALL IN ORDER", shown, wentBack.load());
    const bool ok = failed == 0 && wentBack == 0 && stored == recorded && inOrder && shown == recorded;
    std::printf("portal_load: %s\n", ok ? "ok: no failed request, no lost write" : "FAILED");
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace arbook

int main(int argc, char** argv) {
    arbook::Options o;
    CLI::App cli{
        "The parent portal under load: signed-in sessions read progress while the app records steps"};
    cli.add_option("--url", o.url, "The portal, http://HOST:PORT/")->required();
    cli.add_option("--store", o.store, "The local store the portal serves")->required();
    cli.add_option("--sessions", o.sessions, "Signed-in sessions reading at once")
        ->check(CLI::Range(1, 5000));
    cli.add_option("--parents", o.parents, "Parents the sessions belong to")->check(CLI::Range(1, 5000));
    cli.add_option("--seconds", o.seconds, "How long the sessions read")->check(CLI::Range(1.0, 3600.0));
    cli.add_option("--steps-per-second", o.stepsPerSecond, "How fast the app records steps")
        ->check(CLI::Range(0.1, 1000.0));
    CLI11_PARSE(cli, argc, argv);
    return arbook::Run(o);
}
