/*
 * Translates in two steps: a service message becomes an error code, and a code becomes the text
 * shown for it. Both steps have a general internal error as their fallback, so an unfamiliar
 * failure still yields a usable text.
 */
#include "platform/cloud/AuthError.h"

namespace arbook {

std::string AuthError::Message(AuthErrorCode code) {
    switch (code) {
        case AuthErrorCode::None: return {};
        case AuthErrorCode::UserNotFound:
            return "There is no user record corresponding to this identifier. The user may have been deleted.";
        case AuthErrorCode::WrongPassword: return "The password is invalid or the user does not have a password.";
        case AuthErrorCode::UserDisabled: return "The user account has been disabled by an administrator.";
        case AuthErrorCode::TooManyRequests:
            return "We have blocked all requests from this device due to unusual activity. Try again later.";
        case AuthErrorCode::InvalidEmail: return "The email address is badly formatted.";
        case AuthErrorCode::EmailAlreadyInUse:
            return "The email address is already in use by another account.";
        case AuthErrorCode::WeakPassword:
            return "The given password is invalid.";
        case AuthErrorCode::NetworkRequestFailed:
            return "A network error (such as timeout, interrupted connection or unreachable host) has occurred.";
        // A rejected credential shares the general text, so the message doesn't tell whether the
        // address or the password was wrong.
        case AuthErrorCode::InvalidCredential:
        case AuthErrorCode::Internal: return "An internal error has occurred.";
    }
    // Reached only by a value outside the enumerators.
    return "An internal error has occurred.";
}

AuthErrorCode AuthError::FromServiceCode(std::string_view message) {
    // Only the part before the first space is compared: "WEAK_PASSWORD : detail" gives
    // "WEAK_PASSWORD". Without a space, find returns npos and the whole message is used.
    std::string_view code = message.substr(0, message.find(' '));
    if (code == "EMAIL_NOT_FOUND") return AuthErrorCode::UserNotFound;
    if (code == "INVALID_PASSWORD") return AuthErrorCode::WrongPassword;
    if (code == "USER_DISABLED") return AuthErrorCode::UserDisabled;
    if (code == "TOO_MANY_ATTEMPTS_TRY_LATER") return AuthErrorCode::TooManyRequests;
    if (code == "INVALID_EMAIL") return AuthErrorCode::InvalidEmail;
    if (code == "INVALID_LOGIN_CREDENTIALS") return AuthErrorCode::InvalidCredential;
    if (code == "EMAIL_EXISTS") return AuthErrorCode::EmailAlreadyInUse;
    if (code == "WEAK_PASSWORD") return AuthErrorCode::WeakPassword;
    // An empty message also ends here. NetworkRequestFailed is never returned, as no service code
    // maps to it.
    return AuthErrorCode::Internal;
}

}  // namespace arbook
