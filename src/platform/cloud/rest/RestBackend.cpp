/*
 * Builds the REST sign-in and database objects from one stored set of settings. The CreateAuth
 * that takes an app name warns about empty settings and emulator hosts and keeps its session in a
 * file; the other uses the session store it is given and logs nothing. The database gets id tokens
 * through a callback into the sign-in object, so a token is asked for when a request is sent and
 * not when the database is made.
 */
#include "platform/cloud/rest/RestBackend.h"

#include "platform/cloud/rest/RestAuth.h"
#include "platform/cloud/rest/RestFirestore.h"
#include "platform/core/Log.h"

namespace arbook {

std::shared_ptr<Auth> RestBackend::CreateAuth(const std::string& appName, const AppOptions& options) {
    // Said once here: otherwise every request would fail later with a less helpful message.
    if (options.apiKey.empty()) Log::Warning("Cloud app \"" + appName + "\": the ApiKey setting is empty");
    if (options.projectId.empty()) Log::Warning("Cloud app \"" + appName + "\": the ProjectId setting is empty");
    // Said whenever it is so: an emulator left set would keep a real parent's data off the service.
    if (!settings_.authEmulatorHost.empty())
        Log::Warning("Cloud app \"" + appName + "\": signing in with the Auth emulator at " +
                     settings_.authEmulatorHost + " (plain HTTP), not the real service");
    if (!settings_.firestoreEmulatorHost.empty())
        Log::Warning("Cloud app \"" + appName + "\": using the Firestore emulator at " +
                     settings_.firestoreEmulatorHost + " (plain HTTP), not the real service");
    return std::make_shared<RestAuth>(settings_, options, SessionFile(settings_.ResolvedSessionFolder(), appName));
}

std::shared_ptr<Auth> RestBackend::CreateAuth(const AppOptions& options,
                                              std::unique_ptr<SessionStore> session) {
    return std::make_shared<RestAuth>(settings_, options, std::move(session));
}

std::shared_ptr<Firestore> RestBackend::CreateFirestore(const AppOptions& options, std::shared_ptr<Auth> auth) {
    // Held weakly, so the database does not keep the sign-in alive. If the cast fails or the
    // sign-in has gone, the callback answers with neither token nor error, and Call then sends the
    // request without an Authorization header.
    std::weak_ptr<RestAuth> restAuth = std::dynamic_pointer_cast<RestAuth>(auth);
    return std::make_shared<RestFirestore>(settings_, options,
                                           [restAuth](bool forceRefresh) -> IdTokenResult {
                                               auto a = restAuth.lock();
                                               return a ? a->IdToken(forceRefresh) : IdTokenResult{};
                                           });
}

}  // namespace arbook
