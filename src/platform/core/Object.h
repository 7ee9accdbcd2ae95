#pragma once
// Base of scene objects, components and assets, and the handle that knows when its object is gone.

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace arbook {

// Shared between an object and every Ref to it; the object clears `alive` when it is destroyed.
struct LifetimeToken {
    bool alive = true;
    bool destroyPending = false;  // Destroy() was called; the object goes at the end of the frame
    std::string lastName;         // the object's name when it died, for "use after destroy"
};

[[noreturn]] void FailUseAfterDestroy(const std::string& name);

class Object {
public:
    explicit Object(std::string name = {});
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    int64_t instanceId() const { return instanceId_; }
    const std::shared_ptr<LifetimeToken>& lifetime() const { return token_; }
    bool IsAlive() const { return token_->alive; }

    // Destroy() of an object that is not part of a scene (an asset made at run time): the asset
    // releases what it holds and counts as destroyed from then on. Its owner still frees it.
    virtual void DestroyAsset() { MarkDestroyed(); }

protected:
    void MarkDestroyed() {
        token_->alive = false;
        token_->lastName = name_;
    }

private:
    std::string name_;
    int64_t instanceId_;
    std::shared_ptr<LifetimeToken> token_;
};

// A handle to an Object that becomes false once the object is destroyed: "a destroyed instance
// counts as absent" holds by construction. The only way to keep a pointer across calls.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object), token_(object ? object->lifetime() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.get()), token_(other.get() ? other.token() : nullptr) {}

    explicit operator bool() const { return token_ && token_->alive; }
    // Null when destroyed.
    T* get() const { return (token_ && token_->alive) ? ptr_ : nullptr; }
    T* operator->() const {
        if (!(token_ && token_->alive)) FailUseAfterDestroy(token_ ? DescribeStale() : "null reference");
        return ptr_;
    }
    T& operator*() const { return *operator->(); }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }
    const std::shared_ptr<LifetimeToken>& token() const { return token_; }
    // Identity of the referenced object even after it is gone (for maps keyed by object).
    const void* address() const { return ptr_; }

private:
    std::string DescribeStale() const { return token_->lastName.empty() ? "object" : token_->lastName; }
    T* ptr_ = nullptr;
    std::shared_ptr<LifetimeToken> token_;
};

template <class T, class U>
T* Cast(U* object) {
    return dynamic_cast<T*>(object);
}

}  // namespace arbook
