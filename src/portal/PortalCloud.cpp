/*
 * Creates the backend once from the settings and makes each visitor's Auth and database from it.
 */
#include "portal/PortalCloud.h"

namespace arbook::portal {

PortalCloud::PortalCloud(CloudSettings settings)
    : settings_(std::move(settings)), backend_(CloudBackend::Create(settings_)) {}

PortalCloud::~PortalCloud() {
    // Lets queued work finish before the database is released; on REST shared_ stays null.
    if (shared_) shared_->WaitForQueuedWork();
}

std::shared_ptr<Auth> PortalCloud::NewAuth(std::unique_ptr<SessionStore> session) {
    return backend_->CreateAuth(settings_.options, std::move(session));
}

std::shared_ptr<Firestore> PortalCloud::Database(const std::shared_ptr<Auth>& auth) {
    if (!local()) return backend_->CreateFirestore(settings_.options, auth);
    // Requests run on several threads, so the lock keeps two first visitors from creating two
    // databases. Later callers get the first one, whatever Auth they pass.
    std::lock_guard lock(mutex_);
    if (!shared_) shared_ = backend_->CreateFirestore(settings_.options, auth);
    return shared_;
}

std::string PortalCloud::Describe() const {
    if (local()) return "the local store " + settings_.ResolvedStorePath();
    std::string d = "the REST backend (project " + settings_.options.projectId + ")";
    if (!settings_.authEmulatorHost.empty()) d += ", Auth emulator " + settings_.authEmulatorHost;
    if (!settings_.firestoreEmulatorHost.empty())
        d += ", Firestore emulator " + settings_.firestoreEmulatorHost;
    return d;
}

}  // namespace arbook::portal
