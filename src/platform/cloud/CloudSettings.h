#pragma once
// The cloud settings of a run: which backend, the app options of the default instance, and the
// REST client's limits. Values come from the book's settings, then the environment, then options
// passed in; none is a constant of the code.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace arbook {

struct AppOptions {
    std::string apiKey;
    std::string appId;
    std::string projectId;
    bool operator==(const AppOptions&) const = default;
};

struct CloudSettings {
    enum class Backend { Local, Rest };

    Backend backend = Backend::Local;
    std::string storePath;      // local store; empty: <persistent data>/cloud/store.sqlite3
    std::string sessionFolder;  // persisted sign-ins; empty: <persistent data>/cloud
    AppOptions options;         // the default app instance's ApiKey, AppId, ProjectId

    // "host:port" of the emulators (plain http); empty for the real service.
    std::string authEmulatorHost;
    std::string firestoreEmulatorHost;

    double connectTimeoutSeconds = 10;
    double requestTimeoutSeconds = 30;
    int maxAttempts = 4;                 // first try included
    double retryBaseDelaySeconds = 0.5;  // doubled after each retry, with jitter
    double tokenRefreshMarginSeconds = 300;

    // "local", "local:PATH" or "rest". Returns an error text, empty when understood.
    std::string SetBackend(std::string_view choice);

    // The book's "settings" object: "ApiKey", "AppId", "ProjectId", "Cloud" (a backend choice).
    void ApplyBookSettings(const nlohmann::json& settings);
    // ARBOOK_CLOUD (a backend choice), ARBOOK_CLOUD_API_KEY, ARBOOK_CLOUD_APP_ID,
    // ARBOOK_CLOUD_PROJECT_ID, FIREBASE_AUTH_EMULATOR_HOST, FIRESTORE_EMULATOR_HOST. An emulator
    // is spoken to over plain HTTP, so one from the environment is taken only on this machine
    // (a loopback host), unless ARBOOK_CLOUD_REMOTE_EMULATOR=1 says otherwise; another is refused
    // with an error and the real service is used.
    void ApplyEnvironment();

    // "localhost:8080", "127.0.0.1:9099", "[::1]:8080".
    static bool IsLoopbackHost(std::string_view hostAndPort);

    std::string ResolvedStorePath() const;
    std::string ResolvedSessionFolder() const;

    // The process-wide settings the cloud app instances are made with.
    static const CloudSettings& current();
    static void set_current(CloudSettings settings);
};

}  // namespace arbook
