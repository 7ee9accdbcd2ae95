#pragma once
// The routine runner of a component: its routines end when it is disabled or destroyed.
// Component code writes:
//
//   void Start() override { fill_ = StartRoutine(this, Fill()); }
//   void Reset() { StopRoutine(this, fill_); }
//   void TurnOff() { StopAllRoutines(this); }
//
// A routine cannot be started on a component that is not active and enabled (a warning names
// it, nothing runs and the handle is empty), since it would be stopped at once.

#include <vector>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class RoutineRunner : public ComponentExtension {
public:
    explicit RoutineRunner(Component& owner) : owner_(owner) {}
    ~RoutineRunner() override;

    RoutineHandle Start(Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    int count() const;

    void OnComponentDisabled() override { StopAll(); }
    void OnComponentDestroyed() override { StopAll(); }

private:
    bool Owns(RoutineHandle handle) const;
    Component& owner_;
    std::vector<RoutineHandle> handles_;
};

RoutineHandle StartRoutine(Component* owner, Routine routine);
void StopRoutine(Component* owner, RoutineHandle handle);
void StopAllRoutines(Component* owner);
bool IsRoutineRunning(Component* owner, RoutineHandle handle);

}  // namespace arbook
