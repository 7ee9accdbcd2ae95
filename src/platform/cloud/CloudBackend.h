#pragma once
// A cloud backend makes the authentication service and the document database of each app
// instance. `local` keeps both in one SQLite file; `rest` talks to Identity Toolkit and Firestore.

#include <memory>
#include <string>

#include "platform/cloud/Auth.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/Firestore.h"
#include "platform/cloud/SessionStore.h"

namespace arbook {

class CloudBackend {
public:
    virtual ~CloudBackend() = default;

    // The sign-in is kept in the settings' session folder under the app instance's name.
    virtual std::shared_ptr<Auth> CreateAuth(const std::string& appName, const AppOptions& options) = 0;
    // The sign-in is kept where the caller says: a server signing in many parents keeps each one's.
    virtual std::shared_ptr<Auth> CreateAuth(const AppOptions& options,
                                             std::unique_ptr<SessionStore> session) = 0;
    virtual std::shared_ptr<Firestore> CreateFirestore(const AppOptions& options, std::shared_ptr<Auth> auth) = 0;

    // Picks the backend the settings name. Throws CloudError when its store cannot be opened.
    static std::unique_ptr<CloudBackend> Create(const CloudSettings& settings);
};

}  // namespace arbook
