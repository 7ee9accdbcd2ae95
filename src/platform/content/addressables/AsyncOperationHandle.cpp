/*
 * Reads through an empty handle fall back to one shared empty string, while completion callbacks
 * run at once or wait in the operation until it finishes.
 */
#include "platform/content/addressables/AsyncOperationHandle.h"

namespace arbook {

namespace {
const std::string kEmpty;
}

const std::string& AsyncOperationHandle::address() const { return op_ ? op_->address : kEmpty; }
const std::string& AsyncOperationHandle::error() const { return op_ ? op_->error : kEmpty; }

void AsyncOperationHandle::OnCompleted(std::function<void()> fn) const {
    if (!op_ || !fn) return;
    if (op_->done)
        fn();
    else
        op_->completed.push_back(std::move(fn));
}

}  // namespace arbook
