#pragma once
// Sign-in failures: the service's error codes and the texts the phone SDKs give for them.

#include <string>
#include <string_view>

namespace arbook {

enum class AuthErrorCode {
    None,
    UserNotFound,       // EMAIL_NOT_FOUND
    WrongPassword,      // INVALID_PASSWORD
    UserDisabled,       // USER_DISABLED
    TooManyRequests,    // TOO_MANY_ATTEMPTS_TRY_LATER
    InvalidEmail,       // INVALID_EMAIL
    InvalidCredential,  // INVALID_LOGIN_CREDENTIALS (e-mail enumeration protection on)
    EmailAlreadyInUse,  // EMAIL_EXISTS (sign-up)
    WeakPassword,       // WEAK_PASSWORD (sign-up)
    NetworkRequestFailed,
    Internal,
};

class AuthError {
public:
    static std::string Message(AuthErrorCode code);
    // The code of a service error message; the service may append " : detail" to the code.
    static AuthErrorCode FromServiceCode(std::string_view message);
};

}  // namespace arbook
