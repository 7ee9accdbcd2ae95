/*
 * Gathers the cloud settings from the book's JSON and the environment, and holds the process-wide
 * copy behind a mutex. Each source overwrites only the values it supplies, so the order in which
 * they are applied decides which one wins. Bad values are logged and skipped, leaving the earlier
 * value in place. Default paths are worked out when asked for, not stored.
 */
#include "platform/cloud/CloudSettings.h"

#include <cstdlib>
#include <mutex>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace arbook {

namespace {

std::mutex& SettingsMutex() {
    static std::mutex m;
    return m;
}

CloudSettings& Current() {
    // The environment is read once, on first use of the current settings.
    static CloudSettings s = [] {
        CloudSettings c;
        c.ApplyEnvironment();
        return c;
    }();
    return s;
}

std::string DataFolder() {
    const std::string& p = Application::persistentDataPath();
    return (p.empty() ? std::string(".") : p) + "/cloud";
}

void ReadString(const nlohmann::json& j, const char* key, std::string& out) {
    // A missing key silently keeps the old value; a value of the wrong type keeps it too, but is
    // logged.
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_string())
        out = it->get<std::string>();
    else
        Log::Error(std::string("Book settings: \"") + key + "\" must be a string");
}

}  // namespace

std::string CloudSettings::SetBackend(std::string_view choice) {
    if (choice == "rest") {
        backend = Backend::Rest;
        return {};
    }
    if (choice == "local") {
        backend = Backend::Local;
        return {};
    }
    // The prefix "local:" is six characters long, so "local:/tmp/a.db" sets the path "/tmp/a.db",
    // while a bare "local:" is rejected as unknown.
    if (choice.rfind("local:", 0) == 0 && choice.size() > 6) {
        backend = Backend::Local;
        storePath = std::string(choice.substr(6));
        return {};
    }
    return "unknown cloud backend \"" + std::string(choice) + "\" (expected local, local:PATH or rest)";
}

void CloudSettings::ApplyBookSettings(const nlohmann::json& settings) {
    if (!settings.is_object()) return;
    ReadString(settings, "ApiKey", options.apiKey);
    ReadString(settings, "AppId", options.appId);
    ReadString(settings, "ProjectId", options.projectId);
    std::string cloud;
    ReadString(settings, "Cloud", cloud);
    if (!cloud.empty()) {
        std::string err = SetBackend(cloud);
        if (!err.empty()) Log::Error("Book settings: \"Cloud\": " + err);
    }
}

void CloudSettings::ApplyEnvironment() {
    auto env = [](const char* name, std::string& out) {
        // A variable set to an empty string counts as unset and can't blank an earlier value.
        if (const char* v = std::getenv(name); v && *v) out = v;
    };
    std::string choice;
    env("ARBOOK_CLOUD", choice);
    if (!choice.empty()) {
        std::string err = SetBackend(choice);
        if (!err.empty()) Log::Error("ARBOOK_CLOUD: " + err);
    }
    env("ARBOOK_CLOUD_API_KEY", options.apiKey);
    env("ARBOOK_CLOUD_APP_ID", options.appId);
    env("ARBOOK_CLOUD_PROJECT_ID", options.projectId);
    std::string remote;
    env("ARBOOK_CLOUD_REMOTE_EMULATOR", remote);
    for (auto [name, host] : {std::pair{"FIREBASE_AUTH_EMULATOR_HOST", &authEmulatorHost},
                              std::pair{"FIRESTORE_EMULATOR_HOST", &firestoreEmulatorHost}}) {
        std::string value;
        env(name, value);
        if (value.empty()) continue;
        // Tokens and children's records would cross the network in the clear.
        if (!IsLoopbackHost(value) && remote != "1") {
            Log::Error(
                std::string(name) + ": \"" + value +
                "\" is not on this machine; the emulator is not used (ARBOOK_CLOUD_REMOTE_EMULATOR=1 allows "
                "it, over plain HTTP)");
            continue;
        }
        *host = value;
    }
}

bool CloudSettings::IsLoopbackHost(std::string_view hostAndPort) {
    std::string_view host = hostAndPort;
    // Brackets set an IPv6 address apart from its port: "[::1]:8080" gives "::1", the one IPv6
    // form accepted.
    if (!host.empty() && host.front() == '[') {
        auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        host = host.substr(1, close - 1);
        return host == "::1";
    }
    if (auto colon = host.rfind(':'); colon != std::string_view::npos) host = host.substr(0, colon);
    if (host == "localhost") return true;
    // 127.0.0.0/8, written as four decimal parts.
    int parts = 0, value = -1;
    for (char c : host) {
        if (c == '.') {
            if (value < 0 || value > 255) return false;
            ++parts;
            value = -1;
        } else if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    // The prefix test is on the text, so "0127.0.0.1" fails although its first part adds up to
    // 127.
    return parts == 3 && value >= 0 && host.rfind("127.", 0) == 0;
}

std::string CloudSettings::ResolvedStorePath() const {
    return storePath.empty() ? DataFolder() + "/store.sqlite3" : storePath;
}

std::string CloudSettings::ResolvedSessionFolder() const {
    return sessionFolder.empty() ? DataFolder() : sessionFolder;
}

const CloudSettings& CloudSettings::current() {
    std::lock_guard lock(SettingsMutex());
    return Current();
}

void CloudSettings::set_current(CloudSettings settings) {
    std::lock_guard lock(SettingsMutex());
    // Replaces everything, including values taken from the environment, so a caller wanting to
    // keep those must start from a copy of the current settings.
    Current() = std::move(settings);
}

}  // namespace arbook
