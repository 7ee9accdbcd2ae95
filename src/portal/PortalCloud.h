#pragma once
// The cloud as the portal uses it: the backend the settings name, one Auth per signed-in visitor
// (each keeps its sign-in in the visitor's row), and the document database each visitor reads
// with. On the local store every visitor shares one database; on REST each has its own, which
// sends that parent's token.

#include <memory>
#include <mutex>
#include <string>

#include "platform/cloud/Auth.h"
#include "platform/cloud/CloudBackend.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/Firestore.h"
#include "platform/cloud/SessionStore.h"

namespace arbook::portal {

class PortalCloud {
public:
    // Throws CloudError when the backend cannot start (a local store that cannot be opened).
    explicit PortalCloud(CloudSettings settings);
    ~PortalCloud();

    std::shared_ptr<Auth> NewAuth(std::unique_ptr<SessionStore> session);
    std::shared_ptr<Firestore> Database(const std::shared_ptr<Auth>& auth);

    const CloudSettings& settings() const { return settings_; }
    bool local() const { return settings_.backend == CloudSettings::Backend::Local; }
    // "the local store /path" or "the REST backend (project x)", for the start message.
    std::string Describe() const;

private:
    CloudSettings settings_;
    std::unique_ptr<CloudBackend> backend_;
    std::mutex mutex_;
    std::shared_ptr<Firestore> shared_;  // the local store's one database
};

}  // namespace arbook::portal
