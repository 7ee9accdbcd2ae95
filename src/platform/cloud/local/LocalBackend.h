/*
 * Builds sign-in and document services around one shared store, with the session kept either in a
 * resolved folder or in a session store the caller hands over.
 */
#pragma once

#include <memory>

#include "platform/cloud/CloudBackend.h"
#include "platform/cloud/local/LocalStore.h"

namespace arbook {

// Every app instance of the run shares the one store file.
class LocalBackend : public CloudBackend {
public:
    explicit LocalBackend(const CloudSettings& settings);

    std::shared_ptr<Auth> CreateAuth(const std::string& appName, const AppOptions& options) override;
    std::shared_ptr<Auth> CreateAuth(const AppOptions& options,
                                     std::unique_ptr<SessionStore> session) override;
    std::shared_ptr<Firestore> CreateFirestore(const AppOptions& options, std::shared_ptr<Auth> auth) override;

    const std::shared_ptr<LocalStore>& store() const { return store_; }

private:
    CloudSettings settings_;
    // Services hold their own reference, so the store can outlive this backend.
    std::shared_ptr<LocalStore> store_;
};

}  // namespace arbook
