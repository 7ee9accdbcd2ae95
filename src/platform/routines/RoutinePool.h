#pragma once
// Storage and resumption of every routine of an engine: those of component runners and those of
// the shared scheduler. Each wait kind is resumed at its step of the frame; component runners'
// routines go before the scheduler's. Routines are held by slot with a generation, so a handle
// to an ended routine never reaches a reused slot.

#include <coroutine>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Component;

class RoutinePool : public EngineService {
public:
    enum class Queue : uint8_t { Component, Scheduler };

    explicit RoutinePool(Engine& engine);
    ~RoutinePool() override;

    static RoutinePool& Of(Engine& engine) { return engine.Service<RoutinePool>(); }

    // Runs `routine` at once up to its first wait. `owner` (may be null) ends it at its next
    // resume once destroyed; `component` names the runner it belongs to, for messages.
    RoutineHandle Start(Routine routine, Queue queue, const Object* owner, const Component* component);
    // Start in two halves, for a runner that must know the handle before the routine runs.
    RoutineHandle Prepare(Routine routine, Queue queue, const Object* owner, const Component* component);
    void Launch(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    bool IsRunning(RoutineHandle handle, Queue queue) const;
    uint32_t GenerationOf(uint32_t slot) const;
    // Ends the routine without resuming it. Safe from inside any routine, itself included: a
    // routine that is running when stopped ends at its next wait.
    void Stop(RoutineHandle handle);
    void StopQueue(Queue queue);
    int Count(Queue queue) const;

    // Called by the waits of a running routine.
    void Park(uint32_t slot, RoutineWait wait, float seconds);
    void ParkCondition(uint32_t slot, bool (*test)(void*), void* context);
    void ParkHandle(uint32_t slot, RoutineHandle awaited);
    void SetCurrent(uint32_t slot, std::coroutine_handle<> frame) { tasks_[slot].current = frame; }
    void Finish(uint32_t slot) { tasks_[slot].finished = true; }
    void Fail(uint32_t slot, const std::string& message);

private:
    struct Task {
        std::coroutine_handle<> top;      // owned frame of the started routine
        std::coroutine_handle<> current;  // innermost frame, the one to resume
        uint32_t generation = 1;
        RoutineWait wait = RoutineWait::None;
        Queue queue = Queue::Scheduler;
        bool live = false;
        bool resuming = false;
        bool stopped = false;
        bool finished = false;
        long readyFrame = 0;               // step-5 waits: first frame they may resume in
        double deadline = 0;               // Seconds
        bool (*test)(void*) = nullptr;     // Until / While, testing a predicate in the frame
        void* context = nullptr;
        RoutineHandle awaited;             // a RoutineHandle wait
        std::shared_ptr<LifetimeToken> owner;
        const Object* ownerObject = nullptr;     // for messages only, while `owner` lives
        const Component* component = nullptr;    // for messages only, while `owner` lives
    };
    struct Entry {
        uint32_t slot;
        uint32_t generation;
    };
    struct Lists {
        std::vector<Entry> frame;  // waiting for step 5
        std::vector<Entry> end;    // waiting for step 9
        std::vector<Entry> scratch;
    };

    Lists& ListsOf(Queue q) { return q == Queue::Component ? components_ : scheduler_; }
    void ResumeFrame(Lists& lists);
    void ResumeEndOfFrame(Lists& lists);
    // Resumes the routine in `slot` once; afterwards frees it if it ended or was stopped.
    void Resume(uint32_t slot);
    bool Ready(Task& t, long frame, double now);
    void Free(uint32_t slot);
    bool OwnerGone(const Task& t) const { return t.owner && !t.owner->alive; }
    std::string Describe(const Task& t) const;

    Engine& engine_;
    std::vector<Task> tasks_;
    std::vector<uint32_t> freeSlots_;
    Lists components_;
    Lists scheduler_;
    int hooks_[2] = {0, 0};
};

}  // namespace arbook
