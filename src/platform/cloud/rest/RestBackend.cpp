#include "platform/cloud/rest/RestBackend.h"

#include "platform/cloud/rest/RestAuth.h"
#include "platform/cloud/rest/RestFirestore.h"

namespace arbook {

std::shared_ptr<Auth> RestBackend::CreateAuth(const std::string& appName, const AppOptions& options) {
    return std::make_shared<RestAuth>(settings_, options, SessionFile(settings_.ResolvedSessionFolder(), appName));
}

std::shared_ptr<Firestore> RestBackend::CreateFirestore(const AppOptions& options, std::shared_ptr<Auth> auth) {
    std::weak_ptr<RestAuth> restAuth = std::dynamic_pointer_cast<RestAuth>(auth);
    return std::make_shared<RestFirestore>(settings_, options, [restAuth]() -> IdTokenResult {
        auto a = restAuth.lock();
        return a ? a->IdToken() : IdTokenResult{};
    });
}

}  // namespace arbook
