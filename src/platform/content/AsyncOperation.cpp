/*
 * Ends an operation once and tells its listeners, running late ones immediately.
 */
#include "platform/content/AsyncOperation.h"

#include "platform/core/Engine.h"

namespace arbook {

void AsyncOperation::AddCompletedListener(std::function<void(AsyncOperation&)> fn) {
    if (isDone_) {
        Engine::Guard("async operation completion", nullptr, [&] { fn(*this); });
        return;
    }
    completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete(std::string error) {
    if (isDone_) return;
    error_ = std::move(error);
    isDone_ = true;
    progress_ = 1.0f;
    // Taken out with isDone_ already set, so a listener added by a running one runs at once and
    // leaves this list alone.
    auto fns = std::move(completed_);
    completed_.clear();
    for (auto& fn : fns) Engine::Guard("async operation completion", nullptr, [&] { fn(*this); });
}

}  // namespace arbook
