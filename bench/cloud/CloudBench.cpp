// Local store: merge writes and equality queries (goal: each under 1 ms median, over 1,000 calls).
// REST: the client's per-request cost against the loopback Firestore fake (goal: within 1.1x of
// a kept-alive cpp-httplib client doing the same work). Peers: the same GET through cpp-httplib
// on one kept-alive connection, handed to a worker and parsed as the client does, and the bare
// GET on the calling thread, beside the client's HTTP layer alone. BM_PairedGets takes the four in
// turn in one loop; its ratios are the ones judged. The ratios, each median's CPU time of the
// calling thread, and the connections the client opened are printed at the end.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "FirestoreFake.h"
#include "platform/cloud/local/LocalFirestore.h"
#include "platform/cloud/local/LocalStore.h"
#include "platform/cloud/rest/RestFirestore.h"

namespace arbook {
namespace {

using V = FieldValue;
using Clock = std::chrono::steady_clock;

constexpr int kCalls = 1000;
constexpr int kDocuments = 1000;
constexpr int kParents = 100;
constexpr char kPixelPath[] = "/v1/projects/demo-arbook/databases/(default)/documents/Devices/Pixel";

// Every call's time in microseconds, by benchmark, over all repetitions: the summary's medians
// are of all of them, so runs interleaved with --benchmark_enable_random_interleaving share the
// machine's moods alike.
std::map<std::string, std::vector<double>> samples;
std::map<std::string, std::vector<double>> cpuSamples;
std::map<std::string, long> connections;  // opened by the REST client, by benchmark

struct Timer {
    std::vector<double> us;
    std::vector<double> cpuUs;  // the calling thread's CPU time (the request's own when it runs there)
    template <class F>
    void Time(F&& f) {
        const double cpu0 = ThreadCpuUs();
        auto t0 = Clock::now();
        f();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        cpuUs.push_back(ThreadCpuUs() - cpu0);
    }
    static double ThreadCpuUs() {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
    }
    void Report(benchmark::State& state, const std::string& name) {
        std::sort(us.begin(), us.end());
        double median = us[us.size() / 2];
        state.counters["median_us"] = median;
        state.counters["p99_us"] = us[us.size() * 99 / 100];
        std::sort(cpuUs.begin(), cpuUs.end());
        state.counters["caller_cpu_us"] = cpuUs[cpuUs.size() / 2];
        cpuSamples[name].insert(cpuSamples[name].end(), cpuUs.begin(), cpuUs.end());
        samples[name].insert(samples[name].end(), us.begin(), us.end());
    }
};

// The timed calls' threads on cores of their own. When the process may run on three cores or more,
// the thread that times a call (and spins while a worker runs it) keeps the first to itself and
// every other thread (server, workers) shares the rest, so neither side's worker ever waits on the
// spinning caller's core, whichever core the scheduler happens to put it on.
cpu_set_t callerCores, otherCores;
bool splitCores = false;

void SplitCores() {
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 3) return;
    CPU_ZERO(&callerCores);
    otherCores = all;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &callerCores);
            CPU_CLR(c, &otherCores);
            break;
        }
    splitCores = true;
    // Threads made from here on (the fake server's, the clients' workers) inherit this.
    pthread_setaffinity_np(pthread_self(), sizeof otherCores, &otherCores);
}

// Moves the calling thread to its own core for a benchmark's timed loop (after its workers exist).
struct CallerCore {
    CallerCore() {
        if (splitCores) pthread_setaffinity_np(pthread_self(), sizeof callerCores, &callerCores);
    }
    ~CallerCore() {
        if (splitCores) pthread_setaffinity_np(pthread_self(), sizeof otherCores, &otherCores);
    }
};

std::string TempStore() {
    char tmpl[] = "/tmp/arbook-bench-XXXXXX";
    return std::string(::mkdtemp(tmpl)) + "/store.sqlite3";
}

void Populate(LocalStore& store) {
    for (int i = 0; i < kDocuments; ++i) {
        store.SetDocument("AppProgress", "doc" + std::to_string(i),
                          {{"ParentId", V::String("parent" + std::to_string(i % kParents))},
                           {"ChildId", V::String("child" + std::to_string(i))},
                           {"Book", V::Integer(i % 100)}},
                          true);
    }
}

void BM_LocalMergeWrite(benchmark::State& state) {
    std::string path = TempStore();
    LocalStore store(path);
    Populate(store);
    Timer t;
    int i = 0;
    for (auto _ : state) {
        MapFieldValue update = {{"Book", V::Integer(i)},
                                {"Stats", V::Map({{"steps", V::Array({V::String("s1"), V::String("s2")})},
                                                  {"last", V::FromTimestamp(Timestamp::Now())}})}};
        t.Time([&] { store.SetDocument("AppProgress", "doc" + std::to_string(i % kDocuments), update, true); });
        ++i;
    }
    t.Report(state, "local merge write");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_LocalMergeWrite)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

void BM_LocalEqualityQuery(benchmark::State& state) {
    std::string path = TempStore();
    LocalStore store(path);
    Populate(store);
    Timer t;
    int i = 0;
    size_t found = 0;
    for (auto _ : state) {
        Query q = Query(nullptr, "AppProgress")
                      .WhereEqualTo("ParentId", V::String("parent" + std::to_string(i % kParents)))
                      .WhereEqualTo("ChildId", V::String("child" + std::to_string(i % kDocuments)));
        t.Time([&] { found += store.RunQuery(q).size(); });
        ++i;
    }
    if (found != static_cast<size_t>(kCalls)) state.SkipWithError("queries found the wrong documents");
    t.Report(state, "local equality query");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_LocalEqualityQuery)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

// The same write through the asynchronous interface: worker hand-off included.
void BM_LocalMergeWriteAsync(benchmark::State& state) {
    std::string path = TempStore();
    auto store = std::make_shared<LocalStore>(path);
    Populate(*store);
    auto db = std::make_shared<LocalFirestore>(store);
    Timer t;
    int i = 0;
    for (auto _ : state) {
        t.Time([&] {
            auto f = db->Document("AppProgress/doc" + std::to_string(i % kDocuments)).SetAsync({{"Book", V::Integer(i)}});
            while (f.isPending()) std::this_thread::yield();
        });
        ++i;
    }
    t.Report(state, "local merge write (async)");
    db.reset();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_LocalMergeWriteAsync)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

testing::FirestoreFake& Fake() {
    static testing::FirestoreFake fake;
    static bool seeded = [] {
        fake.Put("Devices/Pixel", {{"dpi", V::Integer(401)}, {"name", V::String("Pixel")}});
        return true;
    }();
    (void)seeded;
    return fake;
}

void BM_RestGetDocument(benchmark::State& state) {
    auto& fake = Fake();
    CloudSettings s;
    s.firestoreEmulatorHost = fake.host();
    auto db = std::make_shared<RestFirestore>(s, AppOptions{"key", "app", "demo-arbook"},
                                              [](bool) { return IdTokenResult{"bench-token", {}}; });
    Timer t;
    CallerCore core;
    for (auto _ : state) {
        t.Time([&] {
            auto f = db->Document("Devices/Pixel").GetSnapshotAsync();
            while (f.isPending()) std::this_thread::yield();
            if (!f.isCompleted()) state.SkipWithError(f.error().c_str());
        });
    }
    t.Report(state, "rest get");
    connections["rest get"] = db->http().connectionsOpened();
}
BENCHMARK(BM_RestGetDocument)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

// The HTTP layer alone, on the calling thread: what the worker hand-off and decoding add is the
// difference to BM_RestGetDocument.
void BM_RestHttpOnly(benchmark::State& state) {
    auto& fake = Fake();
    HttpClient http(10, 30, {});
    HttpRequest req;
    req.url = "http://" + fake.host() + "/v1/projects/demo-arbook/databases/(default)/documents/Devices/Pixel";
    req.headers = {{"Authorization", "Bearer bench-token"}};
    Timer t;
    CallerCore core;
    for (auto _ : state) {
        t.Time([&] {
            if (!http.Send(req).ok()) state.SkipWithError("GET failed");
        });
    }
    t.Report(state, "rest http layer");
    connections["rest http layer"] = http.connectionsOpened();
}
BENCHMARK(BM_RestHttpOnly)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

void BM_PeerHttplibGet(benchmark::State& state) {
    auto& fake = Fake();
    auto colon = fake.host().find(':');
    // One client for every request, so it keeps its connection alive as the REST client does.
    httplib::Client c(fake.host().substr(0, colon), std::stoi(fake.host().substr(colon + 1)));
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    Timer t;
    CallerCore core;
    for (auto _ : state) {
        t.Time([&] {
            auto res = c.Get("/v1/projects/demo-arbook/databases/(default)/documents/Devices/Pixel",
                             {{"Authorization", "Bearer bench-token"}, {"Accept-Encoding", "gzip"}});
            if (!res || res->status != 200) state.SkipWithError("peer GET failed");
            benchmark::DoNotOptimize(res);
        });
    }
    t.Report(state, "peer httplib get");
}

// The same GET as the REST client makes it: handed to a worker thread through a mutex and a
// condition variable, the reply parsed there, and the caller told when it is done.
class PeerWorker {
public:
    explicit PeerWorker(const std::string& host)
        : client_(host.substr(0, host.find(':')), std::stoi(host.substr(host.find(':') + 1))) {
        client_.set_keep_alive(true);
        client_.set_tcp_nodelay(true);
        thread_ = std::thread([this] { Run(); });
    }
    ~PeerWorker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // The document's "dpi", read on the worker; the caller waits as the REST client's caller does.
    long Get() {
        done_ = false;
        {
            std::lock_guard lock(mutex_);
            posted_ = true;
        }
        wake_.notify_one();
        while (!done_) std::this_thread::yield();
        return dpi_;
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return posted_ || stop_; });
            if (stop_) return;
            posted_ = false;
            lock.unlock();
            dpi_ = 0;
            auto res = client_.Get(kPixelPath,
                                   {{"Authorization", "Bearer bench-token"}, {"Accept-Encoding", "gzip"}});
            if (res && res->status == 200) {
                const auto doc = nlohmann::json::parse(res->body);
                dpi_ = std::stol(doc.at("fields").at("dpi").at("integerValue").get<std::string>());
            }
            done_ = true;
            lock.lock();
        }
    }
    httplib::Client client_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool posted_ = false, stop_ = false;
    std::atomic<bool> done_{false};
    std::atomic<long> dpi_{0};
    std::thread thread_;
};

void BM_PeerHttplibGetOnWorker(benchmark::State& state) {
    PeerWorker worker(Fake().host());
    Timer t;
    CallerCore core;
    for (auto _ : state) {
        t.Time([&] {
            if (worker.Get() != 401) state.SkipWithError("peer GET failed");
        });
    }
    t.Report(state, "peer httplib get on a worker");
}
BENCHMARK(BM_PeerHttplibGet)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerHttplibGetOnWorker)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

// The four GETs above, taken in turn within one loop (the order rotating each round), so that each
// pair of times shares the machine's state of that moment: on a loaded machine the medians of
// separate runs drift by more than the gap being measured.
void BM_PairedGets(benchmark::State& state) {
    auto& fake = Fake();
    CloudSettings s;
    s.firestoreEmulatorHost = fake.host();
    auto db = std::make_shared<RestFirestore>(s, AppOptions{"key", "app", "demo-arbook"}, [](bool) {
        return IdTokenResult{"bench-token", {}};
    });
    HttpClient http(10, 30, {});
    HttpRequest req;
    req.url = "http://" + fake.host() + kPixelPath;
    req.headers = {{"Authorization", "Bearer bench-token"}};
    auto colon = fake.host().find(':');
    httplib::Client peer(fake.host().substr(0, colon), std::stoi(fake.host().substr(colon + 1)));
    peer.set_keep_alive(true);
    peer.set_tcp_nodelay(true);
    PeerWorker peerWorker(fake.host());
    Timer rest, restHttp, peerCaller, peerOnWorker;
    const std::function<void()> calls[] = {
        [&] {
            rest.Time([&] {
                auto f = db->Document("Devices/Pixel").GetSnapshotAsync();
                while (f.isPending()) std::this_thread::yield();
                if (!f.isCompleted() || f.result().Get("dpi").integerValue() != 401)
                    state.SkipWithError("REST GET failed");
            });
        },
        [&] {
            restHttp.Time([&] {
                if (!http.Send(req).ok()) state.SkipWithError("GET failed");
            });
        },
        [&] {
            peerCaller.Time([&] {
                auto res = peer.Get(kPixelPath,
                                    {{"Authorization", "Bearer bench-token"}, {"Accept-Encoding", "gzip"}});
                if (!res || res->status != 200) state.SkipWithError("peer GET failed");
            });
        },
        [&] {
            peerOnWorker.Time([&] {
                if (peerWorker.Get() != 401) state.SkipWithError("peer GET on a worker failed");
            });
        },
    };
    CallerCore core;
    size_t round = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < 4; ++k) calls[(round + k) % 4]();
        ++round;
    }
    rest.Report(state, "paired rest get");
    restHttp.Report(state, "paired rest http layer");
    peerCaller.Report(state, "paired peer httplib get");
    peerOnWorker.Report(state, "paired peer on a worker");
    connections["paired rest get"] = db->http().connectionsOpened();
    connections["paired rest http layer"] = http.connectionsOpened();
}
BENCHMARK(BM_PairedGets)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace arbook

int main(int argc, char** argv) {
    // The fake server runs in this process and builds a gzip state for every reply; glibc would
    // hand the pages of each freed state back (madvise) and fault them in for the next, and the
    // TLB shootdowns that costs land on the client's threads too. Kept, they measure the clients.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    arbook::SplitCores();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::map<std::string, double> m;  // medians
    for (auto& [name, us] : arbook::samples) {
        std::sort(us.begin(), us.end());
        m[name] = us[us.size() / 2];
    }
    for (auto& [name, us] : m) {
        auto& cpu = arbook::cpuSamples[name];
        std::sort(cpu.begin(), cpu.end());
        std::printf("median %-28s %9.1f us (calling thread's CPU %.1f us)\n", name.c_str(), us,
                    cpu[cpu.size() / 2]);
    }
    for (auto& [name, n] : arbook::connections)
        std::printf("connections %-23s %9ld for %d requests\n", name.c_str(), n, arbook::kCalls);
    auto ratio = [&](const char* label, const char* ours, const char* peer, const char* goal) {
        if (m.count(ours) && m.count(peer))
            std::printf("%s (median): %.2fx%s\n", label, m[ours] / m[peer], goal);
    };
    ratio("REST client GET / kept-alive httplib GET on a worker, parsed", "rest get",
          "peer httplib get on a worker", "");
    ratio("REST HTTP layer GET / kept-alive httplib GET", "rest http layer", "peer httplib get", "");
    ratio("REST client GET / kept-alive httplib GET on the calling thread", "rest get", "peer httplib get",
          "");
    ratio("Paired: REST client GET / kept-alive httplib GET on a worker, parsed", "paired rest get",
          "paired peer on a worker", " (goal <= 1.10x)");
    ratio("Paired: REST HTTP layer GET / kept-alive httplib GET", "paired rest http layer",
          "paired peer httplib get", " (goal <= 1.10x)");
    for (const char* goal : {"local merge write", "local equality query"})
        if (m.count(goal)) std::printf("goal %s under 1 ms median: %s\n", goal, m[goal] < 1000 ? "met" : "NOT met");
    return 0;
}
