/*
 * Keeps lists of the enabled players, animations and animators and advances them from a hook in
 * the engine's Advance phase. Components add themselves again on enabling, since each walk first
 * drops those that are gone or inactive.
 */
#include "platform/timeline/TimelineSystem.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/timeline/Animation.h"
#include "platform/timeline/Animator.h"
#include "platform/timeline/TimelinePlayer.h"

namespace arbook {

namespace {
// Each list is walked as a snapshot: advancing may enable or destroy others.
template <class T>
void AdvanceAll(std::vector<Ref<T>>& list, float dt) {
    std::erase_if(list, [](const Ref<T>& r) { return !r || !r->isActiveAndEnabled(); });
    // Entries added during the walk wait for the next one, as the count is fixed here.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        // Copied because an Add during the call may reallocate the list.
        Ref<T> r = list[i];
        if (r && r->isActiveAndEnabled())
            Engine::Guard("frame advance", r.get(), [&] { r->Advance(dt); });
    }
}
}  // namespace

TimelineSystem::TimelineSystem(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddPhaseHook(FramePhase::Advance, [this] { Advance(Time::deltaTime()); }, -100);
}

// The hook captures `this`, so it must not outlive the service.
TimelineSystem::~TimelineSystem() { engine_.RemovePhaseHook(hook_); }

// A component enabled again while still listed is not added twice.
void TimelineSystem::Add(TimelinePlayer* p) {
    if (std::find(players_.begin(), players_.end(), p) == players_.end()) players_.emplace_back(p);
}
void TimelineSystem::Add(Animation* a) {
    if (std::find(animations_.begin(), animations_.end(), a) == animations_.end()) animations_.emplace_back(a);
}
void TimelineSystem::Add(Animator* a) {
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.emplace_back(a);
}

void TimelineSystem::Advance(float dt) {
    // An animation or animator added while players advance is still reached this frame.
    AdvanceAll(players_, dt);
    AdvanceAll(animations_, dt);
    AdvanceAll(animators_, dt);
}

}  // namespace arbook
