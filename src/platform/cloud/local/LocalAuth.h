#pragma once
// Sign-in against the accounts of the local store; the signed-in user is kept in a session file.

#include <memory>
#include <mutex>

#include "platform/cloud/Auth.h"
#include "platform/cloud/SessionFile.h"
#include "platform/cloud/WorkQueue.h"
#include "platform/cloud/local/LocalStore.h"

namespace arbook {

class LocalAuth : public Auth, public std::enable_shared_from_this<LocalAuth> {
public:
    LocalAuth(std::shared_ptr<LocalStore> store, SessionFile session);
    LocalAuth(std::shared_ptr<LocalStore> store, std::unique_ptr<SessionStore> session);

    std::optional<User> currentUser() const override;
    Future<User> SignInWithEmailAndPasswordAsync(const std::string& email, const std::string& password) override;
    Future<User> CreateUserWithEmailAndPasswordAsync(const std::string& email,
                                                     const std::string& password) override;
    void SignOut() override;

private:
    void SignedIn(const User& user);

    std::shared_ptr<LocalStore> store_;
    std::unique_ptr<SessionStore> session_;
    mutable std::mutex mutex_;
    std::optional<User> user_;
    std::unique_ptr<WorkQueue> queue_;  // last: joined before the members it uses go
};

}  // namespace arbook
