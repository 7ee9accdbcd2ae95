#pragma once
// What a parent types to sign in, checked before it goes to the cloud, and the messages a failed
// sign-in shows: the app's sign-in screen and the parent portal give the same ones.

#include <optional>
#include <string>

namespace arbook {

struct SignInMessage {
    std::string header;  // not shown by the app's screen; a title where one is shown
    std::string message;
};

class SignInRules {
public:
    // The first problem of the typed e-mail and password, in the screen's order, or none.
    static std::optional<SignInMessage> CheckTyped(const std::string& email, const std::string& password);
    // The message for a failed sign-in's error text, or none where the screen shows nothing.
    static std::optional<SignInMessage> ForFailure(const std::string& error);
};

}  // namespace arbook
