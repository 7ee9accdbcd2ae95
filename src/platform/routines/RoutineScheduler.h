#pragma once
// The shared routine scheduler: one per engine, independent of components and scenes, so its
// routines run on across scene loads. KillAll ends every routine on it, whoever started it;
// routines of component runners are not on it.

#include "platform/core/Engine.h"
#include "platform/routines/Routine.h"
#include "platform/routines/RoutinePool.h"

namespace arbook {

class RoutineScheduler : public EngineService {
public:
    explicit RoutineScheduler(Engine& engine) : pool_(RoutinePool::Of(engine)) {}

    // The scheduler of the current engine.
    static RoutineScheduler& Instance() { return Engine::Get().Service<RoutineScheduler>(); }

    // Runs `routine` at once up to its first wait. Once `owner` (optional) is destroyed the
    // routine ends at its next resume without running further.
    RoutineHandle Run(Routine routine, const Object* owner = nullptr) {
        return pool_.Start(std::move(routine), RoutinePool::Queue::Scheduler, owner, nullptr);
    }
    bool IsRunning(RoutineHandle handle) const { return pool_.IsRunning(handle, RoutinePool::Queue::Scheduler); }
    void Kill(RoutineHandle handle) {
        if (IsRunning(handle)) pool_.Stop(handle);
    }
    void KillAll() { pool_.StopQueue(RoutinePool::Queue::Scheduler); }
    int count() const { return pool_.Count(RoutinePool::Queue::Scheduler); }

private:
    RoutinePool& pool_;
};

}  // namespace arbook
