#pragma once
// HTTPS requests over libcurl with verified TLS, timeouts, and retries with back-off for the
// failures that are safe to retry: UNAVAILABLE (503), RESOURCE_EXHAUSTED (429) and ABORTED
// always, DEADLINE_EXCEEDED (504) and transport failures for idempotent requests, each after at
// least the server's Retry-After. Nothing here logs a URL, a header or a body (they carry keys
// and tokens).

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace arbook {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Safe to send again after a transport failure (the first copy may have arrived).
    bool idempotent = false;
};

struct HttpResponse {
    long status = 0;            // 0: the request did not complete (see transportError)
    std::string body;
    std::string transportError; // curl's description, without the URL
    std::string retryAfter;     // the Retry-After header, when given
    int attempts = 0;
    bool ok() const { return status >= 200 && status < 300; }
};

struct HttpRetryPolicy {
    int maxAttempts = 4;
    double baseDelaySeconds = 0.5;
    double maxDelaySeconds = 8.0;        // of the client's own back-off
    double maxRetryAfterSeconds = 60.0;  // a server asking for a longer wait gets no retry
};

class HttpClient {
public:
    HttpClient(double connectTimeoutSeconds, double requestTimeoutSeconds, HttpRetryPolicy retry);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResponse Send(const HttpRequest& request) const;

    static std::string UrlEncode(const std::string& text);
    // Whether a response (or transport failure) is worth another attempt.
    static bool ShouldRetry(const HttpRequest& request, const HttpResponse& response);
    // A Retry-After value (seconds, or an HTTP date) as seconds from `now` (Unix seconds); -1
    // when absent or unreadable.
    static double RetryAfterSeconds(const std::string& header, double now);

    // Connections opened so far: requests to one host reuse one kept-alive connection (HTTP/2
    // over TLS where the server speaks it), so this grows only with concurrent requests and with
    // connections the server closed.
    long connectionsOpened() const { return connections_.load(); }

    // For tests: how the client waits between attempts.
    void set_sleep(std::function<void(double)> sleep) { sleep_ = std::move(sleep); }

private:
    HttpResponse SendOnce(const HttpRequest& request) const;

    struct Handle;
    std::unique_ptr<Handle> AcquireHandle() const;
    void ReleaseHandle(std::unique_ptr<Handle> handle) const;

    // Idle curl handles, and the connection cache, DNS cache and TLS sessions they all share:
    // whichever handle sends a request takes the open connection to its host, so TLS is not
    // renegotiated per request nor per handle.
    mutable std::mutex handlesMutex_;
    mutable std::vector<std::unique_ptr<Handle>> handles_;
    void* share_ = nullptr;
    mutable std::array<std::mutex, 8> shareLocks_;  // by curl's kind of shared data
    mutable std::atomic<long> connections_{0};
    long connectTimeoutMs_;
    long requestTimeoutMs_;
    HttpRetryPolicy retry_;
    std::function<void(double)> sleep_;
};

}  // namespace arbook
