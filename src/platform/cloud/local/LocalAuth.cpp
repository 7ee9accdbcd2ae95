/*
 * Signs users in against accounts in a local store and remembers the user between runs. The
 * constructor restores a saved session if its account is still usable. Sign-in and sign-up run as
 * tasks on one worker queue and answer through futures, while currentUser and SignOut act directly
 * on the caller's thread. The mutex guards the current user, which both sides touch.
 */
#include "platform/cloud/local/LocalAuth.h"

#include <exception>

#include "platform/core/Log.h"

namespace arbook {

LocalAuth::LocalAuth(std::shared_ptr<LocalStore> store, SessionFile session)
    : LocalAuth(std::move(store), std::make_unique<SessionFile>(std::move(session))) {}

// The queue drains on shutdown, so requests already posted are carried out and not dropped.
LocalAuth::LocalAuth(std::shared_ptr<LocalStore> store, std::unique_ptr<SessionStore> session)
    : store_(std::move(store)), session_(std::move(session)), queue_(std::make_unique<WorkQueue>(true)) {
    auto saved = session_->Load();
    if (!saved) return;
    std::string uid = saved->value("userId", "");
    std::string storePath = saved->value("store", "");
    // A user id only means something in the store that issued it, so a session saved for another
    // store path is ignored.
    if (uid.empty() || storePath != store_->path()) return;
    try {
        // An account removed or disabled since is signed out, as a failed token refresh would do.
        auto account = store_->FindAccountById(uid);
        // The e-mail comes from the account, not from the saved session, which may be out of date.
        if (account && !account->disabled) user_ = User{account->userId, account->email};
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
}

std::optional<User> LocalAuth::currentUser() const {
    std::lock_guard lock(mutex_);
    return user_;
}

Future<User> LocalAuth::SignInWithEmailAndPasswordAsync(const std::string& email, const std::string& password) {
    Promise<User> promise;
    auto future = promise.future();
    // Captures copies of the strings, since the caller's references may be gone when the worker
    // gets here.
    queue_->Post([this, promise, email, password] {
        try {
            auto r = store_->SignIn(email, password);
            if (r.error != AuthErrorCode::None) {
                promise.Fail(AuthError::Message(r.error));
                return;
            }
            User user{r.account.userId, r.account.email};
            // Must come before Complete, so that whoever receives the result already finds
            // currentUser set.
            SignedIn(user);
            promise.Complete(user);
        } catch (const std::exception& e) {
            promise.Fail(e.what());
        }
    });
    return future;
}

Future<User> LocalAuth::CreateUserWithEmailAndPasswordAsync(const std::string& email,
                                                            const std::string& password) {
    Promise<User> promise;
    auto future = promise.future();
    queue_->Post([this, promise, email, password] {
        // The service's answers, in its order: the e-mail's form, then the password, then the
        // account taken (checked again after a refused insert: another sign-up may have won).
        if (!LocalStore::IsWellFormedEmail(email))
            return promise.Fail(AuthError::Message(AuthErrorCode::InvalidEmail));
        // size() counts bytes, so a non-ASCII character counts more than once in UTF-8.
        if (password.size() < LocalStore::kMinPasswordLength)
            return promise.Fail(AuthError::Message(AuthErrorCode::WeakPassword));
        try {
            if (store_->FindAccount(email))
                return promise.Fail(AuthError::Message(AuthErrorCode::EmailAlreadyInUse));
            std::string uid;
            try {
                uid = store_->AddAccount(email, password);
            } catch (const std::exception&) {
                if (store_->FindAccount(email))
                    return promise.Fail(AuthError::Message(AuthErrorCode::EmailAlreadyInUse));
                // Any other reason for the refused insert goes to the outer catch, which fails the
                // promise with its message.
                throw;
            }
            auto account = store_->FindAccountById(uid);
            // Uses the e-mail as the store holds it, or the text given if the account is not
            // found.
            User user{uid, account ? account->email : email};
            SignedIn(user);
            promise.Complete(user);
        } catch (const std::exception& e) {
            promise.Fail(e.what());
        }
    });
    return future;
}

void LocalAuth::SignedIn(const User& user) {
    // Saved before taking the lock, so currentUser does not wait for the write. The result is not
    // checked: if saving fails, the user is still signed in for this run.
    session_->Save({{"store", store_->path()}, {"userId", user.userId}, {"email", user.email}});
    std::lock_guard lock(mutex_);
    user_ = user;
}

void LocalAuth::SignOut() {
    std::lock_guard lock(mutex_);
    user_.reset();
    session_->Clear();
}

}  // namespace arbook
