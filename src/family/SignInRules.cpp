/*
 * Turns typed sign-in details and service error texts into messages for the parent. The checks run
 * in order and stop at the first problem, so one message comes back at a time.
 */
#include "family/SignInRules.h"

namespace arbook {

namespace {

// Matched as a fragment, so the service may put other words around it, but the wording and letter
// case must agree exactly.
constexpr const char* kNoAccount = "There is no user record corresponding to this identifier";
constexpr const char* kWrongPassword = "password is invalid";
constexpr const char* kPasswordRule = "Please enter a password that is at least 8 characters.";

}  // namespace

std::optional<SignInMessage> SignInRules::CheckTyped(const std::string& email, const std::string& password) {
    if (email.empty()) return SignInMessage{"Missing email", "Please enter a valid email."};
    // Either character passes: the service judges the rest.
    if (email.find('@') == std::string::npos && email.find('.') == std::string::npos)
        return SignInMessage{"Email format not valid", "Please verify your email address"};
    if (password.empty()) return SignInMessage{"Missing password", kPasswordRule};
    // Seven characters such as "abcdefg" are refused; "abcdefgh" passes.
    if (password.size() <= 7) return SignInMessage{"Password length", kPasswordRule};
    return std::nullopt;
}

std::optional<SignInMessage> SignInRules::ForFailure(const std::string& error) {
    if (error.find(kNoAccount) != std::string::npos)
        return SignInMessage{
            "Account not found.",
            "We were unable to locate the account, please verify your information or create your "
            "account in the parent portal."};
    if (error.find(kWrongPassword) != std::string::npos)
        return SignInMessage{"Wrong password", "The password is incorrect."};
    // No result tells the caller that the error text matched neither known failure.
    return std::nullopt;
}

}  // namespace arbook
