#pragma once
// Named cloud app instances, each with its authentication service and document database.
// Instances live until DestroyAll (the end of the process, or a test).

#include <memory>
#include <string>

#include "platform/cloud/Auth.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/Firestore.h"

namespace arbook {

class CloudBackend;

class CloudApp {
public:
    static constexpr const char* kDefaultName = "[DEFAULT]";

    // Made with the backend of CloudSettings::current(). Creating a name that exists returns
    // the existing instance (with a warning when the options differ). Null when the backend
    // cannot start (the error is logged).
    static CloudApp* Create(const AppOptions& options, const std::string& name);
    // The default instance, from the current settings' options.
    static CloudApp* Create();
    static CloudApp* GetInstance(const std::string& name = kDefaultName);
    // Drops every instance and the backend; pending requests end (local ones first finish).
    static void DestroyAll();

    const std::string& name() const { return name_; }
    const AppOptions& options() const { return options_; }
    std::shared_ptr<Auth> auth() const { return auth_; }
    std::shared_ptr<Firestore> firestore() const { return firestore_; }

    CloudApp(std::string name, AppOptions options, std::shared_ptr<Auth> auth, std::shared_ptr<Firestore> firestore);

private:
    std::string name_;
    AppOptions options_;
    std::shared_ptr<Auth> auth_;
    std::shared_ptr<Firestore> firestore_;
};

}  // namespace arbook
