#pragma once
// The result of an asynchronous cloud operation. Backends settle it from any thread; every
// continuation runs on the main thread, in the Completions phase of a frame (Engine::PostToMainThread).
// A Promise that is dropped without being settled cancels its Future, so work that never ran
// (a backend shut down with requests queued) is reported as cancelled, never left pending.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Engine.h"

namespace arbook {

enum class FutureStatus { Pending, Completed, Failed, Cancelled };

template <class T> class Promise;

template <class T>
class Future {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using Continuation = std::function<void(const Future<T>&)>;

    Future() = default;  // an invalid future: status Cancelled

    FutureStatus status() const {
        if (!state_) return FutureStatus::Cancelled;
        // Without the lock: a frame that polls a pending future never holds up the thread that
        // settles it. Acquire pairs with the release in Settle, so value and error are written.
        return state_->status.load(std::memory_order_acquire);
    }
    bool isPending() const { return status() == FutureStatus::Pending; }
    bool isCompleted() const { return status() == FutureStatus::Completed; }
    bool isFailed() const { return status() == FutureStatus::Failed; }
    bool isCancelled() const { return status() == FutureStatus::Cancelled; }

    // The error text of a failed future (the service's message); empty otherwise.
    std::string error() const {
        if (!state_) return {};
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }

    // The value of a completed future. Read it in a continuation or after isCompleted().
    const Value& result() const {
        static const Value empty{};
        if (!state_) return empty;
        std::lock_guard lock(state_->mutex);
        return state_->value ? *state_->value : empty;
    }

    // Blocks until the future settles or `seconds` pass; true when it has settled. For threads
    // that are not the main thread (a server's request handlers): continuations need frames.
    bool Wait(double seconds) const {
        if (!state_) return true;
        std::unique_lock lock(state_->mutex);
        return state_->settled.wait_for(lock, std::chrono::duration<double>(seconds),
                                        [&] { return state_->status != FutureStatus::Pending; });
    }

    // Runs `fn` on the main thread once the future settles (in the next frame if it already has).
    void ContinueWithOnMainThread(Continuation fn) const {
        if (!state_) {
            Future self = *this;
            Engine::PostToMainThread([self, fn = std::move(fn)] { fn(self); });
            return;
        }
        std::unique_lock lock(state_->mutex);
        if (state_->status == FutureStatus::Pending) {
            state_->continuations.push_back(std::move(fn));
            return;
        }
        lock.unlock();
        Future self = *this;
        Engine::PostToMainThread([self, fn = std::move(fn)] { fn(self); });
    }

private:
    friend class Promise<T>;
    struct State {
        std::mutex mutex;
        std::atomic<FutureStatus> status{FutureStatus::Pending};  // written under the mutex
        std::optional<Value> value;
        std::string error;
        std::vector<Continuation> continuations;
        std::condition_variable settled;
    };
    explicit Future(std::shared_ptr<State> s) : state_(std::move(s)) {}

    std::shared_ptr<State> state_;
};

template <class T>
class Promise {
public:
    using Value = typename Future<T>::Value;

    Promise() : owner_(std::make_shared<Owner>()) {}

    Future<T> future() const { return Future<T>(owner_->state); }

    template <class U = T>
        requires(!std::is_void_v<U>)
    void Complete(U value) const {
        owner_->Settle(FutureStatus::Completed, std::move(value), {});
    }
    template <class U = T>
        requires std::is_void_v<U>
    void Complete() const {
        owner_->Settle(FutureStatus::Completed, std::monostate{}, {});
    }
    void Fail(std::string error) const { owner_->Settle(FutureStatus::Failed, std::nullopt, std::move(error)); }
    void Cancel() const { owner_->Settle(FutureStatus::Cancelled, std::nullopt, {}); }

private:
    using State = typename Future<T>::State;
    struct Owner {
        std::shared_ptr<State> state = std::make_shared<State>();
        ~Owner() { Settle(FutureStatus::Cancelled, std::nullopt, {}); }
        void Settle(FutureStatus status, std::optional<Value> value, std::string error) {
            std::vector<typename Future<T>::Continuation> run;
            {
                std::lock_guard lock(state->mutex);
                if (state->status != FutureStatus::Pending) return;
                state->value = std::move(value);
                state->error = std::move(error);
                state->status.store(status, std::memory_order_release);
                run.swap(state->continuations);
            }
            state->settled.notify_all();
            if (run.empty()) return;
            Future<T> f(state);
            Engine::PostToMainThread([f, run = std::move(run)] {
                for (auto& fn : run) fn(f);
            });
        }
    };
    std::shared_ptr<Owner> owner_;
};

}  // namespace arbook
