#pragma once
// The connection to the family's cloud project: a second, named cloud app instance whose options
// (ApiKey, AppId, ProjectId) are settings of the book or of the environment (CloudSettings).

#include <memory>

#include "platform/cloud/Auth.h"
#include "platform/cloud/Firestore.h"

namespace arbook {

class DatabaseManager {
public:
    static constexpr const char* kInstanceName = "Secondary";

    static inline bool initialized = false;
    // Null when the cloud backend could not start (the cloud layer logs why).
    static inline std::shared_ptr<Firestore> db;
    static inline std::shared_ptr<Auth> auth;

    // Creates the secondary app once; later calls do nothing.
    static void Initialize();
    // Forgets the handles (a restart of the app, for tests); the app instances stay with CloudApp.
    static void Reset();
};

}  // namespace arbook
