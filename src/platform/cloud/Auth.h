#pragma once
// The authentication service of one cloud app instance.

#include <optional>
#include <string>

#include "platform/cloud/Future.h"

namespace arbook {

struct User {
    std::string userId;
    std::string email;
};

class Auth {
public:
    virtual ~Auth() = default;

    // The signed-in user, or none. A sign-in persists across restarts of the app until SignOut.
    virtual std::optional<User> currentUser() const = 0;

    // Completes with the user, or fails with the phone SDK's text for the service's error code.
    // A failure leaves the current user as it was.
    virtual Future<User> SignInWithEmailAndPasswordAsync(const std::string& email, const std::string& password) = 0;

    // Creates the account and signs it in; fails as sign-in does (EmailAlreadyInUse, WeakPassword,
    // InvalidEmail), leaving the current user as it was.
    virtual Future<User> CreateUserWithEmailAndPasswordAsync(const std::string& email,
                                                             const std::string& password) = 0;

    virtual void SignOut() = 0;
};

}  // namespace arbook
