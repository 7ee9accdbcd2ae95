/*
 * Opens one store at construction and hands that same store to each sign-in and document service
 * it makes, so accounts and documents share a file.
 */
#include "platform/cloud/local/LocalBackend.h"

#include "platform/cloud/local/LocalAuth.h"
#include "platform/cloud/local/LocalFirestore.h"

namespace arbook {

// A store that is damaged or cannot be opened throws here, before a service has been made.
LocalBackend::LocalBackend(const CloudSettings& settings)
    : settings_(settings), store_(std::make_shared<LocalStore>(settings.ResolvedStorePath())) {}

std::shared_ptr<Auth> LocalBackend::CreateAuth(const std::string& appName, const AppOptions&) {
    return std::make_shared<LocalAuth>(store_, SessionFile(settings_.ResolvedSessionFolder(), appName));
}

std::shared_ptr<Auth> LocalBackend::CreateAuth(const AppOptions&, std::unique_ptr<SessionStore> session) {
    return std::make_shared<LocalAuth>(store_, std::move(session));
}

std::shared_ptr<Firestore> LocalBackend::CreateFirestore(const AppOptions&, std::shared_ptr<Auth>) {
    return std::make_shared<LocalFirestore>(store_);
}

}  // namespace arbook
