/*
 * Runs each routine as a task in a slot: Prepare claims the slot, Launch runs the routine to its
 * first wait, and a wait parks an entry in its queue's frame or end-of-frame list. Two engine
 * hooks walk those lists and resume what is ready; Free ends the task and recycles the slot. A
 * generation number per slot tells entries and handles of an earlier task from the current one, so
 * stale entries are skipped, not searched for.
 */
#include "platform/routines/RoutinePool.h"

#include <exception>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace arbook {

namespace {
// Waits are given in float seconds and the clock is a sum of frame times; without this slack a
// wait of exactly n frames' worth of seconds could end a frame late from rounding. 10 µs is far
// below any frame time.
constexpr double kClockSlack = 1e-5;
}  // namespace

RoutinePool::RoutinePool(Engine& engine) : engine_(engine) {
    // Component runners first, then the shared scheduler, in both steps.
    hooks_[0] = engine_.AddPhaseHook(FramePhase::Routines, [this] {
        ResumeFrame(components_);
        ResumeFrame(scheduler_);
    }, -100);
    hooks_[1] = engine_.AddPhaseHook(FramePhase::EndOfFrame, [this] {
        ResumeEndOfFrame(components_);
        ResumeEndOfFrame(scheduler_);
    }, -100);
}

RoutinePool::~RoutinePool() {
    // Hooks go first, so the engine cannot call into a pool that is being torn down.
    engine_.RemovePhaseHook(hooks_[0]);
    engine_.RemovePhaseHook(hooks_[1]);
    for (uint32_t s = 0; s < tasks_.size(); ++s)
        if (tasks_[s].live) Free(s);
}

RoutineHandle RoutinePool::Start(Routine routine, Queue queue, const Object* owner, const Component* component) {
    RoutineHandle h = Prepare(std::move(routine), queue, owner, component);
    Launch(h);
    return h;
}

void RoutinePool::Launch(RoutineHandle h) {
    if (IsRunning(h)) Resume(h.slot);
}

// Takes over the coroutine frame without running it. An empty routine or a dead owner yields an
// empty handle, and in the second case the frame is destroyed here.
RoutineHandle RoutinePool::Prepare(Routine routine, Queue queue, const Object* owner, const Component* component) {
    if (!routine.valid()) return {};
    Routine::Handle frame = routine.Release();
    if (owner && !owner->IsAlive()) {
        frame.destroy();
        return {};
    }
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(tasks_.size());
        tasks_.emplace_back();
    }
    Task& t = tasks_[slot];
    // `top` stays on the outermost frame, which Free destroys; `current` follows nested routines
    // and is what Resume continues.
    t.top = t.current = frame;
    t.live = true;
    t.stopped = t.finished = t.resuming = false;
    t.wait = RoutineWait::None;
    t.queue = queue;
    t.owner = owner ? owner->lifetime() : nullptr;
    t.ownerObject = owner;
    t.component = component;
    frame.promise().pool = this;
    frame.promise().slot = slot;
    return RoutineHandle{slot, t.generation};
}

// A stopped or finished task already reads as not running, even before its slot is freed.
bool RoutinePool::IsRunning(RoutineHandle h) const {
    if (!h || h.slot >= tasks_.size()) return false;
    const Task& t = tasks_[h.slot];
    return t.live && t.generation == h.generation && !t.stopped && !t.finished;
}

bool RoutinePool::IsRunning(RoutineHandle h, Queue queue) const {
    return IsRunning(h) && tasks_[h.slot].queue == queue;
}

uint32_t RoutinePool::GenerationOf(uint32_t slot) const { return tasks_[slot].generation; }

void RoutinePool::Stop(RoutineHandle h) {
    if (!IsRunning(h)) return;
    Task& t = tasks_[h.slot];
    // A coroutine may only be destroyed while suspended, so a routine that stops itself, even
    // through something it calls, is just flagged; Resume frees it.
    if (t.resuming) {
        t.stopped = true;  // freed when it next suspends
        return;
    }
    Free(h.slot);
}

void RoutinePool::StopQueue(Queue queue) {
    // Handles are collected first because freeing a frame can start or stop other routines. Stop
    // checks each one again.
    std::vector<RoutineHandle> victims;
    for (uint32_t s = 0; s < tasks_.size(); ++s)
        if (IsRunning({s, tasks_[s].generation}, queue)) victims.push_back({s, tasks_[s].generation});
    for (auto h : victims) Stop(h);
}

int RoutinePool::Count(Queue queue) const {
    int n = 0;
    for (uint32_t s = 0; s < tasks_.size(); ++s) n += IsRunning({s, tasks_[s].generation}, queue);
    return n;
}

void RoutinePool::Park(uint32_t slot, RoutineWait wait, float seconds) {
    Task& t = tasks_[slot];
    if (t.stopped) return;
    t.wait = wait;
    Entry e{slot, t.generation};
    Lists& lists = ListsOf(t.queue);
    if (wait == RoutineWait::EndOfFrame) {
        lists.end.push_back(e);
        return;
    }
    // Parked in frame 10, it is ready from frame 11 at the earliest, even if frame 10's pass is
    // still to come. This holds for a wait of zero seconds too.
    t.readyFrame = Time::frameCount() + 1;
    if (wait == RoutineWait::Seconds) t.deadline = Time::timeAsDouble() + static_cast<double>(seconds);
    lists.frame.push_back(e);
}

// Only the pointer is kept, so the predicate must outlive the wait.
void RoutinePool::ParkCondition(uint32_t slot, bool (*test)(void*), void* context) {
    Task& t = tasks_[slot];
    t.test = test;
    t.context = context;
    Park(slot, RoutineWait::Condition, 0);
}

void RoutinePool::ParkHandle(uint32_t slot, RoutineHandle awaited) {
    tasks_[slot].awaited = awaited;
    Park(slot, RoutineWait::Handle, 0);
}

// Logs and marks the task; the slot is freed by Resume, or by ResumeFrame when a condition threw.
void RoutinePool::Fail(uint32_t slot, const std::string& message) {
    Task& t = tasks_[slot];
    Log::Error("Exception in routine" + Describe(t) + ": " + message);
    t.stopped = true;
}

std::string RoutinePool::Describe(const Task& t) const {
    // Asked first, because the owner and component are plain pointers that must not be followed
    // once the owner is gone.
    if (OwnerGone(t) || !t.ownerObject) return {};
    if (t.component) {
        std::string who = t.component->typeName().empty() ? "component" : t.component->typeName();
        if (t.component->sceneObject()) who += " on '" + t.component->sceneObject()->name() + "'";
        return " of " + who;
    }
    return " of '" + t.ownerObject->name() + "'";
}

bool RoutinePool::Ready(Task& t, long frame, double now) {
    if (frame < t.readyFrame) return false;
    switch (t.wait) {
        // With a deadline of 2.5, a clock at 2.499995 is accepted, since the slack brings it to
        // 2.500005.
        case RoutineWait::Seconds: return now + kClockSlack >= t.deadline;
        case RoutineWait::Condition: return t.test(t.context);
        // If the awaited slot has been reused, the generation differs and the wait ends as it
        // should.
        case RoutineWait::Handle: return !IsRunning(t.awaited);
        default: return true;
    }
}

void RoutinePool::Resume(uint32_t slot) {
    // Makes Stop defer while the coroutine is on the stack.
    tasks_[slot].resuming = true;
    tasks_[slot].wait = RoutineWait::None;
    tasks_[slot].current.resume();
    // The routine may have started others; `tasks_` may have moved.
    Task& t = tasks_[slot];
    t.resuming = false;
    if (t.finished || t.stopped) Free(slot);
}

void RoutinePool::ResumeFrame(Lists& lists) {
    const long frame = Time::frameCount();
    const double now = Time::timeAsDouble();
    lists.scratch.swap(lists.frame);
    // Routines parked during this pass land in `lists.frame` and wait for the next frame.
    for (size_t i = 0; i < lists.scratch.size(); ++i) {
        const Entry e = lists.scratch[i];
        Task& t = tasks_[e.slot];
        // Drops stale entries: if slot 3 was freed at generation 5 and reused at 6, the entry {3,
        // 5} no longer matches.
        if (!t.live || t.generation != e.generation || t.stopped) continue;
        if (OwnerGone(t)) {
            Free(e.slot);
            continue;
        }
        bool ready;
        try {
            // A condition is tested outside its coroutine, so what it throws never reaches
            // unhandled_exception and has to be caught here.
            ready = Ready(t, frame, now);
        } catch (const std::exception& ex) {
            Fail(e.slot, ex.what());
            Free(e.slot);
            continue;
        } catch (...) {
            Fail(e.slot, "unknown exception");
            Free(e.slot);
            continue;
        }
        if (!ready) {
            lists.frame.push_back(e);
            continue;
        }
        Resume(e.slot);
    }
    lists.scratch.clear();
}

// There is no ready-frame check, so a routine parked earlier in this frame resumes now. One that
// parks again during the pass lands in `lists.end` for the next pass.
void RoutinePool::ResumeEndOfFrame(Lists& lists) {
    lists.scratch.swap(lists.end);
    for (size_t i = 0; i < lists.scratch.size(); ++i) {
        const Entry e = lists.scratch[i];
        Task& t = tasks_[e.slot];
        if (!t.live || t.generation != e.generation || t.stopped) continue;
        if (OwnerGone(t)) {
            Free(e.slot);
            continue;
        }
        Resume(e.slot);
    }
    lists.scratch.clear();
}

// Only the outermost frame is destroyed explicitly; nested ones go with it, as each awaiting frame
// owns its child.
void RoutinePool::Free(uint32_t slot) {
    Task& t = tasks_[slot];
    std::coroutine_handle<> top = t.top;
    t.top = t.current = {};
    t.live = false;
    t.stopped = t.finished = t.resuming = false;
    t.owner.reset();
    t.ownerObject = nullptr;
    t.component = nullptr;
    t.test = nullptr;
    t.context = nullptr;
    // Outdates the handles and entries of the ended task. Zero means no routine, so a wrap skips
    // to 1.
    if (++t.generation == 0) t.generation = 1;
    // The slot is reusable from here on, even by a routine started while the frame is being
    // destroyed, so `t` must not be used after this.
    freeSlots_.push_back(slot);
    // Last: destroying the frame runs the routine's destructors, which may start or stop others.
    if (top) top.destroy();
}

}  // namespace arbook
