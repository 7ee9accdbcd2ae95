/*
 * Keeps the handles of the routines started for one component, while the shared pool stores and
 * resumes the routines themselves. A start records the handle and then launches it; stops and
 * queries go through that list, so a component reaches only its own routines. The free functions
 * at the end do the same from a component pointer, which may be null.
 */
#include "platform/routines/RoutineRunner.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/RoutinePool.h"

namespace arbook {

namespace {
// Null without an engine or a pool, so stops and queries, the destructor's included, then do
// nothing.
RoutinePool* PoolIfAny() {
    Engine* e = Engine::Current();
    return e ? e->FindService<RoutinePool>() : nullptr;
}
}  // namespace

RoutineRunner::~RoutineRunner() { StopAll(); }

RoutineHandle RoutineRunner::Start(Routine routine) {
    if (!owner_.isActiveAndEnabled()) {
        std::string name = owner_.sceneObject() ? owner_.sceneObject()->name() : owner_.name();
        Log::Warning("Routine couldn't be started because '" + name + "' is not active and enabled");
        return {};
    }
    RoutinePool& pool = RoutinePool::Of(Engine::Get());
    // Ended handles are dropped only here and by the stops, so between starts the list may hold
    // some; count() therefore asks the pool about each.
    std::erase_if(handles_, [&](RoutineHandle h) { return !pool.IsRunning(h); });
    // Known before it runs, so a stop or a disable during its first step reaches it.
    RoutineHandle h = pool.Prepare(std::move(routine), RoutinePool::Queue::Component, &owner_, &owner_);
    if (h) handles_.push_back(h);
    pool.Launch(h);
    // The runner itself is not touched after Launch, since the first step may already have
    // disabled or destroyed the component.
    return h;
}

bool RoutineRunner::Owns(RoutineHandle handle) const {
    return std::find(handles_.begin(), handles_.end(), handle) != handles_.end();
}

void RoutineRunner::Stop(RoutineHandle handle) {
    if (!handle || !Owns(handle)) return;
    if (auto* pool = PoolIfAny()) pool->Stop(handle);
    std::erase(handles_, handle);
}

void RoutineRunner::StopAll() {
    // The list is taken out first, so a call back into this runner while routines are being
    // stopped cannot disturb the loop.
    auto handles = std::move(handles_);
    handles_.clear();
    if (auto* pool = PoolIfAny())
        for (auto h : handles) pool->Stop(h);
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    auto* pool = PoolIfAny();
    return pool && Owns(handle) && pool->IsRunning(handle);
}

int RoutineRunner::count() const {
    auto* pool = PoolIfAny();
    if (!pool) return 0;
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [&](auto h) { return pool->IsRunning(h); }));
}

RoutineHandle StartRoutine(Component* owner, Routine routine) {
    if (!owner) return {};
    return owner->Extension<RoutineRunner>().Start(std::move(routine));
}

void StopRoutine(Component* owner, RoutineHandle handle) {
    if (auto* r = owner ? owner->FindExtension<RoutineRunner>() : nullptr) r->Stop(handle);
}

void StopAllRoutines(Component* owner) {
    if (auto* r = owner ? owner->FindExtension<RoutineRunner>() : nullptr) r->StopAll();
}

bool IsRoutineRunning(Component* owner, RoutineHandle handle) {
    auto* r = owner ? owner->FindExtension<RoutineRunner>() : nullptr;
    return r && r->IsRunning(handle);
}

}  // namespace arbook
