#pragma once
// The contract of everything the gaze can select: hover while the gaze rests on it, end hover
// when it leaves, click when the reticle's fill completes.

#include <memory>

#include "platform/core/Object.h"

namespace arbook {

class IGazeInteraction {
public:
    virtual ~IGazeInteraction() = default;

    // While true the reticle starts no fill on the item (it is busy with what its click started).
    virtual bool IsTriggered() const = 0;
    virtual void set_IsTriggered(bool value) = 0;
    // Set during an item's click cool-down; neither the reticle nor the ray consults it.
    virtual bool IsDisabled() const = 0;
    virtual void set_IsDisabled(bool value) = 0;
    // Called on every frame of a hover.
    virtual void Hovering() = 0;
    virtual void EndHovering() = 0;
    virtual void Clicked() = 0;
};

// A gaze item kept across frames: reads as null once the object implementing it is destroyed.
class GazeRef {
public:
    GazeRef() = default;
    GazeRef(std::nullptr_t) {}
    GazeRef(IGazeInteraction* item) : item_(item) {
        if (auto* object = dynamic_cast<Object*>(item)) token_ = object->lifetime();
    }

    IGazeInteraction* get() const { return item_ && (!token_ || token_->alive) ? item_ : nullptr; }
    IGazeInteraction* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const GazeRef& other) const { return get() == other.get(); }
    bool operator==(const IGazeInteraction* other) const { return get() == other; }
    void reset() {
        item_ = nullptr;
        token_.reset();
    }

private:
    IGazeInteraction* item_ = nullptr;
    std::shared_ptr<LifetimeToken> token_;
};

}  // namespace arbook
