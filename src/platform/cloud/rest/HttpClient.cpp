#include "platform/cloud/rest/HttpClient.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

namespace arbook {

namespace {

void InitCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Replies of this app are small; a reply beyond this is a misbehaving server, not data to keep.
constexpr size_t kMaxReplyBytes = 32u << 20;

size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    if (body->size() + size * n > kMaxReplyBytes) return 0;  // curl ends the transfer with an error
    body->append(data, size * n);
    return size * n;
}

// The canonical status of a service's error body ({"error": {"status": "UNAVAILABLE", ...}}).
std::string ErrorStatus(const HttpResponse& r) {
    if (r.status < 400) return {};
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("error") || !j["error"].is_object()) return {};
    auto& e = j["error"];
    return e.contains("status") && e["status"].is_string() ? e["status"].get<std::string>() : std::string();
}

using ShareLocks = std::array<std::mutex, 8>;
static_assert(CURL_LOCK_DATA_LAST <= 8, "a lock for each kind of data curl shares");

std::mutex& ShareLock(void* user, curl_lock_data data) {
    return (*static_cast<ShareLocks*>(user))[static_cast<size_t>(data)];
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) { ShareLock(user, data).lock(); }
void UnlockShare(CURL*, curl_lock_data data, void* user) { ShareLock(user, data).unlock(); }

}  // namespace

HttpClient::HttpClient(double connectTimeoutSeconds, double requestTimeoutSeconds, HttpRetryPolicy retry)
    : connectTimeoutMs_(static_cast<long>(connectTimeoutSeconds * 1000)),
      requestTimeoutMs_(static_cast<long>(requestTimeoutSeconds * 1000)),
      retry_(retry),
      sleep_([](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }) {
    InitCurl();
    if (sodium_init() < 0) retry_.maxAttempts = 1;  // no random source for jitter: do not retry
    CURLSH* share = curl_share_init();
    if (share) {
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &LockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
        curl_share_setopt(share, CURLSHOPT_USERDATA, &shareLocks_);
        for (curl_lock_data d : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
            curl_share_setopt(share, CURLSHOPT_SHARE, d);
    }
    share_ = share;
}

HttpClient::~HttpClient() {
    handles_.clear();
    // After the handles: the shared cache closes the connections they left in it.
    if (share_) curl_share_cleanup(static_cast<CURLSH*>(share_));
}

// A handle keeps what is the same for every request (the shared caches, protocols, TLS checks,
// timeouts, callbacks); a request sets only its own URL, method, body and headers.
struct HttpClient::Handle {
    CURL* curl = nullptr;
    char error[CURL_ERROR_SIZE] = {0};
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

std::unique_ptr<HttpClient::Handle> HttpClient::AcquireHandle() const {
    {
        std::lock_guard lock(handlesMutex_);
        if (!handles_.empty()) {
            auto h = std::move(handles_.back());
            handles_.pop_back();
            return h;
        }
    }
    auto h = std::make_unique<Handle>();
    h->curl = curl_easy_init();
    if (!h->curl) return nullptr;
    CURL* curl = h->curl;
    if (share_) curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(share_));
    // HTTP/2 where TLS negotiates it (the cloud services do), HTTP/1.1 with keep-alive otherwise.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, h->error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, requestTimeoutMs_);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // gzip only: brotli at the quality servers pick costs more time than it saves on small replies.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    return h;
}

void HttpClient::ReleaseHandle(std::unique_ptr<Handle> h) const {
    std::lock_guard lock(handlesMutex_);
    handles_.push_back(std::move(h));
}

std::string HttpClient::UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool HttpClient::ShouldRetry(const HttpRequest& request, const HttpResponse& response) {
    if (response.status == 0) return request.idempotent;
    const std::string status = ErrorStatus(response);
    // Not run at all (UNAVAILABLE, RESOURCE_EXHAUSTED), or aborted by a conflict and undone
    // (ABORTED): safe to send again.
    if (response.status == 503 || response.status == 429 || status == "UNAVAILABLE" || status == "ABORTED")
        return true;
    // The deadline passed, perhaps after the work was done: again only what may run twice.
    if (response.status == 504 || status == "DEADLINE_EXCEEDED") return request.idempotent;
    return false;
}

double HttpClient::RetryAfterSeconds(const std::string& header, double now) {
    if (header.empty()) return -1;
    char* end = nullptr;
    const double seconds = std::strtod(header.c_str(), &end);
    if (end != header.c_str() && *end == '\0') return seconds >= 0 ? seconds : -1;
    // An HTTP date.
    const time_t at = curl_getdate(header.c_str(), nullptr);
    if (at < 0) return -1;
    return std::max(0.0, static_cast<double>(at) - now);
}

HttpResponse HttpClient::Send(const HttpRequest& request) const {
    HttpResponse r;
    for (int attempt = 1;; ++attempt) {
        r = SendOnce(request);
        r.attempts = attempt;
        if (attempt >= retry_.maxAttempts || !ShouldRetry(request, r)) return r;
        // Exponential back-off with jitter in [0.5, 1] of the step, so clients do not retry in step.
        double delay = std::min(retry_.maxDelaySeconds, retry_.baseDelaySeconds * std::ldexp(1.0, std::min(attempt - 1, 30)));
        delay *= 0.5 + 0.5 * (randombytes_uniform(1001) / 1000.0);
        // The server's own wait is honoured whole: a retry before it would only be refused again.
        // One longer than a client should wait ends the retries instead of being cut short.
        const double after = RetryAfterSeconds(
            r.retryAfter,
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        if (after > retry_.maxRetryAfterSeconds) return r;
        delay = std::max(delay, after);
        sleep_(delay);
    }
}

HttpResponse HttpClient::SendOnce(const HttpRequest& request) const {
    HttpResponse r;
    std::unique_ptr<Handle> handle = AcquireHandle();
    if (!handle) {
        r.transportError = "the HTTP client could not start";
        return r;
    }
    CURL* curl = handle->curl;
    curl_slist* headers = nullptr;
    std::string line;
    for (auto& [k, v] : request.headers) {
        line.assign(k).append(": ").append(v);
        headers = curl_slist_append(headers, line.c_str());
    }
    // An empty Expect stops curl from waiting a second for "100 Continue" on larger bodies.
    headers = curl_slist_append(headers, "Expect:");
    handle->error[0] = 0;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // GET and POST are curl's own; a custom method string is for the others (PATCH, DELETE).
    const bool get = request.method == "GET";
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST,
                     get || request.method == "POST" ? nullptr : request.method.c_str());
    if (!get) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    CURLcode rc = curl_easy_perform(curl);
    // Neither the header list nor the body outlives this call: the handle forgets both.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    curl_slist_free_all(headers);
    long opened = 0;
    if (curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK) connections_ += opened;
    if (rc != CURLE_OK) {
        r.transportError = handle->error[0] ? handle->error : curl_easy_strerror(rc);
        r.body.clear();
        return r;  // the handle goes with the failed transfer's connection: neither is worth keeping
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    // Read from curl's own store of the reply's headers, so no callback runs for every header line.
    curl_header* retryAfter = nullptr;
    if (curl_easy_header(curl, "Retry-After", 0, CURLH_HEADER, -1, &retryAfter) == CURLHE_OK &&
        retryAfter->value)
        r.retryAfter = retryAfter->value;
    ReleaseHandle(std::move(handle));
    return r;
}

}  // namespace arbook
