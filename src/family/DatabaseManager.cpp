/*
 * Opens the named cloud app once and shares its auth and database handles as static state.
 */
#include "family/DatabaseManager.h"

#include "platform/cloud/CloudApp.h"
#include "platform/cloud/CloudSettings.h"

namespace arbook {

void DatabaseManager::Initialize() {
    if (initialized) return;
    // Set before the attempt, so a failed creation is not retried until Reset.
    initialized = true;
    const AppOptions options = CloudSettings::current().options;
    CloudApp* app = CloudApp::Create(options, kInstanceName);
    if (!app) return;
    auth = app->auth();
    db = app->firestore();
}

void DatabaseManager::Reset() {
    initialized = false;
    db.reset();
    auth.reset();
}

}  // namespace arbook
