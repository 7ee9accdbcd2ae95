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
    env("FIREBASE_AUTH_EMULATOR_HOST", authEmulatorHost);
    env("FIRESTORE_EMULATOR_HOST", firestoreEmulatorHost);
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
    Current() = std::move(settings);
}

}  // namespace arbook
