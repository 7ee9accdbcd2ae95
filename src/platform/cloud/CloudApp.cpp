/*
 * Keeps a process-wide registry of named app instances that share one backend. The first creation
 * makes the backend, which then supplies each new instance with its authentication service and its
 * database. One mutex guards the registry, and DestroyAll empties it so that a later Create starts
 * afresh.
 */
#include "platform/cloud/CloudApp.h"

#include <exception>
#include <map>
#include <mutex>

#include "platform/cloud/CloudBackend.h"
#include "platform/core/Log.h"

namespace arbook {

namespace {

struct Registry {
    std::mutex mutex;
    std::unique_ptr<CloudBackend> backend;
    std::map<std::string, std::unique_ptr<CloudApp>> apps;
};

Registry& Apps() {
    static Registry r;
    return r;
}

}  // namespace

CloudApp::CloudApp(std::string name, AppOptions options, std::shared_ptr<Auth> auth,
                   std::shared_ptr<Firestore> firestore)
    : name_(std::move(name)), options_(std::move(options)), auth_(std::move(auth)), firestore_(std::move(firestore)) {}

CloudApp* CloudApp::Create(const AppOptions& options, const std::string& name) {
    auto& r = Apps();
    std::lock_guard lock(r.mutex);
    if (auto it = r.apps.find(name); it != r.apps.end()) {
        if (!(it->second->options() == options))
            Log::Warning("Cloud app \"" + name + "\" already exists; keeping its first options");
        return it->second.get();
    }
    try {
        // The backend is built from the settings current at this moment; changing them later has
        // no effect on it until DestroyAll. If a step throws, no instance is registered, so the
        // same name can be tried again.
        if (!r.backend) r.backend = CloudBackend::Create(CloudSettings::current());
        auto auth = r.backend->CreateAuth(name, options);
        auto db = r.backend->CreateFirestore(options, auth);
        auto app = std::make_unique<CloudApp>(name, options, std::move(auth), std::move(db));
        CloudApp* raw = app.get();
        // The map owns the instance through a unique_ptr, so the raw pointer stays valid while
        // other names are added.
        r.apps.emplace(name, std::move(app));
        return raw;
    } catch (const std::exception& e) {
        Log::Error("Cloud app \"" + name + "\" could not start: " + e.what());
        return nullptr;
    }
}

CloudApp* CloudApp::Create() { return Create(CloudSettings::current().options, kDefaultName); }

CloudApp* CloudApp::GetInstance(const std::string& name) {
    auto& r = Apps();
    std::lock_guard lock(r.mutex);
    auto it = r.apps.find(name);
    return it == r.apps.end() ? nullptr : it->second.get();
}

void CloudApp::DestroyAll() {
    // Ownership moves into locals under the lock, so waiting for queued work and destroying the
    // instances happen without holding the registry mutex.
    std::map<std::string, std::unique_ptr<CloudApp>> apps;
    std::unique_ptr<CloudBackend> backend;
    {
        auto& r = Apps();
        std::lock_guard lock(r.mutex);
        apps.swap(r.apps);
        backend.swap(r.backend);
    }
    // Records still on their way (a child's progress written in the last frames) are not dropped.
    for (auto& [name, app] : apps)
        if (app->firestore()) app->firestore()->WaitForQueuedWork();
}

}  // namespace arbook
