/*
 * Gives each object a process-wide unique id and a shared lifetime token that can outlive it, so a
 * Ref can detect and name a dead object.
 */
#include "platform/core/Object.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace arbook {

namespace {
std::atomic<int64_t> nextInstanceId{1};
}

void FailUseAfterDestroy(const std::string& name) {
    std::fprintf(stderr, "use after destroy: %s\n", name.c_str());
    std::abort();
}

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(nextInstanceId++), token_(std::make_shared<LifetimeToken>()) {}

Object::~Object() {
    token_->alive = false;
    token_->lastName = name_;
}

}  // namespace arbook
