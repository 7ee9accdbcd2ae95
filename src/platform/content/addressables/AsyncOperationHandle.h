#pragma once
// The handle of an addressable load: valid until released, with progress, completion, the
// result and a completion callback delivered on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace arbook {

class Scene;
class SceneObject;

enum class AsyncOperationStatus { None, Succeeded, Failed };

struct AddressableOperation {
    std::string address;
    float percent = 0.0f;
    bool done = false;
    AsyncOperationStatus status = AsyncOperationStatus::None;
    std::string error;
    std::shared_ptr<Object> asset;  // asset loads
    Ref<Scene> scene;               // scene loads
    Ref<SceneObject> instance;      // instantiations
    std::vector<std::function<void()>> completed;
    bool released = false;
};

class AsyncOperationHandle {
public:
    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(std::shared_ptr<AddressableOperation> op) : op_(std::move(op)) {}

    // False for an empty handle and once released.
    bool IsValid() const { return op_ && !op_->released; }
    bool IsDone() const { return op_ && op_->done; }
    float PercentComplete() const { return op_ ? op_->percent : 0.0f; }
    AsyncOperationStatus Status() const { return op_ ? op_->status : AsyncOperationStatus::None; }
    const std::string& address() const;
    const std::string& error() const;
    // The loaded asset (asset loads), or null.
    template <class T>
    std::shared_ptr<T> Result() const {
        return op_ ? std::dynamic_pointer_cast<T>(op_->asset) : nullptr;
    }
    // The loaded scene (scene loads), or null once it is gone.
    Scene* SceneResult() const { return op_ ? op_->scene.get() : nullptr; }
    // The instance an instantiation built, or null once it is gone.
    SceneObject* InstanceResult() const { return op_ ? op_->instance.get() : nullptr; }
    // Runs on the main thread when the load is done; at once when it already is.
    void OnCompleted(std::function<void()> fn) const;

    const std::shared_ptr<AddressableOperation>& operation() const { return op_; }
    bool operator==(const AsyncOperationHandle& o) const { return op_ == o.op_; }

private:
    std::shared_ptr<AddressableOperation> op_;
};

}  // namespace arbook
