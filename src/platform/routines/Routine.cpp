/*
 * Ties a coroutine's suspension points to the pool that runs it, which finds the task by the slot
 * kept in the promise. A nested routine borrows its parent's pool and slot, so the pool sees one
 * task whose current frame moves to the child and back.
 */
#include "platform/routines/Routine.h"

#include <exception>
#include <string>

#include "platform/routines/RoutinePool.h"

namespace arbook {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // A stopped or failed routine does not hand control back to the routine awaiting it.
    if (p.parent && p.pool->IsRunning(RoutineHandle{p.slot, p.pool->GenerationOf(p.slot)})) {
        // Must precede the transfer, or the pool's next resume would go to the finished child.
        p.pool->SetCurrent(p.slot, p.parent);
        return p.parent;
    }
    p.pool->Finish(p.slot);
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string message = "unknown exception";
    try {
        // Rethrowing gives access to the active exception's text.
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    pool->Fail(slot, message);
}

void Routine::Park::await_suspend(std::coroutine_handle<>) const noexcept {
    promise->pool->Park(promise->slot, wait, seconds);
}

void Routine::ParkCondition(promise_type* p, bool (*test)(void*), void* context) noexcept {
    p->pool->ParkCondition(p->slot, test, context);
}

// An empty handle or an ended routine does not suspend the awaiter.
bool Routine::AwaitHandle::await_ready() const noexcept { return !promise->pool->IsRunning(awaited); }

void Routine::AwaitHandle::await_suspend(std::coroutine_handle<>) const noexcept {
    promise->pool->ParkHandle(promise->slot, awaited);
}

std::coroutine_handle<> Routine::Nested::await_suspend(Handle parent) noexcept {
    promise_type& c = child.promise();
    c.pool = promise->pool;
    c.slot = promise->slot;
    c.parent = parent;
    promise->pool->SetCurrent(promise->slot, child);
    return child;
}

}  // namespace arbook
