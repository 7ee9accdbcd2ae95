// Local store: merge writes and equality queries (goal: each under 1 ms median, over 1,000 calls).
// REST: the client's per-request cost against the loopback Firestore fake, beside a bare
// cpp-httplib GET of the same document as the peer; the ratio is printed at the end.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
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

std::map<std::string, double> medians;  // microseconds, by benchmark

struct Timer {
    std::vector<double> us;
    template <class F>
    void Time(F&& f) {
        auto t0 = Clock::now();
        f();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    void Report(benchmark::State& state, const std::string& name) {
        std::sort(us.begin(), us.end());
        double median = us[us.size() / 2];
        state.counters["median_us"] = median;
        state.counters["p99_us"] = us[us.size() * 99 / 100];
        medians[name] = median;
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
    for (auto _ : state) {
        t.Time([&] {
            auto f = db->Document("Devices/Pixel").GetSnapshotAsync();
            while (f.isPending()) std::this_thread::yield();
            if (!f.isCompleted()) state.SkipWithError(f.error().c_str());
        });
    }
    t.Report(state, "rest get");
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
    for (auto _ : state) {
        t.Time([&] {
            if (!http.Send(req).ok()) state.SkipWithError("GET failed");
        });
    }
    t.Report(state, "rest http layer");
}
BENCHMARK(BM_RestHttpOnly)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

void BM_PeerHttplibGet(benchmark::State& state) {
    auto& fake = Fake();
    auto colon = fake.host().find(':');
    Timer t;
    for (auto _ : state) {
        t.Time([&] {
            // A new connection per request, as the REST client makes.
            httplib::Client c(fake.host().substr(0, colon), std::stoi(fake.host().substr(colon + 1)));
            auto res = c.Get("/v1/projects/demo-arbook/databases/(default)/documents/Devices/Pixel",
                             {{"Authorization", "Bearer bench-token"}});
            if (!res || res->status != 200) state.SkipWithError("peer GET failed");
            benchmark::DoNotOptimize(res);
        });
    }
    t.Report(state, "peer httplib get");
}
BENCHMARK(BM_PeerHttplibGet)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace arbook

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& m = arbook::medians;
    for (auto& [name, us] : m) std::printf("median %-28s %9.1f us\n", name.c_str(), us);
    if (m.count("rest get") && m.count("peer httplib get"))
        std::printf("REST client GET / bare httplib GET (median): %.2fx\n", m["rest get"] / m["peer httplib get"]);
    for (const char* goal : {"local merge write", "local equality query"})
        if (m.count(goal)) std::printf("goal %s under 1 ms median: %s\n", goal, m[goal] < 1000 ? "met" : "NOT met");
    return 0;
}
