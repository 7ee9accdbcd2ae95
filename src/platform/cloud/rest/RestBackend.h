#pragma once

#include "platform/cloud/CloudBackend.h"

namespace arbook {

// Identity Toolkit and Firestore REST, or their emulators when the settings name them.
class RestBackend : public CloudBackend {
public:
    explicit RestBackend(const CloudSettings& settings) : settings_(settings) {}

    std::shared_ptr<Auth> CreateAuth(const std::string& appName, const AppOptions& options) override;
    std::shared_ptr<Auth> CreateAuth(const AppOptions& options,
                                     std::unique_ptr<SessionStore> session) override;
    std::shared_ptr<Firestore> CreateFirestore(const AppOptions& options, std::shared_ptr<Auth> auth) override;

private:
    CloudSettings settings_;
};

}  // namespace arbook
